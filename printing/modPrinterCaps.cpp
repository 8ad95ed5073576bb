/*
 * Picks a paper code from the papers the current printer lists, either the largest or the one that
 * fits a requested size most tightly. The two Get functions fetch the list from the program's
 * catalog, and the functions that work on a given list throw when it is empty.
 */
#include "printing/modPrinterCaps.h"

#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "platform/PrinterCatalog.h"

#include <cmath>
#include <limits>

namespace modPrinterCaps {

namespace {

constexpr double Tolerance = 1.0; // tenths of a millimetre

QList<platform::PrinterPaper> currentPapers()
{
    // No printer lists no paper.
    platform::PrinterCatalog& catalog = platform::PrinterCatalog::program();
    return catalog.papers(catalog.currentName());
}

void requirePapers(const QList<platform::PrinterPaper>& papers)
{
    if (papers.isEmpty()) throw VbError(VbErr::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

qint64 area(const platform::PrinterPaper& p)
{
    return qint64(p.width) * qint64(p.height);
}

// The overhang product when the paper holds the request in this orientation; nullopt otherwise.
std::optional<double> overhang(double paperW, double paperH, double width, double height)
{
    if (paperW + Tolerance < width || paperH + Tolerance < height) return std::nullopt;
    // A paper short by no more than Tolerance still fits; max counts that shortfall as 0 so the
    // product cannot turn negative.
    return std::max(0.0, paperW - width) * std::max(0.0, paperH - height);
}

} // namespace

int largestPaper(const QList<platform::PrinterPaper>& papers)
{
    requirePapers(papers);
    qint64 best = 0;
    int result = 0;
    for (const platform::PrinterPaper& p : papers) {
        if (area(p) > best) {
            best = area(p);
            result = p.code;
        }
    }
    return result;
}

int bestFitPaper(const QList<platform::PrinterPaper>& papers, double width, double height)
{
    requirePapers(papers);
    double bestExcess = std::numeric_limits<double>::infinity();
    int fit = -1;
    for (const platform::PrinterPaper& p : papers) {
        const auto upright = overhang(p.width, p.height, width, height);
        const auto turned = overhang(p.height, p.width, width, height);
        if (!upright && !turned) continue;
        // For 1100 x 2200 on a 2100 x 2970 paper, upright leaves 1000 * 770 = 770000; turned does
        // not fit, since 2101 < 2200, so HUGE_VAL stands in for it and min picks upright.
        const double excess = vb::RoundHalfEven(std::min(upright.value_or(HUGE_VAL), turned.value_or(HUGE_VAL)));
        // Strictly less, so equal excesses keep the paper listed first.
        if (excess < bestExcess) {
            bestExcess = excess;
            fit = p.code;
        }
    }
    return fit != -1 ? fit : largestPaper(papers);
}

int GetLargestPaperSize()
{
    return largestPaper(currentPapers());
}

int GetBestFitPaperSize(double& width, double& height)
{
    return bestFitPaper(currentPapers(), width, height);
}

} // namespace modPrinterCaps
