// One record on the recording printer: the blocks' offsets, the order and filtering of objects, the
// permit's box, barcodes, graphic text and the renderers' call points. The design is in inches; the
// recording printer reports twips (1440 per inch).
#include "PrintingTestSupport.h"

#include "document/IntelligentMail.h"
#include "foundation/clsResources.h"
#include "render/RenderUnits.h"

#include <gtest/gtest.h>

using doctest::field;
using doctest::newLine;
using doctest::unit;
using printtest::PrintWorld;
using Item = RecordingTarget::Item;

namespace {

constexpr double In = 1440;

struct RenderCall {
    QString what;
    IDrawingTarget* target;
    double x;
    double currentY; // in the target's unit at the call
    int scaleMode;
    QString font;
    ObjectRect box;
};

struct RecordWorld : PrintWorld {
    std::vector<RenderCall> calls;
    RecordWorld()
    {
        printtest::loadBarcodeFonts();
        state.MergeRecordset = doctest::makeRecordset({"Name", "Zip"}, {{"Ann", "12345-6789"}, {"Bob", "54321"}});
        // The stubs also print a marker, so the display list shows where in the order they ran.
        printer.renderers.indicia = [this](IDrawingTarget& t, float& x) {
            calls.push_back({"indicia", &t, x, t.CurrentY(), t.ScaleMode(), t.FontName(), {}});
            t.Print("[indicia]");
        };
        printer.renderers.permit = [this](IDrawingTarget& t, float& x) {
            calls.push_back({"permit", &t, x, t.CurrentY(), t.ScaleMode(), t.FontName(), {}});
            t.Print("[permit]");
        };
        printer.renderers.rotatedText = [this](IDrawingTarget& t, int index, const ObjectRect& box) {
            calls.push_back({"rotated" + QString::number(index), &t, box.Left, t.CurrentY(), t.ScaleMode(), t.FontName(), box});
            t.Print("[rotated]");
        };
        target.setScaleMode(1);
    }
    void block(int c, double top, double height, bool visible = true) { place(ControlKind::picCluster, c, 0, top, 9.5, height, visible); }
    void textBox(int n, double left, double top, std::vector<TextUnit> units)
    {
        place(ControlKind::rtBox, n, left, top, 3, 1);
        state.TextBoxes[n].Units = std::move(units);
    }
    void doPrint(qint16 mode = 201)
    {
        printer.SortByTop();
        printer.DoPrint(mode);
    }
    // What the display list holds, in order: texts by their text, other items by their kind.
    QStringList sequence() const
    {
        QStringList out;
        for (const Item& i : target.items()) {
            switch (i.kind) {
            case Item::Text:
                if (!i.text.isEmpty()) out << i.text; // an empty barcode text prints an empty line
                break;
            case Item::Picture: out << "picture"; break;
            case Item::RichText: out << "graphic text"; break;
            case Item::Box: out << "box"; break;
            default: out << "other"; break;
            }
        }
        return out;
    }
    const Item* text(const QString& t) const
    {
        for (const Item& i : target.items())
            if (i.kind == Item::Text && i.text == t) return &i;
        return nullptr;
    }
};

// ---- Blocks ---------------------------------------------------------------------------------------------

struct StackCase {
    const char* name;
    std::vector<std::tuple<int, double, double, bool>> blocks; // index, top, height, visible
    std::array<double, 4> offsets;
};

class BlockStacking : public ::testing::TestWithParam<StackCase> {};

TEST_P(BlockStacking, OffsetsStackVisibleBlocksByTop)
{
    RecordWorld w;
    for (const auto& [c, top, height, visible] : GetParam().blocks) w.block(c, top, height, visible);
    w.printer.ClusterOffset = {9, 9, 9, 9};
    w.printer.SortByTop();
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(w.printer.ClusterOffset[c], GetParam().offsets[c], 1e-12) << c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockStacking,
    ::testing::Values(
        StackCase{"NoneVisible", {{0, 1, 1, false}}, {0, 0, 0, 0}},
        StackCase{"LowerBlockFirst", {{0, 3.0, 0.5, true}, {1, 1.0, 0.75, true}}, {2.25, 1.0, 0, 0}},
        // Whole-unit keys would tie these and stack 1.4 before 1.2.
        StackCase{"TopsComparedExactly", {{0, 1.4, 0.5, true}, {1, 1.2, 0.5, true}}, {0.9, 1.2, 0, 0}},
        StackCase{"EqualTopsLowerIndexFirst", {{2, 1.0, 0.5, true}, {1, 1.0, 0.25, true}}, {0, 1.0, 0.75, 0}},
        StackCase{"OnlyBlockTwo", {{2, 2.0, 0.5, true}}, {0, 0, 2.0, 0}},
        StackCase{"TwoClusterLayout", {{0, 0, 1.125, true}, {1, 1.125, 1.0, true}}, {0, 0, 0, 0}},
        StackCase{"BlockOneDraggedDown", {{0, 0, 1.125, true}, {1, 3.0, 1.0, true}}, {0, 1.875, 0, 0}},
        StackCase{"FarBeyondSixteenBits", {{0, 40000.5, 1, true}, {1, 40000.25, 1, true}}, {39999.5, 40000.25, 0, 0}},
        StackCase{"HiddenBlockIgnored", {{0, 0, 4, false}, {1, 3.0, 1, true}}, {0, 3.0, 0, 0}}),
    [](const ::testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

TEST(RecordPrinting, FindClusterIndexLooksAtVisibleBlocksOnly)
{
    RecordWorld w;
    w.block(0, 0, 4.125, false); // hidden, with a stale rectangle over the page
    w.block(1, 3.0, 1.0);
    struct Case {
        double position, expected;
    };
    for (const Case& c : {Case{3.2, 1}, Case{3.0, 1}, Case{4.0, -1}, Case{0.5, -1}, Case{3.9999, 1}}) {
        double position = c.position, result = 7;
        w.printer.FindClusterIndex(position, result);
        EXPECT_EQ(result, c.expected) << c.position;
    }
}

TEST(RecordPrinting, ObjectsInADraggedBlockMoveUpWithIt)
{
    RecordWorld w;
    w.block(0, 0, 1.125);
    w.block(1, 3.0, 1.0);
    w.textBox(0, 0.25, 0.25, {unit("Return"), newLine()});
    w.textBox(1, 4.0, 3.2, {field("Name"), newLine()});
    w.textBox(2, 4.0, 4.0, {unit("Below"), newLine()}); // Top = block Top + Height: outside
    w.block(2, 0, 0, false);
    w.place(ControlKind::picCluster, 3, 0, 3.5, 9.5, 0.1, false); // hidden and lower index than none: no effect
    w.doPrint();
    ASSERT_TRUE(w.text("Return") && w.text("Ann") && w.text("Below"));
    EXPECT_NEAR(w.text("Return")->y1, 0.25 * In, 1e-6);
    EXPECT_NEAR(w.text("Ann")->y1, (3.2 - 1.875) * In, 1e-3);
    EXPECT_NEAR(w.text("Ann")->x1, 4.0 * In, 1e-6); // horizontal positions never move
    EXPECT_NEAR(w.text("Below")->y1, 4.0 * In, 1e-6);
}

// ---- Order and modes -------------------------------------------------------------------------------------

void fullDesign(RecordWorld& w)
{
    w.place(ControlKind::pbGraphic, 1, 0.5, 0.5, 1, 1);
    w.design.pictures[1] = "logo.png";
    w.design.pictureImages[1] = QImage(8, 8, QImage::Format_RGB32);
    w.place(ControlKind::rtGraphic, 1, 0.1, 0.1, 0.8, 0.3);
    w.design.graphicTexts[1] = GraphicTextProps{"Acme", {"DejaVu Sans", 8}};
    w.place(ControlKind::pbIndicia, 0, 7, 0.2, 1, 1);
    w.place(ControlKind::pbPermit, 0, 8, 0.2, 1, 1);
    w.place(ControlKind::pbRotateText, 2, 0.2, 2, 0.5, 2);
    w.textBox(0, 0.5, 1.5, {unit("Fixed"), newLine()});
    w.textBox(1, 4, 2, {field("Name"), newLine()});
    w.place(ControlKind::pBarcode, 0, 4, 1.7, 3, 0.3);
    w.state.Barcodes[0].TEXT = "<<Zip>>";
    w.state.Barcodes[0].CALCHECKDIGIT = true;
    w.state.Barcodes[0].FONTNAME = "StrovixUSPSsm";
    w.design.barcodeFonts[0] = {"StrovixUSPSsm", 12};
    w.place(ControlKind::pBarcode, 1, 4, 3.7, 3, 0.3);
    w.state.Barcodes[1].TEXT = "12345";
    w.state.Barcodes[1].FONTNAME = "StrovixUSPSsm";
    w.design.barcodeFonts[1] = {"StrovixUSPSsm", 12};
}

struct ModeCase {
    qint16 mode;
    QStringList sequence;
};

class PrintModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PrintModes, PrintWhatTheModeAndFlagsSay)
{
    RecordWorld w;
    fullDesign(w);
    qint16 mode = GetParam().mode;
    w.printer.setStaticArray(mode == 201 || mode == 202 ? 203 : mode);
    w.doPrint(mode);
    EXPECT_EQ(w.sequence(), GetParam().sequence);
    EXPECT_EQ(mode, GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PrintModes,
    ::testing::Values(
        // The static barcode "12345" holds no field: its merged text is empty and prints as nothing.
        ModeCase{201, {"picture", "graphic text", "[indicia]", "box", "[permit]", "[rotated]", "Fixed", "Ann", "!1234567895|"}},
        // A template page carries no record's routing: the barcode naming a field prints no bars.
        ModeCase{202, {"picture", "graphic text", "[indicia]", "box", "[permit]", "[rotated]", "Fixed", "<<Name>>"}},
        ModeCase{203, {"picture", "graphic text", "[indicia]", "box", "[permit]", "[rotated]", "Fixed"}},
        ModeCase{204, {"Ann", "!1234567895|"}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::to_string(info.param.mode); });

// A barcode placed below an address stands below the lines the address prints on this envelope: at the
// box's bottom while they fit, lower by as much as they run past it. The recording printer's lines are
// 250 twips high at 10 points; the box is 720 twips high, the barcode placed at its bottom.
struct BelowCase {
    const char* name;
    QString nameValue;
    qint16 position; // the barcode's POSITION
    qint16 mode;
    bool staticBox;   // the box holds fixed text of four lines instead of the address
    double expectedY; // twips
};

class BelowAddress : public ::testing::TestWithParam<BelowCase> {};

TEST_P(BelowAddress, TheBarcodeStandsBelowThePrintedLines)
{
    const BelowCase& c = GetParam();
    RecordWorld w;
    w.state.MergeRecordset = doctest::makeRecordset({"Name", "Zip"}, {{c.nameValue, "12345-6789"}});
    w.place(ControlKind::rtBox, 0, 1, 1, 3, 0.5);
    if (c.staticBox)
        w.state.TextBoxes[0].Units = {unit("A"), newLine(), unit("B"), newLine(), unit("C"), newLine(), unit("D"), newLine()};
    else
        w.state.TextBoxes[0].Units = {field("Name"), newLine(), field("Zip"), newLine()};
    w.place(ControlKind::pBarcode, 0, 1, 1.5, 3, 0.3);
    w.state.Barcodes[0].TEXT = "<<Zip>>";
    w.state.Barcodes[0].CALCHECKDIGIT = true;
    w.state.Barcodes[0].FONTNAME = "StrovixUSPSsm";
    w.state.Barcodes[0].POSITION = c.position;
    w.state.Barcodes[0].TEXTBOXINDEX = 0;
    w.design.barcodeFonts[0] = {"StrovixUSPSsm", 12};
    qint16 mode = c.mode;
    w.printer.setStaticArray(mode == 201 ? 203 : mode);
    w.target.setScaleMode(w.design.ScaleMode()); // as a run leaves the printer for its variable pages
    w.doPrint(mode);
    const Item* bars = w.text("!1234567895|");
    ASSERT_NE(bars, nullptr);
    EXPECT_NEAR(bars->y1, c.expectedY, 1e-3);
    EXPECT_NEAR(bars->x1, 1 * In, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BelowAddress,
    ::testing::Values(BelowCase{"LinesThatFitLeaveItAtTheBoxBottom", "Ann", 2, 201, false, 1.5 * In},
                      BelowCase{"ALongAddressPushesItDown", "Ann\nSuite 100\nBldg 4", 2, 201, false, In + 1000},
                      BelowCase{"AStaticBoxOnTheOverlayPageStillCounts", "Ann", 2, 204, true, In + 1000},
                      BelowCase{"AboveAddressStaysPut", "Ann\nSuite 100\nBldg 4", 1, 201, false, 1.5 * In},
                      BelowCase{"AHandPlacedBarcodeStaysPut", "Ann\nSuite 100\nBldg 4", 0, 201, false, 1.5 * In}),
    [](const ::testing::TestParamInfo<BelowCase>& info) { return std::string(info.param.name); });

TEST(RecordPrinting, RenderersGetTheirTargetPositionAndFont)
{
    RecordWorld w;
    fullDesign(w);
    w.design.indicia = {"IndiciaFont", 9};
    w.design.permit = {"PermitFont", 7};
    w.block(0, 0, 1.5);
    w.block(1, 1.9, 2.0); // the rotated text at 2.0 lies in block 1, stacked at 1.5
    w.doPrint();
    ASSERT_EQ(w.calls.size(), 3u);
    EXPECT_EQ(w.calls[0].what, "indicia");
    EXPECT_EQ(w.calls[0].target, static_cast<IDrawingTarget*>(&w.target));
    EXPECT_DOUBLE_EQ(w.calls[0].x, 7);
    EXPECT_DOUBLE_EQ(w.calls[0].currentY, 0.2);
    EXPECT_EQ(w.calls[0].scaleMode, 5);
    EXPECT_EQ(w.calls[0].font, "IndiciaFont");
    EXPECT_EQ(w.calls[1].what, "permit");
    EXPECT_EQ(w.calls[1].font, "PermitFont");
    EXPECT_EQ(w.calls[2].what, "rotated2");
    EXPECT_NEAR(w.calls[2].box.Top, 2.0 - 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(w.calls[2].box.Left, 0.2);
    EXPECT_DOUBLE_EQ(w.calls[2].box.Height, 2);
    // The control on the canvas stays where it was.
    EXPECT_DOUBLE_EQ(w.design.geometry(ControlKind::pbRotateText, 2).Top, 2.0);
}

TEST(RecordPrinting, EmptyRendererEntriesDrawNothing)
{
    RecordWorld w;
    fullDesign(w);
    w.printer.renderers = {};
    w.doPrint();
    EXPECT_EQ(w.sequence(), (QStringList{"picture", "graphic text", "box", "Fixed", "Ann", "!1234567895|"}));
}

TEST(RecordPrinting, RendererFailureReachesTheCaller)
{
    RecordWorld w;
    fullDesign(w);
    w.target.setDrawWidth(2);
    w.printer.renderers.permit = [](IDrawingTarget&, float&) { throw VbError(5, "broken"); };
    qint16 mode = 201;
    EXPECT_THROW(w.printer.DoPrint(mode), VbError);
    EXPECT_EQ(w.target.DrawWidth(), 2);
}

TEST(RecordPrinting, PermitBoxAndTextInEachUnit)
{
    for (int unitMode : {5, 6, 7}) {
        RecordWorld w;
        const double f = render::twipsPerUnit(unitMode);
        w.design.scaleMode = unitMode;
        w.design.convert = float(1.0 / f);
        w.place(ControlKind::pbPermit, 0, 2, 3, 1.5, 1);
        w.target.setDrawWidth(3);
        w.doPrint();
        const auto boxes = w.target.itemsOf(Item::Box);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NEAR(boxes[0].x1, 2 * f, 1e-6);
        EXPECT_NEAR(boxes[0].y1, 3 * f, 1e-6);
        EXPECT_NEAR(boxes[0].x2, 3.5 * f, 1e-6);
        EXPECT_NEAR(boxes[0].y2, 4 * f, 1e-6);
        EXPECT_EQ(boxes[0].drawWidth, 8);
        EXPECT_EQ(boxes[0].color, QColor(Qt::black));
        ASSERT_EQ(w.calls.size(), 1u);
        EXPECT_NEAR(w.calls[0].currentY * f, 3 * f + 90, 0.01) << unitMode;
        EXPECT_EQ(w.target.DrawWidth(), 3) << "the pen comes back";
    }
}

TEST(RecordPrinting, BarcodeTextByItsFont)
{
    const QString tracking = "01234567094987654321", routing = "01234567891";
    struct Case {
        QString font;
        QString zip;
        QString expected; // what goes to the font
    };
    for (const Case& c : {
             // The Intelligent Mail digits become the 65 bar letters; the POSTNET text gets its frame
             // and check digit, which the Intelligent Mail text never has.
             Case{"USPSIMBStandard", tracking + "-" + routing, EncodeIntelligentMail(tracking, routing)},
             Case{"USPSIMBStandard", "12345-6789", ""}, // no Intelligent Mail code: no barcode
             Case{"StrovixUSPSsm", "12345-6789", "!1234567895|"},
             Case{"uspsimbstandard", "12345-6789", "!1234567895|"}, // the name is compared exactly
         }) {
        SCOPED_TRACE(c.font.toStdString() + " " + c.zip.toStdString());
        RecordWorld w;
        w.state.MergeRecordset = doctest::makeRecordset({"Name", "Zip"}, {{"Ann", c.zip}});
        w.place(ControlKind::pBarcode, 2, 1, 2, 3, 0.3);
        w.state.Barcodes[2].TEXT = "<<Zip>>";
        w.state.Barcodes[2].CALCHECKDIGIT = true;
        w.state.Barcodes[2].FONTNAME = c.font;
        w.design.barcodeFonts[2] = {c.font, 16};
        w.design.recNum = "Template"; // the canvas in template view does not matter to printing
        w.doPrint();
        const auto texts = w.target.itemsOf(Item::Text);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.expected);
        EXPECT_EQ(texts[0].font.FontName, c.font);
        EXPECT_EQ(texts[0].font.FontSize, 16);
        EXPECT_NEAR(texts[0].x1, 1 * In, 1e-6);
        EXPECT_NEAR(texts[0].y1, 2 * In, 1e-6);
    }
}

TEST(RecordPrinting, BarcodeInAFaceThatIsNotLoadedStopsThePrint)
{
    // A substitute font would print the digits; the record fails instead, in the user's language.
    for (qint16 language : {0, 1, 2}) {
        RecordWorld w;
        w.state.Language = language;
        w.textBox(0, 1, 1, {unit("Before"), newLine()});
        w.place(ControlKind::pBarcode, 0, 1, 2, 3, 0.3);
        w.state.Barcodes[0].TEXT = "<<Zip>>";
        w.state.Barcodes[0].FONTNAME = "NoSuchBarcodeFace";
        w.design.barcodeFonts[0] = {"NoSuchBarcodeFace", 12};
        try {
            w.doPrint();
            ADD_FAILURE() << "no error for a face that is not loaded";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Description, clsResources(language).MSGBARCODEUNABLE() + ": NoSuchBarcodeFace") << language;
        }
        EXPECT_EQ(w.sequence(), QStringList{"Before"});
    }
}

TEST(RecordPrinting, BarcodeWithoutARecordPrintsNothing)
{
    for (bool noSource : {true, false}) {
        RecordWorld w;
        if (noSource)
            w.state.MergeRecordset.reset();
        else
            w.state.MergeRecordset->MoveLast(), w.state.MergeRecordset->MoveNext();
        w.place(ControlKind::pBarcode, 0, 1, 2, 3, 0.3);
        w.state.Barcodes[0].TEXT = "<<Zip>>";
        w.state.Barcodes[0].FONTNAME = "StrovixUSPSsm";
        w.design.barcodeFonts[0] = {"StrovixUSPSsm", 12};
        w.textBox(0, 1, 1, {unit("Still printed"), newLine()});
        EXPECT_NO_THROW(w.doPrint());
        EXPECT_EQ(w.sequence(), QStringList{"Still printed"});
    }
}

// A barcode given no barcode font, as Insert > Barcode leaves it (its box keeps the window's text font),
// has nothing to print, whatever text a job gave it: the record prints on, without an error.
TEST(RecordPrinting, BarcodeWithNoFontChosenPrintsNothing)
{
    for (const QString& text : {QString(), QStringLiteral("<<Zip>>")}) {
        SCOPED_TRACE(text.toStdString());
        RecordWorld w;
        w.place(ControlKind::pBarcode, 0, 1, 2, 3, 0.3);
        w.state.Barcodes[0].TEXT = text;
        w.design.barcodeFonts[0] = {"Arial", 8};
        w.place(ControlKind::pBarcode, 1, 1, 3, 3, 0.3);
        w.state.Barcodes[1].TEXT = "<<Zip>>";
        w.state.Barcodes[1].CALCHECKDIGIT = true;
        w.state.Barcodes[1].FONTNAME = "StrovixUSPSsm";
        w.design.barcodeFonts[1] = {"StrovixUSPSsm", 12};
        w.textBox(0, 1, 1, {unit("Before"), newLine()});
        EXPECT_NO_THROW(w.doPrint());
        EXPECT_EQ(w.sequence(), (QStringList{"Before", "!1234567895|"}));
    }
}

// A barcode naming a column the data lack prints no bars on the piece, though its other column alone
// would make a code; the record goes on with the next barcode, and the barcode keeps its text.
TEST(RecordPrinting, BarcodeNamingAColumnTheDataLackPrintsNoBars)
{
    const QString imb = "01234567094987654321-01234567891";
    struct Case { const char* font; const char* text; };
    for (const Case& c : {Case{"StrovixUSPSsm", "<<Zip>><<Nope>>"}, Case{"USPSIMBStandard", "<<Imb>><<Nope>>"},
                          Case{"StrovixUSPSsm", "<<Nope>>"}}) {
        SCOPED_TRACE(std::string(c.font) + " " + c.text);
        RecordWorld w;
        w.state.MergeRecordset = doctest::makeRecordset({"Name", "Zip", "Imb"}, {{"Ann", "12345-6789", imb}});
        w.textBox(0, 1, 1, {unit("Before"), newLine()});
        w.place(ControlKind::pBarcode, 0, 1, 2, 3, 0.3);
        w.state.Barcodes[0].TEXT = c.text;
        w.state.Barcodes[0].FONTNAME = c.font;
        w.design.barcodeFonts[0] = {c.font, 16};
        w.place(ControlKind::pBarcode, 1, 1, 3, 3, 0.3);
        w.state.Barcodes[1].TEXT = "<<Zip>>";
        w.state.Barcodes[1].CALCHECKDIGIT = true;
        w.state.Barcodes[1].FONTNAME = "StrovixUSPSsm";
        w.design.barcodeFonts[1] = {"StrovixUSPSsm", 12};
        EXPECT_NO_THROW(w.doPrint());
        EXPECT_EQ(w.sequence(), (QStringList{"Before", "!1234567895|"}));
        EXPECT_EQ(w.state.Barcodes[0].TEXT, c.text);
    }
}

TEST(RecordPrinting, GraphicTextFollowsItsPictureIntoAShiftedBlock)
{
    RecordWorld w;
    w.block(0, 0, 1);
    w.block(1, 2.5, 1.5); // stacked at 1.0: offset 1.5
    w.place(ControlKind::pbGraphic, 0, 1, 2.75, 1, 1);
    w.design.pictures[0] = "p.png";
    w.design.pictureImages[0] = QImage(4, 4, QImage::Format_RGB32);
    w.place(ControlKind::rtGraphic, 0, 0.125, 0.25, 0.5, 0.25);
    w.design.graphicTexts[0] = GraphicTextProps{"Inside", {"DejaVu Sans", 8}};
    w.doPrint();
    const auto pictures = w.target.itemsOf(Item::Picture);
    const auto rich = w.target.itemsOf(Item::RichText);
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(rich.size(), 1u);
    EXPECT_NEAR(pictures[0].y1, 1.25 * In, 1e-6);
    EXPECT_NEAR(pictures[0].y2, 2.25 * In, 1e-6);
    EXPECT_EQ(rich[0].text, "Inside");
    EXPECT_NEAR(rich[0].x1, 1.125 * In, 0.5);
    EXPECT_NEAR(rich[0].y1, 1.5 * In, 0.5); // inside the picture's printed rectangle
    EXPECT_NEAR(rich[0].x2, 1.625 * In, 1);
    EXPECT_NEAR(rich[0].y2, 1.75 * In, 1);
    EXPECT_EQ(w.target.ScaleMode(), 5); // PrintRTF puts the scale back
}

TEST(RecordPrinting, HiddenOrEmptyPictureAndEmptyGraphicTextPrintNothing)
{
    RecordWorld w;
    w.place(ControlKind::pbGraphic, 0, 1, 1, 1, 1, false);
    w.design.pictures[0] = "p.png";
    w.place(ControlKind::pbGraphic, 1, 1, 1, 1, 1); // no picture loaded
    w.place(ControlKind::pbGraphic, 2, 1, 1, 1, 1);
    w.design.pictures[2] = "p.png";
    w.design.pictureImages[2] = QImage(4, 4, QImage::Format_RGB32);
    w.place(ControlKind::rtGraphic, 2, 0, 0, 1, 1); // no text
    w.doPrint();
    EXPECT_EQ(w.sequence(), QStringList{"picture"});
    EXPECT_TRUE(w.dialogs.messages.empty());
}

TEST(RecordPrinting, FailedGraphicTextShowsThereAreErrorsAndGoesOn)
{
    RecordWorld w;
    for (int i : {0, 1}) {
        w.place(ControlKind::pbGraphic, i, 1'400'000, 0, 1, 1);
        w.design.pictures[i] = "p.png";
        w.design.pictureImages[i] = QImage(4, 4, QImage::Format_RGB32);
        // Its right edge lies beyond what 32 bits of twips hold.
        w.place(ControlKind::rtGraphic, i, 0, 0, 100'000, 1);
        w.design.graphicTexts[i] = GraphicTextProps{"x", {"DejaVu Sans", 8}};
    }
    w.textBox(0, 1, 1, {unit("After"), newLine()});
    w.doPrint();
    ASSERT_EQ(w.dialogs.messages.size(), 2u);
    EXPECT_EQ(w.dialogs.messages[0].text, "There are errors!");
    EXPECT_EQ(w.dialogs.messages[0].buttonsAndIcon, 0);
    EXPECT_EQ(w.dialogs.messages[0].title, "");
    EXPECT_EQ(w.sequence(), (QStringList{"picture", "picture", "After"}));
}

TEST(RecordPrinting, ModeVariableUsesThePrintersCurrentScale)
{
    // Mode 204 does not set the design unit; the run has set it before.
    RecordWorld w;
    w.textBox(0, 1, 1, {field("Name"), newLine()});
    w.printer.setStaticArray(204);
    w.target.setScaleMode(5);
    w.doPrint(204);
    ASSERT_TRUE(w.text("Ann"));
    EXPECT_NEAR(w.text("Ann")->x1, In, 1e-6);
}

// ---- Purge page ------------------------------------------------------------------------------------------

TEST(PurgePage, FiveBarsAsHighAsThePrintableStrips)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, double, bool>> strips;
        double height;
    };
    const Case cases[] = {
        {"NoPrintableStrip", {}, 0.5},
        {"FixtureStartsWithAGap", {{0, 0, 0.125, false}, {0, 1, 0.5, true}, {0, 2, 0.5, true}, {1, 0, 0.25, false}, {1, 1, 0.75, true}}, 0.5},
        {"TwoPrintableStrips", {{0, 0, 0.5, true}, {0, 1, 0.5, true}}, 2 * (0.5 - 0.00333334)},
        {"StopsAtTheFirstGapOfEachCluster", {{0, 0, 0.5, true}, {0, 1, 0.5, false}, {0, 2, 0.5, true}, {4, 7, 0.25, false}, {4, 0, 0.25, true}}, 0.5 - 0.00333334 + 0.25 - 0.00333334},
    };
    for (const Case& c : cases) {
        RecordWorld w;
        for (const auto& [cl, st, h, p] : c.strips) w.state.PrinterClusters[cl][st] = {h, p};
        w.target.setScaleMode(7);
        w.printer.DoPrintPurge();
        const auto bars = w.target.itemsOf(Item::FilledBox);
        ASSERT_EQ(bars.size(), 5u) << c.name;
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(bars[i].x1, 0.75 * i * In, 1e-6) << c.name;
            EXPECT_NEAR(bars[i].x2, (0.75 * i + 0.5) * In, 1e-6) << c.name;
            EXPECT_NEAR(bars[i].y1, 0, 1e-9) << c.name;
            EXPECT_NEAR(bars[i].y2, c.height * In, 1e-6) << c.name;
            EXPECT_EQ(bars[i].color, QColor(Qt::black));
        }
        EXPECT_EQ(w.target.ScaleMode(), 7) << c.name;
        EXPECT_EQ(w.target.DrawWidth(), 8) << c.name; // stays
        // The page is ended: what comes next is on a new page.
        w.target.Print("next");
        EXPECT_EQ(w.target.items().back().page, 2) << c.name;
    }
}

TEST(PurgePage, PrinterFailureReachesTheCaller)
{
    RecordWorld w;
    w.printer.setTarget(nullptr);
    EXPECT_THROW(w.printer.DoPrintPurge(), VbError);
}

} // namespace
