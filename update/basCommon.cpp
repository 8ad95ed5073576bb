/*
 * Finds the special folders below the installation folder and reads, parses and compares version
 * numbers. The folder functions start from the "Path" setting, which must pass
 * IsUsableInstallFolder before anything is created under it, and they create the folder they
 * return. The version readers share one line scanner and differ only in where the third number
 * goes. Failures come back as an empty string or false.
 */
#include "update/basCommon.h"

#include "foundation/VbCompat.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

namespace basCommon {
namespace {

const QString kProductKey = QStringLiteral("SOFTWARE\\Quorvane\\Morvelant");

// A special folder always exists on the original platform; here it is made on first use.
QString existingFolder(const QString& folder)
{
    // mkpath() also succeeds when the folder is already there, so only a real failure gives "".
    if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
    QString text = folder;
    return AddBackslash(text);
}

QString installFolder(const platform::Registry& registry)
{
    const auto v = registry.value(platform::RegRoot::LocalMachine, kProductKey, QStringLiteral("Path"));
    // A value of another type, or a path that is not usable, counts as no installation folder, and
    // GetWindowsDir then returns "" without creating anything.
    if (!v || v->type != platform::RegType::Sz) return {};
    QString path = TrimAtNull(v->text).trimmed();
    if (!IsUsableInstallFolder(path)) return {};
    return path;
}

bool readVersionLine(const QString& path, VersionRecord& version, bool moveBuild)
{
    // Set before the file is opened, so a missing file or one without a version line leaves the
    // record marked as unread.
    version.major = NoVersion;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    while (!f.atEnd()) {
        QString line = vb::fromCp1252(f.readLine());
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        // The first line starting with "VERSION=", in any case, decides; later ones are not read.
        // True means that line was found, even if its numbers were out of range and became
        // 0.0.0.0.
        if (line.left(8).toUpper() != QLatin1String("VERSION=")) continue;
        ParseVersionText(line.mid(8), version);
        // With moveBuild "1.2.3" ends as major 1, minor 2, build 0, priv 3; without it the 3 stays
        // in build.
        if (moveBuild) {
            version.priv = version.build;
            version.build = 0;
        }
        return true;
    }
    return false;
}

} // namespace

bool IsUsableInstallFolder(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    const QFileInfo info(path);
    if (!info.isDir()) return false;
    // Comparing the resolved path means a symbolic link to a system folder is refused like the
    // folder itself.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty()) return false;
    // The folders of the system itself, and those under which every path belongs to the system.
    static const QStringList exact = {
        "/",          "/bin",       "/boot",          "/dev",        "/etc",       "/home",     "/lib",
        "/lib32",     "/lib64",     "/libx32",        "/media",      "/mnt",       "/opt",      "/proc",
        "/root",      "/run",       "/sbin",          "/srv",        "/sys",       "/tmp",      "/usr",
        "/var",       "/usr/bin",   "/usr/sbin",      "/usr/lib",    "/usr/lib64", "/usr/libexec", "/usr/share",
        "/usr/include", "/usr/local", "/usr/local/bin", "/usr/local/sbin", "/usr/local/lib", "/usr/local/share",
        "/var/lib",   "/var/tmp",   "/var/cache",     "/var/log",
    };
    static const QStringList trees = {"/etc/", "/proc/", "/sys/", "/dev/", "/boot/", "/run/"};
    // Only the listed folder itself is refused here, so "/opt/app" passes; the trees below refuse
    // everything under them, such as "/etc/app".
    if (exact.contains(real)) return false;
    for (const QString& tree : trees)
        if (real.startsWith(tree)) return false;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    return real != home;
}

QString GetWindowsDir(const platform::Registry& registry)
{
    const QString install = installFolder(registry);
    return install.isEmpty() ? QString() : existingFolder(QDir(install).filePath(QStringLiteral("system")));
}

QString GetSystemDir(const platform::Registry& registry) { return GetWindowsDir(registry); }

QString GetFontsFolder()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    // A relative XDG_DATA_HOME is ignored, as it would depend on the current folder. A home of "/"
    // is refused so that no fonts folder is made under the root.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = QDir::homePath();
        if (home.isEmpty() || home == QLatin1String("/")) return {};
        base = home + QStringLiteral("/.local/share");
    }
    return existingFolder(base + QStringLiteral("/fonts"));
}

QString TrimAtNull(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// Changes the caller's string as well as returning it.
QString AddBackslash(QString& text)
{
    while (text.endsWith(' ')) text.chop(1);
    if (!text.isEmpty() && !text.endsWith('\\') && !text.endsWith('/')) text += '/';
    return text;
}

QString GetFileExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0) return {};
    const QString rest = path.mid(dot + 1);
    // The last dot was in a folder name: "/a.b/file" has no extension.
    if (rest.contains('\\') || rest.contains('/')) return {};
    return rest;
}

void ParseVersionText(const QString& text, VersionRecord& version)
{
    const QStringList parts = text.split('.');
    qint16 numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        const double value = vb::RoundHalfEven(vb::Val(parts[i]));
        if (!std::isfinite(value) || value < -32768 || value > 32767) {
            version = VersionRecord{};
            return;
        }
        numbers[i] = static_cast<qint16>(value);
    }
    version = VersionRecord{numbers[0], numbers[1], numbers[2], numbers[3]};
}

bool ReadVersionLine(const QString& path, VersionRecord& version) { return readVersionLine(path, version, true); }

bool ReadDepVersionLine(const QString& path, VersionRecord& version) { return readVersionLine(path, version, false); }

bool ReadFileVersion(const QString& path, VersionRecord& version, bool fromVersionLine)
{
    if (fromVersionLine) return ReadVersionLine(path, version);
    if (GetFileExtension(path).toUpper() == QLatin1String("DEP")) return ReadDepVersionLine(path, version);
    // For other files the record is left as the caller passed it, not marked with NoVersion.
    return false;
}

int CompareVersions(const VersionRecord& a, const VersionRecord& b)
{
    const qint16 x[4] = {a.major, a.minor, a.build, a.priv};
    const qint16 y[4] = {b.major, b.minor, b.build, b.priv};
    for (int i = 0; i < 4; ++i) {
        if (x[i] > y[i]) return 2;
        if (x[i] < y[i]) return 0;
    }
    return 1;
}

} // namespace basCommon
