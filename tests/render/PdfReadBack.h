#pragma once
// Reads printed PDF files back with the poppler tools, as a person would check a print-out.
#include <QImage>
#include <cmath>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace pdfread {

inline QString run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool toolsPresent()
{
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts", "pdftoppm"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) return false;
    return true;
}

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax; // points from the page's top-left
    int page;
};

inline std::vector<Word> words(const QString& pdf)
{
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    std::vector<Word> out;
    int page = 0;
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        out.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble(), page});
    }
    return out;
}

inline std::vector<QSizeF> pageSizes(const QString& pdf)
{
    const QString info = run("pdfinfo", {"-f", "1", "-l", "9999", pdf});
    std::vector<QSizeF> out;
    static const QRegularExpression re(QStringLiteral(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)"));
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        out.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return out;
}

// A printed line found among the words of a page: the first word that is the line's first word, and
// the word on the same baseline that is its last; nulls when the line is not on the page.
struct LineSpan {
    const Word* first = nullptr;
    const Word* last = nullptr;
    explicit operator bool() const { return first && last; }
    double centre() const { return (first->xMin + last->xMax) / 2; }
};

inline LineSpan findLine(const std::vector<Word>& words, int page, const QString& line)
{
    const QStringList parts = line.split(QLatin1Char(' '));
    LineSpan span;
    for (const Word& w : words) {
        if (w.page != page) continue;
        if (!span.first && w.text == parts.first()) span.first = &w;
        if (span.first && w.text == parts.last() && std::abs(w.yMin - span.first->yMin) < 1) span.last = &w;
    }
    return span;
}

// pdfimages' placements of pictures (one per drawing) and the stored image objects they name.
struct ImageList {
    int placements = 0;
    QStringList objects; // distinct object numbers
};

inline ImageList images(const QString& pdf)
{
    ImageList out;
    for (const QString& row : run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split('\n').mid(2)) {
        const QStringList cols = row.simplified().split(QLatin1Char(' '));
        if (cols.size() < 12) continue;
        ++out.placements;
        if (!out.objects.contains(cols[10])) out.objects << cols[10];
    }
    return out;
}

// The first page at dpi dots per inch (by default 72, one pixel a point).
inline QImage firstPage(const QString& pdf, QTemporaryDir& dir, int dpi = 72)
{
    const QString base = dir.filePath(QStringLiteral("page"));
    run("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", "-png", pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

} // namespace pdfread
