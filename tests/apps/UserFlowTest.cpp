// A mail-room user's day with the program as it is put together: a CSV file imported through the real
// text-format dialog, an address block composed in the formatter window, records stepped through, the
// job saved, a new job, and the saved job reopened from the recent list. Modal windows are answered by
// a timer that finds them as the user would see them.
#include "datasources/frmSearch.h"
#include "datasources/frmSelectTextFormat.h"
#include "datasources/frmViewDatabase.h"
#include "designer/AppWiring.h"
#include "designer/DesignerCommon.h"
#include "designer/frmDocument.h"
#include "designer/frmGoto.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "document/modAutomate.h"
#include "objects/frmBarcode.h"
#include "objects/frmScaleGraphic.h"
#include "designer/DrawingSurface.h"
#include "objects/frmIndicia.h"
#include "objects/frmPermit.h"
#include "objects/frmTextBox.h"
#include "objects/modInstallFont.h"
#include "platform/PrinterCatalog.h"
#include "printing/frmPrintMonitor.h"
#include "printing/frmPrintOptions.h"
#include "printing/frmShowPrinter.h"
#include "render/PdfReadBack.h"
#include "BarImage.h"
#include "ZintSupport.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/PrinterCatalog.h"
#include "printing/frmPrintOptions.h"
#include "printing/frmShowPrinter.h"
#include "render/PdfReadBack.h"
#include "render/PermitRenderer.h"
#include "render/RenderUnits.h"
#include "services/frmPreferences.h"
#include "TestSupport.h"
#include "ModalAnswer.h"
#include "ProgramFlows.h"
#include "IndiciaFormsFixture.h"

#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using testsupport::answerModal;

const char* const kPeople = "NAME,COMPANY,CITY,STATE,ZIP\r\n"
                            "Alice Smith,Acme Ltd,Springfield,IL,62701\r\n"
                            "Bob Jones,,Shelbyville,IL,62565\r\n"
                            "Carol White,Globex,Capital City,IL,62702\r\n";

// The machine's printers play no part: the PDF printer alone, writing into a folder of the test.
struct UserFlowTest : testsupport::ProgramTest {
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ProgramTest::SetUp();
    }

    frmDocument* doc() { return window->document(); }

    // File > Import Database, a CSV file with its column names on the first line.
    void importCsv(const QString& path) { testsupport::importCsv(*window, dialogs, path); }

    // The three-record file above, imported; its path.
    QString importPeople()
    {
        const QString csv = dir.filePath("people.csv");
        EXPECT_TRUE(testsupport::writeAll(csv, kPeople));
        importCsv(csv);
        EXPECT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
        return csv;
    }

    // Insert, Picture with a small green image.
    void insertMark()
    {
        QImage art(60, 40, QImage::Format_RGB32);
        art.fill(Qt::darkGreen);
        const QString png = dir.filePath("mark.png");
        ASSERT_TRUE(art.save(png));
        dialogs.fileAnswers.push_back(platform::FileChoice{png, 1});
        window->action(QStringLiteral("mnuGraphic"))->trigger();
        ASSERT_TRUE(doc()->isObjectVisible(ControlKind::pbGraphic, 0));
    }

    // A text box holding the one field NAME.
    void insertNameBox()
    {
        window->services.commands.value("mnuAddRichTextBox")();
        wiring->textBoxHost().dialogs.variableData = [](engine::Recordset*) { return QStringLiteral("<<NAME>>"); };
        window->services.commands.value("mnuTextAddVariableData")();
    }

    // Right press on the box makes it current; the pop-up's Formatter item opens the formatter.
    frmTextBox* openFormatter(int box)
    {
        doc()->services.PopupMenu = [this](const QString& name) {
            if (name == QLatin1String("mnuTextPopup")) window->prepareTextPopup(doc()->txtRecNum() == QLatin1String("Template"));
        };
        QTest::mouseClick(doc()->rtBox(box)->viewport(), Qt::RightButton);
        EXPECT_EQ(doc()->TextBoxIndex, box);
        window->services.commands.value("mnuTextFormatter")();
        return wiring->textBoxHost().formatter;
    }

    static void sendColumn(frmTextBox* f, const QString& column)
    {
        const auto items = f->lstColNames->findItems(column, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << column.toStdString();
        f->lstColNames->setCurrentItem(items.front());
        f->lstColNames_DblClick();
    }

    // The box's lines as shown; blanks that centre a line are not part of its text.
    // A new first text box whose lines are the given columns, composed in the formatter window.
    frmTextBox* columnLines(const QStringList& columns)
    {
        window->services.commands.value("mnuAddRichTextBox")();
        frmTextBox* f = openFormatter(0);
        if (!f) return nullptr;
        f->chkAddSpace->setChecked(false);
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0) f->cmdNewLine_Click();
            sendColumn(f, columns[i]);
        }
        return f;
    }

    // Save As under `name` in the test folder; the job's path, empty when it was not saved.
    QString saveJobAs(const QString& name)
    {
        const QString job = dir.filePath(name);
        dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
        return window->mnuFileSaveAs_Click() ? job : QString();
    }

    // File menu: the job listed first among the recent files.
    void openRecentJob()
    {
        window->mnuFile_Click();
        window->mnuFileRecentFile_Click(0);
    }

    std::string shown(int box)
    {
        QStringList lines = state.designWindow->rtBoxPlainText(box).split(QStringLiteral("\r\n"));
        for (QString& line : lines) line = line.trimmed();
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // File > Print: the options continued, every record on the PDF printer.
    void printAllRecordsToPdf()
    {
        answerModal<frmPrintOptions>([](frmPrintOptions* o) {
            answerModal<frmShowPrinter>([](frmShowPrinter* p) {
                p->cmbPrinters->setCurrentIndex(p->cmbPrinters->findText(platform::PrinterCatalog::pdfPrinterName()));
                p->optAll->click();
                p->cmdOK->click();
            });
            o->optCont->click();
            o->cmdContinue->click();
        });
        window->mnuFilePrint_Click();
    }

    void gotoRecord(int number)
    {
        answerModal<frmGoto>([number](frmGoto* g) {
            g->txtRecNumber->setText(QString::number(number));
            g->cmdGoto->click();
        });
        window->mnuGoto_Click();
    }
};

} // namespace

TEST_F(UserFlowTest, ImportComposeBrowseSaveAndReopenFromTheRecentList)
{
    // 1. Import.
    const QString csv = importPeople();
    ASSERT_TRUE(state.MergeRecordset);
    EXPECT_EQ(window->statusPanel("dbstatus"), "Database Open");
    EXPECT_EQ(window->statusPanel("dbname"), csv);
    EXPECT_EQ(state.MergeRecordset->RecordCount(), 3);
    EXPECT_TRUE(state.DocumentState.HeaderRow);
    EXPECT_EQ(doc()->txtRecNum(), "Template");

    // 2. A text box and its address block, composed in the formatter window.
    window->services.commands.value("mnuAddRichTextBox")();
    frmTextBox* f = openFormatter(0);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(f->lstColNames->count(), 5);
    f->chkAddSpace->setChecked(false);
    f->txtStatic->setPlainText("PERSONAL\n");
    f->cmdSend_Click();
    sendColumn(f, "NAME");
    f->cmdNewLine_Click();
    sendColumn(f, "COMPANY");
    f->cmdNewLine_Click();
    sendColumn(f, "CITY");
    f->cmdComma_Click();
    f->cmdSpace_Click();
    sendColumn(f, "STATE");
    f->cmdSpace_Click();
    sendColumn(f, "ZIP");
    EXPECT_EQ(shown(0), "PERSONAL\n<<NAME>>\n<<COMPANY>>\n<<CITY>>, <<STATE>> <<ZIP>>");

    // Font and alignment for the whole block.
    doc()->setRtBoxSelection(0, 0, int(state.designWindow->rtBoxPlainText(0).size()));
    wiring->textBoxHost().dialogs.setJustification = [](int) { return 2; }; // centred
    window->services.commands.value("mnuTextAlignment")();
    doc()->setRtBoxSelection(0, 0, 0);
    platform::FontChoice font;
    font.name = "DejaVu Sans";
    font.size = 14;
    font.bold = true;
    dialogs.fontAnswers.push_back(font);
    window->services.commands.value("mnuTextFont")();
    const auto& units = *state.TextBoxes[0].Units;
    EXPECT_EQ(units.front().FONTNAME, "DejaVu Sans");
    EXPECT_EQ(units.front().FONTSIZE, 14);
    EXPECT_EQ(units.front().JUSTIFICATION, 2);
    f->cmdClose_Click();

    // 3. Records, through the navigation buttons and Go To.
    const std::string alice = "PERSONAL\nAlice Smith\nAcme Ltd\nSpringfield, IL 62701";
    const std::string bob = "PERSONAL\nBob Jones\nShelbyville, IL 62565"; // no company: the line moves up
    const std::string carol = "PERSONAL\nCarol White\nGlobex\nCapital City, IL 62702";
    EXPECT_FALSE(doc()->cmdMoveFirst->isEnabled()); // the template comes before the first record
    doc()->cmdMoveNext->click();
    EXPECT_FALSE(state.DocumentState.TemplateMode);
    EXPECT_EQ(shown(0), alice);
    EXPECT_EQ(doc()->txtRecNum(), " 1 Of 3");
    doc()->cmdMoveNext->click();
    EXPECT_EQ(shown(0), bob);
    EXPECT_EQ(doc()->txtRecNum(), " 2 Of 3");
    doc()->cmdMoveLast->click();
    EXPECT_EQ(shown(0), carol);
    doc()->cmdMovePrev->click();
    EXPECT_EQ(shown(0), bob);
    gotoRecord(1);
    EXPECT_EQ(shown(0), alice);
    gotoRecord(2);
    EXPECT_EQ(shown(0), bob);

    // The blank-line option "leave blank" keeps the empty line of the missing company.
    f = openFormatter(0);
    ASSERT_TRUE(f);
    f->optBlankLine[2]->click();
    EXPECT_EQ(state.TextBoxes[0].BLANKLINE, 2);
    EXPECT_EQ(shown(0), "PERSONAL\nBob Jones\n\nShelbyville, IL 62565");
    f->optBlankLine[0]->click();
    f->cmdClose_Click();
    EXPECT_EQ(shown(0), bob);

    // 5 (while there is a design to see). The window as the user sees it.
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 800);
    shot.save(QDir::temp().filePath("morvelant-user-flow.png"));
    const QImage boxShot = doc()->rtBox(0)->grab().toImage();
    boxShot.save(QDir::temp().filePath("morvelant-user-flow-box.png"));
    EXPECT_GT(doc()->rtBox(0)->width(), 100);
    EXPECT_GT(doc()->rtBox(0)->height(), 60);

    // 4. Save As, New Job, reopen from the recent list.
    const QString job = dir.filePath("mailing.mvl");
    dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
    ASSERT_TRUE(window->mnuFileSaveAs_Click()) << dialogs.lastMessage().toStdString();
    ASSERT_TRUE(QFileInfo::exists(job));

    dialogs.messageAnswers.push_back(platform::Msg::Yes); // "unsaved changes will be lost": it was saved
    window->Toolbar1_ButtonClick("new");
    EXPECT_FALSE(doc()->isObjectVisible(ControlKind::rtBox, 0));

    const ObjectRect designed = state.designWindow->geometry(ControlKind::rtBox, 0);
    window->mnuFile_Click();
    ASSERT_EQ(window->action("mnuFileRecentFile0")->data().toString(), job);
    window->mnuFileRecentFile_Click(0);
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(state.MergeRecordset->RecordCount(), 3);
    EXPECT_EQ(window->statusPanel("dbstatus"), "Database Open");
    EXPECT_TRUE(doc()->isObjectVisible(ControlKind::rtBox, 0));
    EXPECT_EQ(shown(0), "PERSONAL\n<<NAME>>\n<<COMPANY>>\n<<CITY>>, <<STATE>> <<ZIP>>");
    doc()->cmdMoveNext->click();
    EXPECT_EQ(shown(0), alice);
    doc()->cmdMoveNext->click();
    EXPECT_EQ(shown(0), bob);
    doc()->cmdMoveNext->click();
    EXPECT_EQ(shown(0), carol);
    EXPECT_EQ((*state.TextBoxes[0].Units).front().FONTNAME, "DejaVu Sans");
    EXPECT_EQ((*state.TextBoxes[0].Units).front().JUSTIFICATION, 2);
    const ObjectRect reopened = state.designWindow->geometry(ControlKind::rtBox, 0);
    EXPECT_NEAR(reopened.Top, designed.Top, 1e-3);
    EXPECT_NEAR(reopened.Left, designed.Left, 1e-3);
    EXPECT_NEAR(reopened.Width, designed.Width, 1e-3);
    EXPECT_NEAR(reopened.Height, designed.Height, 1e-3);
    EXPECT_EQ(state.DocumentState.JobFileName, job);
    EXPECT_TRUE(window->windowTitle().startsWith(job)) << window->windowTitle().toStdString();
    EXPECT_EQ(window->statusPanel("dbname"), csv);

    // Save goes back to the job it came from, without asking.
    const size_t asked = dialogs.fileRequests.size();
    EXPECT_TRUE(window->mnuSaveJob_Click());
    EXPECT_EQ(dialogs.fileRequests.size(), asked);
    EXPECT_EQ(dialogs.messages.size(), 1u) << dialogs.lastMessage().toStdString();
}

// The search window looks for a design: from the template view it starts with the first record, and
// the record it finds is the one the design then shows.
TEST_F(UserFlowTest, SearchFromTheTemplateShowsTheRecordItFinds)
{
    importPeople();
    ASSERT_TRUE(state.MergeRecordset);
    insertNameBox();

    const auto search = [this](const QString& pattern) {
        window->mnuSearch2_Click();
        auto* w = window->findChild<frmSearch*>();
        EXPECT_TRUE(w);
        if (!w) return;
        w->lstColNames->setCurrentRow(0);
        w->txtValue->setText(pattern);
        w->cmdSearch->click();
    };
    struct Case { const char* pattern; const char* shown; const char* counter; };
    for (const Case c : {Case{"alice*", "Alice Smith", " 1 Of 3"}, Case{"bob*", "Bob Jones", " 2 Of 3"}}) {
        window->services.commands.value("mnuTextTemplate")();
        state.DocumentState.TemplateMode = true;
        doc()->displayDocument();
        ASSERT_EQ(doc()->txtRecNum(), "Template");
        search(c.pattern);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
        EXPECT_FALSE(state.DocumentState.TemplateMode) << c.pattern;
        EXPECT_EQ(shown(0), c.shown);
        EXPECT_EQ(doc()->txtRecNum(), c.counter);
    }
    // On a record, the search goes on from the record after it.
    search("alice*");
    EXPECT_EQ(dialogs.lastMessage(), "Record not found");
    EXPECT_EQ(shown(0), "Alice Smith");
}

// Names as French and German mail rooms have them, in a UTF-8 file with quoted commas.
TEST_F(UserFlowTest, AccentedNamesAndQuotedCommasMergeAsWritten)
{
    const QString csv = dir.filePath("intl.csv");
    ASSERT_TRUE(testsupport::writeAll(
        csv, QByteArray("NAME,CITY\r\n\"M\xc3\xbcller, J\xc3\xbcrgen\",K\xc3\xb6ln\r\nZo\xc3\xab,\"Saint-\xc3\x89tienne\"\r\n")));
    importCsv(csv);
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    ASSERT_TRUE(columnLines({"NAME", "CITY"}));
    doc()->cmdMoveNext->click();
    EXPECT_EQ(shown(0), "M\xc3\xbcller, J\xc3\xbcrgen\nK\xc3\xb6ln");
    doc()->cmdMoveNext->click();
    EXPECT_EQ(shown(0), "Zo\xc3\xab\nSaint-\xc3\x89tienne");
}

// A second start of the program reopens the job from the recent list with its data and blank-line
// option.
TEST_F(UserFlowTest, RecentJobReopensInANewProgramStart)
{
    importPeople();
    ASSERT_TRUE(state.MergeRecordset);
    frmTextBox* f = columnLines({"NAME", "COMPANY", "CITY"});
    ASSERT_TRUE(f);
    f->optBlankLine[1]->click(); // the empty line moves down: the block keeps its bottom line
    doc()->cmdMoveNext->click();
    doc()->cmdMoveNext->click();
    const std::string bob = "\nBob Jones\nShelbyville";
    EXPECT_EQ(shown(0), bob);
    const QString job = saveJobAs("mailing.mvl");
    ASSERT_FALSE(job.isEmpty());

    restart();
    openRecentJob();
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(state.TextBoxes[0].BLANKLINE, 1);
    EXPECT_EQ(shown(0), "<<NAME>>\n<<COMPANY>>\n<<CITY>>");
    doc()->cmdMoveNext->click();
    doc()->cmdMoveNext->click();
    EXPECT_EQ(shown(0), bob);
    EXPECT_EQ(window->statusPanel("dbstatus"), "Database Open");
}

// A job whose data file has gone still opens with its design, says why there are no records, and a
// save keeps the data file's name for when the file is back.
TEST_F(UserFlowTest, JobWhoseDataFileIsGoneKeepsItsDesignAndItsSource)
{
    const QString csv = importPeople();
    insertNameBox();
    const QString job = saveJobAs("mailing.mvl");
    ASSERT_FALSE(job.isEmpty());
    dialogs.messageAnswers.push_back(platform::Msg::Yes);
    window->Toolbar1_ButtonClick("new");
    ASSERT_TRUE(QFile::remove(csv));
    QFile::remove(dir.filePath("schema.ini"));

    openRecentJob();
    EXPECT_FALSE(state.MergeRecordset);
    EXPECT_TRUE(dialogs.lastMessage().contains(csv)) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(doc()->isObjectVisible(ControlKind::rtBox, 0));
    EXPECT_EQ(shown(0), "<<NAME>>");
    ASSERT_TRUE(window->mnuSaveJob_Click());
    QFile file(job);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(csv.toUtf8()));
}

// A job that passes every check but cannot be taken whole (its envelope is too tall for any page in
// twips) never replaces the design on screen, whichever road opens it: the boxes, the data source on the
// record shown, the job name, the caption and the status stay, the message names the file, the row and
// the value, and the next save writes the design the user sees.
TEST_F(UserFlowTest, AJobThatCannotBeTakenWholeLeavesTheDesignAsItWas)
{
    const QString csv = importPeople();
    insertNameBox();
    const QString good = saveJobAs("good.mvl");
    ASSERT_FALSE(good.isEmpty());
    doc()->cmdMoveNext->click();
    doc()->cmdMoveNext->click();
    ASSERT_EQ(shown(0), "Bob Jones");

    // Another design on another source, whose height overflows once it is taken in twips.
    const QString other = dir.filePath("other.csv");
    ASSERT_TRUE(testsupport::writeAll(other, "NAME,ZIP\r\nDan Brown,10001\r\n"));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(goodFile.readAll());
    goodFile.close();
    text.replace(csv, other).replace("<<NAME>>", "<<ZIP>>");
    text.replace(QRegularExpression("\"ENVELOPE_HEIGHT\",\"[^\"]*\""), "\"ENVELOPE_HEIGHT\",\"1E+308\"");
    ASSERT_TRUE(text.contains("1E+308"));
    const QString bad = dir.filePath("bad.mvl");
    ASSERT_TRUE(testsupport::writeAll(bad, text.toLatin1()));
    const int heightLine = int(text.left(text.indexOf("1E+308")).count("\r\n")) + 1;

    const std::pair<const char*, std::function<void()>> roads[] = {
        {"open job", [&] {
             dialogs.messageAnswers.push_back(platform::Msg::Yes); // replace the design?
             dialogs.fileAnswers.push_back(platform::FileChoice{bad, 1});
             window->mnuOpenJob_Click();
         }},
        {"recent file", [&] {
             Settings(state.registry).AddRecentFile(bad);
             dialogs.messageAnswers.push_back(platform::Msg::Yes);
             openRecentJob();
         }},
        {"command line", [&] {
             QString path = bad;
             EXPECT_FALSE(OpenFromCommandLine(state, path, wiring->jobServices()));
         }},
    };
    for (const auto& [road, open] : roads) {
        SCOPED_TRACE(road);
        dialogs.messages.clear();
        answerModal<frmViewDatabase>([](frmViewDatabase*) {});
        open();
        ASSERT_FALSE(dialogs.messages.empty());
        const QString said = dialogs.lastMessage();
        EXPECT_TRUE(said.contains(bad)) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Line %1: ENVELOPE_HEIGHT \"1E+308\"").arg(heightLine)))
            << said.toStdString();

        EXPECT_EQ(state.DocumentState.JobFileName, good);
        EXPECT_EQ(window->Caption().toStdString(), (good + " - Morvelant").toStdString());
        ASSERT_TRUE(state.MergeRecordset);
        EXPECT_EQ(state.MergeFileName, csv);
        EXPECT_EQ(window->statusPanel("dbname"), csv);
        EXPECT_EQ(window->statusPanel("dbstatus"), "Database Open");
        EXPECT_TRUE(doc()->isObjectVisible(ControlKind::rtBox, 0));
        // The command line's own steps end in the template view, as at every start.
        if (QLatin1String(road) == QLatin1String("command line")) {
            EXPECT_EQ(shown(0), "<<NAME>>");
            doc()->cmdMoveNext->click();
            EXPECT_EQ(shown(0), "Alice Smith");
        } else {
            EXPECT_EQ(shown(0), "Bob Jones");
            EXPECT_EQ(doc()->txtRecNum().toStdString(), " 2 Of 3");
            doc()->cmdMoveNext->click();
            EXPECT_EQ(shown(0), "Carol White");
            doc()->cmdMovePrev->click();
        }
    }
    ASSERT_TRUE(window->mnuSaveJob_Click());
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray saved = goodFile.readAll();
    EXPECT_TRUE(saved.contains("<<NAME>>"));
    EXPECT_TRUE(saved.contains(csv.toUtf8()));
    EXPECT_FALSE(saved.contains("1E+308"));
}

// The keys of the menus reach the wired commands: Ctrl+T inserts a text box, F5 asks for a record.
TEST_F(UserFlowTest, ShortcutKeysReachTheCommands)
{
    importPeople();
    window->activateWindow();
    QApplication::processEvents();
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(doc()->isObjectVisible(ControlKind::rtBox, 0));
    wiring->textBoxHost().dialogs.variableData = [](engine::Recordset*) { return QStringLiteral("<<NAME>>"); };
    window->services.commands.value("mnuTextAddVariableData")();
    answerModal<frmGoto>([](frmGoto* g) {
        g->txtRecNumber->setText("3");
        QTest::keyClick(g->txtRecNumber, Qt::Key_Return);
    });
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(shown(0), "Carol White");
    EXPECT_EQ(doc()->txtRecNum(), " 3 Of 3");
}

// Closing the program with a design: a save that the user abandons keeps the program open with the
// design, and a save that goes through writes the job before the program ends.
TEST_F(UserFlowTest, ClosingWithADesignNeverLosesTheJob)
{
    importPeople();
    insertNameBox();
    dialogs.messageAnswers.push_back(platform::Msg::Yes); // save the job?
    dialogs.fileAnswers.push_back(std::nullopt);          // ... but the Save As dialog is cancelled
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shown(0), "<<NAME>>");

    const QString job = dir.filePath("closing.mvl");
    dialogs.messageAnswers.push_back(platform::Msg::Yes);
    dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(QFileInfo::exists(job));
}

// A semicolon-separated export, as European spreadsheets write them, reads the same after a restart:
// the delimiter the user chose goes with the file, not with the program run.
TEST_F(UserFlowTest, ChosenDelimiterHoldsWhenTheJobIsReopenedAfterARestart)
{
    const QString file = dir.filePath("adressen.txt");
    ASSERT_TRUE(testsupport::writeAll(file, "NAME;CITY;BETRAG\r\nJ\xc3\xbcrgen;Bonn;1,50\r\nEva;Ulm;2,75\r\n"));
    dialogs.fileAnswers.push_back(platform::FileChoice{file, 1});
    answerModal<frmSelectTextFormat>([](frmSelectTextFormat* d) {
        d->optSpecify->click();
        d->txtDelimiter->setText(";");
        d->chkHeader->setChecked(true);
        d->cmdContinue->click();
        answerModal<frmViewDatabase>([](frmViewDatabase*) {});
    });
    window->mnuFileOpen_Click();
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    ASSERT_TRUE(columnLines({"NAME", "CITY", "BETRAG"}));
    const std::string first = "J\xc3\xbcrgen\nBonn\n1,50";
    doc()->cmdMoveNext->click();
    EXPECT_EQ(shown(0), first);
    const QString job = saveJobAs("de.mvl");
    ASSERT_FALSE(job.isEmpty());

    restart();
    openRecentJob();
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(state.MergeRecordset->RecordCount(), 2);
    doc()->cmdMoveNext->click();
    EXPECT_EQ(shown(0), first);
}

// The data file loses a column the design merges while the design is open (the export was redone).
// Whatever the user then does, the program keeps running with the design as it was, and the field
// merges empty without a message for each record. Importing the new export changes nothing in the
// design either: it says once which field the data no longer have.
TEST_F(UserFlowTest, AColumnGoneFromTheSourceNeverEndsTheProgram)
{
    designer::GuardEventDispatch(state);
    importPeople();
    ASSERT_TRUE(columnLines({"NAME", "CITY"}));
    doc()->cmdMoveNext->click();
    ASSERT_EQ(shown(0), "Alice Smith\nSpringfield");

    const QString other = dir.filePath("nocity.csv");
    ASSERT_TRUE(testsupport::writeAll(other, "NAME,ZIP\r\nDan Brown,10001\r\nEve Black,10002\r\n"));
    // A record of the full source is shown; then the source is the one without CITY.
    auto showRecordThenLoseTheColumn = [this] {
        state.MergeDatabase = engine::OpenDatabase(dir.path(), false, true, "Text;HDR=yes;");
        state.MergeRecordset = state.MergeDatabase->OpenRecordset("people#csv");
        if (doc()->txtRecNum() == QLatin1String("Template")) doc()->templateSelected();
        doc()->cmdMoveFirst->click();
        EXPECT_NE(shown(0).find("Springfield"), std::string::npos);
        state.MergeRecordset = state.MergeDatabase->OpenRecordset("nocity#csv");
    };

    // Each command is started by a timer, as a click or a key would start it from the event loop.
    auto fromEventLoop = [this](const std::function<void()>& command) {
        bool ran = false;
        QTimer::singleShot(0, window.get(), [&ran, &command] {
            ran = true;
            command();
        });
        QTest::qWait(50);
        for (int i = 0; i < 100 && !ran; ++i) QTest::qWait(20);
        QApplication::processEvents();
        return ran;
    };
    auto fieldUnits = [this] {
        int fields = 0;
        if (state.TextBoxes[0].Units)
            for (const TextUnit& u : *state.TextBoxes[0].Units) fields += u.TYPE == design::UnitField;
        return fields;
    };
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"next record", [this] { doc()->cmdMoveNext->click(); }},
        {"template button", [this] { window->toolButton("template")->trigger(); }},
        {"view database", [this] {
             answerModal<frmViewDatabase>([](frmViewDatabase*) {});
             window->action("mnuViewDatabase")->trigger();
         }},
        // Inserting waits for the template while a record is shown: nothing is inserted.
        {"add comma", [this] { window->services.commands.value("mnuTextAddComma")(); }},
        {"formatter comma button", [this] { wiring->textBoxHost().formatter->cmdComma->click(); }},
        {"formatter new line button", [this] { wiring->textBoxHost().formatter->cmdNewLine->click(); }},
    };
    for (const auto& [what, command] : commands) {
        SCOPED_TRACE(what);
        showRecordThenLoseTheColumn();
        dialogs.messages.clear();
        ASSERT_TRUE(fromEventLoop(command));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(doc()->isObjectVisible(ControlKind::rtBox, 0));
        // The field units are all still there, and a missing column is an empty value, not an error.
        EXPECT_EQ(fieldUnits(), 2);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    }

    // Import: the new export opens, keeps the field whose column it lacks and names it once; a file
    // that cannot be opened is said, naming it, and leaves the source and the design as they were.
    const QString damaged = dir.filePath("damaged.dbf");
    ASSERT_TRUE(testsupport::writeAll(damaged, "not a table at all"));
    struct Import {
        const char* what;
        QString file;
        int fields;          // field units left in the box
    } imports[] = {
        {"import of a damaged file", damaged, 2},
        {"import of the new export", other, 2},
    };
    for (const Import& c : imports) {
        SCOPED_TRACE(c.what);
        showRecordThenLoseTheColumn();
        dialogs.messages.clear();
        ASSERT_TRUE(fromEventLoop([&] {
            if (c.file.endsWith(".csv")) {
                importCsv(c.file);
            } else {
                dialogs.fileAnswers.push_back(platform::FileChoice{c.file, 1});
                window->mnuFileOpen_Click();
            }
        }));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(doc()->isObjectVisible(ControlKind::rtBox, 0));
        EXPECT_EQ(fieldUnits(), c.fields);
        ASSERT_TRUE(state.MergeRecordset);
        if (c.file == other) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_TRUE(dialogs.lastMessage().contains("\n<<CITY>>\n")) << dialogs.lastMessage().toStdString();
            EXPECT_EQ(window->statusPanel("dbname"), c.file);
            // The records of the new source show in the box.
            doc()->cmdMoveNext->click();
            EXPECT_NE(shown(0).find("Dan Brown"), std::string::npos) << shown(0);
        } else {
            ASSERT_FALSE(dialogs.messages.empty());
            EXPECT_TRUE(dialogs.lastMessage().contains("damaged.dbf")) << dialogs.lastMessage().toStdString();
            EXPECT_EQ(window->statusPanel("dbname"), state.MergeFileName);
            EXPECT_TRUE(state.MergeFileName.endsWith("people.csv")) << state.MergeFileName.toStdString();
        }
    }
}

// A right press on a text box brings the program's pop-up and nothing else: the text widget's own
// "Copy / Select All" menu never follows it.
TEST_F(UserFlowTest, ARightPressOnATextBoxShowsOnlyTheProgramsPopup)
{
    importPeople();
    insertNameBox();
    QStringList popups;
    bool watched = false;
    std::function<void(int)> watch = [&](int left) {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            popups << m->objectName();
            m->close();
        }
        if (left > 0) QTimer::singleShot(10, [&, left] { watch(left - 1); });
        else watched = true;
    };
    watch(60);
    QWidget* viewport = doc()->rtBox(0)->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(5, 5));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &menuEvent);
    // The watch runs to its end before the locals it uses go, however slowly the machine runs it.
    for (int waited = 0; !watched && waited < 30000; waited += 10) QTest::qWait(10);
    ASSERT_TRUE(watched);
    EXPECT_EQ(popups, QStringList{"mnuTextPopup"});
}

// The formatter window inserts where the user put the caret: one unit a click, only while the template
// is shown (a record shows values, where a place names no unit), and its controls say so at once when a
// record is stepped to. Another file opened while it stays open brings its columns into the list at once.
TEST_F(UserFlowTest, TheFormatterInsertsInTheTemplateAndListsTheColumnsOpenedLast)
{
    const QString crLf = QStringLiteral("\r\n");
    importPeople();
    frmTextBox* f = columnLines({QStringLiteral("NAME"), QStringLiteral("CITY")});
    ASSERT_TRUE(f);
    auto units = [this] {
        QStringList list;
        for (const TextUnit& u : *state.TextBoxes[0].Units) list << u.TEXT;
        return list;
    };
    ASSERT_EQ(units(), (QStringList{QStringLiteral("<<NAME>>"), crLf, QStringLiteral("<<CITY>>")}));

    // The end of the first line, one click: one line break there. The keys typed next go on into the
    // static text; none of them presses the button again.
    f->txtStatic->setFocus();
    doc()->setRtBoxSelection(0, 8, 0);
    QTest::mouseClick(f->cmdNewLine, Qt::LeftButton);
    QTest::keyClicks(f->focusWidget() ? f->focusWidget() : f, QStringLiteral("Dr "));
    const QStringList block{QStringLiteral("<<NAME>>"), crLf, crLf, QStringLiteral("<<CITY>>")};
    EXPECT_EQ(units(), block);
    EXPECT_EQ(f->txtStatic->toPlainText(), QStringLiteral("Dr "));
    f->txtStatic->clear();

    // A record shown: the inserting controls wait, and nothing lands anywhere.
    doc()->cmdMoveNext_Click();
    ASSERT_NE(doc()->txtRecNum(), QStringLiteral("Template"));
    EXPECT_FALSE(f->cmdNewLine->isEnabled());
    EXPECT_FALSE(f->cmdSend->isEnabled());
    EXPECT_FALSE(f->lstColNames->isEnabled());
    EXPECT_TRUE(f->lblRecordShown->isVisible());
    doc()->setRtBoxSelection(0, int(QStringLiteral("Alice Smith").size()), 0);
    QTest::mouseClick(f->cmdNewLine, Qt::LeftButton);
    f->cmdNewLine_Click();
    f->txtStatic->setPlainText(QStringLiteral("Dr"));
    f->cmdSend_Click();
    sendColumn(f, QStringLiteral("ZIP"));
    EXPECT_EQ(units(), block);
    EXPECT_EQ(f->txtStatic->toPlainText(), QStringLiteral("Dr"));

    window->services.commands.value("mnuTextDesignView")();
    ASSERT_EQ(doc()->txtRecNum(), QStringLiteral("Template"));
    EXPECT_TRUE(f->cmdNewLine->isEnabled());
    EXPECT_FALSE(f->lblRecordShown->isVisible());

    // Another file, other columns, the window still open.
    const QString others = dir.filePath(QStringLiteral("others.csv"));
    ASSERT_TRUE(testsupport::writeAll(others, "Full Name,Town\r\nAnn Lee,Bristol\r\n"));
    importCsv(others);
    ASSERT_EQ(state.MergeFileName, others);
    QStringList listed;
    for (int i = 0; i < f->lstColNames->count(); ++i) listed << f->lstColNames->item(i)->text();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Full Name"), QStringLiteral("Town")}));
    const auto towns = f->lstColNames->findItems(QStringLiteral("Town"), Qt::MatchExactly);
    ASSERT_EQ(towns.size(), 1);
    doc()->setRtBoxSelection(0, 0, 0);
    const QPoint row = f->lstColNames->visualItemRect(towns.front()).center();
    // A double-click as the pointer gives it: a click, then the second press.
    QTest::mouseClick(f->lstColNames->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(f->lstColNames->viewport(), Qt::LeftButton, {}, row);
    ASSERT_FALSE(units().isEmpty());
    EXPECT_EQ(units().front(), QStringLiteral("<<Town>>"));
}

// The formatter opens beside the design, wholly on the screen that shows the main window, and keeps the
// place the user moves it to when it is opened again.
TEST_F(UserFlowTest, TheFormatterOpensOnTheScreenBesideTheDesignAndKeepsItsPlace)
{
    importPeople();
    window->services.commands.value("mnuAddRichTextBox")();
    frmTextBox* f = openFormatter(0);
    ASSERT_TRUE(f);
    QApplication::processEvents();
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(f->frameGeometry())) << f->frameGeometry().x() << "," << f->frameGeometry().y() << " " << f->frameGeometry().width() << "x" << f->frameGeometry().height() << " screen " << screen.width() << "x" << screen.height() << " main " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    const QRect box(doc()->rtBox(0)->mapToGlobal(QPoint(0, 0)), doc()->rtBox(0)->size());
    EXPECT_FALSE(f->frameGeometry().intersects(box));
    EXPECT_NE(f->frameGeometry().topLeft(), screen.topLeft());

    const QPoint chosen = screen.topLeft() + QPoint(40, 60);
    f->move(chosen);
    f->cmdClose->click();
    window->services.commands.value("mnuTextFormatter")();
    ASSERT_EQ(wiring->textBoxHost().formatter, f);
    EXPECT_EQ(f->pos(), chosen);
}

// A POSTNET barcode under the address block: the column picked in the barcode dialog, the small font
// with its check digit, below text box 0. The canvas shows zint's bars for each record, and the job
// keeps the barcode across a restart.
TEST_F(UserFlowTest, BarcodeBelowTheAddressFollowsTheRecords)
{
    REQUIRE_ZINT();
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
    const QString csv = dir.filePath("zips.csv");
    ASSERT_TRUE(testsupport::writeAll(csv, "NAME,ZIP4\r\nAlice Smith,55555-1237\r\nBob Jones,12345-6789\r\n"));
    importCsv(csv);
    ASSERT_TRUE(state.MergeRecordset);
    insertNameBox();
    // The barcode slot as the insert command shows it: 288 twips high.
    const double twip = doc()->Convert();
    doc()->setObjectVisible(ControlKind::pBarcode, 0, true);
    doc()->setGeometry(ControlKind::pBarcode, 0, ObjectRect{0.5, 0.5, 1440 * twip, 288 * twip});

    testsupport::addZipBarcodeBelowBox(state, *window, "ZIP4");
    EXPECT_EQ(state.Barcodes[0].TEXT, QStringLiteral("<<ZIP4>>"));
    EXPECT_EQ(state.Barcodes[0].FONTNAME, QStringLiteral("StrovixUSPSsm"));
    doc()->displayDocument();

    auto shownBars = [this] { return barimage::decode(doc()->pBarcode(0)->image()).letters; };
    const ObjectRect box = doc()->geometry(ControlKind::rtBox, 0);
    const ObjectRect bar = doc()->geometry(ControlKind::pBarcode, 0);
    EXPECT_NEAR(bar.Top, box.Top + box.Height, 1e-6);
    EXPECT_NEAR(bar.Left, box.Left, 1e-6);
    const QString alice = zint::encodeOne(zint::Postnet, QStringLiteral("555551237"));
    const QString bob = zint::encodeOne(zint::Postnet, QStringLiteral("123456789"));
    // The template view shows the barcode's place without bars; the records show theirs.
    ASSERT_EQ(doc()->txtRecNum(), QStringLiteral("Template"));
    EXPECT_EQ(shownBars(), QString());
    doc()->cmdMoveNext->click();
    EXPECT_EQ(shownBars(), alice);
    doc()->cmdMoveNext->click();
    EXPECT_EQ(shownBars(), bob);

    ASSERT_FALSE(saveJobAs("zips.mvl").isEmpty());
    restart();
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
    openRecentJob();
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(doc()->isObjectVisible(ControlKind::pBarcode, 0));
    EXPECT_EQ(state.Barcodes[0].POSITION, 2);
    if (doc()->txtRecNum() == QLatin1String("Template")) doc()->cmdMoveNext->click();
    EXPECT_EQ(shownBars(), alice);
}

// Answers the pop-up menu the next right press opens by choosing its item `name`, as a click on it would.
void choosePopupItem(const QString& name, int triesLeft = 300)
{
    QTimer::singleShot(10, [name, triesLeft] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            if (triesLeft > 0) choosePopupItem(name, triesLeft - 1);
            return;
        }
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == name) item = a;
        menu->close();
        ASSERT_NE(item, nullptr) << name.toStdString();
        ASSERT_TRUE(item->isEnabled()) << name.toStdString();
        item->trigger();
    });
}

// A picture from Insert > Graphic, made four times as wide and twice as high from its pop-up, a damaged
// file picked over it that changes nothing, the job saved and reopened with it, then deleted.
TEST_F(UserFlowTest, APictureIsInsertedScaledKeptThroughAReopenAndDeleted)
{
    QImage art(200, 100, QImage::Format_RGB32);
    art.fill(QColor(0, 0, 128));
    const QString png = dir.filePath("logo.png");
    ASSERT_TRUE(art.save(png));
    const QString damaged = dir.filePath("scan.jpg");
    ASSERT_TRUE(testsupport::writeAll(damaged, "not a picture"));

    dialogs.fileAnswers.push_back(platform::FileChoice{png, 1});
    window->action(QStringLiteral("mnuGraphic"))->trigger();
    ASSERT_FALSE(dialogs.fileRequests.empty());
    EXPECT_EQ(dialogs.fileRequests.back().title, QStringLiteral("Select Picture"));
    ASSERT_TRUE(doc()->isObjectVisible(ControlKind::pbGraphic, 0));
    EXPECT_EQ(state.GraphicFiles[0], png);
    const ObjectRect inserted = doc()->geometry(ControlKind::pbGraphic, 0);

    PictureSurface* picture = doc()->surface(ControlKind::pbGraphic, 0);
    auto centreShown = [&picture] {
        const QImage shown = picture->grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    EXPECT_EQ(centreShown(), QColor(0, 0, 128));

    choosePopupItem(QStringLiteral("mnuScale"));
    answerModal<frmScaleGraphic>([](frmScaleGraphic* d) {
        d->txtScaleX->setText(QStringLiteral("400"));
        d->txtScaleY->setText(QStringLiteral("200"));
        d->cmdOK->click();
    });
    QTest::mouseClick(picture, Qt::RightButton, {}, QPoint(2, 2));
    const ObjectRect scaled = doc()->geometry(ControlKind::pbGraphic, 0);
    EXPECT_NEAR(scaled.Width, 4 * inserted.Width, 1e-6);
    EXPECT_NEAR(scaled.Height, 2 * inserted.Height, 1e-6);

    dialogs.fileAnswers.push_back(platform::FileChoice{damaged, 1});
    choosePopupItem(QStringLiteral("mnuNewPicture"));
    QTest::mouseClick(picture, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_TRUE(dialogs.lastMessage().contains(damaged)) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(state.GraphicFiles[0], png);
    EXPECT_EQ(centreShown(), QColor(0, 0, 128));

    ASSERT_FALSE(saveJobAs("logo.mvl").isEmpty());
    restart();
    openRecentJob();
    picture = doc()->surface(ControlKind::pbGraphic, 0);
    ASSERT_TRUE(doc()->isObjectVisible(ControlKind::pbGraphic, 0)) << dialogs.lastMessage().toStdString();
    const ObjectRect reopened = doc()->geometry(ControlKind::pbGraphic, 0);
    EXPECT_NEAR(reopened.Width, scaled.Width, 1e-3);
    EXPECT_NEAR(reopened.Height, scaled.Height, 1e-3);
    EXPECT_EQ(centreShown(), QColor(0, 0, 128));

    choosePopupItem(QStringLiteral("mnuDelete"));
    QTest::mouseClick(picture, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_FALSE(doc()->isObjectVisible(ControlKind::pbGraphic, 0));
    EXPECT_EQ(state.GraphicFiles[0], QString());
}

// Preferences from the File menu: the grid switched off leaves no grid on the canvas or in any cluster
// block, and "Germany" takes the postal commands away at once.
TEST_F(UserFlowTest, PreferencesApplyToTheOpenWindows)
{
    // The page is grey C0C0C0 with a grid of E0E0E0; a cluster block the other way round.
    auto gridPixels = [](const QImage& image, QRgb grid) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == grid;
        return n;
    };
    const QRgb light = QColor(0xE0, 0xE0, 0xE0).rgb(), dark = QColor(0xC0, 0xC0, 0xC0).rgb();
    doc()->DrawGrid();
    ASSERT_GT(gridPixels(doc()->Picture1->image(), light), 0);
    ASSERT_GT(gridPixels(doc()->picCluster(0)->image(), dark), 0);
    QAction* preferences = window->action("mnuPreferences");
    ASSERT_TRUE(preferences->isEnabled());
    EXPECT_TRUE(window->action("mnuLayoutProperties")->isEnabled());
    state.PrinterDefName = QStringLiteral("Test Fixed 2");
    state.PrinterHeadType = QStringLiteral("Fixed Head");
    state.PrinterNumHeads = 2;
    QString layoutLabel;
    answerModal<frmPreferences>([&layoutLabel](frmPreferences* d) {
        d->GetPrinterDefDir(); // the Layout tab names the definition in use
        layoutLabel = d->lblCurrentPrinter->text();
        d->chkShowGrid->click();
        d->cmbCountry->setCurrentIndex(d->cmbCountry->findText("Germany"));
        emit d->cmbCountry->activated(d->cmbCountry->currentIndex());
        d->cmdOK->click();
    });
    preferences->trigger();
    EXPECT_EQ(gridPixels(doc()->Picture1->image(), light), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gridPixels(doc()->picCluster(i)->image(), dark), 0) << i;
    for (const char* name : {"mnuInsertPermit", "mnuInsertIndicia", "mnuBarcodes"})
        EXPECT_FALSE(window->action(name)->isVisible()) << name;
    EXPECT_FALSE(window->toolButton("permit")->isVisible());
    EXPECT_FALSE(window->toolButton("barcode")->isVisible());
    EXPECT_EQ(window->Country, "Germany");
    EXPECT_EQ(Settings(state.registry).GetShowGrid(), false);
    EXPECT_TRUE(layoutLabel.contains(QStringLiteral("Test Fixed 2"))) << layoutLabel.toStdString();
    EXPECT_TRUE(layoutLabel.contains(QStringLiteral("Fixed Head"))) << layoutLabel.toStdString();
}

// "Snap to grid" left on while the grid is hidden in the Preferences: a dragged picture stays where it
// is dropped, not on the hidden 5 mm grid, and the arrow keys nudge it before the drop and after it.
TEST_F(UserFlowTest, AGridHiddenInThePreferencesNeverSnaps)
{
    {
        Settings s(state.registry);
        s.SaveUnits(QStringLiteral("MILLIMETERS"));
        s.SaveGridSize(0.5f); // counted in centimetres while the unit is millimetres
    }
    restart();
    ASSERT_NO_FATAL_FAILURE(insertMark());

    answerModal<frmPreferences>([](frmPreferences* d) {
        ASSERT_TRUE(d->chkShowGrid->isChecked());
        ASSERT_TRUE(d->chkSnapToGrid->isChecked());
        d->chkShowGrid->click();
        d->cmdOK->click();
    });
    window->action("mnuPreferences")->trigger();
    ASSERT_FALSE(Settings(state.registry).GetShowGrid());
    ASSERT_TRUE(Settings(state.registry).GetSnapToGrid());

    PictureSurface* picture = doc()->surface(ControlKind::pbGraphic, 0);
    auto at = [this] { return doc()->geometry(ControlKind::pbGraphic, 0); };
    auto mouse = [picture](QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(pos), QPointF(picture->mapToGlobal(pos)), button, held, Qt::NoModifier);
        QApplication::sendEvent(picture, &e);
    };
    const ObjectRect placed = at();
    QTest::keyClick(picture, Qt::Key_Right);
    EXPECT_NEAR(at().Left, placed.Left + 0.01, 1e-9) << "an arrow key before any drop";

    // Pressed 5 px inside and released 29 px right and down: 7.7 mm, where the hidden grid would give 10.
    // The pointer counts in whole pixels, so the drop is exact to one pixel.
    const ObjectRect before = at();
    mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {6, 5}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {34, 34}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {34, 34}, Qt::NoButton);
    const double mmPerPixel = 25.4 / picture->dpi();
    const ObjectRect dropped = at();
    EXPECT_NEAR(dropped.Left, before.Left + 29 * mmPerPixel, mmPerPixel);
    EXPECT_NEAR(dropped.Top, before.Top + 29 * mmPerPixel, mmPerPixel);

    QTest::keyClick(picture, Qt::Key_Right);
    QTest::keyClick(picture, Qt::Key_Down);
    EXPECT_NEAR(at().Left, dropped.Left + 0.01, 1e-6);
    EXPECT_NEAR(at().Top, dropped.Top + 0.01, 1e-6);
}

// The grid hidden in the Preferences stays hidden when a box is resized by a handle (the release
// redraws the page), and shown again it comes back with the next resize.
TEST_F(UserFlowTest, AResizeDrawsTheGridOnlyWhileThePreferencesShowIt)
{
    const QRgb grid = QColor(0xE0, 0xE0, 0xE0).rgb(); // on the C0C0C0 page
    auto gridPixels = [this, grid] {
        const QImage image = doc()->Picture1->image();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == grid;
        return n;
    };
    ASSERT_NO_FATAL_FAILURE(insertMark());
    ASSERT_GT(gridPixels(), 0) << "a new user's page shows the grid";
    PictureSurface* picture = doc()->surface(ControlKind::pbGraphic, 0);
    auto send = [](QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // A click selects the picture; its right-middle handle is then dragged 20 px wider.
    auto widenByTheHandle = [&] {
        send(picture, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
        send(picture, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
        QWidget* handle = doc()->picHandle(3);
        ASSERT_TRUE(handle->isVisibleTo(doc()->Picture1));
        const double width = doc()->geometry(ControlKind::pbGraphic, 0).Width;
        send(handle, QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton);
        send(handle, QEvent::MouseMove, {20, 0}, Qt::LeftButton);
        send(handle, QEvent::MouseButtonRelease, {20, 0}, Qt::NoButton);
        ASSERT_GT(doc()->geometry(ControlKind::pbGraphic, 0).Width, width) << "the handle resized nothing";
    };
    auto showGrid = [this](bool on) {
        answerModal<frmPreferences>([on](frmPreferences* d) {
            if (d->chkShowGrid->isChecked() != on) d->chkShowGrid->click();
            d->cmdOK->click();
        });
        window->action("mnuPreferences")->trigger();
        ASSERT_EQ(Settings(state.registry).GetShowGrid(), on);
    };

    ASSERT_NO_FATAL_FAILURE(showGrid(false));
    ASSERT_EQ(gridPixels(), 0);
    ASSERT_NO_FATAL_FAILURE(widenByTheHandle());
    EXPECT_EQ(gridPixels(), 0) << "a resize drew the hidden grid";

    ASSERT_NO_FATAL_FAILURE(showGrid(true));
    ASSERT_NO_FATAL_FAILURE(widenByTheHandle());
    EXPECT_GT(gridPixels(), 0) << "the grid shown again is gone after a resize";
}

// "Purge after pause" ticked on an earlier pausing run, then Printing Options cancelled: the setting is
// "0" and the box opens unticked on the next Print.
TEST_F(UserFlowTest, PurgeAfterPauseComesBackUntickedAfterACancel)
{
    importPeople();
    Settings(state.registry).SavePurgeAfterPause(true);
    auto printAndCancel = [this] {
        bool ticked = false;
        answerModal<frmPrintOptions>([&ticked](frmPrintOptions* o) {
            o->optCont->click();
            o->chkPrintPause->click();
            ticked = o->chkPurgeAfterPause->isChecked();
            o->cmdCancel->click();
        });
        window->action(QStringLiteral("mnuFilePrint"))->trigger();
        return ticked;
    };
    EXPECT_TRUE(printAndCancel());
    EXPECT_EQ(Settings(state.registry).GetRegValue(platform::RegRoot::LocalMachine, Settings::PreferencesKey(),
                                                   QStringLiteral("PurgeAfterPause")),
              QStringLiteral("0"));
    EXPECT_FALSE(printAndCancel());
}

// ---- Printing a mailing -------------------------------------------------------------------------------

namespace {

// The program printing on its PDF printer into a folder of the test's own: a job of records opened
// from its file, Print answered through the real options and print dialogs, the files read back.
struct PrintFlowBase : UserFlowTest {
    QTemporaryDir pdfDir;
    std::unique_ptr<platform::PrinterCatalog> printers;

    void SetUp() override
    {
        ASSERT_TRUE(pdfDir.isValid());
        if (!printers) printers = std::make_unique<platform::PrinterCatalog>(platform::PrinterSystemList{}, pdfDir.path());
        catalog = printers.get();
        UserFlowTest::SetUp();
    }

    // mailing.mvl with one text box of NAME over the given records, saved, and opened again in a new
    // program start as a user opens a job.
    void openMailingJob(const QStringList& names)
    {
        QByteArray csv = "NAME,BAG\r\n";
        for (const QString& n : names) csv += n.toUtf8() + ",\r\n";
        const QString path = dir.filePath("mailing.csv");
        ASSERT_TRUE(testsupport::writeAll(path, csv));
        importCsv(path);
        ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
        insertNameBox();
        ASSERT_FALSE(saveJobAs("mailing.mvl").isEmpty());
        restart();
        openRecentJob();
        ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
        ASSERT_EQ(state.MergeRecordset->RecordCount(), names.size());
    }

    // File > Print: the options answered by `options` and Continue, the print dialog by `printDialog`
    // and OK. Returns when the run has ended.
    void print(std::function<void(frmPrintOptions*)> options, std::function<void(frmShowPrinter*)> printDialog)
    {
        answerModal<frmPrintOptions>([options, printDialog](frmPrintOptions* o) {
            options(o);
            answerModal<frmShowPrinter>([printDialog](frmShowPrinter* d) {
                printDialog(d);
                d->cmdOK->click();
            });
            o->cmdContinue->click();
        });
        window->action(QStringLiteral("mnuFilePrint"))->trigger();
    }

    QStringList pdfFiles() const { return QDir(pdfDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Each file's pages as the text printed on them.
    std::vector<QStringList> printed() const
    {
        std::vector<QStringList> out;
        for (const QString& f : pdfFiles()) {
            QStringList pages = pdfread::run("pdftotext", {pdfDir.filePath(f), "-"}).split(QLatin1Char('\f'));
            if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
            for (QString& p : pages) p = p.trimmed();
            out.push_back(pages);
        }
        return out;
    }

    // The run has left everything as it was before it started.
    void expectRestored()
    {
        EXPECT_FALSE(state.PrintInProgress);
        for (const char* name : {"mnuFile", "mnuAdd", "mnuViewData", "mnuEnvelopeSize", "mnuUnits", "mnuHelpAbout"})
            EXPECT_TRUE(window->action(QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_FALSE(wiring->printMonitor().isVisible());
        EXPECT_TRUE(doc()->isEnabled());
    }
};

std::string show(const std::vector<QStringList>& docs)
{
    std::string s;
    for (const QStringList& d : docs) s += "[" + d.join(' ').toStdString() + "]";
    return s;
}

const QStringList kSix = {"Ann", "Ben", "Cal", "Dan", "Eve", "Fay"};

struct PrintFlowCase {
    const char* name;
    const char* mode;   // the options' mode button
    bool reverse;
    const char* range;  // the print dialog's range button; "" leaves the one the run chose
    const char* from;
    const char* to;
    const char* copies;
    int current;        // records stepped to before printing
    bool docPerPage;
    const char* expected;
};

struct PrintFlowTable : PrintFlowBase, ::testing::WithParamInterface<PrintFlowCase> {};

TEST_P(PrintFlowTable, ChoicesReachThePrintedPages)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    const PrintFlowCase& c = GetParam();
    openMailingJob(kSix);
    Settings(state.registry).SaveDocPerPage(c.docPerPage);
    for (int i = 0; i < c.current; ++i) doc()->cmdMoveNext->click();
    print(
        [&c](frmPrintOptions* o) {
            o->findChild<QRadioButton*>(c.mode)->click();
            if (c.reverse) o->chkReverse->click();
        },
        [&c](frmShowPrinter* d) {
            d->cmbPrinters->setCurrentText(platform::PrinterCatalog::pdfPrinterName());
            emit d->cmbPrinters->activated(d->cmbPrinters->currentIndex());
            if (*c.range) d->findChild<QRadioButton*>(c.range)->click();
            d->txtFrom->setText(c.from);
            d->txtTo->setText(c.to);
            if (*c.copies) d->txtCopies->setText(c.copies);
        });
    EXPECT_EQ(show(printed()), c.expected) << pdfFiles().join(' ').toStdString();
    // Named after the job and the run's start, numbered in print order.
    const QRegularExpression name(QStringLiteral(R"(^mailing_\d{8}-\d{6}_\d{4}\.pdf$)"));
    for (const QString& f : pdfFiles()) EXPECT_TRUE(name.match(f).hasMatch()) << f.toStdString();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    expectRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintFlowTable,
    ::testing::Values(
        PrintFlowCase{"AllRecords", "optCont", false, "optAll", "", "", "", 0, false, "[Ann Ben Cal Dan Eve Fay]"},
        PrintFlowCase{"RangeInReverse", "optCont", true, "optPages", "2", "4", "", 0, false, "[Dan Cal Ben]"},
        PrintFlowCase{"SelectionIsTheRecordShown", "optCont", false, "optSelection", "", "", "", 3, false, "[Cal]"},
        PrintFlowCase{"TemplateCopies", "optTemplate", false, "", "", "", "3", 0, false,
                      "[<<NAME>> <<NAME>> <<NAME>>]"},
        PrintFlowCase{"EveryRecordItsOwnFile", "optCont", false, "optPages", "4", "6", "", 0, true,
                      "[Dan][Eve][Fay]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Cancel pressed on the monitor while a long mailing prints: the click arrives through the event loop
// the run keeps turning, the run stops after the page in hand, the window answered throughout, and the
// file holds exactly the complete pages printed, in order, with nothing else left in the folder.
TEST_F(PrintFlowBase, CancelOnTheMonitorStopsALongRunAtOnce)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    QStringList names;
    for (int i = 1; i <= 3000; ++i) names << QStringLiteral("Person%1").arg(i);
    openMailingJob(names);
    frmPrintMonitor& monitor = wiring->printMonitor();
    int clickedAt = -1, ticks = 0;
    qint64 longestGap = 0;
    QElapsedTimer gap;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!state.PrintInProgress || !monitor.isVisible()) return;
        if (ticks++ > 0) longestGap = std::max(longestGap, gap.elapsed());
        gap.restart();
        const int page = monitor.lblPageNumber->text().section(QLatin1Char(':'), 1).trimmed().toInt();
        if (clickedAt < 0 && page >= 40) {
            clickedAt = page;
            QTest::mouseClick(monitor.cmdCancel, Qt::LeftButton);
        }
    });
    poll.start();
    print([](frmPrintOptions* o) { o->optCont->click(); }, [](frmShowPrinter* d) { d->optAll->click(); });
    poll.stop();

    ASSERT_GT(clickedAt, 0) << "the run never let the timer through";
    EXPECT_LT(longestGap, 1000) << "the window answered nothing for " << longestGap << " ms";
    const QStringList files = pdfFiles();
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    const std::vector<QStringList> docs = printed();
    const int pages = int(docs.front().size());
    EXPECT_GE(pages, clickedAt);
    EXPECT_LE(pages, clickedAt + 1);
    EXPECT_EQ(int(pdfread::pageSizes(pdfDir.filePath(files.front())).size()), pages);
    for (int i = 0; i < pages; ++i) EXPECT_EQ(docs.front()[i], QStringLiteral("Person%1").arg(i + 1));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    expectRestored();
}

// A printer the system lists but whose information cannot be read (a queue removed behind the
// program's back): picked in the print dialog, it is refused with the run's message and the PDF printer
// stays current and prints; made current before Print, Print says so and prints nothing.
TEST_F(PrintFlowBase, UnreadablePrinterIsReportedAndNeverHalfUsed)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    auto before = std::move(printers);
    platform::PrinterSystemList gone;
    gone.printers.push_back(platform::PrinterDescription{QStringLiteral("Vanished Queue")});
    printers = std::make_unique<platform::PrinterCatalog>(gone, pdfDir.path());
    restart();
    openMailingJob({"Ann", "Ben"});
    const QString pdfPrinter = platform::PrinterCatalog::pdfPrinterName();
    ASSERT_EQ(printers->currentName(), pdfPrinter);
    // The run's message, and the printer it could not read named.
    const QString refused = QStringLiteral(
        "Error getting information to setup printer\r\nCannot read the printer information of Vanished Queue");

    QString shownAfter;
    print([](frmPrintOptions* o) { o->optCont->click(); },
          [&shownAfter](frmShowPrinter* d) {
              d->cmbPrinters->setCurrentText(QStringLiteral("Vanished Queue"));
              emit d->cmbPrinters->activated(d->cmbPrinters->currentIndex());
              shownAfter = d->cmbPrinters->currentText();
          });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, refused);
    EXPECT_EQ(shownAfter, pdfPrinter);
    EXPECT_EQ(printers->currentName(), pdfPrinter);
    EXPECT_EQ(show(printed()), "[Ann Ben]");

    dialogs.messages.clear();
    ASSERT_TRUE(printers->select(QStringLiteral("Vanished Queue")));
    window->action(QStringLiteral("mnuFilePrint"))->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, refused);
    EXPECT_EQ(pdfFiles().size(), 1);
    expectRestored();
}

// The options dialog's purge button prints one purge page at once, a document of its own named like a
// run's; Cancel afterwards prints nothing more.
TEST_F(PrintFlowBase, PurgeButtonWritesOneDocumentNamedAsARun)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    openMailingJob({"Ann", "Ben"});
    answerModal<frmPrintOptions>([](frmPrintOptions* o) {
        o->cmdPurge->click();
        o->cmdCancel->click();
    });
    window->action(QStringLiteral("mnuFilePrint"))->trigger();
    const QStringList files = pdfFiles();
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^mailing_\d{8}-\d{6}_0001\.pdf$)")).match(files[0]).hasMatch())
        << files[0].toStdString();
    EXPECT_EQ(pdfread::pageSizes(pdfDir.filePath(files[0])).size(), 1u);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    expectRestored();
}

// ---- A design given data that lack some of its columns ------------------------------------------------

const char* const kMailing = "NAME,CITY,ZIP\r\nAlice Smith,Springfield,62701-1234\r\nBob Jones,Shelbyville,62565-4321\r\n";

// Next week's data for a design made on kMailing, and how the program is given them.
struct LackingColumns {
    const char* name;
    const char* data;
    bool importHeader;            // "Contain Header" at File > Import Database
    bool jobHeader;               // the job's HEADER_ROW when the job opens them as its own data
    const char* missing;          // the fields the message names, one a line
    QStringList imported, byJob;  // each record as printed (its words), by either road
    bool bars;                    // the barcode of <<ZIP>> prints its bars
};

void PrintTo(const LackingColumns& c, std::ostream* os) { *os << c.name; }

enum class Road { Import, Job };

struct LackingColumnsFlow : PrintFlowBase, ::testing::WithParamInterface<std::tuple<LackingColumns, Road>> {
    // The words printed on each page of the one file printed, the bars of the barcode's place dropped.
    QStringList pageWords(const QString& pdf, const QRectF& barcodeInches)
    {
        QStringList pages(int(pdfread::pageSizes(pdf).size()));
        const QRectF bars(barcodeInches.topLeft() * 72, barcodeInches.size() * 72);
        for (const pdfread::Word& w : pdfread::words(pdf)) {
            if (bars.contains(QPointF(w.xMin, w.yMin)) || w.page < 1 || w.page > pages.size()) continue;
            QString& page = pages[w.page - 1];
            page += (page.isEmpty() ? "" : " ") + w.text;
        }
        return pages;
    }
    QString barcodeBars() { return barimage::decode(doc()->pBarcode(0)->image()).letters; }
    // The fields of the address box, in order.
    QStringList fields()
    {
        QStringList out;
        if (state.TextBoxes[0].Units)
            for (const TextUnit& u : *state.TextBoxes[0].Units)
                if (u.TYPE == design::UnitField) out << u.TEXT;
        return out;
    }
};

// A design of NAME, CITY and ZIP with a POSTNET barcode of <<ZIP>> is given data that lack some of those
// columns: by File > Import Database, or as the job's own data when the job is opened. The fields all
// stay; one message names exactly the fields no column matches; the records show and print what the
// data hold and nothing where a field has no column, the barcode without bars when its column is gone;
// the saved job keeps every field and the barcode's text; and the right data merge them all again.
TEST_P(LackingColumnsFlow, TheDesignKeepsItsFieldsAndPrintsWhatTheDataHold)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    REQUIRE_ZINT();
    const auto& [c, road] = GetParam();
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
    const QString mailing = dir.filePath("mailing.csv");
    ASSERT_TRUE(testsupport::writeAll(mailing, kMailing));
    importCsv(mailing);
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    window->services.commands.value("mnuAddRichTextBox")();
    frmTextBox* f = openFormatter(0);
    ASSERT_TRUE(f);
    f->chkAddSpace->setChecked(false);
    f->txtStatic->setPlainText("PERSONAL\n");
    f->cmdSend_Click();
    sendColumn(f, "NAME");
    f->cmdNewLine_Click();
    sendColumn(f, "CITY");
    f->cmdNewLine_Click();
    sendColumn(f, "ZIP");
    f->cmdClose_Click();
    window->services.commands.value("mnuBarcodes")();
    testsupport::addZipBarcodeBelowBox(state, *window, "ZIP");
    const QStringList designed = {"<<NAME>>", "<<CITY>>", "<<ZIP>>"};
    ASSERT_EQ(fields(), designed);
    ASSERT_EQ(state.Barcodes[0].TEXT, QStringLiteral("<<ZIP>>"));
    const QString job = saveJobAs("mailing.mvl");
    ASSERT_FALSE(job.isEmpty());
    doc()->cmdMoveNext->click();
    const QString aliceBars = barcodeBars();
    ASSERT_EQ(aliceBars, zint::encodeOne(zint::Postnet, QStringLiteral("627011234")));

    dialogs.messages.clear();
    if (road == Road::Import) {
        const QString next = dir.filePath("next.csv");
        ASSERT_TRUE(testsupport::writeAll(next, c.data));
        testsupport::importCsv(*window, dialogs, next, c.importHeader);
    } else {
        ASSERT_TRUE(testsupport::writeAll(mailing, c.data));
        QString text = QString::fromLatin1(testsupport::readAll(job));
        const QRegularExpression headerRow(QStringLiteral(R"(("HEADER_ROW"[,;]")\w+")"));
        ASSERT_TRUE(text.contains(headerRow));
        text.replace(headerRow, QStringLiteral("\\1%1\"").arg(c.jobHeader ? "True" : "False"));
        ASSERT_TRUE(testsupport::writeAll(job, text.toLatin1()));
        restart();
        modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
        openRecentJob();
    }
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    const QStringList& records = road == Road::Import ? c.imported : c.byJob;
    ASSERT_EQ(state.MergeRecordset->RecordCount(), records.size());
    const QString said = state.res().frmMorvelant_openDB_FieldsWithoutColumn().arg(QString::fromLatin1(c.missing));
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), said.toStdString());
    EXPECT_EQ(fields(), designed);
    EXPECT_EQ(state.Barcodes[0].TEXT, QStringLiteral("<<ZIP>>"));
    EXPECT_EQ(doc()->txtRecNum(), QStringLiteral("Template"));

    // Each record on the screen, then on paper, with no message on the way.
    for (const QString& record : records) {
        doc()->cmdMoveNext->click();
        EXPECT_EQ(QString::fromStdString(shown(0)).simplified(), record);
        EXPECT_EQ(barcodeBars().isEmpty(), !c.bars) << record.toStdString();
    }
    print([](frmPrintOptions* o) { o->optCont->click(); },
          [](frmShowPrinter* d) {
              d->cmbPrinters->setCurrentText(platform::PrinterCatalog::pdfPrinterName());
              emit d->cmbPrinters->activated(d->cmbPrinters->currentIndex());
              d->optAll->click();
          });
    EXPECT_EQ(dialogs.messages.size(), 1u) << dialogs.lastMessage().toStdString();
    ASSERT_EQ(pdfFiles().size(), 1);
    const QString pdf = pdfDir.filePath(pdfFiles().front());
    const double inches = render::twipsPerUnit(doc()->ScaleMode()) / 1440.0;
    const ObjectRect g = doc()->geometry(ControlKind::pBarcode, 0);
    const QRectF barcode(g.Left * inches, g.Top * inches, g.Width * inches, g.Height * inches);
    EXPECT_EQ(pageWords(pdf, barcode), records);
    const QStringList zips = {"627011234", "625654321"};
    for (int page = 1; page <= records.size(); ++page) {
        SCOPED_TRACE(page);
        const QString expected = c.bars ? zint::encodeOne(zint::Postnet, zips[page - 1]) : QString();
        EXPECT_EQ(testsupport::barsOnPage(pdf, page, barcode, dir.filePath("band")), expected);
    }

    // The job saved now keeps every field and the barcode's text, and opens again with them.
    const QString kept = saveJobAs("kept.mvl");
    ASSERT_FALSE(kept.isEmpty());
    restart();
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
    dialogs.messages.clear();
    openRecentJob();
    EXPECT_EQ(dialogs.messages.size(), 1u) << "the same fields are named again";
    EXPECT_EQ(fields(), designed);
    EXPECT_EQ(state.Barcodes[0].TEXT, QStringLiteral("<<ZIP>>"));

    // The right data merge every field again, with nothing for the user to redo.
    ASSERT_TRUE(testsupport::writeAll(mailing, kMailing));
    dialogs.messages.clear();
    importCsv(mailing);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    doc()->cmdMoveNext->click();
    EXPECT_EQ(QString::fromStdString(shown(0)).trimmed(), "PERSONAL\nAlice Smith\nSpringfield\n62701-1234");
    EXPECT_EQ(barcodeBars(), aliceBars);
}

const LackingColumns kLacking[] = {
    // The job's own file read with "Contain Header" left clear, as the text-format dialog opens: the
    // column names become a record and the columns are F1, F2, F3.
    {"ReimportWithoutHeader", kMailing, false, false, "<<NAME>>\n<<CITY>>\n<<ZIP>>",
     {"PERSONAL", "PERSONAL", "PERSONAL"}, {"PERSONAL", "PERSONAL", "PERSONAL"}, false},
    {"RenamedColumn", "Full Name,CITY,ZIP\r\nAlice Smith,Springfield,62701-1234\r\nBob Jones,Shelbyville,62565-4321\r\n",
     true, true, "<<NAME>>", {"PERSONAL Springfield 62701-1234", "PERSONAL Shelbyville 62565-4321"},
     {"PERSONAL Springfield 62701-1234", "PERSONAL Shelbyville 62565-4321"}, true},
    {"DroppedColumn", "NAME,CITY\r\nAlice Smith,Springfield\r\nBob Jones,Shelbyville\r\n", true, true, "<<ZIP>>",
     {"PERSONAL Alice Smith Springfield", "PERSONAL Bob Jones Shelbyville"},
     {"PERSONAL Alice Smith Springfield", "PERSONAL Bob Jones Shelbyville"}, false},
    // A file without a header row: imported with "Contain Header" clear, or read by a job that expects
    // one, its first record then naming the columns.
    {"NoHeaderRow", "Alice Smith,Springfield,62701-1234\r\nBob Jones,Shelbyville,62565-4321\r\n", false, true,
     "<<NAME>>\n<<CITY>>\n<<ZIP>>", {"PERSONAL", "PERSONAL"}, {"PERSONAL"}, false},
};

INSTANTIATE_TEST_SUITE_P(Table, LackingColumnsFlow,
                         ::testing::Combine(::testing::ValuesIn(kLacking), ::testing::Values(Road::Import, Road::Job)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                 + (std::get<1>(info.param) == Road::Import ? "ByImport" : "ByJob");
                         });


// ---- Addresses longer than their box -----------------------------------------------------------------

// The runs of rows of `image` inside `area` that hold ink: the lines of an address and, below them, the
// band of a barcode's bars.
std::vector<std::pair<int, int>> inkRows(const QImage& image, const QRect& area)
{
    std::vector<std::pair<int, int>> bands;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        bool ink = false;
        for (int x = r.left(); x <= r.right() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
        if (!ink) continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.push_back({y, y});
    }
    return bands;
}

// What a column of the page holds from the box's top down: the number of text lines above the last
// band, and the bars that band decodes to (empty when it holds none).
struct Column {
    int lines = 0;
    QString bars;
};

Column readColumn(const QImage& image, const QRect& area)
{
    const auto bands = inkRows(image, area);
    if (bands.empty()) return {};
    const QRect last(area.left(), bands.back().first, area.width(), bands.back().second - bands.back().first + 1);
    return {int(bands.size()) - 1, barimage::decode(image.copy(last)).letters};
}

// A mail room's addresses of one to five lines (a spreadsheet's cells, their lines broken by LF or
// CR LF), in a box made for two lines with a POSTNET barcode placed below the address. Every record
// shows on the screen as it prints: each line of the address in its place, nothing hidden, and the bars
// below the last line, whole; on paper every piece carries all its lines and bars that decode to its
// ZIP, with no line printed over them.
TEST_F(PrintFlowBase, LongAddressesPrintAboveTheirBarcodeOnScreenAndOnPaper)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    REQUIRE_ZINT();
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
    const QString mailing = dir.filePath("addresses.csv");
    ASSERT_TRUE(testsupport::writeAll(mailing, "NAME,ADDRESS,ZIP\r\n"
                                               "Ann Lee,1 Main St,62701-1234\r\n"
                                               "Bob Jones,\"2 Oak Ave\nApt 3\",62565-4321\r\n"
                                               "Cy Young,\"3 Elm Rd\r\nSuite 100\r\nBldg 4\",80302-1111\r\n"
                                               "Di Ross,\"4 Pine Ln\nFloor 2\nRoom 5\nDesk 6\",80202-2222\r\n"
                                               "Ed Wood,\"5 Birch Ct\nc/o Mail Room\nWing B\nFloor 9\nRoom 901\",10001-3333\r\n"));
    importCsv(mailing);
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    window->services.commands.value("mnuAddRichTextBox")();
    frmTextBox* f = openFormatter(0);
    ASSERT_TRUE(f);
    f->chkAddSpace->setChecked(false);
    sendColumn(f, "NAME");
    f->cmdNewLine_Click();
    sendColumn(f, "ADDRESS");
    f->cmdNewLine_Click();
    sendColumn(f, "ZIP");
    f->cmdClose_Click();
    // Room for the name and one line of address: every record but the first runs past the box.
    ObjectRect box = doc()->geometry(ControlKind::rtBox, 0);
    const double perInch = 1440.0 / render::twipsPerUnit(doc()->ScaleMode());
    box.Height = 0.35 * perInch;
    doc()->setGeometry(ControlKind::rtBox, 0, box);
    window->services.commands.value("mnuBarcodes")();
    testsupport::addZipBarcodeBelowBox(state, *window, "ZIP");
    doc()->HideHandles(); // nothing selected: only what prints is on the page
    doc()->displayDocument();

    const QStringList zips = {"627011234", "625654321", "803021111", "802022222", "100013333"};
    const int lines[] = {3, 4, 5, 6, 7}; // the name, the address's lines, the ZIP

    // The record view: the page's column under the box, read as the screen shows it.
    const QRect boxPixels = doc()->rtBox(0)->geometry();
    for (int record = 0; record < 5; ++record) {
        SCOPED_TRACE(record + 1);
        doc()->cmdMoveNext->click();
        QApplication::processEvents();
        const QRect screenColumn(boxPixels.left(), boxPixels.top(), doc()->pBarcode(0)->width(), boxPixels.height() * 8);
        const Column shown = readColumn(doc()->Picture1->grab().toImage(), screenColumn);
        EXPECT_EQ(shown.lines, lines[record]);
        EXPECT_EQ(shown.bars, zint::encodeOne(zint::Postnet, zips[record]));
    }

    print([](frmPrintOptions* o) { o->optCont->click(); },
          [](frmShowPrinter* d) {
              d->cmbPrinters->setCurrentText(platform::PrinterCatalog::pdfPrinterName());
              emit d->cmbPrinters->activated(d->cmbPrinters->currentIndex());
              d->optAll->click();
          });
    ASSERT_EQ(pdfFiles().size(), 1);
    const QString pdf = pdfDir.filePath(pdfFiles().front());
    ASSERT_EQ(pdfread::pageSizes(pdf).size(), 5u);
    const double inches = render::twipsPerUnit(doc()->ScaleMode()) / 1440.0;
    const ObjectRect bar = doc()->geometry(ControlKind::pBarcode, 0);
    EXPECT_NEAR(bar.Top, box.Top + box.Height, 1e-6) << "the design keeps the barcode at the box's bottom";
    constexpr double dpi = 300;
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        const QString n = QString::number(page);
        const QString scratch = dir.filePath("page");
        pdfread::run("pdftoppm", {"-r", QString::number(dpi), "-gray", "-f", n, "-l", n, "-singlefile", pdf, scratch});
        const QImage image(scratch + ".pgm");
        QFile::remove(scratch + ".pgm");
        ASSERT_FALSE(image.isNull());
        const QRect column(int(box.Left * inches * dpi), int(box.Top * inches * dpi) + 1, int(bar.Width * inches * dpi),
                           int(2.5 * dpi));
        const Column printed = readColumn(image, column);
        EXPECT_EQ(printed.lines, lines[page - 1]);
        EXPECT_EQ(printed.bars, zint::encodeOne(zint::Postnet, zips[page - 1]));
    }

    // A template page, printed while a record is shown, carries the fields' markers and no one's bars.
    const QString mailingRun = pdfFiles().front();
    print([](frmPrintOptions* o) { o->optTemplate->click(); },
          [](frmShowPrinter* d) {
              d->cmbPrinters->setCurrentText(platform::PrinterCatalog::pdfPrinterName());
              emit d->cmbPrinters->activated(d->cmbPrinters->currentIndex());
          });
    QStringList files = pdfFiles();
    files.removeAll(mailingRun);
    ASSERT_EQ(files.size(), 1);
    const QString templatePdf = pdfDir.filePath(files.front());
    EXPECT_EQ(pdfread::run("pdftotext", {templatePdf, "-"}).simplified(), "<<NAME>> <<ADDRESS>> <<ZIP>>");
    const QString scratch = dir.filePath("template");
    pdfread::run("pdftoppm", {"-r", QString::number(dpi), "-gray", "-singlefile", templatePdf, scratch});
    const QImage image(scratch + ".pgm");
    ASSERT_FALSE(image.isNull());
    const QRect column(int(box.Left * inches * dpi), int(box.Top * inches * dpi), int(3 * dpi), int(2.5 * dpi));
    EXPECT_EQ(inkRows(image, column).size(), 3u) << "three lines of markers, and nothing below them";
}

} // namespace
namespace {

bool isInk(QRgb p) { return qGray(p) < 128; }

// The runs of rows of `image` that hold ink, each with the leftmost and rightmost inked column.
struct InkLine {
    int top, bottom, left, right;
};
std::vector<InkLine> inkLines(const QImage& image)
{
    std::vector<InkLine> lines;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        int left = image.width(), right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (right < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) lines.push_back({y, y, left, right});
        InkLine& l = lines.back();
        l.bottom = y;
        l.left = std::min(l.left, left);
        l.right = std::max(l.right, right);
        inLine = true;
    }
    return lines;
}

int inkIn(const QImage& image, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += isInk(image.pixel(x, y));
    return n;
}

} // namespace

// A permit and a Canadian indicia from their commands: both dialogs filled, both imprints seen on the
// canvas where they should be, the job saved and reopened after a restart, and the envelopes printed
// on the PDF printer with the permit lines centred on the permit and the customer number on every page.
TEST_F(UserFlowTest, PermitAndIndiciaFromTheirDialogsToTheCanvasTheJobAndPaper)
{
    const QString data = QStringLiteral(MORVELANT_FORMS_DATA_DIR);
    if (!QFileInfo::exists(QDir(data).filePath("Calvorim.mdb")))
        GTEST_FAIL() << "the build did not write the forms database into " << data.toStdString();
    Settings(state.registry).SavePathSetting("datapath", data);
    importPeople();
    ASSERT_TRUE(state.MergeRecordset);

    // The permit: placed by its key (Ctrl+U), set in its dialog through the properties command.
    window->activateWindow();
    QApplication::processEvents();
    QTest::keyClick(window.get(), Qt::Key_U, Qt::ControlModifier);
    ASSERT_TRUE(doc()->isObjectVisible(ControlKind::pbPermit, 0));
    platform::FontChoice font;
    font.name = "Liberation Sans";
    font.size = 8;
    font.bold = true;
    dialogs.fontAnswers.push_back(font);
    QString preview;
    answerModal<frmPermit>([&preview](frmPermit* d) {
        d->optFirstClass->click();
        d->txtTop->setPlainText("ACME CORP\nMAIL ROOM");
        d->txtPermitNumber->setText(" 1234 ");
        d->cmdFont->click();
        preview = d->lblPreview->text();
        d->cmdOK->click();
    });
    window->services.commands.value("mnuPermitProperties")();
    const PermitRecord permit = state.PermitRecord;
    EXPECT_EQ(permit.PERMITNUMBER, "1234");
    EXPECT_EQ(permit.PERMITTOP, "ACME CORP\r\nMAIL ROOM");
    const QStringList lines = render::PermitLines(permit);
    EXPECT_EQ(lines, QStringList({"ACME CORP", "MAIL ROOM", "FIRST-CLASS MAIL", "U.S. POSTAGE PAID", "PERMIT NO. 1234"}));
    EXPECT_TRUE(preview.contains("PERMIT NO. 1234")) << preview.toStdString();
    EXPECT_EQ(doc()->permitFont().FontName, "Liberation Sans");

    // The indicia: its key (Ctrl+I) opens the dialog at once.
    answerModal<frmIndicia>([](frmIndicia* d) {
        d->optEnglish->click();
        d->cmbMailingType->setCurrentIndex(d->cmbMailingType->findText("Lettermail"));
        d->txtCPCNumber->setText("1234567");
        EXPECT_FALSE(d->picPreview->pixmap().isNull());
        d->cmdOK->click();
    });
    window->activateWindow();
    QApplication::processEvents();
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(doc()->isObjectVisible(ControlKind::pbIndicia, 0));
    // Both come at the envelope's top right; the user moves the indicia two inches to the left.
    ObjectRect moved = doc()->geometry(ControlKind::pbIndicia, 0);
    moved.Left -= 2 * 1440 / render::twipsPerUnit(doc()->ScaleMode());
    doc()->setGeometry(ControlKind::pbIndicia, 0, moved);
    doc()->displayDocument();
    EXPECT_EQ(state.IndiciaRecord.MAILTYPE, "Lettermail");
    EXPECT_EQ(state.IndiciaRecord.LANGUAGE, "EN");
    EXPECT_EQ(state.IndiciaRecord.CPCNUMBER, "1234567");
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();

    // What the canvas shows of both, as the user sees them.
    const auto canvasOf = [this](ControlKind kind) {
        QApplication::processEvents();
        const QImage canvas = doc()->Picture1->grab().toImage();
        const QWidget* box = kind == ControlKind::pbPermit ? static_cast<QWidget*>(doc()->pbPermit)
                                                           : static_cast<QWidget*>(doc()->pbIndicia);
        const qreal ratio = canvas.devicePixelRatio();
        return canvas.copy(QRect(box->geometry().topLeft() * ratio, box->geometry().size() * ratio));
    };
    const QImage permitShot = canvasOf(ControlKind::pbPermit);
    permitShot.save(QDir::temp().filePath("morvelant-user-flow-permit.png"));
    const std::vector<InkLine> shown = inkLines(permitShot);
    ASSERT_EQ(shown.size(), size_t(lines.size()));
    for (const InkLine& l : shown) {
        SCOPED_TRACE(l.top);
        EXPECT_NEAR((l.left + l.right) / 2.0, (permitShot.width() - 1) / 2.0, 2.0) << "each line centred";
    }
    EXPECT_NEAR(shown.front().top, 90.0 / 1440 * 96, 4) << "the first line 90 twips below the top";

    const QImage indiciaShot = canvasOf(ControlKind::pbIndicia);
    const int W = indiciaShot.width(), H = indiciaShot.height();
    const double X = 0.42, Y = 0.36; // the artwork's number area
    // The picture's wording left of the number area and its frame; the number in the area, nothing else.
    EXPECT_GT(inkIn(indiciaShot, QRect(0, 0, int(W * X), H)), W * H / 100) << "the picture is drawn";
    EXPECT_GT(inkIn(indiciaShot, QRect(0, 0, W, 3)), W / 2) << "the picture's frame along the top";
    const QRect area(int(W * X) + 2, int(H - H * Y) - 4, int(W * (1 - X)) - 6, int(H * Y) - 2);
    const QImage number = indiciaShot.copy(area);
    const std::vector<InkLine> numberInk = inkLines(number);
    ASSERT_EQ(numberInk.size(), 1u) << "the customer number alone in its area";
    EXPECT_NEAR(area.left() + (numberInk[0].left + numberInk[0].right) / 2.0, W * (1 + X) / 2, 8);
    EXPECT_LE(area.top() + numberInk[0].top, H - H * Y + 6);
    indiciaShot.save(QDir::temp().filePath("morvelant-user-flow-indicia.png"));

    // Saved, and reopened in a new program start: the same imprints in the same places.
    const ObjectRect permitBox = doc()->geometry(ControlKind::pbPermit, 0);
    const ObjectRect indiciaBox = doc()->geometry(ControlKind::pbIndicia, 0);
    ASSERT_FALSE(saveJobAs("imprints.mvl").isEmpty()) << dialogs.lastMessage().toStdString();
    restart();
    openRecentJob();
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(state.PermitRecord.PERMITTOP, permit.PERMITTOP);
    EXPECT_EQ(state.PermitRecord.MAILTYPE, permit.MAILTYPE);
    EXPECT_EQ(state.IndiciaRecord.CPCNUMBER, "1234567");
    EXPECT_EQ(state.IndiciaRecord.MAILTYPE, "Lettermail");
    EXPECT_EQ(doc()->permitFont().FontName, "Liberation Sans");
    EXPECT_EQ(doc()->permitFont().FontSize, 8);
    for (const auto& [kind, before] : {std::pair{ControlKind::pbPermit, permitBox}, std::pair{ControlKind::pbIndicia, indiciaBox}}) {
        const ObjectRect after = doc()->geometry(kind, 0);
        EXPECT_NEAR(after.Left, before.Left, 1e-3);
        EXPECT_NEAR(after.Top, before.Top, 1e-3);
        EXPECT_NEAR(after.Width, before.Width, 1e-3);
        EXPECT_NEAR(after.Height, before.Height, 1e-3);
    }
    // The same lines in the same places (a glyph's smoothing may differ by a shade).
    const std::vector<InkLine> reshown = inkLines(canvasOf(ControlKind::pbPermit));
    ASSERT_EQ(reshown.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_NEAR(reshown[i].top, shown[i].top, 1);
        EXPECT_NEAR(reshown[i].left, shown[i].left, 1);
        EXPECT_NEAR(reshown[i].right, shown[i].right, 1);
    }
    const QImage indiciaAgain = canvasOf(ControlKind::pbIndicia);
    EXPECT_NEAR(inkIn(indiciaAgain, indiciaAgain.rect()), inkIn(indiciaShot, indiciaShot.rect()), W * H / 200);

    // File > Print: the options continued, all records on the PDF printer.
    if (!pdfread::toolsPresent() || QStandardPaths::findExecutable("pdfimages").isEmpty())
        GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    printAllRecordsToPdf();
    const QStringList pdfs = QDir(printers.pdfFolder()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(",").toStdString() << " " << dialogs.lastMessage().toStdString();
    const QString pdf = QDir(printers.pdfFolder()).filePath(pdfs.front());
    const auto words = pdfread::words(pdf);
    const double pt = render::twipsPerUnit(doc()->ScaleMode()) / 20; // points in a design unit
    const double permitCentre = (permitBox.Left + permitBox.Width / 2) * pt;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const pdfread::LineSpan span = pdfread::findLine(words, 1, line);
        ASSERT_TRUE(span);
        // The lines are measured on the screen's permit box, as the design window measures them: its
        // whole-pixel glyph advances leave the printed line up to a point and a half off the centre.
        EXPECT_NEAR(span.centre(), permitCentre, 1.5);
        EXPECT_GT(span.first->yMin, permitBox.Top * pt);
        EXPECT_LT(span.first->yMax, (permitBox.Top + permitBox.Height) * pt);
    }
    std::set<int> pagesWithNumber;
    for (const auto& w : words) {
        if (w.text != "1234567") continue;
        pagesWithNumber.insert(w.page);
        EXPECT_GT(w.xMin, (indiciaBox.Left + indiciaBox.Width * X) * pt);
        EXPECT_LT(w.xMax, (indiciaBox.Left + indiciaBox.Width) * pt);
        EXPECT_GT(w.yMin, (indiciaBox.Top + indiciaBox.Height * (1 - Y)) * pt - 4);
    }
    EXPECT_EQ(pagesWithNumber, (std::set<int>{1, 2, 3}));
    const pdfread::ImageList images = pdfread::images(pdf);
    EXPECT_EQ(images.placements, 3);
    EXPECT_EQ(images.objects.size(), 1) << "the indicia picture stored once: " << images.objects.join(",").toStdString();
}

// The forms database goes missing after the indicia was set: the canvas says so once, naming the file,
// and a print run stops with a message naming it rather than print the mailing without its indicia.
TEST_F(UserFlowTest, AMissingFormsDatabaseStopsThePrintRunNamingTheFile)
{
    formstest::FormsFolder forms({{1, "Lettermail", "lettermail.png", "EN", 0.42, 0.36}});
    Settings(state.registry).SavePathSetting("datapath", forms.dir.path());
    importPeople();
    answerModal<frmIndicia>([](frmIndicia* d) {
        d->optEnglish->click();
        d->cmbMailingType->setCurrentIndex(0); // a lone type is not chosen for the user
        d->txtCPCNumber->setText("1234567");
        d->cmdOK->click();
    });
    window->services.commands.value("mnuInsertIndicia")();
    ASSERT_EQ(state.IndiciaRecord.MAILTYPE, "Lettermail");
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();

    ASSERT_TRUE(QFile::remove(forms.dbPath()));
    const QString named = QDir::toNativeSeparators(forms.dbPath());
    doc()->displayDocument();
    doc()->displayDocument();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(named)) << dialogs.messages[0].text.toStdString();

    printAllRecordsToPdf();
    ASSERT_EQ(dialogs.messages.size(), 2u) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(dialogs.lastMessage().contains(named)) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(QDir(printers.pdfFolder()).entryList({"*.pdf"}, QDir::Files).isEmpty()) << "no mailing without its indicia";
    EXPECT_FALSE(state.PrintInProgress);
    EXPECT_TRUE(window->isVisible());
}

// LEFT and TOP act only on the selected object: opening a job, New Job and deleting the selected
// picture empty them and leave nothing for them to act on, so what is typed next moves nothing.
TEST_F(UserFlowTest, LeftAndTopFollowTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(insertMark());
    ASSERT_FALSE(saveJobAs("mark.mvl").isEmpty());

    auto type = [](QLineEdit* field, const QString& value) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, value);
        QTest::keyClick(field, Qt::Key_Return);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"another job opened", [this] { openRecentJob(); }},
        {"New Job", [this] { window->action(QStringLiteral("mnuFileClose"))->trigger(); }},
        {"the selected object deleted",
         [this] {
             choosePopupItem(QStringLiteral("mnuDelete"));
             QTest::mouseClick(doc()->surface(ControlKind::pbGraphic, 0), Qt::RightButton, {}, QPoint(2, 2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openRecentJob(); // the picture back at its saved place
        ASSERT_TRUE(doc()->isObjectVisible(ControlKind::pbGraphic, 0));
        QTest::mouseClick(doc()->surface(ControlKind::pbGraphic, 0), Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_FALSE(doc()->txtLeft->text().isEmpty());
        c.act();
        EXPECT_TRUE(doc()->txtLeft->text().isEmpty()) << doc()->txtLeft->text().toStdString();
        EXPECT_TRUE(doc()->txtTop->text().isEmpty()) << doc()->txtTop->text().toStdString();
        const ObjectRect before = doc()->geometry(ControlKind::pbGraphic, 0);
        const size_t messages = dialogs.messages.size();
        type(doc()->txtLeft, QStringLiteral("3"));
        type(doc()->txtTop, QStringLiteral("2"));
        const ObjectRect after = doc()->geometry(ControlKind::pbGraphic, 0);
        EXPECT_DOUBLE_EQ(after.Left, before.Left);
        EXPECT_DOUBLE_EQ(after.Top, before.Top);
        EXPECT_EQ(dialogs.messages.size(), messages);
    }
}

// The design window's restore button gives back the size and place it had before it was maximised: the
// first time the size it opened with (the whole work area), after that the size and place the user gave
// it, also when a print run has minimised and maximised it in between.
TEST_F(UserFlowTest, RestoringTheDesignWindowGivesBackItsSizeAndPlace)
{
    QMdiSubWindow* frame = window->documentSubWindow;
    ASSERT_TRUE(frame->isMaximized());
    const QRect opened = window->mdiArea->viewport()->rect();
    frame->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(frame->geometry(), opened);
    EXPECT_GT(window->document()->width(), opened.width() / 2) << "the design window stayed small in its frame";

    const QRect own(30, 40, 520, 360);
    frame->setGeometry(own);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"maximised", [frame] { frame->showMaximized(); }},
        {"minimised and maximised by a run", [this] {
             window->document()->setWindowState(1);
             window->document()->setWindowState(2);
         }},
    };
    for (const auto& [name, maximise] : ways) {
        SCOPED_TRACE(name);
        maximise();
        ASSERT_TRUE(frame->isMaximized());
        frame->showNormal();
        QApplication::processEvents();
        EXPECT_EQ(frame->geometry(), own);
    }
}
