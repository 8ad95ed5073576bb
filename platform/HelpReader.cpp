/*
 * Runs the reader program as a child process under resource limits, gathers its standard output
 * and returns it when the child ended normally with exit code Ok. Any failure gives a reason and
 * no bytes, so partial output is not passed on. The limits are one shared object, copied at the
 * start of a run. The bytes are not parsed here.
 */
#include "platform/HelpReader.h"

#include "platform/AppInfo.h"
#include "platform/HelpReaderProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

namespace platform {

HelpReaderLimits& helpReaderLimits()
{
    static HelpReaderLimits limits;
    return limits;
}

QString helpReaderProgram()
{
    const QString fromEnvironment = qEnvironmentVariable("MORVELANT_HELP_READER");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    const QString name = QStringLiteral("/helpreader");
    // The folder of the executable can be asked for only while an application object exists.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + name;
        if (QFileInfo(beside).isExecutable()) return beside;
    }
    return AppInfo::programFolder() + name;
}

std::optional<QByteArray> runHelpReader(const QString& chmPath, QString* why)
{
    auto fail = [why](const QString& reason) -> std::optional<QByteArray> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const QString program = helpReaderProgram();
    if (!QFileInfo(program).isExecutable()) return fail(QStringLiteral("the help reader %1 is missing").arg(program));
    const HelpReaderLimits limits = helpReaderLimits();

    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setChildProcessModifier([limits] {
        // Runs in the child between fork and exec: only plain system calls here.
        const rlim_t seconds = rlim_t((limits.timeoutMs + 999) / 1000);
        // Seconds are rounded up: 5000 ms gives 5, 5001 ms gives 6. At the soft limit the system
        // signals the child, and one second later, at the hard limit, it kills it.
        const rlimit cpu{seconds, seconds + 1};
        const rlimit space{rlim_t(limits.addressSpaceBytes), rlim_t(limits.addressSpaceBytes)};
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CPU, &cpu);
        setrlimit(RLIMIT_AS, &space);
        setrlimit(RLIMIT_CORE, &none);
        setrlimit(RLIMIT_FSIZE, &none); // the reader writes no file, only its answer to the pipe
    });
    p.start(program, {chmPath});
    if (!p.waitForStarted(limits.timeoutMs)) return fail(QStringLiteral("the help reader could not be started: ") + p.errorString());

    // Counting begins after the start, which has its own wait of the same length.
    const QDeadlineTimer deadline(limits.timeoutMs);
    const qint64 maxAnswer = qint64(helpreader::MaxAnswerSize);
    QByteArray answer;
    auto stop = [&p] {
        p.kill();
        p.waitForFinished(2000);
    };
    while (p.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            stop();
            return fail(QStringLiteral("the help reader did not finish within %1 ms").arg(limits.timeoutMs));
        }
        // With 5000 ms left the slice is 200, with 30 left it is 30, so the deadline and the size
        // are looked at several times a second.
        const int slice = int(std::clamp<qint64>(deadline.remainingTime(), 1, 200));
        // A reader that closed its output but runs on is waited for, not polled.
        if (!p.waitForReadyRead(slice) && p.state() != QProcess::NotRunning) p.waitForFinished(slice);
        answer += p.readAllStandardOutput();
        if (answer.size() > maxAnswer) {
            stop();
            return fail(QStringLiteral("the help reader's answer is too large"));
        }
    }
    // Output that came in between the last read and the child's end is still in the buffer.
    answer += p.readAllStandardOutput();
    if (answer.size() > maxAnswer) return fail(QStringLiteral("the help reader's answer is too large"));
    // Comes before the exit code, which means nothing for a child ended by a signal, as at a
    // processor time limit.
    if (p.exitStatus() != QProcess::NormalExit) return fail(QStringLiteral("the help reader failed on the file"));
    if (p.exitCode() != helpreader::Ok) return fail(QStringLiteral("the help reader refused the file (%1)").arg(p.exitCode()));
    return answer;
}

} // namespace platform
