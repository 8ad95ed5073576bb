// Envelope size through the program as it is put together: Select Size opens the print-setup dialog,
// the user picks a user-defined paper in its page properties, the paper setup follows and takes a size
// in millimetres. The design of a two-block address printer is laid out on the new page, the printer
// prints that page, and a saved job brings the size back after another paper was chosen. Modal windows
// are answered from timers as a user would answer them.
#include "designer/AppWiring.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/PrinterCatalog.h"
#include "printing/frmCustomPaperSize.h"
#include "printing/frmPrintOptions.h"
#include "printing/frmShowPrinter.h"
#include "render/PdfReadBack.h"
#include "ModalAnswer.h"
#include "ProgramFlows.h"
#include "StandInPrinters.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

using testsupport::answerModal;
using testsupport::standInPrinter;

constexpr double TwipsPerMm = 56.7;

// A text box holding "Envelope", so that a template print has something on its page.
void addTextBox(frmMorvelant& window, AppWiring& wiring)
{
    window.services.commands.value("mnuAddRichTextBox")();
    wiring.textBoxHost().dialogs.fixedText = [](const QString&) { return std::optional<QString>("Envelope"); };
    window.services.commands.value("mnuTextAddFixedText")();
}

// File > Print: the template, the print dialog answered by `inPrintDialog` (if given) and OK.
void printTemplate(frmMorvelant& window, std::function<void(frmShowPrinter*)> inPrintDialog = {})
{
    answerModal<frmPrintOptions>([inPrintDialog](frmPrintOptions* o) {
        answerModal<frmShowPrinter>([inPrintDialog](frmShowPrinter* d) {
            if (inPrintDialog) inPrintDialog(d);
            d->cmdOK->click();
        });
        o->optTemplate->click();
        o->cmdContinue->click();
    });
    window.action(QStringLiteral("mnuFilePrint"))->trigger();
}

// A number the job file holds in its GLOBAL row `member`; NaN when the row is missing.
double jobNumber(const QString& rows, const QString& member)
{
    const QRegularExpression re("\"" + member + "\",\"([^\"]*)\"");
    const QRegularExpressionMatch m = re.match(rows);
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

struct PaperSetupFlowTest : ::testing::Test {
    testsupport::ScopedRegistry registry;
    platform::FakeUserDialogs dialogs;
    QTemporaryDir dir;
    std::unique_ptr<platform::PrinterCatalog> catalog;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // "Envelopes" takes any size; "Letters" only its standard papers.
        platform::PrinterSystemList list;
        list.printers << standInPrinter("Envelopes", true, {})
                      << standInPrinter("Letters", false, {QPageSize(QPageSize::Letter), QPageSize(QPageSize::A4)});
        list.defaultName = "Envelopes";
        catalog = std::make_unique<platform::PrinterCatalog>(list, dir.filePath("pdf"), true);
        // Last session: a #10 envelope as a user size, the two-block address printer.
        Settings settings(state.registry);
        settings.SavePrinterName("Envelopes");
        settings.SavePaperSize("256");
        settings.SavePaperWidth("13680");
        settings.SavePaperHeight("5940");
        settings.SavePrinterDef(QStringLiteral(MORVELANT_TEST_DATA_DIR "/printers/two-cluster.def"));
        testsupport::startProgram(state, dialogs, catalog.get(), window, wiring);
    }
    void TearDown() override
    {
        wiring.reset();
        window.reset();
    }

    frmDocument* doc() { return window->document(); }
    platform::PrinterDevice& current() { return *catalog->current(); }

    // Envelope > Select Size, the print-setup dialog answered by `answer` and then OK.
    void selectSize(std::function<void(QDialog*)> answer)
    {
        answerModal<QDialog>([answer](QDialog* setup) {
            answer(setup);
            setup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        window->action("mnuSelectSize")->trigger();
    }

    static void choosePrinter(QDialog* setup, const QString& name)
    {
        auto* printers = setup->findChild<QComboBox*>("cmbPrinters");
        ASSERT_NE(printers, nullptr);
        printers->setCurrentText(name);
        ASSERT_EQ(printers->currentText(), name);
    }
};

} // namespace

TEST_F(PaperSetupFlowTest, SelectSizeOnAUserPaperLaysTheAddressBlocksOutInMillimetresAndTheJobKeepsIt)
{
    // The window opens on the stored envelope, its two blocks stacked.
    EXPECT_DOUBLE_EQ(state.EnvelopeWidth, 9.5);
    EXPECT_NEAR(doc()->picCluster(1)->topTwips(), 1620, 0.5);
    window->action("mnuMillimeter")->trigger();
    ASSERT_EQ(doc()->ScaleMode(), 6);

    // Select Size: the page properties give a paper with no standard code, so the paper setup follows.
    QString setupPreset, paperPrinter, paperUnits, pageDialog;
    selectSize([&](QDialog* setup) {
        setupPreset = setup->findChild<QComboBox*>("cmbPrinters")->currentText();
        answerModal<QPageSetupDialog>([&](QPageSetupDialog* page) {
            auto* sizes = page->findChild<QComboBox*>("pageSizeCombo");
            auto* units = page->findChild<QComboBox*>("unitCombo");
            auto* width = page->findChild<QDoubleSpinBox*>("pageWidth");
            auto* height = page->findChild<QDoubleSpinBox*>("pageHeight");
            if (!sizes || !units || !width || !height) {
                pageDialog = "page setup controls not found";
                return;
            }
            units->setCurrentIndex(units->findText("(mm)", Qt::MatchContains));
            sizes->setCurrentIndex(sizes->findText("Custom"));
            width->setValue(230);
            height->setValue(120);
            page->accept();
            pageDialog = "accepted";
        });
        setup->findChild<QPushButton*>("cmdProperties")->click();
        answerModal<frmCustomPaperSize>([&](frmCustomPaperSize* paper) {
            paperPrinter = paper->cmbPrinters->currentText();
            paperUnits = paper->lblWidthUnits->text();
            paper->txtWidth->setText("230");
            paper->txtHeight->setText("120");
            paper->cmdOK->click();
        });
    });
    ASSERT_EQ(pageDialog, "accepted");
    EXPECT_EQ(setupPreset, "Envelopes");
    EXPECT_EQ(paperPrinter, "Envelopes");
    EXPECT_EQ(paperUnits, "mm");
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();

    // The envelope, the canvas and the printer all have the new page.
    const double width = 230 * TwipsPerMm, height = 120 * TwipsPerMm;
    EXPECT_DOUBLE_EQ(state.EnvelopeWidth, 230);
    EXPECT_DOUBLE_EQ(state.EnvelopeHeight, 120);
    EXPECT_NEAR(doc()->Picture1->widthTwips(), width, 1);
    EXPECT_NEAR(doc()->Picture1->heightTwips(), height, 1);
    EXPECT_DOUBLE_EQ(state.DocumentState.PaperWidth, width);
    EXPECT_EQ(state.DocumentState.PaperSize, 256);
    EXPECT_EQ(current().PaperSize(), 256);
    EXPECT_DOUBLE_EQ(current().Width(), width);
    EXPECT_DOUBLE_EQ(current().Height(), height);
    const QRectF page = current().qprinter().pageLayout().fullRect(QPageLayout::Millimeter);
    EXPECT_NEAR(page.width(), 230, 0.1);
    EXPECT_NEAR(page.height(), 120, 0.1);
    Settings settings(state.registry);
    EXPECT_EQ(settings.GetPaperSize(), "256");
    EXPECT_EQ(settings.GetPaperWidth(), "13041");
    EXPECT_EQ(settings.GetPaperHeight(), "6804");

    // The blocks keep their places; bands and lines are laid out again (twips: 1 in = 1440).
    struct Block {
        double top, height, band;
    };
    const Block blocks[] = {{0, 1620, 180}, {1620, 1440, 360}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(doc()->picCluster(i)->isHidden());
        EXPECT_NEAR(doc()->picCluster(i)->topTwips(), blocks[i].top, 1);
        EXPECT_NEAR(doc()->picCluster(i)->heightTwips(), blocks[i].height, 1);
        EXPECT_NEAR(doc()->picNonePrintable(i)->topTwips(), 0, 1);
        EXPECT_NEAR(doc()->picNonePrintable(i)->heightTwips(), blocks[i].band, 1);
    }
    EXPECT_TRUE(doc()->picCluster(2)->isHidden());
    EXPECT_TRUE(doc()->picCluster(3)->isHidden());
    const double lines[] = {180, 900, 1980};
    for (int n = 0; n < 3; ++n) EXPECT_NEAR(doc()->picLine(n)->topTwips(), lines[n], 1) << n;
    EXPECT_TRUE(doc()->picLine(3)->isHidden());

    // Saved, then the other printer's own paper chosen: the envelope follows the printer.
    const QString job = dir.filePath("sized.mvl");
    dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
    ASSERT_TRUE(window->mnuFileSaveAs_Click()) << dialogs.lastMessage().toStdString();
    const QString rows = QString::fromLatin1(testsupport::readAll(job));
    EXPECT_TRUE(rows.contains("\"PAPER_SIZE\",\"256\"")) << rows.toStdString();
    EXPECT_TRUE(rows.contains("\"PRINTER_NAME\",\"Envelopes\""));
    selectSize([](QDialog* setup) { choosePrinter(setup, "Letters"); });
    EXPECT_EQ(catalog->currentName(), "Letters");
    EXPECT_NEAR(state.EnvelopeWidth, current().Width() / TwipsPerMm, 1e-9);
    EXPECT_NE(current().PaperSize(), 256);
    EXPECT_EQ(state.DocumentState.PaperSize, current().PaperSize()) << "the document has the printer's paper";

    // The job reopened: its envelope, its printer and paper, the printer's page matching the canvas.
    dialogs.messageAnswers.push_back(platform::Msg::Yes);
    dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
    window->action("mnuOpenJob")->trigger();
    EXPECT_EQ(state.DocumentState.JobFileName, job) << dialogs.lastMessage().toStdString();
    EXPECT_NEAR(state.EnvelopeWidth, 230, 1e-9);
    EXPECT_NEAR(state.EnvelopeHeight, 120, 1e-9);
    EXPECT_NEAR(doc()->Picture1->widthTwips(), width, 1);
    EXPECT_NEAR(doc()->Picture1->heightTwips(), height, 1);
    EXPECT_EQ(catalog->currentName(), "Envelopes");
    EXPECT_EQ(current().PaperSize(), 256);
    const QRectF reopened = current().qprinter().pageLayout().fullRect(QPageLayout::Millimeter);
    EXPECT_NEAR(reopened.width(), 230, 0.1);
    EXPECT_NEAR(reopened.height(), 120, 0.1);
    EXPECT_NEAR(doc()->picCluster(1)->topTwips(), 1620, 1);
}

// Paper Setup opened on the #10 envelope (13680 x 5940 twips, 9.5 x 4.125 in) and OK pressed twice with
// the boxes as they opened, which show the size to two decimals: the envelope, the settings, the job and
// the printed page keep the stored size in every unit.
struct UnitCase {
    const char* name;
    const char* command;
    double twipsPerUnit;
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

struct PaperSetupUnchangedTest : PaperSetupFlowTest, ::testing::WithParamInterface<UnitCase> {};

TEST_P(PaperSetupUnchangedTest, OkWithTheBoxesAsTheyOpenedKeepsTheEnvelopeTheJobAndThePage)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    const UnitCase& c = GetParam();
    window->action(c.command)->trigger();
    addTextBox(*window, *wiring);
    QStringList shown;
    for (int round = 0; round < 2; ++round) {
        answerModal<frmCustomPaperSize>([&](frmCustomPaperSize* paper) {
            shown << paper->txtWidth->text() + " x " + paper->txtHeight->text();
            paper->cmdOK->click();
        });
        window->action("mnuCustomSize")->trigger();
    }
    ASSERT_EQ(shown.size(), 2) << "Paper Setup did not open twice";
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(state.DocumentState.PaperWidth, 13680);
    EXPECT_DOUBLE_EQ(state.DocumentState.PaperHeight, 5940);
    EXPECT_EQ(current().PaperSize(), 256);
    EXPECT_DOUBLE_EQ(current().Width(), 13680);
    EXPECT_DOUBLE_EQ(current().Height(), 5940);
    EXPECT_NEAR(doc()->Picture1->heightTwips(), 5940, 0.5);
    Settings settings(state.registry);
    EXPECT_EQ(settings.GetPaperWidth(), "13680");
    EXPECT_EQ(settings.GetPaperHeight(), "5940");

    const QString job = dir.filePath("unchanged.mvl");
    dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
    ASSERT_TRUE(window->mnuFileSaveAs_Click()) << dialogs.lastMessage().toStdString();
    const QString rows = QString::fromLatin1(testsupport::readAll(job));
    EXPECT_NEAR(jobNumber(rows, "ENVELOPE_WIDTH") * c.twipsPerUnit, 13680, 1e-3) << rows.toStdString();
    EXPECT_NEAR(jobNumber(rows, "ENVELOPE_HEIGHT") * c.twipsPerUnit, 5940, 1e-3);

    const qsizetype written = current().writtenFiles().size();
    printTemplate(*window);
    ASSERT_EQ(current().writtenFiles().size(), written + 1) << dialogs.lastMessage().toStdString();
    const std::vector<QSizeF> pages = pdfread::pageSizes(current().writtenFiles().last());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].width(), 684, 0.01);
    EXPECT_NEAR(pages[0].height(), 297, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Units, PaperSetupUnchangedTest,
                         ::testing::Values(UnitCase{"Inches", "mnuInch", 1440}, UnitCase{"Millimetres", "mnuMillimeter", 56.7},
                                           UnitCase{"Centimetres", "mnuCentimeter", 567}),
                         [](const auto& info) { return std::string(info.param.name); });

// A default printer that offers no user-defined size: the private cupsd of cups_queue.sh --pcl-default
// holds a cups-pdf queue and, as the default, a queue on the HP LaserJet PCL driver ppdc makes from
// CUPS's sample drivers (13 papers from Monarch envelopes to A3, no custom size), printing into a file.
// The program starts on fresh settings as a new user's does.
namespace {

constexpr int kA3 = 8, kEnv10 = 20;

QString lpstat(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("lpstat"), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

enum class Printer { PdfPrinter, Queue, CupsPdf };

struct PclQueueFlowTest : ::testing::Test {
    QString queue = qEnvironmentVariable("MORVELANT_CUPS_PCL_QUEUE");
    QString pclOut = qEnvironmentVariable("MORVELANT_CUPS_PCL_OUT");
    QString pdfQueue = qEnvironmentVariable("MORVELANT_CUPS_QUEUE");
    testsupport::ScopedRegistry registry;
    platform::FakeUserDialogs dialogs;
    QTemporaryDir dir;
    std::unique_ptr<platform::PrinterCatalog> catalog;
    std::optional<AppState> state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;

    // Stand-in printers in place of the system's, for a test that runs without the queues.
    std::optional<platform::PrinterSystemList> standIns;

    void SetUp() override
    {
        if (!standIns && (queue.isEmpty() || pclOut.isEmpty() || pdfQueue.isEmpty()))
            GTEST_SKIP() << "SKIPPED: needs the queues that cups_queue.sh --pcl-default starts "
                            "(ctest runs this test through it as CupsQueue.PrinterWithoutUserSizes)";
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { stop(); }

    // The program started as a user starts it, on the system's printers and the settings as they are.
    void start()
    {
        state.emplace();
        if (standIns) {
            catalog = std::make_unique<platform::PrinterCatalog>(*standIns, dir.filePath("pdf"), true);
        } else {
            catalog = std::make_unique<platform::PrinterCatalog>(dir.filePath("pdf"));
            EXPECT_EQ(catalog->systemDefault(), queue) << catalog->names().join(", ").toStdString();
        }
        testsupport::startProgram(*state, dialogs, catalog.get(), window, wiring);
    }
    void stop()
    {
        wiring.reset();
        window.reset();
        catalog.reset();
        state.reset();
    }
    platform::PrinterDevice& current() { return *catalog->current(); }
    std::string messages() const
    {
        std::string all;
        for (const auto& m : dialogs.messages) all += "[" + m.text.toStdString() + "] ";
        return all;
    }

    // The template printed on the current printer (PdfPrinter: any printer writing PDF files), the print
    // dialog answered by `inPrintDialog` before its OK; the sides of its page in points, the shorter first.
    std::optional<QSizeF> printedSides(Printer p, std::function<void(frmShowPrinter*)> inPrintDialog = {})
    {
        QSizeF page;
        if (p == Printer::PdfPrinter) {
            const qsizetype before = current().writtenFiles().size();
            printTemplate(*window, inPrintDialog);
            if (current().writtenFiles().size() != before + 1) return std::nullopt;
            const std::vector<QSizeF> pages = pdfread::pageSizes(current().writtenFiles().last());
            if (pages.size() != 1) return std::nullopt;
            page = pages[0];
        } else if (p == Printer::CupsPdf) {
            const QString out = qEnvironmentVariable("MORVELANT_CUPS_OUT");
            const QStringList before = QDir(out).entryList({"*.pdf"}, QDir::Files);
            printTemplate(*window, inPrintDialog);
            QElapsedTimer timer;
            timer.start();
            for (qint64 last = -1; timer.elapsed() < 60000 && page.isEmpty(); QThread::msleep(100)) {
                QStringList files = QDir(out).entryList({"*.pdf"}, QDir::Files);
                for (const QString& f : before) files.removeAll(f);
                if (files.isEmpty()) continue;
                const QString pdf = QDir(out).filePath(files.first());
                const qint64 size = QFileInfo(pdf).size();
                if (size > 0 && size == last) {
                    const std::vector<QSizeF> pages = pdfread::pageSizes(pdf);
                    if (pages.size() != 1) return std::nullopt;
                    page = pages[0];
                }
                last = size;
            }
        } else {
            // The driver names the paper in its PCL; the papers it may name here, in points.
            const std::map<int, QSizeF> papers = {{81, {297, 684}}, {100, {499, 709}}, {27, {842, 1191}}, {26, {595, 842}}};
            QFile::remove(pclOut);
            const auto completed = [this] {
                return int(lpstat({"-W", "completed", "-o", queue}).split('\n', Qt::SkipEmptyParts).size());
            };
            const int before = completed();
            printTemplate(*window, inPrintDialog);
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 60000 && !(completed() > before && QFileInfo(pclOut).size() > 0)) QThread::msleep(250);
            const QRegularExpressionMatch m = QRegularExpression("\x1b&l(\\d+)A").match(QString::fromLatin1(testsupport::readAll(pclOut)));
            if (!m.hasMatch()) return std::nullopt;
            const auto known = papers.find(m.captured(1).toInt());
            if (known == papers.end()) {
                ADD_FAILURE() << "the driver chose PCL paper " << m.captured(1).toStdString();
                return std::nullopt;
            }
            page = known->second;
        }
        if (page.width() > page.height()) page.transpose();
        return page;
    }

    // Envelope Size > Create Custom Size: `inDialog` sees the dialog as it opened and answers it.
    void paperSetup(std::function<void(frmCustomPaperSize*)> inDialog)
    {
        bool shown = false;
        answerModal<frmCustomPaperSize>([&](frmCustomPaperSize* paper) {
            shown = true;
            // An error let out of the dialog (or of reaching the printer) would leave it open and the
            // test waiting on it: it fails the test, and the answer then closes the dialog.
            try {
                inDialog(paper);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "Paper Setup raised: " << e.what();
            }
        });
        window->action("mnuCustomSize")->trigger();
        ASSERT_TRUE(shown) << "Paper Setup never opened";
    }
    static void enterEnvelope(frmCustomPaperSize* paper, const QString& printer)
    {
        paper->cmbPrinters->setCurrentIndex(paper->cmbPrinters->findText(printer));
        paper->txtWidth->setText("9.5");
        paper->txtHeight->setText("4.125");
        paper->optLandscape->click();
        paper->cmdOK->click();
    }
};

} // namespace

// Whatever the last session stored, the start is quiet and the printer keeps a paper of its own: a
// stored user size is refused by this printer, and its width and height are then not forced on it
// (the design keeps them as its envelope).
struct StoredPaper {
    const char* name;
    const char* printer;   // nullptr: nothing stored (a new user); "": the queue
    const char* paperSize;
    const char* width;
    const char* height;
    int printerPaper; // what the queue has after the start; 0: any paper of its own
};

struct PclQueueStartTest : PclQueueFlowTest, ::testing::WithParamInterface<StoredPaper> {};

TEST_P(PclQueueStartTest, TheProgramStartsWithoutAMessage)
{
    const StoredPaper& c = GetParam();
    if (c.printer) {
        AppState before;
        Settings settings(before.registry);
        settings.SavePrinterName(*c.printer ? QString::fromLatin1(c.printer) : queue);
        settings.SavePaperSize(c.paperSize);
        settings.SaveOrientation("2");
        settings.SavePaperWidth(c.width);
        settings.SavePaperHeight(c.height);
    }
    start();
    EXPECT_TRUE(dialogs.messages.empty()) << messages();
    ASSERT_EQ(catalog->currentName(), queue);
    QList<int> own;
    for (const platform::PrinterPaper& p : catalog->papers(queue)) own << p.code;
    EXPECT_EQ(own.size(), 13);
    EXPECT_TRUE(own.contains(current().PaperSize())) << current().PaperSize();
    if (c.printerPaper) EXPECT_EQ(current().PaperSize(), c.printerPaper);
    // The design keeps the stored envelope; a new user's is the printer's page.
    const double width = c.width ? QString(c.width).toDouble() : current().Width();
    const double height = c.height ? QString(c.height).toDouble() : current().Height();
    EXPECT_NEAR(window->document()->Picture1->widthTwips(), width, 1);
    EXPECT_NEAR(window->document()->Picture1->heightTwips(), height, 1);
}

INSTANTIATE_TEST_SUITE_P(Stored, PclQueueStartTest,
                         ::testing::Values(StoredPaper{"Fresh", nullptr, nullptr, nullptr, nullptr, 0},
                                           StoredPaper{"AUserSizeOfAnotherPrinter", "Envelopes", "256", "13041", "6804", 0},
                                           StoredPaper{"ItsOwnEnvelope", "", "20", "13680", "5940", kEnv10}),
                         [](const auto& info) { return std::string(info.param.name); });

// Paper Setup lists the printers, gives the queue its largest paper (A3) while it is open but shows the
// design's envelope (a new user's: the queue's page at the start), and a #10 envelope typed in takes the
// queue's Env10 paper; the design has the typed size, the settings the paper, and the next start is
// quiet on it.
TEST_F(PclQueueFlowTest, PaperSetupShowsTheDesignAndOkTakesTheBestFittingPaper)
{
    start();
    dialogs.messages.clear();
    QStringList listed;
    QString selected, width, height;
    int openedOn = 0;
    const double designWidth = state->EnvelopeWidth, designHeight = state->EnvelopeHeight;
    paperSetup([&](frmCustomPaperSize* paper) {
        for (int i = 0; i < paper->cmbPrinters->count(); ++i) listed << paper->cmbPrinters->itemText(i);
        selected = paper->cmbPrinters->currentText();
        width = paper->txtWidth->text();
        height = paper->txtHeight->text();
        openedOn = current().PaperSize();
        enterEnvelope(paper, queue);
    });
    EXPECT_TRUE(dialogs.messages.empty()) << messages();
    EXPECT_EQ(listed, catalog->names());
    EXPECT_TRUE(listed.contains(queue) && listed.contains(pdfQueue)
                && listed.contains(platform::PrinterCatalog::pdfPrinterName()))
        << listed.join(", ").toStdString();
    EXPECT_EQ(selected, queue);
    EXPECT_EQ(openedOn, kA3);
    EXPECT_NEAR(width.toDouble(), designWidth, 0.005) << width.toStdString();
    EXPECT_NEAR(height.toDouble(), designHeight, 0.005) << height.toStdString();
    EXPECT_NE(width.toStdString(), "11.69") << "A3, 842 x 1191 points";

    EXPECT_EQ(current().PaperSize(), kEnv10);
    EXPECT_EQ(current().Orientation(), 2);
    EXPECT_NEAR(current().Width(), 9.5 * 1440, 1);
    EXPECT_NEAR(current().Height(), 4.125 * 1440, 1);
    EXPECT_EQ(state->DocumentState.PaperSize, kEnv10);
    EXPECT_DOUBLE_EQ(state->EnvelopeWidth, 9.5);
    EXPECT_DOUBLE_EQ(state->EnvelopeHeight, 4.125);
    EXPECT_NEAR(window->document()->Picture1->widthTwips(), 9.5 * 1440, 1);
    EXPECT_NEAR(window->document()->Picture1->heightTwips(), 4.125 * 1440, 1);
    {
        Settings settings(state->registry);
        EXPECT_EQ(settings.GetPrinterName(), queue);
        EXPECT_EQ(settings.GetPaperSize(), "20");
        EXPECT_EQ(settings.GetOrientation(), "2");
    }

    stop();
    start();
    EXPECT_TRUE(dialogs.messages.empty()) << messages();
    EXPECT_EQ(current().PaperSize(), kEnv10);
    EXPECT_EQ(current().Orientation(), 2);
    EXPECT_DOUBLE_EQ(state->EnvelopeWidth, 9.5);
    EXPECT_DOUBLE_EQ(state->EnvelopeHeight, 4.125);
}

// Opened on a printer that takes any size, the queue picked in the list gets the best fit of its own
// papers, not a user size.
TEST_F(PclQueueFlowTest, PickingTheQueueInPaperSetupTakesItsOwnPaper)
{
    start();
    ASSERT_TRUE(catalog->select(pdfQueue));
    dialogs.messages.clear();
    int openedOn = 0;
    paperSetup([&](frmCustomPaperSize* paper) {
        openedOn = current().PaperSize();
        enterEnvelope(paper, queue);
    });
    EXPECT_EQ(openedOn, 256) << "the cups-pdf queue takes user sizes";
    EXPECT_TRUE(dialogs.messages.empty()) << messages();
    EXPECT_EQ(catalog->currentName(), queue);
    EXPECT_EQ(current().PaperSize(), kEnv10);
    EXPECT_EQ(state->DocumentState.PaperSize, kEnv10);
    EXPECT_DOUBLE_EQ(state->EnvelopeWidth, 9.5);
}

// Paper Setup with its boxes left as they opened, another printer chosen in the list, OK: the design
// and the page printed have the same sides on every printer (whichever way a queue turns the page), and
// a printer that takes user sizes gives no warning. From the program's PDF printer the boxes show the
// #10 envelope of the design, 9.5 x 4.125 in, which the queue without user sizes holds on its Env10; on
// the queue they show the design's envelope too (a new user's: the queue's page at the start), which the
// PDF printer then takes as a user size.
struct SwitchCase {
    const char* name;
    Printer from;
    std::vector<Printer> to; // chosen in turn, one Paper Setup each
    int orientation;
    const char* unit;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

struct PclQueueSwitchTest : PclQueueFlowTest, ::testing::WithParamInterface<SwitchCase> {
    QString nameOf(Printer p) const
    {
        return p == Printer::Queue ? queue : p == Printer::CupsPdf ? pdfQueue : platform::PrinterCatalog::pdfPrinterName();
    }

};

TEST_P(PclQueueSwitchTest, TheDesignAndThePrintedPageHaveTheSameSides)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    const SwitchCase& c = GetParam();
    if (c.from == Printer::PdfPrinter) {
        // The last session: a #10 envelope as a user size on the program's PDF printer.
        AppState before;
        Settings settings(before.registry);
        settings.SavePrinterName(nameOf(c.from));
        settings.SavePaperSize("256");
        settings.SaveOrientation(QString::number(c.orientation));
        settings.SavePaperWidth("13680");
        settings.SavePaperHeight("5940");
    }
    start();
    ASSERT_EQ(catalog->currentName(), nameOf(c.from));
    window->action(c.unit)->trigger();
    addTextBox(*window, *wiring);
    for (Printer to : c.to) {
        SCOPED_TRACE(nameOf(to).toStdString());
        dialogs.messages.clear();
        paperSetup([&](frmCustomPaperSize* paper) {
            paper->cmbPrinters->setCurrentIndex(paper->cmbPrinters->findText(nameOf(to)));
            (c.orientation == 2 ? paper->optLandscape : paper->optPortrait)->click();
            paper->cmdOK->click();
        });
        ASSERT_EQ(catalog->currentName(), nameOf(to)) << messages();
        const bool userSizes = to != Printer::Queue;
        if (userSizes) {
            EXPECT_TRUE(dialogs.messages.empty()) << messages();
            EXPECT_EQ(current().PaperSize(), 256);
        } else {
            for (const auto& m : dialogs.messages) EXPECT_EQ(m.title, "Warning") << messages();
        }
        EXPECT_EQ(current().Orientation(), c.orientation);
        if (c.from == Printer::PdfPrinter) {
            EXPECT_DOUBLE_EQ(state->DocumentState.PaperWidth, 13680);
            EXPECT_DOUBLE_EQ(state->DocumentState.PaperHeight, 5940);
            if (!userSizes) EXPECT_EQ(current().PaperSize(), kEnv10);
        }
        const double designW = state->DocumentState.PaperWidth, designH = state->DocumentState.PaperHeight;
        EXPECT_NEAR(window->document()->Picture1->widthTwips(), designW, 1);
        EXPECT_NEAR(window->document()->Picture1->heightTwips(), designH, 1);
        const QSizeF design(std::min(designW, designH) / 20, std::max(designW, designH) / 20);
        EXPECT_NEAR(std::min(current().Width(), current().Height()) / 20, design.width(), 0.05);
        EXPECT_NEAR(std::max(current().Width(), current().Height()) / 20, design.height(), 0.05);
        const std::optional<QSizeF> printed = printedSides(to);
        ASSERT_TRUE(printed) << "no page printed " << messages();
        EXPECT_NEAR(printed->width(), design.width(), 1) << "design " << designW << " x " << designH << " twips";
        EXPECT_NEAR(printed->height(), design.height(), 1) << "design " << designW << " x " << designH << " twips";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PclQueueSwitchTest,
    ::testing::Values(
        SwitchCase{"PdfPrinterToQueue_Landscape_Inches", Printer::PdfPrinter, {Printer::Queue}, 2, "mnuInch"},
        SwitchCase{"PdfPrinterToQueue_Landscape_Millimetres", Printer::PdfPrinter, {Printer::Queue}, 2, "mnuMillimeter"},
        SwitchCase{"PdfPrinterToQueue_Landscape_Centimetres", Printer::PdfPrinter, {Printer::Queue}, 2, "mnuCentimeter"},
        SwitchCase{"PdfPrinterToQueue_Portrait_Inches", Printer::PdfPrinter, {Printer::Queue}, 1, "mnuInch"},
        SwitchCase{"QueueToPdfPrinter_Portrait", Printer::Queue, {Printer::PdfPrinter}, 1, "mnuInch"},
        SwitchCase{"QueueToPdfPrinter_Landscape", Printer::Queue, {Printer::PdfPrinter}, 2, "mnuInch"},
        SwitchCase{"PdfPrinterToCupsPdfAndBack_Portrait", Printer::PdfPrinter, {Printer::CupsPdf, Printer::PdfPrinter}, 1, "mnuInch"},
        SwitchCase{"PdfPrinterToCupsPdfAndBack_Landscape", Printer::PdfPrinter, {Printer::CupsPdf, Printer::PdfPrinter}, 2, "mnuInch"}),
    [](const auto& info) { return std::string(info.param.name); });

// The template printed on the queue: one page of the #10 envelope reaches the driver, whose PCL selects
// the envelope (paper size command 81, COM-10).
TEST_F(PclQueueFlowTest, ARunPrintsOnTheQueue)
{
    {
        AppState before;
        Settings settings(before.registry);
        settings.SavePrinterName(queue);
        settings.SavePaperSize("20");
        settings.SaveOrientation("2");
    }
    start();
    QFile::remove(pclOut);
    const int completedBefore = int(lpstat({"-W", "completed", "-o", queue}).split('\n', Qt::SkipEmptyParts).size());
    addTextBox(*window, *wiring);
    printTemplate(*window);
    ASSERT_TRUE(dialogs.messages.empty()) << messages();

    QElapsedTimer timer;
    timer.start();
    int completed = completedBefore;
    while (timer.elapsed() < 60000) {
        completed = int(lpstat({"-W", "completed", "-o", queue}).split('\n', Qt::SkipEmptyParts).size());
        if (completed > completedBefore && QFileInfo(pclOut).size() > 0) break;
        QThread::msleep(250);
    }
    ASSERT_EQ(completed, completedBefore + 1) << "the queue finished no job within 60 s";
    const QByteArray pcl = testsupport::readAll(pclOut);
    ASSERT_TRUE(pcl.startsWith("\x1b" "E")) << "no PCL from the driver";
    EXPECT_EQ(pcl.count("\x1b&l81A"), 1) << "one page on the #10 envelope";
}

// A job saved on its envelope, then one paper or page dialog opened and confirmed with nothing changed:
// Paper Setup, Envelope Size > Select Size with its Properties (and the Paper Setup that follows a user
// size), or the Print window's Properties. Each opens on the design's envelope; afterwards the design
// has its size exactly as stored, the job its paper code and envelope, and the printed page is the
// design. On the program's PDF printer the envelope is a user size, 9 x 4 in (no named paper),
// 9.5 x 4.125 in (the sides of the #10 paper) or 162 x 114 mm (those of C6); on the queue without user
// sizes, and on a stand-in like it where no cupsd runs, it is the Env10 paper.
enum class PaperDialog { PaperSetup, SelectSize, PrintProperties };

struct UnchangedCase {
    const char* name;
    Printer printer; // PdfPrinter (the program's) or Queue
    bool standIn;    // a Queue case on the stand-in rather than the PCL queue
    int paperSize;
    double width, height; // twips, as the envelope lies (landscape)
    const char* pageShown; // in what the page-setup dialog's paper list shows
    PaperDialog dialog;
};

void PrintTo(const UnchangedCase& c, std::ostream* os) { *os << c.name; }

struct UnchangedDialogTest : PclQueueFlowTest, ::testing::WithParamInterface<UnchangedCase> {
    void SetUp() override
    {
        const UnchangedCase& c = GetParam();
        if (c.printer == Printer::PdfPrinter || c.standIn) {
            // The queue's kind of printer: papers of its own from envelopes to A3, no user size.
            platform::PrinterSystemList list;
            list.printers << standInPrinter("Laser", false,
                                            {QPageSize(QPageSize::Letter), QPageSize(QPageSize::Envelope10),
                                             QPageSize(QPageSize::A3)});
            list.defaultName = "Laser";
            standIns = list;
        }
        PclQueueFlowTest::SetUp();
    }
    QString printerName() const
    {
        const UnchangedCase& c = GetParam();
        return c.printer == Printer::PdfPrinter ? platform::PrinterCatalog::pdfPrinterName()
               : c.standIn                      ? QStringLiteral("Laser")
                                                : queue;
    }
    QString saveJob(const QString& name)
    {
        const QString job = dir.filePath(name);
        dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
        EXPECT_TRUE(window->mnuFileSaveAs_Click()) << messages();
        return QString::fromLatin1(testsupport::readAll(job));
    }
    // The page-setup dialog as it opened: its paper and orientation. Then OK.
    static std::function<void(QPageSetupDialog*)> acceptPageSetup(QString& shown)
    {
        return [&shown](QPageSetupDialog* page) {
            auto* sizes = page->findChild<QComboBox*>("pageSizeCombo");
            auto* landscape = page->findChild<QRadioButton*>("landscape");
            shown = (sizes ? sizes->currentText() : QString("no size list")) + " "
                    + (landscape && landscape->isChecked() ? "landscape" : "portrait");
            page->accept();
        };
    }
};

TEST_P(UnchangedDialogTest, OkWithNothingChangedKeepsTheEnvelopeThePaperAndThePage)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    const UnchangedCase& c = GetParam();
    {
        AppState before;
        Settings settings(before.registry);
        settings.SavePrinterName(printerName());
        settings.SavePaperSize(QString::number(c.paperSize));
        settings.SaveOrientation("2");
        settings.SavePaperWidth(QString::number(c.width));
        settings.SavePaperHeight(QString::number(c.height));
    }
    start();
    ASSERT_EQ(catalog->currentName(), printerName());
    addTextBox(*window, *wiring);
    const ::DocumentState& ds = state->DocumentState;
    ASSERT_EQ(current().PaperSize(), c.paperSize);
    ASSERT_DOUBLE_EQ(ds.PaperWidth, c.width);
    ASSERT_DOUBLE_EQ(ds.PaperHeight, c.height);
    const QString saved = saveJob("before.mvl");
    dialogs.messages.clear();

    QString shown = "the dialog never came";
    std::optional<QSizeF> printed;
    const Printer printsOn = c.standIn ? Printer::PdfPrinter : c.printer;
    switch (c.dialog) {
    case PaperDialog::PaperSetup:
        paperSetup([&](frmCustomPaperSize* paper) {
            shown = paper->txtWidth->text() + " x " + paper->txtHeight->text();
            paper->cmdOK->click();
        });
        break;
    case PaperDialog::SelectSize:
        answerModal<QDialog>([&](QDialog* setup) {
            answerModal<QPageSetupDialog>(acceptPageSetup(shown));
            setup->findChild<QPushButton*>("cmdProperties")->click();
            // A user size goes on to Paper Setup.
            if (c.paperSize == 256) answerModal<frmCustomPaperSize>([](frmCustomPaperSize* paper) { paper->cmdOK->click(); });
            setup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        window->action("mnuSelectSize")->trigger();
        break;
    case PaperDialog::PrintProperties:
        printed = printedSides(printsOn, [&](frmShowPrinter* d) {
            answerModal<QPageSetupDialog>(acceptPageSetup(shown));
            d->cmdProperties->click();
        });
        break;
    }
    if (c.dialog == PaperDialog::PaperSetup) {
        const QStringList sides = shown.split(" x ");
        ASSERT_EQ(sides.size(), 2) << shown.toStdString();
        EXPECT_NEAR(sides[0].toDouble(), c.width / 1440, 0.005) << "the design's envelope, not " << shown.toStdString();
        EXPECT_NEAR(sides[1].toDouble(), c.height / 1440, 0.005) << "the design's envelope, not " << shown.toStdString();
    } else {
        EXPECT_TRUE(shown.contains(c.pageShown) && shown.endsWith("landscape")) << shown.toStdString();
    }
    EXPECT_TRUE(dialogs.messages.empty()) << messages();
    EXPECT_EQ(ds.PaperSize, c.paperSize);
    EXPECT_EQ(ds.Orientation, 2);
    EXPECT_DOUBLE_EQ(ds.PaperWidth, c.width);
    EXPECT_DOUBLE_EQ(ds.PaperHeight, c.height);
    EXPECT_EQ(catalog->currentName(), printerName());
    EXPECT_EQ(current().PaperSize(), c.paperSize);
    EXPECT_EQ(current().Orientation(), 2);
    EXPECT_NEAR(window->document()->Picture1->widthTwips(), c.width, 1);
    EXPECT_NEAR(window->document()->Picture1->heightTwips(), c.height, 1);
    EXPECT_EQ(Settings(state->registry).GetPaperSize(), QString::number(c.paperSize));

    const QString after = saveJob("after.mvl");
    for (const char* member : {"PAPER_SIZE", "PAPER_ORIENTATION", "ENVELOPE_WIDTH", "ENVELOPE_HEIGHT"})
        EXPECT_DOUBLE_EQ(jobNumber(after, member), jobNumber(saved, member)) << member;
    EXPECT_DOUBLE_EQ(jobNumber(after, "PAPER_SIZE"), c.paperSize);

    if (!printed) printed = printedSides(printsOn);
    ASSERT_TRUE(printed) << "no page printed " << messages();
    EXPECT_NEAR(printed->width(), c.height / 20, 1);
    EXPECT_NEAR(printed->height(), c.width / 20, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnchangedDialogTest,
    ::testing::Values(
        UnchangedCase{"PdfPrinter9x4_PaperSetup", Printer::PdfPrinter, false, 256, 12960, 5760, "Custom", PaperDialog::PaperSetup},
        UnchangedCase{"PdfPrinter9x4_SelectSize", Printer::PdfPrinter, false, 256, 12960, 5760, "Custom", PaperDialog::SelectSize},
        UnchangedCase{"PdfPrinter9x4_PrintProperties", Printer::PdfPrinter, false, 256, 12960, 5760, "Custom",
                      PaperDialog::PrintProperties},
        UnchangedCase{"PdfPrinterNo10_PaperSetup", Printer::PdfPrinter, false, 256, 13680, 5940, "10",
                      PaperDialog::PaperSetup},
        UnchangedCase{"PdfPrinterNo10_SelectSize", Printer::PdfPrinter, false, 256, 13680, 5940, "10",
                      PaperDialog::SelectSize},
        UnchangedCase{"PdfPrinterNo10_PrintProperties", Printer::PdfPrinter, false, 256, 13680, 5940, "10",
                      PaperDialog::PrintProperties},
        // 162 x 114 mm, the sides of the C6 paper, in twips that are no whole number.
        UnchangedCase{"PdfPrinterC6_PaperSetup", Printer::PdfPrinter, false, 256, 9185.4, 6463.8, "C6", PaperDialog::PaperSetup},
        UnchangedCase{"PdfPrinterC6_SelectSize", Printer::PdfPrinter, false, 256, 9185.4, 6463.8, "C6", PaperDialog::SelectSize},
        UnchangedCase{"PdfPrinterC6_PrintProperties", Printer::PdfPrinter, false, 256, 9185.4, 6463.8, "C6",
                      PaperDialog::PrintProperties},
        UnchangedCase{"StandInWithoutUserSizes_PaperSetup", Printer::Queue, true, kEnv10, 13680, 5940, "10",
                      PaperDialog::PaperSetup},
        UnchangedCase{"StandInWithoutUserSizes_SelectSize", Printer::Queue, true, kEnv10, 13680, 5940, "10",
                      PaperDialog::SelectSize},
        UnchangedCase{"StandInWithoutUserSizes_PrintProperties", Printer::Queue, true, kEnv10, 13680, 5940,
                      "10", PaperDialog::PrintProperties},
        UnchangedCase{"PclQueue_PaperSetup", Printer::Queue, false, kEnv10, 13680, 5940, "10", PaperDialog::PaperSetup},
        UnchangedCase{"PclQueue_SelectSize", Printer::Queue, false, kEnv10, 13680, 5940, "10", PaperDialog::SelectSize},
        UnchangedCase{"PclQueue_PrintProperties", Printer::Queue, false, kEnv10, 13680, 5940, "10",
                      PaperDialog::PrintProperties}),
    [](const auto& info) { return std::string(info.param.name); });
