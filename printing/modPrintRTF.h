#pragma once
// Graphic text on the printer: the text of a picture's text box, laid out as the box lays it out
// (word-wrapped to the rectangle's width, in its font) and drawn once into a rectangle given in twips,
// clipped at its bottom: what does not fit is not printed and no second page is made.
#include "foundation/WindowInterfaces.h"

class IPrinterTarget;

namespace modPrintRTF {

// True when drawn (or when there is no text); false on any failure, including a rectangle whose
// corners overflow 32 bits. The target's ScaleMode is the same afterwards.
bool PrintRTF(IPrinterTarget& printer, const GraphicTextProps& text, qint32& left, qint32& top, qint32& width,
              qint32& height);

} // namespace modPrintRTF
