#pragma once
// Helpers shared by the tests of every folder.
#include <QByteArray>
#include <QString>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QStringList>
#include <clocale>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace platform {
class PrinterCatalog;
}

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace testsupport {

// The permission bits of a file (of the file a link names); 0 when there is none.
inline unsigned modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// The program's printers for one test: a catalog of the given stand-ins writing PDFs into a scratch
// folder, with the PDF printer or without (a machine with no printer at all); the previous catalog
// comes back when it goes away.
class ScopedPrinters {
public:
    explicit ScopedPrinters(bool pdfPrinter, const QStringList& standIns = {});
    ~ScopedPrinters();
    platform::PrinterCatalog& catalog() { return *m_catalog; }
    QString pdfFolder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<platform::PrinterCatalog> m_catalog;
    platform::PrinterCatalog* m_before = nullptr;
};

// The shared fixture folder (../shared/fixtures beside the repository); empty when it is absent.
QString fixturesDir();
// Full path of a fixture, or empty (and the caller skips) when the folder is absent.
QString fixture(const QString& relative);

// A fresh registry folder for one test; restores the previous one when it goes away.
class ScopedRegistry {
public:
    ScopedRegistry();
    ~ScopedRegistry();
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Running a test as a user who cannot write where root can: when this program runs as root, the test
// named by filter ("Suite.Name") runs again in a child of this program as the user "nobody"
// (setpriv), and its outcome is handed back. `why` says what stopped the child from starting.
struct UnprivilegedRun {
    bool asRoot = false; // false: this process is not root, the caller runs the checks itself
    bool started = false;
    int exitCode = -1;
    QString output;
    QString why;
};
UnprivilegedRun rerunUnprivileged(const QString& filter);

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);

// Switches the C library's numeric locale to one with a decimal comma, as the toolkit does at start-up on
// a German desktop; compiles one into a scratch folder when the system has none installed.
class CommaNumericLocale {
public:
    CommaNumericLocale()
    {
        m_old = std::setlocale(LC_NUMERIC, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (std::setlocale(LC_NUMERIC, name)) return;
        const QString localedef = QStandardPaths::findExecutable("localedef");
        if (localedef.isEmpty() || !QFile::exists("/usr/share/i18n/locales/de_DE") || !m_dir.isValid()) return;
        QProcess::execute(localedef, {"-i", "de_DE", "-f", "UTF-8", m_dir.filePath("de_DE.UTF-8")});
        qputenv("LOCPATH", m_dir.path().toLocal8Bit());
        m_locpath = true;
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~CommaNumericLocale()
    {
        std::setlocale(LC_NUMERIC, m_old.c_str());
        if (m_locpath) qunsetenv("LOCPATH");
    }
    bool active() const { return *std::localeconv()->decimal_point == ','; }

private:
    std::string m_old;
    QTemporaryDir m_dir;
    bool m_locpath = false;
};

} // namespace testsupport

#define SKIP_WITHOUT_FIXTURES()                                                                        \
    do {                                                                                               \
        if (testsupport::fixturesDir().isEmpty())                                                      \
            GTEST_SKIP() << "shared fixtures folder not found (expected ../shared/fixtures beside the " \
                            "repository)";                                                             \
    } while (0)
