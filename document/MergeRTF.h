#pragma once
// Shows a text box of the design merged with the current record (or as its template) in the design
// window: the box's line model is laid out against the box's width in screen metrics and rendered as
// one paragraph per line.
#include "document/MergeModel.h"
#include "document/TextUnits.h"

#include <QFontMetricsF>
#include <QHash>

class QTextDocument;

namespace merge {

// Screen metrics in pixels at the screen's logical resolution; metrics are kept per font.
class QtRunMeasure : public IRunMeasure {
public:
    double width(const RunFont& font, const QString& text) const override;

private:
    mutable QHash<QString, QFontMetricsF> m_metrics;
};

QtRunMeasure& DefaultRunMeasure();

// Box width in pixels of the screen for a width in the design unit (twip = the design window's Convert).
double DesignToPixels(double designLength, float twip);

// One paragraph per line, each run in its own character format; no document margin, so the width given
// is the width the lines were laid out for (<= 0: no wrapping).
void RenderBox(const BoxModel& box, QTextDocument& document, double textWidth);

} // namespace merge

// Replaces the content of text box n in the design window. mergeFlag false shows the field markers.
// On the canvas run sizes are scaled by the printer-to-screen ratio (not while printing). Errors of the
// merge source (an unknown column) go to the caller and leave the box as it was.
void MergeRTF(AppState& state, int n, bool mergeFlag);
void MergeRTF(AppState& state, int n, bool mergeFlag, const ITextMeasure& ratio, const merge::IRunMeasure& measure);
