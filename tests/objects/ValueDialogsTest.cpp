// The four value dialogs of the text commands: what OK and Cancel give back, and the modal show.
#include "objects/frmCasing.h"
#include "objects/frmFixedText.h"
#include "objects/frmJustification.h"
#include "objects/frmVariableData.h"

#include "objects/TextBoxTestSupport.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using textboxtest::World;

namespace {

// Runs `act` on the modal dialog of type D as soon as it is shown.
template <class D>
void whenShown(std::function<void(D&)> act)
{
    // The zero-delay timer fires only once an event loop runs, so the call must come before the
    // blocking show whose loop will deliver it. `act` is captured by copy because this function
    // has already returned by then.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        // The cast gives null both when no modal widget is active and when the active one is of
        // another type. A failed ASSERT returns from this lambda only, so `act` is skipped while
        // the calling test goes on.
        ASSERT_NE(dialog, nullptr) << "no modal dialog was shown";
        // `act` has to end by closing the dialog, since the test stays blocked in the modal show
        // until then.
        act(*dialog);
    });
}

// ---- justification and casing ------------------------------------------------------------------------

TEST(JustificationDialog, OpensOnTheCurrentAlignment)
{
    World w;
    for (int current : {0, 1, 2}) {
        frmJustification dialog(w.state);
        dialog.start(current);
        // Checks all three buttons, so that exactly one is on. The index is the value itself: 0
        // Left, 1 Right, 2 Center.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog.optJustification(i)->isChecked(), i == current);
    }
}

// One row for both the justification and the casing tests. `result` equals `clicked` when an
// option was clicked and the dialog accepted, otherwise `current`.
struct OptionCase {
    const char* name;
    int current;
    int clicked; // -1: no other option chosen
    bool ok;
    int result;
};

TEST(JustificationDialog, OkTakesTheOptionAndCancelKeepsTheValue)
{
    World w;
    const std::vector<OptionCase> cases = {
        {"OK unchanged", 2, -1, true, 2},
        {"Left and OK", 2, 0, true, 0},
        {"Right and OK", 0, 1, true, 1},
        {"Left and Cancel", 2, 0, false, 2},
        {"Cancel unchanged", 1, -1, false, 1},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so neither the choice nor the cancelled flag carries over
        // from the case before.
        frmJustification dialog(w.state);
        dialog.start(c.current);
        if (c.clicked >= 0) dialog.optJustification(c.clicked)->click();
        // The handlers are called directly on a dialog that was never shown, so no event loop or
        // timer is needed here. The modal path has its own test below.
        c.ok ? dialog.cmdOK_Click() : dialog.cmdCancel_Click();
        EXPECT_EQ(dialog.value(), c.result);
        EXPECT_EQ(dialog.cancelled(), !c.ok);
    }
}

TEST(JustificationDialog, ModalShowReturnsTheChoice)
{
    World w;
    whenShown<frmJustification>([](frmJustification& d) {
        d.optJustification(0)->click();
        d.cmdOK()->click();
    });
    // Starts as true, so the check for false proves that the call wrote the flag.
    bool cancelled = true;
    EXPECT_EQ(setJustification(w.state, 2, nullptr, &cancelled), 0);
    EXPECT_FALSE(cancelled);

    // Right is chosen before Cancel, so a result of 2 can only be the value passed in, not the
    // option left checked.
    whenShown<frmJustification>([](frmJustification& d) {
        d.optJustification(1)->click();
        d.cmdCancel()->click();
    });
    // `cancelled` is still false from the first call, so here the flag has to change the other
    // way.
    EXPECT_EQ(setJustification(w.state, 2, nullptr, &cancelled), 2);
    EXPECT_TRUE(cancelled);
}

TEST(JustificationDialog, Captions)
{
    World w;
    frmJustification dialog(w.state);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Justification"));
    EXPECT_EQ(dialog.optJustification(2)->text(), QStringLiteral("Center"));
    EXPECT_EQ(dialog.cmdOK()->text(), QStringLiteral("OK"));
}

TEST(CasingDialog, SaveTakesTheOptionAndCancelKeepsTheValue)
{
    World w;
    const std::vector<OptionCase> cases = {
        {"Save unchanged", 0, -1, true, 0},
        {"Upper case and Save", 0, 1, true, 1},
        {"Leave case and Save", 1, 0, true, 0},
        {"Upper case and Cancel", 0, 1, false, 0},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        frmCasing dialog(w.state);
        dialog.start(c.current);
        // Checked before any click: `start` has to preselect the option, because the "Save
        // unchanged" case clicks none and still expects its value back.
        EXPECT_TRUE(dialog.optCase(c.current)->isChecked());
        if (c.clicked >= 0) dialog.optCase(c.clicked)->click();
        c.ok ? dialog.cmdSave_Click() : dialog.cmdCancel_Click();
        EXPECT_EQ(dialog.value(), c.result);
        EXPECT_EQ(dialog.cancelled(), !c.ok);
    }
}

TEST(CasingDialog, ModalShowAndClosingTheWindowIsCancel)
{
    World w;
    whenShown<frmCasing>([](frmCasing& d) {
        d.optCase(1)->click();
        d.cmdSave()->click();
    });
    EXPECT_EQ(setCase(w.state, 0), 1);

    // Option 0 is clicked before the rejection, so getting 1 back shows that the pending choice
    // was dropped.
    whenShown<frmCasing>([](frmCasing& d) {
        d.optCase(0)->click();
        d.reject(); // Escape or the window's close button
    });
    bool cancelled = false;
    EXPECT_EQ(setCase(w.state, 1, nullptr, &cancelled), 1);
    EXPECT_TRUE(cancelled);
}

TEST(CasingDialog, GermanCaptionsSayWhatTheOptionsDo)
{
    World w;
    // Set before the dialog is built, because the captions are read right after construction with
    // no further call to refresh them.
    w.state.Language = 2;
    frmCasing dialog(w.state);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Gross-/Kleinschreibung"));
    EXPECT_EQ(dialog.optCase(1)->text(), QStringLiteral("Daten in Grossbuchstaben"));
    EXPECT_EQ(dialog.cmdSave()->text(), QStringLiteral("Speichern"));
}

// ---- fixed text ----------------------------------------------------------------------------------------

TEST(FixedTextDialog, UpdateReturnsTheTextAndCancelTheTextPassedIn)
{
    World w;
    struct Case {
        const char* name;
        QString current;
        QString typed; // null: left as shown
        bool update;
        QString result;
        bool cancelled;
    };
    // A null `typed` leaves the box alone, while QStringLiteral("") is empty but not null and so
    // clears it. That is how "Update unchanged" returns "Old" and "emptied and Update" returns an
    // empty text; QString compares null and empty as equal.
    const std::vector<Case> cases = {
        {"empty and Cancel", QString(), QString(), false, QString(), true},
        {"typed and Update", QString(), QStringLiteral("Hello"), true, QStringLiteral("Hello"), false},
        {"edited and Cancel", QStringLiteral("Old"), QStringLiteral("New"), false, QStringLiteral("Old"), true},
        {"Update unchanged", QStringLiteral("Old"), QString(), true, QStringLiteral("Old"), false},
        {"emptied and Update", QStringLiteral("Old"), QStringLiteral(""), true, QString(), false},
        {"two lines", QString(), QStringLiteral("A\nB"), true, QStringLiteral("A\r\nB"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmFixedText dialog(w.state);
        // Capturing `c` by reference works because `run` blocks until the click, while the case is
        // still alive.
        whenShown<frmFixedText>([&c](frmFixedText& d) {
            if (!c.typed.isNull()) d.rtBox->setPlainText(c.typed);
            (c.update ? d.cmdClose : d.cmdCancel)->click();
        });
        EXPECT_EQ(dialog.run(c.current), c.result);
        EXPECT_EQ(dialog.cancelled(), c.cancelled);
    }
}

TEST(FixedTextDialog, ShowsTheTextPassedIn)
{
    World w;
    frmFixedText dialog(w.state);
    // The text edit holds line breaks as LF, so CR LF goes in, "A\nB" is shown, and `text` gives
    // CR LF back.
    dialog.start(QStringLiteral("A\r\nB"));
    EXPECT_EQ(dialog.rtBox->toPlainText(), QStringLiteral("A\nB"));
    EXPECT_EQ(dialog.text(), QStringLiteral("A\r\nB"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Fixed Text"));
    EXPECT_EQ(dialog.cmdClose->text(), QStringLiteral("Update"));
}

TEST(FixedTextDialog, FunctionReportsCancel)
{
    World w;
    whenShown<frmFixedText>([](frmFixedText& d) { d.cmdCancel->click(); });
    bool cancelled = false;
    EXPECT_EQ(fixedText(w.state, QString(), nullptr, &cancelled), QString());
    EXPECT_TRUE(cancelled);
}

// ---- variable data -------------------------------------------------------------------------------------

TEST(VariableDataDialog, NothingToChooseFromShowsNothing)
{
    World w;
    frmVariableData dialog(w.state);
    EXPECT_FALSE(dialog.prepare(nullptr));
    // No click is queued with whenShown, so this must return without opening a modal loop;
    // otherwise nothing would close the dialog.
    EXPECT_EQ(dialog.variableData(nullptr), QString());

    // Columns alone are not enough: with zero records there is still nothing to choose from.
    w.openTable({QStringLiteral("Name"), QStringLiteral("City")}, 0);
    EXPECT_FALSE(dialog.prepare(w.state.MergeRecordset.get()));
    EXPECT_EQ(dialog.variableData(w.state.MergeRecordset.get()), QString());
    EXPECT_FALSE(dialog.isVisible());
}

TEST(VariableDataDialog, ChoicesGiveTheFieldMarker)
{
    World w;
    w.openTable({QStringLiteral("Name"), QStringLiteral("City")}, 3);
    struct Case {
        const char* name;
        int row; // -1: nothing selected
        int action; // 0 Select, 1 double-click, 2 Cancel
        QString result;
    };
    // Select with no row chosen still gives a marker, around an empty name, whereas Cancel gives
    // an empty string. A caller can therefore tell the two apart.
    const std::vector<Case> cases = {
        {"double-click City", 1, 1, QStringLiteral("<<City>>")},
        {"Select Name", 0, 0, QStringLiteral("<<Name>>")},
        {"Select without a column", -1, 0, QStringLiteral("<<>>")},
        {"Cancel after choosing", 1, 2, QString()},
    };
    frmVariableData dialog(w.state); // one window for every call: it stays loaded
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass prepares the same window again. The count of 2 shows that columns are
        // replaced, not appended, and "Select without a column" needs the row chosen in the pass
        // before to be deselected.
        ASSERT_TRUE(dialog.prepare(w.state.MergeRecordset.get()));
        ASSERT_EQ(dialog.lstColNames->count(), 2);
        EXPECT_EQ(dialog.lstColNames->item(1)->text(), QStringLiteral("City"));
        if (c.row >= 0) dialog.lstColNames->setCurrentRow(c.row);
        if (c.action == 0) dialog.cmdSelect_Click();
        if (c.action == 1) dialog.lstColNames_DblClick();
        if (c.action == 2) dialog.cmdCancel_Click();
        EXPECT_EQ(dialog.value(), c.result);
    }
}

TEST(VariableDataDialog, ModalShowMovesTheMergeDataToItsFirstRecord)
{
    World w;
    w.openTable({QStringLiteral("Name"), QStringLiteral("City")}, 5);
    // Moves off the first record, so the position of 0 checked at the end proves a reset.
    w.state.MergeRecordset->Move(3);
    frmVariableData dialog(w.state);
    whenShown<frmVariableData>([](frmVariableData& d) {
        auto* item = d.lstColNames->item(1);
        // Emits the list's own signal instead of calling the handler, which also tests the
        // connection. The test does not make the row current first.
        emit d.lstColNames->itemDoubleClicked(item);
    });
    EXPECT_EQ(dialog.variableData(w.state.MergeRecordset.get()), QStringLiteral("<<City>>"));
    EXPECT_EQ(w.state.MergeRecordset->AbsolutePosition(), 0);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
