#pragma once
// Reading Qt's own texts as a user sees them: the buttons of a real question box, and whether Qt's
// catalogue for a language is installed at all.
#include "platform/QtTranslations.h"
#include "platform/UserDialogs.h"

#include "ModalAnswer.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QStringList>
#include <algorithm>

namespace testsupport {

// The button texts of a real Yes/No question shown over `parent`, sorted; the question is answered No.
inline QStringList questionButtonTexts(QWidget* parent)
{
    QStringList texts;
    answerModal<QMessageBox>([&texts](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons()) texts << b->text();
        if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
    });
    platform::QtUserDialogs(parent).messageBox(QStringLiteral("Replace the design?"),
                                               platform::Msg::YesNo | platform::Msg::Question, QString());
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Empty when Qt's catalogue for the language is installed, else why a test cannot look at it.
inline QString missingQtCatalogue(int language)
{
    const QString file = platform::qtTranslationsFile(language);
    if (file.isEmpty() || QFile::exists(file)) return {}; // English needs none
    return QStringLiteral("Qt's own catalogue %1 is not installed (Debian package qt6-translations-l10n)").arg(file);
}

} // namespace testsupport
