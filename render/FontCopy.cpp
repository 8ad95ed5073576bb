/*
 * Carries a font between holders in two steps: an overload of fontOf reads the source into a
 * FontAttributes value, and an overload of setFont writes that value to the target. The public
 * functions differ in the types they accept, and those types choose the overloads at compile time.
 * A size of 0 marks a source without a usable point size; the rich text variants settle that case
 * before the write, the plain ones leave it to setFont.
 */
#include "render/FontCopy.h"

#include "render/DrawingTarget.h"

#include <QFont>


namespace {

// Every font holder is read into plain font properties and written back from them, so one copy serves
// each pair of holders.
FontAttributes fontOf(const FontAttributes& font)
{
    return font;
}

FontAttributes fontOf(const QFont& font)
{
    FontAttributes f;
    f.FontName = font.family();
    f.FontBold = font.bold();
    f.FontItalic = font.italic();
    // QFont reports a point size of -1 when its size was set in pixels; that becomes 0 here.
    f.FontSize = font.pointSizeF() > 0 ? font.pointSizeF() : 0;
    f.FontStrikethru = font.strikeOut();
    f.FontUnderline = font.underline();
    return f;
}

FontAttributes fontOf(const IDrawingTarget& target)
{
    FontAttributes f;
    f.FontName = target.FontName();
    f.FontBold = target.FontBold();
    f.FontItalic = target.FontItalic();
    f.FontSize = target.FontSize();
    f.FontStrikethru = target.FontStrikethru();
    f.FontUnderline = target.FontUnderline();
    return f;
}

void setFont(FontAttributes& target, const FontAttributes& f)
{
    // Plain attributes take the value whole, so a size of 0 replaces the old one; the other two
    // overloads skip it.
    target = f;
}

void setFont(QFont& target, const FontAttributes& f)
{
    target.setFamily(f.FontName);
    target.setBold(f.FontBold);
    target.setItalic(f.FontItalic);
    // Qt wants a point size above 0.
    if (f.FontSize > 0) target.setPointSizeF(f.FontSize);
    target.setStrikeOut(f.FontStrikethru);
    target.setUnderline(f.FontUnderline);
}

void setFont(IDrawingTarget& target, const FontAttributes& f)
{
    target.setFontName(f.FontName);
    target.setFontBold(f.FontBold);
    target.setFontItalic(f.FontItalic);
    if (f.FontSize > 0) target.setFontSize(f.FontSize);
    target.setFontStrikethru(f.FontStrikethru);
    target.setFontUnderline(f.FontUnderline);
}

template <class Target, class Source>
void copyFont(Target& target, const Source& source)
{
    // The source is read in full before the target changes, so both may be the same object.
    setFont(target, fontOf(source));
}

// The rich text box's size counts only when it has one; otherwise the target keeps its own.
template <class Target>
void copyRichTextFont(Target& target, const QFont& source)
{
    FontAttributes f = fontOf(source);
    // Needed for a FontAttributes target, whose setFont would store the 0: with 0 from the source
    // and 12 in the target, f carries 12.
    if (f.FontSize <= 0) f.FontSize = fontOf(target).FontSize;
    setFont(target, f);
}

} // namespace

void CopyFontAttributes(FontAttributes& target, const FontAttributes& source) { copyFont(target, source); }
void CopyFontAttributes(QFont& target, const FontAttributes& source) { copyFont(target, source); }
void CopyFontAttributes(FontAttributes& target, const QFont& source) { copyFont(target, source); }
void CopyFontAttributes(QFont& target, const QFont& source) { copyFont(target, source); }
void CopyFontAttributes(IDrawingTarget& target, const IDrawingTarget& source) { copyFont(target, source); }
void CopyFontAttributes(IDrawingTarget& target, const FontAttributes& source) { copyFont(target, source); }
void CopyFontAttributes(FontAttributes& target, const IDrawingTarget& source) { copyFont(target, source); }

void CopyRTBoxFontAttributes(FontAttributes& target, const QFont& source) { copyRichTextFont(target, source); }
void CopyRTBoxFontAttributes(QFont& target, const QFont& source) { copyRichTextFont(target, source); }
void CopyRTBoxFontAttributes(IDrawingTarget& target, const QFont& source) { copyRichTextFont(target, source); }

