// The program as it is put together for users: the real document model, job files, merge source and
// text box commands behind the main window, driven as a user would, with scripted dialogs.
#include "designer/AppWiring.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "document/modAutomate.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/PrinterCatalog.h"
#include "printing/frmPrintMonitor.h"
#include "render/IPrinterTarget.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QMdiSubWindow>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "services/modINet.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Builds the whole program for a test. Members are destroyed in reverse order, so the wiring goes
// before the window it was built on, and the state, dialogs and registry outlive both; keep that
// order when adding members.
struct AppWiringTest : ::testing::Test {
    testsupport::ScopedRegistry registry;
    platform::FakeUserDialogs dialogs;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;

    void SetUp() override
    {
        // The state holds only a pointer to the scripted dialogs. It is set before the window
        // exists, so that a question raised while the program is put together already has
        // somewhere to go.
        state.dialogs = &dialogs;
        window = std::make_unique<frmMorvelant>(state);
        wiring = std::make_unique<AppWiring>(state, *window);
        // The daily check would ask the product's own servers.
        modINet::SetAutoCheckUpdates(state.registry, QStringLiteral("0"));
        // Loading comes after the wiring is in place and after "0" is stored: a missing value
        // reads as "1", so leaving the setting out would count as switched on.
        window->MDIForm_Load();
        window->show();
    }

    // Opens a data file as File Open does. The choice is queued first because openDB gets an empty
    // name, so the path reaches it through the scripted file dialog. Returns openDB's own result.
    bool openData(const QString& path)
    {
        dialogs.fileAnswers.push_back(platform::FileChoice{path, 1}); // "All Data Files"
        QString none;
        bool header = true;
        return window->openDB(none, header);
    }

    // An address block of the one column NAME, built through the text box commands.
    void insertNameBox()
    {
        // Stands in for the column picker and hands back the field token whatever recordset it is
        // given. It has to be set before the second command runs, as that command is what asks for
        // it.
        wiring->textBoxHost().dialogs.variableData = [](engine::Recordset*) { return QStringLiteral("<<NAME>>"); };
        window->services.commands.value("mnuAddRichTextBox")();
        window->services.commands.value("mnuTextAddVariableData")();
    }

    // Redraws before reading, so callers only change the record or TemplateMode and then ask for
    // the text. Trimming drops blanks and line breaks around it, which lets tests compare with the
    // bare value.
    QString shownText(int box)
    {
        window->document()->displayDocument();
        return state.designWindow->rtBoxPlainText(box).trimmed();
    }
};

} // namespace

TEST_F(AppWiringTest, EveryCommandOfTheBuiltSubsystemsIsEnabled)
{
    for (const char* name : {"mnuOpenJob", "mnuSaveJob", "mnuFileSaveAs", "mnuFileOpen", "mnuViewDatabase",
                             "mnuSearch2", "mnuAddRichTextBox"}) {
        // ASSERT rather than EXPECT, because the next line goes through the pointer; the name in
        // the message tells which command of the loop failed.
        ASSERT_NE(window->action(name), nullptr) << name;
        EXPECT_TRUE(window->action(name)->isEnabled()) << name;
    }
}

// Follows one source through its whole life: opened, merged into a box, saved in a job, cleared,
// then brought back by the command line. The second half proves something only because the box is
// checked to be empty in between.
TEST_F(AppWiringTest, DataFileMergesIntoATextBoxAndTheJobReopensWithItsSource)
{
    SKIP_WITHOUT_FIXTURES();
    const QString people = testsupport::fixture("dbf/people.dbf");
    ASSERT_TRUE(openData(people)) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(window->statusPanel("dbstatus"), "Database Open");

    insertNameBox();
    // A printer without address-cluster bands still gives the new box room for its lines.
    const ObjectRect box = state.designWindow->geometry(ControlKind::rtBox, 0);
    EXPECT_NEAR(box.Height, 1.0, 1e-6);
    EXPECT_NEAR(box.Width, 3.0, 1e-6);
    EXPECT_EQ(shownText(0), "<<NAME>>"); // a freshly opened source shows the template
    // Outside template mode the box shows the current record, so each move of the recordset has to
    // change the text: "Alice" on the first row, "Bob" on the next.
    state.DocumentState.TemplateMode = false;
    state.MergeRecordset->MoveFirst();
    EXPECT_EQ(shownText(0), "Alice");
    state.MergeRecordset->MoveNext();
    EXPECT_EQ(shownText(0), "Bob");

    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The picture is kept for looking at by eye. The result of save is not checked, so a temporary
    // folder that can't be written does not fail the test.
    shot.save(QDir::temp().filePath("morvelant-main-window.png"));

    QTemporaryDir dir;
    const QString job = dir.filePath("people.mvl");
    ASSERT_TRUE(window->services.SaveJob(job));

    // A second program start opens the job from its command line, with its records.
    window->services.NewDocument();
    window->services.ClearDocument();
    // A box counts as cleared either when it has no Units at all or when its Units are empty.
    // Without this check, "Alice" further down could be left over from before the job was
    // reopened.
    EXPECT_FALSE(state.TextBoxes[0].Units.has_value() && !state.TextBoxes[0].Units->empty());
    // The path is put in quotes, as a shell passes it, so that blanks in the temporary folder's
    // name do not split it.
    QString commandLine = "\"" + job + "\"";
    window->services.showViewDatabase = nullptr; // the record browser is modal; not under test here
    window->updateCommandStates();
    ASSERT_TRUE(OpenFromCommandLine(state, commandLine));
    // Stops here when the job came back without its source, since the lines below use the
    // recordset.
    ASSERT_TRUE(state.MergeRecordset);
    EXPECT_EQ(state.MergeRecordset->RecordCount(), 2);
    state.DocumentState.TemplateMode = false;
    state.MergeRecordset->MoveFirst();
    EXPECT_EQ(shownText(0), "Alice");
    Settings settings(state.registry);
    // The newest recent file must be the job itself, not the data file it brought with it.
    EXPECT_EQ(settings.GetRecentFile("File0"), job);
}

// The file is written here, so this test needs no fixtures. A failed open must leave nothing half
// done: no recordset, no "Database Open" in the status bar, and at least one message.
TEST_F(AppWiringTest, FileThatIsNotADatabaseLeavesNoSourceOpen)
{
    QTemporaryDir dir;
    const QString bogus = dir.filePath("broken.dbf");
    ASSERT_TRUE(testsupport::writeAll(bogus, "not a table"));
    EXPECT_FALSE(openData(bogus));
    EXPECT_FALSE(state.MergeRecordset);
    EXPECT_NE(window->statusPanel("dbstatus"), "Database Open");
    EXPECT_FALSE(dialogs.messages.empty()); // the user is told why
}

TEST_F(AppWiringTest, RightPressOnATextBoxMakesItCurrentAndOffersTheItemsOfTheView)
{
    SKIP_WITHOUT_FIXTURES();
    ASSERT_TRUE(openData(testsupport::fixture("dbf/people.dbf")));
    window->services.commands.value("mnuAddRichTextBox")();
    window->services.commands.value("mnuAddRichTextBox")();
    frmDocument* doc = window->document();
    std::vector<bool> popups;
    // Replaces the real pop-up, which would block. The view is read from the record number field,
    // so it is what the window shows that counts, not the flag the test set. A wrong menu name
    // leaves only this lambda, without adding to popups.
    doc->services.PopupMenu = [&](const QString& name) {
        ASSERT_EQ(name, QStringLiteral("mnuTextPopup"));
        const bool templateView = doc->txtRecNum() == QLatin1String("Template");
        popups.push_back(templateView);
        window->prepareTextPopup(templateView); // the menu itself would wait for the user
    };
    const auto enabled = [&](const char* name) { return window->action(name)->isEnabled(); };

    // The two views are opposites: in the template the design view item is off and the editing
    // items are on; with a record shown it is the other way round.
    struct Case { bool templateView; bool designView; bool others; };
    for (const Case c : {Case{true, false, true}, Case{false, true, false}}) {
        state.DocumentState.TemplateMode = c.templateView;
        doc->displayDocument();
        // Box 0 is made current first, so that the press on box 1 has a change to make; otherwise
        // the index could already be right from the previous round.
        doc->TextBoxIndex = 0;
        QTest::mouseClick(doc->rtBox(1)->viewport(), Qt::RightButton);
        EXPECT_EQ(doc->TextBoxIndex, 1);
        // Catches a press that brought no pop-up, or one under another name, before back() is
        // called on an empty vector.
        ASSERT_FALSE(popups.empty());
        EXPECT_EQ(popups.back(), c.templateView);
        EXPECT_EQ(enabled("mnuTextDesignView"), c.designView);
        for (const char* name : {"mnuTextFormatter", "mnuTextAlignment", "mnuTextFont", "mnuTextDelete", "mnuTextDeleteUnit"})
            EXPECT_EQ(enabled(name), c.others) << name;
    }
    // A left press selects the box without a pop-up.
    const size_t before = popups.size();
    QTest::mouseClick(doc->rtBox(0)->viewport(), Qt::LeftButton);
    EXPECT_EQ(doc->TextBoxIndex, 0);
    EXPECT_EQ(doc->SelectedKind, 11);
    EXPECT_EQ(popups.size(), before);
}

// Closing the window of a design with content asks one question. Answered No, it drops the job and
// closes the source, but keeps a document open, so the program can go on without a restart.
TEST_F(AppWiringTest, ClosingTheDesignWindowLeavesTheProgramAsNewJobDoes)
{
    SKIP_WITHOUT_FIXTURES();
    ASSERT_TRUE(openData(testsupport::fixture("dbf/people.dbf")));
    insertNameBox();
    frmDocument* doc = window->document();
    // Emptied so that the count below covers only what closing asks, not messages from opening the
    // file.
    dialogs.messages.clear();
    dialogs.messageAnswers = {platform::Msg::No}; // do not save
    window->documentSubWindow->close();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The window is hidden, not destroyed, which is why doc can still be used further down.
    EXPECT_TRUE(doc->isHidden());
    EXPECT_EQ(window->statusPanel("dbstatus"), "No Database");
    EXPECT_EQ(window->statusPanel("dbname"), "");
    EXPECT_EQ(window->Caption(), "Morvelant");
    EXPECT_TRUE(state.DocumentState.DocumentOpen);
    EXPECT_TRUE(state.DocumentState.JobFileName.isEmpty());
    EXPECT_FALSE(state.RecordsetOpen);

    // Ctrl+T brings the window back, with the new box on it.
    window->action("mnuAddRichTextBox")->trigger();
    EXPECT_FALSE(doc->isHidden());
    EXPECT_FALSE(window->documentSubWindow->isHidden());
    EXPECT_TRUE(doc->isObjectVisible(ControlKind::rtBox, 0));

    // New Job asks before discarding it.
    dialogs.messages.clear();
    // The same answer has the other effect here: No to the closing question gave up the job
    // unsaved, while No to New Job keeps it, so the box must still be there.
    dialogs.messageAnswers = {platform::Msg::No};
    window->mnuFileClose_Click();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(doc->isObjectVisible(ControlKind::rtBox, 0));
}

// With no object on the design there is nothing to save, so closing asks nothing and only hides
// the window. Unlike the case with a box, the source stays open.
TEST_F(AppWiringTest, ClosingAnEmptyDesignWindowKeepsTheSourceOpen)
{
    SKIP_WITHOUT_FIXTURES();
    ASSERT_TRUE(openData(testsupport::fixture("dbf/people.dbf")));
    frmDocument* doc = window->document();
    dialogs.messages.clear();
    window->documentSubWindow->close();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(doc->isHidden());
    EXPECT_TRUE(state.RecordsetOpen);
    EXPECT_EQ(window->statusPanel("dbstatus"), "Database Open");
    window->Toolbar1_ButtonClick(QStringLiteral("template")); // a command on the design window shows it again
    EXPECT_FALSE(doc->isHidden());
}

TEST_F(AppWiringTest, PrintMonitorIsOneModelessWindowOnTheCurrentPrinter)
{
    frmPrintMonitor& monitor = wiring->printMonitor();
    // Compares addresses: asking twice must give the same window, not a second one.
    EXPECT_EQ(&monitor, &wiring->printMonitor());
    EXPECT_FALSE(monitor.isModal());
    EXPECT_EQ(monitor.windowTitle(), "Printing");
    ASSERT_NE(monitor.printerTarget(), nullptr);
    // SetUp passes the wiring no catalog, so the expected name is taken from the program's own
    // catalog and holds on whatever machine runs the test.
    EXPECT_EQ(monitor.printerTarget()->DeviceName(), platform::PrinterCatalog::program().currentName());
}

// Does its own setup instead of using the fixture, because the program folder has to be prepared
// before the window loads.
TEST(AppWiringPrinterDefinitions, GenericAtStartUpAndAJobsDefinitionWrittenOnWindows)
{
    testsupport::ScopedRegistry registry;
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkpath("printers"));
    ASSERT_TRUE(QFile::copy(MORVELANT_APP_BUILD_DIR "/printers/generic.def", program.filePath("printers/generic.def")));
    ASSERT_TRUE(QFile::copy(MORVELANT_TEST_DATA_DIR "/printers/two-cluster.def", program.filePath("printers/two-cluster.def")));
    // Set before the state and the window are built, so that loading looks for definitions in this
    // temporary folder and not in an installed one.
    qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(program.path()));

    platform::FakeUserDialogs dialogs;
    AppState state;
    state.dialogs = &dialogs;
    auto window = std::make_unique<frmMorvelant>(state);
    auto wiring = std::make_unique<AppWiring>(state, *window);
    window->MDIForm_Load();
    EXPECT_EQ(state.PrinterDefFile, program.filePath("printers/generic.def"));
    EXPECT_EQ(state.PrinterDefName, "Generic");
    EXPECT_EQ(state.PrinterHeadType, "Moving Head");
    EXPECT_EQ(state.PrinterNumHeads, 1);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();

    // A job saved on Windows names its definition by the path there.
    QByteArray job = testsupport::readAll(MORVELANT_TEST_DATA_DIR "/jobs/example.mvl");
    // Fills the empty definition field with a Windows path. That folder does not exist here, so
    // the job can only find its definition by the file name, in the program's own printers folder.
    // If the row were not found, replace would change nothing and the checks below would fail.
    job.replace("\"PRINTER_DEF_FILE\",\"\"", "\"PRINTER_DEF_FILE\",\"C:\\Program Files\\Morvelant\\printers\\two-cluster.def\"");
    const QString jobPath = program.filePath("windows.mvl");
    ASSERT_TRUE(testsupport::writeAll(jobPath, job));
    dialogs.fileAnswers.push_back(platform::FileChoice{jobPath, 1});
    window->services.showViewDatabase = nullptr;
    window->action("mnuOpenJob")->trigger();
    EXPECT_EQ(state.PrinterDefFile, program.filePath("printers/two-cluster.def"));
    EXPECT_EQ(state.PrinterDefName, "Test Fixed 2");
    EXPECT_EQ(state.PrinterHeadType, "Fixed Head");
    // A figure from inside the definition shows that its contents were loaded, not just its path
    // and name.
    EXPECT_DOUBLE_EQ(state.PrinterClusters[1][1].Height, 0.75);
    // Both are taken down by hand, the wiring first, so that nothing of the program is left when
    // the variable is removed.
    wiring.reset();
    window.reset();
    qunsetenv("MORVELANT_PROGRAM_DIR");
}

// Runs on a freshly started program with no data file open and no objects placed, so these
// commands must not depend on either.
TEST_F(AppWiringTest, EveryObjectAndEnvelopeSizeCommandIsReachable)
{
    for (const char* name : {"mnuGraphic", "mnuNewPicture", "mnuScale", "mnuGraphicTextFont", "mnuDelete", "mnuRotateText",
                             "mnuRotateTextProperties", "mnuRotateDelete", "mnuBarcodes", "mnuBarcodeDelete",
                             "mnuInsertPermit", "mnuPermitDelete", "mnuIndiciaDelete", "mnuBarcodeProperties",
                             "mnuPermitProperties", "mnuInsertIndicia", "mnuIndiciaProperties", "mnuSelectSize",
                             "mnuCustomSize"})
        EXPECT_TRUE(window->action(name)->isEnabled()) << name;
}

TEST_F(AppWiringTest, ARotatedTextInsertedThroughTheMenuIsDrawnInItsOwnBox)
{
    frmDocument* doc = window->document();
    // Queued before the command, because the command does not return while its modal dialog is
    // open; the timer fires inside the dialog's own event loop and answers it from there.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("txtText"))->setText(QStringLiteral("Fragile"));
        dialog->findChild<QLineEdit*>(QStringLiteral("txtAngle"))->setText(QStringLiteral("90"));
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    window->services.commands.value("mnuRotateText")();
    EXPECT_EQ(state.RotateTexts[0].TEXT, QStringLiteral("Fragile"));
    EXPECT_EQ(state.RotateTexts[0].ANGLE, 90.0f);
    ASSERT_TRUE(doc->isObjectVisible(ControlKind::pbRotateText, 0));
    // Turned upright: the box is taller than wide.
    const ObjectRect box = doc->geometry(ControlKind::pbRotateText, 0);
    // Laid flat, "Fragile" is much wider than it is tall. At 90 degrees the sides change places;
    // asking for twice the width rules out a box that is merely square.
    EXPECT_GT(box.Height, 2 * box.Width);

    // A second insert cancelled leaves no trace.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    });
    window->services.commands.value("mnuRotateText")();
    // The second text would have taken index 1, so that slot must be hidden again after the
    // cancel.
    EXPECT_FALSE(doc->isObjectVisible(ControlKind::pbRotateText, 1));
}
