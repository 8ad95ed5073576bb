#pragma once
// The six font properties, in the order FontName, bold, italic, size, strikethru, underline, between the
// font holders of the program: plain font properties (the font dialog's font), a QFont, and a drawing
// target (the printer, a picture box). A QFont or a drawing target keeps its own size when the source's
// is 0 or less, which it cannot hold.
#include "foundation/WindowInterfaces.h"

class IDrawingTarget;
class QFont;

void CopyFontAttributes(FontAttributes& target, const FontAttributes& source);
void CopyFontAttributes(QFont& target, const FontAttributes& source);
void CopyFontAttributes(FontAttributes& target, const QFont& source);
void CopyFontAttributes(QFont& target, const QFont& source);
void CopyFontAttributes(IDrawingTarget& target, const IDrawingTarget& source);
void CopyFontAttributes(IDrawingTarget& target, const FontAttributes& source);
void CopyFontAttributes(FontAttributes& target, const IDrawingTarget& source);
// A rich text box's font to an object with font properties; the size only when it is above 0.
void CopyRTBoxFontAttributes(FontAttributes& target, const QFont& source);
void CopyRTBoxFontAttributes(QFont& target, const QFont& source);
void CopyRTBoxFontAttributes(IDrawingTarget& target, const QFont& source);
