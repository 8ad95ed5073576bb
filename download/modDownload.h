#pragma once
// Ardentil's small services: the saved login, the query encoder, the request
// address, the rate text of the progress labels, the date of a server-list row,
// the check of names that came from the server, the installed-file comparison
// and the schema.ini section of the server list. The registry readers, the
// language value and the error box are those of the shared setup helpers.
#include "update/basCommon.h"
#include "update/modRegistry.h"

#include "update/HandOffList.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace platform {
class Registry;
}

namespace ardentil {

using modRegistry::GetLanguage;
using modRegistry::GetRegValue;
using modRegistry::SetLanguage;

// The error number of a server-list row the run refuses.
inline constexpr int ErrRefusedRow = 5;

// The saved download login: "DownloadUser" and "DownloadPassword" beside
// "Current Language".
QString GetSavedUserName(const platform::Registry& registry);
QString GetSavedPassword(const platform::Registry& registry);
void SetSavedUserName(platform::Registry& registry, const QString& name);
void SetSavedPassword(platform::Registry& registry, const QString& password);

// Trimmed of spaces; ASCII letters and digits stand, every other character is
// "%" and two upper-case hex digits of its Windows-1252 code, or of each of its
// UTF-8 bytes where Windows-1252 has no code.
QString URLEncode(const QString& text);

// base & "download.jsp?user=..&passwd=..&f=..&ext=..&app=morvelant"; the name
// splits at its last ".".
QString BuildDownloadURL(const QString& baseURL, const QString& user, const QString& password, const QString& name);

// One decimal in the user's number format; a whole number always ends in ".0".
// Display only: any finite size is accepted.
QString FormatRate(double value);

// "yyyy-mm-dd" (with an optional time) the same on every machine, else the
// user's short date format.
std::optional<QDateTime> ParseDateStamp(const QString& text);

// A name the server may give for a file of the updates folder: bare (no folder
// part, not "." or
// ".."), no double quote or control character, and writable in Windows-1252 for
// the hand-off list.
bool IsAcceptableServerName(const QString& name);

// 2 when the listed file is newer than the installed one, 1 when the same, 0
// when older. The listed version is compared first when given (major !=
// NoVersion) and the installed file carries one; equal or unreadable versions
// fall back to the dates. An installed file whose date cannot be read is older.
int IsSourceNewer(const QDateTime& sourceDate, const basCommon::VersionRecord& sourceVersion, const QString& destName,
                  const QString& destFolder, QString& installedVersion);

// Replaces folder & "schema.ini" by the one section of the server list; false
// (with the reason) when the file could not be written.
bool WriteSchemaIni(const QString& section, const QString& folder, bool header, QString* error = nullptr);

// One row of the server list as the text driver read it. A missing
// "DestPath" or "DateStamp" is null (no value); the other columns read as
// empty text when missing.
struct ServerListRow {
    int row = 0; // 1 for the first row after the header
    QString fileName, zip, dllregister, version;
    std::optional<QString> destPath, dateStamp;
    // What lands in the updates folder: the archive when there is one.
    QString downloadName() const { return zip.isEmpty() ? fileName : zip; }
};

// Every row of the list "folder & listName" that names a file, in order,
// through the text driver (folder's schema.ini must hold the list's section).
// Throws the driver's error for a list it cannot read. recordCount receives
// the number of rows, those without a file name included.
std::vector<ServerListRow> ReadServerList(const QString& folder, const QString& listName, int* recordCount = nullptr);

// The whole list is judged before anything is fetched, so a list that cannot
// be accepted costs no download. Throws VbError naming the row for a name
// that is not a bare file name (or not writable in the hand-off list), a row
// without destination or date, a date that does not read, a destination the
// resolver refuses, and two rows that would put different files under one
// name: one file named twice, a download name shared by a plain file and
// another row, or one of the updates folder's own files (the list itself,
// "update.lst", "schema.ini"). Rows sharing one archive are fine.
void CheckServerList(const std::vector<ServerListRow>& rows, const QString& listName, const handoff::Folders& folders);

} // namespace ardentil
