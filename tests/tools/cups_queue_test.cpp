// Prints one #10 page through a real CUPS queue (started by cups_queue.sh) and waits for the PDF the
// queue's backend writes.   cups_queue_test QUEUE OUT_FOLDER
#include "platform/PrinterCatalog.h"
#include "render/PrinterTarget.h"
#include "render/RenderUnits.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cstdio>

namespace {
QString run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
int fail(const char* what)
{
    std::fprintf(stderr, "FAILED: %s\n", what);
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) return fail("usage: cups_queue_test QUEUE OUT_FOLDER");
    const QString queue = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString line = QStringLiteral("Queue line 4711");

    platform::PrinterCatalog catalog(QDir::temp().filePath(QStringLiteral("unused-pdf")));
    if (!catalog.select(queue)) {
        std::fprintf(stderr, "printers seen: %s\n", qPrintable(catalog.names().join(QStringLiteral(", "))));
        return fail("the queue is not in the catalog");
    }
    platform::PrinterDevice& device = *catalog.current();
    device.setPaperSize(20);
    PrinterTarget t(device);
    t.setScaleMode(render::Inches);
    t.setFontName(QStringLiteral("Liberation Sans"));
    t.setFontSize(12);
    t.setCurrentX(1);
    t.setCurrentY(1);
    t.Print(line);
    t.EndDoc();

    QElapsedTimer timer;
    timer.start();
    QString pdf;
    while (timer.elapsed() < 60000 && pdf.isEmpty()) {
        const QStringList files = QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        if (!files.isEmpty()) pdf = QDir(out).filePath(files.first());
        else QThread::msleep(250);
    }
    if (pdf.isEmpty()) return fail("no PDF from the queue within 60 s");
    // The backend may still be writing it: wait until its size holds for a second.
    for (qint64 last = -1; timer.elapsed() < 60000;) {
        const qint64 size = QFileInfo(pdf).size();
        if (size > 0 && size == last) break;
        last = size;
        QThread::msleep(1000);
    }
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // cups-pdf makes its PDF from PostScript, which can lose the fonts' Unicode maps: the glyphs are
    // there, read back as other code points. Then the letter pattern of the line's end must match
    // (each distinct letter one distinct symbol, in the same places).
    auto pattern = [](const QString& words) {
        QString shape;
        QList<QChar> seen;
        for (QChar c : words) {
            if (c.isSpace()) {
                shape += QLatin1Char(' ');
                continue;
            }
            if (!seen.contains(c)) seen.append(c);
            shape += QChar(char16_t(u'a' + seen.indexOf(c)));
        }
        return shape;
    };
    const QStringList found = text.simplified().split(QLatin1Char(' '));
    const QString tail = found.mid(std::max<qsizetype>(0, found.size() - 2)).join(QLatin1Char(' '));
    const bool readable = text.simplified().contains(line);
    if (!readable && pattern(tail) != pattern(line.section(QLatin1Char(' '), 1))) {
        std::fprintf(stderr, "text found: %s\n", qPrintable(text));
        return fail("the line is not in the PDF");
    }
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    if (!info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) return fail("not one page");
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    if (!m.hasMatch() || std::abs(m.captured(1).toDouble() - 297) > 1.5 || std::abs(m.captured(2).toDouble() - 684) > 1.5) {
        std::fprintf(stderr, "%s\n", qPrintable(info));
        return fail("the page is not 297 x 684 points");
    }
    std::printf("printed through %s: %s\n", qPrintable(queue), qPrintable(pdf));
    return 0;
}
