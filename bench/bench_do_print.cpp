// Printing a mailing onto the PDF printer, one envelope per record in one document: a #10 design with a
// three-line return address, a four-line merged address and a merged POSTNET barcode, over a generated
// CSV file read through the engine. Reports records, pages, seconds and peak memory.
//
//   build/bench/bench_do_print OUT_FOLDER [RECORDS]
#include "foundation/Errors.h"
#include "objects/modInstallFont.h"
#include "platform/Clock.h"
#include "platform/PrinterCatalog.h"
#include "printing/RecordPrinter.h"
#include "render/PrinterTarget.h"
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
        std::fprintf(stderr, "usage: %s OUT_FOLDER [RECORDS]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    QDir().mkpath(out);

    // The mailing.
    const QString csvFolder = out + QStringLiteral("/source");
    if (!printbench::writeMailing(csvFolder, count)) return 1;

    fakes::FakeDesignWindow canvas; // the design window's geometry, in inches
    AppState state;
    state.designWindow = &canvas;
    auto db = engine::OpenDatabase(csvFolder, false, true, QStringLiteral("Text;HDR=yes;"));
    state.MergeRecordset = db->OpenRecordset(QStringLiteral("mailing#csv"));

    printbench::setAddressBoxes(state);
    state.Barcodes[0].TEXT = QStringLiteral("<<Zip>>");
    state.Barcodes[0].CALCHECKDIGIT = true;
    state.Barcodes[0].FONTNAME = QStringLiteral("StrovixUSPSsm");
    // The program's own POSTNET face, loaded as the program's start does: the barcode prints as bars.
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
    canvas.barcodeFonts[0] = {QStringLiteral("StrovixUSPSsm"), 12};
    auto place = [&](ControlKind kind, int i, ObjectRect r) {
        canvas.geometries[fakes::FakeDesignWindow::key(kind, i)] = r;
        canvas.visibility[fakes::FakeDesignWindow::key(kind, i)] = true;
    };
    place(ControlKind::rtBox, 0, {0.25, 0.25, 3, 0.6});
    place(ControlKind::rtBox, 1, {3.5, 1.75, 4, 1});
    place(ControlKind::pBarcode, 0, {3.5, 3.3, 4, 0.3});

    platform::PrinterCatalog catalog(platform::PrinterSystemList{}, out);
    platform::PrinterDevice* device = catalog.current();
    device->setPdfBaseName(QStringLiteral("bench"));
    device->setPaperSize(20);
    device->setOrientation(2);
    PrinterTarget target(*device);
    platform::SystemClock clock;
    printing::RecordPrinter printer(state, clock);
    printer.setTarget(&target);

    QElapsedTimer timer;
    timer.start();
    printer.SortByTop();
    int records = 0;
    qint16 mode = 201;
    try {
        for (state.MergeRecordset->MoveFirst(); !state.MergeRecordset->EOF(); state.MergeRecordset->MoveNext()) {
            if (records > 0) target.NewPage();
            printer.DoPrint(mode);
            ++records;
        }
        target.EndDoc();
    } catch (const VbError& e) {
        std::fprintf(stderr, "record %d: error %d: %s\n", records + 1, e.Number, qPrintable(e.Description));
        target.KillDoc();
        return 1;
    }
    const double seconds = timer.elapsed() / 1000.0;
    const QStringList files = device->writtenFiles();
    const qint64 size = files.isEmpty() ? 0 : QFileInfo(files.back()).size();
    std::printf("records %d, pages %d, %.2f s, peak RSS %.1f MB, PDF %.1f MB (%s)\n", records, records, seconds,
                printbench::procKb("VmHWM:") / 1024.0, size / 1048576.0, files.isEmpty() ? "none" : qPrintable(files.back()));
    return 0;
}
