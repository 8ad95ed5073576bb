/*
 * Keeps a drawing position, font and pen in the target's current unit and turns them into painter
 * calls. Positions and sizes become device pixels only at the moment of drawing, by way of twips,
 * while text is measured in twips from font metrics at the target's resolution and divided down to
 * the unit. A concrete target supplies the painter, the area's size, the pixels per twip and the
 * font resolution. The drawing operations pair beginPainting with endPainting even when no painter
 * is given, so a target must accept that call too.
 */
#include "render/DrawingTarget.h"

#include "document/BarcodeText.h"
#include "render/RenderUnits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// A device with the given resolution, for font metrics that match what a painter on such a device draws.
const QImage& metricsDevice(double dpi)
{
    // Nothing is painted on this image; only its resolution counts. Each thread keeps one and
    // rebuilds it when another dpi is asked for, so the returned reference is good only until the
    // next call with a different dpi.
    thread_local QImage image;
    thread_local double imageDpi = 0;
    if (image.isNull() || imageDpi != dpi) {
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // Qt takes whole dots per metre and an inch is 0.0254 m: 96 dpi gives 3779.5, rounded to
        // 3780.
        const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        imageDpi = dpi;
    }
    return image;
}

// Only CR LF separates lines; a lone LF stays inside its line. Empty text gives one empty line, so
// printing it still moves down.
QStringList textLines(const QString& text)
{
    return text.split(QStringLiteral("\r\n"));
}
} // namespace

QColor vbColor(unsigned value)
{
    // Red is the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the third byte
    // are ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

DrawingTargetBase::DrawingTargetBase()
{
    m_font.setFamily(QStringLiteral("Arial"));
    m_font.setPointSizeF(8.25);
}

void DrawingTargetBase::setFontName(const QString& name)
{
    m_font.setFamily(name);
    // Hinting would snap the bars' tops and bottoms to the device grid and change their heights, and a
    // character the barcode face lacks taken from another font would print a letter among the bars.
    const bool bars = IsBarcodeFace(name);
    // Both properties are set in either case, so changing from a barcode face back to a text face
    // undoes them.
    m_font.setHintingPreference(bars ? QFont::PreferNoHinting : QFont::PreferDefaultHinting);
    m_font.setStyleStrategy(bars ? QFont::NoFontMerging : QFont::PreferDefault);
}

void DrawingTargetBase::setScaleMode(int mode)
{
    // A mode without a size in twips is ignored; the other methods divide by the current mode's
    // size, which must stay above zero.
    if (render::twipsPerUnit(mode) <= 0) return;
    // The position stays where it is on the surface.
    const double oldTwips = render::twipsPerUnit(m_scaleMode);
    const double newTwips = render::twipsPerUnit(mode);
    // From twips to inches, a position of 2880 becomes 2880 * 1 / 1440 = 2.
    m_currentX = m_currentX * oldTwips / newTwips;
    m_currentY = m_currentY * oldTwips / newTwips;
    m_scaleMode = mode;
}

void DrawingTargetBase::setDrawWidth(int pixels)
{
    // A width below one pixel would not draw at all; the thinnest line is what is left.
    m_drawWidth = std::max(1, pixels);
}

double DrawingTargetBase::ScaleWidth() const
{
    return sizeTwips().width() / render::twipsPerUnit(m_scaleMode);
}

double DrawingTargetBase::ScaleHeight() const
{
    return sizeTwips().height() / render::twipsPerUnit(m_scaleMode);
}

double DrawingTargetBase::toPixels(double units) const
{
    // Scales only; for a position the caller first subtracts ScaleLeft or ScaleTop. At 96 pixels
    // per inch, 2 inches are 2880 twips, or 192 pixels.
    return units * render::twipsPerUnit(m_scaleMode) * pixelsPerTwip();
}

double DrawingTargetBase::fromPixels(double pixels) const
{
    return pixels / pixelsPerTwip() / render::twipsPerUnit(m_scaleMode);
}

double DrawingTargetBase::lineWidthTwips(const QString& line) const
{
    QFontMetricsF fm(m_font, const_cast<QImage*>(&metricsDevice(fontDpi())));
    // The advance is in pixels at fontDpi: 48 pixels at 96 dpi are half an inch, 720 twips.
    return fm.horizontalAdvance(line) / fontDpi() * 1440.0;
}

double DrawingTargetBase::lineHeightTwips() const
{
    QFontMetricsF fm(m_font, const_cast<QImage*>(&metricsDevice(fontDpi())));
    return fm.height() / fontDpi() * 1440.0;
}

double DrawingTargetBase::lineAscentTwips() const
{
    QFontMetricsF fm(m_font, const_cast<QImage*>(&metricsDevice(fontDpi())));
    return fm.ascent() / fontDpi() * 1440.0;
}

double DrawingTargetBase::TextWidth(const QString& text) const
{
    double widest = 0;
    for (const QString& line : textLines(text))
        widest = std::max(widest, lineWidthTwips(line));
    return widest / render::twipsPerUnit(m_scaleMode);
}

double DrawingTargetBase::TextHeight(const QString& text) const
{
    // Text ending in CR LF counts the empty line after it as well.
    const auto lines = std::max<qsizetype>(1, textLines(text).size());
    return lines * lineHeightTwips() / render::twipsPerUnit(m_scaleMode);
}

double DrawingTargetBase::TextAscent() const
{
    return lineAscentTwips() / render::twipsPerUnit(m_scaleMode);
}

void DrawingTargetBase::drawTextLine(double x, double y, const QString& line)
{
    if (QPainter* p = beginPainting()) {
        p->setFont(m_font);
        p->setPen(m_foreColor);
        QFontMetricsF fm(m_font, p->device());
        // y is the line's top but drawText wants the baseline, so the ascent is added, measured on
        // the device being painted.
        p->drawText(QPointF(toPixels(x - ScaleLeft()), toPixels(y - ScaleTop()) + fm.ascent()), line);
    }
    endPainting();
}

void DrawingTargetBase::Print(const QString& text, bool newLine)
{
    const QStringList lines = textLines(text);
    const double lineHeight = TextHeight(QString());
    for (int i = 0; i < lines.size(); ++i) {
        drawTextLine(m_currentX, m_currentY, lines[i]);
        const bool last = i == lines.size() - 1;
        if (!last || newLine) {
            m_currentX = ScaleLeft();
            m_currentY += lineHeight;
        } else {
            // Reached only on the last line with newLine false. "ab", CR LF, "cd" then ends behind
            // "cd", counted from ScaleLeft, where the second line began.
            m_currentX += TextWidth(lines[i]);
        }
    }
}

void DrawingTargetBase::Line(double x1, double y1, double x2, double y2, const QColor& color, bool box)
{
    QPainter* p = beginPainting();
    if (p) {
        // Width 1 stays the device's hairline, as the screen has always drawn it.
        QPen pen(color, m_drawWidth <= 1 ? 0 : m_drawWidth);
        // Keeps a thick box's corners square; Qt's default join would bevel them.
        pen.setJoinStyle(Qt::MiterJoin);
        p->setPen(pen);
        const QPointF a(toPixels(x1 - ScaleLeft()), toPixels(y1 - ScaleTop()));
        const QPointF b(toPixels(x2 - ScaleLeft()), toPixels(y2 - ScaleTop()));
        if (box) {
            p->setBrush(Qt::NoBrush);
            // Normalized, so the two corners may come in either order.
            p->drawRect(QRectF(a, b).normalized());
        } else {
            p->drawLine(a, b);
        }
    }
    endPainting();
    // The position moves even when there was no painter to draw with.
    m_currentX = x2;
    m_currentY = y2;
}

// Fills without a pen, so DrawWidth has no effect, and unlike Line it leaves the position alone.
void DrawingTargetBase::FilledBox(double x1, double y1, double x2, double y2, const QColor& color)
{
    QPainter* p = beginPainting();
    if (p) {
        const QRectF r(QPointF(toPixels(x1 - ScaleLeft()), toPixels(y1 - ScaleTop())),
                       QPointF(toPixels(x2 - ScaleLeft()), toPixels(y2 - ScaleTop())));
        p->fillRect(r.normalized(), color);
    }
    endPainting();
}

void DrawingTargetBase::PaintPicture(const QImage& picture, double x, double y, double width, double height)
{
    QPainter* p = beginPainting();
    if (p && !picture.isNull()) {
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        // Only the corner is taken relative to the scale origin; width and height are plain
        // lengths.
        p->drawImage(QRectF(toPixels(x - ScaleLeft()), toPixels(y - ScaleTop()), toPixels(width), toPixels(height)),
                     picture);
    }
    endPainting();
}
