#pragma once
// The text a postal barcode is drawn and printed with: the values of its field markers for the current
// record, with the POSTNET check digit when asked, as "!" + 10 or 12 digits + "|" for the POSTNET and
// PLANET fonts, or unchanged for the Intelligent Mail font. A marker naming a column the merge source
// lacks makes the whole text empty: no bars for that piece.
#include "document/AppState.h"

// True when the canvas shows the template: the record counter reads "Template" or TemplateMode is set.
bool InTemplateView(const AppState& state);

QString MergeBarcodeText(const AppState& state, int i);
QString GetIMBarcodeText(const AppState& state, int i, bool printing);
QString GetBarcodeText(const AppState& state, int i, bool printing);
QString CalcCheckDigit(const QString& text);

// The seven barcode faces the program ships: the POSTNET and PLANET faces in the order they are
// installed, then the Intelligent Mail face.
const QStringList& BarcodeFontFaces();
// True when `family` is one of them (font families match whatever their case).
bool IsBarcodeFace(const QString& family);
