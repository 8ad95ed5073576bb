/*
 * Finds fixtures, reads and writes whole files, and swaps process-wide state during a test. The
 * scoped classes put back the registry folder or printer catalog they replaced, so nested ones
 * must end in reverse order. An absent fixture folder shows as an empty path.
 */
#include "TestSupport.h"

#include "platform/PrinterCatalog.h"

#include <QDir>
#include <QFile>

namespace testsupport {

QString fixturesDir()
{
    QString dir = QString::fromLocal8Bit(qgetenv("MORVELANT_FIXTURES"));
    if (dir.isEmpty()) dir = QStringLiteral(MORVELANT_FIXTURES_DIR);
    // A folder set in the environment but absent gives an empty result; the compiled-in one is not
    // tried.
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
    // A file that cannot be opened reads like an empty one.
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
    // Runs before m_catalog is destroyed, so the program's pointer does not outlive the catalog.
    platform::PrinterCatalog::setProgram(m_before);
}

} // namespace testsupport
