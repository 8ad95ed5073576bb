#pragma once
// The Intelligent Mail barcode (USPS-B-3200) as the 65 bar letters of the "USPSIMBStandard" font:
// "A" ascender, "D" descender, "F" full bar, "T" tracker, left to right.
//
// The tracking code is 20 digits whose second digit is 0-4 (barcode identifier, service type, mailer
// and serial number); the routing code is the delivery point ZIP of 0, 5, 9 or 11 digits. The two are
// folded into one 102-bit number, protected by an 11-bit CRC, cut into ten codewords and each codeword
// drawn as a 13-bit character spread over the bars by the standard's fixed table.
#include <QString>

namespace imb {
inline constexpr int BarCount = 65;
}

// The 65 bar letters, or "" when the tracking or routing code is not acceptable (wrong length, second
// tracking digit above 4, anything other than the digits 0-9).
QString EncodeIntelligentMail(const QString& tracking, const QString& routing);

// The text a barcode font receives for a barcode's merged text. For "USPSIMBStandard": " " (the
// template) stays " "; 65 letters among A, D, F, T pass unchanged; digits, once blanks and hyphens are
// dropped, 20, 25, 29 or 31 of them, are encoded (the first 20 are the tracking code, the rest the
// routing code); anything else gives "" so no barcode is drawn. Every other font gets the text as it is.
QString BarcodeGlyphText(const QString& fontName, const QString& text);
