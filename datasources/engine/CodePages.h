#pragma once
// One table of the code pages the readers meet: the DOS and Windows code pages of dBase, FoxPro,
// Paradox and Excel files, decoded through the C library's converters where it has them and through
// small tables of our own where it has none (Mazovia, Kamenický).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace engine {

// Mac Roman as the Excel and dBase headers number it (besides 10000).
constexpr int kMacRomanAlias = 0x8000;

// Whether bytes of the code page can be turned into text.
bool codePageKnown(int codePage);

// The text of bytes in a code page. A code page that cannot be converted is read as Windows-1252 and
// known (when given) is set to false, so the caller can report it.
QString decodeCodePage(QByteArrayView bytes, int codePage, bool* known = nullptr);

// The message for a code page the program cannot convert, naming the file and the number.
QString unknownCodePageMessage(const QString& file, int codePage);

} // namespace engine
