// The print-area check, the overlay flags and the pause wait of the print monitor.
#include "PrintingTestSupport.h"

#include <gtest/gtest.h>

using printtest::PrintWorld;

namespace {

// ---- Print-area check ----------------------------------------------------------------------------------

struct AreaCase {
    // Becomes the last part of the test's name through the lambda that closes the table, so it
    // must be unique there and made of letters, digits or underscores.
    const char* name;
    std::function<void(PrintWorld&)> setup;
    // The whole text the check returns, with one line for each reported object, or empty when
    // there is nothing to report.
    QString expected;
};

class PrintAreaCheck : public ::testing::TestWithParam<AreaCase> {};

TEST_P(PrintAreaCheck, ListsObjectsOutsideEveryVisibleBlock)
{
    PrintWorld w;
    GetParam().setup(w);
    EXPECT_EQ(w.printer.checkUnPrintable(), GetParam().expected);
}

// Each reported line ends in CR LF, the last one too, so expected texts are built by plain
// joining.
const QString kOut = " is outside printing area\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintAreaCheck,
    ::testing::Values(
        AreaCase{"NoBlockPassesEverything",
                 [](PrintWorld& w) {
                     w.place(ControlKind::rtBox, 0, 8, 8, 3, 1);
                     // The final false hides the only block. With no visible block there is
                     // nothing to measure against, so even the text box at 8, 8 passes.
                     w.place(ControlKind::picCluster, 0, 0, 0, 4, 1, false);
                 },
                 ""},
        AreaCase{"HalfInside",
                 [](PrintWorld& w) {
                     w.place(ControlKind::picCluster, 0, 0, 0, 4, 1.125);
                     // The box runs from 0.9 to 1.4 down the page while the block ends at 1.125. A
                     // partial overlap counts as outside.
                     w.place(ControlKind::rtBox, 3, 0.5, 0.9, 2, 0.5);
                 },
                 "TextBox 3" + kOut},
        AreaCase{"InsideTheUnionOfTwoBlocksButNeither",
                 [](PrintWorld& w) {
                     w.place(ControlKind::picCluster, 0, 0, 0, 4, 1.125);
                     // The two blocks meet at 1.125 and together cover 0 to 2.125. Text box 0 runs
                     // from 1.0 to 1.5, across the join, and is reported because one block alone
                     // must hold the whole object.
                     w.place(ControlKind::picCluster, 1, 0, 1.125, 4, 1.0);
                     w.place(ControlKind::rtBox, 0, 0.5, 1.0, 2, 0.5);
                     w.place(ControlKind::rtBox, 1, 0.5, 1.2, 2, 0.5); // inside block 1
                 },
                 "TextBox 0" + kOut},
        AreaCase{"EdgesTouchingCountAsInside",
                 [](PrintWorld& w) {
                     w.place(ControlKind::picCluster, 2, 1, 1, 4, 1);
                     // The barcode has exactly the block's rectangle, so the comparison has to
                     // include the edges.
                     w.place(ControlKind::pBarcode, 0, 1, 1, 4, 1);
                 },
                 ""},
        AreaCase{"HiddenObjectOutsideIsNotReported",
                 [](PrintWorld& w) {
                     w.place(ControlKind::picCluster, 0, 0, 0, 4, 1);
                     // Both objects start at 6, past the block's right edge at 4, and would be
                     // reported if they were visible.
                     w.place(ControlKind::rtBox, 11, 6, 3, 2, 1, false);
                     w.place(ControlKind::pbPermit, 0, 6, 3, 1, 1, false);
                 },
                 ""},
        AreaCase{"EveryKindInItsOrder",
                 [](PrintWorld& w) {
                     w.place(ControlKind::picCluster, 3, 0, 0, 1, 1);
                     // Objects are placed in the reverse of the expected order, so the order of
                     // the lines must come from the check itself and not from the placing.
                     w.place(ControlKind::pbPermit, 0, 6, 0, 1, 1);
                     w.place(ControlKind::pbRotateText, 4, 6, 2, 1, 1);
                     w.place(ControlKind::pBarcode, 2, 6, 2, 1, 1);
                     w.place(ControlKind::pbGraphic, 1, 6, 2, 1, 1);
                     w.place(ControlKind::rtBox, 11, 6, 2, 1, 1);
                     // Indicia and graphic text are not checked.
                     w.place(ControlKind::pbIndicia, 0, 6, 2, 1, 1);
                     w.place(ControlKind::rtGraphic, 0, 6, 2, 1, 1);
                 },
                 "TextBox 11" + kOut + "Graphic 1" + kOut + "Barcode 2" + kOut + "Rotated Text 4" + kOut +
                     "Permit 0" + kOut}),
    [](const ::testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.name); });

TEST(PrintAreaCheck, FourthTextBoxInEachLanguage)
{
    const std::pair<int, QString> expected[] = {
        {0, "TextBox 3 is outside printing area\r\n"},
        {1, QString::fromUtf8("Zone de texte 3 est hors de la zone imprimable\r\n")},
        {2, "Textbox 3 ist ausserhalb des Druckbereiches\r\n"},
    };
    for (const auto& [language, line] : expected) {
        PrintWorld w;
        w.state.Language = qint16(language);
        w.place(ControlKind::picCluster, 0, 0, 0, 4, 1);
        // The box starts at 2, below the block's bottom edge at 1. The number in the message is
        // the zero-based index, so the fourth box reads 3.
        w.place(ControlKind::rtBox, 3, 0, 2, 1, 1);
        EXPECT_EQ(w.printer.checkUnPrintable(), line);
    }
}

// ---- Overlay flags --------------------------------------------------------------------------------------

TextUnit unit(const QString& text, int type)
{
    TextUnit u;
    u.TEXT = text;
    u.TYPE = qint16(type);
    return u;
}

TEST(StaticArray, TextBoxesByTheirFieldUnits)
{
    PrintWorld w;
    for (int i = 0; i < 12; ++i) w.place(ControlKind::rtBox, i, 0, 0, 1, 1, i != 5);
    // One unit of type 1 is enough to make the box a field box, although the line break after it
    // has another type.
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{unit("<<Name>>", 1), unit("\r\n", 2)};
    w.state.TextBoxes[11].Units = std::vector<TextUnit>{unit("Return", 0), unit("\r\n", 2)};
    // The angle brackets alone do not make a field here. Text boxes are judged by the unit's type,
    // whereas barcodes below are judged by their text.
    w.state.TextBoxes[4].Units = std::vector<TextUnit>{unit("<<Not a field by type>>", 0)};
    w.state.TextBoxes[5].Units = std::vector<TextUnit>{unit("hidden", 0)};
    // 203 is the mode that works out the flags from the contents of the text boxes; the barcode
    // test uses 204.
    w.printer.setStaticArray(203);
    std::array<bool, 12> expected{};
    expected.fill(true);
    expected[0] = false; // a field
    expected[5] = false; // hidden
    EXPECT_EQ(w.printer.StaticTextBox, expected);
}

TEST(StaticArray, BarcodesByTheirTextPattern)
{
    struct Case {
        QString text;
        bool visible;
        bool expected;
    };
    // A barcode stops being static when its text starts with a named field. Text before the field,
    // or nothing between the brackets, leaves it static. A hidden barcode keeps true, unlike a
    // hidden text box, whose flag becomes false.
    const Case cases[] = {
        {"<<ZIP>>", true, false}, {"12345", true, true}, {"x<<ZIP>>", true, true},
        {"<<>>", true, true},     {"<<ZIP>>", false, true}, {"<<ZIP>><<PLUS4>>", true, false},
    };
    for (const Case& c : cases) {
        PrintWorld w;
        w.place(ControlKind::pBarcode, 1, 0, 0, 1, 1, c.visible);
        w.state.Barcodes[1].TEXT = c.text;
        w.printer.setStaticArray(204);
        EXPECT_EQ(w.printer.StaticBarcode[1], c.expected) << c.text.toStdString() << " visible " << c.visible;
    }
}

TEST(StaticArray, OtherModesLeaveTheFlags)
{
    PrintWorld w;
    w.place(ControlKind::rtBox, 0, 0, 0, 1, 1);
    // Both flags start as false, so a mode that wrongly reset them to true would show.
    w.printer.StaticTextBox[0] = false;
    w.printer.StaticBarcode[0] = false;
    for (qint16 mode : {200, 201, 202, 206}) w.printer.setStaticArray(mode);
    EXPECT_FALSE(w.printer.StaticTextBox[0]);
    EXPECT_FALSE(w.printer.StaticBarcode[0]);
    // 205 sets both flags back to true, even though nothing else about the objects has changed.
    w.printer.setStaticArray(205);
    EXPECT_TRUE(w.printer.StaticTextBox[0]);
    EXPECT_TRUE(w.printer.StaticBarcode[0]);
}

// ---- Pause wait -----------------------------------------------------------------------------------------

TEST(PrintWait, SecondsCountUpThenClear)
{
    PrintWorld w;
    w.clock.now = 86'399'500; // half a second before midnight: the monotonic count carries on
    w.printer.PauseState = 1;
    qint32 seconds = 5;
    w.printer.PrintWait(seconds);
    EXPECT_EQ(w.view.texts, (QStringList{"1 seconds", "2 seconds", "3 seconds", "4 seconds", "5 seconds", ""}));
    EXPECT_EQ(w.clock.pumps, 5);
    // One sleep per step, each just over a second: nothing spins.
    EXPECT_EQ(w.clock.waits, (std::vector<qint64>(5, 1001)));
    EXPECT_EQ(w.view.focusCount, 4);
    // The caller's variable must come back unchanged, or the next pause would use a different
    // length.
    EXPECT_EQ(seconds, 5);
}

TEST(PrintWait, KeyWaitShowsThePromptUntilAKey)
{
    PrintWorld w;
    w.printer.PauseState = 1;
    // Minus one asks for a wait that ends on a key instead of after a number of seconds.
    w.printer.PauseSeconds = -1;
    w.clock.onPump = [&](int pump) {
        // The key arrives while events are being pumped, clears PauseState and so ends the wait on
        // that same third pump.
        if (pump == 3) w.printer.Form_KeyPress();
    };
    w.printer.PrintWait(w.printer.PauseSeconds);
    EXPECT_EQ(w.view.texts, (QStringList{"Press a key to resume printing", ""}));
    EXPECT_EQ(w.clock.pumps, 3);
    EXPECT_EQ(w.printer.PauseState, 0);
    EXPECT_FALSE(w.printer.PrintCancelled);
}

TEST(PrintWait, AKeyDoesNotShortenASecondsWait)
{
    PrintWorld w;
    w.printer.PauseState = 1;
    // Form_KeyPress takes no argument, so it can tell the kind of wait only from the printer's own
    // members. The length is therefore set there and not just passed in.
    w.printer.PauseSeconds = 4;
    w.clock.onPump = [&](int) { w.printer.Form_KeyPress(); };
    w.printer.PrintWait(w.printer.PauseSeconds);
    EXPECT_EQ(w.clock.pumps, 4);
    EXPECT_EQ(w.printer.PauseState, 1); // left set when the seconds run out
}

TEST(PrintWait, CancelEndsBothKinds)
{
    for (qint32 seconds : {-1, 10}) {
        // A new world for each kind of wait, since the first pass leaves PrintCancelled set.
        PrintWorld w;
        w.printer.PauseState = 1;
        w.printer.PauseSeconds = seconds;
        w.clock.onPump = [&](int pump) {
            if (pump == 2) w.printer.cmdCancel_Click();
        };
        w.printer.PrintWait(w.printer.PauseSeconds);
        EXPECT_EQ(w.clock.pumps, 2) << seconds;
        EXPECT_TRUE(w.printer.PrintCancelled);
        EXPECT_EQ(w.view.texts.back(), "");
    }
}

TEST(PrintWait, StopsAfterThirtyThousandSteps)
{
    PrintWorld w;
    w.view.visible = false;
    w.printer.PauseState = 1;
    qint32 keyWait = -1;
    w.printer.PrintWait(keyWait);
    // No key ever comes, so only the step limit can end this wait. It gives up on the first step
    // past 30,000, which makes 30,001 pumps.
    EXPECT_EQ(w.clock.pumps, 30001);
    EXPECT_EQ(w.view.focusCount, 0); // a hidden monitor is not brought forward
    EXPECT_EQ(w.view.texts.back(), "");
}

TEST(PrintWait, ALateClockStepIsNotCountedTwice)
{
    // When a step's events take longer than a second, the next step still waits a whole second from
    // the new stamp.
    PrintWorld w;
    w.printer.PauseState = 1;
    // The three pumps move the clock on by 7,500 ms in all, yet the wait must still take three
    // steps and not finish early.
    w.clock.onPump = [&](int) { w.clock.now += 2500; };
    qint32 seconds = 3;
    w.printer.PrintWait(seconds);
    EXPECT_EQ(w.clock.pumps, 3);
    EXPECT_EQ(w.clock.waits, (std::vector<qint64>(3, 1001)));
}

} // namespace
