/*
 * Names a temporary file beside its target and moves it over the target once it is complete.
 * Sharing the folder keeps both on one file system, which rename() needs.
 */
#include "update/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <sys/stat.h>

namespace safefile {

QString TemporaryTemplate(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX");
}

bool CommitReplacement(QTemporaryFile& temporary, const QString& target, unsigned mode, const QDateTime& modified)
{
    // Flushing comes before the date is set, as a later write would change it again.
    if (!temporary.flush() || ::fchmod(temporary.handle(), mode_t(mode)) != 0) return false;
    if (modified.isValid()) temporary.setFileTime(modified, QFileDevice::FileModificationTime);
    temporary.close();
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    temporary.setAutoRemove(false);
    return true;
}

} // namespace safefile
