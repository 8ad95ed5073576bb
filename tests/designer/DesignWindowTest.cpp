// The design window: its layout and scroll arithmetic, units, grid and rulers, the record counter and
// buttons, the drawing order of a refresh, record navigation, Go To, Print Current, the close question,
// and a grab of the window with a merged text box.
#include "designer/DesignWindowTestSupport.h"
#include "designer/frmGoto.h"

#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextEdit>
#include <cmath>
#include <limits>
#include <iostream>
#include <gtest/gtest.h>

using namespace designmath;
using designtest::Window;

namespace {

// The arithmetic tests pass this as the ruler thickness, and the layout tests expect an unscrolled
// page to start at exactly this left position. At 15 twips to a pixel (96 dpi) it is 17 pixels.
constexpr double Ruler = 255; // twips

// Builds one piece of text box content in a fixed font. The tests below pass type 1 for a
// <<field>> marker, 2 for a line break and 0 for literal text. Fields of the unit not set here
// keep their defaults.
TextUnit textUnit(const QString& text, int type)
{
    TextUnit u;
    u.TEXT = text;
    u.TYPE = static_cast<int16_t>(type);
    u.FONTNAME = QStringLiteral("DejaVu Sans");
    u.FONTSIZE = 14;
    return u;
}


// ---- pure arithmetic ------------------------------------------------------------------------------

TEST(DesignUnits, TwipSizesAndConversions)
{
    // Each row is checked in both directions: 720 twips times twipSize(Inches) gives 0.5, and 0.5
    // times twipsPerUnit(Inches) gives 720 again. A change to one of the two functions therefore
    // has to be matched in the other.
    struct Case { int mode; double twips; double inUnit; };
    const Case cases[] = {
        {Twips, 567, 567}, {Inches, 1440, 1}, {Inches, 720, 0.5}, {Centimeters, 567, 1},
        {Millimeters, 567, 10}, {Millimeters, 56.7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_NEAR(c.twips * twipSize(c.mode), c.inUnit, 1e-5);
        EXPECT_NEAR(c.inUnit * twipsPerUnit(c.mode), c.twips, 1e-9);
    }
    // Pixels and characters are not design units.
    EXPECT_EQ(twipSize(3), 0.0f);
    EXPECT_EQ(twipSize(4), 0.0f);
}

// SetScaleMode has to reach the page and the object surfaces together. A surface left in its old
// unit would read the same coordinates as a different place, so one element of each control array
// is looked at, under various indexes.
TEST(DesignUnits, ConvertFollowsTheWindowsUnit)
{
    Window w;
    EXPECT_EQ(w.doc->Convert(), 1.0f); // twips before the load sets the unit
    for (int mode : {Inches, Millimeters, Centimeters}) {
        w.doc->SetScaleMode(mode);
        EXPECT_EQ(w.doc->Convert(), twipSize(mode));
        for (PictureSurface* s : {w.doc->Picture1, w.doc->pbPermit, w.doc->pbIndicia, w.doc->picCluster(3),
                                  w.doc->pbGraphic(4), w.doc->pBarcode(2), w.doc->picHandle(7), w.doc->pbRotateText(0)})
            EXPECT_EQ(s->ScaleMode(), mode) << s->objectName().toStdString();
    }
    // The rulers keep their own scale.
    EXPECT_NE(w.doc->picRulerHorizontal->ScaleMode(), Millimeters);
    EXPECT_TRUE(w.dialogs.messages.empty());
}

TEST(DesignLayout, FixedTopsWhenThePageFitsInHeight)
{
    struct Case { int mode; double pageTop; double rulerTop; };
    const Case cases[] = {{Inches, 0.917, 0.75}, {Centimeters, 2.328, 1.905}, {Millimeters, 23.283, 19.05}};
    for (const Case& c : cases) {
        const auto tops = fixedTops(c.mode);
        // The result is optional and is dereferenced right below, so a missing value has to end
        // the test here.
        ASSERT_TRUE(tops);
        EXPECT_DOUBLE_EQ(tops->pageTop, c.pageTop);
        EXPECT_DOUBLE_EQ(tops->rulerTop, c.rulerTop);
        // The same physical places in every unit.
        EXPECT_NEAR(c.pageTop * twipsPerUnit(c.mode), 1320.25, 0.3);
        // The constants are rounded separately for each unit, hence the tolerance: 0.75 x 1440 is
        // 1080, while 1.905 x 567 and 19.05 x 56.7 both give 1080.135. If one of them is edited,
        // the other two must move with it.
        EXPECT_NEAR(c.rulerTop * twipsPerUnit(c.mode), 1080, 0.2);
    }
    // Twips is a valid scale mode but has no fixed places, so a caller must test the result before
    // using it.
    EXPECT_FALSE(fixedTops(Twips));
}

TEST(DesignLayout, OneConditionDecidesWhetherThePageScrolls)
{
    // Window 10000 twips wide, vertical bar 255, ruler 255: 9490 twips of room beside them.
    struct Case { double page; bool scrolls; };
    // A page exactly as wide as the room still fits: 10000 - 255 - 255 = 9490 does not scroll and
    // 9491 does. The 9800 row guards against comparing with the bare window width, which would
    // hide the page's edge without giving a way to scroll to it.
    const Case cases[] = {
        {9000, false}, {9490, false}, {9491, true}, {9800, true}, /* between room and window */
        {14000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageWiderThanRoom(c.page, 10000, 255, Ruler), c.scrolls) << c.page;
    // Height: window 8000, bottom bar 255, ruler top 1080, ruler 255: 6410 twips of room.
    EXPECT_FALSE(pageTallerThanRoom(6410, 8000, 255, 1080, Ruler));
    EXPECT_TRUE(pageTallerThanRoom(6411, 8000, 255, 1080, Ruler));
}

TEST(DesignLayout, ScrollOffsetsReachBothEdgesOfThePage)
{
    // The travel is the page width less the room: 14000 - 10000 + 255 + 255 = 4510 twips. The left
    // edge thus goes from 255 at value 0 through -2000 at 50 to -4255 at 100, where the page's
    // right edge is at 9745, just where the vertical bar begins.
    const double sw = 10000, vbar = 255, page = 14000;
    struct Case { int value; double left; };
    const Case cases[] = {{0, Ruler}, {50, Ruler - 0.5 * (page - sw + vbar + Ruler)}, {100, sw - vbar - page}};
    for (const Case& c : cases) EXPECT_NEAR(scrolledPageLeft(c.value, 100, page, sw, vbar, Ruler), c.left, 1e-9);
    // A page only a little wider than the room beside the bar and ruler still moves.
    EXPECT_LT(scrolledPageLeft(100, 100, 9800, sw, vbar, Ruler), scrolledPageLeft(0, 100, 9800, sw, vbar, Ruler));

    // The vertical case has the ruler's own top to allow for as well. The page top goes from 1080
    // + 255 = 1335 at value 0 to 8000 - 255 - 12000 = -4255 at value 100.
    const double sh = 8000, hbar = 255, rulerTop = 1080, tall = 12000;
    // At 0 the page sits right under the horizontal ruler; at 100 its bottom meets the bottom bar.
    EXPECT_NEAR(scrolledPageTop(0, 100, tall, sh, rulerTop, Ruler, hbar), rulerTop + Ruler, 1e-9);
    EXPECT_NEAR(scrolledPageTop(100, 100, tall, sh, rulerTop, Ruler, hbar) + tall, sh - hbar, 1e-9);
}

TEST(RecordSteps, StepSizesForTenThirtyAndHundredRecords)
{
    struct Case { int type; double value; int count; int step; };
    // The result is rounded with halves going to the even neighbour and then raised to at least 1.
    // So 5 % of 30 is 1.5 and gives 2, 5 % of 50 is 2.5 and also gives 2, and an empty table still
    // gives a step of 1. For a type other than 0 and 1 the value is ignored: 50 with type 2 is
    // still 5 % of 100.
    const Case cases[] = {
        {0, 5, 1, 1},    // 0.05 rounds to 0: a step still moves one record
        {0, 5, 10, 1},   // 0.5 rounds to the even 0: one record
        {0, 5, 19, 1},   // 0.95
        {0, 5, 20, 1},
        {0, 5, 30, 2},   // 1.5 rounds to 2
        {0, 5, 100, 5},
        {0, 10, 10, 1},
        {0, 5, 50, 2},   // 2.5 rounds to 2
        {1, 7, 10, 7},   // a number of records
        {1, 2.5, 100, 2},
        {1, 3.5, 30, 4},
        {2, 50, 100, 5}, // any other type: 5 % of the table
        {9, 1, 30, 2},
        {1, 0, 30, 1},   // a number of none, or fewer than none, is one
        {1, -3, 30, 1},
        {0, 5, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordStep(c.type, c.value, c.count), c.step) << c.type << " " << c.value << " " << c.count;
}

TEST(RecordSteps, WhereAStepLands)
{
    // Positions count from 0, so the last record of 100 is 99. Forward, 95 + 5 = 100 is held at 99
    // and 93 + 5 = 98 passes unchanged; back, 3 - 5 = -2 is held at 0.
    struct Case { bool forward; int pos; int step; int count; int target; };
    const Case cases[] = {
        {true, 95, 5, 100, 99}, // reaching the count gives the last record
        {true, 94, 5, 100, 99},
        {true, 93, 5, 100, 98},
        {true, 4, 1, 10, 5},    // the one-record step of a 10-record table
        {true, 0, 2, 30, 2},
        {false, 3, 5, 100, 0},  // falling below 1 gives the first record
        {false, 6, 5, 100, 1},
        {false, 5, 5, 100, 0},
        {false, 29, 2, 30, 27},
    };
    for (const Case& c : cases) {
        // Only the forward step needs the record count, because a step back can leave the table
        // only at position 0.
        const int got = c.forward ? stepForwardTarget(c.pos, c.step, c.count) : stepBackTarget(c.pos, c.step);
        EXPECT_EQ(got, c.target) << (c.forward ? "forward " : "back ") << c.pos << " by " << c.step;
    }
}

TEST(GridLines, LinesStopStrictlyBeforeThePageEdge)
{
    // The first line is at 0, so 9 inches at a quarter inch give 9 / 0.25 = 36 lines, the last at
    // 35 x 0.25 = 8.75. A line at 9 would lie on the edge itself and is left out; on the 9.1 inch
    // page below it is inside and is drawn.
    const std::vector<float> quarter = gridLines(9.0f, gridStep(0.25f, Inches));
    ASSERT_EQ(quarter.size(), 36u);
    EXPECT_FLOAT_EQ(quarter.back(), 8.75f); // none on the edge at 9 in
    EXPECT_FLOAT_EQ(gridLines(9.1f, 0.25f).back(), 9.0f);

    // Millimetres: the grid size counts in centimetres, so 0.5 draws a line every 5 mm.
    EXPECT_FLOAT_EQ(gridStep(0.5f, Millimeters), 5.0f);
    const std::vector<float> mm = gridLines(241.3f, gridStep(0.5f, Millimeters));
    // 241.3 / 5 is 48.26, so the lines run from number 0 to number 48, which makes 49 with the
    // last at 240.
    ASSERT_EQ(mm.size(), 49u);
    EXPECT_FLOAT_EQ(mm[1], 5.0f);
    EXPECT_FLOAT_EQ(mm.back(), 240.0f);
    EXPECT_FLOAT_EQ(gridStep(0.5f, Centimeters), 0.5f);
}

TEST(GridLines, AHandEditedGridSizeCannotRunAway)
{
    struct Case { float gridSize; int mode; };
    // Zero would not advance a loop, a negative step would lead away from the far edge, and NaN
    // makes each comparison with it false. gridStep has to replace all of these before gridLines
    // counts with the step.
    const Case cases[] = {{-1.0f, Inches}, {0.0f, Inches}, {1e-7f, Inches}, {NAN, Millimeters}, {-0.5f, Millimeters}};
    for (const Case& c : cases) {
        const float step = gridStep(c.gridSize, c.mode);
        // This comparison is false for NaN too, so it also shows that the NaN size was turned into
        // a real number.
        EXPECT_GE(step, MinGridStep) << c.gridSize;
        // The long page tests the second limit: even with the smallest permitted step the number
        // of lines stays within MaxGridLines, and at least one line comes back.
        const auto lines = gridLines(1000.0f, step);
        EXPECT_LE(static_cast<int>(lines.size()), MaxGridLines);
        EXPECT_FALSE(lines.empty());
    }
}

TEST(RulerMarks, NumbersAndMarksInEachUnit)
{
    struct Case {
        int pageMode;
        float edge; // in the ruler's unit
        int rulerMode;
        QStringList firstNumbers;
        QString lastNumber;
        size_t minorCount;
    };
    // A millimetre page gets a centimetre ruler whose numbers are multiplied by ten. An edge at
    // 24.13 has half-centimetre marks from 0 to 24, which is 49 of them, and its last number reads
    // 240. At 9.0 inches the last number is 8, because a mark on the edge is left out just like a
    // grid line.
    const Case cases[] = {
        {Millimeters, 24.13f, Centimeters, {" 0", " 10", " 20"}, " 240", 49},
        {Centimeters, 24.13f, Centimeters, {" 0", " 1", " 2"}, " 24", 49},
        {Inches, 9.5f, Inches, {" 0", " 1", " 2"}, " 9", 38},
        {Inches, 9.0f, Inches, {" 0", " 1", " 2"}, " 8", 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageMode);
        const RulerSpec spec = rulerSpec(c.pageMode);
        EXPECT_EQ(spec.rulerScaleMode, c.rulerMode);
        const RulerMarks marks = rulerMarks(c.edge, spec);
        EXPECT_EQ(marks.numbers.mid(0, 3), c.firstNumbers);
        EXPECT_EQ(marks.numbers.last(), c.lastNumber);
        EXPECT_EQ(marks.minor.size(), c.minorCount);
        EXPECT_FLOAT_EQ(marks.major[2], 2.0f);
        EXPECT_FLOAT_EQ(marks.minor[1], spec.minorStep);
    }
    EXPECT_FLOAT_EQ(rulerSpec(Inches).minorStep, 0.25f);
    EXPECT_FLOAT_EQ(rulerSpec(Millimeters).minorStep, 0.5f);
    // A number that is not negative has a blank where the minus sign would stand. That is why the
    // expected ruler numbers and the record counter begin with a space.
    EXPECT_EQ(printNumber(-3), QStringLiteral("-3"));
    EXPECT_EQ(printNumber(2.5), QStringLiteral(" 2.5"));
}

TEST(RecordCounter, CounterAndButtonsByTableState)
{
    struct Case {
        const char* what;
        bool templateMode;
        TableState table;
        QString caption;
        QString buttons; // First Prev Back / Last Next Forward
        bool moveFirst;
    };
    // Builds an open table; TableState{} stands for no table at all. The position counts from 0
    // and is -1 at EOF, BOF and in an empty table, which is how the counter comes to show 0 there.
    auto table = [](bool eof, bool bof, int pos, int count) { return TableState{true, eof, bof, pos, count}; };
    const Case cases[] = {
        {"no table, record view", false, TableState{}, "before", "000/000", false},
        {"empty table", false, table(true, true, -1, 0), "before", "000/000", false},
        {"one record", false, table(false, false, 0, 1), " 1 Of 1", "111/000", false},
        {"first of 120", false, table(false, false, 0, 120), " 1 Of 120", "111/111", false},
        {"middle of 120", false, table(false, false, 59, 120), " 60 Of 120", "111/111", false},
        {"last of 120", false, table(false, false, 119, 120), " 120 Of 120", "111/000", false},
        {"EOF of 120", false, table(true, false, -1, 120), " 0 Of 120", "111/000", false},
        {"BOF of 120", false, table(false, true, -1, 120), " 0 Of 120", "000/111", false},
        {"template, no table", true, TableState{}, "Template", "000/000", false},
        {"template, empty table", true, table(true, true, -1, 0), "Template", "000/000", false},
        {"template, 120", true, table(false, false, 5, 120), "Template", "000/111", false},
        {"template at EOF", true, table(true, false, -1, 120), "Template", "000/111", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The third argument is the caption already on display. It has to come back unchanged in
        // the record view when there is no table or no record, so the word "before" in the first
        // two rows means the counter was left alone.
        const NavState s = navState(c.templateMode, c.table, QStringLiteral("before"));
        EXPECT_EQ(s.caption, c.caption);
        auto bit = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
        // Packs the six flags as First, Prev, Back / Last, Next, Forward. Each group moves
        // together: the left one goes off at BOF and in the template view, the right one on the
        // last record and at EOF. On the first of 120 records the left group stays on.
        const QString buttons = QString() + bit(s.first) + bit(s.prev) + bit(s.back) + QLatin1Char('/')
            + bit(s.last) + bit(s.next) + bit(s.forward);
        EXPECT_EQ(buttons, c.buttons);
        // Only the template view at EOF of a table with records asks for a move to the first
        // record, so that the next command starts from a real record.
        EXPECT_EQ(s.moveFirst, c.moveFirst);
        EXPECT_EQ(s.blue, c.templateMode);
        EXPECT_EQ(s.templateBack, c.templateMode);
    }
}

// ---- the drawing surface ---------------------------------------------------------------------------

TEST(DrawingSurface, TwipsBeyondAnyScreenSaturateAtTheWidgetLimit)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Results are held between -M and M, and sizes at 0 or more. At 96 dpi the second row's top is
    // 3e7 x 96 = 2.88e9 pixels, more than a 32-bit int can hold, so the limit has to be applied
    // before the conversion to int. NaN becomes 0.
    constexpr int M = MaxWidgetPixels;
    struct Case {
        double left, top, width, height; // twips
        QRect want;                      // pixels at 96 dpi
    };
    const Case cases[] = {
        {1440, 720, 2880, 1440, QRect(96, 48, 192, 96)},
        {0, 3e7 * 1440, 13680, 88888888.0 * 1440, QRect(0, M, 912, M)}, // the strips of damaged definitions
        {-1e300, -inf, inf, 1e300, QRect(-M, -M, M, M)},
        {nan, nan, nan, nan, QRect(0, 0, 0, 0)},
        {-2880, 0, -1e300, 720, QRect(-192, 0, 0, 48)},
    };
    QWidget parent;
    parent.resize(400, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << " " << c.top << " " << c.width << " " << c.height);
        PictureSurface s(&parent, 96.0);
        s.setTwipsGeometry(c.left, c.top, c.width, c.height);
        EXPECT_EQ(s.geometry(), c.want);
        // The image behind it stays of a size a machine can hold, and drawing into it works.
        const QImage& image = s.image();
        ASSERT_FALSE(image.isNull());
        // The product is formed in 64 bits because two sides at the widget limit could overflow an
        // int. The image may hold at most 2^24 pixels (16,777,216), so for a huge widget it has to
        // be smaller than the widget's own geometry.
        EXPECT_LE(qint64(image.width()) * image.height(), qint64(1) << 24);
        s.setScaleMode(Twips);
        s.Line(0, 0, 1440, 1440, QColor(Qt::black));
        // The text box goes through the same limits, so both kinds of control land on the same
        // pixels for the same twips.
        RichTextBox box(&parent, 96.0);
        box.setTwipsGeometry(c.left, c.top, c.width, c.height);
        EXPECT_EQ(box.geometry(), c.want);
    }
    // Halves go up towards positive infinity, so -2.5 becomes -2, where std::round would give -3.
    // This differs from the record steps, which round halves to even.
    EXPECT_EQ(widgetPixels(2.5), 3);
    EXPECT_EQ(widgetPixels(-2.5), -2);
}

TEST(DrawingSurface, UnitsPositionAndTextFollowTheScaleMode)
{
    // Measures and positions are kept by physical size: after a change of unit the same text or
    // point must read as the same length in the new unit. The surface here is 2 by 1 inches, or
    // 192 by 96 pixels.
    PictureSurface s(nullptr, 96.0);
    s.setBackColor(Qt::white);
    s.setTwipsGeometry(0, 0, 2880, 1440); // 2 in x 1 in
    s.setFontName(QStringLiteral("DejaVu Sans"));
    s.setFontSize(12);
    s.setFontBold(true);
    s.setFontItalic(true);
    s.setFontUnderline(true);
    s.setFontStrikethru(true);
    EXPECT_TRUE(s.FontBold() && s.FontItalic() && s.FontUnderline() && s.FontStrikethru());
    EXPECT_DOUBLE_EQ(s.FontSize(), 12);

    s.setScaleMode(Inches);
    EXPECT_DOUBLE_EQ(s.ScaleWidth(), 2.0);
    EXPECT_DOUBLE_EQ(s.ScaleHeight(), 1.0);
    const double widthIn = s.TextWidth(QStringLiteral("Morvelant"));
    const double heightIn = s.TextHeight(QStringLiteral("X"));
    s.setScaleMode(Twips);
    EXPECT_NEAR(s.TextWidth(QStringLiteral("Morvelant")), widthIn * 1440, 1e-6);
    s.setScaleMode(Millimeters);
    // A millimetre is 56.7 twips and a centimetre 567, as everywhere in the designer.
    EXPECT_NEAR(s.TextHeight(QStringLiteral("X")), heightIn * 1440 / 56.7, 1e-6);
    // The CR and LF pair counts as one line break, so two lines measure exactly twice the height
    // of one.
    EXPECT_NEAR(s.TextHeight(QStringLiteral("A\r\nB")), 2 * heightIn * 1440 / 56.7, 1e-6);

    // The position stays on the same spot of the surface when the unit changes.
    s.setScaleMode(Inches);
    s.setCurrentX(1.0);
    s.setCurrentY(0.5);
    s.setScaleMode(Centimeters);
    // One inch comes out as 1440 / 567 = 2.5397 cm and not 2.54, because the centimetre is taken
    // as a whole 567 twips.
    EXPECT_NEAR(s.CurrentX(), 1440 / 567.0, 1e-9);
    EXPECT_NEAR(s.CurrentY(), 720 / 567.0, 1e-9);

    // Print: on the line when asked, else at the start of the next line; ink where it printed.
    s.setScaleMode(Inches);
    s.Cls();
    EXPECT_EQ(s.CurrentX(), 0);
    // With false the position stays on the line, just behind the text. The next Print, without it,
    // starts there and then moves to the left edge one line height lower.
    s.Print(QStringLiteral("W"), false);
    EXPECT_NEAR(s.CurrentX(), s.TextWidth(QStringLiteral("W")), 1e-9);
    EXPECT_EQ(s.CurrentY(), 0);
    s.Print(QStringLiteral("W"));
    EXPECT_EQ(s.CurrentX(), 0);
    EXPECT_NEAR(s.CurrentY(), s.TextHeight(QStringLiteral("W")), 1e-9);
    // Looks for at least one dark pixel. The threshold of 128 works because the back colour was
    // set to white, so only black drawing falls below it.
    auto inked = [&s] {
        const QImage& img = s.image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).lightness() < 128) return true;
        return false;
    };
    EXPECT_TRUE(inked());
    // Line leaves the current position at its end point, so x reads 2 afterwards. Code that prints
    // after drawing a line has to set the position first.
    s.Line(0, 0.9, 2, 0.9, Qt::black);
    EXPECT_DOUBLE_EQ(s.CurrentX(), 2);
    s.Cls();
    EXPECT_FALSE(inked());
    // Colours of the original are &HBBGGRR.
    EXPECT_EQ(vbColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(vbColor(0x0000FF), QColor(255, 0, 0));
}

// ---- the window: counter and buttons ---------------------------------------------------------------

TEST(DesignWindowCounter, ZeroOneAndManyRecordsAndTheTemplate)
{
    // A row count of -1 opens no table, while 0 opens an empty one. The position counts from 0, so
    // 119 is shown as 120.
    struct Case { const char* what; int rows; int pos; bool templateView; QString caption; QString buttons; };
    const Case cases[] = {
        {"no table", -1, 0, false, "Template", "000/000"},
        {"empty table", 0, 0, false, "Template", "000/000"},
        {"one record", 1, 0, false, " 1 Of 1", "111/000"},
        {"first of 120", 120, 0, false, " 1 Of 120", "111/111"},
        {"last of 120", 120, 119, false, " 120 Of 120", "111/000"},
        {"template of 120", 120, 7, true, "Template", "000/111"},
        {"template, empty table", 0, 0, true, "Template", "000/000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        w.doc->Form_Load();
        if (c.rows >= 0) w.open(c.rows);
        if (c.templateView) {
            if (c.rows > 0) w.rs().setAbsolutePosition(c.pos);
            w.showTemplate();
        } else if (c.rows > 0) {
            w.showRecord(c.pos);
        } else {
            // Without a record to show, the flag is cleared by hand and the window refreshed. The
            // caption stays at "Template" as the load left it, but the ink is black, because the
            // colour follows the view and not the caption.
            w.state.DocumentState.TemplateMode = false;
            w.doc->displayDocument();
        }
        EXPECT_EQ(w.doc->txtRecNum(), c.caption);
        EXPECT_EQ(w.buttons(), c.buttons);
        const QColor ink = w.doc->txtRecNumLabel->palette().color(QPalette::WindowText);
        EXPECT_EQ(ink, c.templateView ? QColor(0, 0, 255) : QColor(0, 0, 0));
        EXPECT_TRUE(w.dialogs.messages.empty());
    }
}

TEST(DesignWindowCounter, TemplateViewAtEndOfTableGoesBackToTheFirstRecord)
{
    Window w;
    w.open(5);
    w.rs().MoveLast();
    // One step past the last record leaves no current record. Showing the template has to repair
    // that by going to the first one; without it the position would be -1 and the counter would
    // read 0 on leaving the template.
    w.rs().MoveNext(); // EOF
    w.showTemplate();
    EXPECT_EQ(w.position(), 0);
    EXPECT_EQ(w.buttons(), QStringLiteral("000/111"));
}

// The toggle does not remember the record: from record 41 (position 40) into the template and
// back, the window shows record 1.
TEST(DesignWindowCounter, TemplateSelectedToggles)
{
    Window w;
    w.open(120);
    w.showRecord(40);
    w.doc->templateSelected();
    EXPECT_EQ(w.doc->txtRecNum(), QStringLiteral("Template"));
    EXPECT_TRUE(w.state.DocumentState.TemplateMode);
    w.doc->templateSelected();
    EXPECT_EQ(w.doc->txtRecNum(), QStringLiteral(" 1 Of 120"));
    EXPECT_FALSE(w.state.DocumentState.TemplateMode);
}

// ---- the window: drawing order ---------------------------------------------------------------------

struct Recorder {
    QStringList calls;
    int depth = 0, maxDepth = 0;
};

// One visible object of every kind (and a hidden one of some kinds), with renderers that record.
void wireRecorders(Window& w, Recorder& r)
{
    DesignServices& s = w.doc->services;
    // Adds one call to the log, so the order of the log is the order of drawing. It holds r by
    // reference, so the Recorder must live as long as the services can be called.
    auto enter = [&r](const QString& call) {
        r.calls << call;
        r.maxDepth = std::max(r.maxDepth, ++r.depth);
        --r.depth;
    };
    // enter is captured by copy because it is a local of this function; a reference to it would
    // dangle as soon as wireRecorders returns. w and r belong to the caller and are held by
    // reference.
    s.MergeRTF = [&, enter](int i, bool merge) {
        enter(QStringLiteral("MergeRTF(%1,%2)").arg(i).arg(merge));
    };
    s.doDisplay = [&, enter](int i) {
        // The barcode's box is cleared before its renderer draws.
        const QImage& img = w.doc->pBarcode(i)->image();
        // Reads one pixel near the top left corner, where the drawing order test puts a red patch
        // beforehand. If the box was not cleared, the log entry gets a suffix and no longer
        // matches the expected list.
        const bool blank = img.pixelColor(2, 2) == w.doc->pBarcode(i)->BackColor();
        enter(QStringLiteral("doDisplay(%1)%2").arg(i).arg(blank ? "" : " on old drawing"));
    };
    s.DrawRotatedText = [enter](int i) { enter(QStringLiteral("DrawRotatedText(%1)").arg(i)); };
    s.DrawPermit = [enter] { enter(QStringLiteral("DrawPermit")); };
    s.DrawIndicia = [enter] { enter(QStringLiteral("DrawIndicia")); };
}

void showOneOfEach(Window& w)
{
    // The numbers are in the page's current unit, so the unit must be set before this is called.
    // All the objects share one box, as these tests look at the order of the calls and not at the
    // layout.
    const ObjectRect box{0.5, 0.5, 1.5, 0.75};
    for (auto [kind, index] : std::initializer_list<std::pair<ControlKind, int>>{
             {ControlKind::pbGraphic, 1}, {ControlKind::pBarcode, 2}, {ControlKind::rtBox, 3},
             {ControlKind::rtBox, 11}, {ControlKind::pbRotateText, 4}, {ControlKind::pbPermit, 0},
             {ControlKind::pbIndicia, 0}}) {
        w.doc->setGeometry(kind, index, box);
        w.doc->setObjectVisible(kind, index, true);
    }
}

// The order is graphics and barcodes first, then the text boxes by index, rotated text, permit and
// indicia. The record view asks MergeRTF to merge and the template view does not, which is the
// second number in each logged call.
TEST(DisplayDocument, DrawsVisibleObjectsInItsOrder)
{
    Window w;
    w.doc->SetScaleMode(Inches);
    Recorder r;
    wireRecorders(w, r);
    showOneOfEach(w);
    // Old drawing on the barcode and a picture to stretch into its box.
    w.doc->pBarcode(2)->Line(0, 0, 1, 1, Qt::red);
    // The patch reaches 0.1 inch, about 10 pixels, and so covers the pixel at (2,2) that the
    // recorder reads.
    w.doc->pBarcode(2)->FilledBox(0, 0, 0.1, 0.1, Qt::red);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString path = QDir(w.registryFolder.folder()).filePath(QStringLiteral("green.png"));
    ASSERT_TRUE(picture.save(path));
    ASSERT_TRUE(w.doc->loadPicture(1, path));

    w.open(3);
    w.showRecord(1);
    EXPECT_EQ(r.calls, QStringList({"doDisplay(2)", "MergeRTF(3,1)", "MergeRTF(11,1)", "DrawRotatedText(4)",
                                    "DrawPermit", "DrawIndicia"}));
    // The picture fills its box.
    const QImage& pb = w.doc->pbGraphic(1)->image();
    // The picture is only 4 by 4 pixels, so green near the lower right corner of a 1.5 by 0.75
    // inch box can only come from stretching it.
    EXPECT_EQ(pb.pixelColor(pb.width() - 2, pb.height() - 2), QColor(Qt::green));
    EXPECT_EQ(w.doc->rtBox(3)->backColor(), QColor(Qt::white));

    r.calls.clear();
    w.showTemplate();
    EXPECT_EQ(r.calls.filter(QStringLiteral("MergeRTF")), QStringList({"MergeRTF(3,0)", "MergeRTF(11,0)"}));
    // The off-white background tells the template view from the record view, where the boxes are
    // pure white.
    EXPECT_EQ(w.doc->rtBox(3)->backColor(), QColor(248, 248, 248));
    EXPECT_EQ(w.doc->rtBox(11)->backColor(), QColor(248, 248, 248));

    // Hidden objects are neither cleared nor drawn; graphic text is left alone.
    w.doc->setObjectVisible(ControlKind::pBarcode, 2, false);
    w.doc->setObjectVisible(ControlKind::pbIndicia, 0, false);
    w.doc->setGraphicText(1, GraphicTextProps{QStringLiteral("kept"), {}});
    r.calls.clear();
    w.doc->displayDocument();
    EXPECT_EQ(r.calls, QStringList({"MergeRTF(3,0)", "MergeRTF(11,0)", "DrawRotatedText(4)", "DrawPermit"}));
    EXPECT_EQ(w.doc->graphicText(1).Text, QStringLiteral("kept"));
}

// A renderer may let queued events run, and one of them may ask for another refresh.
// displayDocument must note such a request and run it once the current pass is over; drawing
// inside the pass would clear surfaces that are only half drawn.
TEST(DisplayDocument, ARefreshAskedForDuringTheYieldRunsAfterwardsNotInside)
{
    Window w;
    w.doc->SetScaleMode(Inches);
    Recorder r;
    wireRecorders(w, r);
    w.doc->setGeometry(ControlKind::pbPermit, 0, {0, 0, 1, 1});
    w.doc->setObjectVisible(ControlKind::pbPermit, 0, true);
    int inside = 0, permits = 0;
    w.doc->services.DrawPermit = [&] {
        ++permits;
        ++inside;
        EXPECT_EQ(inside, 1) << "a refresh ran inside another";
        // Only the first pass asks for another refresh, since asking in each one would go on
        // without end. The count of exactly 2 then shows that the request was neither lost nor
        // repeated.
        if (permits == 1) w.doc->displayDocument(); // as a queued event during the yield would
        --inside;
    };
    w.doc->displayDocument();
    EXPECT_EQ(permits, 2);
}

// ---- the window: navigation ------------------------------------------------------------------------

enum class Cmd { First, Prev, Next, Last, Forward, Back };

// Calls the handlers directly and not through the buttons, so a command is also tested where its
// button is disabled, such as Next on the last record.
void run(Window& w, Cmd cmd)
{
    switch (cmd) {
    case Cmd::First: w.doc->cmdMoveFirst_Click(); break;
    case Cmd::Prev: w.doc->cmdMovePrev_Click(); break;
    case Cmd::Next: w.doc->cmdMoveNext_Click(); break;
    case Cmd::Last: w.doc->cmdMoveLast_Click(); break;
    case Cmd::Forward: w.doc->cmdAdvance5Percent_Click(); break;
    case Cmd::Back: w.doc->cmdMovePrevious5Percent_Click(); break;
    }
}

TEST(RecordNavigation, EachCommandFromItsStartingRecord)
{
    struct Case {
        const char* what;
        int rows;
        int start; // -1: template view on the first record
        Cmd cmd;
        int pos;
        QString caption;
    };
    // Next from the template shows the first record without moving on, whereas Forward from the
    // template does take its step: with 30 records, 5 % is 1.5, rounded to 2, so position 0
    // becomes 2. Each command, even one that cannot move, must leave the template view.
    const Case cases[] = {
        {"next from the template shows the first", 10, -1, Cmd::Next, 0, " 1 Of 10"},
        {"next", 10, 3, Cmd::Next, 4, " 5 Of 10"},
        {"next on the last stays", 10, 9, Cmd::Next, 9, " 10 Of 10"},
        {"previous", 10, 3, Cmd::Prev, 2, " 3 Of 10"},
        {"previous on the first stays", 10, 0, Cmd::Prev, 0, " 1 Of 10"},
        {"first", 10, 6, Cmd::First, 0, " 1 Of 10"},
        {"first from the template", 10, -1, Cmd::First, 0, " 1 Of 10"},
        {"last", 10, 2, Cmd::Last, 9, " 10 Of 10"},
        {"forward, 10 records: 5 % rounds to none, one record", 10, 4, Cmd::Forward, 5, " 6 Of 10"},
        {"back, 10 records: 5 % rounds to none, one record", 10, 4, Cmd::Back, 3, " 4 Of 10"},
        {"forward, 10 records, from the template", 10, -1, Cmd::Forward, 1, " 2 Of 10"},
        {"forward on the last of 10 stays", 10, 9, Cmd::Forward, 9, " 10 Of 10"},
        {"back on the first of 10 stays", 10, 0, Cmd::Back, 0, " 1 Of 10"},
        {"forward, 30 records", 30, 0, Cmd::Forward, 2, " 3 Of 30"},
        {"forward from the template", 30, -1, Cmd::Forward, 2, " 3 Of 30"},
        {"back, 30 records", 30, 10, Cmd::Back, 8, " 9 Of 30"},
        {"forward near the end, 100 records", 100, 95, Cmd::Forward, 99, " 100 Of 100"},
        {"forward, 100 records", 100, 40, Cmd::Forward, 45, " 46 Of 100"},
        {"back from 3, 100 records", 100, 3, Cmd::Back, 0, " 1 Of 100"},
        {"back from 6, 100 records", 100, 6, Cmd::Back, 1, " 2 Of 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        w.open(c.rows);
        if (c.start < 0) w.showTemplate();
        else w.showRecord(c.start);
        run(w, c.cmd);
        EXPECT_EQ(w.position(), c.pos);
        EXPECT_EQ(w.doc->txtRecNum(), c.caption);
        EXPECT_FALSE(w.state.DocumentState.TemplateMode);
        EXPECT_TRUE(w.dialogs.messages.empty());
    }
}

TEST(RecordNavigation, StepsFollowTheAdvanceSettings)
{
    // For type 0 the value is a percentage, so 20 on 100 records goes from 50 to 70 or 30. For
    // type 1 it is a number of records: 1000 stops at 99 and 0, and -3 still goes forward to 51
    // and back to 49, so the sign cannot reverse a button.
    struct Case { qint16 type; double value; int rows; int start; int forward; int back; };
    const Case cases[] = {
        {1, 7, 100, 50, 57, 43}, // a number of records
        {0, 20, 100, 50, 70, 30},
        {1, -3, 100, 50, 51, 49}, // a hand-edited negative or zero number steps one record the right way
        {1, 0, 100, 50, 51, 49},
        {1, 1000, 100, 50, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.value);
        Window w;
        w.settings().SaveRecordAdvanceType(c.type);
        w.settings().SaveRecordAdvanceValue(c.value);
        w.open(c.rows);
        w.showRecord(c.start);
        run(w, Cmd::Forward);
        EXPECT_EQ(w.position(), c.forward);
        // The forward step has moved the record, so the starting one is shown again before the
        // step back is measured.
        w.showRecord(c.start);
        run(w, Cmd::Back);
        EXPECT_EQ(w.position(), c.back);
    }
}

// An open table without records is an ordinary state: the commands return quietly, the buttons
// stay off and the table stays at both BOF and EOF.
TEST(RecordNavigation, AnEmptyTableIsNoData)
{
    for (Cmd cmd : {Cmd::First, Cmd::Prev, Cmd::Next, Cmd::Last, Cmd::Forward, Cmd::Back}) {
        Window w;
        w.open(0);
        w.showTemplate();
        run(w, cmd);
        EXPECT_TRUE(w.dialogs.messages.empty()) << static_cast<int>(cmd);
        EXPECT_EQ(w.buttons(), QStringLiteral("000/000"));
        EXPECT_TRUE(w.rs().EOF() && w.rs().BOF());
    }
}

// With no table at all, First and Previous show the error for an unset object, while the other
// four commands return without a message. A change to shared navigation code has to keep the two
// groups apart.
TEST(RecordNavigation, FirstAndPreviousWithoutATableReportTheError)
{
    for (Cmd cmd : {Cmd::First, Cmd::Prev}) {
        Window w;
        run(w, cmd);
        ASSERT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.dialogs.messages[0].text,
                  QStringLiteral("Error occured!\r\nDESCRIPTION:Object variable or With block variable not set"));
        EXPECT_EQ(w.dialogs.messages[0].buttonsAndIcon, platform::Msg::OKOnly);
        EXPECT_TRUE(w.dialogs.messages[0].title.isEmpty());
    }
    for (Cmd cmd : {Cmd::Next, Cmd::Last, Cmd::Forward, Cmd::Back}) {
        Window w;
        run(w, cmd);
        EXPECT_TRUE(w.dialogs.messages.empty());
    }
}

// An error thrown by a renderer must stop at the command that caused the refresh and become one
// message. The move itself is not undone: Next stays on the first record, and Go To stays on
// record 3, which is position 2.
TEST(RecordNavigation, AFailingRefreshIsReportedNotFatal)
{
    Window w;
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{textUnit("<<Street>>", 1)};
    w.doc->setGeometry(ControlKind::rtBox, 0, ObjectRect{1, 1, 2, 1});
    w.doc->setObjectVisible(ControlKind::rtBox, 0, true);
    // A record the box cannot be merged with (a reader failing on it); the template needs no record.
    w.doc->services.MergeRTF = [](int, bool merge) {
        if (merge) throw VbError(3021, QStringLiteral("No current record."));
    };
    w.open(5);
    w.showTemplate(); // the template shows the marker itself
    w.doc->cmdMoveNext->click();
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_TRUE(w.dialogs.lastMessage().startsWith(QStringLiteral("Error occured!\r\nDESCRIPTION:")));
    EXPECT_EQ(w.position(), 0);

    frmGoto dialog(w.state, *w.doc);
    dialog.txtRecNumber->setText(QStringLiteral("3"));
    dialog.doGoto();
    EXPECT_EQ(w.dialogs.messages.size(), 2u);
    EXPECT_EQ(w.position(), 2);
}

// ---- Go To ---------------------------------------------------------------------------------------------

TEST(GotoRecord, InputsAndTheirOutcome)
{
    struct Case { QString text; int rows; QString message; int pos; bool closes; };
    // Where a number is refused, the position stays at 3 and the dialog stays open. Fractions are
    // accepted near the upper end: 10.4 of 10 and 120.5 of 120 go to the last record, while 0.5 is
    // refused. Blanks around the number, a plus sign and an exponent are allowed, so 1e1 means
    // record 10.
    const Case cases[] = {
        {"0", 10, "Value entered must be between 1 and 10", 3, false},
        {"abc", 10, "Value entered must be a numeric value", 3, false},
        {"", 10, "Value entered must be a numeric value", 3, false},
        {"11", 10, "Value entered must be between 1 and 10", 3, false},
        {"0.5", 10, "Value entered must be between 1 and 10", 3, false},
        {"1", 10, "", 0, true},
        {" 7 ", 10, "", 6, true},
        {"10", 10, "", 9, true},
        {"10.4", 10, "", 9, true},
        {"-1", 10, "Value entered must be between 1 and 10", 3, false},
        {"+3", 10, "", 2, true},
        {"1e1", 10, "", 9, true},
        {"&H5", 10, "Value entered must be a numeric value", 3, false}, // no hex, no currency
        {"$5", 10, "Value entered must be a numeric value", 3, false},
        {"120.5", 120, "", 119, true}, // rounds inside the range; stays on the last record
        {"2", 0, "", -1, true},         // an empty table: nothing to go to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Window w;
        w.open(c.rows);
        if (c.rows > 3) w.showRecord(3);
        else w.showTemplate();
        frmGoto dialog(w.state, *w.doc);
        dialog.txtRecNumber->setText(c.text);
        dialog.doGoto();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(w.dialogs.messages.empty());
        } else {
            ASSERT_EQ(w.dialogs.messages.size(), 1u);
            EXPECT_EQ(w.dialogs.lastMessage(), c.message);
            EXPECT_TRUE(w.dialogs.messages[0].title.isEmpty());
        }
        EXPECT_EQ(w.position(), c.pos);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.closes);
        // The caption is checked only where a record was reached. With an empty table the dialog
        // closes too, but there is no record to name.
        if (c.closes && c.rows > 0) {
            EXPECT_FALSE(w.state.DocumentState.TemplateMode);
            EXPECT_EQ(w.doc->txtRecNum(), QStringLiteral(" %1 Of %2").arg(c.pos + 1).arg(c.rows));
        }
    }
}

TEST(GotoRecord, EnterInTheNumberFieldGoesAndTheCaptionsComeFromTheStringTable)
{
    // The second argument is the language. With 2 the window title, the label and the button take
    // their German texts from the string table.
    Window w(5, 2);
    w.open(10);
    w.showTemplate();
    frmGoto dialog(w.state, *w.doc);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Goto Aufzeichnung"));
    EXPECT_EQ(dialog.lblRecNum->text(), QStringLiteral("Rekordzahl"));
    EXPECT_EQ(dialog.cmdGoto->text(), QStringLiteral("Suchen"));
    dialog.show();
    dialog.txtRecNumber->setText(QStringLiteral("4"));
    QTest::keyClick(dialog.txtRecNumber, Qt::Key_Return);
    EXPECT_EQ(w.position(), 3);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Without a table there is nothing to check the number against, so the dialog accepts and
    // closes even though its field was not filled in.
    Window none;
    frmGoto closes(none.state, *none.doc);
    closes.doGoto(); // no table: the dialog just closes
    EXPECT_EQ(closes.result(), QDialog::Accepted);
    EXPECT_TRUE(none.dialogs.messages.empty());
}

// One Enter in the number field is one attempt: its message comes once, and the dialog stays for a
// corrected number.
TEST(GotoRecord, OneEnterRunsOnceAndItsMessageComesOnce)
{
    const std::pair<const char*, const char*> cases[] = {
        {"11", "Value entered must be between 1 and 10"},
        {"abc", "Value entered must be a numeric value"},
    };
    for (const auto& [typed, message] : cases) {
        SCOPED_TRACE(typed);
        Window w;
        w.open(10);
        w.showRecord(3);
        frmGoto dialog(w.state, *w.doc);
        dialog.show();
        dialog.txtRecNumber->setFocus();
        QTest::keyClicks(dialog.txtRecNumber, QString::fromLatin1(typed));
        QTest::keyClick(dialog.txtRecNumber, Qt::Key_Return);
        // Enter can reach the dialog both through the field and through a default button. Two
        // messages here would mean that the attempt ran twice.
        ASSERT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.dialogs.lastMessage(), QString::fromLatin1(message));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(w.position(), 3);
        // The rejected text is still in the field, so it is selected for the next key to replace
        // it. Without this, typing 7 after 11 would give 117, which is out of range again.
        dialog.txtRecNumber->selectAll();
        QTest::keyClicks(dialog.txtRecNumber, QStringLiteral("7"));
        QTest::keyClick(dialog.txtRecNumber, Qt::Key_Return);
        EXPECT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.position(), 6);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

// ---- Print Current ---------------------------------------------------------------------------------

TEST(PrintCurrent, ModeAndRangeHandedToThePrintRun)
{
    struct Case { const char* what; int rows; int pos; bool templateView; int mode; int first; };
    // The record view is passed on as mode 201; the template view, and a window without any
    // record, as 202. The record number counts from 1, so position 4 becomes 5, and 0 means there
    // is no record.
    const Case cases[] = {
        {"record view", 20, 4, false, 201, 5},
        {"template view with a table", 20, 4, true, 202, 5},
        {"no table", -1, 0, false, 202, 0},
        {"empty table", 0, 0, false, 202, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        // This has to be set before the refresh and the click below, because click() does nothing
        // on a disabled button.
        w.printing.runAvailable = true;
        if (c.rows >= 0) w.open(c.rows);
        if (c.rows > 0) w.rs().setAbsolutePosition(c.pos);
        if (c.templateView) w.showTemplate();
        else if (c.rows > 0) w.showRecord(c.pos);
        w.doc->displayDocument();
        w.doc->printCurrentRecord->click();
        ASSERT_EQ(w.printing.runs.size(), 1u);
        const PrintRunRequest& r = w.printing.runs[0];
        EXPECT_EQ(r.PrintMode, c.mode);
        EXPECT_EQ(r.FirstRecord, c.first);
        EXPECT_EQ(r.LastRecord, c.first);
        EXPECT_EQ(r.Copies, 1);
        EXPECT_FALSE(r.PausePrint);
        EXPECT_FALSE(r.ReverseOrder || r.PauseAfterMatch || r.PauseNow || r.PausePending || r.PurgePrint
                     || r.PurgeAfterPause);
    }
}

TEST(PrintCurrent, DisabledWhileNoPrintRunIsAvailable)
{
    Window w;
    w.open(5);
    w.showRecord(2);
    w.doc->displayDocument();
    EXPECT_FALSE(w.doc->printCurrentRecord->isEnabled());
    // The handler makes its own check and does not rely on the button being disabled, so a call
    // from elsewhere cannot start a run either.
    w.doc->printCurrentRecord_Click(); // even when reached directly
    EXPECT_TRUE(w.printing.runs.empty());
}

// ---- grid and rulers ----------------------------------------------------------------------------------

TEST(GridAndRulers, ShowGridFollowsTheSettingsAndSnapsOnlyWithTheGrid)
{
    struct Case { bool grid; bool snap; bool visible; bool snaps; };
    const Case cases[] = {{true, true, true, true}, {true, false, true, false}, {false, true, false, false}};
    for (const Case& c : cases) {
        Window w;
        w.doc->SetScaleMode(Inches);
        w.settings().SaveShowGrid(c.grid);
        w.settings().SaveSnapToGrid(c.snap);
        w.settings().SaveGridSize(0.25f);
        // Zero marks the step as not loaded. With the grid hidden it stays at 0, which shows that
        // doShowGrid reads the grid size only when the grid is shown.
        w.doc->GridStep = 0;
        w.doc->doShowGrid();
        EXPECT_EQ(w.doc->GridVisible, c.visible);
        // Snapping needs both settings: with the grid hidden, a saved snap setting of true has no
        // effect.
        EXPECT_EQ(w.doc->SnapEnabled, c.snaps);
        EXPECT_FLOAT_EQ(w.doc->GridStep, c.grid ? 0.25f : 0.0f);
    }
}

TEST(GridAndRulers, GridLinesOnThePageEveryQuarterInch)
{
    Window w;
    w.doc->SetScaleMode(Inches);
    w.doc->setPicture1Size(9.0, 4.0);
    w.settings().SaveGridSize(0.25f);
    w.doc->DrawGrid();
    const QImage& page = w.doc->Picture1->image();
    const double ratio = page.devicePixelRatio(); // device pixels per logical pixel (96 dpi)
    // Takes logical pixels at 96 dpi and scales them to the image. Grid lines fall on multiples of
    // 24, so y = 50 lies between the horizontal lines at 48 and 72, and x = 12 lies between
    // vertical ones. A grid colour found there can only come from the line being tested.
    auto at = [&](int x, int y) { return page.pixelColor(int(x * ratio), int(y * ratio)); };
    ASSERT_EQ(page.width(), int(864 * ratio)); // 9 in at 96 dpi
    const QColor grid(0xE0, 0xE0, 0xE0), paper(0xC0, 0xC0, 0xC0);
    EXPECT_EQ(at(24, 50), grid);   // 0.25 in
    EXPECT_EQ(at(840, 50), grid);  // 8.75 in, the last one
    EXPECT_EQ(at(12, 50), paper);
    EXPECT_EQ(at(852, 50), paper);
    EXPECT_EQ(at(12, 96), grid);   // the horizontal line at 1 in
}

TEST(GridAndRulers, ANegativeGridSizeStillEnds)
{
    Window w;
    w.doc->SetScaleMode(Millimeters);
    w.settings().SaveGridSize(-2.0f);
    QElapsedTimer timer;
    timer.start();
    w.doc->DrawGrid();
    EXPECT_LT(timer.elapsed(), 5000);
    // The window keeps the grid size as it was saved, even when negative. The limit is applied
    // where the size is turned into a step, so code that reads this field has to do the same
    // before looping with it.
    EXPECT_FLOAT_EQ(w.doc->GridStep, -2.0f);
    EXPECT_TRUE(w.dialogs.messages.empty());
}

TEST(GridAndRulers, RulersShowAndHideWithTheSetting)
{
    Window w;
    w.doc->SetScaleMode(Millimeters);
    w.settings().SaveShowRulers(false);
    w.doc->doShowRulers();
    // The window itself has not been shown in this test, so isVisible() would be false whatever
    // the setting. isHidden() reports whether the ruler itself was hidden.
    EXPECT_TRUE(w.doc->picRulerHorizontal->isHidden());
    EXPECT_TRUE(w.doc->picRulerVertical->isHidden());
    // Held by value, so the later drawing into the ruler does not change this copy and the two
    // pictures can be compared.
    const QImage blank = w.doc->picRulerHorizontal->image();

    w.settings().SaveShowRulers(true);
    w.doc->doShowRulers();
    EXPECT_FALSE(w.doc->picRulerHorizontal->isHidden());
    EXPECT_FALSE(w.doc->picRulerVertical->isHidden());
    EXPECT_EQ(w.doc->picRulerHorizontal->ScaleMode(), Centimeters);
    EXPECT_NEAR(w.doc->picRulerHorizontal->widthTwips(), w.doc->Picture1->widthTwips(), 1e-9);
    EXPECT_NE(w.doc->picRulerHorizontal->image(), blank);
    // A whole-centimetre mark (1 cm = 37.8 px) runs the full height of the ruler; a half-centimetre
    // mark stops 0.1 cm (3.8 px) short of the lower edge.
    const QImage& ruler = w.doc->picRulerHorizontal->image();
    const double ratio = ruler.devicePixelRatio();
    // Searches one pixel to either side of the mark, since 37.8 and 18.9 do not fall on whole
    // pixels. A negative y means the bottom row, which the long marks reach and the short ones do
    // not.
    auto inkAt = [&](double x0, int y) {
        const int bottom = ruler.height() - 1;
        for (int x = int((x0 - 1) * ratio); x <= int((x0 + 1) * ratio); ++x)
            if (ruler.pixelColor(x, y < 0 ? bottom : int(y * ratio)) == QColor(Qt::black)) return true;
        return false;
    };
    EXPECT_TRUE(inkAt(37.8, -1));
    EXPECT_TRUE(inkAt(18.9, 2));
    EXPECT_FALSE(inkAt(18.9, -1));
}

// ---- layout and scrolling -------------------------------------------------------------------------------

double barTwips(const Window& w)
{
    // The thickness of the bars comes from the current style and the screen's dpi, so the expected
    // edges hold on any platform and not just where a bar is 255 twips.
    return w.doc->style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 1440.0 / w.doc->dpi();
}

TEST(DesignWindowLayout, APageThatFitsTakesTheFixedPlacesOfItsUnit)
{
    for (int mode : {Inches, Centimeters, Millimeters}) {
        SCOPED_TRACE(mode);
        Window w(mode);
        // A #10 envelope; with no size at all the page would be 8 x 11 in, taller than the window.
        w.settings().SavePaperWidth(QStringLiteral("13680"));
        w.settings().SavePaperHeight(QStringLiteral("5940"));
        w.doc->Form_Load();
        w.doc->resize(1400, 900);
        // Qt holds back the resize event of a hidden widget until it is shown, so the layout has
        // to be called by hand after resize().
        w.doc->Form_Resize();
        const auto tops = fixedTops(mode);
        EXPECT_NEAR(w.doc->Picture1->topTwips(), tops->pageTop * twipsPerUnit(mode), 1e-6);
        EXPECT_NEAR(w.doc->picRulerVertical->topTwips(), tops->pageTop * twipsPerUnit(mode), 1e-6);
        EXPECT_NEAR(w.doc->picRulerHorizontal->topTwips(), tops->rulerTop * twipsPerUnit(mode), 1e-6);
        // A page that fits leaves the bars with the range 1 to 1, so they cannot be moved. A range
        // up to 100 is the sign that the page scrolls.
        EXPECT_EQ(w.doc->HScroll1->minimum(), 1);
        EXPECT_EQ(w.doc->HScroll1->maximum(), 1);
        EXPECT_EQ(w.doc->VScroll1->maximum(), 1);
        EXPECT_DOUBLE_EQ(w.doc->Picture1->leftTwips(), Ruler);
        EXPECT_DOUBLE_EQ(w.doc->picRulerVertical->leftTwips(), 0);
    }
}

TEST(DesignWindowLayout, ScrollBarsMoveABigPageFromEdgeToEdge)
{
    Window w(Inches);
    w.doc->Form_Load();
    w.doc->setPicture1Size(11.0, 8.5);
    w.doc->resize(600, 400);
    w.doc->Form_Resize();
    ASSERT_EQ(w.doc->HScroll1->maximum(), 100);
    ASSERT_EQ(w.doc->VScroll1->maximum(), 100);
    const double sw = w.doc->scaleWidthTwips(), sh = w.doc->scaleHeightTwips();
    const double page = w.doc->Picture1->widthTwips(), tall = w.doc->Picture1->heightTwips();

    // setValue signals only a real change. Going to 100 first makes sure that the return to 0
    // below is one, so the page moves both times.
    w.doc->HScroll1->setValue(100);
    EXPECT_NEAR(w.doc->Picture1->leftTwips() + page, sw - barTwips(w), 1e-6); // meets the vertical bar
    // The horizontal ruler has to travel with the page; if it stayed behind, its numbers would no
    // longer stand over the places they measure.
    EXPECT_DOUBLE_EQ(w.doc->picRulerHorizontal->leftTwips(), w.doc->Picture1->leftTwips());
    w.doc->HScroll1->setValue(0);
    EXPECT_NEAR(w.doc->Picture1->leftTwips(), Ruler, 1e-6); // meets the vertical ruler

    w.doc->VScroll1->setValue(100);
    EXPECT_NEAR(w.doc->Picture1->topTwips() + tall, sh - barTwips(w), 1e-6); // meets the bottom bar
    EXPECT_DOUBLE_EQ(w.doc->picRulerVertical->topTwips(), w.doc->Picture1->topTwips());
    w.doc->VScroll1->setValue(0);
    EXPECT_NEAR(w.doc->Picture1->topTwips(),
                w.doc->picRulerHorizontal->topTwips() + w.doc->picRulerHorizontal->heightTwips(), 1e-6);
}

TEST(DesignWindowLayout, APageJustWiderThanTheRoomStillScrolls)
{
    // Wider than the room beside the bar and ruler, narrower than the window itself.
    Window w(Inches);
    w.doc->Form_Load();
    w.doc->resize(900, 700);
    const double room = w.doc->scaleWidthTwips() - barTwips(w) - Ruler;
    // The page exceeds the room by 100 twips, and that is exactly how far it must travel between
    // the two ends of the bar.
    w.doc->setPicture1Size((room + 100) / 1440.0, 3.0);
    w.doc->Form_Resize();
    ASSERT_EQ(w.doc->HScroll1->maximum(), 100);
    w.doc->HScroll1->setValue(0);
    const double left0 = w.doc->Picture1->leftTwips();
    w.doc->HScroll1->setValue(100);
    EXPECT_NEAR(left0 - w.doc->Picture1->leftTwips(), 100, 1e-6);
}

// ---- load, captions, activation, close -----------------------------------------------------------------

TEST(DesignWindowLoad, TakesThePaperFromTheSettingsWithOrWithoutAPrinter)
{
    // With 0 the printer setup works and with 484 it fails. In both cases the load must go on
    // without a message and size the page from the saved paper.
    for (int failure : {0, 484}) {
        SCOPED_TRACE(failure);
        Window w(Centimeters);
        Settings s = w.settings();
        s.SavePrinterName(QStringLiteral("Envelope Jet"));
        s.SavePaperSize(QStringLiteral("256"));
        s.SavePaperWidth(QStringLiteral("13680"));
        s.SavePaperHeight(QStringLiteral("6840"));
        s.SaveOrientation(QStringLiteral("2"));
        w.printing.failWith = failure;
        w.doc->Form_Load();
        ASSERT_EQ(w.printing.setups.size(), 1u);
        EXPECT_EQ(w.printing.setups[0].PrinterName, QStringLiteral("Envelope Jet"));
        EXPECT_EQ(w.printing.setups[0].PaperSize, 256);
        EXPECT_DOUBLE_EQ(w.printing.setups[0].PaperWidth, 13680);
        EXPECT_EQ(w.doc->ScaleMode(), Centimeters);
        // The saved sizes are in twips and the page's are in its own unit: 13680 / 567 is about
        // 24.13 cm. The saved orientation of 2 does not swap width and height.
        EXPECT_NEAR(w.doc->Picture1Width(), 13680 / 567.0, 1e-9);
        EXPECT_NEAR(w.doc->Picture1Height(), 6840 / 567.0, 1e-9);
        EXPECT_EQ(w.doc->txtRecNum(), QStringLiteral("Template"));
        EXPECT_TRUE(w.dialogs.messages.empty());
    }
}

TEST(DesignWindowLoad, OtherErrorsAreReportedWithTheSiteTag)
{
    Window w;
    // Unlike 484 in the test above, this error is not passed over. The load reports it once, with
    // the tag at the end of the message naming the place.
    w.printing.failWith = 5;
    w.doc->Form_Load();
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_TRUE(w.dialogs.lastMessage().endsWith(QStringLiteral("MRV:2506")));
}

TEST(DesignWindowCaptions, SetLanguageAndTheUnitLabel)
{
    struct Case { qint16 language; int unit; QString left, top, units, print; };
    const Case cases[] = {
        {0, Inches, "LEFT", "TOP", "IN", "Print Current"},
        {1, Inches, "GAUCHE", "HAUT", "POUCES", "Imprimer page en cours"},
        {2, Millimeters, "LINKS", "OBEN", "mm", "Drucken des aktuellen Standes"},
        {0, Centimeters, "LEFT", "TOP", "cm", "Print Current"},
    };
    for (const Case& c : cases) {
        Window w(c.unit, c.language);
        w.doc->set_language();
        EXPECT_EQ(w.doc->Label2->text(), c.left);
        EXPECT_EQ(w.doc->Label1->text(), c.top);
        EXPECT_EQ(w.doc->lblUnits->text(), c.units);
        EXPECT_EQ(w.doc->printCurrentRecord->text(), c.print);
    }
    Window w;
    EXPECT_EQ(w.doc->cmdMoveFirst->text(), QStringLiteral("|<<"));
    EXPECT_EQ(w.doc->cmdMoveFirst->toolTip(), QStringLiteral("Go To First Record"));
    EXPECT_EQ(w.doc->cmdMoveLast->toolTip(), QStringLiteral("Go To Last Record"));
    EXPECT_EQ(w.doc->cmdMovePrevious5Percent->text(), QStringLiteral("<<"));
    EXPECT_EQ(w.doc->cmdAdvance5Percent->text(), QStringLiteral(">>"));
}

// Showing a window that was hidden goes back to the first record, but setVisible(true) on one
// already shown must not; otherwise closing a dialog would lose the user's place. The window is
// shown before record 5 is chosen, because that first showing moves to the first record too.
TEST(DesignWindowActivation, OnlyARealActivationGoesBackToTheFirstRecord)
{
    Window w;
    w.doc->Form_Load();
    w.open(10);
    w.doc->show();
    w.showRecord(5);
    w.doc->setVisible(true); // already shown: as after a dialog closes
    EXPECT_EQ(w.position(), 5);
    w.doc->setVisible(false);
    w.doc->setVisible(true); // shown again
    EXPECT_EQ(w.position(), 0);
}

TEST(DesignWindowClose, TheSaveQuestion)
{
    // The saves column is what the save service returns, and cleared tells whether the document
    // may be emptied. Only No, or Yes with a save that succeeded, clears the job and lets the
    // window close, so a failed save cannot lose work.
    struct Case { const char* what; int answer; bool saves; bool closes; bool cleared; int saveCalls; };
    const Case cases[] = {
        {"Cancel keeps the window and the job", platform::Msg::Cancel, true, false, false, 0},
        {"No clears without saving", platform::Msg::No, true, true, true, 0},
        {"Yes saves, then clears", platform::Msg::Yes, true, true, true, 1},
        {"Yes with a cancelled or failed save keeps everything", platform::Msg::Yes, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        int saveCalls = 0, clears = 0;
        w.doc->services.saveJob = [&] { ++saveCalls; return c.saves; };
        w.doc->services.ClearDocument = [&] { ++clears; };
        // One visible object is enough to make the question appear. The window without objects at
        // the end closes at once and asks nothing.
        w.doc->setObjectVisible(ControlKind::rtBox, 0, true);
        w.dialogs.messageAnswers.push_back(c.answer);
        EXPECT_EQ(w.doc->Form_Unload(), c.closes);
        ASSERT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.dialogs.messages[0].text, QStringLiteral("Do you wish to save your job?"));
        EXPECT_EQ(w.dialogs.messages[0].title, QStringLiteral("Save Job"));
        EXPECT_EQ(w.dialogs.messages[0].buttonsAndIcon, platform::Msg::YesNoCancel | platform::Msg::Question);
        EXPECT_EQ(saveCalls, c.saveCalls);
        EXPECT_EQ(clears, c.cleared ? 1 : 0);
    }
    Window empty;
    EXPECT_TRUE(empty.doc->Form_Unload());
    EXPECT_TRUE(empty.dialogs.messages.empty());
}

// ---- a grab of the window ---------------------------------------------------------------------------

TEST(DesignWindowGrab, MergedTextBoxOnTheEnvelope)
{
    Window w(Inches);
    w.settings().SaveShowGrid(true);
    w.settings().SaveShowRulers(true);
    w.settings().SaveGridSize(0.5f);
    w.doc->Form_Load();
    // Set after the load, because the load sizes the page from the saved paper and would overwrite
    // this.
    w.doc->setPicture1Size(9.5, 4.125);
    w.doc->resize(1100, 650);
    w.doc->show();
    w.doc->Form_Resize();
    w.doc->DrawGrid();
    w.doc->DrawRulers();

    // Three field markers are joined by a line break and two literal blanks. With the second
    // record (position 1) they merge to "Name 2", a new line and "City 2  ZIP 2".
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{
        textUnit("<<Name>>", 1), textUnit("\r\n", 2), textUnit("<<City>>", 1), textUnit("  ", 0),
        textUnit("<<ZIP>>", 1)};
    w.doc->setGeometry(ControlKind::rtBox, 0, ObjectRect{3.5, 1.75, 3.0, 1.0});
    w.doc->setObjectVisible(ControlKind::rtBox, 0, true);
    w.open(3);
    w.showRecord(1);
    // Lets the pending layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();

    EXPECT_EQ(w.doc->rtBoxPlainText(0), QStringLiteral("Name 2\r\nCity 2  ZIP 2"));
    EXPECT_EQ(w.doc->txtRecNum(), QStringLiteral(" 2 Of 3"));

    const QImage grab = w.doc->grab().toImage();
    // The folder is removed when this object goes out of scope, so the picture can be read back
    // only within this test.
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    const QString file = shots.filePath(QStringLiteral("DesignWindowGrab.png"));
    ASSERT_TRUE(grab.save(file)) << file.toStdString();
    std::cout << "[ grab     ] " << file.toStdString() << std::endl;
    const QImage saved(file);
    ASSERT_FALSE(saved.isNull());

    // The box stands where the design puts it, white in the record view, with dark text in it.
    EXPECT_EQ(w.doc->rtBox(0)->width(), 288); // 3 in at 96 dpi
    const double ratio = grab.devicePixelRatio();
    const QRect logical(w.doc->rtBox(0)->mapTo(w.doc.get(), QPoint(0, 0)), w.doc->rtBox(0)->size());
    // The widget's place is in logical pixels and the picture is in device pixels, so on a scaled
    // screen the box has to be multiplied by the ratio before pixels are counted.
    const QRect box(int(logical.x() * ratio), int(logical.y() * ratio), int(logical.width() * ratio),
                    int(logical.height() * ratio));
    int ink = 0, white = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = saved.pixelColor(x, y);
            if (c.lightness() < 100) ++ink;
            // Only exact white counts. The template view's 248 grey would not, so the majority of
            // white pixels also proves that the box was drawn in the record view.
            if (c == QColor(Qt::white)) ++white;
        }
    EXPECT_GT(ink, 100);
    EXPECT_GT(white, box.width() * box.height() / 2);
}

} // namespace
