/*
 * Works out the program's folders and file names. All of them start from programFolder, so the
 * environment override also moves the reported executable path and the first choice for the data
 * folder.
 */
#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace platform {

QString AppInfo::programFolder()
{
    const QByteArray env = qgetenv("MORVELANT_PROGRAM_DIR");
    if (!env.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(env));
    if (QCoreApplication::instance()) return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QDir::currentPath();
}

QString AppInfo::programFilePath()
{
    // Folder and name may have different origins: with the override /build and the executable
    // /usr/bin/app the result is /build/app.
    if (QCoreApplication::instance())
        return programFolder() + '/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return programFolder() + "/morvelant";
}

QString AppInfo::programFileName() { return QFileInfo(programFilePath()).fileName(); }

QString AppInfo::programBaseName() { return QFileInfo(programFilePath()).completeBaseName(); }

bool AppInfo::isWritableFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) return false;
    // Creating a file is the test, so a read-only file system is noticed too; the probe is deleted
    // when it goes out of scope.
    QTemporaryFile probe(folder + "/.probe-XXXXXX");
    return probe.open();
}

QString AppInfo::dataFolder()
{
    const QString program = programFolder();
    if (isWritableFolder(program)) return program;
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
    const QString folder = base + "/Quorvane/Morvelant";
    QDir().mkpath(folder);
    return folder;
}

} // namespace platform
