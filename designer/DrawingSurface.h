#pragma once
// The design window's picture boxes, drawing targets on screen.
#include "render/DrawingTarget.h"

#include <QWidget>

// A picture box of the design window: a widget whose drawing lives in an image that is kept until it is
// cleared (no repaint handler redraws it). Its size is set in twips by its container; pixels follow
// from the screen scale it is given.
class PictureSurface : public QWidget, public DrawingTargetBase {
    Q_OBJECT
public:
    explicit PictureSurface(QWidget* parent = nullptr, double dpi = 96.0);

    void setDpi(double dpi);
    double dpi() const { return m_dpi; }

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& color);

    // Geometry in twips within the parent surface; the widget is laid out in pixels from it.
    void setTwipsGeometry(double left, double top, double width, double height);
    // Shows the box this many twips below its place (a barcode below an address that runs past its box,
    // for the record shown); the place itself stays. A new geometry puts it back in place.
    void setShownDrop(double twips);
    double shownDrop() const { return m_drop; }
    double leftTwips() const { return m_left; }
    double topTwips() const { return m_top; }
    double widthTwips() const { return m_width; }
    double heightTwips() const { return m_height; }
    QSizeF sizeTwips() const override { return {m_width, m_height}; }

    void Cls() override;
    QPainter* beginPainting() override;
    void endPainting() override;
    double pixelsPerTwip() const override { return m_dpi / 1440.0; }

    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    double fontDpi() const override { return m_dpi; }

private:
    void ensureImage();
    void layOut();
    double m_dpi;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    double m_drop = 0;
    QColor m_backColor = QColor(0xC0, 0xC0, 0xC0);
    QImage m_image;
    QPainter* m_painter = nullptr;
};


// A drawing target on an image of a given size in twips at a given resolution, filled with its back
// colour; what a text box on the page shows of a record is drawn into one. The image holds
// `pixelRatio` device pixels per logical pixel, so it stays sharp on a HiDPI screen.
class ImageSurface : public DrawingTargetBase {
public:
    ImageSurface(double widthTwips, double heightTwips, double dpi, const QColor& back = Qt::white,
                 double pixelRatio = 1.0);
    ~ImageSurface() override;

    void Cls() override;
    QPainter* beginPainting() override;
    void endPainting() override;
    double pixelsPerTwip() const override { return m_dpi / 1440.0; }
    QSizeF sizeTwips() const override { return {m_width, m_height}; }
    const QImage& image() const { return m_image; }

protected:
    double fontDpi() const override { return m_dpi; }

private:
    double m_width, m_height, m_dpi, m_ratio;
    QColor m_back;
    QImage m_image;
    QPainter* m_painter = nullptr;
};
