// Prints a mailing of envelopes, each with a permit and an indicia, through the PDF printer, with the
// forms database the build writes. Reports seconds, peak memory (after the first tenth and at the end,
// to show it stays flat), the PDF's size, and how often the database was read and the picture decoded.
//   bench_imprints [envelopes] [data folder]
#include "document/IndiciaForms.h"
#include "platform/PrinterCatalog.h"
#include "render/IndiciaRenderer.h"
#include "render/PermitRenderer.h"
#include "render/PrinterTarget.h"
#include "render/RenderUnits.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Reads the kernel's high-water mark for resident memory, in kB. The mark does not drop when
// memory is freed, so two close readings mean the pages between them needed little extra at the
// peak. Gives -1 when the status file can't be opened or has no such line.
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The label is six characters long, so mid(6) leaves the padded number and its unit: "VmHWM:
    // 51234 kB" gives 51234.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A design box in inches measuring with the screen's metrics, as the canvas does.
class Box : public DrawingTargetBase {
public:
    // Sizes are kept in twips, 1440 to the inch: the 1.6 inch wide permit box becomes 2304.
    Box(double w, double h) : m_size(w * 1440, h * 1440)
    {
        setScaleMode(render::Inches);
        setFontName(QStringLiteral("Liberation Sans"));
        setFontSize(9);
    }
    void Cls() override {}
    // There is no surface behind the box; it serves for measuring only.
    QPainter* beginPainting() override { return nullptr; }
    void endPainting() override {}
    // At 96 dpi one pixel is 15 twips. Keep this in step with fontDpi(), or text and box sizes
    // would disagree.
    double pixelsPerTwip() const override { return 96.0 / 1440; }
    QSizeF sizeTwips() const override { return m_size; }

protected:
    double fontDpi() const override { return 96; }

private:
    QSizeF m_size;
};

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int envelopes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const QString data = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../apps/Data"));
    indicia::IndiciaForms forms(QDir(data).filePath(QStringLiteral("Calvorim.mdb")), data);

    // Declared before the catalog so that it is destroyed after it; the folder and the PDF vanish
    // with it, so the size is read before main returns.
    QTemporaryDir dir;
    platform::PrinterCatalog catalog(platform::PrinterSystemList{}, dir.filePath(QStringLiteral("out")));
    platform::PrinterCatalog::setProgram(&catalog);
    platform::PrinterDevice* device = catalog.current();
    device->setPdfBaseName(QStringLiteral("imprints"));
    device->setPaperSize(20);
    device->setOrientation(2);
    PrinterTarget page(*device);
    page.setScaleMode(render::Inches);

    Box permitBox(1.6, 0.76), indiciaBox(1.75, 0.9);
    PermitRecord permit;
    permit.MAILTYPE = QStringLiteral("FIRST-CLASS MAIL");
    permit.CITYSTATE = QStringLiteral("SPRINGFIELD IL");
    permit.PERMITNUMBER = QStringLiteral("1234");
    render::IndiciaDrawing d;
    // One forms object serves every envelope, so its counters at the end cover the whole run.
    d.forms = &forms;
    d.indiciaBox = &indiciaBox;
    d.language = QStringLiteral("EN");
    d.record.MAILTYPE = QStringLiteral("Lettermail");
    d.record.CPCNUMBER = QStringLiteral("7654321");
    d.onPaper = true;

    QElapsedTimer timer;
    timer.start();
    long tenth = 0;
    try {
        for (int i = 0; i < envelopes; ++i) {
            // Breaking before each envelope but the first leaves no blank page at the end.
            if (i > 0) page.NewPage();
            page.setFontName(QStringLiteral("Liberation Sans"));
            page.setFontSize(9);
            // 90 twips are 0.0625 inch, so the permit starts at 0.3125 inch, slightly below the
            // indicia's 0.25.
            page.setCurrentY(0.25 + 90.0 / 1440);
            render::RenderPermit(page, 7.5f, permit, permitBox, render::CurrentPrinterMeasure());
            page.setCurrentY(0.25);
            render::RenderIndicia(page, 5.0f, d);
            // With 10000 envelopes this samples at i = 1000; with fewer than ten, after the first
            // one.
            if (i == envelopes / 10) tenth = peakRssKb();
        }
        page.EndDoc();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_imprints: %s\n", e.what());
        return 1;
    }
    const double seconds = timer.elapsed() / 1000.0;
    const QFileInfoList files = QDir(dir.filePath(QStringLiteral("out"))).entryInfoList(QDir::Files);
    const double size = files.isEmpty() ? 0 : files.back().size() / 1048576.0;
    std::printf("envelopes %d, %.2f s, peak RSS %.1f MB after a tenth, %.1f MB at the end, PDF %.1f MB, "
                "database read %d time(s), picture decoded %d time(s)\n",
                envelopes, seconds, tenth / 1024.0, peakRssKb() / 1024.0, size, forms.databaseReads(),
                forms.pictureDecodes());
    // The catalog is a local, so the program-wide pointer is cleared before it goes out of scope.
    platform::PrinterCatalog::setProgram(nullptr);
    return 0;
}
