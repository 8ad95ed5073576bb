// The drawing semantics every renderer relies on, checked on the recording printer whose metrics are
// fixed (a character 10 twips wide and a line 25 twips high per point of size).
#include "foundation/Errors.h"
#include "render/FontCopy.h"
#include "render/RecordingTarget.h"
#include "render/RenderUnits.h"

#include <QTextDocument>
#include <gtest/gtest.h>
#include <cmath>

namespace {

using Kind = RecordingTarget::Item::Kind;

// Makes the expected numbers easy to work out: "AB" is 200 twips wide, and two lines are 500 high.
void tenPoint(RecordingTarget& t)
{
    t.setFontName(QStringLiteral("Arial"));
    t.setFontSize(10); // 100 twips a character, 250 a line
}

// One call of Print from the position (300, 500) and what it must leave behind.
struct PrintCase {
    const char* name;
    QString text;
    bool newLine;
    // top-left of each recorded line, and the position afterwards (twips)
    std::vector<std::pair<double, double>> lines;
    double afterX, afterY;
};

TEST(RecordingTarget, PrintMovesThePositionAsTheRenderersExpect)
{
    // From x 300, "AB" ends at 300 + 200 = 500. A line end puts x at 0 and adds 250 to y. A line
    // after CR LF starts at x 0 and not at 300, so "CDE" ends at x 300 on y 750.
    const PrintCase cases[] = {
        {"with a line end", QStringLiteral("AB"), true, {{300, 500}}, 0, 750},
        {"without a line end", QStringLiteral("AB"), false, {{300, 500}}, 500, 500},
        {"an embedded CR LF starts at x 0", QStringLiteral("AB\r\nCDE"), false, {{300, 500}, {0, 750}}, 300, 750},
        {"CR LF and a line end", QStringLiteral("AB\r\nCDE"), true, {{300, 500}, {0, 750}}, 0, 1000},
        {"an empty text still takes a line", QString(), true, {{300, 500}}, 0, 750},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each row, so that items and position do not carry over.
        RecordingTarget t;
        tenPoint(t);
        t.setCurrentX(300);
        t.setCurrentY(500);
        t.Print(c.text, c.newLine);
        const auto texts = t.itemsOf(Kind::Text);
        // One text item for each line, also for the empty text. Fatal, since the loop uses the
        // same index for both lists.
        ASSERT_EQ(texts.size(), c.lines.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_DOUBLE_EQ(texts[i].x1, c.lines[i].first);
            EXPECT_DOUBLE_EQ(texts[i].y1, c.lines[i].second);
            // The font is stored with the item, as it was when the text was printed.
            EXPECT_EQ(texts[i].font.FontSize, 10);
        }
        EXPECT_DOUBLE_EQ(t.CurrentX(), c.afterX);
        EXPECT_DOUBLE_EQ(t.CurrentY(), c.afterY);
    }
}

TEST(RecordingTarget, TextMeasuresInEachUnit)
{
    RecordingTarget t;
        tenPoint(t);
    // "CDEF" has 4 characters of 100 twips; the CR LF itself adds no width.
    EXPECT_DOUBLE_EQ(t.TextWidth(QStringLiteral("AB\r\nCDEF")), 400); // the widest line
    EXPECT_DOUBLE_EQ(t.TextHeight(QStringLiteral("AB\r\nCDEF")), 500);
    EXPECT_DOUBLE_EQ(t.TextHeight(QString()), 250); // one line
    t.setScaleMode(render::Inches);
    EXPECT_DOUBLE_EQ(t.TextWidth(QStringLiteral("ABCD")), 400.0 / 1440.0);
    t.setScaleMode(render::Millimeters);
    // A millimetre is 56.7 twips here, not the exact 1440 / 25.4, so 250 twips come to about 4.409
    // mm.
    EXPECT_NEAR(t.TextHeight(QStringLiteral("X")), 250.0 / 56.7, 1e-12);
}

TEST(RecordingTarget, SwitchingScaleModeKeepsThePosition)
{
    RecordingTarget t;
    // 1440 twips is 1 inch, and 2835 twips is 50 mm at 56.7 twips each.
    t.setCurrentX(1440);
    t.setCurrentY(2835);
    // Each step converts what the step before left, so an error would add up. The list ends in
    // centimetres, the mode that must survive the unknown one below.
    for (int mode : {render::Inches, render::Millimeters, render::Centimeters, render::Twips, render::Centimeters}) {
        SCOPED_TRACE(mode);
        t.setScaleMode(mode);
        EXPECT_NEAR(t.CurrentX() * render::twipsPerUnit(mode), 1440, 1e-9);
        EXPECT_NEAR(t.CurrentY() * render::twipsPerUnit(mode), 2835, 1e-9);
    }
    t.setScaleMode(3); // not a unit of the program: ignored
    EXPECT_EQ(t.ScaleMode(), render::Centimeters);
}

TEST(RecordingTarget, LinesBoxesAndPicturesInTwips)
{
    RecordingTarget t;
    t.setScaleMode(render::Inches);
    t.setDrawWidth(8);
    // 0.5 and 1.5 inches are recorded as 720 and 2160 twips. The final true makes it a box.
    t.Line(0.5, 1, 2.5, 1.5, Qt::black, true);
    EXPECT_DOUBLE_EQ(t.CurrentX(), 2.5); // the position ends at the second corner
    EXPECT_DOUBLE_EQ(t.CurrentY(), 1.5);
    // A width of 0 is accepted and recorded as 1.
    t.setDrawWidth(0);
    t.Line(0, 0, 1, 0, Qt::red);
    t.FilledBox(0, 0, 0.5, 0.25, Qt::black);
    // Width and height, not a corner: the right edge is 1 + 2 = 3 inches, or 4320 twips. For the
    // filled box above, 0.25 is the corner itself, or 360 twips.
    t.PaintPicture(QImage(4, 2, QImage::Format_RGB32), 1, 1, 2, 1);
    t.PaintPicture(QImage(), 1, 1, 2, 1); // no picture: nothing

    const auto& items = t.items();
    // Four items for five calls, as the null image records nothing. Fatal, because the items are
    // read by index.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].kind, Kind::Box);
    EXPECT_EQ(items[0].drawWidth, 8);
    EXPECT_DOUBLE_EQ(items[0].x1, 720);
    EXPECT_DOUBLE_EQ(items[0].y2, 2160);
    EXPECT_EQ(items[1].kind, Kind::Line);
    EXPECT_EQ(items[1].drawWidth, 1); // no pen thinner than one pixel
    EXPECT_EQ(items[1].color, QColor(Qt::red));
    EXPECT_EQ(items[2].kind, Kind::FilledBox);
    EXPECT_DOUBLE_EQ(items[2].y2, 360);
    EXPECT_EQ(items[3].kind, Kind::Picture);
    EXPECT_EQ(items[3].pictureSize, QSize(4, 2));
    EXPECT_DOUBLE_EQ(items[3].x2, 4320);

    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Ann Lee"));
    // Checked last, so that the rich text is the newest item and back() finds it.
    EXPECT_TRUE(t.PrintRichText(doc, QRectF(100, 200, 3000, 500)));
    EXPECT_EQ(t.items().back().kind, Kind::RichText);
    EXPECT_EQ(t.items().back().text, QStringLiteral("Ann Lee"));
}

struct LifeCase {
    const char* name;
    std::function<void(RecordingTarget&)> run;
    // One number for each document that was ended, in order; a killed document does not appear
    // here.
    std::vector<int> ended; // pages of each ended document
    int killed;
};

TEST(RecordingTarget, DocumentLife)
{
    auto draw = [](RecordingTarget& t) { t.Print(QStringLiteral("x")); };
    // The same five runs as for the PDF printer, so the recording target and the real one are held
    // to the same rules. An untouched page at the end is not counted, and EndDoc after KillDoc
    // ends nothing.
    const LifeCase cases[] = {
        {"nothing drawn", [](RecordingTarget& t) { t.NewPage(); t.EndDoc(); }, {}, 0},
        {"page, NewPage, EndDoc", [&](RecordingTarget& t) { draw(t); t.NewPage(); t.EndDoc(); }, {1}, 0},
        {"two pages", [&](RecordingTarget& t) { draw(t); t.NewPage(); draw(t); t.EndDoc(); }, {2}, 0},
        {"two documents", [&](RecordingTarget& t) { draw(t); t.EndDoc(); draw(t); t.EndDoc(); }, {1, 1}, 0},
        {"killed", [&](RecordingTarget& t) { draw(t); t.KillDoc(); t.EndDoc(); }, {}, 1},
    };
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTarget t;
        // Any position other than 0 will do; it shows that every run puts it back, even when
        // nothing was drawn.
        t.setCurrentX(10);
        c.run(t);
        EXPECT_EQ(t.endedDocuments(), c.ended);
        EXPECT_EQ(t.killedDocuments(), c.killed);
        EXPECT_EQ(t.CurrentX(), 0);
        EXPECT_EQ(t.CurrentY(), 0);
    }
}

TEST(RecordingTarget, PageSettingsRefuseWhatAPrinterRefuses)
{
    RecordingTarget t;
    t.setPaperSize(20);
    // 297 x 684 points at 20 twips each; orientation 2 below swaps the sides.
    EXPECT_NEAR(t.Width(), 297 * 20, 1);
    EXPECT_NEAR(t.Height(), 684 * 20, 1);
    t.setOrientation(2);
    EXPECT_NEAR(t.Width(), 684 * 20, 1);

    // Gives the error number, or 0 when the call goes through. The setting is read again after a
    // refusal, because it must be unchanged.
    auto refused = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const VbError& e) {
            return e.Number;
        }
        return 0;
    };
    EXPECT_EQ(refused([&] { t.setPaperSize(9999); }), 380);
    EXPECT_EQ(t.PaperSize(), 20);
    EXPECT_EQ(refused([&] { t.setOrientation(3); }), 380);
    EXPECT_EQ(t.Orientation(), 2);
    // Without user sizes both the paper code 256 and a width of one's own are refused, and paper
    // 20 stays.
    t.setUserSizes(false);
    EXPECT_EQ(refused([&] { t.setPaperSize(256); }), 380);
    EXPECT_EQ(refused([&] { t.setWidth(5000); }), 380);
    EXPECT_EQ(t.PaperSize(), 20);
}

TEST(FontCopy, PrinterTakesTheSixProperties)
{
    RecordingTarget printer;
    // The first copy goes from a plain record to a printer, the second from printer to printer.
    // Strikethrough is the only style left off, so mixing it up with underline or leaving out a
    // property would show.
    CopyFontAttributes(printer, FontAttributes{QStringLiteral("Courier"), 11, true, true, false, true});
    RecordingTarget other;
    CopyFontAttributes(other, printer);
    EXPECT_EQ(other.FontName(), QStringLiteral("Courier"));
    EXPECT_EQ(other.FontSize(), 11);
    EXPECT_TRUE(other.FontBold());
    EXPECT_TRUE(other.FontItalic());
    EXPECT_FALSE(other.FontStrikethru());
    EXPECT_TRUE(other.FontUnderline());
}

} // namespace
