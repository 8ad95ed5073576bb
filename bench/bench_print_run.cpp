// The print run's engine over a generated mailing on the PDF printer: records, pages, seconds from the
// engine's start to the PDF closed, the RSS once the source is open and the peak RSS.
#include "platform/Clock.h"
#include "platform/PrinterCatalog.h"
#include "printing/PrintRun.h"
#include "foundation/modMorvelantSettings.h"
#include "printing/RecordPrinter.h"
#include "render/PrinterTarget.h"
#include "tests/common/FakeWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace {

TextUnit makeUnit(const QString& text, int type, int justification = 0, int size = 10)
{
    TextUnit u;
    u.TEXT = text;
    u.TYPE = static_cast<int16_t>(type);
    u.JUSTIFICATION = static_cast<int16_t>(justification);
    u.FONTNAME = QStringLiteral("Liberation Sans");
    u.FONTSIZE = size;
    return u;
}

long procKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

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
    QDir().mkpath(csvFolder);
    {
        QFile csv(csvFolder + QStringLiteral("/mailing.csv"));
        if (!csv.open(QIODevice::WriteOnly)) return 1;
        csv.write("Name,Street,City,Zip\r\n");
        for (int i = 0; i < count; ++i)
            csv.write(QStringLiteral("Customer %1,%2 Main Street,Springfield,%3\r\n")
                          .arg(i)
                          .arg(i + 1)
                          .arg(100000000 + i)
                          .toLatin1());
    }

    fakes::FakeDesignWindow canvas; // the design window's geometry, in inches
    AppState state;
    state.designWindow = &canvas;
    auto db = engine::OpenDatabase(csvFolder, false, true, QStringLiteral("Text;HDR=yes;"));
    state.MergeRecordset = db->OpenRecordset(QStringLiteral("mailing#csv"));
    state.RecordsetOpen = true;
    const long openRssKb = procKb("VmRSS:");

    const TextUnit nl8 = makeUnit(QStringLiteral("\r\n"), 2, 0, 8), nl12 = makeUnit(QStringLiteral("\r\n"), 2, 0, 12);
    state.TextBoxes[0].Units = std::vector<TextUnit>{
        makeUnit(QStringLiteral("Quorvane Mail Room"), 0, 0, 8), nl8, makeUnit(QStringLiteral("1 Dock Road"), 0, 0, 8),
        nl8, makeUnit(QStringLiteral("Harbourtown, ST 01234"), 0, 0, 8), nl8};
    state.TextBoxes[1].Units = std::vector<TextUnit>{
        makeUnit(QStringLiteral("<<Name>>"), 1, 0, 12), nl12, makeUnit(QStringLiteral("<<Street>>"), 1, 0, 12), nl12,
        makeUnit(QStringLiteral("<<City>>"), 1, 0, 12), makeUnit(QStringLiteral(" "), 3, 0, 12),
        makeUnit(QStringLiteral("<<Zip>>"), 1, 0, 12), nl12, makeUnit(QStringLiteral("USA"), 0, 0, 12), nl12};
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

    platform::PrinterCatalog catalog(platform::PrinterSystemList{}, out);
    platform::PrinterDevice* device = catalog.current();
    device->setPdfBaseName(QStringLiteral("bench"));
    device->setPaperSize(20);
    device->setOrientation(2);
    PrinterTarget target(*device);
    platform::SystemClock clock;
    printing::RecordPrinter printer(state, clock);
    printer.setTarget(&target);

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
                request.LastRecord, pages, seconds, openRssKb / 1024.0, procKb("VmHWM:") / 1024.0,
                files.isEmpty() ? "no PDF" : qPrintable(files.back()));
    return files.isEmpty() ? 1 : 0;
}
