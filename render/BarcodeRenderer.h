#pragma once
// The one drawing of a postal barcode, on the design window's picture box and on the printer alike: the
// barcode's text goes to its barcode font (BarcodeGlyphText), printed with the top-left of the line at
// the target's current position, so the tallest bars' tops are at that position.
//
// A barcode is never drawn in a substitute font, which would print digits or letters instead of bars:
// when the font is not loaded nothing is drawn and an error is raised. Every drawing target draws the
// program's barcode faces without hinting and without falling back to other fonts, so the bars are
// exactly what the font says.
#include <QString>

class IDrawingTarget;

// True when `fontName` is a font family the program can draw with.
bool BarcodeFontAvailable(const QString& fontName);

// Sets the face and size on the target and prints BarcodeGlyphText(fontName, text) at the current
// position; afterwards the position is at the start of the next line, as Print leaves it. Raises
// VbError 53 (its font file is missing) with the "Unable to locate installed Barcode fonts" message of
// `language` (0 English, 1 French, 2 German), followed by ": " and the font's name when it has one,
// when the font is not loaded, before drawing anything.
void RenderBarcode(IDrawingTarget& target, const QString& fontName, double fontSize, const QString& text,
                   int language = 0);

// The drawing half of RenderBarcode, for a caller that has already checked the face with
// BarcodeFontAvailable, set it and its size on the target, and made the glyphs with BarcodeGlyphText
// (the design window, which sizes the box to them first).
void PrintBarcodeGlyphs(IDrawingTarget& target, const QString& glyphs);
