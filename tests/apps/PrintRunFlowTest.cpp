// Print runs through the program as it is put together, modal windows answered from timers as a user
// answers them, the pages read back with the poppler tools: the print dialog's Properties on a #10
// envelope design, Cancel on the monitor of a long mailing printing to a real CUPS queue, a barcode not
// yet set up beside one that is, and lines that mix justifications, on paper as on the screen.
#include "designer/AppWiring.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/PrinterCatalog.h"
#include "printing/frmCustomPaperSize.h"
#include "printing/frmPrintMonitor.h"
#include "printing/frmPrintOptions.h"
#include "printing/frmShowPrinter.h"
#include "render/PdfReadBack.h"
#include "render/RecordingTarget.h"
#include "render/RenderUnits.h"
#include "objects/modInstallFont.h"
#include "BarImage.h"
#include "ModalAnswer.h"
#include "ProgramFlows.h"
#include "TestSupport.h"
#include "ZintSupport.h"
#include "document/DocumentTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using testsupport::answerModal;

// The first PDF in `folder` that is not among `before`, once its size holds for half a second; empty
// when none comes within the time. A queue's backend writes its file a while after the job left.
QString newPdf(const QString& folder, const QStringList& before, int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    for (qint64 last = -1; timer.elapsed() < waitMs; QThread::msleep(100)) {
        QStringList files = QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name);
        for (const QString& f : before) files.removeAll(f);
        if (files.isEmpty()) continue;
        const QString pdf = QDir(folder).filePath(files.first());
        const qint64 size = QFileInfo(pdf).size();
        if (size > 0 && size == last) return pdf;
        last = size;
    }
    return {};
}

QStringList pdfsIn(const QString& folder) { return QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name); }

// On a real display (the desktop that xvfb_desktop.sh starts) keys are typed through the X server and
// go wherever it sends the keyboard; offscreen they go to the focus of the active window.
bool onRealDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void typeKey(const char* keys, Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* noFocus)
{
    if (onRealDisplay()) {
        QProcess::execute("xdotool", {"key", "--clearmodifiers", QString::fromLatin1(keys)});
        return;
    }
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : noFocus, key, modifiers);
}

struct PrintRunFlowTest : ::testing::Test {
    testsupport::ScopedRegistry registry;
    platform::FakeUserDialogs dialogs;
    QTemporaryDir dir;
    std::unique_ptr<platform::PrinterCatalog> catalog;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;

    // The program started on the given printers, its last design a #10 envelope in landscape printed
    // on `printer`.
    void start(std::unique_ptr<platform::PrinterCatalog> printers, const QString& printer)
    {
        catalog = std::move(printers);
        Settings settings(state.registry);
        settings.SavePrinterName(printer);
        settings.SavePaperSize("20");
        settings.SaveOrientation("2");
        testsupport::startProgram(state, dialogs, catalog.get(), window, wiring);
    }
    // The program started on its own PDF printer alone, the pages landing in dir/pdf.
    void startOnThePdfPrinter()
    {
        start(std::make_unique<platform::PrinterCatalog>(platform::PrinterSystemList{}, dir.filePath("pdf")),
              platform::PrinterCatalog::pdfPrinterName());
    }
    void TearDown() override
    {
        wiring.reset();
        window.reset();
    }

    // A text box whose one unit is `fixed`, or the merge field NAME when `fixed` is empty.
    void insertBox(const QString& fixed)
    {
        window->services.commands.value("mnuAddRichTextBox")();
        if (fixed.isEmpty()) {
            wiring->textBoxHost().dialogs.variableData = [](engine::Recordset*) { return QStringLiteral("<<NAME>>"); };
            window->services.commands.value("mnuTextAddVariableData")();
        } else {
            wiring->textBoxHost().dialogs.fixedText = [fixed](const QString&) { return std::optional<QString>(fixed); };
            window->services.commands.value("mnuTextAddFixedText")();
        }
    }

    // File > Import Database: a CSV file of the names Person1 .. PersonN.
    void importNames(int count)
    {
        QByteArray csv = "NAME\r\n";
        for (int i = 1; i <= count; ++i) csv += "Person" + QByteArray::number(i) + "\r\n";
        const QString path = dir.filePath("names.csv");
        ASSERT_TRUE(testsupport::writeAll(path, csv));
        testsupport::importCsv(*window, dialogs, path);
        ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
        ASSERT_EQ(state.MergeRecordset->RecordCount(), count);
    }

    // File > Print with the options' mode button `mode`: the print dialog answered by `printDialog`,
    // then OK.
    void print(const char* mode, std::function<void(frmShowPrinter*)> printDialog)
    {
        print([mode](frmPrintOptions* o) { o->findChild<QRadioButton*>(mode)->click(); }, std::move(printDialog));
    }
    // Every record, pausing for a key before each one whose NAME holds `name`. During the pause the user
    // restores the minimised design window `restoreMs` into it (unless that is negative); `keyAfterMs`
    // into it `atKey` looks at the screen and the key is pressed on the monitor. False when the run never
    // paused, or the key did not end the pause (the run is then cancelled rather than left waiting).
    bool printPausedBefore(const char* name, int restoreMs, int keyAfterMs, const std::function<void()>& atKey)
    {
        frmPrintMonitor& monitor = wiring->printMonitor();
        QElapsedTimer paused;
        bool restored = false, keyed = false, stuck = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!state.PrintInProgress || monitor.PauseState() != 1) return;
            if (!paused.isValid()) paused.start();
            if (restoreMs >= 0 && !restored && paused.elapsed() >= restoreMs) {
                restored = true;
                window->documentSubWindow->showNormal(); // the restore button of the minimised window
            }
            if (!keyed && paused.elapsed() >= keyAfterMs) {
                atKey();
                keyed = true;
                typeKey("space", Qt::Key_Space, Qt::NoModifier, &monitor);
            } else if (keyed && !stuck && paused.elapsed() >= keyAfterMs + 10000) {
                stuck = true;
                monitor.cmdCancel->click();
            }
        });
        poll.start();
        print(
            [name](frmPrintOptions* o) {
                o->optCont->click();
                o->chkPrintPause->click();
                o->cmbColNames->setCurrentText("NAME");
                o->txtSearch->setText(name);
                o->optAnyKey->setChecked(true);
                o->optBefore->setChecked(true);
            },
            [](frmShowPrinter* d) { d->optAll->click(); });
        poll.stop();
        return keyed && !stuck;
    }
    // The same with the print options answered by `options` before Continue.
    void print(std::function<void(frmPrintOptions*)> options, std::function<void(frmShowPrinter*)> printDialog)
    {
        answerModal<frmPrintOptions>([options, printDialog](frmPrintOptions* o) {
            answerModal<frmShowPrinter>([printDialog](frmShowPrinter* d) {
                printDialog(d);
                d->cmdOK->click();
            });
            options(o);
            o->cmdContinue->click();
        });
        window->action(QStringLiteral("mnuFilePrint"))->trigger();
    }
};

// The program's PDF printer, or the real CUPS queue that cups_queue.sh starts.
struct PrintPaperFlowTest : PrintRunFlowTest, ::testing::WithParamInterface<std::string> {
    QString out; // where the pages land

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
        if (GetParam() == "Queue") {
            const QString queue = qEnvironmentVariable("MORVELANT_CUPS_QUEUE");
            out = qEnvironmentVariable("MORVELANT_CUPS_OUT");
            if (queue.isEmpty() || out.isEmpty())
                GTEST_SKIP() << "SKIPPED: needs the CUPS queue that cups_queue.sh starts (ctest runs this test through it)";
            start(std::make_unique<platform::PrinterCatalog>(dir.filePath("pdf")), queue);
            ASSERT_EQ(catalog->currentName(), queue) << catalog->names().join(", ").toStdString();
        } else {
            out = dir.filePath("pdf");
            start(std::make_unique<platform::PrinterCatalog>(platform::PrinterSystemList{}, out),
                  platform::PrinterCatalog::pdfPrinterName());
        }
        insertBox("Envelope");
    }

    // The template printed with Properties pressed in the print dialog, the page-setup dialog answered by
    // `pageSetup` (which accepts or rejects it). What the page-setup dialog showed comes back.
    QString printThroughProperties(std::function<void(QPageSetupDialog*)> pageSetup)
    {
        QString shown = "the page-setup dialog never came";
        print("optTemplate", [pageSetup, &shown](frmShowPrinter* d) {
            answerModal<QPageSetupDialog>([pageSetup, &shown](QPageSetupDialog* page) {
                auto* sizes = page->findChild<QComboBox*>("pageSizeCombo");
                auto* landscape = page->findChild<QRadioButton*>("landscape");
                shown = (sizes ? sizes->currentText() : QString("no size list")) + " "
                        + (landscape && landscape->isChecked() ? "landscape" : "portrait");
                pageSetup(page);
            });
            d->cmdProperties->click();
        });
        return shown;
    }

    // The pages of the one document the print wrote, their sides in points, the shorter first (a
    // queue's backend may turn a landscape page).
    std::vector<QSizeF> printedPages(const QStringList& before) const
    {
        const QString pdf = newPdf(out, before, 60000);
        std::vector<QSizeF> pages = pdf.isEmpty() ? std::vector<QSizeF>{} : pdfread::pageSizes(pdf);
        for (QSizeF& page : pages)
            if (page.width() > page.height()) page.transpose();
        return pages;
    }
};

// Properties opens on the design's envelope, bin and quality, whatever the printer had; OK without a
// change keeps them for the pages and the design.
TEST_P(PrintPaperFlowTest, PropertiesShowsTheDesignsEnvelopeAndOkKeepsIt)
{
    state.DocumentState.PaperBin = 4; // manual feed
    state.DocumentState.PrintQuality = 300;
    platform::PrinterDevice& printer = *catalog->current();
    printer.setPaperSize(9);
    printer.setOrientation(1);
    printer.setPaperBin(7);
    printer.setPrintQuality(600);
    const QStringList before = pdfsIn(out);
    int binShown = 0, qualityShown = 0;
    const QString shown = printThroughProperties([&](QPageSetupDialog* page) {
        binShown = printer.PaperBin();
        qualityShown = printer.PrintQuality();
        page->accept();
    });
    EXPECT_TRUE(shown.contains("10") && shown.endsWith("landscape")) << shown.toStdString();
    EXPECT_EQ(binShown, 4);
    EXPECT_EQ(qualityShown, 300);
    EXPECT_EQ(state.DocumentState.PaperBin, 4);
    EXPECT_EQ(state.DocumentState.PrintQuality, 300);
    const std::vector<QSizeF> pages = printedPages(before);
    ASSERT_EQ(pages.size(), 1u) << "no page printed";
    EXPECT_NEAR(pages[0].width(), 4.125 * 72, 1);
    EXPECT_NEAR(pages[0].height(), 9.5 * 72, 1);
    EXPECT_EQ(state.DocumentState.PaperSize, 20);
    EXPECT_EQ(state.DocumentState.Orientation, 2);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
}

// A paper chosen in the page-setup dialog is the paper of the pages and of the design from then on.
TEST_P(PrintPaperFlowTest, APaperChosenInPropertiesReachesThePagesAndTheDesign)
{
    const QStringList before = pdfsIn(out);
    QString chosen;
    printThroughProperties([&chosen](QPageSetupDialog* page) {
        auto* sizes = page->findChild<QComboBox*>("pageSizeCombo");
        auto* portrait = page->findChild<QRadioButton*>("portrait");
        if (!sizes || !portrait) return;
        sizes->setCurrentIndex(sizes->findText("A5", Qt::MatchStartsWith));
        portrait->click();
        chosen = sizes->currentText();
        page->accept();
    });
    ASSERT_TRUE(chosen.startsWith("A5")) << "the page-setup dialog's controls were not found";
    const std::vector<QSizeF> pages = printedPages(before);
    ASSERT_EQ(pages.size(), 1u) << "no page printed";
    // 148 x 210 mm; a queue's description may round A5 to whole points.
    EXPECT_NEAR(pages[0].width(), 419.5, 2);
    EXPECT_NEAR(pages[0].height(), 595.3, 1);
    EXPECT_EQ(state.DocumentState.PaperSize, 11);
    EXPECT_EQ(state.DocumentState.Orientation, 1);
}

// A user size no standard paper matches opens as the custom size and comes back unchanged.
TEST_P(PrintPaperFlowTest, AUserSizeComesBackFromPropertiesAsItWas)
{
    auto& ds = state.DocumentState;
    ds.PaperSize = 256;
    ds.Orientation = 1;
    ds.PaperWidth = 3260; // 57.5 x 30 mm in twips
    ds.PaperHeight = 1701;
    const QStringList before = pdfsIn(out);
    const QString shown = printThroughProperties([](QPageSetupDialog* page) { page->accept(); });
    EXPECT_TRUE(shown.startsWith("Custom")) << shown.toStdString();
    const std::vector<QSizeF> pages = printedPages(before);
    ASSERT_EQ(pages.size(), 1u) << "no page printed";
    EXPECT_NEAR(pages[0].width(), 1701 / 20.0, 1);
    EXPECT_NEAR(pages[0].height(), 3260 / 20.0, 1);
    EXPECT_EQ(ds.PaperSize, 256);
    EXPECT_EQ(ds.Orientation, 1);
    EXPECT_NEAR(ds.PaperWidth, 3260, 2);
    EXPECT_NEAR(ds.PaperHeight, 1701, 2);
}

INSTANTIATE_TEST_SUITE_P(Printers, PrintPaperFlowTest, ::testing::Values("PdfPrinter", "Queue"),
                         [](const auto& info) { return info.param; });

// A #10 envelope typed into Paper Setup as it lies, 9.5 x 4.125 in, in either orientation, on a printer
// that takes user sizes: whichever way the envelope reaches the printer, the printed page is the
// design's, and a text 7.5 in from the left edge prints there.
enum class EnvelopeRoute { PaperSetupOk, JobOpened, Restart, PrintDialogCancelAfterProperties };

struct EnvelopeCase {
    const char* name;
    EnvelopeRoute route;
    int orientation; // 1 portrait, 2 landscape
    bool queue;      // the cups-pdf queue of cups_queue.sh, else the program's PDF printer
};

struct EnvelopeAsItLiesTest : PrintRunFlowTest, ::testing::WithParamInterface<EnvelopeCase> {
    QString out; // where the pages land
    QString printer;

    static constexpr double Width = 9.5 * 1440, Height = 4.125 * 1440;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
        if (GetParam().queue) {
            printer = qEnvironmentVariable("MORVELANT_CUPS_QUEUE");
            out = qEnvironmentVariable("MORVELANT_CUPS_OUT");
            if (printer.isEmpty() || out.isEmpty())
                GTEST_SKIP() << "SKIPPED: needs the CUPS queue that cups_queue.sh starts (ctest runs this test through it)";
        } else {
            printer = platform::PrinterCatalog::pdfPrinterName();
            out = dir.filePath("pdf");
        }
        storeTheOtherWayRound();
        catalog = printers();
        testsupport::startProgram(state, dialogs, catalog.get(), window, wiring);
        ASSERT_EQ(catalog->currentName(), printer) << catalog->names().join(", ").toStdString();
    }

    // The last session's paper lies the other way: a landscape envelope is set up on a printer
    // standing upright (Letter), a portrait one on a printer lying (a #10 envelope in landscape).
    void storeTheOtherWayRound()
    {
        const bool landscape = GetParam().orientation == 2;
        Settings settings(state.registry);
        settings.SavePrinterName(printer);
        settings.SavePaperSize(landscape ? "1" : "20");
        settings.SaveOrientation(landscape ? "1" : "2");
        settings.SavePaperWidth(landscape ? "12240" : "13680");
        settings.SavePaperHeight(landscape ? "15840" : "5940");
    }

    std::unique_ptr<platform::PrinterCatalog> printers() const
    {
        return GetParam().queue ? std::make_unique<platform::PrinterCatalog>(dir.filePath("pdf"))
                                : std::make_unique<platform::PrinterCatalog>(platform::PrinterSystemList{}, out);
    }
    // The program ends and starts again on the settings as they are.
    void restart()
    {
        wiring.reset();
        window.reset();
        state.~AppState();
        new (&state) AppState();
        catalog = printers();
        testsupport::startProgram(state, dialogs, catalog.get(), window, wiring);
        ASSERT_EQ(catalog->currentName(), printer);
    }

    // Envelope Size > Create Custom Size: 9.5 x 4.125 in, the case's orientation, OK.
    void paperSetup()
    {
        window->action("mnuInch")->trigger();
        bool shown = false;
        answerModal<frmCustomPaperSize>([&](frmCustomPaperSize* paper) {
            shown = true;
            paper->txtWidth->setText("9.5");
            paper->txtHeight->setText("4.125");
            (GetParam().orientation == 2 ? paper->optLandscape : paper->optPortrait)->click();
            paper->cmdOK->click();
        });
        window->action("mnuCustomSize")->trigger();
        ASSERT_TRUE(shown) << "Paper Setup never opened";
        // The printer takes the size: no warning that it exceeds the printer's page.
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    }

    // The text box "Envelope" with its left edge 7.5 in from the envelope's.
    void placeText()
    {
        insertBox("Envelope");
        const double inch = 1440 / render::twipsPerUnit(window->document()->ScaleMode());
        window->document()->setGeometry(ControlKind::rtBox, 0, {7.5 * inch, 1 * inch, 1.5 * inch, 0.5 * inch});
        window->document()->displayDocument();
    }

    // The template printed; Properties in the print dialog first, then Cancel, when `propertiesThenCancel`.
    void printTemplate(bool propertiesThenCancel)
    {
        QString shown = "the page-setup dialog never came";
        answerModal<frmPrintOptions>([propertiesThenCancel, &shown](frmPrintOptions* o) {
            answerModal<frmShowPrinter>([propertiesThenCancel, &shown](frmShowPrinter* d) {
                if (propertiesThenCancel) {
                    answerModal<QPageSetupDialog>([&shown](QPageSetupDialog* page) {
                        auto* landscape = page->findChild<QRadioButton*>("landscape");
                        shown = landscape && landscape->isChecked() ? "landscape" : "portrait";
                        page->accept();
                    });
                    d->cmdProperties->click();
                }
                (propertiesThenCancel ? d->cmdCancel : d->cmdOK)->click();
            });
            o->optTemplate->click();
            o->cmdContinue->click();
        });
        window->action(QStringLiteral("mnuFilePrint"))->trigger();
        if (propertiesThenCancel) EXPECT_EQ(shown, GetParam().orientation == 2 ? "landscape" : "portrait");
    }

    void expectTheEnvelope(const char* where)
    {
        SCOPED_TRACE(where);
        EXPECT_DOUBLE_EQ(state.EnvelopeWidth, 9.5);
        EXPECT_DOUBLE_EQ(state.EnvelopeHeight, 4.125);
        EXPECT_NEAR(state.DocumentState.PaperWidth, Width, 0.5);
        EXPECT_NEAR(state.DocumentState.PaperHeight, Height, 0.5);
        EXPECT_EQ(state.DocumentState.Orientation, GetParam().orientation);
        platform::PrinterDevice& p = *catalog->current();
        EXPECT_EQ(p.PaperSize(), 256);
        EXPECT_EQ(p.Orientation(), GetParam().orientation);
        EXPECT_NEAR(p.Width(), Width, 0.5);
        EXPECT_NEAR(p.Height(), Height, 0.5);
    }
    void expectStoredSettings()
    {
        Settings settings(state.registry);
        EXPECT_EQ(settings.GetPaperSize(), "256");
        EXPECT_EQ(settings.GetOrientation(), QString::number(GetParam().orientation));
        EXPECT_EQ(settings.GetPaperWidth(), "13680");
        EXPECT_EQ(settings.GetPaperHeight(), "5940");
    }
};

TEST_P(EnvelopeAsItLiesTest, ThePrintedPageIsTheDesignsEnvelope)
{
    const EnvelopeCase& c = GetParam();
    switch (c.route) {
    case EnvelopeRoute::PaperSetupOk:
        paperSetup();
        expectStoredSettings();
        placeText();
        break;
    case EnvelopeRoute::JobOpened: {
        paperSetup();
        placeText();
        const QString job = dir.filePath("envelope.mvl");
        dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
        ASSERT_TRUE(window->mnuFileSaveAs_Click()) << dialogs.lastMessage().toStdString();
        const QString rows = QString::fromLatin1(testsupport::readAll(job));
        for (const QString& row : {QStringLiteral("\"PAPER_SIZE\",\"256\""),
                                   QStringLiteral("\"PAPER_ORIENTATION\",\"%1\"").arg(c.orientation),
                                   QStringLiteral("\"ENVELOPE_WIDTH\",\"9.5\""), QStringLiteral("\"ENVELOPE_HEIGHT\",\"4.125\"")})
            EXPECT_TRUE(rows.contains(row)) << row.toStdString();
        // The job alone brings the envelope back.
        storeTheOtherWayRound();
        restart();
        dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
        window->action("mnuOpenJob")->trigger();
        ASSERT_EQ(state.DocumentState.JobFileName, job) << dialogs.lastMessage().toStdString();
        break;
    }
    case EnvelopeRoute::Restart:
        paperSetup();
        restart();
        expectStoredSettings();
        placeText();
        break;
    case EnvelopeRoute::PrintDialogCancelAfterProperties:
        paperSetup();
        placeText();
        printTemplate(true);
        break;
    }
    expectTheEnvelope("before printing");
    dialogs.messages.clear();

    const QStringList before = pdfsIn(out);
    printTemplate(false);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    expectTheEnvelope("after printing");
    const QString pdf = newPdf(out, before, 60000);
    ASSERT_FALSE(pdf.isEmpty()) << "no page printed";
    const std::vector<QSizeF> pages = pdfread::pageSizes(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<pdfread::Word> words = pdfread::words(pdf);
    ASSERT_FALSE(words.empty()) << "the text is not on the page";
    // The box's left edge and its inner margin before the first letter.
    constexpr double Left = 7.5 * 72, Margin = 8;
    if (!c.queue) {
        EXPECT_NEAR(pages[0].width(), 9.5 * 72, 1);
        EXPECT_NEAR(pages[0].height(), 4.125 * 72, 1);
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0].text, "Envelope");
        EXPECT_NEAR(words[0].xMin, Left, Margin);
        EXPECT_LT(words[0].xMax, pages[0].width());
        return;
    }
    // The queue's backend turns a landscape page a quarter turn and gives its letters back without their
    // names: the sides are compared as they come, and the text's place along the envelope is measured
    // from whichever short edge of the page was its left edge.
    const QSizeF page = pages[0];
    EXPECT_NEAR(std::max(page.width(), page.height()), 9.5 * 72, 1.5);
    EXPECT_NEAR(std::min(page.width(), page.height()), 4.125 * 72, 1.5);
    double first = 1e9, last = -1e9, top = 1e9, bottom = -1e9;
    for (const pdfread::Word& w : words) {
        first = std::min(first, w.xMin);
        last = std::max(last, w.xMax);
        top = std::min(top, w.yMin);
        bottom = std::max(bottom, w.yMax);
    }
    if (page.width() > page.height()) {
        EXPECT_NEAR(first, Left, Margin);
        EXPECT_LT(last, page.width());
    } else {
        const double fromBottom = page.height() - bottom;
        EXPECT_TRUE(std::abs(fromBottom - Left) <= Margin || std::abs(top - Left) <= Margin)
            << "the text lies " << top << " to " << bottom << " pt from the top of a page " << page.height() << " pt high";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnvelopeAsItLiesTest,
    ::testing::Values(EnvelopeCase{"PaperSetupOk_Landscape", EnvelopeRoute::PaperSetupOk, 2, false},
                      EnvelopeCase{"PaperSetupOk_Portrait", EnvelopeRoute::PaperSetupOk, 1, false},
                      EnvelopeCase{"JobOpened_Landscape", EnvelopeRoute::JobOpened, 2, false},
                      EnvelopeCase{"JobOpened_Portrait", EnvelopeRoute::JobOpened, 1, false},
                      EnvelopeCase{"Restart_Landscape", EnvelopeRoute::Restart, 2, false},
                      EnvelopeCase{"Restart_Portrait", EnvelopeRoute::Restart, 1, false},
                      EnvelopeCase{"PrintDialogCancelAfterProperties_Landscape",
                                   EnvelopeRoute::PrintDialogCancelAfterProperties, 2, false},
                      EnvelopeCase{"PrintDialogCancelAfterProperties_Portrait",
                                   EnvelopeRoute::PrintDialogCancelAfterProperties, 1, false},
                      EnvelopeCase{"PaperSetupOk_Landscape_Queue", EnvelopeRoute::PaperSetupOk, 2, true},
                      EnvelopeCase{"PaperSetupOk_Portrait_Queue", EnvelopeRoute::PaperSetupOk, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// File > Print of the template with copies the print dialog cannot read: "3x" printed one copy and "0"
// none, without a word. Each is refused with a message, the dialog staying open with the text as typed;
// the number typed then is the number of envelopes printed.
TEST_F(PrintRunFlowTest, CopiesThatAreNoWholeNumberAreRefusedAndTheNumberTypedThenPrints)
{
    ASSERT_TRUE(dir.isValid());
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    startOnThePdfPrinter();
    insertBox("Envelope");
    QStringList kept;
    print("optTemplate", [&kept](frmShowPrinter* d) {
        for (const char* typed : {"3x", "0"}) {
            d->txtCopies->setText(typed);
            d->cmdOK->click();
            kept << (d->isVisible() ? d->txtCopies->text() : QStringLiteral("closed"));
        }
        d->txtCopies->setText("2");
    });
    EXPECT_EQ(kept, QStringList({"3x", "0"}));
    QStringList messages;
    for (const auto& m : dialogs.messages) messages << m.text;
    EXPECT_EQ(messages, QStringList(2, "Number of copies must be a whole number greater than zero"));
    const QString pdf = newPdf(dir.filePath("pdf"), {}, 60000);
    ASSERT_FALSE(pdf.isEmpty()) << "nothing printed";
    EXPECT_EQ(pdfsIn(dir.filePath("pdf")).size(), 1);
    EXPECT_EQ(pdfread::pageSizes(pdf).size(), 2u);
    const QString text = pdfread::run("pdftotext", {pdf, "-"});
    EXPECT_EQ(text.count("Envelope"), 2) << text.toStdString();
    EXPECT_FALSE(state.PrintInProgress);
}

// Cancel pressed on the monitor while a long mailing prints to a real CUPS queue (cups-pdf, started by
// cups_queue.sh), the click arriving through the event loop the run keeps turning: the run stops after
// the page the monitor showed at the click, and the queue's job holds exactly the pages up to it.
TEST_F(PrintRunFlowTest, CancelOnAQueueSendsNoPageAfterTheOneShown)
{
    const QString queue = qEnvironmentVariable("MORVELANT_CUPS_QUEUE");
    const QString out = qEnvironmentVariable("MORVELANT_CUPS_OUT");
    if (queue.isEmpty() || out.isEmpty())
        GTEST_SKIP() << "SKIPPED: needs the CUPS queue that cups_queue.sh starts (ctest runs this test through it)";
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    ASSERT_TRUE(dir.isValid());
    start(std::make_unique<platform::PrinterCatalog>(dir.filePath("pdf")), queue);
    ASSERT_EQ(catalog->currentName(), queue) << catalog->names().join(", ").toStdString();
    importNames(3000);
    insertBox({});

    const QStringList before = pdfsIn(out);
    frmPrintMonitor& monitor = wiring->printMonitor();
    int clickedAt = -1;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (clickedAt >= 0 || !state.PrintInProgress || !monitor.isVisible()) return;
        const int page = monitor.lblPageNumber->text().section(QLatin1Char(':'), 1).trimmed().toInt();
        if (page >= 150) {
            clickedAt = page;
            QTest::mouseClick(monitor.cmdCancel, Qt::LeftButton);
        }
    });
    poll.start();
    print("optCont", [](frmShowPrinter* d) { d->optAll->click(); });
    poll.stop();
    ASSERT_GT(clickedAt, 0) << "the run never let the timer through";
    ASSERT_LT(clickedAt, 3000) << "the run ended before the click";
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    EXPECT_FALSE(state.PrintInProgress);
    EXPECT_FALSE(monitor.isVisible());
    const QString pdf = newPdf(out, before, 60000);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue within 60 s";
    const int pages = int(pdfread::pageSizes(pdf).size());
    std::printf("Cancel clicked at page %d of 3000: the queue's job has %d pages, %d after the one shown\n",
                clickedAt, pages, pages - clickedAt);
    EXPECT_EQ(pages, clickedAt);
}

// Counts the paints a widget gets and keeps what the last one showed, as `read` tells it.
struct PaintLog : QObject {
    std::function<QString()> read;
    int paints = 0;
    QString shown;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) return false;
        ++paints;
        if (read) shown = read();
        return false;
    }
};

// A fast run on the PDF printer: the monitor's label holds the page in hand (the last page at the end,
// never one past it), while the screen is painted at most about 25 times a second, so the display
// never falls behind the run; the last page still reaches the screen before the monitor closes.
TEST_F(PrintRunFlowTest, TheMonitorShowsThePageInHandWithoutFloodingTheScreen)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    ASSERT_TRUE(dir.isValid());
    startOnThePdfPrinter();
    importNames(1500);
    insertBox({});
    frmPrintMonitor& monitor = wiring->printMonitor();
    PaintLog counter;
    counter.read = [&monitor] { return monitor.lblPageNumber->text(); };
    monitor.lblPageNumber->installEventFilter(&counter);
    QElapsedTimer timer;
    timer.start();
    print("optCont", [](frmShowPrinter* d) {
        d->optPages->click();
        d->txtFrom->setText("1");
        d->txtTo->setText("1200");
    });
    const qint64 ms = timer.elapsed();
    EXPECT_EQ(monitor.lblPageNumber->text().toStdString(), "Page:1200");
    EXPECT_EQ(counter.shown.toStdString(), "Page:1200");
    EXPECT_GE(counter.paints, 1);
    EXPECT_LE(counter.paints, ms / 40 + 5) << "in " << ms << " ms";
    const QStringList files = pdfsIn(dir.filePath("pdf"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(pdfread::pageSizes(QDir(dir.filePath("pdf")).filePath(files.front())).size(), 1200u);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
}

// Turns the event loop until `done` holds or `ms` have passed; the window manager answers in its time.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QTest::qWait(20);
    return done();
}

// The words of the PDFs in `folder`, in the order their names give, the order the run wrote them.
QStringList printedWords(const QString& folder)
{
    QStringList out;
    for (const QString& file : pdfsIn(folder))
        for (const pdfread::Word& w : pdfread::words(QDir(folder).filePath(file))) out << w.text;
    return out;
}

// A mailing of ten records that pauses for a key before "Person3", the key pressed `keyAfterMs` into the
// pause, and, when `restoreMs` is not negative, the minimised design window restored by the user that
// long into the pause. During the pause the monitor's screen shows the page in hand, the second, and the
// restored design window's counter names the record its text box draws. Each envelope prints once and
// in order, the design window then shows the record the run left (the last one), and the keyboard is the
// main window's again without a click: Ctrl+O reaches Open Job. The real clock runs, so a key late in the
// pause comes after the settling wait.
TEST_F(PrintRunFlowTest, APausedRunPrintsEachEnvelopeOnceWhateverTheWindowsDo)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        int restoreMs;
        int keyAfterMs;
    } rows[] = {
        {"key after the settling wait", -1, 7000},
        {"restored, key after the settling wait", 1500, 7000},
        {"restored, key within the settling wait", 1500, 2500},
    };
    startOnThePdfPrinter();
    importNames(10);
    insertBox({});
    frmPrintMonitor& monitor = wiring->printMonitor();
    frmDocument* design = window->document();
    // What the screen got last: the monitor's page line, the design's counter and its text box, whose
    // face is drawn from the record current at the paint.
    PaintLog pageShown, counterShown, boxShown;
    pageShown.read = [&] { return monitor.lblPageNumber->text(); };
    counterShown.read = [&] { return design->txtRecNum().trimmed(); };
    boxShown.read = [&] {
        RecordingTarget face;
        design->drawRtBoxFace(0, face);
        QStringList words;
        for (const RecordingTarget::Item& item : face.itemsOf(RecordingTarget::Item::Text)) words << item.text;
        return words.join(' ').simplified();
    };
    monitor.lblPageNumber->installEventFilter(&pageShown);
    design->txtRecNumLabel->installEventFilter(&counterShown);
    design->rtBox(0)->viewport()->installEventFilter(&boxShown);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString& file : pdfsIn(dir.filePath("pdf"))) QFile::remove(QDir(dir.filePath("pdf")).filePath(file));
        dialogs.messages.clear();
        design->cmdMoveFirst_Click(); // the record view, at the first record
        QString pageInPause, counterInPause, boxInPause, recordInPause;
        bool pageLineLive = false;
        for (PaintLog* log : {&pageShown, &counterShown, &boxShown}) log->shown.clear();
        ASSERT_TRUE(printPausedBefore("Person3", row.restoreMs, row.keyAfterMs, [&] {
            pageInPause = pageShown.shown;
            pageLineLive = monitor.lblPageNumber->updatesEnabled();
            counterInPause = counterShown.shown;
            boxInPause = boxShown.shown;
            recordInPause = design->txtRecNum().trimmed();
        })) << "the run did not pause, or the key did not end the pause";
        EXPECT_FALSE(state.PrintInProgress);
        // The label may hold the right text while the screen shows another page or none: what counts is
        // what was painted, and that a repaint (an expose) would paint it again.
        EXPECT_EQ(pageInPause.toStdString(), "Page:2");
        EXPECT_TRUE(pageLineLive) << "the page line paints nothing";
        // The restored window's text box draws the record the run stands on; its counter names that one.
        if (row.restoreMs >= 0) {
            EXPECT_EQ(boxInPause.toStdString(), "Person3");
            EXPECT_EQ(counterInPause.toStdString(), "3 Of 10");
            EXPECT_EQ(recordInPause.toStdString(), "3 Of 10");
        }

        QStringList expected;
        for (int i = 1; i <= 10; ++i) expected << "Person" + QString::number(i);
        EXPECT_EQ(printedWords(dir.filePath("pdf")).join(' ').toStdString(), expected.join(' ').toStdString());
        EXPECT_EQ(design->txtRecNum().trimmed().toStdString(), "10 Of 10");
        EXPECT_EQ(state.MergeRecordset->AbsolutePosition(), 9);

        // Whatever had the keyboard during the pause, the main window has it now.
        waitFor([&] { return QApplication::activeWindow() == window.get() && QApplication::focusWidget(); }, 3000);
        EXPECT_EQ(QApplication::activeWindow(), window.get())
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "no window");
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no widget has the keyboard";
        EXPECT_EQ(focus->window(), window.get()) << focus->metaObject()->className();
        dialogs.messageAnswers.push_back(platform::Msg::No); // "Are you sure you want to Open a job?"
        typeKey("ctrl+o", Qt::Key_O, Qt::ControlModifier, window.get());
        ASSERT_TRUE(waitFor([&] { return !dialogs.messages.empty(); }, 3000)) << "Ctrl+O did not reach Open Job";
        EXPECT_TRUE(dialogs.lastMessage().startsWith("Are you sure you want to Open a job?"))
            << dialogs.lastMessage().toStdString();
    }
}

// A barcode below the address, made from a column, in a run that pauses before the third envelope: the
// design window, restored by the user during the pause, shows the bars of the record its counter names
// (the one printed next), not those of the record shown before the run.
TEST_F(PrintRunFlowTest, ARestoredDesignShowsTheBarcodeOfTheRecordItsCounterNames)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    ASSERT_TRUE(dir.isValid());
    startOnThePdfPrinter();
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
    const QString csv = dir.filePath("zips.csv");
    ASSERT_TRUE(testsupport::writeAll(csv, "NAME,ZIP\r\nPerson1,11111-1111\r\nPerson2,22222-2222\r\n"
                                           "Person3,33333-3333\r\nPerson4,44444-4444\r\nPerson5,55555-5555\r\n"));
    testsupport::importCsv(*window, dialogs, csv);
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    insertBox({});
    frmDocument* design = window->document();
    const double twip = design->Convert();
    design->setObjectVisible(ControlKind::pBarcode, 0, true);
    design->setGeometry(ControlKind::pBarcode, 0, ObjectRect{0.5, 0.5, 1440 * twip, 288 * twip});
    testsupport::addZipBarcodeBelowBox(state, *window, "ZIP");
    ASSERT_EQ(state.Barcodes[0].TEXT, QStringLiteral("<<ZIP>>"));
    const auto bars = [design] { return barimage::decode(design->pBarcode(0)->image()).letters; };
    const auto barsOf = [&](int record) {
        design->cmdMoveFirst_Click();
        for (int i = 1; i < record; ++i) design->cmdMoveNext_Click();
        return bars();
    };
    const QString third = barsOf(3), first = barsOf(1);
    ASSERT_FALSE(third.isEmpty());
    ASSERT_NE(third, first);

    QString barsInPause, counterInPause;
    ASSERT_TRUE(printPausedBefore("Person3", 1500, 2500, [&] {
        barsInPause = bars();
        counterInPause = design->txtRecNum().trimmed();
    })) << "the run did not pause, or the key did not end the pause";
    EXPECT_EQ(counterInPause.toStdString(), "3 Of 5");
    EXPECT_EQ(barsInPause.toStdString(), third.toStdString());
}

// After a run the design window shows the record the run left: the one after a range that ended before
// the last record, the first one after a reverse range that ended before the first record.
TEST_F(PrintRunFlowTest, AfterARunTheDesignShowsTheRecordTheRunLeft)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    ASSERT_TRUE(dir.isValid());
    startOnThePdfPrinter();
    importNames(10);
    insertBox({});
    frmDocument* design = window->document();
    const struct {
        bool reverse;
        const char* shown;
    } rows[] = {{false, "6 Of 10"}, {true, "2 Of 10"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reverse ? "reverse" : "forward");
        design->cmdMoveFirst_Click();
        print(
            [reverse = row.reverse](frmPrintOptions* o) {
                o->optCont->click();
                o->chkReverse->setChecked(reverse);
            },
            [](frmShowPrinter* d) {
                d->optPages->click();
                d->txtFrom->setText("3");
                d->txtTo->setText("5");
            });
        EXPECT_EQ(design->txtRecNum().trimmed().toStdString(), row.shown);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    }
}

// Minimising and restoring the design window is no activation: the record shown stays.
TEST_F(PrintRunFlowTest, MinimisingAndRestoringTheDesignWindowKeepsTheRecord)
{
    startOnThePdfPrinter();
    importNames(10);
    insertBox({});
    frmDocument* design = window->document();
    design->cmdMoveFirst_Click();
    for (int i = 0; i < 6; ++i) design->cmdMoveNext_Click();
    ASSERT_EQ(design->txtRecNum().trimmed().toStdString(), "7 Of 10");
    const std::pair<const char*, std::function<void()>> restores[] = {
        {"restore", [this] { window->documentSubWindow->showNormal(); }},
        {"maximise", [this] { window->documentSubWindow->showMaximized(); }},
    };
    for (const auto& [name, restore] : restores) {
        SCOPED_TRACE(name);
        window->documentSubWindow->showMinimized();
        QApplication::processEvents();
        restore();
        QApplication::processEvents();
        EXPECT_EQ(design->txtRecNum().trimmed().toStdString(), "7 Of 10");
        EXPECT_EQ(state.MergeRecordset->AbsolutePosition(), 6);
    }
}

} // namespace

namespace {

using testsupport::barsOnPage;

// Insert > Barcode twice: the first set up in its dialog as POSTNET from the ZIP column below the name
// box, the second left as the insert makes it, white, with no barcode font and no text. A mailing of
// both records prints two envelopes with their bars, and Print Current on the second record one; the
// empty barcode prints nothing and stops nothing. A set-up barcode whose font is missing still stops
// the mailing.
TEST_F(PrintRunFlowTest, ABarcodeNotYetSetUpPrintsNothingAndTheMailingGoesOn)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    REQUIRE_ZINT();
    ASSERT_TRUE(dir.isValid());
    startOnThePdfPrinter();
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
    const QString csv = dir.filePath("zips.csv");
    ASSERT_TRUE(testsupport::writeAll(csv, "NAME,ZIP\r\nPerson1,55555-1237\r\nPerson2,12345-6789\r\n"));
    testsupport::importCsv(*window, dialogs, csv);
    ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
    insertBox({});
    frmDocument* design = window->document();
    window->services.commands.value("mnuBarcodes")();
    testsupport::addZipBarcodeBelowBox(state, *window, "ZIP");
    window->services.commands.value("mnuBarcodes")();
    ASSERT_TRUE(design->isObjectVisible(ControlKind::pBarcode, 1));
    ASSERT_EQ(state.Barcodes[1].FONTNAME, QString());
    ASSERT_EQ(state.Barcodes[1].TEXT, QString());
    // The empty one dragged clear of the name box; the first record shown, which sizes the other to its
    // bars.
    const double inches = render::twipsPerUnit(design->ScaleMode()) / 1440.0;
    ObjectRect moved = design->geometry(ControlKind::pBarcode, 1);
    moved.Left = 4 / inches;
    moved.Top = 2 / inches;
    design->setGeometry(ControlKind::pBarcode, 1, moved);
    design->cmdMoveFirst_Click();

    auto boxOf = [&](int i) {
        const ObjectRect g = design->geometry(ControlKind::pBarcode, i);
        return QRectF(g.Left * inches, g.Top * inches, g.Width * inches, g.Height * inches);
    };
    const QRectF setUp = boxOf(0), empty = boxOf(1);
    ASSERT_FALSE(setUp.intersects(empty));
    const QStringList zips = {"555551237", "123456789"};

    const QString folder = dir.filePath("pdf");
    const QString scratch = dir.filePath("band");
    struct Run {
        const char* name;
        std::function<void()> print;
        QStringList records; // the ZIP of each page
    };
    const Run runs[] = {
        {"mailing", [this] { print([](frmPrintOptions* o) { o->optCont->click(); }, [](frmShowPrinter* d) { d->optAll->click(); }); },
         zips},
        {"print current",
         [design] {
             design->cmdMoveFirst_Click();
             design->cmdMoveNext_Click();
             design->printCurrentRecord->click();
         },
         {zips[1]}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        dialogs.messages.clear();
        const QStringList before = pdfsIn(folder);
        run.print();
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
        const QString pdf = newPdf(folder, before, 5000);
        ASSERT_FALSE(pdf.isEmpty()) << "nothing printed";
        ASSERT_EQ(pdfread::pageSizes(pdf).size(), size_t(run.records.size()));
        for (int page = 1; page <= run.records.size(); ++page) {
            SCOPED_TRACE(page);
            EXPECT_EQ(barsOnPage(pdf, page, setUp, scratch), zint::encodeOne(zint::Postnet, run.records[page - 1]));
            EXPECT_EQ(barsOnPage(pdf, page, empty, scratch), QString());
        }
    }

    // A set-up barcode whose font this machine does not have, as a job made elsewhere brings it: the
    // mailing is refused at its first envelope, the message naming the font, and nothing is printed.
    state.Barcodes[0].FONTNAME = QStringLiteral("StrovixUSPSxl");
    design->displayDocument();
    dialogs.messages.clear();
    const QStringList before = pdfsIn(folder);
    runs[0].print();
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(dialogs.messages[0].text.toStdString(),
              "Error: Unable to locate installed Barcode fonts: StrovixUSPSxl\r\nError Number:53");
    EXPECT_EQ(pdfsIn(folder), before);
}

// Lines whose later units follow the part an earlier unit turned to: right then centre is one
// right-aligned run, centre then left one centred run, a left unit after a right one joins the right;
// left, centre and right in that order stay apart. The template view, the record view and the printed
// record show the same runs at the same places: the PDF's words against the box's edges and centre,
// the screen's ink against the PDF's words.
struct JustifiedLine {
    const char* name;
    std::vector<std::pair<QString, int>> units; // text, justification
    std::vector<std::pair<QString, char>> runs; // each run's text and where it stands: 'L', 'R' or 'C'
};

void PrintTo(const JustifiedLine& c, std::ostream* os) { *os << c.name; }

// Columns of ink in `image` grouped into runs: columns closer than `gap` pixels belong to one run.
std::vector<std::pair<int, int>> inkRuns(const QImage& image, int gap)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y) ink = qGray(image.pixel(x, y)) < 128;
        if (!ink) continue;
        if (!runs.empty() && x - runs.back().second <= gap) runs.back().second = x;
        else runs.push_back({x, x});
    }
    return runs;
}

struct JustifiedLineFlow : PrintRunFlowTest, ::testing::WithParamInterface<JustifiedLine> {};

TEST_P(JustifiedLineFlow, TheTemplateTheRecordAndThePaperShowOneLayout)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    const JustifiedLine& c = GetParam();
    ASSERT_TRUE(dir.isValid());
    startOnThePdfPrinter();
    importNames(1);
    insertBox("x");
    frmDocument* design = window->document();
    std::vector<TextUnit> units;
    for (const auto& [text, justification] : c.units) units.push_back(doctest::unit(text, 0, justification, "DejaVu Sans", 12));
    units.push_back(doctest::unit("\r\n", 2, 0, "DejaVu Sans", 12));
    state.TextBoxes[0].Units = units;
    // The box from 1 in to 5 in across, its centre at 3 in.
    const double inches = render::twipsPerUnit(design->ScaleMode()) / 1440.0;
    design->setGeometry(ControlKind::rtBox, 0, ObjectRect{1 / inches, 1 / inches, 4 / inches, 0.5 / inches});
    const double left = 72, right = 5 * 72, centre = 3 * 72; // points

    // The record on paper: one word per run, at the box's left, right or centre.
    design->cmdMoveFirst_Click();
    const QStringList before = pdfsIn(dir.filePath("pdf"));
    design->printCurrentRecord->click();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    const QString pdf = newPdf(dir.filePath("pdf"), before, 5000);
    ASSERT_FALSE(pdf.isEmpty());
    std::vector<pdfread::Word> words = pdfread::words(pdf);
    std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.xMin < b.xMin; });
    QStringList texts;
    for (const auto& word : words) texts << word.text;
    QStringList expected;
    for (const auto& run : c.runs) expected << run.first;
    ASSERT_EQ(texts, expected);
    for (size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(words[i].text.toStdString());
        const double at = c.runs[i].second == 'L' ? words[i].xMin
                          : c.runs[i].second == 'R' ? words[i].xMax
                                                    : (words[i].xMin + words[i].xMax) / 2;
        EXPECT_NEAR(at, c.runs[i].second == 'L' ? left : c.runs[i].second == 'R' ? right : centre, 1.0);
    }

    // The same runs on the screen, where the paper has them: the record view draws the paper's layout
    // (to a pixel or two of ink bearing), the template view places the runs with blanks (to a blank).
    const double pixelsPerPoint = design->dpi() / 72.0;
    const auto screenRuns = [&](const char* view, double tolerance) {
        SCOPED_TRACE(view);
        const QImage box = design->rtBox(0)->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto runs = inkRuns(box, int(std::ceil(pixelsPerPoint * 3)));
        ASSERT_EQ(runs.size(), words.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(words[i].text.toStdString());
            EXPECT_NEAR(runs[i].first, (words[i].xMin - left) * pixelsPerPoint, tolerance);
            EXPECT_NEAR(runs[i].second + 1, (words[i].xMax - left) * pixelsPerPoint, tolerance);
        }
    };
    ASSERT_TRUE(design->rtBox(0)->showsFace());
    screenRuns("record view", 3);
    design->templateSelected();
    ASSERT_FALSE(design->rtBox(0)->showsFace());
    screenRuns("template view", 3 + 4 * pixelsPerPoint); // a blank of 12-point DejaVu Sans is about 4 points
}

INSTANTIATE_TEST_SUITE_P(
    Lines, JustifiedLineFlow,
    ::testing::Values(JustifiedLine{"RightThenCentre", {{"Ra", 1}, {"Cb", 2}}, {{"RaCb", 'R'}}},
                      JustifiedLine{"CentreThenLeft", {{"Ca", 2}, {"Lb", 0}}, {{"CaLb", 'C'}}},
                      JustifiedLine{"LeftRightLeft", {{"La", 0}, {"Rb", 1}, {"Lc", 0}}, {{"La", 'L'}, {"RbLc", 'R'}}},
                      JustifiedLine{"LeftCentreRight", {{"La", 0}, {"Cb", 2}, {"Rc", 1}}, {{"La", 'L'}, {"Cb", 'C'}, {"Rc", 'R'}}}),
    [](const ::testing::TestParamInfo<JustifiedLine>& info) { return std::string(info.param.name); });

} // namespace
