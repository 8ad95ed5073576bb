#pragma once
// Qt's own texts (the standard buttons of message boxes, the file, font, colour and page-setup dialogs)
// in the program's interface language, from the catalogues the system installs for Qt.

#include <QString>

class QMdiSubWindow;

namespace platform {

// Interface language as the programs store it: 0 English, 1 French, 2 German; any other number is
// English. The catalogue of a previous call is replaced, so the next box or dialog speaks the new
// language. False when the language needs a catalogue that is not installed: Qt's texts then stay
// English.
bool useQtTranslations(int language);

// Qt makes a sub-window's system menu (Restore, Move, Size, ..., Close) once, in the language of that
// moment, and never translates it again: its texts are put in the language now in use.
void retranslateSystemMenu(QMdiSubWindow* window);

// The catalogue file for a language ("qtbase_de.qm"), empty for English; absolute path.
QString qtTranslationsFile(int language);

} // namespace platform
