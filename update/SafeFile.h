#pragma once
// The last step of writing a file that replaces another: the temporary file, written completely in the
// target's folder, takes its mode and date and is renamed over the target in one step, so the target
// is either the old file or the whole new one.
#include <QDateTime>
#include <QString>

class QTemporaryFile;

namespace safefile {

// An open temporary file beside the target; "." + name + a random suffix.
QString TemporaryTemplate(const QString& target);
// False when any step fails; the temporary file is then removed when it goes away, the target untouched.
bool CommitReplacement(QTemporaryFile& temporary, const QString& target, unsigned mode, const QDateTime& modified);

} // namespace safefile
