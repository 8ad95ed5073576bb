/*
 * Lays out one line of text turned by an angle and draws it through the target's painter. Drawing
 * and printing both build the font in device pixels, measure the line, divide by pixels per unit
 * for the layout, and multiply back to draw. DrawRotatedText sizes the box from that layout, while
 * PrintRotatedText keeps the box it is given and works out a new start point inside it.
 */
#include "render/RotatedText.h"

#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "render/DrawingTarget.h"
#include "render/RenderUnits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <limits>

namespace render {

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Extent {
    double w = 0, h = 0, ascent = 0; // pixels
};

Extent measure(const QFont& font, const QString& text)
{
    const QFontMetricsF m(font);
    // The height leaves out the leading, so the layout works with the bare character cell.
    return Extent{m.horizontalAdvance(text), m.ascent() + m.descent(), m.ascent()};
}

// Draws the line with the top-left of its first character cell at (x, y) pixels, turned counter-
// clockwise by the escapement (Qt's y axis points down, so the rotation is by minus the angle).
void drawLine(IDrawingTarget& target, const QFont& font, const QColor& color, double x, double y, int escapement,
              const QString& text, double ascent)
{
    QPainter* p = target.beginPainting();
    if (!p) return;
    p->save();
    p->setRenderHint(QPainter::TextAntialiasing, true);
    p->setFont(font);
    p->setPen(color);
    // Moving the origin before rotating makes the line turn about its start point.
    p->translate(x, y);
    p->rotate(-escapement / 10.0);
    // drawText places the baseline, so going down by the ascent puts the cell's top-left on the
    // origin.
    p->drawText(QPointF(0, ascent), text);
    p->restore();
    target.endPainting();
}

// The top-left of the first character cell, from the box's top-left corner.
void startPoint(int theta, double W, double H, double h, double& x, double& y)
{
    // Each quadrant puts the start on a different side of the box. With w = 100, h = 20 and theta
    // 30, H is 50 + 17.32 = 67.32 and y is 67.32 - 17.32 = 50. In a box taller than the line,
    // theta 0 starts at H - h, along the bottom, but theta 360 takes the last branch and starts at
    // the top.
    const double rad = theta * Pi / 180.0;
    const double s = std::abs(std::sin(rad)), c = std::abs(std::cos(rad));
    if (theta <= 90) {
        x = 0;
        y = H - c * h;
    } else if (theta <= 180) {
        x = W - s * h;
        y = H;
    } else if (theta <= 270) {
        x = W;
        y = c * h;
    } else {
        x = s * h;
        y = 0;
    }
}

// Callers divide by a value built from this factor, so a mode with factor 0 is refused here.
double unitTwips(int scaleMode)
{
    const double t = twipsPerUnit(scaleMode);
    if (t <= 0) throw VbError(VbErr::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    return t;
}

} // namespace

double normalizedAngle(double degrees)
{
    if (degrees >= 0 && degrees <= 360) return degrees;
    // fmod keeps the sign: -450 gives -90, which becomes 270, while 720 gives 0.
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

RotatedLayout rotatedLayout(double angleDegrees, double w, double h)
{
    const double angle = normalizedAngle(angleDegrees);
    RotatedLayout l;
    // The box uses whole degrees but the line turns by tenths: 44.6 gives theta 45 and escapement
    // 446.
    l.theta = static_cast<int>(vb::RoundHalfEven(angle));
    l.escapement = static_cast<int>(vb::RoundHalfEven(angle * 10.0));
    const double rad = l.theta * Pi / 180.0;
    const double s = std::abs(std::sin(rad));
    const double c = std::abs(std::cos(rad));
    if (l.theta == 0) {
        l.H = h;
        l.W = w;
    } else {
        l.H = s * w + c * h;
        l.W = c * w + s * h;
    }
    startPoint(l.theta, l.W, l.H, h, l.x, l.y);
    return l;
}

QFont rotatedTextFont(const RotateTextRecord& r, double pixelsPerTwip)
{
    // The size in twips is a 16-bit product.
    const int twips = 20 * int(r.FONTSIZE);
    // The product is formed in int, so the check sees its true value: 1638 points give 32760 and
    // pass, 1639 give 32780 and do not.
    if (twips > std::numeric_limits<qint16>::max() || twips < std::numeric_limits<qint16>::min())
        throw VbError(VbErr::Overflow, QStringLiteral("Overflow"));
    // The sign of the size is dropped. At 600 dpi, 12 points are 240 twips, or 100 pixels.
    const int pixels = static_cast<int>(vb::RoundHalfEven(std::abs(twips) * pixelsPerTwip));
    QFont font(r.FONTNAME);
    // Qt does not accept a pixel size of 0, which a tiny font would round to.
    font.setPixelSize(std::max(1, pixels));
    font.setWeight(r.FONTBOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(r.FONTITALIC);
    font.setUnderline(r.FONTUNDERLINE);
    font.setStrikeOut(r.FONTSTRIKETHRU);
    // Unhinted metrics keep the screen's box and the printed line in step.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::ForceOutline);
    return font;
}

void DrawRotatedText(const RotateTextRecord& r, IDrawingTarget& box,
                     const std::function<void(double width, double height)>& resize)
{
    const double ppt = box.pixelsPerTwip();
    const QFont font = rotatedTextFont(r, ppt);
    const Extent e = measure(font, r.TEXT);
    const double pixelsPerUnit = ppt * unitTwips(box.ScaleMode());
    const RotatedLayout l = rotatedLayout(r.ANGLE, e.w / pixelsPerUnit, e.h / pixelsPerUnit);
    // The font and unit checks above have passed by now, so their errors leave the box at its old
    // size. The resize comes before drawing so that the line goes into the new box.
    if (resize) resize(l.W, l.H);
    box.setCurrentX(l.x);
    box.setCurrentY(l.y);
    drawLine(box, font, box.ForeColor(), l.x * pixelsPerUnit, l.y * pixelsPerUnit, l.escapement, r.TEXT, e.ascent);
}

void PrintRotatedText(const RotateTextRecord& r, IDrawingTarget& page, const ObjectRect& box, int unitScaleMode)
{
    const double ppt = page.pixelsPerTwip();
    const QFont font = rotatedTextFont(r, ppt);
    const Extent e = measure(font, r.TEXT);
    const double twips = unitTwips(unitScaleMode);
    const double pixelsPerUnit = ppt * twips;
    // The box is the one the screen gave; only w and h for the start offsets are the printer's own.
    const RotatedLayout l = rotatedLayout(r.ANGLE, e.w / pixelsPerUnit, e.h / pixelsPerUnit);
    double dx = 0, dy = 0;
    // Replaces l.x and l.y, which belong to the box measured here; from l only the two angles are
    // used.
    startPoint(l.theta, box.Width, box.Height, e.h / pixelsPerUnit, dx, dy);
    // Box corner and offset are summed before rounding, so the position is rounded once.
    const double x = vb::RoundHalfEven((box.Left + dx) * pixelsPerUnit);
    const double y = vb::RoundHalfEven((box.Top + dy) * pixelsPerUnit);
    drawLine(page, font, Qt::black, x, y, l.escapement, r.TEXT, e.ascent);
}

void DoRotatedText(const RotateTextRecord& r, IDrawingTarget& target, ObjectRect& box, int unitScaleMode, bool ToPrinter)
{
    if (ToPrinter) {
        PrintRotatedText(r, target, box, unitScaleMode);
        return;
    }
    // Only the width and height are written back; the box's Left and Top stay.
    DrawRotatedText(r, target, [&](double width, double height) {
        box.Width = width;
        box.Height = height;
    });
}

} // namespace render
