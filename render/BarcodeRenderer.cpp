#include "render/BarcodeRenderer.h"

#include "document/IntelligentMail.h"
#include "foundation/Errors.h"
#include "foundation/clsResources.h"
#include "render/DrawingTarget.h"

#include <QFontInfo>

bool BarcodeFontAvailable(const QString& fontName)
{
    if (fontName.trimmed().isEmpty()) return false;
    // Qt answers every family with some font; the one it picks must be the one asked for.
    QFont font(fontName);
    font.setStyleStrategy(QFont::NoFontMerging);
    return QFontInfo(font).family().compare(fontName, Qt::CaseInsensitive) == 0;
}

void RenderBarcode(IDrawingTarget& target, const QString& fontName, double fontSize, const QString& text, int language)
{
    target.setFontName(fontName);
    target.setFontSize(fontSize);
    if (!BarcodeFontAvailable(fontName)) {
        // Not 380: the print run's report reads that number as page settings the printer refuses.
        const qint16 lang = qint16(language);
        // Named, so the user knows which font to install.
        QString message = clsResources(lang).MSGBARCODEUNABLE();
        if (!fontName.trimmed().isEmpty()) message += QStringLiteral(": ") + fontName;
        throw VbError(VbErr::FileNotFound, message);
    }

    // The target draws its barcode faces unhinted and from the face alone (setFontName).
    PrintBarcodeGlyphs(target, BarcodeGlyphText(fontName, text));
}

void PrintBarcodeGlyphs(IDrawingTarget& target, const QString& glyphs)
{
    if (glyphs.isEmpty()) {
        target.setCurrentX(target.ScaleLeft());
        target.setCurrentY(target.CurrentY() + target.TextHeight(glyphs));
        return;
    }
    target.Print(glyphs);
}
