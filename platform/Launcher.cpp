/*
 * Checks that the target exists on disk, then hands it to a detached process or the desktop, so
 * true means handed over, not finished well.
 */
#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

bool ProcessLauncher::open(const QString& program, const QString& parameters, const QString& workingFolder)
{
    // A bare name is looked up in the current directory, not in PATH.
    if (!QFileInfo(program).isExecutable()) return false;
    // No shell is involved: -a "b c" becomes the two arguments -a and b c.
    return QProcess::startDetached(program, QProcess::splitCommand(parameters), workingFolder);
}

bool ProcessLauncher::openFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool ProcessLauncher::canRunas() const { return !QStandardPaths::findExecutable("pkexec").isEmpty(); }

bool ProcessLauncher::runas(const QString& program, const QString& parameters, const QString& workingFolder)
{
    const QString pkexec = QStandardPaths::findExecutable("pkexec");
    if (pkexec.isEmpty() || !QFileInfo(program).exists()) return false;
    // pkexec takes the program to run as its first argument, then that program's own.
    QStringList args{program};
    args << QProcess::splitCommand(parameters);
    return QProcess::startDetached(pkexec, args, workingFolder);
}

} // namespace platform
