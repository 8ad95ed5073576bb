#pragma once
// Reading a help file through the help reader program (helpreader, beside the program): chmlib is
// never loaded into the program, so a damaged file can end the reader but never the program. The
// reader runs once per file opened and hands back every object of it; it runs under limits on wall
// time, processor time and address space, and its answer is read only up to the answer's size limit.
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

struct HelpReaderLimits {
    int timeoutMs = 5000;                         // wall time, and processor time rounded up to seconds
    qint64 addressSpaceBytes = 512ll * 1024 * 1024; // the reader's whole address space
};
// The limits every start uses (tests shorten them).
HelpReaderLimits& helpReaderLimits();

// The reader program: $MORVELANT_HELP_READER when set (tests, a build tree), else "helpreader" in the
// folder of the running executable, else in the program folder.
QString helpReaderProgram();

// The reader's complete answer for the file, or nothing (with the reason in `why`) when the reader is
// missing, fails, is stopped at a limit or answers more than an answer may hold.
std::optional<QByteArray> runHelpReader(const QString& chmPath, QString* why = nullptr);

} // namespace platform
