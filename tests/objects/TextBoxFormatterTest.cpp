// The text box dialog: Send, the column list, the separator buttons and the blank-line option, all on
// the text box that is current when the button is pressed.
#include "objects/frmTextBox.h"

#include "objects/TextBoxTestSupport.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>

using textboxtest::World;

namespace {

const QString CrLf = QStringLiteral("\r\n");

class FormatterTest : public ::testing::Test {
protected:
    World w;
    TextBoxFormatterHost host = textbox::DirectHost(w.state, [this] { return w.current; });
    std::unique_ptr<frmTextBox> form = std::make_unique<frmTextBox>(w.state, host);
};

struct SendCase {
    const char* name;
    QString typed;
    QStringList units;
    std::vector<int> types;
    int caret;
};

TEST_F(FormatterTest, SendTurnsLinesIntoFixedTextAndLineBreaks)
{
    const std::vector<SendCase> cases = {
        {"two lines", QStringLiteral("Ann Smith\nMain St"),
         {QStringLiteral("Ann Smith"), CrLf, QStringLiteral("Main St")}, {0, 2, 0}, 9 + 2 + 7},
        {"CR LF typed", QStringLiteral("Ann\r\nBo"), {QStringLiteral("Ann"), CrLf, QStringLiteral("Bo")}, {0, 2, 0}, 7},
        {"trailing line break", QStringLiteral("Ann\n"), {QStringLiteral("Ann"), CrLf}, {0, 2}, 5},
        {"empty line kept", QStringLiteral("A\n\nB"),
         {QStringLiteral("A"), CrLf, QString(), CrLf, QStringLiteral("B")}, {0, 2, 0, 2, 0}, 6},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        w.fill(0, {});
        w.state.TextBoxes[0].Units.reset();
        form->txtStatic->setPlainText(c.typed);
        form->cmdSend_Click();
        EXPECT_EQ(w.texts(0), c.units);
        EXPECT_EQ(w.types(0), c.types);
        EXPECT_EQ(w.caretOf(0), c.caret);
        EXPECT_TRUE(form->txtStatic->toPlainText().isEmpty());
    }
}

TEST_F(FormatterTest, SendInsertsAtTheCaret)
{
    w.fill(0, {{QStringLiteral("Dear "), 0}, {QStringLiteral("<<Name>>"), 1}});
    w.caret(0, 5); // start of the field
    form->txtStatic->setPlainText(QStringLiteral("Dr\nX"));
    form->cmdSend_Click();
    EXPECT_EQ(w.texts(0), (QStringList{QStringLiteral("Dear "), QStringLiteral("Dr"), CrLf, QStringLiteral("X"),
                                       QStringLiteral("<<Name>>")}));
    EXPECT_EQ(w.caretOf(0), 5 + 2 + 2 + 1);
}

TEST_F(FormatterTest, SendWithNothingTypedChangesNothing)
{
    w.fill(0, {{QStringLiteral("Ann"), 0}});
    form->cmdSend_Click();
    EXPECT_EQ(w.texts(0), QStringList{QStringLiteral("Ann")});
    EXPECT_EQ(w.window.displayCount, 0);
}

TEST_F(FormatterTest, ButtonsDoNothingOnADeletedBox)
{
    w.fill(3, {{QStringLiteral("Ann"), 0}});
    w.show(3, false);
    w.current = 3;
    form->txtStatic->setPlainText(QStringLiteral("lost?"));
    form->cmdSend_Click();
    form->cmdComma_Click();
    form->cmdNewLine_Click();
    form->optBlankLine_Click(2);
    EXPECT_FALSE(textbox::InsertColumn(w.state, host, QStringLiteral("City"), true));
    EXPECT_EQ(w.texts(3), QStringList{QStringLiteral("Ann")});
    EXPECT_EQ(w.state.TextBoxes[3].BLANKLINE, 0);
    EXPECT_EQ(w.window.displayCount, 0);
    // The typed text is not thrown away when nothing could take it.
    EXPECT_EQ(form->txtStatic->toPlainText(), QStringLiteral("lost?"));
}

TEST_F(FormatterTest, SeparatorButtonsAddTheirUnitsAtTheCaret)
{
    w.fill(0, {});
    w.state.TextBoxes[0].Units.reset();
    form->cmdComma_Click();
    form->cmdPeriod_Click();
    form->cmdSpace_Click();
    form->cmdNewLine_Click();
    EXPECT_EQ(w.texts(0), (QStringList{QStringLiteral(","), QStringLiteral("."), QStringLiteral(" "), CrLf}));
    EXPECT_EQ(w.types(0), (std::vector<int>{3, 3, 3, 2}));
    EXPECT_EQ(w.caretOf(0), 5);
}

TEST_F(FormatterTest, ColumnListFollowsTheMergeSource)
{
    form->Form_Activate();
    EXPECT_EQ(form->lstColNames->count(), 0);

    w.openTable({QStringLiteral("ZIP"), QStringLiteral("Name"), QStringLiteral("City")}, 2);
    form->Form_Activate();
    QStringList names;
    for (int i = 0; i < form->lstColNames->count(); ++i) names << form->lstColNames->item(i)->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("ZIP"), QStringLiteral("Name"), QStringLiteral("City")}));
}

TEST_F(FormatterTest, DoubleClickInsertsTheFieldAndASpaceWhenAsked)
{
    w.openTable({QStringLiteral("ZIP"), QStringLiteral("Name"), QStringLiteral("City")}, 2);
    form->Form_Activate();
    struct Case {
        bool addSpace;
        QStringList units;
        std::vector<int> types;
        int caret;
    };
    for (const Case& c : {Case{true, {QStringLiteral("<<City>>"), QStringLiteral(" ")}, {1, 3}, 9},
                          Case{false, {QStringLiteral("<<City>>")}, {1}, 8}}) {
        SCOPED_TRACE(c.addSpace);
        w.fill(0, {});
        w.state.TextBoxes[0].Units.reset();
        form->chkAddSpace->setChecked(c.addSpace);
        form->lstColNames->setCurrentRow(2);
        form->lstColNames_DblClick();
        EXPECT_EQ(w.texts(0), c.units);
        EXPECT_EQ(w.types(0), c.types);
        EXPECT_EQ(w.caretOf(0), c.caret);
    }
}

// A record shows values where the template shows the units, so a place in it names no unit: while a
// record is shown the window's inserting controls wait for the template and insert nothing, whatever
// calls them; the typed text stays for later. Back on the template they insert at the caret again.
TEST_F(FormatterTest, WhileARecordIsShownNothingIsInsertedUntilTheTemplateIsBack)
{
    w.openTable({QStringLiteral("Name"), QStringLiteral("City")}, 2);
    w.fill(0, {{QStringLiteral("<<Name>>"), 1}, {CrLf, 2}, {QStringLiteral("<<City>>"), 1}});
    const QStringList block = w.texts(0);
    form->Form_Activate();
    ASSERT_TRUE(form->cmdNewLine->isEnabled());

    // The first record shown; the caret at the end of its first line, after "r0c0".
    w.state.DocumentState.TemplateMode = false;
    w.window.setPlainText(0, QStringLiteral("r0c0") + CrLf + QStringLiteral("r0c1"));
    w.caret(0, 4);
    form->followDesign();
    for (QWidget* control : std::initializer_list<QWidget*>{form->cmdSend, form->lstColNames, form->cmdComma,
                                                            form->cmdPeriod, form->cmdSpace, form->cmdNewLine})
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    EXPECT_TRUE(form->lblRecordShown->isVisibleTo(form.get()));
    EXPECT_FALSE(form->lblRecordShown->text().isEmpty());

    form->txtStatic->setPlainText(QStringLiteral("Dr"));
    form->cmdSend_Click();
    form->cmdNewLine_Click();
    form->cmdComma_Click();
    form->lstColNames->setCurrentRow(1);
    form->lstColNames_DblClick();
    EXPECT_FALSE(textbox::AddUnitAtCaret(w.state, 0, QStringLiteral("."), 3));
    EXPECT_EQ(w.texts(0), block);
    EXPECT_EQ(w.window.displayCount, 0);
    EXPECT_EQ(form->txtStatic->toPlainText(), QStringLiteral("Dr"));

    // The template again: the end of the first line is after the field.
    w.state.DocumentState.TemplateMode = true;
    w.render();
    w.caret(0, 8);
    form->followDesign();
    EXPECT_TRUE(form->cmdNewLine->isEnabled());
    EXPECT_FALSE(form->lblRecordShown->isVisibleTo(form.get()));
    form->cmdSend_Click();
    EXPECT_EQ(w.texts(0), (QStringList{QStringLiteral("<<Name>>"), QStringLiteral("Dr"), CrLf,
                                       QStringLiteral("<<City>>")}));
}

// The list follows the data open now: other columns replace the old ones at once, and a double-click
// inserts the column shown in the row. A refresh with the same columns leaves the rows as they are, so
// the row under the pointer never changes between the press and the double-click.
TEST_F(FormatterTest, ColumnListShowsTheColumnsOfTheDataOpenedLast)
{
    w.openTable({QStringLiteral("Name"), QStringLiteral("City")}, 2);
    form->followDesign();
    QListWidgetItem* city = form->lstColNames->item(1);
    form->lstColNames->setCurrentItem(city);
    form->Form_Activate();
    EXPECT_EQ(form->lstColNames->item(1), city);
    EXPECT_EQ(form->lstColNames->currentItem(), city);

    w.openTable({QStringLiteral("Full Name"), QStringLiteral("Town"), QStringLiteral("Postcode")}, 1);
    form->followDesign();
    QStringList names;
    for (int i = 0; i < form->lstColNames->count(); ++i) names << form->lstColNames->item(i)->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Full Name"), QStringLiteral("Town"), QStringLiteral("Postcode")}));

    w.fill(0, {});
    w.state.TextBoxes[0].Units.reset();
    form->chkAddSpace->setChecked(false);
    form->lstColNames->setCurrentRow(1);
    form->lstColNames_DblClick();
    EXPECT_EQ(w.texts(0), QStringList{QStringLiteral("<<Town>>")});
}

TEST_F(FormatterTest, BlankColumnNameInsertsNothing)
{
    w.fill(0, {{QStringLiteral("Ann"), 0}});
    EXPECT_FALSE(textbox::InsertColumn(w.state, host, QStringLiteral("  "), true));
    EXPECT_EQ(w.texts(0), QStringList{QStringLiteral("Ann")});
}

TEST_F(FormatterTest, BlankLineOptionIsStoredAndShownForTheCurrentBox)
{
    w.fill(0, {{QStringLiteral("Ann"), 0}});
    w.fill(1, {{QStringLiteral("Bo"), 0}});
    w.current = 1;
    form->optBlankLine_Click(2);
    EXPECT_EQ(w.state.TextBoxes[1].BLANKLINE, 2);
    EXPECT_EQ(w.state.TextBoxes[0].BLANKLINE, 0);
    EXPECT_EQ(w.window.displayCount, 1);

    // Activation shows the current box's option without storing it again or redrawing.
    w.current = 0;
    w.state.TextBoxes[0].BLANKLINE = 1;
    form->Form_Activate();
    EXPECT_TRUE(form->optBlankLine[1]->isChecked());
    EXPECT_FALSE(form->optBlankLine[2]->isChecked());
    EXPECT_EQ(w.window.displayCount, 1);

    // A click on an option stores it.
    form->optBlankLine[2]->click();
    EXPECT_EQ(w.state.TextBoxes[0].BLANKLINE, 2);
}

TEST(FormatterCaptions, ActivationSetsTheCaptionsOfTheLanguage)
{
    World w;
    w.state.Language = 1;
    frmTextBox form(w.state, textbox::DirectHost(w.state, [] { return 0; }));
    form.Form_Activate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Propriétés de Zone de Texte"));
    EXPECT_EQ(form.cmdSend->text(), QStringLiteral("Envoyer"));
    EXPECT_EQ(form.optBlankLine[2]->text(), QStringLiteral("Laisser Vide"));
    EXPECT_EQ(form.cmdClose->text(), QStringLiteral("Fermer"));
}

} // namespace
