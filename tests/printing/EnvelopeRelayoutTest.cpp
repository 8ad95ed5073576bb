// The envelope size and the address-block re-layout over a recording design window, with printer
// definition files as fixtures; and the typed custom size with scripted input boxes.
#include "common/FakeWindows.h"
#include "common/TestSupport.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"
#include "printing/modChangeEnvelopeSize.h"
#include "printing/modPrinterDefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using fakes::FakeDesignWindow;
namespace mces = modChangeEnvelopeSize;

namespace {

QString defFile(const char* name) { return QStringLiteral(MORVELANT_TEST_DATA_DIR "/printers/") + QLatin1String(name); }

// The state under test with its dialogs and design window replaced by recording fakes. The
// registry folder is declared first, so it is in place before the state is built and is released
// after it. The state holds plain pointers to the two fakes, which this struct owns.
struct World {
    testsupport::ScopedRegistry registryFolder;
    AppState state;
    platform::FakeUserDialogs dialogs;
    FakeDesignWindow doc;

    explicit World(int unit = ScaleMode::Inches)
    {
        state.dialogs = &dialogs;
        state.designWindow = &doc;
        setUnit(unit);
        state.DocumentState.PaperWidth = 13680; // 9.5 x 4.125 in
        state.DocumentState.PaperHeight = 5940;
        Settings s(state.registry);
        // Both are stored explicitly, so the recorded calls do not depend on a default.
        s.SaveShowGrid(false);
        s.SaveShowRulers(false);
    }
    // The unit is kept both in the state and in the window; the two must agree or positions would
    // be read in another unit than they were written.
    void setUnit(int unit)
    {
        state.UnitScaleMode = unit;
        doc.scaleMode = unit;
    }
    // Messages raised by the reading itself are dropped, so the counts checked later belong to the
    // layout alone.
    void read(const char* name)
    {
        modPrinterDefs::ReadDefFile(state, defFile(name));
        dialogs.messages.clear();
    }
    ObjectRect block(int b) const { return doc.geometry(ControlKind::picCluster, b); }
    bool blockShown(int b) const { return doc.isObjectVisible(ControlKind::picCluster, b); }
    // The tops come in the order of the window's line slots, unsorted and in the design unit, so a
    // comparison also checks which slot got which line.
    std::vector<double> shownLines() const
    {
        std::vector<double> out;
        for (const auto& l : doc.lines)
            if (l.visible) out.push_back(l.top);
        return out;
    }
};

// What one block should look like. The block's top and height are compared only when it is shown,
// and the band's only when it has a band; the visibility flags are compared in either case.
struct BlockWant {
    bool shown;
    double top, height;      // inches
    bool band;
    double bandTop, bandHeight; // inches, from the block's top
};

// One definition file and the layout expected from it, written in inches; the test multiplies by
// the factor of the unit it runs in. The number of lines is itself checked, and reports is the
// number of messages the call may leave.
struct LayoutCase {
    const char* name;
    const char* file;
    bool restack;
    std::function<void(World&)> before; // runs after the file is read, before the call
    std::array<BlockWant, 4> blocks;
    std::vector<double> lines; // inches, on the page
    int reports;
};

const BlockWant hidden{false, 0, 0, false, 0, 0};

class RelayoutTable : public ::testing::TestWithParam<std::tuple<LayoutCase, int>> {};

TEST_P(RelayoutTable, BlocksBandsAndLinesInTheUnit)
{
    const auto& [c, unit] = GetParam();
    // Scales the expected strip positions, which are written in inches, to the unit of this run.
    const double f = unit == ScaleMode::Centimeters ? 2.54 : unit == ScaleMode::Millimeters ? 25.4 : 1.0;
    World w(unit);
    w.read(c.file);
    if (c.before) c.before(w);
    // Lines left over from an earlier layout must go.
    for (auto& l : w.doc.lines) l.visible = true;
    mces::ApplyEnvelopeSize(w.state, c.restack);

    const double tol = 1e-9;
    // The page in the design unit (567 twips to the centimetre); the strips in inches times the factor.
    const double perUnit = unit == ScaleMode::Centimeters ? 567.0 : unit == ScaleMode::Millimeters ? 56.7 : 1440.0;
    const double pageW = 13680 / perUnit;
    EXPECT_NEAR(w.state.EnvelopeWidth, pageW, tol);
    EXPECT_NEAR(w.state.EnvelopeHeight, 5940 / perUnit, tol);
    EXPECT_NEAR(w.doc.picture1Width, pageW, tol);
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        const BlockWant& want = c.blocks[b];
        EXPECT_EQ(w.blockShown(b), want.shown);
        // Checked for hidden blocks as well, so a band cannot stay visible in a block that is
        // gone.
        EXPECT_EQ(w.doc.bands[b].visible, want.band);
        if (want.shown) {
            EXPECT_NEAR(w.block(b).Top, want.top * f, tol);
            EXPECT_NEAR(w.block(b).Height, want.height * f, tol);
            EXPECT_NEAR(w.block(b).Width, pageW, tol);
        }
        if (want.band) {
            EXPECT_NEAR(w.doc.bands[b].top, want.bandTop * f, tol);
            EXPECT_NEAR(w.doc.bands[b].height, want.bandHeight * f, tol);
            EXPECT_NEAR(w.doc.bands[b].width, pageW, tol);
        }
    }
    const std::vector<double> lines = w.shownLines();
    // Stops here on a different count, since the loop below indexes both lists with the same n.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t n = 0; n < lines.size(); ++n) EXPECT_NEAR(lines[n], c.lines[n] * f, tol) << n;
    // The redraw is done even when the definition has more lines than the window.
    EXPECT_EQ(w.doc.displayCount, 1);
    ASSERT_EQ(static_cast<int>(w.dialogs.messages.size()), c.reports);
    // The message comes once per reading of the file. A second call leaves the count at 1; read()
    // then empties the list, so the 1 at the end is a new message.
    if (c.reports) {
        EXPECT_TRUE(w.dialogs.messages[0].text.startsWith("MRV:2050"));
        EXPECT_TRUE(w.dialogs.messages[0].text.contains("ten-lines.def"));
        // A further unit or size change of the same definition does not tell it again.
        mces::ApplyEnvelopeSize(w.state, false);
        EXPECT_EQ(w.dialogs.messages.size(), 1u);
        w.read(c.file);
        mces::ApplyEnvelopeSize(w.state, true);
        EXPECT_EQ(w.dialogs.messages.size(), 1u) << "a new reading of the definition is told again";
    }
}

const std::vector<LayoutCase> kLayouts = {
    {"TwoClustersStacked", "two-cluster.def", true, {},
     {BlockWant{true, 0, 1.125, true, 0, 0.125}, BlockWant{true, 1.125, 1.0, true, 0, 0.25}, hidden, hidden},
     {0.125, 0.625, 1.375}, 0},
    {"DraggedBlockKeptInPlace", "two-cluster.def", false,
     [](World& w) {
         // A first, restacking layout gives the blocks their geometry, so that only the top of
         // block 1 differs afterwards. The redraw count is then reset, because the test expects
         // exactly one redraw from its own call.
         mces::ApplyEnvelopeSize(w.state, true);
         ObjectRect r = w.block(1);
         const int u = w.state.UnitScaleMode;
         r.Top = 2.0 * (u == ScaleMode::Centimeters ? 2.54 : u == ScaleMode::Millimeters ? 25.4 : 1.0); // 2 in
         w.doc.setGeometry(ControlKind::picCluster, 1, r);
         w.doc.displayCount = 0;
     },
     {BlockWant{true, 0, 1.125, true, 0, 0.125}, BlockWant{true, 2.0, 1.0, true, 0, 0.25}, hidden, hidden},
     {0.125, 0.625, 2.25}, 0},
    {"OnlyNonPrintableStrips", "gaps-only.def", true, {},
     {BlockWant{true, 0, 0.25, true, 0, 0.25}, BlockWant{true, 0.25, 0.5, true, 0, 0.5}, hidden, hidden}, {}, 0},
    {"BandOnTheLowerOfTwoGaps", "two-gaps.def", true, {},
     {BlockWant{true, 0, 0.875, true, 0.75, 0.125}, hidden, hidden, hidden}, {0.25}, 0},
    {"TenLinesPlacesNine", "ten-lines.def", true, {},
     {BlockWant{true, 0, 1.75, false, 0, 0}, BlockWant{true, 1.75, 0.75, false, 0, 0}, hidden, hidden},
     {0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0}, 1},
    {"MovingHeadHidesAllBlocks", "moving-head.def", true, {}, {hidden, hidden, hidden, hidden}, {}, 0},
    // A strip too high for any envelope is left out; the strips around it are laid out as if it were absent.
    {"HugeStripLeftOut", "huge-strip.def", true, {}, {BlockWant{true, 0, 1.0, true, 0, 0.5}, hidden, hidden, hidden},
     {0.5}, 0},
    {"FuzzedHugeStripLeftOut", "fuzzed-huge-strip.def", true, {}, {hidden, hidden, hidden, hidden}, {}, 0},
};

// Eight layouts in three units make 24 tests. The unit suffix keeps the names unique, which
// googletest requires.
INSTANTIATE_TEST_SUITE_P(Layouts, RelayoutTable,
                         ::testing::Combine(::testing::ValuesIn(kLayouts),
                                            ::testing::Values(int(ScaleMode::Inches), int(ScaleMode::Centimeters),
                                                              int(ScaleMode::Millimeters))),
                         [](const auto& info) {
                             const int unit = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name)
                                 + (unit == ScaleMode::Inches ? "_in" : unit == ScaleMode::Centimeters ? "_cm" : "_mm");
                         });

TEST(EnvelopeSize, NoTwipsSizeGivesTheEightByElevenPage)
{
    // Without a stored size the page is 11520 x 15840 twips, which at 1440 to the inch is 8 x 11
    // inches; here it is expected in centimetres.
    World w(ScaleMode::Centimeters);
    w.state.DocumentState.PaperWidth = 0;
    w.state.DocumentState.PaperHeight = 0;
    mces::ApplyEnvelopeSize(w.state, true);
    EXPECT_NEAR(w.state.EnvelopeWidth, 11520 / 567.0, 1e-9);
    EXPECT_NEAR(w.state.EnvelopeHeight, 15840 / 567.0, 1e-9);
    EXPECT_EQ(w.state.DocumentState.PaperWidth, 0) << "the stored size is not invented";
    EXPECT_TRUE(w.dialogs.messages.empty());
}

// Checks the order as well as the presence of the calls: the page gets its size first, then grid
// and rulers are drawn if their settings are on, and the document comes last.
TEST(EnvelopeSize, GridAndRulersOnlyWhenShownAndTheDesignAlwaysRedrawn)
{
    for (bool grid : {false, true})
        for (bool rulers : {false, true}) {
            World w;
            Settings s(w.state.registry);
            s.SaveShowGrid(grid);
            s.SaveShowRulers(rulers);
            mces::ApplyEnvelopeSize(w.state, false);
            QStringList want{"setPicture1Size(9.5,4.125)"};
            if (grid) want << "DrawGrid()";
            if (rulers) want << "DrawRulers()";
            want << "displayDocument()";
            QStringList got;
            // Other recorded calls are filtered out, so the comparison is limited to sizing and
            // drawing.
            for (const QString& call : w.doc.calls)
                if (call.startsWith("setPicture1Size") || call.startsWith("Draw") || call.startsWith("display"))
                    got << call;
            EXPECT_EQ(got, want) << grid << rulers;
        }
}

// Sets DEBUG for one scope and puts the earlier environment back. qgetenv returns an empty array
// both for an unset and for an empty variable, so m_had records which of the two it was. Both
// members are initialised before the constructor body overwrites the variable.
class DebugSwitch {
public:
    explicit DebugSwitch(const char* value) : m_old(qgetenv("DEBUG")), m_had(qEnvironmentVariableIsSet("DEBUG"))
    {
        qputenv("DEBUG", value);
    }
    ~DebugSwitch()
    {
        if (m_had) qputenv("DEBUG", m_old);
        else qunsetenv("DEBUG");
    }

private:
    QByteArray m_old;
    bool m_had;
};

TEST(EnvelopeSize, FailureIsReportedOnceOrReachesTheCallerWithDebugSet)
{
    {
        DebugSwitch off("");
        World w;
        // The error is raised in the redraw, the last of the drawing steps. Its number 5 and its
        // description must both turn up in the message text.
        w.doc.onDisplayDocument = [] { throw VbError(VbErr::InvalidProcedureCall, "drawing failed"); };
        EXPECT_NO_THROW(mces::ApplyEnvelopeSize(w.state, false));
        ASSERT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.dialogs.messages[0].text, "MRV:2050\r\nError number: 5\r\nError description: drawing failed");
        EXPECT_EQ(w.dialogs.messages[0].title, "Error");
    }
    {
        DebugSwitch on("1");
        World w;
        w.doc.onDisplayDocument = [] { throw VbError(VbErr::InvalidProcedureCall, "drawing failed"); };
        // With DEBUG set the same error leaves the function as an exception, and no message is
        // shown as well.
        EXPECT_THROW(mces::ApplyEnvelopeSize(w.state, false), VbError);
        EXPECT_TRUE(w.dialogs.messages.empty());
    }
}

TEST(EnvelopeSize, PrinterErrorsFallBackToEightByElevenWithoutMessage)
{
    for (int number : {482, 484}) {
        // Emptied because a DEBUG value inherited from the environment could let the error through
        // to the caller instead of having it handled.
        DebugSwitch off("");
        World w;
        w.read("two-cluster.def");
        // Only the first sizing throws: fails goes from 1 to 0 there, and the next call passes.
        // That second attempt is the one with the 8 x 11 page, and the three lines of the
        // definition must still be laid out after it.
        int fails = 1;
        w.doc.onSetPicture1Size = [&] {
            if (fails-- > 0) throw VbError(number, "Printer error");
        };
        mces::ApplyEnvelopeSize(w.state, true);
        EXPECT_TRUE(w.dialogs.messages.empty());
        EXPECT_DOUBLE_EQ(w.state.EnvelopeWidth, 8.0);
        EXPECT_DOUBLE_EQ(w.state.EnvelopeHeight, 11.0);
        EXPECT_DOUBLE_EQ(w.doc.picture1Height, 11.0);
        EXPECT_EQ(w.shownLines().size(), 3u);
        EXPECT_EQ(w.state.DocumentState.PaperWidth, 13680) << "the fallback leaves the twips size";
    }
}

// ---- the typed custom size ----------------------------------------------------------------------------

struct CustomCase {
    const char* name;
    int unit;
    // One entry for each input box in the order they are asked; nullopt stands for Cancel.
    std::vector<std::optional<QString>> answers;
    QStringList messages;
    double wantWidth, wantHeight; // twips; the starting 13680 x 5940 when nothing changes
};

class CustomSizeTable : public ::testing::TestWithParam<CustomCase> {};

TEST_P(CustomSizeTable, AnswersAndResult)
{
    const CustomCase& c = GetParam();
    World w(c.unit);
    for (const auto& a : c.answers) w.dialogs.inputAnswers.push_back(a);
    mces::SetCustomSize(w.state);
    QStringList shown;
    for (const auto& m : w.dialogs.messages) shown << m.text;
    EXPECT_EQ(shown, c.messages);
    // An answer left over would mean that a question was not asked again or that the dialogue
    // ended too soon.
    EXPECT_TRUE(w.dialogs.inputAnswers.empty()) << "every scripted answer is asked for";
    EXPECT_NEAR(w.state.DocumentState.PaperWidth, c.wantWidth, 1e-6);
    EXPECT_NEAR(w.state.DocumentState.PaperHeight, c.wantHeight, 1e-6);
    // The expected values are compared exactly, which works because an unchanged case repeats the
    // same literals. A refused or cancelled entry must not cause a redraw.
    const bool changed = c.wantWidth != 13680 || c.wantHeight != 5940;
    EXPECT_EQ(w.doc.displayCount, changed ? 1 : 0);
    // In centimetres the width comes back slightly off the typed value: 24 cm is stored as 24 /
    // 2.54 * 1440, about 13606.3 twips, and divided by 567 gives about 23.997.
    if (changed) {
        // Applied without restacking, in the unit.
        EXPECT_NEAR(w.doc.picture1Width, c.wantWidth / (c.unit == ScaleMode::Centimeters ? 567.0 : 1440.0), 1e-9);
    }
}

const QString kWidthZero = "Width must be greater then zero";
const QString kHeightZero = "Height must be greater then zero";
const QString kTooLarge = "Value entered is too large";

// A refused value repeats only its own question: in "5", "-1", "3" the width stays 5 and the
// height is asked twice, giving 5 * 1440 = 7200 and 3 * 1440 = 4320 twips. Text that is no number
// or blank ends the dialogue silently, and so does Cancel, even after a valid width.
INSTANTIATE_TEST_SUITE_P(
    Answers, CustomSizeTable,
    ::testing::Values(
        CustomCase{"ZeroWidthAskedAgain", ScaleMode::Inches, {"0", "5", "3"}, {kWidthZero}, 7200, 4320},
        CustomCase{"NegativeHeightAskedAgain", ScaleMode::Inches, {"5", "-1", "3"}, {kHeightZero}, 7200, 4320},
        CustomCase{"LettersChangeNothing", ScaleMode::Inches, {"abc"}, {}, 13680, 5940},
        CustomCase{"BlankChangesNothing", ScaleMode::Inches, {"   "}, {}, 13680, 5940},
        CustomCase{"Centimetres", ScaleMode::Centimeters, {"24", "11"}, {}, 24 / 2.54 * 1440, 11 / 2.54 * 1440},
        CustomCase{"CancelAtHeightDropsWidth", ScaleMode::Inches, {"5", std::nullopt}, {}, 13680, 5940},
        CustomCase{"TooLargeRefused", ScaleMode::Inches, {"2000000", std::nullopt}, {kTooLarge}, 13680, 5940},
        CustomCase{"TooLargeHeightAskedAgain", ScaleMode::Inches, {"5", "1e300", "3"}, {kTooLarge}, 7200, 4320}),
    [](const auto& info) { return std::string(info.param.name); });

// Each recorded input is a pair of prompt and title, and the width has to be asked before the
// height.
TEST(CustomSize, AsksWithTheStringTableTexts)
{
    World w;
    w.dialogs.inputAnswers = {QString("5"), QString("3")};
    mces::SetCustomSize(w.state);
    ASSERT_EQ(w.dialogs.inputs.size(), 2u);
    EXPECT_EQ(w.dialogs.inputs[0], std::make_pair(QString("Enter width of envelope."), QString("Envelope size selection.")));
    EXPECT_EQ(w.dialogs.inputs[1], std::make_pair(QString("Enter height of envelope."), QString("Envelope size selection.")));
}

} // namespace
