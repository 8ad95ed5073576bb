#include "render/BarcodeRenderer.h"

#include "document/IntelligentMail.h"
#include "foundation/Errors.h"
#include "foundation/clsResources.h"
#include "render/DrawingTarget.h"
#include "render/RenderUnits.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace {

QFont barcodeFont(const QString& fontName)
{
    QFont font(fontName);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

bool BarcodeFontAvailable(const QString& fontName)
{
    if (fontName.trimmed().isEmpty()) return false;
    // Qt answers every family with some font; the one it picks must be the one asked for.
    return QFontInfo(barcodeFont(fontName)).family().compare(fontName, Qt::CaseInsensitive) == 0;
}

void RenderBarcode(IDrawingTarget& target, const QString& fontName, double fontSize, const QString& text, int language)
{
    target.setFontName(fontName);
    target.setFontSize(fontSize);
    if (!BarcodeFontAvailable(fontName))
    {
        const qint16 lang = qint16(language);
        throw VbError(VbErr::InvalidPropertyValue, clsResources(lang).MSGBARCODEUNABLE());
    }

    const QString glyphs = BarcodeGlyphText(fontName, text);
    const double unitPixels = render::twipsPerUnit(target.ScaleMode()) * target.pixelsPerTwip();
    const double x = (target.CurrentX() - target.ScaleLeft()) * unitPixels;
    const double y = (target.CurrentY() - target.ScaleTop()) * unitPixels;
    const double lineHeight = target.TextHeight(glyphs);
    if (!glyphs.isEmpty()) {
        if (QPainter* p = target.beginPainting()) {
            // The size in the target's own dots, whatever resolution the painter's device reports.
            const double targetDpi = target.pixelsPerTwip() * 1440.0;
            const double deviceDpi = p->device() ? p->device()->logicalDpiY() : targetDpi;
            QFont font = barcodeFont(fontName);
            font.setPointSizeF(fontSize * targetDpi / (deviceDpi > 0 ? deviceDpi : targetDpi));
            p->save();
            p->setFont(font);
            p->setPen(target.ForeColor());
            const QFontMetricsF metrics(font, p->device());
            p->drawText(QPointF(x, y + metrics.ascent()), glyphs);
            p->restore();
        }
        target.endPainting();
    }
    target.setCurrentX(target.ScaleLeft());
    target.setCurrentY(target.CurrentY() + lineHeight);
}
