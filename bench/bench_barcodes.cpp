// Postal barcodes at mailing scale: encoding 100,000 random Intelligent Mail inputs, then printing
// 10,000 POSTNET and 10,000 Intelligent Mail barcodes, 20 to a page, through the PDF printer. Reports
// the times and the peak memory after each print run (it must not grow with the number printed).
//
//   build/bench/bench_barcodes [count]
#include "document/BarcodeText.h"
#include "document/IntelligentMail.h"
#include "objects/modInstallFont.h"
#include "platform/PrinterCatalog.h"
#include "render/BarcodeRenderer.h"
#include "render/PrinterTarget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/resource.h>

namespace {

// On Linux ru_maxrss is in kilobytes and is a high-water mark for the whole process. It cannot
// fall, so the figure after the second print run also covers the first.
long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Digits stay text, so leading zeros survive; n = 0 gives an empty string.
QString digits(std::mt19937& rng, int n)
{
    static std::uniform_int_distribution<int> d(0, 9);
    QString s;
    for (int i = 0; i < n; ++i) s += QChar('0' + d(rng));
    return s;
}

QString tracking(std::mt19937& rng)
{
    QString t = digits(rng, 20);
    // The second digit of an Intelligent Mail tracking code may only be 0 to 4, so the random one
    // is replaced.
    t[1] = QChar('0' + int(rng() % 5));
    return t;
}

// Prints `count` barcodes of `font`, 20 to a page (two columns of ten); the seconds it took.
double printRun(platform::PrinterCatalog& catalog, const QString& font, int size, int count, std::mt19937& rng,
                bool imb, const QString& base)
{
    platform::PrinterDevice* device = catalog.current();
    device->setPdfBaseName(base);
    PrinterTarget printer(*device);
    printer.setScaleMode(5); // inches
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        // The page breaks fall before barcodes 20, 40 and so on; the test on i keeps a blank page
        // from coming first.
        if (i > 0 && i % 20 == 0) printer.NewPage();
        const int slot = i % 20;
        // Slots fill the left column, then the right: slot 13 is column 1, row 3, at x = 4.3 and y
        // = 3.2 inches.
        printer.setCurrentX(0.5 + (slot / 10) * 3.8);
        printer.setCurrentY(0.5 + (slot % 10) * 0.9);
        QString text;
        if (imb) {
            // 20 tracking digits and 11 routing digits, 31 in all.
            text = tracking(rng) + digits(rng, 11);
        } else {
            const QString zip = digits(rng, 9);
            // The nine digits and their check digit stand between a start and a stop character.
            text = QLatin1Char('!') + zip + CalcCheckDigit(zip) + QLatin1Char('|');
        }
        RenderBarcode(printer, font, size, text);
    }
    // Ends the document inside the timed part, so finishing the PDF counts too.
    printer.EndDoc();
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
    // The fixed seed gives the same inputs on each run, which keeps the timings comparable.
    std::mt19937 rng(4711);

    const int encodes = 100000;
    std::vector<std::pair<QString, QString>> inputs;
    inputs.reserve(encodes);
    const int routing[] = {0, 5, 9, 11};
    // Cycles through the four routing lengths, 25,000 inputs of each, built before the timer
    // starts.
    for (int i = 0; i < encodes; ++i) inputs.emplace_back(tracking(rng), digits(rng, routing[i % 4]));
    QElapsedTimer timer;
    timer.start();
    qsizetype letters = 0;
    // Summing the sizes uses the results, so the encoding cannot be dropped as dead work.
    for (const auto& [t, r] : inputs) letters += EncodeIntelligentMail(t, r).size();
    const double encodeSeconds = timer.elapsed() / 1000.0;
    std::printf("encode %d Intelligent Mail inputs: %.3f s (%lld bars)\n", encodes, encodeSeconds,
                static_cast<long long>(letters));

    QTemporaryDir dir;
    // With an empty system printer list, the output goes to PDF files in the scratch folder, which
    // is removed at the end.
    platform::PrinterCatalog catalog(platform::PrinterSystemList{}, dir.filePath(QStringLiteral("pdf")));
    const double postnet = printRun(catalog, QStringLiteral("StrovixUSPSsm"), 12, count, rng, false, "postnet");
    std::printf("print %d POSTNET barcodes, 20 a page: %.2f s, peak %ld MB\n", count, postnet, peakKb() / 1024);
    const double imb = printRun(catalog, QStringLiteral("USPSIMBStandard"), 16, count, rng, true, "imb");
    std::printf("print %d Intelligent Mail barcodes, 20 a page: %.2f s, peak %ld MB\n", count, imb, peakKb() / 1024);
    for (const QString& f : QDir(dir.filePath(QStringLiteral("pdf"))).entryList(QDir::Files))
        std::printf("  %s: %lld KB\n", qPrintable(f), QFileInfo(dir.filePath("pdf/" + f)).size() / 1024);
    return 0;
}
