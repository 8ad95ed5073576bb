// Prints PAGES #10 envelopes through the printer target onto the PDF printer in one document: three
// 8-point lines, four 12-point lines, a box and a digit line in a second font on each page.
//   bench_printer_device OUT_FOLDER [PAGES]
#include "platform/PrinterCatalog.h"
#include "render/PrinterTarget.h"
#include "render/RenderUnits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <sys/resource.h>

// Drives the printer target directly, with no job, document window or data source, so the time is
// that of text, line and page output alone. The device gets its file name, paper and orientation
// first, and the target is then built on it and switched to inches. Every page sets its fonts and
// positions afresh and ends with NewPage; one EndDoc finishes the document. Only then are the
// time, the peak memory and the written file read.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_printer_device OUT_FOLDER [PAGES]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int pages = argc > 2 ? std::atoi(argv[2]) : 10000;
    platform::PrinterCatalog catalog(platform::PrinterSystemList{}, folder);
    platform::PrinterDevice& device = *catalog.current();
    device.setPdfBaseName(QStringLiteral("bench"));
    device.setPaperSize(20);
    device.setOrientation(2);
    PrinterTarget t(device);
    t.setScaleMode(render::Inches);

    QElapsedTimer timer;
    timer.start();
    for (int page = 0; page < pages; ++page) {
        t.setFontName(QStringLiteral("Liberation Sans"));
        t.setFontSize(8);
        // Y is set once for a block and Print moves it down a line each time, so the loop only has
        // to put X back to the left edge.
        t.setCurrentY(0.3);
        for (int i = 0; i < 3; ++i) {
            t.setCurrentX(0.3);
            t.Print(QStringLiteral("Return address line %1").arg(i + 1));
        }
        t.setFontSize(12);
        t.setCurrentY(1.8);
        // The page number in the name and the last digit below vary the text, so pages are not all
        // identical.
        const QString lines[] = {QStringLiteral("Alice Smith %1").arg(page), QStringLiteral("Acme Ltd"),
                                 QStringLiteral("12 Main Street"), QStringLiteral("Springfield IL 62701")};
        for (const QString& line : lines) {
            t.setCurrentX(3.5);
            t.Print(line);
        }
        t.setDrawWidth(8);
        t.Line(7.5, 0.3, 9.2, 1.3, Qt::black, true);
        t.setFontName(QStringLiteral("Liberation Mono"));
        t.setFontSize(10);
        t.setCurrentX(3.5);
        t.setCurrentY(3.0);
        t.Print(QStringLiteral("627011234%1").arg(page % 10));
        t.NewPage();
    }
    // Inside the timed part, so finishing the PDF counts towards the seconds.
    t.EndDoc();
    const double seconds = timer.elapsed() / 1000.0;
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // value(0) gives an empty string when no file was written, where plain indexing would be out
    // of range.
    const QString file = device.writtenFiles().value(0);
    std::printf("pages %d, %.2f s, peak RSS %.1f MB, file %s (%.1f MB)\n", pages, seconds, usage.ru_maxrss / 1024.0,
                qPrintable(file), QFileInfo(file).size() / 1048576.0);
    return 0;
}
