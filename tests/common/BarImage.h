#pragma once
// Reading postal barcodes back from pixels: an image drawing target at a chosen resolution, and a
// decoder that finds the bars as runs of inked columns and classifies each by its top and bottom
// against the tallest bars: "F" both, "A" top only, "D" bottom only, "T" neither (the letters zint's
// dumps are turned into by ZintSupport.h).
#include "render/DrawingTarget.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <memory>
#include <vector>

namespace barimage {

// A white page of the given size in twips, drawn at `dpi` dots per inch.
class ImageTarget : public DrawingTargetBase {
public:
    ImageTarget(double widthTwips, double heightTwips, double dpi) : m_width(widthTwips), m_height(heightTwips), m_dpi(dpi)
    {
        Cls();
    }
    void resize(double widthTwips, double heightTwips)
    {
        m_width = widthTwips;
        m_height = heightTwips;
    }
    void Cls() override
    {
        m_image = QImage(std::max(1, int(m_width / 1440.0 * m_dpi + 0.5)), std::max(1, int(m_height / 1440.0 * m_dpi + 0.5)),
                         QImage::Format_RGB32);
        m_image.setDotsPerMeterX(int(m_dpi / 0.0254 + 0.5));
        m_image.setDotsPerMeterY(int(m_dpi / 0.0254 + 0.5));
        m_image.fill(Qt::white);
        m_currentX = m_currentY = 0;
        ++clears;
    }
    QPainter* beginPainting() override
    {
        m_painter = std::make_unique<QPainter>(&m_image);
        m_painter->setRenderHint(QPainter::Antialiasing);
        return m_painter.get();
    }
    void endPainting() override { m_painter.reset(); }
    double pixelsPerTwip() const override { return m_dpi / 1440.0; }
    QSizeF sizeTwips() const override { return {m_width, m_height}; }
    const QImage& image() const { return m_image; }
    int clears = 0;

protected:
    double fontDpi() const override { return m_dpi; }

private:
    double m_width, m_height, m_dpi;
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};

struct Bar {
    int left, right, top, bottom; // inclusive pixels
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

struct Decoded {
    QString letters;
    std::vector<Bar> bars;
    int top = 0, bottom = 0; // of the tallest bars
};

inline bool inked(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

inline Decoded decode(const QImage& image, QRect area = {})
{
    if (area.isNull()) area = image.rect();
    area = area.intersected(image.rect());
    Decoded d;
    int x = area.left();
    while (x <= area.right()) {
        auto columnTop = [&](int cx, int& top, int& bottom) {
            top = -1;
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (inked(image, cx, y)) {
                    if (top < 0) top = y;
                    bottom = y;
                }
            return top >= 0;
        };
        int top = 0, bottom = 0;
        if (!columnTop(x, top, bottom)) {
            ++x;
            continue;
        }
        Bar bar{x, x, top, bottom};
        for (++x; x <= area.right(); ++x) {
            int t = 0, b = 0;
            if (!columnTop(x, t, b)) break;
            bar.right = x;
            bar.top = std::min(bar.top, t);
            bar.bottom = std::max(bar.bottom, b);
        }
        d.bars.push_back(bar);
    }
    if (d.bars.empty()) return d;
    d.top = d.bars[0].top;
    d.bottom = d.bars[0].bottom;
    for (const Bar& b : d.bars) {
        d.top = std::min(d.top, b.top);
        d.bottom = std::max(d.bottom, b.bottom);
    }
    const int tolerance = std::max(2, (d.bottom - d.top) / 10);
    for (const Bar& b : d.bars) {
        const bool up = b.top <= d.top + tolerance, down = b.bottom >= d.bottom - tolerance;
        d.letters += QLatin1Char(up ? (down ? 'F' : 'A') : (down ? 'D' : 'T'));
    }
    return d;
}

// Mean of `value` over the bars whose letter is `letter` (every bar when letter is 0); 0 when none.
template <class F>
double meanOf(const Decoded& d, char letter, F value)
{
    double sum = 0;
    int n = 0;
    for (std::size_t i = 0; i < d.bars.size(); ++i)
        if (!letter || d.letters.at(int(i)) == QLatin1Char(letter)) {
            sum += value(d.bars[i]);
            ++n;
        }
    return n ? sum / n : 0;
}

// Distance between the left edges of the first and last bars, per bar.
inline double pitchOf(const Decoded& d)
{
    return d.bars.size() < 2 ? 0 : double(d.bars.back().left - d.bars.front().left) / double(d.bars.size() - 1);
}

} // namespace barimage
