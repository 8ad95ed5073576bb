/*
 * Loads barcode font files into Qt's application fonts, one InstallFont call per face. The bulk
 * functions settle the folder and derive each file name from its face, and a static set of loaded
 * paths lets them be called repeatedly.
 */
#include "objects/modInstallFont.h"

#include "document/BarcodeText.h"
#include "platform/AppInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>

namespace modInstallFont {

namespace {
// Files already loaded (canonical paths): the font database would take a second copy of the same file.
QSet<QString>& loadedFiles()
{
    static QSet<QString> files;
    return files;
}
} // namespace

// Relies on the order of BarcodeFontFaces: these faces are its first six entries, while IMBFace
// takes the last.
QStringList BarcodeFaces()
{
    return BarcodeFontFaces().mid(0, 6);
}

QString IMBFace() { return BarcodeFontFaces().last(); }

QString FontsFolder() { return platform::AppInfo::programFolder() + QStringLiteral("/fonts"); }

void InstallFont(const QString& face, const QString& file, const QString& folder)
{
    const QFileInfo info(QDir(folder).filePath(file));
    if (!info.isFile()) return;
    // The canonical path resolves links and "..", so two spellings of one file count as one.
    const QString path = info.canonicalFilePath();
    if (loadedFiles().contains(path)) return;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) return;
    // A file without the expected family is unloaded and not recorded, so a later call tries it
    // again.
    if (!QFontDatabase::applicationFontFamilies(id).contains(face, Qt::CaseInsensitive)) {
        QFontDatabase::removeApplicationFont(id);
        return;
    }
    loadedFiles().insert(path);
}

void InstallBarcodeFonts(const QString& folder)
{
    const QString from = folder.isEmpty() ? FontsFolder() : folder;
    for (const QString& face : BarcodeFaces()) InstallFont(face, face + QStringLiteral(".TTF"), from);
}

void InstallProgramFonts(const QString& folder)
{
    const QString from = folder.isEmpty() ? FontsFolder() : folder;
    InstallBarcodeFonts(from);
    InstallFont(IMBFace(), IMBFace() + QStringLiteral(".TTF"), from);
}

} // namespace modInstallFont
