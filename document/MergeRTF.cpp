#include "document/MergeRTF.h"

#include "document/modDocument.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace merge {

namespace {
double screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

QString fontKey(const RunFont& f)
{
    return QStringLiteral("%1|%2|%3%4%5%6")
        .arg(f.name)
        .arg(f.pointSize)
        .arg(int(f.bold))
        .arg(int(f.italic))
        .arg(int(f.strikeout))
        .arg(int(f.underline));
}
} // namespace

double QtRunMeasure::width(const RunFont& font, const QString& text) const
{
    const QString key = fontKey(font);
    auto it = m_metrics.find(key);
    if (it == m_metrics.end()) it = m_metrics.insert(key, QFontMetricsF(toQFont(font)));
    return it->horizontalAdvance(text);
}

QtRunMeasure& DefaultRunMeasure()
{
    static QtRunMeasure measure;
    return measure;
}

double DesignToPixels(double designLength, float twip)
{
    if (twip <= 0) return 0;
    return designLength / twip * screenDpi() / 1440.0;
}

void RenderBox(const BoxModel& box, QTextDocument& document, double textWidth)
{
    document.clear();
    document.setDocumentMargin(0);
    document.setTextWidth(textWidth > 0 ? textWidth : -1);
    QTextCursor cursor(&document);
    bool first = true;
    for (const Line& line : box.lines) {
        if (!first) cursor.insertBlock();
        first = false;
        for (const Run& run : line.runs) {
            QTextCharFormat format;
            format.setFont(toQFont(run.font), QTextCharFormat::FontPropertiesAll);
            cursor.insertText(run.text, format);
        }
    }
    // A box whose last unit is a line break shows the empty line after it, so the caret can stand there
    // and the next unit goes after the break, not in front of it.
    if (!box.lines.empty() && box.lines.back().newLine) cursor.insertBlock();
}

} // namespace merge

void MergeRTF(AppState& state, int n, bool mergeFlag)
{
    MergeRTF(state, n, mergeFlag, DefaultTextMeasure(), merge::DefaultRunMeasure());
}

void MergeRTF(AppState& state, int n, bool mergeFlag, const ITextMeasure& ratio, const merge::IRunMeasure& measure)
{
    design::CheckIndex(n, design::TextBoxCount);
    merge::SizeScale scale;
    if (!state.PrintInProgress && ratio.printerInstalled()) {
        const auto* cached = dynamic_cast<const QtTextMeasure*>(&ratio);
        scale = [&ratio, cached](const merge::RunFont& f) {
            const QFont font = merge::toQFont(f);
            return cached ? cached->cachedRatio(font) : MeasureText(ratio, font);
        };
    }
    // Built completely before the box is touched, so a failing field lookup leaves the box as it was.
    merge::BoxModel box = merge::BuildBoxModel(state, n, mergeFlag, scale);
    IDesignWindow* w = state.designWindow;
    // Whole pixels, rounded down: the box on the canvas is a whole number of pixels wide, and a line
    // laid out for a fraction more would wrap there.
    const double width =
        w ? std::floor(merge::DesignToPixels(w->geometry(ControlKind::rtBox, n).Width, w->Convert())) : 0;
    merge::LayoutBox(box, measure, width);
    QTextDocument document;
    merge::RenderBox(box, document, width);
    if (w) w->setRtBoxDocument(n, document);
}
