// The print run's engine over a generated mailing on the PDF printer: records, pages, seconds from the
// engine's start to the PDF closed, the RSS once the source is open and the peak RSS.
#include "platform/Clock.h"
#include "platform/PrinterCatalog.h"
#include "printing/PrintRun.h"
#include "foundation/modMorvelantSettings.h"
#include "printing/RecordPrinter.h"
#include "render/PrinterTarget.h"
#include "render/RenderUnits.h"
#include "render/RotatedText.h"
#include "bench/PrintBenchMailing.h"
#include "tests/common/FakeWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER [RECORDS] [objects]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    // "objects": the design also carries a picture and a rotated text on every envelope.
    const bool objects = argc > 3 && QByteArray(argv[3]) == "objects";
    QDir().mkpath(out);

    // The mailing.
    const QString csvFolder = out + QStringLiteral("/source");
    if (!printbench::writeMailing(csvFolder, count)) return 1;

    fakes::FakeDesignWindow canvas; // the design window's geometry, in inches
    AppState state;
    state.designWindow = &canvas;
    auto db = engine::OpenDatabase(csvFolder, false, true, QStringLiteral("Text;HDR=yes;"));
    state.MergeRecordset = db->OpenRecordset(QStringLiteral("mailing#csv"));
    state.RecordsetOpen = true;
    const long openRssKb = printbench::procKb("VmRSS:");

    printbench::setAddressBoxes(state);
    state.Barcodes[0].TEXT = QStringLiteral("<<Zip>>");
    state.Barcodes[0].CALCHECKDIGIT = true;
    canvas.barcodeFonts[0] = {QStringLiteral("USPSPostnet"), 16};
    auto place = [&](ControlKind kind, int i, ObjectRect r) {
        canvas.geometries[fakes::FakeDesignWindow::key(kind, i)] = r;
        canvas.visibility[fakes::FakeDesignWindow::key(kind, i)] = true;
    };
    place(ControlKind::rtBox, 0, {0.25, 0.25, 3, 0.6});
    place(ControlKind::rtBox, 1, {3.5, 1.75, 4, 1});
    place(ControlKind::pBarcode, 0, {3.5, 3.3, 4, 0.3});

    if (objects) {
        QImage logo(600, 300, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        canvas.pictures[0] = QStringLiteral("logo.png");
        canvas.pictureImages[0] = logo;
        place(ControlKind::pbGraphic, 0, {0.25, 1.0, 1.0, 0.5});
        state.RotateTexts[0].TEXT = QStringLiteral("Fragile - Handle with care");
        state.RotateTexts[0].ANGLE = 30;
        state.RotateTexts[0].FONTNAME = QStringLiteral("Liberation Serif");
        state.RotateTexts[0].FONTSIZE = 20;
        place(ControlKind::pbRotateText, 0, {5.5, 0.25, 2.6, 1.6});
    }

    platform::PrinterCatalog catalog(platform::PrinterSystemList{}, out);
    platform::PrinterDevice* device = catalog.current();
    device->setPdfBaseName(QStringLiteral("bench"));
    device->setPaperSize(20);
    device->setOrientation(2);
    PrinterTarget target(*device);
    platform::SystemClock clock;
    printing::RecordPrinter printer(state, clock);
    printer.setTarget(&target);
    if (objects)
        printer.renderers.rotatedText = [&state](IDrawingTarget& page, int index, const ObjectRect& box) {
            render::PrintRotatedText(state.RotateTexts.at(index), page, box, render::Inches);
        };

    // The engine as a user's Print runs it: all records, one copy, no pauses or purge, one document.
    Settings(state.registry).SaveDocPerPage(false);
    state.DocumentState.PaperSize = 20;
    state.DocumentState.Orientation = 2;
    int pages = 0;
    printing::RunWindows windows;
    windows.setPageText = [&pages](const QString&) { ++pages; };
    printing::PrintRun run(state, printer, clock, windows);
    PrintRunRequest request;
    request.FirstRecord = 1;
    request.LastRecord = state.MergeRecordset->RecordCount();
    QElapsedTimer timer;
    timer.start();
    run.setPrinterOptions(request);
    const double seconds = timer.elapsed() / 1000.0;
    const QStringList files = device->writtenFiles();
    std::printf("records %d, pages %d, %.2f s, RSS after opening %.1f MB, peak RSS %.1f MB (%s)\n",
                request.LastRecord, pages, seconds, openRssKb / 1024.0, printbench::procKb("VmHWM:") / 1024.0,
                files.isEmpty() ? "no PDF" : qPrintable(files.back()));
    return files.isEmpty() ? 1 : 0;
}
