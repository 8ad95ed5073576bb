#include "TestSupport.h"

#include <QCoreApplication>
#include "platform/PrinterCatalog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

namespace testsupport {

QString fixturesDir()
{
    QString dir = QString::fromLocal8Bit(qgetenv("MORVELANT_FIXTURES"));
    if (dir.isEmpty()) dir = QStringLiteral(MORVELANT_FIXTURES_DIR);
    return QDir(dir).exists() ? QDir::cleanPath(dir) : QString();
}

QString fixture(const QString& relative)
{
    const QString dir = fixturesDir();
    return dir.isEmpty() ? QString() : dir + '/' + relative;
}

ScopedRegistry::ScopedRegistry() : m_old(qgetenv("MORVELANT_REGISTRY_DIR"))
{
    qputenv("MORVELANT_REGISTRY_DIR", QFile::encodeName(m_dir.path()));
}

ScopedRegistry::~ScopedRegistry() { qputenv("MORVELANT_REGISTRY_DIR", m_old); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

} // namespace testsupport

namespace testsupport {

UnprivilegedRun rerunUnprivileged(const QString& filter)
{
    UnprivilegedRun run;
    if (::geteuid() != 0) return run;
    run.asRoot = true;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        run.why = QStringLiteral("setpriv is not installed");
        return run;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child's own test main gives it fresh settings and data folders that it owns.
    for (const char* name : {"MORVELANT_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "MORVELANT_TEST_HOME", "HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QStringLiteral("/tmp"));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForStarted(10000) || !child.waitForFinished(120000)) {
        run.why = QStringLiteral("the child did not run: ") + child.errorString();
        return run;
    }
    run.output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() != QProcess::NormalExit) {
        run.why = QStringLiteral("the child crashed");
        run.started = true;
        return run;
    }
    // A program the user "nobody" may not even start (a private build folder) says so on its output.
    if (run.output.contains(QStringLiteral("Permission denied")) && !run.output.contains(QStringLiteral("[ RUN"))) {
        run.why = QStringLiteral("the user nobody cannot run ") + QCoreApplication::applicationFilePath();
        return run;
    }
    run.started = true;
    run.exitCode = child.exitCode();
    return run;
}

ScopedPrinters::ScopedPrinters(bool pdfPrinter, const QStringList& standIns)
{
    platform::PrinterSystemList list;
    for (const QString& name : standIns) {
        platform::PrinterDescription d;
        d.name = name;
        d.driver = QStringLiteral("stand-in");
        d.port = m_dir.path();
        d.pdf = true;
        list.printers.append(d);
    }
    if (!standIns.isEmpty()) list.defaultName = standIns.first();
    m_catalog = std::make_unique<platform::PrinterCatalog>(list, m_dir.path(), pdfPrinter);
    m_before = platform::PrinterCatalog::setProgram(m_catalog.get());
}

ScopedPrinters::~ScopedPrinters()
{
    platform::PrinterCatalog::setProgram(m_before);
}

} // namespace testsupport
