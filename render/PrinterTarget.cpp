/*
 * Draws on a printer device and passes page settings on to it. Positions arrive in the current
 * scale unit, are checked by checkUnits and then drawn here or by DrawingTargetBase; rich text is
 * the exception, with a rectangle in twips and its own check. Text measures come from font metrics
 * taken on the printer and are turned into twips. The current position is kept here, and it
 * returns to 0 with a new page and at the end or abandonment of a document.
 */
#include "render/PrinterTarget.h"

#include "foundation/Errors.h"
#include "platform/PrinterDevice.h"
#include "render/RenderUnits.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <cmath>

namespace {
// Drawing 1000 inches away from the page is a fault in the caller's arithmetic,
// not a place on paper.
constexpr double FarOffTwips = 1000.0 * 1440;
} // namespace

PrinterTarget::PrinterTarget(platform::PrinterDevice& device) : m_device(device) {}

double PrinterTarget::pixelsPerTwip() const
{
    // 1440 twips make an inch, so at 600 dpi a twip is 0.4167 pixels.
    return m_device.dpi() / 1440.0;
}

double PrinterTarget::fontDpi() const
{
    return m_device.dpi();
}

QSizeF PrinterTarget::sizeTwips() const
{
    return m_device.printableTwips().size();
}

const QFontMetricsF& PrinterTarget::metrics() const
{
    const QString key = m_font.key();
    auto it = m_metrics.find(key);
    // Metrics are built once per font key, against the printer's paint device, so widths and
    // heights come in its pixels.
    if (it == m_metrics.end()) it = m_metrics.insert(key, QFontMetricsF(m_font, &m_device.paintDevice()));
    return *it;
}

double PrinterTarget::lineWidthTwips(const QString& line) const
{
    // Pixels to inches to twips: 300 pixels at 600 dpi are 720 twips.
    return metrics().horizontalAdvance(line) / fontDpi() * 1440.0;
}

double PrinterTarget::lineHeightTwips() const
{
    return metrics().height() / fontDpi() * 1440.0;
}

double PrinterTarget::lineAscentTwips() const
{
    return metrics().ascent() / fontDpi() * 1440.0;
}

void PrinterTarget::checkUnits(std::initializer_list<double> values) const
{
    const double perUnit = render::twipsPerUnit(m_scaleMode);
    for (double v : values) {
        // NaN needs the isfinite test, since it compares false with any limit. At 1440 twips per
        // unit, 1001 gives 1441440, which is above the limit of 1440000 and raises Overflow; -1001
        // does too.
        if (!std::isfinite(v) || std::fabs(v * perUnit) > FarOffTwips)
            throw VbError(VbErr::Overflow, QStringLiteral("Overflow"));
    }
}

QPainter* PrinterTarget::beginPainting()
{
    return m_device.painter();
}

void PrinterTarget::drawTextLine(double x, double y, const QString& line)
{
    // Checked before the painter is asked for, so a refused position does not reach the device.
    checkUnits({x, y});
    QPainter* p = m_device.painter();
    p->setFont(m_font);
    p->setPen(m_foreColor);
    // Qt places text by its baseline while y is the top of the line, so the ascent, already in
    // pixels, is added.
    p->drawText(QPointF(toPixels(x), toPixels(y) + metrics().ascent()), line);
}

void PrinterTarget::Line(double x1, double y1, double x2, double y2, const QColor& color, bool box)
{
    checkUnits({x1, y1, x2, y2});
    DrawingTargetBase::Line(x1, y1, x2, y2, color, box);
}

void PrinterTarget::FilledBox(double x1, double y1, double x2, double y2, const QColor& color)
{
    checkUnits({x1, y1, x2, y2});
    DrawingTargetBase::FilledBox(x1, y1, x2, y2, color);
}

void PrinterTarget::PaintPicture(const QImage& picture, double x, double y, double width, double height)
{
    // Each value is checked by itself; the sum of x and width is not.
    checkUnits({x, y, width, height});
    DrawingTargetBase::PaintPicture(picture, x, y, width, height);
}

void PrinterTarget::Cls()
{
    // Nothing on the page is erased; just the position goes back to the corner.
    m_currentX = m_currentY = 0;
}

bool PrinterTarget::PrintRichText(const QTextDocument& document, const QRectF& twips)
{
    // checkUnits would multiply by the scale mode, but these values are twips already. Negative
    // sizes pass here and end at the empty-box test below.
    if (!std::isfinite(twips.left()) || !std::isfinite(twips.top()) || !std::isfinite(twips.width())
        || !std::isfinite(twips.height()) || std::fabs(twips.left()) > FarOffTwips
        || std::fabs(twips.top()) > FarOffTwips || twips.width() > FarOffTwips || twips.height() > FarOffTwips)
        throw VbError(VbErr::Overflow, QStringLiteral("Overflow"));
    // A box without room holds no text: nothing is drawn, as with text that runs past its bottom.
    if (twips.width() <= 0 || twips.height() <= 0) return true;
    QPainter* p = m_device.painter();
    // Laid out on the printer itself, so line breaks follow the printer's metrics.
    std::unique_ptr<QTextDocument> copy(document.clone());
    // Set on the clone, so the caller's document keeps its own paint device, margin and width.
    copy->documentLayout()->setPaintDevice(&m_device.paintDevice());
    // A QTextDocument has a margin by default, which would shift the text and narrow its lines.
    copy->setDocumentMargin(0);
    const double k = pixelsPerTwip();
    copy->setTextWidth(twips.width() * k);
    // The shifted origin must not carry over to later drawing with the device's painter.
    p->save();
    p->translate(twips.left() * k, twips.top() * k);
    copy->drawContents(p, QRectF(0, 0, twips.width() * k, twips.height() * k));
    p->restore();
    return true;
}

void PrinterTarget::NewPage()
{
    // The position is reset after the device call, so it stays as it was if that call throws.
    m_device.NewPage();
    m_currentX = m_currentY = 0;
}

void PrinterTarget::EndDoc()
{
    // Reset before the device call, so the position is 0 even if ending the document throws;
    // KillDoc keeps the same order.
    m_currentX = m_currentY = 0;
    m_device.EndDoc();
}

void PrinterTarget::KillDoc()
{
    m_currentX = m_currentY = 0;
    m_device.KillDoc();
}

QString PrinterTarget::DeviceName() const { return m_device.DeviceName(); }
int PrinterTarget::PaperSize() const { return m_device.PaperSize(); }
// Page settings are not stored here: each setter hands its value to the device, and each getter
// asks the device again, so a read shows what the device holds.
void PrinterTarget::setPaperSize(int code) { m_device.setPaperSize(code); }
double PrinterTarget::Width() const { return m_device.Width(); }
void PrinterTarget::setWidth(double twips) { m_device.setWidth(twips); }
double PrinterTarget::Height() const { return m_device.Height(); }
void PrinterTarget::setHeight(double twips) { m_device.setHeight(twips); }
int PrinterTarget::Orientation() const { return m_device.Orientation(); }
void PrinterTarget::setOrientation(int orientation) { m_device.setOrientation(orientation); }
void PrinterTarget::setUserSize(double width, double height, int orientation)
{
    m_device.setUserSize(width, height, orientation);
}
int PrinterTarget::PaperBin() const { return m_device.PaperBin(); }
void PrinterTarget::setPaperBin(int bin) { m_device.setPaperBin(bin); }
int PrinterTarget::PrintQuality() const { return m_device.PrintQuality(); }
void PrinterTarget::setPrintQuality(int quality) { m_device.setPrintQuality(quality); }
