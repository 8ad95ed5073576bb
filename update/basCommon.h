#pragma once
// File-system, folder and version helpers in the manner of a setup program, shared by Update and
// Ardentil. On Linux the "Windows" and "System" folders are the "system" sub-folder of the installation
// folder (settings value "Path"), and the Fonts folder is the user's fonts folder that fontconfig reads.
// A folder that cannot be found is "" (never the root): callers refuse what would go there.
#include <QString>

namespace platform {
class Registry;
}

namespace basCommon {

// Four signed 16-bit numbers compared in this order; major 32767 means no version was read.
struct VersionRecord {
    qint16 major = 0;
    qint16 minor = 0;
    qint16 build = 0;
    qint16 priv = 0;
    bool operator==(const VersionRecord&) const = default;
};
constexpr qint16 NoVersion = 32767;

// An absolute, existing folder that is not the root, a system folder (/usr, /etc, /var ...) or the home
// folder itself: the only kind of installation folder under which the special folders are looked for.
bool IsUsableInstallFolder(const QString& path);
QString GetWindowsDir(const platform::Registry& registry);
QString GetSystemDir(const platform::Registry& registry);
QString GetFontsFolder();
QString TrimAtNull(const QString& text);
// Trailing blanks removed, then "/" appended unless the text ends in "/" or "\"; an empty text stays empty.
QString AddBackslash(QString& text);
QString GetFileExtension(const QString& path);
void ParseVersionText(const QString& text, VersionRecord& version);
bool ReadVersionLine(const QString& path, VersionRecord& version);
bool ReadDepVersionLine(const QString& path, VersionRecord& version);
// Linux files carry no version resource: only a ".DEP" file (any case) is read, in its text form.
bool ReadFileVersion(const QString& path, VersionRecord& version, bool fromVersionLine);
// 2 when a is newer, 0 when older, 1 when equal.
int CompareVersions(const VersionRecord& a, const VersionRecord& b);

} // namespace basCommon
