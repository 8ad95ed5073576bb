// The print run as a user's Print runs it, over a job opened by the program's job loader.
//
//   bench_print_run --make-job DIR RECORDS [objects]
//                                            writes DIR/bench.mvl and its mailing DIR/mailing.csv;
//                                            "objects" adds a picture and a rotated text to the envelope
//   bench_print_run JOB.mvl OUT_FOLDER       prints every record of the job on the PDF printer
//
// The run: the real main window and wiring (offscreen, a temporary settings folder), the PDF printer
// current with OUT_FOLDER as its folder, the engine called directly in mode 201 over all records, one
// copy, no pauses or purge, one document, with the monitor shown. One line: records, pages, seconds
// from the engine's start to the PDF closed, the RSS once the job and its source are open, the peak RSS.
#include "bench/PrintBenchMailing.h"
#include "designer/AppWiring.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "datasources/modSchema.h"
#include "document/modJobs.h"
#include "foundation/modMorvelantSettings.h"
#include "objects/modInstallFont.h"
#include "platform/PrinterCatalog.h"
#include "platform/UserDialogs.h"
#include "printing/frmPrintMonitor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The program as main() puts it together, printing on a catalog whose PDF printer writes to pdfFolder.
struct Program {
    platform::FakeUserDialogs dialogs; // a message ends up in the output instead of a window no one answers
    AppState state;
    platform::PrinterCatalog catalog;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;

    explicit Program(const QString& pdfFolder) : catalog(platform::PrinterSystemList{}, pdfFolder)
    {
        state.dialogs = &dialogs;
        window = std::make_unique<frmMorvelant>(state);
        wiring = std::make_unique<AppWiring>(state, *window, &catalog);
        window->MDIForm_Load();
        window->show();
        // A fresh settings folder has no printer definition yet; the program says so and goes on.
        dialogs.messages.clear();
    }
    ~Program()
    {
        wiring.reset();
        window.reset();
    }
    // Prints and forgets what the program said since the last call; true when it said anything.
    bool said(const char* when)
    {
        for (const auto& m : dialogs.messages) std::fprintf(stderr, "%s: %s\n", when, qPrintable(m.text));
        const bool any = !dialogs.messages.empty();
        dialogs.messages.clear();
        return any;
    }
};

bool barcodeFontsPresent()
{
    return QFontDatabase::families().contains(QStringLiteral("StrovixUSPSmed"));
}

void writeMailing(const QString& path, int records)
{
    QFile csv(path);
    if (!csv.open(QIODevice::WriteOnly)) return;
    csv.write("Name,Company,Street,City,State,Zip4,DP\r\n");
    for (int i = 0; i < records; ++i)
        csv.write(QStringLiteral("Customer %1,Firm %2,%3 Main Street,Springfield,IL,%4-%5,%6\r\n")
                      .arg(i + 1)
                      .arg(i % 97)
                      .arg(i + 1)
                      .arg(10000 + i % 89999, 5, 10, QLatin1Char('0'))
                      .arg(i % 10000, 4, 10, QLatin1Char('0'))
                      .arg(i % 100, 2, 10, QLatin1Char('0'))
                      .toLatin1());
}

int makeJob(const QString& dir, int records, bool objects)
{
    if (!barcodeFontsPresent()) {
        std::fprintf(stderr, "the barcode fonts are not in %s; build the project first\n", MORVELANT_FONTS_DIR);
        return 1;
    }
    QDir().mkpath(dir);
    QString csv = QDir(dir).filePath(QStringLiteral("mailing.csv"));
    writeMailing(csv, records);
    Program p(dir);
    // File > Import Database with the CSV layout and a header row, as the text-format dialog hands it.
    p.dialogs.fileAnswers.push_back(platform::FileChoice{csv, 1});
    p.window->services.DoSelect = [&p](const QString& fileName, const QString& folder, bool& header) {
        header = true;
        p.state.SchemaRecord.DELIMITTYPE = 4;
        return !modSchema::WriteCSVSchema(p.state, fileName, folder, true);
    };
    QString chosen;
    const bool imported = p.window->openDB(chosen, p.state.DocumentState.HeaderRow);
    p.said("import");
    if (!imported || !p.state.MergeRecordset) return 1;
    p.state.DocumentState.HeaderRow = true;

    // A #10 envelope (9.5 x 4.125 in), landscape.
    auto& ds = p.state.DocumentState;
    ds.PaperSize = 20;
    ds.Orientation = 2;
    ds.PaperWidth = 13680;
    ds.PaperHeight = 5940;
    // The job keeps the printer's page; the PDF printer takes the envelope.
    platform::PrinterDevice* printer = p.catalog.current();
    printer->setPaperSize(20);
    printer->setOrientation(2);
    frmDocument* doc = p.window->document();
    const double inch = 1440 * doc->Convert();
    auto place = [&](ControlKind kind, int i, double left, double top, double width, double height) {
        doc->setObjectVisible(kind, i, true);
        doc->setGeometry(kind, i, ObjectRect{left * inch, top * inch, width * inch, height * inch});
    };
    // The return address: three lines of fixed text; the merged address: name, company, street, and
    // city with state and ZIP+4.
    using printbench::makeUnit;
    const TextUnit nl8 = makeUnit(QStringLiteral("\r\n"), 2, 0, 8), nl12 = makeUnit(QStringLiteral("\r\n"), 2, 0, 12);
    p.state.TextBoxes[0].Units = std::vector<TextUnit>{
        makeUnit(QStringLiteral("Quorvane Mail Room"), 0, 0, 8), nl8, makeUnit(QStringLiteral("1 Dock Road"), 0, 0, 8),
        nl8, makeUnit(QStringLiteral("Harbourtown, ST 01234"), 0, 0, 8)};
    p.state.TextBoxes[1].Units = std::vector<TextUnit>{
        makeUnit(QStringLiteral("<<Name>>"), 1, 0, 12), nl12, makeUnit(QStringLiteral("<<Company>>"), 1, 0, 12), nl12,
        makeUnit(QStringLiteral("<<Street>>"), 1, 0, 12), nl12, makeUnit(QStringLiteral("<<City>>"), 1, 0, 12),
        makeUnit(QStringLiteral(","), 0, 0, 12), makeUnit(QStringLiteral(" "), 3, 0, 12),
        makeUnit(QStringLiteral("<<State>>"), 1, 0, 12), makeUnit(QStringLiteral(" "), 3, 0, 12),
        makeUnit(QStringLiteral("<<Zip4>>"), 1, 0, 12)};
    place(ControlKind::rtBox, 0, 0.25, 0.25, 3, 0.6);
    place(ControlKind::rtBox, 1, 3.5, 1.6, 4.5, 1);
    // POSTNET from the ZIP+4 and the delivery point, with its check digit, below the address.
    BarcodeRecord& bar = p.state.Barcodes[0];
    bar.TEXT = QStringLiteral("<<Zip4>><<DP>>");
    bar.FONTNAME = QStringLiteral("StrovixUSPSmed");
    bar.FONTSIZE = 12;
    bar.CALCHECKDIGIT = true;
    bar.POSITION = 2;
    bar.TEXTBOXINDEX = 1;
    p.state.BarcodeActive[0] = true;
    place(ControlKind::pBarcode, 0, 3.5, 2.65, 4.5, 0.3);

    if (objects) {
        QImage logo(600, 300, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        const QString logoFile = QDir(dir).filePath(QStringLiteral("logo.png"));
        if (!logo.save(logoFile) || !doc->loadPicture(0, logoFile)) return 1;
        p.state.GraphicFiles[0] = logoFile;
        place(ControlKind::pbGraphic, 0, 0.25, 1.0, 1.0, 0.5);
        RotateTextRecord& rotated = p.state.RotateTexts[0];
        rotated.TEXT = QStringLiteral("Fragile - Handle with care");
        rotated.ANGLE = 30;
        rotated.FONTNAME = QStringLiteral("Liberation Serif");
        rotated.FONTSIZE = 20;
        place(ControlKind::pbRotateText, 0, 5.5, 0.25, 2.6, 1.6);
    }

    const QString job = QDir(dir).filePath(QStringLiteral("bench.mvl"));
    const bool saved = modJobs::SaveJob(p.state, job, p.wiring->jobServices());
    p.said("save");
    if (!saved) return 1;
    std::printf("%s: %d records in %s\n", qPrintable(job), records, qPrintable(csv));
    return 0;
}

int printJob(const QString& job, const QString& out)
{
    if (!barcodeFontsPresent()) {
        std::fprintf(stderr, "the barcode fonts are not in %s; build the project first\n", MORVELANT_FONTS_DIR);
        return 1;
    }
    QDir().mkpath(out);
    Program p(out);
    const bool opened = p.window->openJobFile(job);
    p.said("open"); // a job made on another machine may name a printer definition this one lacks
    if (!opened || !p.state.MergeRecordset) {
        std::fprintf(stderr, "%s did not open with its records\n", qPrintable(job));
        return 1;
    }
    const long openRssKb = printbench::procKb("VmRSS:");
    p.catalog.select(platform::PrinterCatalog::pdfPrinterName());
    Settings(p.state.registry).SaveDocPerPage(false);

    PrintRunRequest request;
    request.PrintMode = 201;
    request.Copies = 1;
    request.FirstRecord = 1;
    request.LastRecord = p.state.MergeRecordset->RecordCount();
    QElapsedTimer timer;
    timer.start();
    p.state.printing->setPrinterOptions(request);
    const double seconds = timer.elapsed() / 1000.0;
    const QStringList files = p.catalog.current()->writtenFiles();
    const QString label = p.wiring->printMonitor().lblPageNumber->text();
    std::printf("records %d, pages %s, %.2f s, RSS after opening %.1f MB, peak RSS %.1f MB (%s)\n",
                request.LastRecord, qPrintable(label.section(QLatin1Char(':'), 1).trimmed()), seconds,
                openRssKb / 1024.0, printbench::procKb("VmHWM:") / 1024.0,
                files.isEmpty() ? "no PDF" : qPrintable(files.back()));
    const bool failed = p.said("print"); // the run reports every failure
    return files.isEmpty() || failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings; // the user's own settings are never touched
    qputenv("MORVELANT_REGISTRY_DIR", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
    if ((argc == 4 || argc == 5) && qstrcmp(argv[1], "--make-job") == 0)
        return makeJob(QString::fromLocal8Bit(argv[2]), std::max(1, std::atoi(argv[3])),
                       argc == 5 && qstrcmp(argv[4], "objects") == 0);
    if (argc == 3) return printJob(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr, "usage: %s JOB.mvl OUT_FOLDER\n       %s --make-job DIR RECORDS [objects]\n", argv[0], argv[0]);
    return 2;
}
