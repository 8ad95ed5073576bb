#include "designer/DrawingSurface.h"

#include "designer/DesignMath.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace {
// A device with the given resolution, for font metrics that match what a painter on such a device draws.
const QImage& metricsDevice(double dpi)
{
    thread_local QImage image;
    thread_local double imageDpi = 0;
    if (image.isNull() || imageDpi != dpi) {
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        imageDpi = dpi;
    }
    return image;
}
} // namespace

QColor vbColor(unsigned value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

DrawingTargetBase::DrawingTargetBase()
{
    m_font.setFamily(QStringLiteral("Arial"));
    m_font.setPointSizeF(8.25);
}

void DrawingTargetBase::setScaleMode(int mode)
{
    if (designmath::twipsPerUnit(mode) <= 0) return;
    // The position stays where it is on the surface.
    const double oldTwips = designmath::twipsPerUnit(m_scaleMode);
    const double newTwips = designmath::twipsPerUnit(mode);
    m_currentX = m_currentX * oldTwips / newTwips;
    m_currentY = m_currentY * oldTwips / newTwips;
    m_scaleMode = mode;
}

double DrawingTargetBase::ScaleWidth() const
{
    return sizeTwips().width() / designmath::twipsPerUnit(m_scaleMode);
}

double DrawingTargetBase::ScaleHeight() const
{
    return sizeTwips().height() / designmath::twipsPerUnit(m_scaleMode);
}

double DrawingTargetBase::toPixels(double units) const
{
    return units * designmath::twipsPerUnit(m_scaleMode) * pixelsPerTwip();
}

double DrawingTargetBase::fromPixels(double pixels) const
{
    return pixels / pixelsPerTwip() / designmath::twipsPerUnit(m_scaleMode);
}

double DrawingTargetBase::TextWidth(const QString& text) const
{
    QFontMetricsF fm(m_font, const_cast<QImage*>(&metricsDevice(fontDpi())));
    double widest = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest / fontDpi() * 1440.0 / designmath::twipsPerUnit(m_scaleMode);
}

double DrawingTargetBase::TextHeight(const QString& text) const
{
    QFontMetricsF fm(m_font, const_cast<QImage*>(&metricsDevice(fontDpi())));
    const int lines = std::max<qsizetype>(1, text.split(QStringLiteral("\r\n")).size());
    return lines * fm.height() / fontDpi() * 1440.0 / designmath::twipsPerUnit(m_scaleMode);
}

void DrawingTargetBase::Print(const QString& text, bool newLine)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QPainter* p = beginPainting();
    if (p) {
        p->setFont(m_font);
        p->setPen(m_foreColor);
    }
    const double lineHeight = TextHeight(QStringLiteral("X"));
    for (int i = 0; i < lines.size(); ++i) {
        if (p) {
            QFontMetricsF fm(m_font, p->device());
            p->drawText(QPointF(toPixels(m_currentX - ScaleLeft()), toPixels(m_currentY - ScaleTop()) + fm.ascent()),
                        lines[i]);
        }
        const bool last = i == lines.size() - 1;
        if (!last || newLine) {
            m_currentX = ScaleLeft();
            m_currentY += lineHeight;
        } else {
            m_currentX += TextWidth(lines[i]);
        }
    }
    endPainting();
}

void DrawingTargetBase::Line(double x1, double y1, double x2, double y2, const QColor& color)
{
    QPainter* p = beginPainting();
    if (p) {
        p->setPen(QPen(color, 0));
        p->drawLine(QPointF(toPixels(x1 - ScaleLeft()), toPixels(y1 - ScaleTop())),
                    QPointF(toPixels(x2 - ScaleLeft()), toPixels(y2 - ScaleTop())));
    }
    endPainting();
    m_currentX = x2;
    m_currentY = y2;
}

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
        p->drawImage(QRectF(toPixels(x - ScaleLeft()), toPixels(y - ScaleTop()), toPixels(width), toPixels(height)),
                     picture);
    }
    endPainting();
}

// ---------------------------------------------------------------------------------------------------

PictureSurface::PictureSurface(QWidget* parent, double dpi) : QWidget(parent), m_dpi(dpi)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureSurface::setDpi(double dpi)
{
    if (dpi <= 0 || dpi == m_dpi) return;
    m_dpi = dpi;
    setTwipsGeometry(m_left, m_top, m_width, m_height);
}

void PictureSurface::setBackColor(const QColor& color)
{
    m_backColor = color;
    Cls();
}

void PictureSurface::setTwipsGeometry(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = std::max(0.0, width);
    m_height = std::max(0.0, height);
    const double k = m_dpi / 1440.0;
    const int x = static_cast<int>(std::floor(left * k + 0.5));
    const int y = static_cast<int>(std::floor(top * k + 0.5));
    const int w = static_cast<int>(std::floor(m_width * k + 0.5));
    const int h = static_cast<int>(std::floor(m_height * k + 0.5));
    setGeometry(x, y, std::max(w, 0), std::max(h, 0));
    ensureImage();
}

void PictureSurface::ensureImage()
{
    // The image holds device pixels (sharp on HiDPI screens); everything drawn into it is in logical
    // pixels at the window's dpi, which the painter scales by the ratio.
    const double ratio = std::max(1.0, devicePixelRatioF());
    const QSize logical = size().expandedTo(QSize(1, 1));
    const QSize want(static_cast<int>(std::ceil(logical.width() * ratio)),
                     static_cast<int>(std::ceil(logical.height() * ratio)));
    if (m_image.size() == want && m_image.devicePixelRatio() == ratio) return;
    QImage next(want, QImage::Format_ARGB32_Premultiplied);
    next.setDevicePixelRatio(ratio);
    const int dpm = static_cast<int>(std::lround(m_dpi / 0.0254));
    next.setDotsPerMeterX(dpm);
    next.setDotsPerMeterY(dpm);
    next.fill(m_backColor);
    if (!m_image.isNull()) {
        QPainter p(&next);
        p.drawImage(QPointF(0, 0), m_image);
    }
    m_image = next;
}

void PictureSurface::Cls()
{
    ensureImage();
    m_image.fill(m_backColor);
    m_currentX = ScaleLeft();
    m_currentY = ScaleTop();
    update();
}

QPainter* PictureSurface::beginPainting()
{
    ensureImage();
    if (!m_painter) {
        m_painter = new QPainter(&m_image);
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    }
    return m_painter;
}

void PictureSurface::endPainting()
{
    if (m_painter) {
        m_painter->end();
        delete m_painter;
        m_painter = nullptr;
    }
    update();
}

void PictureSurface::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRect(event->rect());
    p.drawImage(QPointF(0, 0), m_image);
}

void PictureSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ensureImage();
}
