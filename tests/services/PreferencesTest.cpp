/*
 * Drives the preferences dialog against a scoped registry, a temporary program folder, fake
 * message boxes and a host whose callbacks write their names into a log. A typical test seeds
 * stored values, opens a dialog, changes its widgets or calls its handlers, and then finishes with
 * OK or Cancel. Results are read back from three places: the stored settings, the log of host
 * calls and the recorded messages. Stored values must be seeded before the dialog is opened,
 * because its controls are filled from them at that point. The fixture lives for a whole test, so
 * a test that opens several dialogs carries settings, log and messages from one to the next unless
 * it resets them.
 */
#include "services/frmPreferences.h"
#include "services/modINet.h"

#include "TestSupport.h"
#include "datasources/DataContext.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/Locale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Members are built in declaration order and destroyed in reverse, so the scoped registry exists
// before the context and outlives it.
struct Prefs : ::testing::Test {
    testsupport::ScopedRegistry registry;
    QTemporaryDir programDir;
    // This initialiser runs before SetUp overwrites the variable, so it holds the value that
    // TearDown puts back.
    QByteArray oldProgramDir = qgetenv("MORVELANT_PROGRAM_DIR");
    platform::FakeUserDialogs dialogs;
    DataContext ctx;
    // One entry per host callback, in the order they ran. Comparing the whole list checks order
    // and absence of extra calls; contains() checks a single entry where other calls are expected
    // too.
    QStringList calls;
    // Handed to the dialog through currentDefinition. The expected printer label texts are built
    // from these three values.
    PrinterDefinitionInfo definition{"Generic", "Inkjet", 2};

    void SetUp() override
    {
        qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(programDir.path()));
        // Pins the decimal separator and date format, so that texts such as "0.25" do not depend
        // on the machine running the tests.
        platform::Locale::setOverride('.', QStringLiteral("M/d/yyyy"));
        ctx.dialogs = &dialogs;
    }
    void TearDown() override
    {
        qputenv("MORVELANT_PROGRAM_DIR", oldProgramDir);
        platform::Locale::clearOverride();
    }

    // Builds callbacks that log instead of acting. They capture the fixture, so a dialog holding
    // them must not outlive it. Booleans are logged as 1 or 0, for example "rulers=1".
    PreferencesHost host()
    {
        PreferencesHost h;
        h.mainSetLanguage = [this] { calls << "main.set_language"; };
        h.setToolbarVisible = [this](bool v) { calls << QStringLiteral("Toolbar1.Visible=%1").arg(v); };
        h.setPostalCommandsVisible = [this](bool v) { calls << QStringLiteral("postal=%1").arg(v); };
        h.setCountry = [this](const QString& c) { calls << "Country=" + c; };
        h.designSetLanguage = [this] { calls << "doc.set_language"; };
        h.DrawGrid = [this] { calls << "DrawGrid"; };
        h.clearGrid = [this] { calls << "clearGrid"; };
        h.setRulersVisible = [this](bool v) { calls << QStringLiteral("rulers=%1").arg(v); };
        h.clusterTopsToZero = [this] { calls << "clusterTops=0"; };
        // The temporary folder's name differs on each run, so the path is logged relative to it,
        // giving "printers/Wide.DEF".
        h.ReadDefFile = [this](const QString& p) { calls << "ReadDefFile(" + QDir(programDir.path()).relativeFilePath(p) + ")"; };
        h.ApplyEnvelopeSize = [this](bool r) { calls << QStringLiteral("ApplyEnvelopeSize(%1)").arg(r); };
        h.currentDefinition = [this] { return definition; };
        return h;
    }
    std::unique_ptr<frmPreferences> open() { return std::make_unique<frmPreferences>(ctx, host()); }
    Settings settings() { return Settings(ctx.registry); }
    // Reads one value under the preferences key; product() does the same under the product key.
    // The dialog's values are split between the two, so a test has to ask the right one.
    QString pref(const QString& name)
    {
        return settings().GetRegValue(platform::RegRoot::LocalMachine, Settings::PreferencesKey(), name);
    }
    QString product(const QString& name)
    {
        return settings().GetRegValue(platform::RegRoot::LocalMachine, Settings::ProductKey(), name);
    }
    void setProduct(const QString& name, const QString& value)
    {
        ctx.registry.setString(platform::RegRoot::LocalMachine, Settings::ProductKey(), name, value);
    }
    void setPref(const QString& name, const QString& value)
    {
        ctx.registry.setString(platform::RegRoot::LocalMachine, Settings::PreferencesKey(), name, value);
    }
    // The raw bytes of the backing file, which lets a test show that nothing at all was written,
    // not just that chosen values are unchanged.
    QByteArray store() { return testsupport::readAll(ctx.registry.fileFor(platform::RegRoot::LocalMachine)); }
};

} // namespace

// Each case types a text and checks what the change handler leaves in the box. With type 0, "150"
// is cut to "100" and "-3" becomes "1"; with type 1, "5." loses its separator and "05" its leading
// zero.
TEST_F(Prefs, RecordAdvanceBoxKeepsItsTextANumber)
{
    struct Case {
        int type;
        QChar decimal;
        const char* typed;
        const char* shown;
        // Expected cursor position after a correction; -1 marks a text left as typed, where the
        // position is not checked.
        int caret;
    };
    const Case cases[] = {
        {0, '.', ".", "0.", 2},   {1, '.', ".", "0", 1},     {0, ',', ",", "0,", 2},   {0, '.', "", "1", 1},
        {0, '.', "150", "100", 3}, {0, '.', "99.5", "99.5", -1}, {1, '.', "5.", "5", 1}, {1, '.', "05", "5", 1},
        {0, '.', "-3", "1", 1},   {0, '.', "abc", "1", 1},   {1, ',', "2,5", "2,5", -1}, {0, '.', "100", "100", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1, typed \"%2\"").arg(c.type).arg(QString::fromLatin1(c.typed)).toStdString());
        // Replaces the separator set in SetUp before the dialog is built, so each case runs wholly
        // under its own.
        platform::Locale::setOverride(c.decimal, QStringLiteral("M/d/yyyy"));
        auto dlg = open();
        dlg->cmbRecordAdvance->setCurrentIndex(c.type);
        // Called directly because setting an index that is already current emits no signal. The
        // same holds for setText with an unchanged text further down.
        dlg->cmbRecordAdvance_Click();
        dlg->txtRecordAdvance->setText(QString::fromLatin1(c.typed));
        dlg->txtRecordAdvance_Change();
        EXPECT_EQ(dlg->txtRecordAdvance->text(), QString::fromLatin1(c.shown));
        if (c.caret >= 0) EXPECT_EQ(dlg->txtRecordAdvance->cursorPosition(), c.caret);
        // Uses isHidden, since this dialog is never shown and isVisible would be false for every
        // child.
        EXPECT_EQ(!dlg->lblPercent->isHidden(), c.type == 0);
    }
}

// Covers the path from typing to saving. "150" is already cut to "100" by the change handler, so
// OK stores 100, while "0" and "0." are refused for not being greater than 0.
TEST_F(Prefs, OkSavesAnAcceptableAdvanceAndRefusesTheRest)
{
    struct Case {
        int type;
        const char* typed;
        const char* stored; // nullptr: refused
    };
    const Case cases[] = {
        {0, "100", "100"}, {0, "150", "100"}, {0, "99.5", "99.5"}, {1, "3", "3"}, {0, "0", nullptr}, {1, "0", nullptr}, {0, "0.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Seeds known values that differ from the typed ones, so a refused OK can be recognised by
        // the 7 still being there.
        setProduct("RecordAdvanceValue", "7");
        setProduct("RecordAdvanceType", "1");
        // The fake dialogs are shared by all cases, so an earlier refusal would otherwise be
        // counted again.
        dialogs.messages.clear();
        auto dlg = open();
        // The dialog must be on screen, or the later isVisible checks could not tell a closed
        // dialog from one that stayed open.
        dlg->show();
        dlg->cmbRecordAdvance->setCurrentIndex(c.type);
        dlg->cmbRecordAdvance_Click();
        dlg->txtRecordAdvance->setText(QString::fromLatin1(c.typed));
        dlg->txtRecordAdvance_Change();
        dlg->cmdOK_Click();
        if (c.stored) {
            EXPECT_EQ(product("RecordAdvanceValue"), QString::fromLatin1(c.stored));
            EXPECT_EQ(product("RecordAdvanceType"), QString::number(c.type));
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_FALSE(dlg->isVisible());
        } else {
            EXPECT_EQ(product("RecordAdvanceValue"), "7");
            EXPECT_EQ(product("RecordAdvanceType"), "1");
            // An assertion that stops the test, because the next line indexes the first message.
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, "Enter a number greater than 0");
            EXPECT_TRUE(dlg->isVisible());
            // A refusal brings the user back to the offending field: its tab comes to the front
            // and the whole text is selected, ready to be typed over.
            EXPECT_EQ(dlg->TabStrip1->currentIndex(), 3);
            EXPECT_TRUE(dlg->frameMisc->isVisibleTo(dlg.get()));
            EXPECT_EQ(dlg->txtRecordAdvance->selectedText(), dlg->txtRecordAdvance->text());
        }
    }
}

TEST_F(Prefs, ControlsShowTheSettingsAndOkWritesThemBack)
{
    setPref("ShowGrid", "1");
    setPref("SnapToGrid", "0");
    setPref("ShowRulers", "0");
    setPref("ShowToolbar", "1");
    setPref("AutoCheckUpdates", "0");
    setPref("Purge Printers", "1");
    setPref("DocPerPage", "1");
    setPref("GridSize", "0.25");
    setPref("Current Country", "Europe");
    settings().SetLanguage(2);
    // The stored language and the one in the context agree, so OK sees no language change. That is
    // why the exact call list at the end has no set_language entry.
    ctx.Language = 2;
    auto dlg = open();
    EXPECT_TRUE(dlg->chkShowGrid->isChecked());
    EXPECT_FALSE(dlg->chkSnapToGrid->isChecked());
    EXPECT_FALSE(dlg->chkShowRulers->isChecked());
    EXPECT_TRUE(dlg->chkToolbar->isChecked());
    EXPECT_FALSE(dlg->chkUpdates->isChecked());
    EXPECT_TRUE(dlg->checkPurgePrinter->isChecked());
    EXPECT_TRUE(dlg->chkOneDocPerPage->isChecked());
    // One slider step stands for 0.05 here: 0.25 gives position 5, and position 10 is saved below
    // as 0.5.
    EXPECT_EQ(dlg->sliderGridSize->value(), 5);
    EXPECT_EQ(dlg->lblGridSize->text(), "0.25");
    EXPECT_TRUE(dlg->optGerman->isChecked());
    EXPECT_EQ(dlg->cmbCountry->currentText(), "Europe");
    EXPECT_EQ(dlg->windowTitle(), "Einstellungen");
    EXPECT_EQ(dlg->lblUnits->text(), "Zoll");
    EXPECT_EQ(dlg->TabStrip1->currentIndex(), 0);
    EXPECT_TRUE(dlg->frameDisplay->isVisibleTo(dlg.get()));
    EXPECT_FALSE(dlg->frameMisc->isVisibleTo(dlg.get()));

    dlg->chkSnapToGrid->setChecked(true);
    dlg->chkShowRulers->setChecked(true);
    dlg->chkToolbar->setChecked(false);
    dlg->chkUpdates->setChecked(true);
    dlg->checkPurgePrinter->setChecked(false);
    dlg->chkOneDocPerPage->setChecked(false);
    dlg->sliderGridSize->setValue(10);
    dlg->TabStrip1->setCurrentIndex(2);
    EXPECT_TRUE(dlg->FramePath->isVisibleTo(dlg.get()));
    // The tab pages are separate frames laid over one another, so switching tabs must also bring
    // the frame to the common position.
    EXPECT_EQ(dlg->FramePath->pos(), dlg->frameDisplay->pos());
    dlg->txtSavePath->setText(" /jobs ");
    dlg->txtDatabasePath->setText("/data");
    dlg->txtImagePath->setText("");
    dlg->cmdOK_Click();
    EXPECT_EQ(pref("SnapToGrid"), "1");
    EXPECT_EQ(pref("ShowRulers"), "1");
    EXPECT_EQ(pref("ShowToolbar"), "0");
    EXPECT_EQ(pref("AutoCheckUpdates"), "1");
    EXPECT_EQ(pref("Purge Printers"), "0");
    EXPECT_EQ(pref("DocPerPage"), "0");
    EXPECT_EQ(pref("GridSize"), "0.5");
    // Path texts are stored exactly as typed, with the surrounding spaces kept and an empty path
    // allowed.
    EXPECT_EQ(product("SavePath"), " /jobs ");
    EXPECT_EQ(product("DBPath"), "/data");
    EXPECT_EQ(product("ImagePath"), "");
    // The grid box was left checked, hence DrawGrid and not clearGrid. The whole list is compared,
    // so the order counts as well.
    EXPECT_EQ(calls, QStringList({"DrawGrid", "rulers=1", "Toolbar1.Visible=0"}));
}

TEST_F(Prefs, CancelWritesNothingButTheCountryAndTheDefinition)
{
    QDir(programDir.path()).mkdir("printers");
    ASSERT_TRUE(testsupport::writeAll(programDir.path() + "/printers/Wide.DEF", "[x]\r\n"));
    for (const char* name : {"SavePath", "DBPath", "ImagePath"}) settings().SavePathSetting(name, "/jobs");
    auto dlg = open();
    // Taken after opening, so that anything written while loading is not blamed on Cancel.
    const QByteArray afterLoad = store();
    // click() acts like a user and emits clicked, which setChecked does not, so click handlers
    // take part in this check.
    dlg->chkShowGrid->click();
    dlg->sliderGridSize->setValue(3);
    dlg->chkUpdates->click();
    dlg->optFrench->click();
    dlg->TabStrip1->setCurrentIndex(2);
    dlg->txtSavePath->setText("/elsewhere");
    dlg->cmdCancel_Click();
    EXPECT_EQ(store(), afterLoad);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(ctx.Language, 0);

    // Country and definition take effect when chosen, and Cancel keeps them.
    auto again = open();
    again->cmbCountry->setCurrentIndex(again->cmbCountry->findText("Germany"));
    again->cmbCountry_Click();
    again->TabStrip1->setCurrentIndex(1);
    // Wide.DEF is the one file in the folder, so row 0 is certain to be it.
    again->filePrinterDefs->setCurrentRow(0);
    again->cmdSelect_Click();
    again->cmdCancel_Click();
    EXPECT_EQ(pref("Current Country"), "Germany");
    EXPECT_EQ(pref("PrinterDef"), programDir.path() + "/printers/Wide.DEF");
    // The order matters: the tops are reset before the definition is read, and the envelope size
    // is applied after it.
    EXPECT_EQ(calls, QStringList({"Country=Germany", "postal=0", "clusterTops=0", "ReadDefFile(printers/Wide.DEF)",
                                  "ApplyEnvelopeSize(1)"}));
    // After a selection the label pads its fields with spaces; the text checked on a freshly
    // opened dialog in the next tests has no such padding.
    EXPECT_EQ(again->lblCurrentPrinter->text(),
              "Current Printer:       Generic\r\nHead Type:            Inkjet\r\nNumber of Heads:  2");
}

TEST_F(Prefs, CountryChoiceShowsOrHidesThePostalCommands)
{
    const std::pair<const char*, const char*> rows[] = {
        {"Germany", "postal=0"}, {"Europe", "postal=0"}, {"Canada", "postal=1"}, {"United States", "postal=1"}};
    for (const auto& [country, shown] : rows) {
        calls.clear();
        auto dlg = open();
        dlg->cmbCountry->setCurrentIndex(dlg->cmbCountry->findText(country));
        dlg->cmbCountry_Click();
        // The exact list shows that the country is passed on before the postal commands are
        // switched, and that nothing else is called.
        EXPECT_EQ(calls, QStringList({QStringLiteral("Country=") + country, shown}));
        EXPECT_EQ(settings().GetCountry(), country);
    }
}

TEST_F(Prefs, DefinitionListFindsDefFilesInAnyCase)
{
    ASSERT_TRUE(testsupport::writeAll(programDir.path() + "/generic.def", "x"));
    ASSERT_TRUE(testsupport::writeAll(programDir.path() + "/notes.txt", "x"));
    {   // No "printers" folder: the program folder itself.
        auto dlg = open();
        dlg->TabStrip1->setCurrentIndex(1);
        EXPECT_EQ(dlg->lblDirectory->text(), programDir.path());
        // notes.txt is in the same folder and must be left out of the list.
        ASSERT_EQ(dlg->filePrinterDefs->count(), 1);
        EXPECT_EQ(dlg->filePrinterDefs->item(0)->text(), "generic.def");
        EXPECT_EQ(dlg->lblCurrentPrinter->text(), "Current Printer:Generic\r\nHead Type:Inkjet\r\nNumber of Heads:2");
        // Nothing selected: Select does nothing.
        dlg->cmdSelect_Click();
        EXPECT_TRUE(calls.isEmpty());
    }
    QDir(programDir.path()).mkdir("printers");
    // Created out of order and with mixed case, so the expected list proves both the filter and
    // the sorting by name.
    for (const char* name : {"b.def", "A.DEF", "c.Def", "d.txt"})
        ASSERT_TRUE(testsupport::writeAll(programDir.path() + "/printers/" + name, "x"));
    auto dlg = open();
    dlg->TabStrip1->setCurrentIndex(1);
    EXPECT_EQ(dlg->lblDirectory->text(), programDir.path() + "/printers");
    QStringList listed;
    for (int i = 0; i < dlg->filePrinterDefs->count(); ++i) listed << dlg->filePrinterDefs->item(i)->text();
    EXPECT_EQ(listed, QStringList({"A.DEF", "b.def", "c.Def"}));
    // A double-click selects as the button does.
    dlg->filePrinterDefs->setCurrentRow(1);
    // Emits the signal by hand, so no shown window or real mouse is needed. Row 1 is b.def in the
    // sorted list.
    emit dlg->filePrinterDefs->itemDoubleClicked(dlg->filePrinterDefs->item(1));
    EXPECT_TRUE(calls.contains("ReadDefFile(printers/b.def)"));
}

TEST_F(Prefs, LanguagePreviewAndCommit)
{
    auto dlg = open();
    dlg->TabStrip1->setCurrentIndex(1); // a folder is listed
    dlg->optFrench->click();
    EXPECT_EQ(dlg->windowTitle(), "Préférences");
    EXPECT_EQ(dlg->lblUnits->text(), "pouces");
    // Re-captioning must leave this label alone, as it holds a folder path and not a translatable
    // caption.
    EXPECT_EQ(dlg->lblDirectory->text(), programDir.path());
    // Choosing a language changes just this dialog's captions; the context keeps 0 until OK
    // commits the choice.
    EXPECT_EQ(ctx.Language, 0);
    dlg->optEnglish->click();
    EXPECT_EQ(dlg->windowTitle(), "Preferences");
    dlg->cmdCancel_Click();
    EXPECT_EQ(settings().GetLanguageNumber(), 0);
    EXPECT_TRUE(calls.isEmpty());

    // The stored language chosen again: nothing is re-captioned.
    auto same = open();
    same->cmdOK_Click();
    EXPECT_FALSE(calls.contains("main.set_language"));
    EXPECT_FALSE(calls.contains("doc.set_language"));

    // The previous OK logged its own calls, so the log is emptied before looking for the language
    // callbacks.
    calls.clear();
    auto german = open();
    german->optGerman->click();
    german->cmdOK_Click();
    EXPECT_EQ(settings().GetLanguageNumber(), 2);
    EXPECT_EQ(ctx.Language, 2);
    EXPECT_TRUE(calls.contains("main.set_language"));
    EXPECT_TRUE(calls.contains("doc.set_language"));
}

TEST_F(Prefs, GridControls)
{
    {   // Millimetres: the label shows the spacing the canvas draws; GridSize keeps its own scale.
        // Set before opening, since the dialog takes its unit caption from the context. Position
        // 10 then shows "5" but is still stored as 0.5, so label and stored value differ by a
        // factor of ten.
        ctx.UnitScaleMode = 6;
        auto dlg = open();
        EXPECT_EQ(dlg->lblUnits->text(), "millimeters");
        dlg->sliderGridSize->setValue(10);
        EXPECT_EQ(dlg->lblGridSize->text(), "5");
        dlg->cmdOK_Click();
        EXPECT_EQ(pref("GridSize"), "0.5");
    }
    {   // Unchecking the grid disables its controls; OK erases the grid.
        ctx.UnitScaleMode = 7;
        calls.clear();
        auto dlg = open();
        EXPECT_EQ(dlg->lblUnits->text(), "centimeters");
        dlg->chkShowGrid->click();
        // The casts give the differing widget pointers one common type, which the braced list
        // needs for its element type to be deduced.
        for (QWidget* w : {static_cast<QWidget*>(dlg->sliderGridSize), static_cast<QWidget*>(dlg->Label1),
                           static_cast<QWidget*>(dlg->lblUnits), static_cast<QWidget*>(dlg->lblGridSize),
                           static_cast<QWidget*>(dlg->chkSnapToGrid)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        dlg->cmdOK_Click();
        EXPECT_TRUE(calls.contains("clearGrid"));
        EXPECT_FALSE(calls.contains("DrawGrid"));
        EXPECT_EQ(pref("ShowGrid"), "0");
    }
    // A stored grid that is not off shows its controls enabled at load.
    setPref("ShowGrid", "1");
    // The OK above stored "0" for the grid, so the value was set to "1" again before this dialog
    // loads it.
    auto dlg = open();
    EXPECT_TRUE(dlg->sliderGridSize->isEnabled());
}

TEST_F(Prefs, OneDocumentPerPageAsksOnlyForTheMouse)
{
    auto dlg = open();
    dlg->show();
    dlg->TabStrip1->setCurrentIndex(3);
    // Real mouse and key events follow, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    dialogs.messageAnswers = {platform::Msg::No};
    QTest::mouseClick(dlg->chkOneDocPerPage, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Preferences");
    EXPECT_EQ(dialogs.messages[0].buttonsAndIcon, 36);
    // Answering No takes the tick back, although the click itself had set it.
    EXPECT_FALSE(dlg->chkOneDocPerPage->isChecked());
    dialogs.messageAnswers = {platform::Msg::Yes};
    QTest::mouseClick(dlg->chkOneDocPerPage, Qt::LeftButton);
    EXPECT_TRUE(dlg->chkOneDocPerPage->isChecked());
    QTest::mouseClick(dlg->chkOneDocPerPage, Qt::LeftButton); // unchecking asks nothing
    // Still two messages in total, one for each click that set the tick.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    dlg->chkOneDocPerPage->setFocus();
    QTest::keyClick(dlg->chkOneDocPerPage, Qt::Key_Space);
    // The space bar sets the tick without a question, so the message count stays at two.
    EXPECT_TRUE(dlg->chkOneDocPerPage->isChecked());
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(Prefs, EveryCaptionHasItsOwnAltKey)
{
    auto dlg = open();
    QStringList keys;
    // Collects the letter after the first '&' of a caption, in lower case because Alt keys ignore
    // case. Captions without '&' are skipped.
    auto key = [&](const QString& text) {
        const int at = text.indexOf('&');
        if (at >= 0) keys << text.mid(at + 1, 1).toLower();
    };
    for (int i = 0; i < 4; ++i) key(dlg->TabStrip1->tabText(i));
    // The search is recursive and uses the common base class, so push buttons, check boxes and
    // radio buttons on every tab page are found. Tab texts are not buttons and are read separately
    // above.
    for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>()) key(b->text());
    for (QLabel* l : dlg->findChildren<QLabel*>()) key(l->text());
    // A lower bound, so that the uniqueness check cannot pass merely because few or no keys were
    // collected.
    EXPECT_GE(keys.size(), 19);
    QStringList unique = keys;
    unique.removeDuplicates();
    // Removing duplicates shortens the list if two captions share a letter; the message then
    // prints all the keys.
    EXPECT_EQ(unique.size(), keys.size()) << keys.join(',').toStdString();
}
