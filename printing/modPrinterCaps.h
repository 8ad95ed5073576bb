#pragma once
// Which of the current printer's papers to take: the largest, or the one that best holds a requested
// size. Sizes are portrait, in tenths of a millimetre; results are Windows paper codes.
#include <QList>

namespace platform {
struct PrinterPaper;
}

namespace modPrinterCaps {

// The paper of the largest area (the first of equal ones); 0 when no paper has an area.
int GetLargestPaperSize();
// The paper that holds width x height in either orientation, each side at least as large (a tenth of
// a millimetre is allowed for rounding), with the smallest product of the two overhangs (the first of
// equal ones); the largest paper when none holds it. Raises error 9 when the printer lists no paper.
int GetBestFitPaperSize(double& width, double& height);

// The same over a given paper list.
int largestPaper(const QList<platform::PrinterPaper>& papers);
int bestFitPaper(const QList<platform::PrinterPaper>& papers, double width, double height);

} // namespace modPrinterCaps
