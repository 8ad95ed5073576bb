// The arithmetic behind moving, resizing, nudging and typing positions on the page.
#include "designer/DesignMath.h"
#include "foundation/VbCompat.h"
#include "foundation/modUtils.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace designmath;

namespace {
struct LocaleGuard {
    explicit LocaleGuard(QChar mark) { platform::Locale::setOverride(mark); }
    ~LocaleGuard() { platform::Locale::clearOverride(); }
};
} // namespace

TEST(DropCorner, SnapsToTheGridStepHalvesToEven)
{
    struct Case { double point, grab; bool snap; float grid; int mode; double corner; };
    const Case cases[] = {
        {1.2, 0.1, true, 0.25f, Inches, 1.0},        // R(4.4) x 0.25
        {2.5, 0, true, 1.0f, Inches, 2.0},           // half to the even neighbour
        {3.5, 0, true, 1.0f, Inches, 4.0},
        {-2.5, 0, true, 1.0f, Centimeters, -2.0},
        {46, 0, true, 1.0f, Millimeters, 50.0},      // the grid size counts in centimetres
        {44, 0, true, 1.0f, Millimeters, 40.0},
        {1.234, 0.004, false, 0.25f, Inches, 1.23},  // no snap: the plain corner
        {-3, 0.5, false, 1.0f, Inches, -3.5},        // never held on the page
        {0.123, 0, true, 0.0f, Inches, 0.12},        // a step under the clamp takes the clamp
        {0.123, 0, true, -5.0f, Inches, 0.12},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(dropCorner(c.point, c.grab, c.snap, c.grid, c.mode), c.corner, 1e-9) << c.point << " grid " << c.grid;
}

TEST(DropCorner, AFineGridFarOutStillGivesACorner)
{
    // A quotient far beyond 16 bits must not fail a drop halfway.
    EXPECT_NEAR(dropCorner(400.0, 0, true, 0.001f, Inches), 400.0, 1e-6);
    EXPECT_NEAR(dropCorner(5000.0, 0, true, 0.0f, Millimeters), 5000.0, 1e-6);
}

TEST(BandDrop, HeldOnThePage)
{
    EXPECT_DOUBLE_EQ(bandDropTop(-0.3, 1, 4), 0);
    EXPECT_DOUBLE_EQ(bandDropTop(3.5, 1, 4), 3);
    EXPECT_DOUBLE_EQ(bandDropTop(3, 1, 4), 3); // flush with the bottom is inside
    EXPECT_DOUBLE_EQ(bandDropTop(1.25, 1, 4), 1.25);
}

TEST(BandDrop, MarkersAtThePrintableStripsOfEachBand)
{
    ClusterTable t{};
    t[0][0] = {0.5, true};
    t[0][1] = {0.25, false}; // a gap takes room but has no line
    t[0][2] = {0, true};     // absent: no line, no room
    t[0][3] = {0.5, true};
    t[1][0] = {1.0, true};
    t[0][7] = {1.0, true}; // strip 7 and cluster 4 are not shown
    t[4][0] = {1.0, true};
    const std::array<double, 4> tops{1.0, 3.0, 0, 0};
    const auto inches = markerTops(tops, t, 1.0);
    ASSERT_EQ(inches.size(), 3u);
    EXPECT_DOUBLE_EQ(inches[0], 1.0);
    EXPECT_DOUBLE_EQ(inches[1], 1.75);
    EXPECT_DOUBLE_EQ(inches[2], 3.0);
    const auto mm = markerTops({25.4, 0, 0, 0}, t, inchFactor(Millimeters));
    EXPECT_NEAR(mm[1], 25.4 + 0.75 * 25.4, 1e-9);
    EXPECT_DOUBLE_EQ(inchFactor(Centimeters), 2.54);
    EXPECT_DOUBLE_EQ(inchFactor(Inches), 1.0);

    // A definition marking more rows than there are markers gives the first nine.
    ClusterTable many{};
    for (int b = 0; b < 4; ++b)
        for (int s = 0; s < 7; ++s) many[b][s] = {0.1, true};
    EXPECT_EQ(markerTops({0, 1, 2, 3}, many, 1.0).size(), 9u);
}

TEST(Handles, CentredOnCornersAndMidSidesInEachUnit)
{
    for (int mode : {Inches, Centimeters, Millimeters}) {
        const double hs = 135.0 / twipsPerUnit(mode);
        const Rect r{2, 1, 3, 1.5};
        const auto p = handlePlaces(r, hs, hs);
        const Point centre[8] = {{2, 1}, {3.5, 1}, {5, 1}, {5, 1.75}, {5, 2.5}, {3.5, 2.5}, {2, 2.5}, {2, 1.75}};
        for (int i = 0; i < 8; ++i) {
            EXPECT_NEAR(p[i].x + hs / 2, centre[i].x, 1e-12) << "mode " << mode << " handle " << i;
            EXPECT_NEAR(p[i].y + hs / 2, centre[i].y, 1e-12) << "mode " << mode << " handle " << i;
        }
    }
    const int pointers[9] = {8, 7, 6, 9, 8, 7, 6, 9, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(handlePointer(i), pointers[i]) << i;
}

TEST(Resize, EveryHandleByTheTable)
{
    const Rect r{1, 1, 2, 1}; // proportional vertical change r = x / 2
    struct Case { int handle; double x, y; Rect want; };
    const Case cases[] = {
        {0, -1, 9, {0, 0.5, 3, 1.5}},   // 1.5 W by 1.5 H, bottom-right fixed
        {1, 9, -0.5, {1, 0.5, 2, 1.5}},
        {2, 2, 9, {1, 0, 4, 2}},
        {3, 0.5, 9, {1, 1, 2.5, 1}},
        {4, 2, 9, {1, 1, 4, 2}},        // doubling the width doubles the height
        {5, 9, 0.25, {1, 1, 2, 1.25}},
        {6, 1, 9, {2, 1, 1, 0.5}},
        {7, -0.5, 9, {0.5, 1, 2.5, 1}},
        {4, 0, 5, {1, 1, 2, 1}},        // a corner dragged straight down changes nothing
        {0, 0, -5, {1, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        const Rect n = resizedRect(r, c.handle, c.x, c.y);
        EXPECT_NEAR(n.Left, c.want.Left, 1e-12) << c.handle;
        EXPECT_NEAR(n.Top, c.want.Top, 1e-12) << c.handle;
        EXPECT_NEAR(n.Width, c.want.Width, 1e-12) << c.handle;
        EXPECT_NEAR(n.Height, c.want.Height, 1e-12) << c.handle;
    }
}

TEST(Resize, SizesFloorAtATenthWhileThePositionComesFromTheUnlimitedSize)
{
    const Rect r{1, 1, 2, 1};
    // Handle 0 dragged right past the right edge: the object lands right of and below its old place.
    const Rect past = resizedRect(r, 0, 3, 0);
    EXPECT_DOUBLE_EQ(past.Width, 0.1);
    EXPECT_DOUBLE_EQ(past.Height, 0.1);
    EXPECT_DOUBLE_EQ(past.Left, 4);
    EXPECT_DOUBLE_EQ(past.Top, 1 + 1 - 1 * (2 - 3) / 2.0);
    // Handle 4 dragged left past the left edge: both sides at the floor.
    const Rect four = resizedRect(r, 4, -2.5, 0);
    EXPECT_DOUBLE_EQ(four.Width, 0.1);
    EXPECT_DOUBLE_EQ(four.Height, 0.1);
    // A middle handle leaves the other side alone.
    EXPECT_DOUBLE_EQ(resizedRect(r, 3, -2.5, 0).Height, 1);
}

TEST(Resize, NoOutlineUnderTenTwips)
{
    const double ten = 10.0 / 1440.0;
    const Rect r{1, 1, 2, 1};
    EXPECT_FALSE(outlineRect(r, 3, -2 + ten / 2, 0, ten));
    EXPECT_TRUE(outlineRect(r, 3, -2 + 2 * ten, 0, ten));
    EXPECT_FALSE(outlineRect(r, 5, 0, -1, ten));
    // Only the side that changes counts: a flat object's width handle still outlines.
    EXPECT_TRUE(outlineRect({1, 1, 2, ten / 2}, 3, 0.5, 0, ten));
    EXPECT_FALSE(outlineRect({1, 1, 2, ten / 2}, 4, 0.5, 0, ten));
    const auto ok = outlineRect(r, 7, 0.5, 0, ten);
    ASSERT_TRUE(ok);
    EXPECT_DOUBLE_EQ(ok->Left, 1.5);
    EXPECT_DOUBLE_EQ(ok->Width, 1.5);
}

TEST(Indicia, LimitsInTheThreeUnits)
{
    struct Case { int mode; IndiciaLimits want; };
    const Case cases[] = {{Inches, {1.417, 0.748, 2.874, 1.535}},
                          {Centimeters, {3.6, 1.9, 7.3, 3.9}},
                          {Millimeters, {36, 19, 73, 39}}};
    for (const Case& c : cases) {
        const IndiciaLimits l = indiciaLimits(c.mode);
        EXPECT_DOUBLE_EQ(l.minWidth, c.want.minWidth) << c.mode;
        EXPECT_DOUBLE_EQ(l.minHeight, c.want.minHeight) << c.mode;
        EXPECT_DOUBLE_EQ(l.maxWidth, c.want.maxWidth) << c.mode;
        EXPECT_DOUBLE_EQ(l.maxHeight, c.want.maxHeight) << c.mode;
    }
}

TEST(Indicia, QuestionTextHeightsFirstWithTheLocalesMark)
{
    {
        LocaleGuard point('.');
        EXPECT_EQ(indiciaQuestion(indiciaLimits(Millimeters), true),
                  QStringLiteral("The indicia must conform to Canada Post indicia size formats.\r\nMinimum 19 X 36\r\n"
                                 "Maximum 39 X 73\r\nResize to maximums?"));
        EXPECT_EQ(indiciaQuestion(indiciaLimits(Inches), false),
                  QStringLiteral("The indicia must conform to Canada Post indicia size formats.\r\nMinimum 0.748 X 1.417\r\n"
                                 "Maximum 1.535 X 2.874\r\nResize to minimums?"));
    }
    LocaleGuard comma(',');
    EXPECT_TRUE(indiciaQuestion(indiciaLimits(Inches), false).contains(QStringLiteral("Minimum 0,748 X 1,417\r\nMaximum 1,535 X 2,874")));
}

TEST(Indicia, QuestionsAndAnswers)
{
    const IndiciaLimits mm = indiciaLimits(Millimeters);
    struct Case { Size in; bool yes; QList<bool> asked; Size out; };
    const Case cases[] = {
        {{80, 30}, true, {true}, {73, 30}},              // width only over the maximum
        {{80, 30}, false, {true}, {80, 30}},
        {{30, 15}, true, {false}, {36, 19}},             // both under: one question
        {{80, 45}, true, {true}, {73, 39}},              // both over: one question
        {{80, 10}, true, {true, false}, {73, 19}},       // over in width, under in height
        {{50, 25}, true, {}, {50, 25}},                  // inside: nothing asked
    };
    for (const Case& c : cases) {
        QList<bool> asked;
        const Size out = limitIndicia(c.in, mm, [&](bool maximums) {
            asked << maximums;
            return c.yes;
        });
        EXPECT_EQ(asked, c.asked) << c.in.width << "x" << c.in.height;
        EXPECT_DOUBLE_EQ(out.width, c.out.width) << c.in.width;
        EXPECT_DOUBLE_EQ(out.height, c.out.height) << c.in.height;
    }
}

TEST(Nudge, StepsOfAHundredthWrittenInFull)
{
    Point p{1, 2};
    for (int i = 0; i < 3; ++i) p = *nudged(p, 39);
    EXPECT_EQ(vb::CStr(p.x), QStringLiteral("1.03"));
    EXPECT_DOUBLE_EQ(nudged({1, 2}, 37)->x, 0.99);
    EXPECT_DOUBLE_EQ(nudged({1, 2}, 38)->y, 1.99);
    EXPECT_DOUBLE_EQ(nudged({1, 2}, 40)->y, 2.01);
    EXPECT_DOUBLE_EQ(nudged({0, 0}, 37)->x, -0.01); // no bounds
    EXPECT_FALSE(nudged({1, 2}, 46));
    EXPECT_FALSE(nudged({1, 2}, 13));
}

TEST(PositionField, ReadoutAndReaderAgree)
{
    {
        LocaleGuard point('.');
        EXPECT_EQ(measureText(1.234), QStringLiteral("1.23"));
        EXPECT_EQ(measureText(1.5), QStringLiteral("1.5"));
        EXPECT_EQ(measureText(2), QStringLiteral("2"));
        struct Case { const char* text; double value; };
        const Case cases[] = {{"2.5", 2.5}, {"12abc", 12}, {"", 0}, {"  -1", -1}, {"abc", 0},
                              {"1.2.3", 1.2}, {"9.5", 9.5}, {"2,5", 2}};
        for (const Case& c : cases) EXPECT_DOUBLE_EQ(TypedNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    LocaleGuard comma(',');
    EXPECT_EQ(measureText(1.234), QStringLiteral("1,23"));
    EXPECT_DOUBLE_EQ(TypedNumber(QStringLiteral("2,5")), 2.5);
    EXPECT_DOUBLE_EQ(TypedNumber(QStringLiteral("2.5")), 2.5);
    EXPECT_DOUBLE_EQ(TypedNumber(measureText(1.5)), 1.5);
}

TEST(TextBoxBorder, EdgesAndTheFiftyTwipBand)
{
    const double w = 2880, h = 1440;
    EXPECT_TRUE(onTextBoxBorder(true, false, 0, 700, w, h));
    EXPECT_TRUE(onTextBoxBorder(false, true, 700, 0, w, h));
    EXPECT_TRUE(onTextBoxBorder(false, false, w - 30, 700, w, h));
    EXPECT_FALSE(onTextBoxBorder(false, false, w - 60, 700, w, h));
    EXPECT_TRUE(onTextBoxBorder(false, false, 700, h - 49, w, h));
    EXPECT_FALSE(onTextBoxBorder(false, false, 700, h - 50, w, h));
    EXPECT_FALSE(onTextBoxBorder(false, false, 15, 15, w, h)); // the left edge counts only at its first pixel
}
