#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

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

} // namespace platform
