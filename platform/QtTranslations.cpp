#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTranslator>

#include <iterator>
#include <memory>

namespace platform {

namespace {
const char* localeName(int language)
{
    switch (language) {
    case 1: return "fr";
    case 2: return "de";
    default: return nullptr;
    }
}

// The catalogue in use and the language it was loaded for; one for the whole program.
QTranslator* g_translator = nullptr;
int g_language = 0;
} // namespace

QString qtTranslationsFile(int language)
{
    const char* name = localeName(language);
    if (!name) return {};
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        .filePath(QStringLiteral("qtbase_%1.qm").arg(QString::fromLatin1(name)));
}

bool useQtTranslations(int language)
{
    if (!localeName(language)) language = 0;
    if (g_translator && g_language == language) return true;
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
        g_translator = nullptr;
    }
    g_language = 0;
    if (language == 0) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(qtTranslationsFile(language))) return false;
    QCoreApplication::installTranslator(translator.get());
    g_translator = translator.release();
    g_language = language;
    return true;
}

void retranslateSystemMenu(QMdiSubWindow* window)
{
    if (!window || !window->systemMenu()) return;
    // The texts Qt gives the menu's entries, in the order it adds them (a separator before Close).
    static const char* const entries[] = {"&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "Stay on &Top",
                                          nullptr, "&Close"};
    const QList<QAction*> actions = window->systemMenu()->actions();
    if (actions.size() != int(std::size(entries))) return; // a menu of another make: left as it is
    for (int i = 0; i < actions.size(); ++i)
        if (entries[i] && !actions[i]->isSeparator())
            actions[i]->setText(QCoreApplication::translate("QMdiSubWindow", entries[i]));
}

} // namespace platform
