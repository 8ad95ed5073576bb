// The main window: its start-up against the stored settings, captions, toolbar and shortcuts, the job
// commands and recent files, opening the merge source, the unit/help/download/print commands and the
// two-step close.
#include "MainWindowTestSupport.h"

#include "designer/DesignMath.h"
#include "document/TextUnits.h"
#include "platform/AppInfo.h"

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using mainwintest::World;
using platform::Msg::Result;
namespace Msg = platform::Msg;

namespace {

// Dates are stored as text in the format of the locale. Expected values go through the same
// formatter, since a fixed pattern would fail on a machine with other regional settings.
QString shortDate(const QDate& d) { return platform::Locale::shortDate(d); }

// An action carries its own visible flag, so this works although most tests never show the window.
// The pointer is used at once, so the name must belong to an existing action.
bool visibleAction(frmMorvelant& w, const char* name) { return w.action(QString::fromLatin1(name))->isVisible(); }

} // namespace

// ---- start-up -------------------------------------------------------------------------------------

TEST(MainWindowLoad, RunsItsStepsInOrderOnAFreshInstallation)
{
    World world;
    world.load();
    frmMorvelant& w = world.w();
    // With nothing stored, the load falls back to generic.def in the program folder.
    const QString def = platform::AppInfo::programFolder() + QStringLiteral("/printers/generic.def");
    // The design window lays its page out when it first loads (1), then the unit command again (0).
    EXPECT_EQ(world.calls, (QStringList{QStringLiteral("ReadDefFile(") + def + QStringLiteral(")"),
                                        QStringLiteral("ApplyEnvelopeSize(1)"), QStringLiteral("ApplyEnvelopeSize(0)"),
                                        QStringLiteral("InitDesignDefaults"),
                                        QStringLiteral("NewDocument"), QStringLiteral("showCheckUpdates")}));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Morvelant"));
    // isHidden is used for widgets because isVisible also needs the parent window to be on screen,
    // which it is not in this test.
    EXPECT_FALSE(w.Toolbar1->isHidden());
    EXPECT_TRUE(w.action(QStringLiteral("mnuInch"))->isChecked());
    EXPECT_EQ(w.statusPanel(QStringLiteral("units")), QStringLiteral("IN"));
    EXPECT_EQ(w.statusPanel(QStringLiteral("dbstatus")), QStringLiteral("No Database"));
    QStringList panels;
    // The panels are told from other labels by their object name. The prefix StatusBar1_ is 11
    // characters long, so mid(11) leaves the bare key, and the comparison below fixes the order of
    // the panels too.
    for (QLabel* l : w.statusBar()->findChildren<QLabel*>())
        if (l->objectName().startsWith(QLatin1String("StatusBar1_"))) panels << l->objectName().mid(11);
    EXPECT_EQ(panels, (QStringList{"left", "top", "units", "dbstatus", "dbname"}));
    EXPECT_TRUE(world.state.DocumentState.DocumentOpen);
    EXPECT_TRUE(w.documentLoaded());
    const platform::AppVersion v = platform::AppInfo::version();
    // The load stores the running version as major.minor.revision, so the expected text is built
    // from the same version record.
    EXPECT_EQ(world.product(QStringLiteral("Version")), QStringLiteral("%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
    // The check counts as made on the day of the load, and this date is what stops a second one
    // that day.
    EXPECT_EQ(world.product(QStringLiteral("LastUpdateCheck")), shortDate(world.today));
    EXPECT_EQ(w.Country, QStringLiteral("Canada"));
    // Qt keeps override cursors on a stack, so a null result means that each wait cursor set
    // during the load was taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainWindowLoad, AppliesTheStoredSettings)
{
    // One stored preference and what the window must look like after a load with it. The check
    // gets the whole World, as the effects are spread over the main window, the design window, the
    // state and the settings.
    struct Case {
        const char* name;
        const char* value;
        std::function<void(World&)> check;
    };
    // The names and values are the texts as they stand in the settings; the Units rows in
    // particular rely on the exact capitals.
    const std::vector<Case> cases = {
        {"ShowToolbar", "0",
         [](World& world) {
             EXPECT_TRUE(world.w().Toolbar1->isHidden());
             // The status bar is checked as well, because the preference must hide the toolbar
             // alone.
             EXPECT_FALSE(world.w().statusBar()->isHidden());
         }},
        {"Units", "MILLIMETERS",
         [](World& world) {
             EXPECT_TRUE(world.w().action(QStringLiteral("mnuMillimeter"))->isChecked());
             EXPECT_FALSE(world.w().action(QStringLiteral("mnuInch"))->isChecked());
             // The unit modes are 5 for inches, 6 for millimetres and 7 for centimetres. The state
             // and the design window each hold the mode, and the two have to agree.
             EXPECT_EQ(world.state.UnitScaleMode, 6);
             EXPECT_EQ(world.doc().ScaleMode(), 6);
             EXPECT_EQ(world.doc().lblUnits->text(), QStringLiteral("mm"));
             EXPECT_EQ(world.w().statusPanel(QStringLiteral("units")), QStringLiteral("Millimeter"));
             // The load runs the unit command, which writes the setting back, so a known text must
             // come out as it went in.
             EXPECT_EQ(world.settings().GetUnits(), QStringLiteral("MILLIMETERS"));
         }},
        {"Units", "CENTIMETERS",
         [](World& world) {
             EXPECT_TRUE(world.w().action(QStringLiteral("mnuCentimeter"))->isChecked());
             EXPECT_EQ(world.state.UnitScaleMode, 7);
             EXPECT_EQ(world.doc().lblUnits->text(), QStringLiteral("cm"));
         }},
        // Anything but the three known texts starts in inches, and the unit command stores "INCHES".
        {"Units", "furlongs",
         [](World& world) {
             EXPECT_TRUE(world.w().action(QStringLiteral("mnuInch"))->isChecked());
             EXPECT_EQ(world.state.UnitScaleMode, 5);
             EXPECT_EQ(world.doc().lblUnits->text(), QStringLiteral("In."));
             // After this start the unknown text is gone from the settings, so the next load finds
             // a known unit.
             EXPECT_EQ(world.settings().GetUnits(), QStringLiteral("INCHES"));
         }},
        {"Current Country", "Europe",
         [](World& world) {
             frmMorvelant& w = world.w();
             // For Europe the barcode, indicia and permit commands go away, while text, graphics
             // and rotation stay. The toolbar buttons must follow the menu items.
             for (const char* hidden : {"mnuBarcodes", "mnuInsertIndicia", "mnuInsertPermit"})
                 EXPECT_FALSE(visibleAction(w, hidden)) << hidden;
             for (const char* shown : {"mnuAddRichTextBox", "mnuGraphic", "mnuRotateText"})
                 EXPECT_TRUE(visibleAction(w, shown)) << shown;
             EXPECT_FALSE(w.toolButton(QStringLiteral("permit"))->isVisible());
             EXPECT_FALSE(w.toolButton(QStringLiteral("barcode"))->isVisible());
             EXPECT_TRUE(w.toolButton(QStringLiteral("rotate"))->isVisible());
         }},
        {"Current Country", "United States",
         [](World& world) {
             // The United States gets the commands that Europe loses, which shows that the country
             // value decides and not merely the presence of one.
             for (const char* shown : {"mnuBarcodes", "mnuInsertIndicia", "mnuInsertPermit"})
                 EXPECT_TRUE(visibleAction(world.w(), shown)) << shown;
             EXPECT_TRUE(world.w().toolButton(QStringLiteral("barcode"))->isVisible());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // Each case has its own World, so a preference stored for one cannot leak into the next.
        World world;
        // The preference has to be stored before the load, because the load is what reads it.
        world.preference(QString::fromLatin1(c.name), QString::fromUtf8(c.value));
        world.load();
        c.check(world);
    }
}

TEST(MainWindowLoad, ChecksForUpdatesAtMostOncePerDay)
{
    // The stored switch, the age of the last check and whether a check is due. Both conditions
    // have to allow it: a switch set to 1 with a check made today gives none, and neither does a
    // switch set to 0 with an old date.
    struct Case {
        const char* autoCheck; // stored "AutoCheckUpdates"; nullptr for none
        int lastCheckDaysAgo;  // -1: never checked
        bool runs;
    };
    // A missing switch and an empty one both count as on. Any other text than 1 turns the check
    // off, even a 1 with a blank before it, so the value is compared without trimming.
    const Case cases[] = {
        {nullptr, -1, true}, {"1", -1, true}, {"1", 1, true}, {"1", 0, false}, {"0", 1, false}, {"0", -1, false},
        // Only the exact text "1" (or nothing) switches the check on.
        {"", -1, true}, {"yes", -1, false}, {"True", -1, false}, {" 1", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("AutoCheckUpdates=%1 last=%2").arg(c.autoCheck).arg(c.lastCheckDaysAgo).toStdString());
        World world;
        // For nullptr nothing is written, which keeps a missing value apart from an empty one.
        if (c.autoCheck) world.preference(QStringLiteral("AutoCheckUpdates"), QString::fromLatin1(c.autoCheck));
        // With -1 the date stays unset, as on a machine that has never checked. 0 stores today and
        // 1 stores yesterday.
        if (c.lastCheckDaysAgo >= 0)
            world.setPath(QStringLiteral("LastUpdateCheck"), shortDate(world.today.addDays(-c.lastCheckDaysAgo)));
        world.load();
        EXPECT_EQ(world.calls.count(QStringLiteral("showCheckUpdates")), c.runs ? 1 : 0);
        // The date is looked at only when a check ran; the other cases make no claim about it.
        if (c.runs) EXPECT_EQ(world.product(QStringLiteral("LastUpdateCheck")), shortDate(world.today));
    }
}

// Goes through the date that the first load wrote itself, where the table test above puts a date
// into the settings by hand.
TEST(MainWindowLoad, SecondStartOnTheSameDaySkipsTheUpdateCheck)
{
    World first;
    first.load();
    // Without a check in the first load, its absence in the second would prove nothing.
    ASSERT_EQ(first.calls.count(QStringLiteral("showCheckUpdates")), 1);
    // The same registry folder, a new window: the stored date is today's.
    first.window = std::make_unique<frmMorvelant>(first.state);
    // The journal is shared by both windows, so the entry of the first load has to go before the
    // second is counted.
    first.calls.clear();
    // The services belong to the window object, so the new window starts without the ones the
    // World had set. The general wiring comes first and the two test doubles after it, so that it
    // cannot replace them.
    connectProgramServices(*first.window, first.state);
    first.window->services.showCheckUpdates = [&] { first.calls << QStringLiteral("showCheckUpdates"); };
    // Both loads must see the same day; with the real clock a run across midnight would count as a
    // new day.
    first.window->services.today = [&] { return first.today; };
    first.load();
    EXPECT_EQ(first.calls.count(QStringLiteral("showCheckUpdates")), 0);
}

TEST(MainWindowLoad, AnErrorEndsTheRemainingStepsWithTheStartUpReport)
{
    World world;
    // The printer definition is the first step in the journal of a good load, so an error there
    // leaves all the later steps to be skipped.
    world.printing.onReadDefFile = [](const QString&) { throw VbError(53, QStringLiteral("File not found")); };
    world.load();
    ASSERT_EQ(world.dialogs.messages.size(), 1u);
    EXPECT_EQ(world.dialogs.messages[0].text,
              QStringLiteral("MRV:2011\nError number: 53\nError description: File not found"));
    EXPECT_EQ(world.dialogs.messages[0].title, QStringLiteral("Error"));
    // NewDocument comes late in the order of the load, so its absence shows that the steps after
    // the error did not run.
    EXPECT_FALSE(world.calls.contains(QStringLiteral("NewDocument")));
    // The way out through an error has to restore the cursor and enable the window as well, or the
    // user would be left with a program that takes no input.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(world.w().isEnabled());
}

// ---- captions --------------------------------------------------------------------------------------

TEST(MainWindowCaptions, FollowTheLanguage)
{
    // The captions as UTF-8 texts for one language number: 0 English, 1 French, 2 German.
    struct Case {
        qint16 language;
        const char* file;
        const char* barcodes;
        const char* millimeter;
        const char* about;
    };
    const Case cases[] = {
        {0, "File", "Barcodes", "Millimeter", "About Morvelant"},
        {1, "Fichier", "Code à Barres", "Millimètre", "A propos d'Morvelant"},
        {2, "Datei", "Barcodes", "Millimeter", "Ueber Morvelant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        World world(c.language);
        world.load();
        frmMorvelant& w = world.w();
        // The literals hold accented letters in UTF-8, so reading them with fromLatin1 would
        // garble rows such as the French one.
        EXPECT_EQ(w.action(QStringLiteral("mnuFile"))->text(), QString::fromUtf8(c.file));
        EXPECT_EQ(w.action(QStringLiteral("mnuBarcodes"))->text(), QString::fromUtf8(c.barcodes));
        EXPECT_EQ(w.action(QStringLiteral("mnuMillimeter"))->text(), QString::fromUtf8(c.millimeter));
        EXPECT_EQ(w.action(QStringLiteral("mnuHelpAbout"))->text(), QString::fromUtf8(c.about));
        // Items without a caption property keep their design caption in every language.
        EXPECT_EQ(w.action(QStringLiteral("mnuGoto"))->text(), QStringLiteral("Goto Record"));
        EXPECT_EQ(w.action(QStringLiteral("mnuPrintersetup"))->text(), QStringLiteral("Printer Setup"));
    }
}

TEST(MainWindowCaptions, ALanguageChangeReachesEveryMenuBarCaptionAndTooltip)
{
    World world;
    world.load();
    frmMorvelant& w = world.w();
    // Collects the menu bar captions and then the toolbar tooltips in their order on screen, so
    // that the same index means the same item in two snapshots. Separators have no tooltip worth
    // comparing and are left out.
    auto snapshot = [&w] {
        QStringList out;
        for (QAction* a : w.menuBar()->actions()) out << a->text();
        for (QAction* a : w.Toolbar1->actions())
            if (!a->isSeparator()) out << a->toolTip();
        return out;
    };
    const QStringList english = snapshot();
    // set_language takes the language from the state, so the state has to change first.
    world.state.Language = 1;
    w.set_language();
    const QStringList french = snapshot();
    // Equal sizes are asserted because the loop below uses one index for both lists.
    ASSERT_EQ(english.size(), french.size());
    // Every caption must differ between the two languages. A new item whose word is the same in
    // English and French would fail here although it is translated.
    for (int i = 0; i < english.size(); ++i) EXPECT_NE(english[i], french[i]) << english[i].toStdString();
    EXPECT_EQ(w.action(QStringLiteral("mnuUnits"))->text(), QStringLiteral("Unités"));
}

// ---- toolbar, menus, shortcuts ---------------------------------------------------------------------

TEST(MainWindowToolbar, HoldsTwelveKeyedButtonsAndTwoGaps)
{
    World world;
    world.load();
    QStringList layout;
    // A separator becomes a bar and a button its key, so a single comparison covers the order, the
    // keys and the position of the gaps.
    for (QAction* a : world.w().Toolbar1->actions()) layout << (a->isSeparator() ? QStringLiteral("|") : a->data().toString());
    EXPECT_EQ(layout, (QStringList{"new", "open", "save", "opendb", "print", "|", "text", "graphic", "barcode", "rotate",
                                   "permit", "help", "|", "template"}));
    EXPECT_EQ(world.w().toolButton(QStringLiteral("new"))->toolTip(), QStringLiteral("Create a New Job"));
    EXPECT_EQ(world.w().toolButton(QStringLiteral("permit"))->toolTip(), QStringLiteral("Insert a Permit"));
}

// Each button is reduced to a word in `ran`, the dialog it opens or the state it changes. This
// checks the way from key to command, not what the commands do.
TEST(MainWindowToolbar, DispatchesByKey)
{
    World world;
    QStringList ran;
    // These commands are looked up by name in a map of the services, so entries that only record
    // their name are enough to see which one a key picks.
    for (const char* name : {"mnuAddRichTextBox", "mnuGraphic", "mnuBarcodes", "mnuRotateText", "mnuInsertPermit"})
        world.w().services.commands.insert(QString::fromLatin1(name), [&ran, name] { ran << QString::fromLatin1(name); });
    world.printing.runAvailable = true;
    world.printing.onStartPrint = [&ran] { ran << QStringLiteral("startPrint"); };
    // The print command asks for a configured printer first and would otherwise show a message
    // instead of starting the run.
    world.printing.printers = true;
    world.printing.journal = nullptr; // the print button's effect is checked through `ran`
    world.w().services.showHelp = [&ran](const QString& file) { ran << QStringLiteral("help ") + QFileInfo(file).fileName(); };
    ASSERT_TRUE(mainwintest::writeText(world.programDir.path() + QStringLiteral("/Help.chm"), "x"));
    world.load();
    // The load has written its own steps to the journal, and the check of the new button below
    // expects a single entry.
    world.calls.clear();
    struct Case {
        const char* key;
        QString effect;
    };
    const Case cases[] = {
        {"text", "mnuAddRichTextBox"}, {"graphic", "mnuGraphic"}, {"barcode", "mnuBarcodes"},
        {"rotate", "mnuRotateText"},   {"permit", "mnuInsertPermit"}, {"print", "startPrint"},
        {"help", "help Help.chm"},
    };
    for (const Case& c : cases) {
        // Cleared for each key, so that a button which runs two commands fails as well as one
        // which runs the wrong one.
        ran.clear();
        world.w().Toolbar1_ButtonClick(QString::fromLatin1(c.key));
        EXPECT_EQ(ran, QStringList{c.effect}) << c.key;
    }
    // The file commands show their dialogs, titled as the menu commands title them.
    for (const char* key : {"open", "opendb", "save"}) {
        // Queues one cancelled answer for the dialog that the click opens, so nothing is read or
        // written and only the request remains to be checked.
        world.cancelDialog();
        world.w().Toolbar1_ButtonClick(QString::fromLatin1(key));
    }
    // The requests stand in the order of the clicks: open, opendb, save.
    ASSERT_EQ(world.dialogs.fileRequests.size(), 3u);
    EXPECT_EQ(world.dialogs.fileRequests[0].title, QStringLiteral("Open Job"));
    EXPECT_EQ(world.dialogs.fileRequests[1].title, QStringLiteral("Import Database"));
    EXPECT_EQ(world.dialogs.fileRequests[2].title, QStringLiteral("Save"));
    world.w().Toolbar1_ButtonClick(QStringLiteral("new"));
    EXPECT_EQ(world.calls, QStringList{QStringLiteral("NewDocument")});
    // Turned off first, so that the true below can only come from the button.
    world.state.DocumentState.TemplateMode = false;
    world.w().Toolbar1_ButtonClick(QStringLiteral("template"));
    EXPECT_TRUE(world.state.DocumentState.TemplateMode);
    ran.clear();
    // No toolbar button has the key indicia, although a menu command for it exists. An unknown key
    // must do nothing.
    world.w().Toolbar1_ButtonClick(QStringLiteral("indicia"));
    EXPECT_TRUE(ran.isEmpty());
}

TEST(MainWindowMenus, CarryTheirShortcuts)
{
    World world;
    // No load is needed for this test, so the shortcuts are in place once the window is built.
    const std::pair<const char*, QKeySequence> table[] = {
        {"mnuFileClose", QKeySequence(QStringLiteral("Ctrl+N"))},     {"mnuOpenJob", QKeySequence(QStringLiteral("Ctrl+O"))},
        {"mnuSaveJob", QKeySequence(QStringLiteral("Ctrl+S"))},       {"mnuFileSaveAs", QKeySequence(QStringLiteral("Ctrl+A"))},
        {"mnuFileOpen", QKeySequence(QStringLiteral("Ctrl+D"))},      {"mnuFilePrint", QKeySequence(QStringLiteral("Ctrl+P"))},
        {"mnuFileExit", QKeySequence(QStringLiteral("Ctrl+X"))},      {"mnuAddRichTextBox", QKeySequence(QStringLiteral("Ctrl+T"))},
        {"mnuGraphic", QKeySequence(QStringLiteral("Ctrl+G"))},       {"mnuBarcodes", QKeySequence(QStringLiteral("Ctrl+B"))},
        {"mnuRotateText", QKeySequence(QStringLiteral("Ctrl+R"))},    {"mnuInsertIndicia", QKeySequence(QStringLiteral("Ctrl+I"))},
        {"mnuInsertPermit", QKeySequence(QStringLiteral("Ctrl+U"))},  {"mnuViewDocument", QKeySequence(QStringLiteral("Ctrl+W"))},
        {"mnuViewDatabase", QKeySequence(QStringLiteral("Ctrl+V"))},  {"mnuSearch2", QKeySequence(QStringLiteral("F3"))},
        {"mnuGoto", QKeySequence(QStringLiteral("F5"))},
    };
    for (const auto& [name, keys] : table) EXPECT_EQ(world.w().action(QString::fromLatin1(name))->shortcut(), keys) << name;
    // An item may have a shortcut and still be hidden: mnuViewDocument is in the table above with
    // Ctrl+W and in this list too.
    for (const char* hidden : {"mnuPrintersetup", "mnuViewDocument", "mnuCreateEnvelope", "mnuTextTemplate"})
        EXPECT_FALSE(world.w().action(QString::fromLatin1(hidden))->isVisible()) << hidden;
}

// Ctrl+A means Save As for the window and Select All for a text box. The one with the focus has to
// win, or a user who selects text would get a file dialog.
TEST(MainWindowMenus, EditingKeysInsideATextBoxStayWithTheTextBox)
{
    World world;
    world.load();
    frmMorvelant& w = world.w();
    int saveAs = 0;
    // Counting the signal catches the shortcut itself, whatever the command does afterwards.
    QObject::connect(w.action(QStringLiteral("mnuFileSaveAs")), &QAction::triggered, [&saveAs] { ++saveAs; });
    world.addTextBox(0);
    RichTextBox* box = world.doc().rtBox(0);
    box->setPlainText(QStringLiteral("Jane Doe"));
    w.show();
    QApplication::setActiveWindow(&w);
    // Shortcuts and focus depend on an active window, so the test stops here if the platform does
    // not activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(saveAs, 0);
    // The selection proves that the box handled the key; a count of zero alone would also fit a
    // key that got lost.
    EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("Jane Doe"));
    // Outside a text box the same key is Save As.
    world.cancelDialog();
    // The same key goes to the drawing page, which does not edit text, so this time it reaches the
    // window's shortcut.
    world.doc().Picture1->setFocus();
    QTest::keyClick(world.doc().Picture1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(saveAs, 1);
    w.hide();
}

TEST(MainWindowMenus, CommandsOfMissingSubsystemsStayDisabled)
{
    World world;
    world.load();
    frmMorvelant& w = world.w();
    // In this World no print run is available after a plain load, so the print and size commands
    // have nothing behind them and must be greyed out.
    for (const char* off : {"mnuFilePrint", "mnuSelectSize"})
        EXPECT_FALSE(w.action(QString::fromLatin1(off))->isEnabled()) << off;
    // The toolbar button shares the state of the menu command; an enabled button would lead to a
    // command that cannot run.
    EXPECT_FALSE(w.toolButton(QStringLiteral("print"))->isEnabled());
    for (const char* on : {"mnuFileClose", "mnuOpenJob", "mnuSaveJob", "mnuFileSaveAs", "mnuFileOpen", "mnuViewDatabase",
                           "mnuSearch2", "mnuGoto", "mnuInch", "mnuDownload", "mnuHelpAbout", "mnuPreferences", "mnuHelpHelp",
                           "mnuLayoutProperties"})
        EXPECT_TRUE(w.action(QString::fromLatin1(on))->isEnabled()) << on;
    // The print run becomes available only after the load, so the states have to be worked out
    // again by updateCommandStates before they are checked.
    world.printing.runAvailable = true;
    w.services.showPreferences = [] {};
    w.updateCommandStates();
    EXPECT_TRUE(w.action(QStringLiteral("mnuFilePrint"))->isEnabled());
    EXPECT_TRUE(w.toolButton(QStringLiteral("print"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("mnuPreferences"))->isEnabled());
}

// ---- job commands ----------------------------------------------------------------------------------

TEST(JobCommands, SaveAsProposesTheFirstFreeTemplateName)
{
    World world;
    world.load();
    world.cancelDialog();
    // False tells the caller that nothing was saved, which matters to commands that save before
    // they go on.
    EXPECT_FALSE(world.w().mnuFileSaveAs_Click());
    // With Template1.mvl on disk, the next proposal has to count on to Template2. The search looks
    // at the files in the save folder and not at the names proposed before.
    ASSERT_TRUE(mainwintest::writeText(world.savePath(QStringLiteral("Template1.mvl")), "old"));
    world.cancelDialog();
    world.w().mnuFileSaveAs_Click();
    ASSERT_EQ(world.dialogs.fileRequests.size(), 2u);
    const auto& first = world.dialogs.fileRequests[0];
    EXPECT_EQ(first.defaultName, QStringLiteral("Template1.mvl"));
    EXPECT_EQ(first.title, QStringLiteral("Save As"));
    // The filter is a list of label and pattern pairs divided by bars, with one more bar at the
    // end.
    EXPECT_EQ(first.filter, QStringLiteral("Morvelant Save File (*.mvl)|*.mvl|"));
    // Both paths are cleaned before the comparison, so a trailing slash or doubled separator makes
    // no difference.
    EXPECT_EQ(QDir::cleanPath(first.initialFolder), QDir::cleanPath(world.saveDir.path()));
    EXPECT_EQ(world.dialogs.fileRequests[1].defaultName, QStringLiteral("Template2.mvl"));
    EXPECT_TRUE(world.dialogs.messages.empty()); // Cancel is silent
}

TEST(JobCommands, SaveAsTitleIsFrenchOnlyInFrench)
{
    // German has no title of its own here and gets the English one, so only language 1 differs.
    for (qint16 language : {0, 1, 2}) {
        World world(language);
        world.cancelDialog();
        world.w().mnuFileSaveAs_Click();
        ASSERT_EQ(world.dialogs.fileRequests.size(), 1u);
        EXPECT_EQ(world.dialogs.fileRequests[0].title,
                  language == 1 ? QStringLiteral("Enregistrer sous") : QStringLiteral("Save As"));
    }
}

TEST(JobCommands, SaveAsAppendsTheExtensionUnlessTheNameEndsInLowerCaseMvl)
{
    // The typed name and the name on disk. Only a lower-case .mvl counts as the extension: JOB.MVL
    // becomes JOB.MVL.mvl, and run.2026 keeps its own ending and gets the new one after it. Open
    // Job is just as strict about capitals, so a saved name can be opened again.
    const std::pair<const char*, const char*> cases[] = {
        {"letters", "letters.mvl"},
        {"letters.mvl", "letters.mvl"},
        {"JOB.MVL", "JOB.MVL.mvl"},
        {"run.2026", "run.2026.mvl"},
    };
    for (const auto& [typed, saved] : cases) {
        World world;
        world.load();
        world.addTextBox(0);
        EXPECT_TRUE(world.saveAs(world.savePath(QString::fromLatin1(typed)))) << typed;
        const QString path = world.savePath(QString::fromLatin1(saved));
        EXPECT_TRUE(QFileInfo::exists(path)) << saved;
        // A successful save takes the full name over in three places: the state, the caption and
        // the head of the recent files. All three use the name with the extension added, not the
        // one typed.
        EXPECT_EQ(world.state.DocumentState.JobFileName, path);
        EXPECT_EQ(world.w().windowTitle(), path + QStringLiteral(" - Morvelant"));
        EXPECT_EQ(world.settings().GetRecentFile(QStringLiteral("File0")), path);
        EXPECT_TRUE(world.dialogs.messages.empty());
    }
}

TEST(JobCommands, OverwriteQuestionNoKeepsEverything)
{
    World world;
    world.load();
    const QString path = world.savePath(QStringLiteral("mailing.mvl"));
    ASSERT_TRUE(mainwintest::writeText(path, "old job"));
    world.addTextBox(0);
    // The file choice and the answer to the question wait in separate queues. The command takes
    // the choice first and asks only when the chosen file exists.
    world.choose(path);
    world.dialogs.messageAnswers.push_back(Msg::No);
    EXPECT_FALSE(world.w().mnuFileSaveAs_Click());
    ASSERT_EQ(world.dialogs.messages.size(), 1u);
    EXPECT_EQ(world.dialogs.messages[0].text, QStringLiteral("This file already exists, OK to overwrite?"));
    EXPECT_EQ(world.dialogs.messages[0].buttonsAndIcon, Msg::YesNo);
    EXPECT_EQ(world.dialogs.messages[0].title, QStringLiteral("Save Job"));
    // No must leave the bytes on disk as they were, so the question has to come before the file is
    // opened for writing.
    EXPECT_EQ(testsupport::readAll(path), QByteArray("old job"));
    // The name and the caption are also untouched, or a later plain Save would go to the file the
    // user has just refused to overwrite.
    EXPECT_TRUE(world.state.DocumentState.JobFileName.isEmpty());
    EXPECT_EQ(world.w().windowTitle(), QStringLiteral("Morvelant"));

    world.choose(path);
    world.dialogs.messageAnswers.push_back(Msg::Yes);
    EXPECT_TRUE(world.w().mnuFileSaveAs_Click());
    // A saved job begins with its quoted column header, so this shows that the old text was
    // replaced.
    EXPECT_TRUE(testsupport::readAll(path).startsWith("\"CONTROL_TYPE\""));
    EXPECT_EQ(world.state.DocumentState.JobFileName, path);
}

TEST(JobCommands, AFailingSaveKeepsTheOldFileAndTheState)
{
    World world;
    world.load();
    const QString path = world.savePath(QStringLiteral("mailing.mvl"));
    ASSERT_TRUE(mainwintest::writeText(path, "old job"));
    // Puts the program in the state of an opened job without a real save: the name, the caption
    // and the recent entry are set by hand and the file holds a text that is easy to recognise.
    world.state.DocumentState.JobFileName = path;
    world.w().setCaption(path + QStringLiteral(" - Morvelant"));
    world.settings().AddRecentFile(path);
    int attempts = 0;
    // A writer that fails part-way, as a full disk would: it reports and leaves the target alone.
    world.w().services.SaveJob = [&attempts](const QString&) {
        ++attempts;
        return false;
    };
    EXPECT_FALSE(world.w().mnuSaveJob_Click());
    // One attempt only: a failing save is not repeated, and it does not turn into a Save As.
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(testsupport::readAll(path), QByteArray("old job"));

    // Save As to another name: nothing of the failed name is taken over.
    const QString other = world.savePath(QStringLiteral("other.mvl"));
    EXPECT_FALSE(world.saveAs(other));
    // The new name is adopted only after the writer has reported success. Taking it earlier would
    // make the next Save write to a file that does not exist yet and drop the link to the good
    // one.
    EXPECT_EQ(world.state.DocumentState.JobFileName, path);
    EXPECT_EQ(world.w().windowTitle(), path + QStringLiteral(" - Morvelant"));
    EXPECT_EQ(world.settings().GetRecentFile(QStringLiteral("File0")), path);
    // The second slot is empty, so the failed name was not added and the old one was not entered
    // twice.
    EXPECT_TRUE(world.settings().GetRecentFile(QStringLiteral("File1")).isEmpty());
}

TEST(JobCommands, SaveAsIntoAMissingFolderChangesNothing)
{
    World world;
    world.load();
    world.addTextBox(0);
    // The folder gone does not exist and saving does not create it, so here the real writer fails,
    // not a test double.
    const QString path = world.savePath(QStringLiteral("gone/letters.mvl"));
    EXPECT_FALSE(world.saveAs(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    // The state, the caption and the recent list are the three things a good save changes, and
    // each is checked to be as it was after the load.
    EXPECT_TRUE(world.state.DocumentState.JobFileName.isEmpty());
    EXPECT_EQ(world.w().windowTitle(), QStringLiteral("Morvelant"));
    EXPECT_TRUE(world.settings().GetRecentFile(QStringLiteral("File0")).isEmpty());
    EXPECT_FALSE(world.dialogs.messages.empty()); // the writer said why
}

TEST(JobCommands, SaveJobWithoutANameAsksForOneTitledSave)
{
    World world;
    world.load();
    world.cancelDialog();
    // The job has no name yet, so Save goes on to the file dialog. It returns false after the
    // cancel, as Save As does.
    EXPECT_FALSE(world.w().mnuSaveJob_Click());
    // The title is the difference to Save As: the user pressed Save and the dialog says so.
    ASSERT_EQ(world.dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(world.dialogs.fileRequests[0].title, QStringLiteral("Save"));
}

TEST(JobCommands, OpenJobRefusesACapitalExtensionAndKeepsTheDesign)
{
    World world;
    world.load();
    world.addTextBox(0);
    const QString path = world.savePath(QStringLiteral("JOB.MVL"));
    ASSERT_TRUE(mainwintest::writeText(path, "x"));
    // Cleared so that the empty journal below means that no new document was begun by this
    // command.
    world.calls.clear();
    world.dialogs.messageAnswers.push_back(Msg::Yes); // "Are you sure you want to Open a job?"
    world.choose(path);
    world.w().mnuOpenJob_Click();
    // The question comes before the file dialog, and the refusal follows from the ending of the
    // name alone; the contents of the file play no part.
    ASSERT_EQ(world.dialogs.messages.size(), 2u);
    EXPECT_EQ(world.dialogs.messages[0].text, QStringLiteral("Are you sure you want to Open a job?\n"));
    EXPECT_EQ(world.dialogs.messages[0].buttonsAndIcon, Msg::YesNo | Msg::Question);
    EXPECT_EQ(world.dialogs.messages[1].text, QStringLiteral("This is not a valid job file.\r\n") + path);
    EXPECT_EQ(world.dialogs.messages[1].title, QStringLiteral("Invalid Selection"));
    // The design is cleared only for a file that is accepted, so the text box added above is still
    // there.
    EXPECT_TRUE(world.calls.isEmpty());
    EXPECT_TRUE(world.doc().isObjectVisible(ControlKind::rtBox, 0));
}

TEST(JobCommands, SavedJobOpensAgainAndHeadsTheRecentList)
{
    World world;
    world.load();
    // Box 3 is used instead of box 0 so that the check after opening can tell a restored number
    // from a box that merely landed in the first slot.
    world.addTextBox(3);
    const QString path = world.savePath(QStringLiteral("letters.mvl"));
    ASSERT_TRUE(world.saveAs(path));
    // Pushes the saved job off the head of the list. Without this, File0 would hold its path in
    // any case and the check below would not show that opening moves it up.
    world.settings().AddRecentFile(world.savePath(QStringLiteral("older.mvl")));

    world.dialogs.messageAnswers.push_back(Msg::No);
    world.w().mnuOpenJob_Click(); // No to the question ends the command
    // The one request is from the save above; after No the command does not get as far as its
    // dialog.
    EXPECT_TRUE(world.dialogs.fileRequests.size() == 1u);

    world.dialogs.messageAnswers.push_back(Msg::Yes);
    world.choose(path);
    world.w().mnuOpenJob_Click();
    EXPECT_TRUE(world.doc().isObjectVisible(ControlKind::rtBox, 3));
    // Only the box that was saved comes back, under its own number.
    EXPECT_FALSE(world.doc().isObjectVisible(ControlKind::rtBox, 0));
    EXPECT_EQ(world.state.DocumentState.JobFileName, path);
    EXPECT_EQ(world.w().windowTitle(), path + QStringLiteral(" - Morvelant"));
    EXPECT_EQ(world.settings().GetRecentFile(QStringLiteral("File0")), path);
    // An opened job starts in template mode, where the fields show their names and not the data.
    EXPECT_TRUE(world.state.DocumentState.TemplateMode);
    EXPECT_FALSE(world.doc().isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A job that cannot be read changes nothing: the design, its name and its caption stay, and the next
// save writes the design over its own job, never an empty one.
TEST(JobCommands, AJobThatCannotBeReadLeavesTheDesignItsNameAndCaption)
{
    // Three kinds of damage: a file without the header, a value that is no number after a record
    // that is valid, and a record that ends inside its quotes. The second shows why a job must be
    // read completely before it is applied: a reader that worked record by record would have
    // changed box 0 by the time it met the bad height.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"no job file", "this is no job file\r\n"},
        {"a bad value",
         "\"CONTROL_TYPE\",\"CONTROL_NUM\",\"UNIT_NUM\",\"CONTROL_MEMBER\",\"VALUE\"\r\n"
         "\"TEXTBOX\",\"0\",\"-1\",\"ACTIVE\",\"True\"\r\n"
         "\"TEXTBOX\",\"0\",\"-1\",\"HEIGHT\",\"banana\"\r\n"},
        {"cut short",
         "\"CONTROL_TYPE\",\"CONTROL_NUM\",\"UNIT_NUM\",\"CONTROL_MEMBER\",\"VALUE\"\r\n"
         "\"TEXTBOX\",\"0\",\"-1\",\"ACTIVE\",\"Tr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.load();
        world.addTextBox(0);
        const QString good = world.savePath(QStringLiteral("good.mvl"));
        // A real save gives the design a name, a caption and a recent entry, which the failed
        // opening must then leave alone.
        ASSERT_TRUE(world.saveAs(good));
        const QString broken = world.savePath(QStringLiteral("broken.mvl"));
        ASSERT_TRUE(mainwintest::writeText(broken, c.bytes));
        world.calls.clear();
        world.dialogs.messageAnswers.push_back(Msg::Yes);
        world.choose(broken);
        world.w().mnuOpenJob_Click();
        ASSERT_EQ(world.dialogs.messages.size(), 2u); // the question, then why the job was refused
        // The message has to name the broken file and not the open job.
        EXPECT_TRUE(world.dialogs.lastMessage().contains(broken)) << world.dialogs.lastMessage().toStdString();
        // NewDocument would clear the design, so it may run only once the new job has been read
        // without an error.
        EXPECT_FALSE(world.calls.contains(QStringLiteral("NewDocument")));
        EXPECT_TRUE(world.doc().isObjectVisible(ControlKind::rtBox, 0));
        EXPECT_EQ(world.state.DocumentState.JobFileName, good);
        EXPECT_EQ(world.w().windowTitle(), good + QStringLiteral(" - Morvelant"));
        EXPECT_EQ(world.settings().GetRecentFile(QStringLiteral("File0")), good);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // Saving now goes to good.mvl without a dialog, because the name was kept.
        ASSERT_TRUE(world.w().mnuSaveJob_Click());
        QFile saved(good);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // The record of the active text box is looked for in the file, since an emptied design
        // would also be saved with success.
        EXPECT_TRUE(saved.readAll().contains("\"TEXTBOX\",\"0\",\"-1\",\"ACTIVE\",\"True\""));
    }
}

// Open Job, Save As and Import start where the user's files are: the folder the settings or the current
// job name, else the one last used for that kind of file, else the documents folder; never the program's.
TEST(FileDialogs, StartWhereTheUserKeepsFiles)
{
    // With no candidate folders the helper returns the documents folder, so the test takes its
    // expectation from the machine it runs on.
    const QString documents = designmath::dialogStartFolder({}, {});
    ASSERT_FALSE(documents.isEmpty());
    struct Case {
        const char* what;
        bool storedIsProgram; // the settings hold the program's folder, as they do until the user picks one
        bool jobOpen;         // a job was saved under jobs/
        bool usedBefore;      // a job and a data file were chosen earlier in this run, under used/
        QString job, data;    // expected start folders, relative to the test folder ("" = documents)
    } cases[] = {
        {"stored folders", false, false, false, "", ""},
        {"program folder stored", true, false, false, "=docs", "=docs"},
        {"program folder, a job named", true, true, false, "jobs", "=docs"},
        {"program folder, used before", true, false, true, "used", "used"},
        {"stored folder wins over the last used", false, false, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.load();
        const QString base = world.saveDir.path();
        // Both folders exist in every case, so a start folder that is passed over was not passed
        // over for being missing.
        QDir(base).mkpath(QStringLiteral("jobs"));
        QDir(base).mkpath(QStringLiteral("used"));
        if (c.storedIsProgram) {
            // The program's own folder counts as not set by the user, which sends the dialogs on
            // to the next candidate in the order.
            world.setPath(QStringLiteral("SavePath"), world.programDir.path());
            world.setPath(QStringLiteral("DBPath"), world.programDir.path());
        }
        // The folder of the open job comes before the documents folder. It helps only the job
        // dialogs; the import in this case still expects the documents folder.
        if (c.jobOpen) ASSERT_TRUE(world.saveAs(base + QStringLiteral("/jobs/a.mvl")));
        if (c.usedBefore) {
            world.choose(base + QStringLiteral("/used/x.txt"));
            world.w().mnuOpenJob_Click(); // refused for its ending, but the folder was chosen
            // An empty path makes openDB ask with its file dialog. The choice is made only for its
            // folder, which the next import has to remember.
            QString none;
            bool header = false;
            world.choose(base + QStringLiteral("/used/x.zzz"));
            world.w().openDB(none, header);
        }
        // Drops the requests made while setting up, so that indexes 0 to 2 below are the three
        // dialogs under test.
        world.dialogs.fileRequests.clear();
        world.cancelDialog();
        // The order is Open Job, Save As, Import. The first two share one start folder and the
        // third has its own.
        world.w().mnuOpenJob_Click();
        world.cancelDialog();
        world.w().mnuFileSaveAs_Click();
        world.cancelDialog();
        QString none;
        bool header = false;
        world.w().openDB(none, header);
        ASSERT_EQ(world.dialogs.fileRequests.size(), 3u);
        // The marker =docs stands for the documents folder. Any other entry is joined to the test
        // folder, and an empty one gives that folder itself once cleanPath has removed the slash.
        auto expected = [&](const QString& rel) {
            return rel == QLatin1String("=docs") ? documents : QDir::cleanPath(base + QLatin1Char('/') + rel);
        };
        EXPECT_EQ(QDir::cleanPath(world.dialogs.fileRequests[0].initialFolder), expected(c.job));
        EXPECT_EQ(QDir::cleanPath(world.dialogs.fileRequests[1].initialFolder), expected(c.job));
        EXPECT_EQ(QDir::cleanPath(world.dialogs.fileRequests[2].initialFolder), expected(c.data));
        // Repeated over all the requests because this must hold whichever candidate was picked.
        for (const auto& r : world.dialogs.fileRequests)
            EXPECT_NE(QDir::cleanPath(r.initialFolder), QDir::cleanPath(world.programDir.path()));
    }
}

TEST(JobCommands, NewJobAsksOnlyWhenTheOpenDesignShowsObjects)
{
    World world;
    world.load();
    world.calls.clear();
    world.w().mnuFileClose_Click(); // empty design: no question
    EXPECT_TRUE(world.dialogs.messages.empty());
    // The new document is begun at once. The box added next makes the same command ask.
    EXPECT_EQ(world.calls, QStringList{QStringLiteral("NewDocument")});

    world.addTextBox(0);
    world.dialogs.messageAnswers.push_back(Msg::No);
    world.w().mnuFileClose_Click();
    ASSERT_EQ(world.dialogs.messages.size(), 1u);
    EXPECT_EQ(world.dialogs.messages[0].text,
              QStringLiteral("Are you sure you want to start a new job?\nUnsaved changes will be lost"));
    EXPECT_EQ(world.dialogs.messages[0].title, QStringLiteral("New Job"));
    // No keeps the objects. The design is cleared only after a Yes.
    EXPECT_TRUE(world.doc().isObjectVisible(ControlKind::rtBox, 0));

    // A name and a caption are put in by hand so that the reset below has something to remove. The
    // path does not have to exist, as New Job does not touch the file.
    world.state.DocumentState.JobFileName = QStringLiteral("/x/old.mvl");
    world.w().setCaption(QStringLiteral("/x/old.mvl - Morvelant"));
    world.dialogs.messageAnswers.push_back(Msg::Yes);
    world.w().mnuFileClose_Click();
    EXPECT_FALSE(world.doc().isObjectVisible(ControlKind::rtBox, 0));
    EXPECT_EQ(world.w().windowTitle(), QStringLiteral("Morvelant"));
    // An empty name matters beyond the caption: the next Save has to ask for a file instead of
    // writing over the old job.
    EXPECT_TRUE(world.state.DocumentState.JobFileName.isEmpty());
    EXPECT_TRUE(world.state.DocumentState.DocumentOpen);
    EXPECT_TRUE(world.state.DocumentState.TemplateMode);

    world.addTextBox(0);
    // Without an open document there is nothing to lose, so the question is left out although a
    // text box is still shown.
    world.state.DocumentState.DocumentOpen = false;
    const size_t asked = world.dialogs.messages.size();
    world.w().mnuFileClose_Click();
    EXPECT_EQ(world.dialogs.messages.size(), asked);
}

TEST(RecentFiles, RefreshWhenTheFileMenuOpensAndAskBeforeReplacingTheDesign)
{
    World world;
    world.load();
    world.addTextBox(1);
    // The ampersand in the name is there for the menu, where a single one would be taken as the
    // mark of an access key.
    const QString kept = world.savePath(QStringLiteral("Tom & Jerry.mvl"));
    ASSERT_TRUE(world.saveAs(kept));
    const QString missing = world.savePath(QStringLiteral("deleted.mvl"));
    // The entry is made without a file, like a job deleted since it was last used.
    world.settings().AddRecentFile(missing);
    for (int i = 0; i < 3; ++i) world.settings().AddRecentFile(world.savePath(QStringLiteral("j%1.mvl").arg(i)));
    // Recent: j2, j1, j0, deleted, Tom & Jerry.

    emit world.w().menu(QStringLiteral("mnuFile"))->aboutToShow();
    QAction* item4 = world.w().action(QStringLiteral("mnuFileRecentFile4"));
    // The doubled ampersand is for display only. The item still opens the file by its stored name,
    // as the click on it below shows.
    EXPECT_EQ(item4->text(), world.savePath(QStringLiteral("Tom && Jerry.mvl")));
    EXPECT_EQ(world.w().action(QStringLiteral("mnuFileRecentFile0"))->text(), world.savePath(QStringLiteral("j2.mvl")));

    // A stale entry is reported and the design stays as it is.
    world.addTextBox(5);
    world.calls.clear();
    // Item 3 is the deleted job. The file is looked for before the question is asked, so the only
    // message is the one that names it.
    world.w().mnuFileRecentFile_Click(3);
    EXPECT_EQ(world.dialogs.lastMessage(), QStringLiteral("File not found\n") + missing);
    EXPECT_TRUE(world.calls.isEmpty());
    EXPECT_TRUE(world.doc().isObjectVisible(ControlKind::rtBox, 5));

    // A good one asks, as Open Job does, before it replaces a design: No keeps the design.
    const size_t shown = world.dialogs.messages.size();
    world.dialogs.messageAnswers.push_back(Msg::No);
    world.w().mnuFileRecentFile_Click(4);
    ASSERT_EQ(world.dialogs.messages.size(), shown + 1);
    EXPECT_EQ(world.dialogs.lastMessage(), QStringLiteral("Are you sure you want to Open a job?\n"));
    EXPECT_EQ(world.dialogs.messages.back().title, QStringLiteral("Open Job"));
    EXPECT_TRUE(world.doc().isObjectVisible(ControlKind::rtBox, 5));
    // The order of the list changes only when a job is really opened, so after No the head is
    // still j2.
    EXPECT_EQ(world.settings().GetRecentFile(QStringLiteral("File0")), world.savePath(QStringLiteral("j2.mvl")));

    // Yes replaces the design and moves the job to the head.
    world.dialogs.messageAnswers.push_back(Msg::Yes);
    world.w().mnuFileRecentFile_Click(4);
    EXPECT_EQ(world.dialogs.messages.size(), shown + 2);
    EXPECT_FALSE(world.doc().isObjectVisible(ControlKind::rtBox, 5));
    EXPECT_TRUE(world.doc().isObjectVisible(ControlKind::rtBox, 1));
    EXPECT_EQ(world.settings().GetRecentFile(QStringLiteral("File0")), kept);
    // Moving the job from slot 4 to the head pushes the others down by one, which takes the
    // deleted one from slot 3 to slot 4. A stale entry is not removed from the list.
    EXPECT_EQ(world.settings().GetRecentFile(QStringLiteral("File4")), missing);
}

// Without history the list offers nothing to click; an entry that is used shows, the others stay away.
TEST(RecentFiles, OnlyUsedEntriesAreItems)
{
    World world;
    world.load();
    world.addTextBox(0);
    QMenu* recent = world.w().menu(QStringLiteral("mnuFileRecent"));
    // Reads only the visible items, because the menu keeps an action for each slot and hides those
    // without an entry.
    auto shownItems = [&] {
        QStringList out;
        for (QAction* a : recent->actions())
            if (a->isVisible()) out << a->text();
        return out;
    };
    EXPECT_TRUE(shownItems().isEmpty());
    // The entry that leads to the submenu is disabled too, so an empty menu cannot be opened.
    EXPECT_FALSE(recent->menuAction()->isEnabled());
    emit world.w().menu(QStringLiteral("mnuFile"))->aboutToShow();
    EXPECT_TRUE(shownItems().isEmpty());
    EXPECT_FALSE(recent->menuAction()->isEnabled());

    // A value of blanks is no entry either.
    world.settings().AddRecentFile(world.savePath(QStringLiteral("a.mvl")));
    // Written straight to the registry, since only so can blanks stand in a slot of their own.
    // Slot 2 also leaves a gap after slot 0, and neither of the two may show as an item.
    world.state.registry.setString(platform::RegRoot::LocalMachine, Settings::RecentKey(), QStringLiteral("File2"),
                                   QStringLiteral("  "));
    emit world.w().menu(QStringLiteral("mnuFile"))->aboutToShow();
    EXPECT_EQ(shownItems(), QStringList{world.savePath(QStringLiteral("a.mvl"))});
    EXPECT_TRUE(recent->menuAction()->isEnabled());

    // The entries gone again (the settings cleared), the list shuts again.
    for (int i = 0; i < 5; ++i)
        world.state.registry.setString(platform::RegRoot::LocalMachine, Settings::RecentKey(),
                                       QStringLiteral("File%1").arg(i), QString());
    emit world.w().menu(QStringLiteral("mnuFile"))->aboutToShow();
    EXPECT_TRUE(shownItems().isEmpty());
    EXPECT_FALSE(recent->menuAction()->isEnabled());

    // A slot that is no item does nothing when it is reached all the same.
    world.calls.clear();
    // The command is called directly here, past the hidden item, so it has to check for an empty
    // slot itself. It asks nothing, reports nothing and keeps the design.
    world.w().mnuFileRecentFile_Click(0);
    EXPECT_TRUE(world.calls.isEmpty());
    EXPECT_TRUE(world.dialogs.messages.empty());
    EXPECT_TRUE(world.doc().isObjectVisible(ControlKind::rtBox, 0));
}

TEST(PathHelpers, StripFileNameAndStripPath)
{
    World world;
    frmMorvelant& w = world.w();
    // The folder is everything before the last separator, with either kind of slash. A bare name
    // gives an empty text, and so does /x.mvl, where nothing stands before the slash.
    const std::pair<const char*, const char*> folders[] = {
        {"C:\\a\\b.txt", "C:\\a"}, {"b.txt", ""}, {"/home/ann/jobs/x.mvl", "/home/ann/jobs"}, {"/x.mvl", ""},
    };
    for (const auto& [path, folder] : folders) EXPECT_EQ(w.StripFileName(QString::fromLatin1(path)), QString::fromLatin1(folder)) << path;
    // The name ends at its first dot, so b.c.txt gives b and list.2005.txt gives list. Blanks
    // around it are removed only when there is a dot: the name without one comes back with its
    // blanks.
    const std::pair<const char*, const char*> names[] = {
        {"C:\\a\\b.c.txt", "b"},           {"C:\\a\\readme", "readme"},  {"C:\\data\\list.2005.txt", "list"},
        {"C:\\data\\ my list.txt", "my list"}, {"C:\\data\\ no dot ", " no dot "}, {"/srv/data/cust.dbf", "cust"},
    };
    for (const auto& [path, name] : names) EXPECT_EQ(w.StripPath(QString::fromLatin1(path)), QString::fromLatin1(name)) << path;
}

// ---- the merge source ------------------------------------------------------------------------------

namespace {

// The arguments of one call of the openfile service: where the source is, which table is wanted
// and the connect text. Tests compare them to see how a chosen file was understood.
struct OpenCall {
    QString location, table, connect;
};

// The table step recorded; it opens a recordset with the given columns, or none.
void recordOpens(World& world, std::vector<OpenCall>& opens, QStringList columns = {QStringLiteral("NAME")})
{
    // The lambda keeps references to the World and to the list, so both have to live as long as
    // the window may call it. The columns are copied. An empty column list plays a table that
    // cannot be opened: the call is recorded, the recordset stays as it was and false goes back.
    world.w().services.openfile = [&world, &opens, columns](const QString& l, const QString& t, const QString& c) {
        opens.push_back({l, t, c});
        if (!columns.isEmpty()) world.state.MergeRecordset = mainwintest::recordsetWith(columns);
        return !columns.isEmpty();
    };
}

} // namespace

TEST(OpenDatabase, TheDialogHasSixteenFileTypes)
{
    World world;
    world.load();
    world.cancelDialog();
    QString path;
    bool header = false;
    EXPECT_FALSE(world.w().openDB(path, header));
    ASSERT_EQ(world.dialogs.fileRequests.size(), 1u);
    const auto& r = world.dialogs.fileRequests[0];
    EXPECT_EQ(r.title, QStringLiteral("Import Database"));
    EXPECT_EQ(QDir::cleanPath(r.initialFolder), QDir::cleanPath(world.saveDir.path()));
    // The filter index counts from 1, so 1 is the entry for all data files.
    EXPECT_EQ(r.filterIndex, 1);
    // The filter string is split into one entry per file type. These are counted from 0, so entry
    // 11 is filter index 12, the Access files, and entry 15 is index 16, the text files. The table
    // in the next test uses the indexes that count from 1.
    const QStringList qt = platform::UserDialogs::toQtFilters(r.filter);
    ASSERT_EQ(qt.size(), 16);
    EXPECT_EQ(qt[0], QStringLiteral("All Data Files (*.xls *.dbf *.db *.mdb *.txt *.csv)"));
    EXPECT_EQ(qt[2], QStringLiteral("Dbase VI (*.dbf)"));
    EXPECT_EQ(qt[11], QStringLiteral("Access Files (*.mdb)"));
    EXPECT_EQ(qt[15], QStringLiteral("Text File (*.txt)"));
    EXPECT_TRUE(world.dialogs.messages.empty());
}

TEST(OpenDatabase, TheFilterIndexChoosesConnectLocationAndTable)
{
    // A row ties a file type and a name to the source that must be opened for it.
    struct Case {
        int index;
        const char* file;
        const char* connect;
        bool folder; // the source location is the file's folder (else the file)
        const char* table;
    };
    // For dBASE, Paradox and text files the folder is the database and the file is a table in it;
    // for Access and Excel the file is the database. Text tables keep their ending (addr.txt), the
    // others lose it (cust). An Access file picked by its own type names no table, while the same
    // file under all data files gives crm.
    const Case cases[] = {
        {2, "cust.dbf", "Dbase III;", true, "cust"},
        {3, "cust.dbf", "Dbase IV;", true, "cust"},
        {4, "cust.dbf", "Dbase 5.0;", true, "cust"},
        {5, "cust.dbf", "FoxPro 2.0;", true, "cust"},
        {6, "cust.dbf", "FoxPro 2.5;", true, "cust"},
        {7, "cust.dbf", "FoxPro 2.6;", true, "cust"},
        {8, "cust.dbf", "FoxPro 3.0;", true, "cust"},
        {9, "stock.db", "Paradox 3.X;", true, "stock"},
        {10, "stock.db", "Paradox 4.X;", true, "stock"},
        {11, "stock.db", "Paradox 5.X;", true, "stock"},
        {12, "crm.mdb", "", false, ""},
        {13, "list.xls", "Excel 3.0;IMEX=1;", false, "list"},
        {14, "list.xls", "Excel 4.0;IMEX=1;", false, "list"},
        {15, "list.xls", "Excel 5.0;IMEX=1;", false, "list"},
        {16, "addr.txt", "Text;HDR=yes;", true, "addr.txt"},
        // All Data Files, by the last three characters of the name.
        {1, "cust.dbf", "Dbase III;", true, "cust"},
        {1, "CUST.DBF", "Dbase III;", true, "CUST"},
        {1, "stock.db", "Paradox 3.X;", true, "stock"},
        {1, "crm.mdb", "", false, "crm"},
        {1, "list.xls", "Excel 5.0;IMEX=1;", false, "list"},
        {1, "addr.txt", "Text;HDR=yes;", true, "addr.txt"},
        {1, "addr.csv", "Text;HDR=yes;", true, "addr.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.index).arg(QString::fromLatin1(c.file)).toStdString());
        World world;
        world.load();
        std::vector<OpenCall> opens;
        recordOpens(world, opens);
        // Answers for the text format dialog. The header flag goes out through the reference and
        // makes HDR=yes; the result false means that the dialog was not cancelled.
        world.w().services.DoSelect = [](const QString&, const QString&, bool& header) {
            header = true;
            return false;
        };
        const QString file = world.savePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(world.importFile(file, c.index));
        // One call per import: the type decides the connect text at once and no other formats are
        // tried.
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_EQ(opens[0].connect, QString::fromLatin1(c.connect));
        EXPECT_EQ(opens[0].location, c.folder ? world.saveDir.path() : file);
        EXPECT_EQ(opens[0].table, QString::fromLatin1(c.table));
        // The state and the status panels take over the source only as a result of the successful
        // open. MergeFileName holds the full file name even where the location passed to the
        // engine was its folder.
        EXPECT_EQ(world.state.MergeConnect, QString::fromLatin1(c.connect));
        EXPECT_EQ(world.state.MergeFileName, file);
        EXPECT_EQ(world.w().statusPanel(QStringLiteral("dbstatus")), QStringLiteral("Database Open"));
        EXPECT_EQ(world.w().statusPanel(QStringLiteral("dbname")), file);
    }
}

TEST(OpenDatabase, AllDataFilesRefusesEndingsItDoesNotRead)
{
    // list.xlsx is the close case: its last three characters are lsx, so it does not pass for an
    // Excel file. README has no ending at all.
    for (const char* name : {"list.xlsx", "letter.doc", "README", "data.tsv"}) {
        SCOPED_TRACE(name);
        World world;
        world.load();
        // An open source is set up first, because the refusal must be decided before anything of
        // it is closed or renamed.
        world.state.MergeRecordset = mainwintest::recordsetWith({QStringLiteral("NAME")});
        world.state.MergeFileName = world.savePath(QStringLiteral("previous.csv"));
        world.w().setStatusPanel(QStringLiteral("dbstatus"), QStringLiteral("Database Open"));
        std::vector<OpenCall> opens;
        recordOpens(world, opens);
        EXPECT_FALSE(world.importFile(world.savePath(QString::fromLatin1(name)), 1));
        // The engine is not asked. The decision is made on the name alone, so none of these files
        // has to exist.
        EXPECT_TRUE(opens.empty());
        ASSERT_EQ(world.dialogs.messages.size(), 1u);
        // The text is checked at both ends, as the folder between them changes from run to run.
        EXPECT_TRUE(world.dialogs.messages[0].text.startsWith(
            QStringLiteral("This kind of file cannot be opened as a data source:\n")));
        EXPECT_TRUE(world.dialogs.messages[0].text.endsWith(QString::fromLatin1(name)));
        // The previous source was not touched.
        EXPECT_NE(world.state.MergeRecordset, nullptr);
        EXPECT_EQ(world.state.MergeFileName, world.savePath(QStringLiteral("previous.csv")));
        EXPECT_EQ(world.w().statusPanel(QStringLiteral("dbstatus")), QStringLiteral("Database Open"));
    }
}

TEST(OpenDatabase, TextFilesGoThroughTheTextFormatDialog)
{
    World world;
    world.load();
    std::vector<OpenCall> opens;
    recordOpens(world, opens);
    QStringList asked;
    // The false answer differs from the header value of true passed in below, so the result shows
    // that the dialog's choice comes back to the caller.
    bool answer = false;
    world.w().services.DoSelect = [&](const QString& file, const QString& folder, bool& header) {
        asked << file << folder;
        header = answer;
        return false;
    };
    const QString file = world.savePath(QStringLiteral("addr.csv"));
    world.choose(file, 16);
    QString path;
    bool header = true;
    ASSERT_TRUE(world.w().openDB(path, header));
    // The dialog gets the bare file name and the folder as two arguments, not one full path.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("addr.csv"), world.saveDir.path()}));
    EXPECT_FALSE(header);
    // Without a header row the connect text says HDR=no, which makes the first line a record like
    // the rest.
    EXPECT_EQ(opens.back().connect, QStringLiteral("Text;HDR=no;"));

    // Label format: the temporary database's table LABEL, without a connect prefix.
    world.w().services.DoSelect = [&world](const QString&, const QString&, bool&) {
        world.state.SchemaRecord.DELIMITTYPE = 5;
        world.state.LabelDatabasePath = QStringLiteral("/tmp/label-import.db");
        return false;
    };
    world.choose(world.savePath(QStringLiteral("labels.txt")), 1);
    ASSERT_TRUE(world.w().openDB(path, header));
    EXPECT_EQ(opens.back().connect, QString());
    EXPECT_EQ(opens.back().table, QStringLiteral("LABEL"));
    EXPECT_EQ(opens.back().location, QStringLiteral("/tmp/label-import.db"));
}

TEST(OpenDatabase, AJobReopensItsTextFileByItsHeaderRowWithoutTheDialog)
{
    for (bool headerRow : {true, false}) {
        World world;
        world.load();
        std::vector<OpenCall> opens;
        recordOpens(world, opens);
        int dialogs = 0;
        world.w().services.DoSelect = [&dialogs](const QString&, const QString&, bool&) {
            ++dialogs;
            return false;
        };
        // A job stores whether its data had a header row, so there is no need to ask the user
        // again.
        world.state.DocumentState.HeaderRow = headerRow;
        // A path that is already filled in makes openDB skip the file dialog and, with it, the
        // text format dialog. An empty one asks for both.
        QString path = world.savePath(QStringLiteral("addr.csv"));
        bool header = headerRow;
        ASSERT_TRUE(world.w().openDB(path, header));
        EXPECT_EQ(dialogs, 0);
        EXPECT_TRUE(world.dialogs.fileRequests.empty());
        // The flag of the job decides the connect text in both directions, so a fixed value would
        // fail one of the two rounds.
        EXPECT_EQ(opens.back().connect, headerRow ? QStringLiteral("Text;HDR=yes;") : QStringLiteral("Text;HDR=no;"));
        EXPECT_EQ(opens.back().table, QStringLiteral("addr.csv"));
    }
}

// An import that fails or is cancelled changes nothing: the source in use stays open and named.
TEST(OpenDatabase, FailuresKeepTheOpenSourceAndTheDesignsFields)
{
    // The stages at which an import can end early: the open finds no table, the text dialog is
    // cancelled, the engine throws, or it asks for a password that is not given.
    enum class Way { NoTable, TextDialogCancelled, EngineError, WrongPassword };
    for (Way way : {Way::NoTable, Way::TextDialogCancelled, Way::EngineError, Way::WrongPassword}) {
        SCOPED_TRACE(static_cast<int>(way));
        World world;
        world.load();
        world.addTextBox(0);
        // The units are optional, so an empty list is set before a field is inserted into the box.
        world.state.TextBoxes[0].Units = std::vector<TextUnit>{};
        InsertTextUnit(world.state, QStringLiteral("<<CITY>>"), 0, 0, 1);
        world.state.MergeRecordset = mainwintest::recordsetWith({QStringLiteral("CITY")});
        // The address is kept so that the check below can tell the old recordset from a new one
        // with the same column.
        const engine::Recordset* before = world.state.MergeRecordset.get();
        world.state.MergeFileName = world.savePath(QStringLiteral("before.csv"));
        world.w().setStatusPanel(QStringLiteral("dbstatus"), QStringLiteral("Database Open"));
        world.w().setStatusPanel(QStringLiteral("dbname"), world.state.MergeFileName);
        int passwords = 0;
        // False from the handler means that no password was given, and that ends the import.
        world.w().services.PassHandler = [&passwords] {
            ++passwords;
            return false;
        };
        // True means cancelled here, the reverse of most services, where true stands for success.
        world.w().services.DoSelect = [way](const QString&, const QString&, bool&) { return way == Way::TextDialogCancelled; };
        world.w().services.openfile = [way](const QString&, const QString&, const QString&) -> bool {
            if (way == Way::EngineError) throw VbError(3044, QStringLiteral("Not a valid path."));
            if (way == Way::WrongPassword) throw VbError(VbErr::InvalidPassword, QStringLiteral("Not a valid password."));
            return false;
        };
        EXPECT_FALSE(world.importFile(world.savePath(QStringLiteral("after.csv")), 1));
        EXPECT_EQ(world.w().statusPanel(QStringLiteral("dbstatus")), QStringLiteral("Database Open"));
        EXPECT_EQ(world.w().statusPanel(QStringLiteral("dbname")), world.savePath(QStringLiteral("before.csv")));
        EXPECT_EQ(world.state.MergeFileName, world.savePath(QStringLiteral("before.csv")));
        EXPECT_EQ(world.state.MergeRecordset.get(), before);
        // An import that closed the old source before the new one was open would keep the pointer
        // and still fail here.
        EXPECT_FALSE(world.state.MergeRecordset->IsClosed());
        ASSERT_TRUE(world.state.TextBoxes[0].Units.has_value());
        // The design refers to a column by name, so its field must outlast an import that failed.
        EXPECT_EQ(world.state.TextBoxes[0].Units->size(), 1u); // the field survives
        // Only the password error leads to the password handler, and it is called once; the other
        // error goes to a message.
        EXPECT_EQ(passwords, way == Way::WrongPassword ? 1 : 0);
        // Of the four ways only the engine error has something to report at this level. Cancelling
        // is the user's own choice, and a refused password ends quietly.
        if (way == Way::EngineError) {
            ASSERT_EQ(world.dialogs.messages.size(), 1u);
            EXPECT_EQ(world.dialogs.messages[0].text,
                      QStringLiteral("Opening Database\nError number: 3044\nError description: Not a valid path."));
        } else {
            EXPECT_TRUE(world.dialogs.messages.empty());
        }
    }
}

TEST(OpenDatabase, CancelInTheOpenDialogKeepsThePreviousSource)
{
    World world;
    world.load();
    world.state.MergeRecordset = mainwintest::recordsetWith({QStringLiteral("NAME")});
    world.state.MergeFileName = QStringLiteral("/data/previous.csv");
    world.w().setStatusPanel(QStringLiteral("dbstatus"), QStringLiteral("Database Open"));
    int views = 0;
    world.w().services.showViewDatabase = [&views] { ++views; };
    // The cancelled answer ends the command at its first step, before a file is known.
    world.cancelDialog();
    world.w().mnuFileOpen_Click();
    EXPECT_NE(world.state.MergeRecordset, nullptr);
    EXPECT_EQ(world.state.MergeFileName, QStringLiteral("/data/previous.csv"));
    EXPECT_EQ(world.w().statusPanel(QStringLiteral("dbstatus")), QStringLiteral("Database Open"));
    // The data window opens only after a successful import, or it would show the old data as if
    // they were new.
    EXPECT_EQ(views, 0);
    EXPECT_TRUE(world.dialogs.messages.empty());
}

TEST(OpenDatabase, AGoodPasswordOpensTheSourceAfterAll)
{
    World world;
    world.load();
    // The first attempt always throws, so success can come only through the password handler.
    world.w().services.openfile = [](const QString&, const QString&, const QString&) -> bool {
        throw VbError(VbErr::InvalidPassword, QStringLiteral("Not a valid password."));
    };
    // The handler opens the source itself and leaves the recordset in the state; its true tells
    // openDB to go on as after a normal open.
    world.w().services.PassHandler = [&world] {
        world.state.MergeRecordset = mainwintest::recordsetWith({QStringLiteral("NAME")});
        return true;
    };
    const QString file = world.savePath(QStringLiteral("crm.mdb"));
    EXPECT_TRUE(world.importFile(file, 12));
    EXPECT_EQ(world.w().statusPanel(QStringLiteral("dbstatus")), QStringLiteral("Database Open"));
    // The panels must be filled in on this way too, not only when the first attempt succeeds.
    EXPECT_EQ(world.w().statusPanel(QStringLiteral("dbname")), file);
}

// The design keeps the fields the data lack; one message, in the user's language, names them.
TEST(OpenDatabase, ImportingACsvOpensItShowsTheDataAndNamesFieldsItLacks)
{
    // The message is compared as a whole, so its wording, the order of the fields and the blank
    // lines are all fixed by this table.
    struct Case { qint16 language; const char* message; };
    const Case cases[] = {
        {0, "No column of the data opened matches these fields of the design:\n\n<<ZIP>>\n<<Phone>>\n\n"
            "The fields are kept in the design and stay empty on screen and on paper until data with these "
            "columns are opened."},
        {1, "Aucune colonne des donn\u00e9es ouvertes ne correspond \u00e0 ces champs du dessin :\n\n<<ZIP>>\n<<Phone>>\n\n"
            "Les champs sont conserv\u00e9s dans le dessin et restent vides \u00e0 l'\u00e9cran et sur papier "
            "jusqu'\u00e0 l'ouverture de donn\u00e9es ayant ces colonnes."},
        {2, "Keine Spalte der ge\u00f6ffneten Daten passt zu diesen Feldern des Entwurfs:\n\n<<ZIP>>\n<<Phone>>\n\n"
            "Die Felder bleiben im Entwurf erhalten und bleiben am Bildschirm und auf Papier leer, bis Daten mit "
            "diesen Spalten ge\u00f6ffnet werden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        World world(c.language);
        world.load();
        const QString file = world.savePath(QStringLiteral("addr.csv"));
        // The file is real and openfile is not replaced in this test, so the import runs through
        // the program's own reader for text files.
        ASSERT_TRUE(mainwintest::writeText(file, "NAME,CITY\r\nAnn Lee,Ottawa\r\nBo Chan,Hull\r\n"));
        // Plays the user's choices in the text format dialog: there is a header row, and the
        // delimiter type is passed on through the schema record.
        world.w().services.DoSelect = [&world](const QString&, const QString&, bool& header) {
            header = true;
            world.state.SchemaRecord.DELIMITTYPE = 4;
            return false;
        };
        int views = 0;
        world.w().services.showViewDatabase = [&views] { ++views; };
        world.addTextBox(0);
        world.state.TextBoxes[0].Units = std::vector<TextUnit>{};
        // Three fields for the columns NAME and CITY. Phone and ZIP have no column. The field name
        // matches NAME because capitals do not count, so it is missing from the message.
        InsertTextUnit(world.state, QStringLiteral("<<Phone>>"), 0, 0, 1);
        InsertTextUnit(world.state, QStringLiteral("<<ZIP>>"), 0, 0, 1);
        InsertTextUnit(world.state, QStringLiteral("<<name>>"), 0, 0, 1);
        // The same field as ZIP in the text box with other capitals. The message lists it once, in
        // the spelling of the text box.
        world.state.Barcodes[0].TEXT = QStringLiteral("<<Zip>>");
        world.state.DocumentState.TemplateMode = false;
        world.choose(file, 1);
        world.w().mnuFileOpen_Click();
        ASSERT_NE(world.state.MergeRecordset, nullptr);
        // Two records from three lines: the header row gives the column names and is not counted.
        EXPECT_EQ(world.state.MergeRecordset->RecordCount(), 2);
        EXPECT_EQ(world.w().statusPanel(QStringLiteral("dbstatus")), QStringLiteral("Database Open"));
        EXPECT_EQ(world.w().statusPanel(QStringLiteral("dbname")), file);
        // Template mode was switched off above, so this shows that an import turns it on again.
        EXPECT_TRUE(world.state.DocumentState.TemplateMode);
        EXPECT_TRUE(world.state.DocumentState.HeaderRow);
        EXPECT_EQ(views, 1);
        // The fields without a column are reported but not removed, and a later file that has
        // these columns can fill them.
        ASSERT_EQ(world.state.TextBoxes[0].Units->size(), 3u);
        EXPECT_EQ(world.state.TextBoxes[0].Units->at(1).TEXT, QStringLiteral("<<ZIP>>"));
        EXPECT_EQ(world.state.Barcodes[0].TEXT, QStringLiteral("<<Zip>>"));
        ASSERT_EQ(world.dialogs.messages.size(), 1u);
        // Compared as UTF-8 bytes, so that a failing French or German text is readable in the
        // output.
        EXPECT_EQ(world.dialogs.messages[0].text.toStdString(), c.message);
        EXPECT_EQ(world.dialogs.messages[0].title, QStringLiteral("Morvelant"));
        EXPECT_EQ(world.dialogs.messages[0].buttonsAndIcon, platform::Msg::OKOnly | platform::Msg::Exclamation);
    }
}

// ---- units, help, download, print ------------------------------------------------------------------

TEST(UnitCommands, RepeatEveryStepAndNameTheUnitInTheLanguage)
{
    // The command is a pointer to a member function, so one loop can run the three unit commands
    // in different languages.
    struct Case {
        qint16 language;
        void (frmMorvelant::*command)();
        int mode;
        const char* label;
        const char* panel;
        const char* stored;
    };
    // The label beside the page and the stored text are the same in all languages. Only the status
    // panel follows the language, with IN, POUCES and In for the same unit.
    const Case cases[] = {
        {0, &frmMorvelant::mnuInch_Click, 5, "In.", "IN", "INCHES"},
        {1, &frmMorvelant::mnuInch_Click, 5, "In.", "POUCES", "INCHES"},
        {2, &frmMorvelant::mnuInch_Click, 5, "In.", "In", "INCHES"},
        {0, &frmMorvelant::mnuCentimeter_Click, 7, "cm", "Centimeter", "CENTIMETERS"},
        {1, &frmMorvelant::mnuMillimeter_Click, 6, "mm", "Millimètre", "MILLIMETERS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        World world(c.language);
        world.load();
        world.calls.clear();
        for (int i = 0; i < 2; ++i) {
            // A foreign text replaces the stored unit before each run, so the second run has to
            // store its own again and cannot profit from the first.
            world.preference(QStringLiteral("Units"), QStringLiteral("other"));
            (world.w().*c.command)();
            EXPECT_EQ(world.settings().GetUnits(), QString::fromLatin1(c.stored));
        }
        // Two runs give two layouts. The command does not stop early when the unit is already the
        // current one, and the load depends on that: it runs the command for the unit it starts
        // with.
        EXPECT_EQ(world.calls, (QStringList{QStringLiteral("ApplyEnvelopeSize(0)"), QStringLiteral("ApplyEnvelopeSize(0)")}));
        EXPECT_EQ(world.state.UnitScaleMode, c.mode);
        // The mode must be the same in the state and in the design window, as both are used to
        // turn positions into twips.
        EXPECT_EQ(world.doc().ScaleMode(), c.mode);
        EXPECT_EQ(world.doc().lblUnits->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(world.w().statusPanel(QStringLiteral("units")), QString::fromUtf8(c.panel));
        // The three menu items act as one choice, so exactly one may be checked, whichever unit
        // was set before.
        int checked = 0;
        for (const char* name : {"mnuInch", "mnuCentimeter", "mnuMillimeter"})
            checked += world.w().action(QString::fromLatin1(name))->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1);
    }
}

TEST(HelpCommand, OpensTheFileOfTheStoredLanguageWithItsFallbacks)
{
    // The stored language and country, the help files on disk and the one that must be opened.
    struct Case {
        const char* language; // stored "Current Language"
        const char* country;
        QStringList present;
        const char* opened; // nullptr: nothing
    };
    // French in Europe wants HelpFR_FR.chm and falls back to Help.chm, not to HelpFR.chm, even
    // when that is there. German takes HelpDE.chm, and the last file name in the list is tried
    // when none of the usual ones exists. An unknown language such as 7 gets the English file.
    const Case cases[] = {
        {"0", "Canada", {"Help.chm", "HelpFR.chm"}, "Help.chm"},
        {"1", "Canada", {"Help.chm", "HelpFR.chm", "HelpFR_FR.chm"}, "HelpFR.chm"},
        {"1", "Europe", {"Help.chm", "HelpFR.chm", "HelpFR_FR.chm"}, "HelpFR_FR.chm"},
        {"1", "Europe", {"Help.chm", "HelpFR.chm"}, "Help.chm"},
        {"2", "Germany", {"HelpDE.chm", "Help.chm"}, "HelpDE.chm"},
        {"2", "Germany", {"KelbrandorHelp.chm"}, "KelbrandorHelp.chm"},
        {"7", "Canada", {"Help.chm"}, "Help.chm"},
        {"0", "Canada", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.language, c.country, c.present.join(',')).toStdString());
        World world;
        // The language is written to the registry and not passed to the World, because the help
        // command goes by the stored value.
        world.state.registry.setString(platform::RegRoot::LocalMachine, Settings::RegistrationKey(),
                                       QStringLiteral("Current Language"), QString::fromLatin1(c.language));
        world.preference(QStringLiteral("Current Country"), QString::fromLatin1(c.country));
        // Only the files of the case are created, so the choice depends on what is really in the
        // program folder.
        for (const QString& name : c.present)
            ASSERT_TRUE(mainwintest::writeText(world.programDir.path() + QLatin1Char('/') + name, "chm"));
        QStringList shown;
        world.w().services.showHelp = [&shown](const QString& file) { shown << file; };
        world.w().mnuHelpHelp_Click();
        if (c.opened)
            EXPECT_EQ(shown, QStringList{world.programDir.path() + QLatin1Char('/') + QString::fromLatin1(c.opened)});
        else
            EXPECT_TRUE(shown.isEmpty());
        // With no help file at all the command does nothing and says nothing.
        EXPECT_TRUE(world.dialogs.messages.empty());
    }
}

TEST(DownloadCommand, StartsArdentilOrSaysItIsMissing)
{
    World world;
    // The program folder of a new World does not hold the download program, so the first call
    // takes the way to the message.
    world.w().mnuDownload_Click();
    ASSERT_EQ(world.dialogs.messages.size(), 1u);
    EXPECT_EQ(world.dialogs.messages[0].text, QStringLiteral("Unable to locateArdentil"));
    EXPECT_EQ(world.dialogs.messages[0].buttonsAndIcon, Msg::OKOnly | Msg::Critical);
    EXPECT_EQ(world.dialogs.messages[0].title, QStringLiteral("Download"));
    // Nothing is started when the file is missing: the check comes before the launch.
    EXPECT_TRUE(world.launcher.calls.empty());

    // An empty script is enough, as the launcher is a double that records the request and starts
    // nothing.
    ASSERT_TRUE(mainwintest::writeText(world.programDir.path() + QStringLiteral("/Ardentil"), "#!/bin/sh\n"));
    world.w().mnuDownload_Click();
    ASSERT_EQ(world.launcher.calls.size(), 1u);
    EXPECT_EQ(world.launcher.calls[0].verb, QStringLiteral("open"));
    EXPECT_TRUE(world.launcher.calls[0].program.endsWith(QStringLiteral("/Ardentil")));
    // Still the one message from the first call, so the successful start adds none.
    EXPECT_EQ(world.dialogs.messages.size(), 1u);
}

TEST(PrintCommand, AnEmptyPrinterCatalogOnlyShowsTheMessage)
{
    World world;
    int runs = 0;
    // The run is available from the beginning, so only the missing printer can hold the first
    // command back.
    world.printing.runAvailable = true; // a print run stands by
    world.printing.onStartPrint = [&runs] { ++runs; };
    world.w().mnuFilePrint_Click();
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(world.dialogs.messages.size(), 1u);
    EXPECT_EQ(world.dialogs.messages[0].text, QStringLiteral("Cannot locate any printers configured for this machine"));
    // Only the printer list changes between the two calls, and the second one starts the run
    // without a load or a refresh in between.
    world.printing.printers = true;
    world.w().mnuFilePrint_Click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(world.dialogs.messages.size(), 1u);
}

TEST(AboutCommand, ShowsTheAboutWindowOrTheCommandErrorBox)
{
    World world;
    world.w().mnuHelpAbout_Click();
    // This World was not loaded, so the journal holds the one entry of the command itself.
    EXPECT_EQ(world.calls, QStringList{QStringLiteral("showAbout")});
    // A service that throws must not let the error out of the command, where it would reach Qt's
    // event loop. The box shows the description and leaves out the number.
    world.w().services.showAbout = [] { throw VbError(7, QStringLiteral("Out of memory")); };
    world.w().mnuHelpAbout_Click();
    EXPECT_EQ(world.dialogs.lastMessage(), QStringLiteral("Error occured!\nDESCRIPTION:Out of memory"));
}

// ---- closing ---------------------------------------------------------------------------------------

TEST(MainWindowClose, TheDesignWindowAsksFirstAndItsCancelKeepsTheProgramOpen)
{
    World world;
    world.load();
    world.addTextBox(0);
    world.dialogs.messageAnswers.push_back(Msg::Cancel);
    // The window has to be shown, or the check after the refused close could not tell whether it
    // stayed open.
    world.w().show();
    // False means that the close was refused. The Cancel given to the design window holds for the
    // whole program.
    EXPECT_FALSE(world.w().close());
    EXPECT_TRUE(world.w().isVisible());
    ASSERT_EQ(world.dialogs.messages.size(), 1u);
    EXPECT_EQ(world.dialogs.messages[0].text, QStringLiteral("Do you wish to save your job?"));
    EXPECT_EQ(world.dialogs.messages[0].buttonsAndIcon, Msg::YesNoCancel | Msg::Question);
    EXPECT_EQ(world.dialogs.messages[0].title, QStringLiteral("Save Job"));
    EXPECT_TRUE(world.doc().isObjectVisible(ControlKind::rtBox, 0));

    // No: the design is cleared, so the main window has nothing left to ask.
    world.dialogs.messageAnswers.push_back(Msg::No);
    EXPECT_TRUE(world.w().close());
    // Two messages in all, one for each attempt. A main window that asked again after No would
    // make it three.
    EXPECT_EQ(world.dialogs.messages.size(), 2u);
    EXPECT_FALSE(world.doc().isObjectVisible(ControlKind::rtBox, 0));
}

TEST(MainWindowClose, ObjectsLeftAfterTheDesignWindowGetTheSecondQuestion)
{
    World world;
    // A document model whose clearing leaves the objects, so the second question is reached.
    world.w().services.ClearDocument = [] {};
    // The replacement of ClearDocument is already in place here, since the load begins a new
    // document as well.
    world.load();
    world.addTextBox(0);
    const QString path = world.savePath(QStringLiteral("kept.mvl"));
    // With a name set, the save after Yes goes straight to this file and needs no dialog.
    world.state.DocumentState.JobFileName = path;
    QStringList saves;
    world.w().services.SaveJob = [&saves](const QString& p) {
        saves << p;
        return true;
    };
    // No answers the design window and Yes the main window, in that order.
    world.dialogs.messageAnswers = {Msg::No, Msg::Yes};
    world.w().show();
    EXPECT_TRUE(world.w().close());
    ASSERT_EQ(world.dialogs.messages.size(), 2u);
    EXPECT_EQ(world.dialogs.messages[0].buttonsAndIcon, Msg::YesNoCancel | Msg::Question);
    EXPECT_EQ(world.dialogs.messages[1].text, QStringLiteral("Do you wish to save your job?"));
    // The second question has no Cancel: the design window has already agreed to close, so all
    // that is left to decide is whether to save.
    EXPECT_EQ(world.dialogs.messages[1].buttonsAndIcon, Msg::YesNo | Msg::Question);
    EXPECT_EQ(world.dialogs.messages[1].title, QStringLiteral("Save Job"));
    // One save, made by the Yes to the second question and under the name of the job.
    EXPECT_EQ(saves, QStringList{path});
}

TEST(MainWindowClose, ClosingTheDesignWindowAloneAsksAndClearsTheDesign)
{
    World world;
    world.load();
    world.w().show();
    world.addTextBox(2);
    world.dialogs.messageAnswers.push_back(Msg::Cancel);
    // Closes the design window inside the main window, which stays open, so the question comes
    // from the design window alone.
    world.w().documentSubWindow->close();
    EXPECT_TRUE(world.w().documentSubWindow->isVisible());
    EXPECT_TRUE(world.doc().isObjectVisible(ControlKind::rtBox, 2));

    world.dialogs.messageAnswers.push_back(Msg::No);
    world.w().documentSubWindow->close();
    EXPECT_FALSE(world.w().documentSubWindow->isVisible());
    // Closing hides the window and clears the design. The program goes on without an open design
    // until a new job is begun.
    EXPECT_FALSE(world.doc().isObjectVisible(ControlKind::rtBox, 2));

    // New Job brings the window back; the main window then closes without a question.
    world.w().mnuFileClose_Click();
    EXPECT_TRUE(world.w().documentSubWindow->isVisible());
    const size_t asked = world.dialogs.messages.size();
    EXPECT_TRUE(world.w().close());
    // The design is empty after New Job, so neither of the two questions comes up.
    EXPECT_EQ(world.dialogs.messages.size(), asked);
}

// The formatter opens beside the design, fully on the screen, off the box being worked on.
TEST(FormatterPlace, BesideTheDesignAndOnTheScreen)
{
    // The screen starts at 0,0, so the edges are at 1280 and 1024, and a frame of 300 by 400 fits
    // at most at x = 980 and y = 624.
    const QRect screen(0, 0, 1280, 1024);
    const QSize frame(300, 400);
    // The rectangles are given as left, top, width and height. The box is the one being edited,
    // and an empty one means that there is nothing to keep clear of.
    struct Case {
        const char* what;
        QRect design, box;
        QPoint expected;
    } cases[] = {
        {"room on the right", {100, 100, 600, 500}, {150, 150, 200, 80}, {700, 100}},
        {"room on the left only", {500, 50, 700, 500}, {550, 150, 200, 80}, {200, 50}},
        {"no room beside: against the right edge, off the box", {0, 0, 1280, 1024}, {100, 100, 200, 80}, {980, 0}},
        {"the box on the right: against the left edge", {0, 0, 1280, 1024}, {1000, 100, 200, 80}, {0, 0}},
        {"a design low on the screen: the top is kept on it", {100, 900, 600, 100}, {}, {700, 624}},
        {"a design above the screen's top", {100, -200, 600, 500}, {}, {700, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The right side is tried first: 100 + 600 = 700, and 700 + 300 still fits into 1280. A
        // design that ends at 1200 leaves no room there, so the left side gives 500 - 300 = 200.
        // Failing both, the frame lies over the design at x = 980, or at 0 when the box reaches
        // into that strip, as the one from 1000 to 1200 does.
        const QPoint p = designmath::besideDesign(c.design, c.box, frame, screen);
        EXPECT_EQ(p, c.expected);
        // The height is limited on its own: a top of 900 is raised to 1024 - 400 = 624, and one of
        // -200 is lowered to 0. Touching an edge of the screen still counts as inside.
        EXPECT_TRUE(screen.contains(QRect(p, frame)));
    }
}
