#pragma once
// Makes the program's barcode fonts usable. Setup puts the font files into the program's "fonts"
// folder; they are loaded as application fonts, which last while the program runs, so nothing is copied
// and nothing outside the program is written. Nothing is reported either: whoever needs a font finds
// out by looking in the font list (QFontDatabase::families()).
#include <QString>
#include <QStringList>

namespace modInstallFont {

// The six POSTNET and PLANET faces, in the order they are installed; each file is face + ".TTF".
QStringList BarcodeFaces();
// The Intelligent Mail face, shipped beside them.
QString IMBFace();

// The program's fonts folder.
QString FontsFolder();

// Loads folder/file when it exists and brings the family `face`; a file that brings another family is
// dropped again, and a file already loaded is not loaded twice.
void InstallFont(const QString& face, const QString& file, const QString& folder);

// The six POSTNET and PLANET fonts from `folder` (the program's fonts folder when empty).
void InstallBarcodeFonts(const QString& folder = {});

// All seven barcode fonts, for the program's start.
void InstallProgramFonts(const QString& folder = {});

} // namespace modInstallFont
