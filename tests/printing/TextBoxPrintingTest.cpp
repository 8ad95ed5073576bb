// Text boxes on the printer, laid out from the design model. The recording printer's metrics are fixed:
// at 10 points a character is 100 twips wide and a line 250 twips high, and the target works in twips,
// so every expected position below is worked out by hand.
#include "PrintingTestSupport.h"

#include <gtest/gtest.h>

using doctest::field;
using doctest::newLine;
using doctest::unit;
using printtest::PrintWorld;
using Text = PrintWorld::Text;

namespace {

constexpr double L = 1000, T = 2000, W = 3000, H = 250;

struct BoxWorld : PrintWorld {
    BoxWorld(QStringList columns = {"Name", "Company", "City", "Zip"}, QVector<QVariant> row = {"Ann Smith", "", "Springfield", "12345"})
    {
        state.MergeRecordset = doctest::makeRecordset(columns, {row});
    }
    void box(std::vector<TextUnit> units, int blankLine = 0, int upper = 0, int n = 0)
    {
        state.TextBoxes[n].Units = std::move(units);
        state.TextBoxes[n].BLANKLINE = qint16(blankLine);
        state.TextBoxes[n].UPPERCASE = qint16(upper);
    }
    bool print(int n = 0, bool templateMode = false)
    {
        float left = float(L), width = float(W);
        double top = T;
        qint16 box = qint16(n);
        bool success = false;
        printer.newPrintRTBox(left, top, width, box, templateMode, success);
        return success;
    }
};

struct BoxCase {
    const char* name;
    std::vector<TextUnit> units;
    int blankLine;
    QVector<QVariant> row; // Name, Company, City, Zip
    std::vector<Text> expected;
};

class TextBoxLayout : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TextBoxLayout, PrintsAtTheComputedPlaces)
{
    const BoxCase& c = GetParam();
    BoxWorld w({"Name", "Company", "City", "Zip"}, c.row);
    w.box(c.units, c.blankLine);
    EXPECT_TRUE(w.print());
    EXPECT_EQ(w.texts(), c.expected);
    EXPECT_TRUE(w.dialogs.messages.empty()) << w.dialogs.lastMessage().toStdString();
}

const std::vector<TextUnit> kThreeFields = {field("Name"), newLine(), field("Company"), newLine(), field("City"), newLine()};
const QVector<QVariant> kNoCompany = {"Ann", "", "Springfield", "1"};
const QVector<QVariant> kNoCity = {"Ann", "Acme", "", "1"};
const std::vector<TextUnit> kLackingField = {field("Name"), newLine(), field("Country"), newLine(), field("City"), newLine()};

INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxLayout,
    ::testing::Values(
        BoxCase{"MoveUpClosesTheGap", kThreeFields, 0, kNoCompany,
                {{"Ann", L, T, 10}, {"Springfield", L, T + H, 10}}},
        BoxCase{"LeaveBlankKeepsIt", kThreeFields, 2, kNoCompany,
                {{"Ann", L, T, 10}, {"Springfield", L, T + 2 * H, 10}}},
        BoxCase{"MoveDownStartsLower", kThreeFields, 1, kNoCompany,
                {{"Ann", L, T + H, 10}, {"Springfield", L, T + 2 * H, 10}}},
        // A field whose column the data lack is an empty value, whichever way its line then goes.
        BoxCase{"AColumnTheDataLackMovesUp", kLackingField, 0, kNoCompany,
                {{"Ann", L, T, 10}, {"Springfield", L, T + H, 10}}},
        BoxCase{"AColumnTheDataLackLeftBlank", kLackingField, 2, kNoCompany,
                {{"Ann", L, T, 10}, {"Springfield", L, T + 2 * H, 10}}},
        BoxCase{"BlankLastLineMoveUp", kThreeFields, 0, kNoCity,
                {{"Ann", L, T, 10}, {"Acme", L, T + H, 10}}},
        BoxCase{"BlankLastLineNeverMovesDown", kThreeFields, 1, kNoCity,
                {{"Ann", L, T, 10}, {"Acme", L, T + H, 10}}},
        BoxCase{"SpaceSeparatorLineIsBlank", {unit(" ", 3), newLine(), unit("B"), newLine()}, 0, kNoCity,
                {{" ", L, T, 10}, {"B", L, T, 10}}},
        BoxCase{"EmptyFixedTextLineIsNot", {unit(""), newLine(), unit("B"), newLine()}, 0, kNoCity,
                {{"B", L, T + H, 10}}},
        BoxCase{"MoveDownTwoSpacesIsNotBlank",
                // Two spaces print and take their room; counting the line blank as well would push the
                // lines above down onto the lines below.
                {field("Company"), newLine(), unit("  "), newLine(), field("City"), newLine()}, 1, kNoCompany,
                {{"  ", L, T + H, 10}, {"Springfield", L, T + 2 * H, 10}}},
        BoxCase{"EmptyValueTakesNoWidth", {field("Company"), unit(" x")}, 0, kNoCompany,
                {{" x", L, T, 10}}},
        BoxCase{"LeftCentreRight",
                // Left "L", centred "CC", right "RR" then a blank right " ": the blank trailing right unit
                // takes no room; the centred group is centred on the box whatever the others take.
                {unit("L", 0, 0), unit("CC", 0, 2), unit("RR", 0, 1), unit(" ", 0, 1), newLine()}, 0, kNoCity,
                {{"L", L, T, 10}, {"CC", L + (W - 200) / 2, T, 10}, {"RR", L + W - 200, T, 10}}},
        BoxCase{"CentreAfterRightJoinsTheRight", {unit("RR", 0, 1), unit("C", 0, 2), newLine()}, 0, kNoCity,
                {{"RR", L + W - 300, T, 10}, {"C", L + W - 100, T, 10}}},
        BoxCase{"LeftAfterCentreJoinsTheCentre", {unit("CC", 0, 2), unit("L", 0, 0), newLine()}, 0, kNoCity,
                {{"CC", L + (W - 300) / 2, T, 10}, {"L", L + (W - 300) / 2 + 200, T, 10}}},
        BoxCase{"LeftAfterRightJoinsTheRight", {unit("A"), unit("RR", 0, 1), unit("B"), newLine(), unit("C"), newLine()},
                0, kNoCity, {{"A", L, T, 10}, {"RR", L + W - 300, T, 10}, {"B", L + W - 100, T, 10}, {"C", L, T + H, 10}}},
        BoxCase{"RightUnitsKeepTheirOrder", {unit("A", 0, 1), unit("BB", 0, 1), newLine()}, 0, kNoCity,
                {{"A", L + W - 300, T, 10}, {"BB", L + W - 200, T, 10}}},
        BoxCase{"JustificationThreeCountsAsLeft", {unit("A"), unit("X", 0, 3), unit("B"), newLine()}, 0, kNoCity,
                {{"A", L, T, 10}, {"X", L + 100, T, 10}, {"B", L + 200, T, 10}}},
        BoxCase{"SizeZeroTakesThePreviousFont",
                {unit("Big", 0, 0, "DejaVu Sans", 20), unit("x", 0, 0, "", 0), newLine(), unit("y"), newLine()}, 0,
                kNoCity, {{"Big", L, T, 20}, {"x", L + 600, T, 20}, {"y", L, T + 500, 10}}},
        BoxCase{"LineBreakInLeftValue", {unit("To "), field("Name"), newLine(), unit("Next"), newLine()}, 0,
                {"Ann\r\nSmith", "", "", ""},
                {{"To ", L, T, 10}, {"Ann", L + 300, T, 10}, {"Smith", L + 300, T + H, 10}, {"Next", L, T + 2 * H, 10}}},
        BoxCase{"LineBreakInRightValue", {field("Name", 1), newLine(), unit("Next"), newLine()}, 0,
                {"Ann\r\nSmith", "", "", ""},
                {{"Ann", L + W - 300, T, 10}, {"Smith", L + W - 500, T + H, 10}, {"Next", L, T + 2 * H, 10}}},
        BoxCase{"LineBreakInCentredValue", {field("Name", 2), newLine(), unit("Next"), newLine()}, 0,
                {"Ann\r\nSmith", "", "", ""},
                {{"Ann", L + (W - 300) / 2, T, 10}, {"Smith", L + (W - 500) / 2, T + H, 10}, {"Next", L, T + 2 * H, 10}}},
        // What follows a value's line break goes on after the value's last line, never over its first.
        BoxCase{"UnitsAfterABrokenValueFollowItsLastLine",
                {field("Name"), unit(" "), field("City"), newLine(), unit("Next"), newLine()}, 0,
                {"Bob Smithson\nLi", "", "Boulder", ""},
                {{"Bob Smithson", L, T, 10}, {"Li", L, T + H, 10}, {" ", L + 200, T + H, 10},
                 {"Boulder", L + 300, T + H, 10}, {"Next", L, T + 2 * H, 10}}},
        BoxCase{"NoGapAfterAShortFirstLine", {field("Name"), field("City"), newLine()}, 0,
                {"Ann\r\nSuite 100", "", "Denver", ""},
                {{"Ann", L, T, 10}, {"Suite 100", L, T + H, 10}, {"Denver", L + 900, T + H, 10}}},
        BoxCase{"ALeftValueGoesOnWhereItBegan", {unit("To "), field("Name"), unit(" Jr"), newLine()}, 0,
                {"Ann\nSmith", "", "", ""},
                {{"To ", L, T, 10}, {"Ann", L + 300, T, 10}, {"Smith", L + 300, T + H, 10}, {" Jr", L + 800, T + H, 10}}},
        BoxCase{"RightAndCentredUnitsAfterABreakAlignOnTheLastLine",
                {unit("A"), field("Name"), unit("C", 0, 2), unit("R", 0, 1), newLine()}, 0, {"x\ny", "", "", ""},
                {{"A", L, T, 10}, {"x", L + 100, T, 10}, {"y", L + 100, T + H, 10}, {"C", L + (W - 100) / 2, T + H, 10},
                 {"R", L + W - 100, T + H, 10}}},
        BoxCase{"EachRowHasItsOwnBaseline",
                // 16-point units around an 8-point value of two lines: each printed line stands on the
                // baseline of what it carries, and takes the height that needs.
                {unit("A", 0, 0, "DejaVu Sans", 16), field("Name"), unit("B", 0, 0, "DejaVu Sans", 16), newLine(),
                 unit("Next"), newLine()},
                0, {"x\ny\nz", "", "", ""},
                {{"A", L, T, 16}, {"x", L + 160, T + 120, 10}, {"y", L + 160, T + 400, 10},
                 {"z", L + 160, T + 650 + 120, 10}, {"B", L + 260, T + 650, 16}, {"Next", L, T + 1050, 10}}},
        BoxCase{"LineFeedInValue",
                // A spreadsheet cell's line break is a line feed alone; a CR alone breaks as well.
                {unit("To "), field("Name"), newLine(), field("City"), newLine(), unit("Next"), newLine()}, 0,
                {"Ann\nSmith", "", "Spring\rfield", ""},
                {{"To ", L, T, 10}, {"Ann", L + 300, T, 10}, {"Smith", L + 300, T + H, 10}, {"Spring", L, T + 2 * H, 10},
                 {"field", L, T + 3 * H, 10}, {"Next", L, T + 4 * H, 10}}},
        BoxCase{"SizesShareABaseline",
                // The recording printer's ascent is 20 twips a point: an 8-point unit beside a 16-point one
                // stands 8 x 20 twips lower so that both end on one baseline; the line is as high as the
                // tallest unit needs.
                {unit("Dr. ", 0, 0, "DejaVu Sans", 8), unit("Ann", 0, 0, "DejaVu Sans", 16), unit("x", 0, 1, "DejaVu Sans", 8),
                 newLine(), unit("C", 0, 2, "DejaVu Sans", 8), unit("D", 0, 2, "DejaVu Sans", 16), newLine(), unit("Next"), newLine()},
                0, kNoCity,
                {{"Dr. ", L, T + 160, 8}, {"Ann", L + 320, T, 16}, {"x", L + W - 80, T + 160, 8},
                 {"C", L + (W - 240) / 2, T + 400 + 160, 8}, {"D", L + (W - 240) / 2 + 80, T + 400, 16},
                 {"Next", L, T + 800, 10}}},
        BoxCase{"CentredMarkOutlivesItsLine",
                // The second line has no centred unit; its centring finds nothing and prints nothing.
                {unit("C", 0, 2), newLine(), unit("R", 0, 1), newLine()}, 0, kNoCity,
                {{"C", L + (W - 100) / 2, T, 10}, {"R", L + W - 100, T + H, 10}}},
        BoxCase{"ValuesAreNotTrimmed", {field("Name"), unit("|"), newLine()}, 0, {"  Ann ", "", "", ""},
                {{"  Ann ", L, T, 10}, {"|", L + 600, T, 10}}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(TextBoxPrinting, UpperCaseAppliesToMergedValuesOnly)
{
    BoxWorld w;
    w.box({unit("Mr "), field("Name"), newLine()}, 0, 1);
    w.print();
    EXPECT_EQ(w.texts(), (std::vector<Text>{{"Mr ", L, T, 10}, {"ANN SMITH", L + 300, T, 10}}));
}

TEST(TextBoxPrinting, TemplatePrintsMarkersAndNoLineIsBlank)
{
    BoxWorld w({"Name", "Company"}, {"Ann", ""});
    w.box({field("Name"), newLine(), field("Company"), newLine(), unit("x"), newLine()}, 0);
    w.print(0, true);
    EXPECT_EQ(w.texts(), (std::vector<Text>{{"<<Name>>", L, T, 10}, {"<<Company>>", L, T + H, 10}, {"x", L, T + 2 * H, 10}}));
}

TEST(TextBoxPrinting, EndOfRecordsGivesBlankFields)
{
    BoxWorld w;
    w.state.MergeRecordset->MoveNext(); // past the only record
    w.box({field("Name"), newLine(), unit("x"), newLine()}, 0);
    w.print();
    EXPECT_EQ(w.texts(), (std::vector<Text>{{"x", L, T, 10}}));
}

TEST(TextBoxPrinting, MissingFinalLineBreakIsAddedAndStays)
{
    BoxWorld w;
    w.box({unit("A"), newLine(), unit("B")}, 0);
    w.print();
    EXPECT_EQ(w.texts(), (std::vector<Text>{{"A", L, T, 10}, {"B", L, T + H, 10}}));
    ASSERT_EQ(w.state.TextBoxes[0].Units->size(), 4u);
    EXPECT_EQ(w.state.TextBoxes[0].Units->back().TYPE, design::UnitNewLine);
    EXPECT_EQ(w.state.TextBoxes[0].Units->back().TEXT, "\r\n");
}

TEST(TextBoxPrinting, BoxWithoutUnitsPrintsNothingQuietly)
{
    BoxWorld w;
    EXPECT_TRUE(w.print(3));
    EXPECT_TRUE(w.texts().empty());
    EXPECT_TRUE(w.dialogs.messages.empty());
}

TEST(TextBoxPrinting, LayoutFailureIsReportedOnceAndCutsTheBox)
{
    BoxWorld w;
    w.state.MergeRecordset.reset();
    w.box({unit("Dear"), newLine(), field("Name"), newLine(), unit("After"), newLine()}, 0);
    EXPECT_TRUE(w.print());
    EXPECT_EQ(w.texts(), (std::vector<Text>{{"Dear", L, T, 10}}));
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_TRUE(w.dialogs.messages[0].text.endsWith("XMRV:3001")) << w.dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(w.dialogs.messages[0].text.startsWith("Error :91"));
}

} // namespace
