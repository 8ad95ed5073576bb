// Drawing a barcode on the design: where it stands next to its text box in each unit, how wide it
// becomes, and the cases that draw nothing.
#include "objects/frmBarcode.h"
#include "objects/modInstallFont.h"

#include "BarImage.h"
#include "objects/TextBoxTestSupport.h"

#include <gtest/gtest.h>

using textboxtest::World;

namespace {

// Holds one design with a single-row table and barcode 0 bound to its Zip column, ready to be
// drawn. Tests change the record or the geometry and then call display().
struct Display {
    World w;
    barimage::ImageTarget P{5 * 1440, 288, 600};

    explicit Display(const QString& zip = QStringLiteral("555551237"), int scaleMode = 5)
    {
        modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
        auto data = std::make_shared<engine::TableData>();
        data->fields.push_back(engine::Field{QStringLiteral("Zip")});
        data->rows.push_back({zip});
        w.state.MergeRecordset = std::make_unique<engine::Recordset>(data);
        // Must come before the geometry below, since perInch() depends on the conversion factor
        // set here.
        setUnit(scaleMode);
        BarcodeRecord& b = w.state.Barcodes[0];
        b.TEXT = QStringLiteral("<<Zip>>");
        b.FONTNAME = QStringLiteral("StrovixUSPSsm");
        b.FONTSIZE = 12;
        b.CALCHECKDIGIT = true;
        b.POSITION = 0;
        // The same physical place and size in every unit: one inch from both edges, half an inch
        // wide and a fifth of an inch high.
        w.window.geometries[key(ControlKind::pBarcode, 0)] = ObjectRect{1 * perInch(), 1 * perInch(), 0.5 * perInch(), 0.2 * perInch()};
    }
    static std::pair<int, int> key(ControlKind k, int i) { return fakes::FakeDesignWindow::key(k, i); }
    // The factor turns twips into the design's unit, with 1440 twips to the inch. Scale mode 5
    // therefore gives 1 per inch, mode 6 gives 1440 / 56.7, about 25.4, and mode 7 about 2.54.
    // Window and drawing target must be given the same mode.
    void setUnit(int scaleMode)
    {
        w.window.scaleMode = scaleMode;
        w.window.convert = float(1.0 / (scaleMode == 5 ? 1440.0 : scaleMode == 6 ? 56.7 : 567.0));
        P.setScaleMode(scaleMode);
    }
    double perInch() const { return 1440.0 * w.window.convert; }
    ObjectRect barcode() const { return w.window.geometry(ControlKind::pBarcode, 0); }
    void display() { frmBarcode::doDisplay(w.state, P, 0); }
    // Reads the bars back from the drawn image, so the tests judge the picture and not the calls
    // that made it.
    barimage::Decoded bars() const { return barimage::decode(P.image()); }
};

TEST(BarcodeDisplay, AboveOrBelowItsTextBoxInEachUnitAndMovingWithIt)
{
    for (int unit : {5, 6, 7})
        for (int position : {1, 2}) {
            Display d(QStringLiteral("555551237"), unit);
            const double in = d.perInch();
            d.w.state.Barcodes[0].POSITION = int16_t(position);
            d.w.state.Barcodes[0].TEXTBOXINDEX = 3;
            ObjectRect box{1.25 * in, 2.0 * in, 3.0 * in, 1.1 * in};
            d.w.window.geometries[d.key(ControlKind::rtBox, 3)] = box;
            // The second pass draws again after the box has moved, which shows that the place is
            // worked out anew on each drawing.
            for (int move = 0; move < 2; ++move) {
                d.display();
                const ObjectRect r = d.barcode();
                // In inches, position 1 gives 2.0 - 0.2 = 1.8, resting on the box, and position 2
                // gives 2.0 + 1.1 = 3.1, its lower edge.
                const double top = position == 1 ? box.Top - 0.2 * in : box.Top + box.Height;
                EXPECT_NEAR(r.Top, top, 1e-9) << unit << " " << position;
                EXPECT_NEAR(r.Left, box.Left, 1e-9);
                EXPECT_NEAR(r.Height, 0.2 * in, 1e-9); // the height is never changed here
                box.Left += 0.5 * in;
                box.Top += 0.75 * in;
                // The window holds a copy, so the moved rectangle has to be stored again.
                d.w.window.geometries[d.key(ControlKind::rtBox, 3)] = box;
            }
        }
}

TEST(BarcodeDisplay, ManualPositionStaysWhereItIs)
{
    Display d;
    // A text box is named and lies elsewhere, but position 0 must ignore it. Had the barcode
    // followed the box, both coordinates would change.
    d.w.state.Barcodes[0].TEXTBOXINDEX = 3;
    d.w.window.geometries[d.key(ControlKind::rtBox, 3)] = ObjectRect{3, 3, 1, 1};
    d.display();
    EXPECT_DOUBLE_EQ(d.barcode().Top, d.perInch());
    EXPECT_DOUBLE_EQ(d.barcode().Left, d.perInch());
}

TEST(BarcodeDisplay, NineDigitsWithTheCheckDigitDrawFiftyTwoBarsAndWidenTheBox)
{
    for (int unit : {5, 6}) {
        Display d(QStringLiteral("55555-1237"), unit);
        d.display();
        // The hyphen is not counted. Nine digits and the check digit make ten, with five bars
        // each, and the two frame bars bring 50 to 52.
        EXPECT_EQ(d.bars().letters.size(), 52); // "!" + 10 digits + "|"
        // The font's advances: 534 units for a frame bar, 2671 for a digit, 12,288 units to the inch at
        // 12 pt; then 144 twips more.
        const double twips = (2 * 534 + 10 * 2671) / 12288.0 * 1440.0 + 144.0;
        // Dividing by the factor brings the width back to twips, so one expected value serves both
        // units. It is 27778 / 12288 * 1440 + 144, about 3399, and 20 twips are allowed for
        // rounding.
        EXPECT_NEAR(d.barcode().Width / d.w.window.convert, twips, 20.0) << unit;
    }
}

TEST(BarcodeDisplay, CasesThatDrawNoBars)
{
    struct Case {
        const char* name;
        QString zip, fontName;
        bool templateView;
        int position, textBoxIndex;
        // True where the old picture is wiped although no bars follow. Without a font or a chosen
        // text box, the old picture is left alone.
        bool cleared;
        // The template rows expect the width of a single character plus 144 twips. The divisor
        // shrinks as the font grows: 12288 at 12 points becomes 12288 * 12 / 16 = 9216 at 16.
        double widthTwips; // 0: the width is left as it was
    } cases[] = {
        {"a digit count the barcode does not take", QStringLiteral("5555"), QStringLiteral("StrovixUSPSsm"), false, 0, 0, true, 0},
        {"no font", QStringLiteral("555551237"), QString(), false, 0, 0, false, 0},
        {"a font that is not loaded", QStringLiteral("555551237"), QStringLiteral("StrovixUSPSxl"), false, 0, 0, true, 0},
        {"a text box that was never chosen", QStringLiteral("555551237"), QStringLiteral("StrovixUSPSsm"), false, 2, -1, false, 0},
        {"the template", QStringLiteral("555551237"), QStringLiteral("StrovixUSPSsm"), true, 0, 0, true,
         534 / 12288.0 * 1440.0 + 144.0},
        {"the Intelligent Mail template", QStringLiteral("555551237"), QStringLiteral("USPSIMBStandard"), true, 0, 0, true,
         419 / 9216.0 * 1440.0 + 144.0},
    };
    for (const Case& c : cases) {
        Display d(c.zip);
        BarcodeRecord& b = d.w.state.Barcodes[0];
        b.FONTNAME = c.fontName;
        b.FONTSIZE = c.fontName == QLatin1String("USPSIMBStandard") ? 16 : 12;
        b.POSITION = int16_t(c.position);
        b.TEXTBOXINDEX = int16_t(c.textBoxIndex);
        if (c.templateView) d.w.window.recNum = QStringLiteral("Template");
        const ObjectRect before = d.barcode();
        // Compared as a difference, so clears made while the fixture was set up do not count.
        const int clears = d.P.clears;
        d.display();
        EXPECT_TRUE(d.bars().bars.empty()) << c.name;
        EXPECT_EQ(d.P.clears > clears, c.cleared) << c.name;
        EXPECT_DOUBLE_EQ(d.barcode().Top, before.Top) << c.name;
        // An untouched width must match exactly. Otherwise the factor 1440 converts it to twips,
        // which fits because this fixture uses the default inch unit.
        if (c.widthTwips == 0) EXPECT_DOUBLE_EQ(d.barcode().Width, before.Width) << c.name;
        else EXPECT_NEAR(d.barcode().Width * 1440.0, c.widthTwips, 5.0) << c.name;
    }
}

} // namespace
