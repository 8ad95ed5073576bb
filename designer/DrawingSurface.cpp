/*
 * Keeps drawings in images, once behind an on-screen widget and once purely off screen. Positions
 * and sizes arrive in twips and become pixels through the dpi; the widget's image follows its
 * size, while the off-screen one is built anew by each Cls. Drawing goes through a painter that
 * beginPainting creates on first use and hands out again until endPainting deletes it. For the
 * widget, endPainting also schedules the repaint that copies the image to the screen.
 */
#include "designer/DrawingSurface.h"

#include "designer/DesignMath.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace {
// The image behind a surface covers it up to a bound: a canvas or block stretched to an absurd size (a
// huge custom envelope, a strip of a damaged printer definition) must not ask for gigabytes. Whatever lies
// past the bound shows the back colour.
constexpr int MaxImageSide = 32767;                // device pixels
constexpr qint64 MaxImagePixels = qint64(1) << 24; // 64 MB of ARGB
} // namespace

// ---------------------------------------------------------------------------------------------------

PictureSurface::PictureSurface(QWidget* parent, double dpi) : QWidget(parent), m_dpi(dpi)
{
    // Qt no longer erases the background before a paint event, so paintEvent has to cover every
    // exposed pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureSurface::setDpi(double dpi)
{
    if (dpi <= 0 || dpi == m_dpi) return;
    m_dpi = dpi;
    layOut();
}

void PictureSurface::setBackColor(const QColor& color)
{
    // The colour is part of the image's pixels, so changing it clears whatever was drawn.
    m_backColor = color;
    Cls();
}

void PictureSurface::setTwipsGeometry(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = std::max(0.0, width);
    m_height = std::max(0.0, height);
    // A new geometry cancels the shown drop; a caller that still wants one sets it afterwards.
    m_drop = 0;
    layOut();
}

void PictureSurface::setShownDrop(double twips)
{
    if (twips == m_drop) return;
    m_drop = twips;
    layOut();
}

void PictureSurface::layOut()
{
    // An inch has 1440 twips: at 96 dpi, 1500 twips become 100 pixels.
    const double k = m_dpi / 1440.0;
    const int x = designmath::widgetPixels(m_left * k);
    const int y = designmath::widgetPixels((m_top + m_drop) * k);
    const int w = designmath::widgetPixels(m_width * k);
    const int h = designmath::widgetPixels(m_height * k);
    setGeometry(x, y, std::max(w, 0), std::max(h, 0));
    // Qt defers the resize event of a hidden widget, so the image is brought up to size here as
    // well.
    ensureImage();
}

void PictureSurface::ensureImage()
{
    // The image holds device pixels (sharp on HiDPI screens); everything drawn into it is in logical
    // pixels at the window's dpi, which the painter scales by the ratio.
    const double ratio = std::max(1.0, devicePixelRatioF());
    // At least one pixel per side keeps the image valid and the division by wantWidth below away
    // from zero.
    const QSize logical = size().expandedTo(QSize(1, 1));
    const int wantWidth = static_cast<int>(std::min<double>(MaxImageSide, std::ceil(logical.width() * ratio)));
    // The width is settled first and the height takes what the pixel budget leaves: at the full
    // 32767 columns, 16777216 / 32767 allows 512 rows.
    const int wantHeight = static_cast<int>(std::min<double>(
        {double(MaxImageSide), std::ceil(logical.height() * ratio), double(MaxImagePixels / wantWidth)}));
    const QSize want(wantWidth, wantHeight);
    // A mere move ends here and keeps the drawing untouched.
    if (m_image.size() == want && m_image.devicePixelRatio() == ratio) return;
    QImage next(want, QImage::Format_ARGB32_Premultiplied);
    next.setDevicePixelRatio(ratio);
    // Dots per metre let fonts in points come out at the surface's dpi; 96 dpi gives 3780.
    const int dpm = static_cast<int>(std::lround(m_dpi / 0.0254));
    next.setDotsPerMeterX(dpm);
    next.setDotsPerMeterY(dpm);
    next.fill(m_backColor);
    // The old drawing stays at the top left: growing adds back colour around it, shrinking crops
    // it.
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
    // This happens when the image was held to its bound and is smaller than the widget.
    if (!QRectF(QPointF(0, 0), m_image.deviceIndependentSize()).contains(QRectF(rect())))
        p.fillRect(event->rect(), m_backColor);
    p.drawImage(QPointF(0, 0), m_image);
}

void PictureSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ensureImage();
}

// ---------------------------------------------------------------------------------------------------

ImageSurface::ImageSurface(double widthTwips, double heightTwips, double dpi, const QColor& back, double pixelRatio)
    : m_width(std::max(0.0, widthTwips)), m_height(std::max(0.0, heightTwips)), m_dpi(dpi > 0 ? dpi : 96.0),
      m_ratio(std::max(1.0, pixelRatio)), m_back(back)
{
    // Builds the first image, so beginPainting has something to paint on.
    Cls();
}

ImageSurface::~ImageSurface()
{
    endPainting();
}

void ImageSurface::Cls()
{
    // The painter must let go of the old image before it is replaced below.
    endPainting();
    const double k = m_dpi / 1440.0;
    // Pixels as the page lays a widget of this size out, so the image covers it exactly.
    const int w = std::max(1, static_cast<int>(std::floor(m_width * k + 0.5)));
    // Rounds half up; a zero size still gives one pixel, since a null image cannot be painted on.
    const int h = std::max(1, static_cast<int>(std::floor(m_height * k + 0.5)));
    // Rounding up keeps the last partial pixel: 101 at ratio 1.5 gives 152.
    m_image = QImage(static_cast<int>(std::ceil(w * m_ratio)), static_cast<int>(std::ceil(h * m_ratio)),
                     QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(m_ratio);
    const int dpm = static_cast<int>(std::lround(m_dpi / 0.0254));
    m_image.setDotsPerMeterX(dpm);
    m_image.setDotsPerMeterY(dpm);
    m_image.fill(m_back);
    m_currentX = ScaleLeft();
    m_currentY = ScaleTop();
}

QPainter* ImageSurface::beginPainting()
{
    if (!m_painter) {
        m_painter = new QPainter(&m_image);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    }
    return m_painter;
}

void ImageSurface::endPainting()
{
    // Cls and the destructor call this whether or not a painter is open.
    if (!m_painter) return;
    m_painter->end();
    delete m_painter;
    m_painter = nullptr;
}
