// The main window's text box commands on a recording design window: inserting boxes, the six unit
// commands at the caret, case, alignment, font, deleting units and boxes, the template label, the
// formatter window and the font copies.
#include "designer/TextBoxCommands.h"

#include "designer/DrawingSurface.h"
#include "document/TextUnits.h"
#include "objects/TextBoxTestSupport.h"
#include "FontDialogAnswer.h"

#include <QCoreApplication>
#include <QFont>
#include <QListWidget>
#include <QPlainTextEdit>
#include <deque>
#include <gtest/gtest.h>

namespace tbc = TextBoxCommands;

namespace {

// The text of a line break unit. It counts two caret positions, and the unit lists below are
// compared with it exactly, so a lone line feed would not match.
const QString CrLf = QStringLiteral("\r\n");

// Scripted value dialogs: each call takes the next answer (nullopt is Cancel) and records what the
// dialog was opened on.
struct ScriptedDialogs {
    // Here nullopt and an empty string are different answers: the first is Cancel, the second is
    // an emptied dialog that was confirmed. The variable data queue below has no such pair and
    // uses an empty string for "nothing chosen".
    std::deque<std::optional<QString>> fixedText;
    std::deque<QString> variableData;
    std::deque<std::optional<int>> setCase;
    std::deque<std::optional<int>> setJustification;
    // The values the case and alignment dialogs were opened on, in the order of the calls. They
    // are recorded before the answer is taken, so a cancelled dialog is listed too.
    std::vector<int> caseShown, justificationShown;
    int asked = 0;

    // Takes the front answer off the queue. On an empty queue the test is marked as failed but
    // goes on with T{}, which is nullopt for the optional queues and an empty string for variable
    // data, so the command under test still gets a usable value.
    template <class T>
    static T next(std::deque<T>& answers)
    {
        if (answers.empty()) ADD_FAILURE() << "a dialog was shown that the test did not expect";
        // ADD_FAILURE does not leave the function, so this second check is what keeps front() and
        // pop_front() away from an empty deque.
        if (answers.empty()) return T{};
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Wires a command host to plain members, so that a test scripts the dialogs up front, calls a
// command and then reads what it did from the world, the answers and the counters. GoogleTest
// builds a new fixture for each test, but the table loops inside a test share one and must reset
// what they compare.
class CommandsTest : public ::testing::Test {
protected:
    textboxtest::World w;
    testsupport::FontRequestDialogs fontDialogs;
    ScriptedDialogs answers;
    tbc::Host host;
    float selectedKind = 0;
    int templateCalls = 0;
    // Stays empty until a command reports a font, which lets a test tell "never reported" from
    // "reported the default".
    std::optional<FontAttributes> currentFont;

    CommandsTest()
    {
        // The state only points at the fixture's dialogs, so a test can put another implementation
        // in their place, as the real font dialog test does.
        w.state.dialogs = &fontDialogs;
        // Getter and setter share w.current. Assigning w.current in a test therefore has the same
        // effect as selecting another box on the design.
        host.TextBoxIndex = [this] { return w.current; };
        host.setTextBoxIndex = [this](int i) { w.current = i; };
        host.setSelectedKind = [this](float kind) { selectedKind = kind; };
        host.templateSelected = [this] { ++templateCalls; };
        host.setCurrentFont = [this](const FontAttributes& f) { currentFont = f; };
        host.dialogs.fixedText = [this](const QString& current) {
            ++answers.asked;
            // A new fixed text unit starts from nothing, so the dialog must never open on text
            // left over from an earlier unit.
            EXPECT_TRUE(current.isEmpty());
            return ScriptedDialogs::next(answers.fixedText);
        };
        host.dialogs.variableData = [this](engine::Recordset* rs) {
            ++answers.asked;
            // Compares pointers: the dialog has to work on the state's own recordset, not on
            // another one with the same columns.
            EXPECT_EQ(rs, w.state.MergeRecordset.get());
            return ScriptedDialogs::next(answers.variableData);
        };
        host.dialogs.setCase = [this](int current) {
            ++answers.asked;
            answers.caseShown.push_back(current);
            return ScriptedDialogs::next(answers.setCase);
        };
        host.dialogs.setJustification = [this](int current) {
            ++answers.asked;
            answers.justificationShown.push_back(current);
            return ScriptedDialogs::next(answers.setJustification);
        };
    }

    // The address block every table below works on: units 1 to 5 (indexes 0 to 4) are
    // fixed "Dear ", field "<<Name>>", separator ",", new line, fixed "Main St".
    // Rendered: "Dear <<Name>>,\r\nMain St"; unit 2 starts at 5, unit 3 at 13, unit 4 at 14, unit 5 at 16,
    // the text ends at 23.
    void fillBlock(int box = 0)
    {
        // The number beside each text is the unit's type: 0 fixed text, 1 field, 2 line break, 3
        // separator. The same numbers come back from w.types() in the tests below.
        w.fill(box, {{QStringLiteral("Dear "), 0},
                     {QStringLiteral("<<Name>>"), 1},
                     {QStringLiteral(","), 3},
                     {CrLf, 2},
                     {QStringLiteral("Main St"), 0}});
        w.current = box;
    }
    // An empty box on the design with no unit list, as a freshly inserted one.
    void freshBox(int box = 0)
    {
        w.show(box);
        // Replacing the whole record drops the unit list, leaving Units without a value rather
        // than with an empty list. The window keeps its own copy of the text, so that has to be
        // cleared separately on the next line.
        w.state.TextBoxes[box] = TextBoxRecord{};
        w.window.setPlainText(box, QString());
        w.caret(box, 0);
        w.current = box;
    }
    // Collects the alignment of each unit in order. The box must have a unit list, because the
    // optional is dereferenced unchecked.
    std::vector<int> alignments(int box = 0) const
    {
        std::vector<int> list;
        for (const TextUnit& u : *w.state.TextBoxes[box].Units) list.push_back(u.JUSTIFICATION);
        return list;
    }
    // Places the band that a new text box is put into and sets the scale its numbers are in; the
    // default 5 is inches. Only the top and the height vary between cases, the left edge and the
    // width of 9.5 stay fixed.
    void band(double top, double height, int scaleMode = 5)
    {
        w.window.scaleMode = scaleMode;
        w.window.geometries[fakes::FakeDesignWindow::key(ControlKind::picCluster, 0)] = ObjectRect{0, top, 9.5, height};
    }
};

// ---- inserting a text box ----------------------------------------------------------------------------

TEST_F(CommandsTest, NewBoxSitsAtTheBandTopOneUnitHighAtMost)
{
    struct Case {
        const char* name;
        int scaleMode;
        double bandTop, bandHeight;
        double height, width;
    };
    // The expected height is the smaller of one inch and the band height, and the width is three
    // inches. In millimetres one inch is 1440 / 56.7, about 25.4, which fits a 30 mm band. In
    // centimetres it would be about 2.54, so the 1 cm band limits the box to 1. The width there is
    // 4320 / 567, about 7.62.
    const std::vector<Case> cases = {
        {"inches, band 0.75 in", 5, 1.5, 0.75, 0.75, 3.0},
        {"inches, band 2 in", 5, 1.5, 2.0, 1.0, 3.0},
        // One inch is 1440 twips; the design counts 56.7 twips to the millimetre and 567 to the centimetre.
        {"millimetres, band 30 mm", 6, 40, 30, 1440 / 56.7, 4320 / 56.7},
        {"centimetres, band 1 cm", 7, 4, 1, 1, 4320 / 567.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the box from the previous case, which frees slot 0 again. Without this the second
        // case would land in box 1 and the checks on index 0 would read the old box.
        w.window.visibility.clear();
        band(c.bandTop, c.bandHeight, c.scaleMode);
        // A stale index, so that finding 0 afterwards proves the command selected the new box
        // itself.
        w.current = 7;
        tbc::mnuAddRichTextBox_Click(w.state, host);
        const ObjectRect r = w.window.geometry(ControlKind::rtBox, 0);
        EXPECT_DOUBLE_EQ(r.Left, 0);
        EXPECT_DOUBLE_EQ(r.Top, c.bandTop);
        EXPECT_NEAR(r.Height, c.height, 1e-4);
        EXPECT_NEAR(r.Width, c.width, 1e-4);
        EXPECT_TRUE(w.window.isObjectVisible(ControlKind::rtBox, 0));
        EXPECT_EQ(w.current, 0);
        EXPECT_EQ(selectedKind, 11.0f);
        EXPECT_EQ(w.state.TextBoxes[0].TYPE, 100);
        EXPECT_EQ(w.state.TextBoxes[0].BLANKLINE, 0);
        // A new box has no unit list at all, and the other commands have to cope with that state.
        EXPECT_FALSE(w.state.TextBoxes[0].Units.has_value());
    }
}

TEST_F(CommandsTest, TwelveBoxesAtMostAndADeletedSlotIsReusedEmpty)
{
    band(1, 2);
    // Slots are handed out from the lowest free index, so the twelve inserts give 0 to 11 in
    // order.
    for (int i = 0; i < 12; ++i) {
        tbc::mnuAddRichTextBox_Click(w.state, host);
        EXPECT_EQ(w.current, i);
    }
    EXPECT_TRUE(fontDialogs.messages.empty());

    // The thirteenth insert only shows the message. The current index stays at 11, so the last box
    // remains selected.
    tbc::mnuAddRichTextBox_Click(w.state, host);
    ASSERT_EQ(fontDialogs.messages.size(), 1u);
    EXPECT_EQ(fontDialogs.messages[0].text, QStringLiteral("You have reached the limit of text boxes."));
    EXPECT_EQ(fontDialogs.messages[0].buttonsAndIcon, platform::Msg::OKOnly);
    EXPECT_EQ(w.current, 11);

    // Box 3 gets content and a blank-line rule, is deleted, and then taken by the next insert.
    w.current = 3;
    w.render();
    tbc::mnuTextAddComma_Click(w.state, host);
    // Values that differ from a new box's zeros. If the slot were reused without being reset, they
    // would show up in the checks after the next insert.
    w.state.TextBoxes[3].BLANKLINE = 2;
    w.state.TextBoxes[3].UPPERCASE = 1;
    tbc::mnuTextDelete_Click(w.state, host);
    EXPECT_FALSE(w.window.isObjectVisible(ControlKind::rtBox, 3));
    EXPECT_EQ(w.current, 3); // still names the deleted box

    // Units sent to the deleted box are ignored, so nothing comes back with the slot.
    tbc::mnuTextAddPeriod_Click(w.state, host);
    tbc::mnuTextAddNewLine_Click(w.state, host);

    // Moved away from 3 so that the 3 expected below must come from the insert's own search for a
    // free slot, not from the index left behind by the delete.
    w.current = 0;
    tbc::mnuAddRichTextBox_Click(w.state, host);
    EXPECT_EQ(w.current, 3);
    EXPECT_EQ(w.state.TextBoxes[3].TYPE, 100);
    EXPECT_EQ(w.state.TextBoxes[3].BLANKLINE, 0);
    EXPECT_EQ(w.state.TextBoxes[3].UPPERCASE, 0);
    // Deleting leaves a box with one blank unit, so a list with no entries here shows that the
    // insert started the record afresh.
    EXPECT_TRUE(w.texts(3).isEmpty());
    EXPECT_EQ(fontDialogs.messages.size(), 1u);
}

// ---- units at the caret -----------------------------------------------------------------------------

TEST_F(CommandsTest, CaretToUnitTable)
{
    // Where the caret stands, which unit holds it, and so where a new unit goes (in front of that unit;
    // after the last character it is appended). A line break counts two: 14 and 15 are both inside it.
    struct Case {
        int caret;
        int unit;
    };
    // A caret on a boundary belongs to the unit that begins there: 5 is the end of "Dear " and the
    // start of the field, and gives index 1. The last row, 23, gives 5, one past the last index,
    // which is why a unit added there is appended.
    const std::vector<Case> cases = {
        {0, 0}, {4, 0}, {5, 1}, {8, 1}, {12, 1}, {13, 2}, {14, 3}, {15, 3}, {16, 4}, {22, 4}, {23, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        // Each case adds a unit, so the block is rebuilt before the caret is placed; otherwise the
        // offsets would have shifted.
        fillBlock();
        w.caret(0, c.caret);
        int unitEnd = -1;
        EXPECT_EQ(GetCaretUnit(w.state, 0, unitEnd), c.unit);

        tbc::mnuTextAddPeriod_Click(w.state, host);
        QStringList expected = {QStringLiteral("Dear "), QStringLiteral("<<Name>>"), QStringLiteral(","), CrLf,
                                QStringLiteral("Main St")};
        // The period goes in front of the unit holding the caret and never splits it. For caret 8,
        // inside the field, it lands between "Dear " and "<<Name>>". For index 5
        // QStringList::insert appends.
        expected.insert(c.unit, QStringLiteral("."));
        EXPECT_EQ(w.texts(0), expected);
        // The caret moves on by the length of the insertion, so it keeps its place in the
        // surrounding text. From 8 inside the field it goes to 9, still before the same character;
        // from 5 it goes to 6, right behind the period.
        EXPECT_EQ(w.caretOf(0), c.caret + 1);
    }
}

TEST_F(CommandsTest, EachUnitCommandAddsItsUnitAndMovesTheCaretBehindIt)
{
    w.openTable({QStringLiteral("ZIP"), QStringLiteral("Name"), QStringLiteral("City")}, 3);
    struct Case {
        const char* name;
        void (*command)(AppState&, tbc::Host&);
        QStringList units;
        std::vector<int> types;
        int caret;
    };
    // A field brings its own separating space as a second unit, so the caret ends at 7 + 1 = 8 for
    // "<<ZIP>>". The new line counts two characters, the other separators one.
    const std::vector<Case> cases = {
        {"fixed text", tbc::mnuTextAddFixedText_Click, {QStringLiteral("Ann")}, {0}, 3},
        {"variable data", tbc::mnuTextAddVariableData_Click, {QStringLiteral("<<ZIP>>"), QStringLiteral(" ")}, {1, 3}, 8},
        {"comma", tbc::mnuTextAddComma_Click, {QStringLiteral(",")}, {3}, 1},
        {"period", tbc::mnuTextAddPeriod_Click, {QStringLiteral(".")}, {3}, 1},
        {"space", tbc::mnuTextAddSpace_Click, {QStringLiteral(" ")}, {3}, 1},
        {"new line", tbc::mnuTextAddNewLine_Click, {CrLf}, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshBox();
        // Both queues are set for each case although a command uses one at most. Assigning
        // replaces what the previous case left unused, so no old answers pile up.
        answers.fixedText = {QStringLiteral("Ann")};
        answers.variableData = {QStringLiteral("<<ZIP>>")};
        c.command(w.state, host);
        EXPECT_EQ(w.texts(0), c.units);
        EXPECT_EQ(w.types(0), c.types);
        EXPECT_EQ(w.caretOf(0), c.caret);
        // New units take the current font: "Arial" 8 while none was chosen.
        for (const TextUnit& u : *w.state.TextBoxes[0].Units) {
            EXPECT_EQ(u.FONTNAME, QStringLiteral("Arial"));
            EXPECT_EQ(u.FONTSIZE, 8);
        }
    }
}

TEST_F(CommandsTest, AddressBlockBuiltUnitByUnit)
{
    freshBox();
    answers.variableData = {QStringLiteral("<<Name>>"), QStringLiteral("<<City>>")};
    answers.fixedText = {QStringLiteral("Mr")};
    // The caret is not placed again between these calls. Each command relies on the previous one
    // having left it at the end, so a wrong caret move would put a later unit in the wrong place.
    tbc::mnuTextAddFixedText_Click(w.state, host);
    tbc::mnuTextAddPeriod_Click(w.state, host);
    tbc::mnuTextAddSpace_Click(w.state, host);
    tbc::mnuTextAddVariableData_Click(w.state, host);
    tbc::mnuTextAddNewLine_Click(w.state, host);
    tbc::mnuTextAddVariableData_Click(w.state, host);
    // The spaces after the two fields come from the field command, not from a separate space
    // command. The lengths 2 + 1 + 1 + 8 + 1 + 2 + 8 + 1 make 24, where the caret must stand at
    // the end.
    EXPECT_EQ(w.plainText(0), QStringLiteral("Mr. <<Name>> \r\n<<City>> "));
    EXPECT_EQ(w.types(0), (std::vector<int>{0, 3, 3, 1, 3, 2, 1, 3}));
    EXPECT_EQ(w.caretOf(0), w.plainText(0).size());
}

TEST_F(CommandsTest, ValueDialogAnswersThatInsertNothingOrSomething)
{
    struct Case {
        const char* name;
        bool fixed; // else variable data
        std::optional<QString> answer;
        QStringList units;
    };
    // Confirming an emptied fixed text adds a unit with no text, while Cancel adds none. For
    // variable data the empty string adds nothing, but "<<>>" is not empty and is inserted like a
    // real field, with its space.
    const std::vector<Case> cases = {
        {"fixed text cancelled", true, std::nullopt, {QStringLiteral("Main St")}},
        {"fixed text emptied and updated", true, QString(), {QString(), QStringLiteral("Main St")}},
        {"variable data cancelled or nothing to choose", false, QString(), {QStringLiteral("Main St")}},
        {"variable data selected without a column", false, QStringLiteral("<<>>"),
         {QStringLiteral("<<>>"), QStringLiteral(" "), QStringLiteral("Main St")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.fill(0, {{QStringLiteral("Main St"), 0}});
        w.current = 0;
        w.window.displayCount = 0;
        if (c.fixed) {
            answers.fixedText = {c.answer};
            tbc::mnuTextAddFixedText_Click(w.state, host);
        } else {
            // The answer is dereferenced here, so a variable data row must hold a value; its
            // Cancel is written as an empty string, not as nullopt.
            answers.variableData = {*c.answer};
            tbc::mnuTextAddVariableData_Click(w.state, host);
        }
        EXPECT_EQ(w.texts(0), c.units);
        // One unit left means nothing was inserted. The command must then neither redraw nor move
        // the caret.
        if (c.units.size() == 1) {
            EXPECT_EQ(w.window.displayCount, 0);
            EXPECT_EQ(w.caretOf(0), 0);
        }
    }
}

TEST_F(CommandsTest, CommandsOnADeletedBoxDoNothing)
{
    fillBlock(2);
    // The box is only hidden and keeps its five units, so visibility alone has to stop the
    // commands. Content that could be changed makes a missing check visible.
    w.show(2, false);
    // With no recordset present, the variable data command has to give up on the hidden box before
    // it needs any data.
    w.state.MergeRecordset.reset();
    // A font answer is ready, so a font command that went ahead would really change the units and
    // be caught by the comparison with the copy taken next.
    fontDialogs.fontAnswers = {platform::FontChoice{QStringLiteral("Courier"), 12}};
    const std::vector<TextUnit> before = *w.state.TextBoxes[2].Units;
    for (auto command : {tbc::mnuTextAddFixedText_Click, tbc::mnuTextAddVariableData_Click, tbc::mnuTextAddComma_Click,
                         tbc::mnuTextAddPeriod_Click, tbc::mnuTextAddSpace_Click, tbc::mnuTextAddNewLine_Click,
                         tbc::mnuTextCase_Click, tbc::mnuTextAlignment_Click, tbc::mnuTextFont_Click,
                         tbc::mnuTextDeleteUnit_Click})
        command(w.state, host);
    EXPECT_EQ(*w.state.TextBoxes[2].Units, before);
    EXPECT_EQ(answers.asked, 0);
    EXPECT_TRUE(fontDialogs.fontRequests.empty());
    EXPECT_EQ(templateCalls, 0);
    EXPECT_EQ(w.window.displayCount, 0);
}

// ---- case and alignment -------------------------------------------------------------------------------

TEST_F(CommandsTest, CaseOpensOnTheBoxValueAndCancelKeepsIt)
{
    fillBlock();
    answers.setCase = {1, std::nullopt, 0};
    tbc::mnuTextCase_Click(w.state, host);
    EXPECT_EQ(w.state.TextBoxes[0].UPPERCASE, 1);
    EXPECT_EQ(w.window.displayCount, 1);
    tbc::mnuTextCase_Click(w.state, host);
    EXPECT_EQ(w.state.TextBoxes[0].UPPERCASE, 1);
    tbc::mnuTextCase_Click(w.state, host);
    EXPECT_EQ(w.state.TextBoxes[0].UPPERCASE, 0);
    // The third opening shows 1 again because the cancelled second one left the value alone; an
    // opening on 0 would mean Cancel had reset it.
    EXPECT_EQ(answers.caseShown, (std::vector<int>{0, 1, 1}));
}

TEST_F(CommandsTest, AlignmentWalksTheSelectedUnitsAndSkipsLineBreaks)
{
    struct Case {
        const char* name;
        int start, length;
        std::vector<int> result; // centre (2) chosen over a block whose units are all right-aligned (1)
        int asked;
    };
    // A selection runs from start up to, but not including, start + length. 5 and 11 end at 16,
    // where unit 5 begins, so unit 5 stays as it was; 2 and 16 end at 18, inside it, so it is
    // included. The line break keeps 1 throughout, even when the caret is on it and the dialog was
    // answered. At 23 there is no unit, so nothing is asked.
    const std::vector<Case> cases = {
        {"caret in the field", 8, 0, {1, 2, 1, 1, 1}, 1},
        {"caret at the start of a unit", 13, 0, {1, 1, 2, 1, 1}, 1},
        {"caret on the line break", 14, 0, {1, 1, 1, 1, 1}, 1},
        {"units 2 to 4 exactly", 5, 11, {1, 2, 2, 1, 1}, 1},
        {"from inside unit 1 to inside unit 5", 2, 16, {2, 2, 2, 1, 2}, 1},
        {"whole box", 0, 23, {2, 2, 2, 1, 2}, 1},
        {"caret after the last unit", 23, 0, {1, 1, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillBlock();
        for (TextUnit& u : *w.state.TextBoxes[0].Units) u.JUSTIFICATION = 1;
        w.caret(0, c.start, c.length);
        // Clears the call count and the recorded values as well as the queue, so that asked counts
        // this case alone.
        answers = {};
        answers.setJustification = {2};
        templateCalls = 0;
        w.window.displayCount = 0;
        tbc::mnuTextAlignment_Click(w.state, host);
        EXPECT_EQ(alignments(), c.result);
        EXPECT_EQ(answers.asked, c.asked);
        // The view is switched twice and redrawn, also when no unit was under the caret.
        EXPECT_EQ(templateCalls, 2);
        EXPECT_GE(w.window.displayCount, 1);
        EXPECT_TRUE(fontDialogs.messages.empty());
    }
}

TEST_F(CommandsTest, AlignmentOpensOnTheFirstUnitAndCancelChangesNothing)
{
    fillBlock();
    (*w.state.TextBoxes[0].Units)[1].JUSTIFICATION = 2;
    // Covers 5 to 23, so the first unit selected is the field, whose alignment differs from the
    // rest. That separates "first selected unit" from "first unit of the box", which would open
    // the dialog on 0.
    w.caret(0, 5, 18);
    answers.setJustification = {std::nullopt};
    tbc::mnuTextAlignment_Click(w.state, host);
    EXPECT_EQ(answers.justificationShown, std::vector<int>{2});
    EXPECT_EQ(alignments(), (std::vector<int>{0, 2, 0, 0, 0}));
    // The view is switched only after an answer. Cancel leaves view, redraw count and selection
    // untouched.
    EXPECT_EQ(templateCalls, 0);
    EXPECT_EQ(w.window.displayCount, 0);
    EXPECT_EQ(w.caretOf(0), 5);
    EXPECT_EQ(w.window.rtBoxSelLength(0), 18);
}

// ---- font ------------------------------------------------------------------------------------------------

TEST_F(CommandsTest, FontGoesToTheSelectedUnitsAndBecomesTheCurrentFont)
{
    fillBlock();
    (*w.state.TextBoxes[0].Units)[1].FONTNAME = QStringLiteral("Times");
    (*w.state.TextBoxes[0].Units)[1].FONTSIZE = 11;
    (*w.state.TextBoxes[0].Units)[1].FONTBOLD = true;
    // The range ends at 15, in the middle of the line break at 14 to 16. One character is enough
    // to include that unit, and unlike alignment the font is applied to line breaks too.
    w.caret(0, 5, 10); // the field, the comma and the first character of the line break
    platform::FontChoice chosen;
    chosen.name = QStringLiteral("Courier");
    chosen.size = 10.5;
    chosen.italic = true;
    chosen.underline = true;
    fontDialogs.fontAnswers = {chosen};
    tbc::mnuTextFont_Click(w.state, host);

    // Three units are selected but one dialog is shown, opened on the font of the first of them.
    ASSERT_EQ(fontDialogs.fontRequests.size(), 1u);
    EXPECT_EQ(fontDialogs.fontRequests[0].name, QStringLiteral("Times"));
    EXPECT_EQ(fontDialogs.fontRequests[0].size, 11);
    EXPECT_TRUE(fontDialogs.fontRequests[0].bold);
    std::vector<QString> names;
    for (const TextUnit& u : *w.state.TextBoxes[0].Units) names.push_back(u.FONTNAME);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Arial"), QStringLiteral("Courier"), QStringLiteral("Courier"),
                                           QStringLiteral("Courier"), QStringLiteral("Arial")}));
    const TextUnit& field = (*w.state.TextBoxes[0].Units)[1];
    EXPECT_EQ(field.FONTSIZE, 10); // whole points, halves to even
    EXPECT_TRUE(field.FONTITALIC);
    EXPECT_TRUE(field.FONTUNDERLINE);
    // The field was bold and the choice is not, so the chosen font replaces the old styles instead
    // of being added to them.
    EXPECT_FALSE(field.FONTBOLD);
    ASSERT_TRUE(currentFont.has_value());
    EXPECT_EQ(currentFont->FontName, QStringLiteral("Courier"));
    EXPECT_EQ(w.window.displayCount, 1);
}

// Set Font through the program's real font dialog: OK alone leaves the units as they were, and a new size
// alone keeps "Arial", the family a job names, which this system draws with another one.
TEST_F(CommandsTest, FontDialogLeftAloneOrGivenOnlyASizeKeepsTheUnitsFamily)
{
    testsupport::RealFontDialog realDialog;
    w.state.dialogs = &realDialog;
    fillBlock();
    // A reference into the unit vector, used across both font commands. It holds only as long as
    // no units are added or removed, so such a command must not be placed in this test.
    TextUnit& field = (*w.state.TextBoxes[0].Units)[1];
    field.FONTBOLD = true;
    field.FONTUNDERLINE = true;
    w.caret(0, 7); // in the field

    bool answered = false;
    // Has to be set up before the command, because the command waits inside the modal dialog until
    // this handler presses OK.
    testsupport::answerModal<QFontDialog>([&](QFontDialog* d) {
        answered = true;
        testsupport::pressFontDialogOk(d);
    });
    tbc::mnuTextFont_Click(w.state, host);
    // The unit is expected to be unchanged, so without this check the test would also pass if the
    // dialog had never appeared.
    ASSERT_TRUE(answered);
    EXPECT_EQ(field.FONTNAME, QStringLiteral("Arial"));
    EXPECT_EQ(field.FONTSIZE, 8);
    EXPECT_TRUE(field.FONTBOLD);
    EXPECT_FALSE(field.FONTITALIC);
    EXPECT_TRUE(field.FONTUNDERLINE);
    EXPECT_FALSE(field.FONTSTRIKETHRU);

    bool sized = false;
    w.caret(0, 7); // the font command left the caret after the field
    testsupport::answerModal<QFontDialog>([&](QFontDialog* d) {
        // Remembers whether the row "12" was found and clicked, so that a missing size fails at
        // the ASSERT below instead of as a puzzling font size.
        sized = testsupport::clickListRow(testsupport::fontDialogLists(d).size, QStringLiteral("12"));
        testsupport::pressFontDialogOk(d);
    });
    tbc::mnuTextFont_Click(w.state, host);
    ASSERT_TRUE(sized);
    EXPECT_EQ(field.FONTNAME, QStringLiteral("Arial"));
    EXPECT_EQ(field.FONTSIZE, 12);
    EXPECT_TRUE(field.FONTBOLD);
    EXPECT_FALSE(field.FONTITALIC);
    EXPECT_TRUE(field.FONTUNDERLINE);
    const TextUnit& before = (*w.state.TextBoxes[0].Units)[0];
    EXPECT_EQ(before.FONTNAME, QStringLiteral("Arial"));
    EXPECT_EQ(before.FONTSIZE, 8);
}

TEST_F(CommandsTest, FontCancelAndBoxesWithoutUnits)
{
    fillBlock();
    fontDialogs.fontAnswers = {std::nullopt};
    tbc::mnuTextFont_Click(w.state, host);
    EXPECT_EQ(fontDialogs.fontRequests.size(), 1u);
    for (const TextUnit& u : *w.state.TextBoxes[0].Units) EXPECT_EQ(u.FONTNAME, QStringLiteral("Arial"));
    EXPECT_FALSE(currentFont.has_value());
    EXPECT_TRUE(fontDialogs.messages.empty());

    freshBox(1);
    tbc::mnuTextFont_Click(w.state, host);
    // The count is still the one from the cancelled dialog, so the box without units asked for
    // nothing. The next check makes sure the command did not create a list either.
    EXPECT_EQ(fontDialogs.fontRequests.size(), 1u);
    EXPECT_FALSE(w.state.TextBoxes[1].Units.has_value());

    // The caret after the last unit names no unit: no dialog, only the redraw.
    fillBlock();
    w.caret(0, 23);
    w.window.displayCount = 0;
    tbc::mnuTextFont_Click(w.state, host);
    EXPECT_EQ(fontDialogs.fontRequests.size(), 1u);
    EXPECT_EQ(w.window.displayCount, 1);
}

// ---- deleting --------------------------------------------------------------------------------------------

TEST_F(CommandsTest, DeleteUnitAtTheCaretOrInTheSelection)
{
    const QStringList all = {QStringLiteral("Dear "), QStringLiteral("<<Name>>"), QStringLiteral(","), CrLf,
                             QStringLiteral("Main St")};
    struct Case {
        const char* name;
        int start, length;
        QStringList left;
    };
    // A unit goes when its end lies within the selection. From 2 to 18 unit 1 is removed though
    // only partly covered, while unit 5, ending at 23, stays; 6 to 9 lies inside the field and
    // removes nothing. With no selection, the unit at the caret goes, and at 23, where alignment
    // finds no unit, the last one is taken.
    const std::vector<Case> cases = {
        {"caret in unit 2", 7, 0, {all[0], all[2], all[3], all[4]}},
        {"caret at the start of unit 1", 0, 0, {all[1], all[2], all[3], all[4]}},
        {"caret inside the line break", 15, 0, {all[0], all[1], all[2], all[4]}},
        {"caret after the last unit removes the last", 23, 0, {all[0], all[1], all[2], all[3]}},
        {"units 2 to 4 exactly", 5, 11, {all[0], all[4]}},
        {"from inside unit 1 to inside unit 5", 2, 16, {all[4]}},
        {"inside one unit", 6, 3, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillBlock();
        w.caret(0, c.start, c.length);
        w.window.displayCount = 0;
        tbc::mnuTextDeleteUnit_Click(w.state, host);
        EXPECT_EQ(w.texts(0), c.left);
        // One redraw is expected even in the case that removes nothing.
        EXPECT_EQ(w.window.displayCount, 1);
        if (c.left != all) EXPECT_EQ(w.caretOf(0), 0);
    }
}

TEST_F(CommandsTest, DeleteUnitOnABoxWithoutUnitsDoesNothing)
{
    freshBox(4);
    tbc::mnuTextDeleteUnit_Click(w.state, host);
    EXPECT_FALSE(w.state.TextBoxes[4].Units.has_value());
    EXPECT_EQ(w.window.displayCount, 0);

    // A box emptied to its one blank unit stays that way.
    w.fill(4, {{QStringLiteral("A"), 0}});
    // The first delete removes "A" and leaves one blank unit; the second meets only that blank
    // unit and must neither drop it nor leave the list empty.
    tbc::mnuTextDeleteUnit_Click(w.state, host);
    tbc::mnuTextDeleteUnit_Click(w.state, host);
    ASSERT_TRUE(w.state.TextBoxes[4].Units.has_value());
    EXPECT_EQ(w.state.TextBoxes[4].Units->size(), 1u);
    EXPECT_TRUE(w.state.TextBoxes[4].Units->front().TEXT.isEmpty());
}

TEST_F(CommandsTest, DeleteBoxEmptiesAndHidesItWithoutAsking)
{
    fillBlock(5);
    w.state.TextBoxes[5].TYPE = 100;
    w.state.TextBoxes[5].UPPERCASE = 1;
    tbc::mnuTextDelete_Click(w.state, host);
    EXPECT_EQ(w.state.TextBoxes[5].TYPE, 0);
    EXPECT_EQ(w.state.TextBoxes[5].UPPERCASE, 0);
    // The list is not removed: one unit with empty text remains, in contrast to a newly inserted
    // box, which has no list.
    EXPECT_EQ(w.texts(5), QStringList{QString()});
    EXPECT_FALSE(w.window.isObjectVisible(ControlKind::rtBox, 5));
    EXPECT_TRUE(w.window.rtBoxPlainText(5).isEmpty());
    EXPECT_EQ(w.window.hideHandlesCount, 1);
    EXPECT_EQ(w.current, 5);
    EXPECT_TRUE(fontDialogs.messages.empty());
}

// ---- views --------------------------------------------------------------------------------------------

TEST_F(CommandsTest, TemplateLabelAndDesignView)
{
    w.window.recNum = QStringLiteral(" 5 Of 9");
    tbc::mnuTextTemplate_Click(w.state, host);
    EXPECT_EQ(w.window.txtRecNum(), QStringLiteral("Template"));
    EXPECT_EQ(w.window.displayCount, 1);
    // The command only changes the label and redraws; the mode flag stays off.
    EXPECT_FALSE(w.state.DocumentState.TemplateMode);

    tbc::mnuTextDesignView_Click(w.state, host);
    // A count of exactly one also shows that the template command before it did not make this
    // call.
    EXPECT_EQ(templateCalls, 1);
}

// ---- the formatter window -----------------------------------------------------------------------------

TEST_F(CommandsTest, FormatterIsOneModelessWindowAboveTheOthers)
{
    QWidget mainWindow;
    host.dialogParent = &mainWindow;
    tbc::mnuTextFormatter_Click(w.state, host);
    ASSERT_NE(host.formatter, nullptr);
    frmTextBox* form = host.formatter;
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->parentWidget(), &mainWindow);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Text Box Properties"));
    tbc::mnuTextFormatter_Click(w.state, host);
    EXPECT_EQ(host.formatter, form);
    form->cmdClose_Click();
    // Closing the form leaves its deletion to a posted event. No event loop runs in the test, so
    // the deferred delete has to be delivered by hand before the host's pointer can be expected to
    // be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.formatter, nullptr);
}

TEST_F(CommandsTest, FormatterActsOnTheBoxCurrentWhenPressed)
{
    fillBlock(0);
    freshBox(1);
    w.current = 0;
    frmTextBox form(w.state, tbc::FormatterHost(w.state, host));
    // The form was built while box 0 was current. Its buttons must ask the host for the index on
    // each press, or the units would go to box 0.
    w.current = 1; // another box was clicked on the design while the window stayed open
    form.txtStatic->setPlainText(QStringLiteral("Ann Smith\nMain St"));
    form.cmdSend_Click();
    form.cmdComma_Click();
    // The single line feed typed in the window becomes a separate CrLf unit, so the text is split
    // into three units before the comma is added.
    EXPECT_EQ(w.texts(1), (QStringList{QStringLiteral("Ann Smith"), CrLf, QStringLiteral("Main St"), QStringLiteral(",")}));
    EXPECT_EQ(w.types(1), (std::vector<int>{0, 2, 0, 3}));
    // "Ann Smith", the two-character line break, "Main St" and the comma make 19, the end of the
    // text.
    EXPECT_EQ(w.caretOf(1), 9 + 2 + 7 + 1);
    EXPECT_EQ(w.texts(0).size(), 5);

    // Deleting the box leaves the window's buttons without effect.
    tbc::mnuTextDelete_Click(w.state, host);
    form.cmdNewLine_Click();
    form.optBlankLine_Click(1);
    EXPECT_EQ(w.texts(1), QStringList{QString()});
    EXPECT_EQ(w.state.TextBoxes[1].BLANKLINE, 0);
}

// ---- font copies -----------------------------------------------------------------------------------------

TEST(FontCopies, SixPropertiesAndTheRichTextSizeOnlyWhenSet)
{
    // The flags are given in the order bold, italic, strikethru, underline. The target's flags are
    // the opposite of the source's throughout, so any flag left uncopied fails its check.
    FontAttributes source{QStringLiteral("Courier"), 14, true, false, true, false};
    FontAttributes target{QStringLiteral("Arial"), 9, false, true, false, true};
    tbc::CopyFontAttributes(target, source);
    EXPECT_EQ(target.FontName, QStringLiteral("Courier"));
    EXPECT_EQ(target.FontSize, 14);
    EXPECT_TRUE(target.FontBold);
    EXPECT_FALSE(target.FontItalic);
    EXPECT_TRUE(target.FontStrikethru);
    EXPECT_FALSE(target.FontUnderline);

    QFont rich(QStringLiteral("Times"));
    // A QFont sized in pixels reports -1 as its point size, which must not be copied over the 9
    // points already in the target.
    rich.setPixelSize(20); // a font without a point size
    rich.setItalic(true);
    rich.setUnderline(true);
    FontAttributes plain{QStringLiteral("Arial"), 9, true, false, true, false};
    tbc::CopyRTBoxFontAttributes(plain, rich);
    EXPECT_EQ(plain.FontName, QStringLiteral("Times"));
    EXPECT_EQ(plain.FontSize, 9); // kept
    EXPECT_FALSE(plain.FontBold);
    EXPECT_TRUE(plain.FontItalic);
    EXPECT_FALSE(plain.FontStrikethru);
    EXPECT_TRUE(plain.FontUnderline);

    // Setting a point size ends the pixel sizing, so the same font now does pass its size on.
    rich.setPointSizeF(12);
    tbc::CopyRTBoxFontAttributes(plain, rich);
    EXPECT_EQ(plain.FontSize, 12);

    QFont qfont(QStringLiteral("Arial"), 8);
    tbc::CopyFontAttributes(qfont, source);
    EXPECT_EQ(qfont.family(), QStringLiteral("Courier"));
    EXPECT_EQ(qfont.pointSizeF(), 14);
    EXPECT_TRUE(qfont.bold());
    EXPECT_TRUE(qfont.strikeOut());
}

TEST(FontCopies, BetweenDrawingTargets)
{
    // The permit's picture box onto the printer, and a rich text box's font onto the canvas face.
    PictureSurface permit, printer;
    tbc::CopyFontAttributes(permit, FontAttributes{QStringLiteral("Courier"), 11, false, true, false, true});
    printer.setFontName(QStringLiteral("Arial"));
    printer.setFontSize(8);
    printer.setFontBold(true);
    // The target comes first in these calls. The printer starts with a different name, size and
    // styles, so matching values below can only come from the copy.
    tbc::CopyFontAttributes(printer, permit);
    // Reads the printer back through the copy in the other direction, so one check covers writing
    // to a surface and reading from it.
    const FontAttributes copied = [&] {
        FontAttributes f;
        tbc::CopyFontAttributes(f, printer);
        return f;
    }();
    EXPECT_EQ(copied.FontName, QStringLiteral("Courier"));
    EXPECT_EQ(copied.FontSize, 11);
    EXPECT_FALSE(copied.FontBold);
    EXPECT_TRUE(copied.FontItalic);
    EXPECT_FALSE(copied.FontStrikethru);
    EXPECT_TRUE(copied.FontUnderline);

    QFont rich(QStringLiteral("Times"));
    rich.setPixelSize(20);
    rich.setStrikeOut(true);
    tbc::CopyRTBoxFontAttributes(printer, rich);
    EXPECT_EQ(printer.FontName(), QStringLiteral("Times"));
    // The 11 from the earlier copy remains, because the pixel-sized font has no point size to
    // give; name and styles are still taken over.
    EXPECT_EQ(printer.FontSize(), 11);
    EXPECT_TRUE(printer.FontStrikethru());
    EXPECT_FALSE(printer.FontUnderline());
}

} // namespace
