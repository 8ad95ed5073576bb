// Which printer a mailing goes to, through the program as it is put together: a job of three records
// printed with two printers in the catalog, the program's PDF printer and a second printer. The second
// is a real cups-pdf queue when the test runs under the queue script (the CupsQueue.PrintTargetFlow test
// starts cupsd for it), else a stand-in the catalog lists as a system printer, writing PDF files; every
// test prints which one it used. Modal windows are answered from timers as a user would answer them.
#include "designer/AppWiring.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "platform/PrinterCatalog.h"
#include "printing/frmPrintMonitor.h"
#include "printing/frmPrintOptions.h"
#include "printing/frmShowPrinter.h"
#include "render/PdfReadBack.h"
#include "ModalAnswer.h"
#include "ProgramFlows.h"
#include "StandInPrinters.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <iostream>

namespace {

using testsupport::answerModal;

const QString kPdf = platform::PrinterCatalog::pdfPrinterName();
const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The second printer: the queue of the private cupsd the queue script started (CUPS_SERVER names its
// socket, beside the folder cups-pdf writes into), else the stand-in.
struct SecondPrinter {
    QString name = QStringLiteral("Mail Room Printer");
    bool queue = false;
    QString spool; // the private cupsd's folder
};

SecondPrinter secondPrinter()
{
    SecondPrinter s;
    const QString server = qEnvironmentVariable("CUPS_SERVER");
    if (server.endsWith(QLatin1String("/cups.sock")) && QFileInfo::exists(server)) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (!names.isEmpty()) {
            s.name = names.first();
            s.queue = true;
            s.spool = QFileInfo(server).path();
        }
    }
    return s;
}

struct PrintTargetFlow : ::testing::Test {
    testsupport::ScopedRegistry registry;
    platform::FakeUserDialogs dialogs;
    QTemporaryDir dir;
    QTemporaryDir pdfDir;
    SecondPrinter second = secondPrinter();
    platform::PrinterSystemList standIns; // the stand-ins' system as it is now
    std::unique_ptr<platform::PrinterCatalog> catalog;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;
    QStringList extraQueues;
    int removable = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && pdfDir.isValid());
        if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
        std::cout << "second printer: "
                  << (second.queue ? "the cups-pdf queue " + second.name.toStdString()
                                   : std::string("a stand-in (no cupsd; the CupsQueue.PrintTargetFlow test has the queue)"))
                  << std::endl;
        if (second.queue) {
            catalog = std::make_unique<platform::PrinterCatalog>(pdfDir.path());
        } else {
            standIns.printers << testsupport::standInPrinter(second.name, true, {});
            catalog = std::make_unique<platform::PrinterCatalog>(standIns, pdfDir.path());
        }
        ASSERT_TRUE(catalog->description(second.name));
        testsupport::startProgram(state, dialogs, catalog.get(), window, wiring);
    }

    void TearDown() override
    {
        wiring.reset();
        window.reset();
        for (const QString& q : extraQueues) tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), q});
    }

    frmDocument* doc() { return window->document(); }

    // A job of three records with a text box of NAME, saved as mailing.mvl unless `save` is false.
    void openMailing(bool save = true)
    {
        const QString csv = dir.filePath("mailing.csv");
        ASSERT_TRUE(testsupport::writeAll(csv, "NAME\r\nAnn\r\nBen\r\nCal\r\n"));
        testsupport::importCsv(*window, dialogs, csv);
        ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
        window->services.commands.value("mnuAddRichTextBox")();
        wiring->textBoxHost().dialogs.variableData = [](engine::Recordset*) { return QStringLiteral("<<NAME>>"); };
        window->services.commands.value("mnuTextAddVariableData")();
        if (!save) return;
        dialogs.fileAnswers.push_back(platform::FileChoice{dir.filePath("mailing.mvl"), 1});
        ASSERT_TRUE(window->mnuFileSaveAs_Click());
    }

    // File > Print, every record: `inDialog` runs in the print dialog, then OK or Cancel.
    void print(bool ok, std::function<void(frmShowPrinter*)> inDialog = {})
    {
        answerModal<frmPrintOptions>([ok, inDialog](frmPrintOptions* o) {
            answerModal<frmShowPrinter>([ok, inDialog](frmShowPrinter* d) {
                if (inDialog) inDialog(d);
                d->optAll->click();
                (ok ? d->cmdOK : d->cmdCancel)->click();
            });
            o->optCont->click();
            o->cmdContinue->click();
        });
        window->action(QStringLiteral("mnuFilePrint"))->trigger();
    }

    static void choose(frmShowPrinter* d, const QString& printer)
    {
        d->cmbPrinters->setCurrentIndex(d->cmbPrinters->findText(printer));
        emit d->cmbPrinters->activated(d->cmbPrinters->currentIndex());
    }

    // The files the printer of that name wrote into the PDF folder.
    QStringList writtenBy(const QString& printer)
    {
        const QString was = catalog->currentName();
        if (!catalog->select(printer)) return {};
        const QStringList files = catalog->current()->writtenFiles();
        catalog->select(was);
        return files;
    }

    // How many jobs the queue has taken so far.
    int queueJobs() const
    {
        return int(tool(QStringLiteral("lpstat"), {"-W", "all", "-o", second.name}).split('\n', Qt::SkipEmptyParts).size());
    }

    // The PDFs cups-pdf made of the queue's jobs, oldest first, once it has made one for every job.
    QFileInfoList queueOutputs() const
    {
        QElapsedTimer timer;
        timer.start();
        const QDir out(second.spool + QStringLiteral("/out"));
        const int jobs = queueJobs();
        QFileInfoList files;
        for (; timer.elapsed() < 60000; QThread::msleep(250)) {
            files = out.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
            if (files.size() >= jobs) break;
        }
        // The newest may still be written while its size changes.
        for (qint64 last = -1; !files.isEmpty() && timer.elapsed() < 60000; QThread::msleep(300)) {
            const qint64 size = QFileInfo(files.back().filePath()).size();
            if (size > 0 && size == last) break;
            last = size;
        }
        return files;
    }

    // Save As elsewhere: the printer the saved job names.
    QString savedPrinter()
    {
        const QString again = dir.filePath("again.mvl");
        QFile::remove(again);
        if (!window->services.SaveJob(again)) return QStringLiteral("(not saved)");
        const QString text = QString::fromLatin1(testsupport::readAll(again));
        const auto m = QRegularExpression(QStringLiteral("\"PRINTER_NAME\".\"([^\"]*)\"")).match(text);
        return m.hasMatch() ? m.captured(1) : QStringLiteral("(no row)");
    }

    // A printer made for one test and taken away again: a further queue of the private cupsd, or a
    // further stand-in. Listed once the catalog refreshes.
    QString addPrinterToRemove()
    {
        const QString name = second.name + QStringLiteral("-gone-") + QString::number(++removable);
        if (second.queue) {
            // lpadmin warns that queues with drivers are deprecated; only the listing below counts.
            tool(QStringLiteral("lpadmin"), {"-p", name, "-E", "-v", "cups-pdf:/" + name, "-P", kPpd});
            extraQueues << name;
        } else {
            standIns.printers << testsupport::standInPrinter(name, true, {});
            catalog->replaceSystemList(standIns);
        }
        catalog->refresh();
        EXPECT_TRUE(catalog->description(name)) << name.toStdString();
        return name;
    }

    // The printer made current and used, as the program's current printer is.
    void makeCurrent(const QString& name)
    {
        ASSERT_TRUE(catalog->select(name));
        ASSERT_NE(catalog->current(), nullptr);
    }

    void removePrinter(const QString& name)
    {
        if (second.queue) {
            tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
            extraQueues.removeAll(name);
            EXPECT_TRUE(QPrinterInfo::printerInfo(name).isNull());
        } else {
            standIns.printers.removeIf([&](const platform::PrinterDescription& d) { return d.name == name; });
            catalog->replaceSystemList(standIns);
        }
    }

    void expectRestored()
    {
        EXPECT_FALSE(state.PrintInProgress);
        EXPECT_FALSE(wiring->printMonitor().isVisible());
        EXPECT_TRUE(doc()->isEnabled());
        EXPECT_TRUE(window->action(QStringLiteral("mnuFile"))->isEnabled());
    }
};

// The printer picked in the print dialog prints the run and stays current, so the job saved afterwards
// names it; Cancel prints nothing and leaves the printer current before the dialog.
struct TargetCase {
    const char* name;
    bool startOnSecond; // current printer before Print: the second printer, else the PDF printer
    bool chooseSecond;  // picked in the print dialog
    bool ok;
    const char* pagesOn; // "second", "pdf" or "" for nothing printed
    bool saveNamesSecond;
    bool jobSaved; // the design saved as mailing.mvl before printing, else never saved
};

struct PrintTargetTable : PrintTargetFlow, ::testing::WithParamInterface<TargetCase> {};

TEST_P(PrintTargetTable, TheDialogsPrinterPrintsTheRunAndIsSaved)
{
    const TargetCase& c = GetParam();
    openMailing(c.jobSaved);
    ASSERT_TRUE(catalog->select(c.startOnSecond ? second.name : kPdf));
    // Printed once on the printer current before, so the run's printer has been fetched already.
    print(true);
    dialogs.messages.clear();
    const QStringList pdfBefore = writtenBy(kPdf), secondBefore = writtenBy(second.name);
    const int jobsBefore = second.queue ? queueJobs() : 0;
    const int outBefore = second.queue ? int(queueOutputs().size()) : 0;

    const QString chosen = c.chooseSecond ? second.name : kPdf;
    print(c.ok, [&chosen](frmShowPrinter* d) { choose(d, chosen); });
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    expectRestored();

    const QString title = c.jobSaved ? QStringLiteral("mailing") : QStringLiteral("Morvelant");
    const QStringList pdfNew = writtenBy(kPdf).mid(pdfBefore.size());
    const bool onSecond = std::string(c.pagesOn) == "second";
    const bool onPdf = std::string(c.pagesOn) == "pdf";
    ASSERT_EQ(pdfNew.size(), onPdf ? 1 : 0) << pdfNew.join(' ').toStdString();
    if (onPdf) {
        // Named as the run names its files, the document titled as the job.
        EXPECT_TRUE(QRegularExpression("^" + title + R"(_\d{8}-\d{6}(-\d+)?_\d{4}\.pdf$)").match(QFileInfo(pdfNew[0]).fileName()).hasMatch())
            << pdfNew[0].toStdString();
        EXPECT_EQ(pdfread::pageSizes(pdfNew[0]).size(), 3u);
        EXPECT_TRUE(pdfread::run("pdfinfo", {pdfNew[0]}).contains(QRegularExpression("Title:\\s+" + title + "\\n")));
    }
    if (second.queue) {
        ASSERT_EQ(queueJobs() - jobsBefore, onSecond ? 1 : 0);
        if (onSecond) {
            const QFileInfoList out = queueOutputs();
            ASSERT_EQ(out.size(), outBefore + 1);
            // cups-pdf names its file after the job's title.
            EXPECT_TRUE(out.back().fileName().startsWith(title)) << out.back().fileName().toStdString();
            EXPECT_EQ(pdfread::pageSizes(out.back().filePath()).size(), 3u);
        }
    } else {
        const QStringList secondNew = writtenBy(second.name).mid(secondBefore.size());
        ASSERT_EQ(secondNew.size(), onSecond ? 1 : 0) << secondNew.join(' ').toStdString();
        if (onSecond) {
            EXPECT_EQ(pdfread::pageSizes(secondNew[0]).size(), 3u);
            EXPECT_TRUE(pdfread::run("pdfinfo", {secondNew[0]}).contains(QRegularExpression("Title:\\s+" + title + "\\n")));
        }
    }
    EXPECT_EQ(savedPrinter(), c.saveNamesSecond ? second.name : kPdf);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintTargetTable,
    ::testing::Values(TargetCase{"PdfCurrentSecondChosenOk", false, true, true, "second", true, true},
                      TargetCase{"SecondCurrentPdfChosenOk", true, false, true, "pdf", false, true},
                      TargetCase{"PdfCurrentSecondChosenCancel", false, true, false, "", false, true},
                      TargetCase{"SecondCurrentPdfChosenCancel", true, false, false, "", true, true},
                      TargetCase{"SecondKeptUnsavedDesign", true, true, true, "second", true, false},
                      TargetCase{"PdfChosenUnsavedDesign", true, false, true, "pdf", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The current printer removed while the program runs: the print dialog lists the printers of now, says
// which printer takes the place of the one gone, and the run prints there.
TEST_F(PrintTargetFlow, ThePrintDialogNamesTheCurrentPrinterThatWentAway)
{
    openMailing();
    const QString gone = addPrinterToRemove();
    makeCurrent(gone);
    removePrinter(gone);
    QStringList listed;
    print(true, [&listed](frmShowPrinter* d) {
        for (int i = 0; i < d->cmbPrinters->count(); ++i) listed << d->cmbPrinters->itemText(i);
    });
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("The printer \"%1\" is not installed; printing goes to \"%2\".").arg(gone, kPdf));
    EXPECT_FALSE(listed.contains(gone));
    EXPECT_TRUE(listed.contains(second.name));
    const QStringList files = writtenBy(kPdf);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(pdfread::pageSizes(files[0]).size(), 3u);
    expectRestored();
}

// The printer removed after the print dialog or behind the print-current-record button, which opens no
// dialog: the run stops with the printer error naming it, and nothing is printed anywhere.
TEST_F(PrintTargetFlow, APrinterGoneWhenTheRunStartsIsAPrinterErrorNamingIt)
{
    openMailing();
    for (const bool currentRecordButton : {false, true}) {
        SCOPED_TRACE(currentRecordButton ? "print current record" : "print dialog");
        dialogs.messages.clear();
        const QString gone = addPrinterToRemove();
        makeCurrent(gone);
        if (currentRecordButton) {
            removePrinter(gone);
            doc()->printCurrentRecord->click();
        } else {
            print(true, [&](frmShowPrinter*) { removePrinter(gone); });
        }
        std::string all;
        for (const auto& m : dialogs.messages) all += "[" + m.text.toStdString() + "]";
        ASSERT_EQ(dialogs.messages.size(), 1u) << all;
        const QString text = dialogs.messages[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Printer Error. Please check your printer connection.\r\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Printer error: %1 is not installed").arg(gone))) << text.toStdString();
        EXPECT_TRUE(QDir(pdfDir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        expectRestored();
        catalog->refresh();
    }
}

// Printer Setup opens on the printers of now, and names the current printer that went away.
TEST_F(PrintTargetFlow, PrinterSetupListsThePrintersOfNow)
{
    const QString gone = addPrinterToRemove();
    makeCurrent(gone);
    removePrinter(gone);
    QStringList listed;
    answerModal<QDialog>([&listed](QDialog* d) {
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("cmbPrinters"));
        if (!printers) return;
        for (int i = 0; i < printers->count(); ++i) listed << printers->itemText(i);
    });
    window->services.commands.value(QStringLiteral("mnuPrintersetup"))();
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("The printer \"%1\" is not installed; printing goes to \"%2\".").arg(gone, kPdf));
    EXPECT_EQ(listed, (QStringList{second.name, kPdf}));
}

// A job saved with a printer that has since been removed says so when it is opened, naming the printer
// it prints on instead; a job whose printer is there opens without a word.
TEST_F(PrintTargetFlow, AJobWhosePrinterWentAwaySaysSoWhenOpened)
{
    openMailing();
    const QString gone = addPrinterToRemove();
    makeCurrent(gone);
    ASSERT_TRUE(window->mnuSaveJob_Click());
    ASSERT_TRUE(catalog->select(second.name));
    // Reopened from the recent list, which asks first whether to drop the design on screen.
    auto reopen = [this] {
        dialogs.messages.clear();
        window->mnuFile_Click();
        window->mnuFileRecentFile_Click(0);
        QStringList printerMessages;
        for (const auto& m : dialogs.messages)
            if (m.text.contains(QLatin1String("printer"))) printerMessages << m.text;
        return printerMessages;
    };
    EXPECT_EQ(reopen(), QStringList{});
    EXPECT_EQ(catalog->currentName(), gone);

    removePrinter(gone);
    ASSERT_TRUE(catalog->select(second.name));
    EXPECT_EQ(reopen(),
              QStringList{QStringLiteral("The printer \"%1\" is not installed; printing goes to \"%2\".").arg(gone, second.name)});
    EXPECT_EQ(catalog->currentName(), second.name);
    ASSERT_TRUE(state.MergeRecordset);
    EXPECT_EQ(state.MergeRecordset->RecordCount(), 3);
}

} // namespace
