#pragma once
// Qt's own texts (the standard buttons of message boxes, the file, font, colour and page-setup dialogs)
// in the program's interface language, from the catalogues the system installs for Qt.

#include <QString>

namespace platform {

// Interface language as the programs store it: 0 English, 1 French, 2 German; any other number is
// English. The catalogue of a previous call is replaced, so the next box or dialog speaks the new
// language. False when the language needs a catalogue that is not installed: Qt's texts then stay
// English.
bool useQtTranslations(int language);

// The catalogue file for a language ("qtbase_de.qm"), empty for English; absolute path.
QString qtTranslationsFile(int language);

} // namespace platform
