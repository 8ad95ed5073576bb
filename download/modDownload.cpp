/*
 * Prepares and checks what a download run works from: the saved login, the request address, the
 * server list and the comparison with installed files. WriteSchemaIni has to put the list's
 * section into the folder before ReadServerList opens the list through the text driver. The rows
 * it returns go to CheckServerList, which applies the same name and date helpers that callers can
 * use singly and throws at the first row it refuses. No function keeps state between calls; the
 * login lives in the registry alone.
 */
#include "download/modDownload.h"

#include "datasources/engine/Engine.h"
#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "platform/AtomicFile.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "update/HandOffList.h"

#include <QFileInfo>
#include <QHash>
#include <cmath>

namespace ardentil {
namespace {

// The getters and setters share these two value names, so a changed name would leave an already
// stored login unread.
const QString kUserValue = QStringLiteral("DownloadUser");
const QString kPasswordValue = QStringLiteral("DownloadPassword");

QString savedValue(const platform::Registry& registry, const QString& name)
{
    return GetRegValue(registry, platform::RegRoot::LocalMachine, modRegistry::RegistrationKey(), name);
}

// Takes an unsigned byte so that the shift gives an index from 0 to 15; a signed char above 0x7F
// would give a negative one. 0xE9 splits into 14 and 9 and becomes "%E9".
void appendHex(QString& out, uchar byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    out += QLatin1Char(digits[byte >> 4]);
    out += QLatin1Char(digits[byte & 15]);
}

bool isAsciiAlnum(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Only spaces, as the original trimmed.
QString trimSpaces(const QString& text)
{
    // The second loop stops at start, so a text of spaces alone ends as an empty one. Tabs and
    // line breaks stay and are encoded later.
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] == QLatin1Char(' ')) ++start;
    while (end > start && text[end - 1] == QLatin1Char(' ')) --end;
    return text.mid(start, end - start);
}

} // namespace

QString GetSavedUserName(const platform::Registry& registry) { return savedValue(registry, kUserValue); }
QString GetSavedPassword(const platform::Registry& registry) { return savedValue(registry, kPasswordValue); }

void SetSavedUserName(platform::Registry& registry, const QString& name)
{
    modRegistry::SetRegValue(registry, platform::RegRoot::LocalMachine, modRegistry::RegistrationKey(), kUserValue,
                             name);
}

void SetSavedPassword(platform::Registry& registry, const QString& password)
{
    modRegistry::SetRegValue(registry, platform::RegRoot::LocalMachine, modRegistry::RegistrationKey(), kPasswordValue,
                             password);
}

QString URLEncode(const QString& text)
{
    QString out;
    // Goes by code point rather than UTF-16 unit, so a character outside the basic plane reaches
    // the UTF-8 step whole and not as two surrogate halves.
    for (char32_t c : trimSpaces(text).toUcs4()) {
        if (isAsciiAlnum(c)) {
            out += QChar(char16_t(c));
            continue;
        }
        const QString one = QString::fromUcs4(&c, 1);
        bool encoded = false;
        const QByteArray cp = vb::toCp1252(one, &encoded);
        // The flag decides, since toCp1252 puts "?" for a character it cannot map and that would
        // otherwise be sent as "%3F". The euro sign has the code 0x80 and gives "%80"; a Greek
        // capital omega has none and gives its UTF-8 bytes, "%CE%A9".
        const QByteArray bytes = encoded && cp.size() == 1 ? cp : one.toUtf8();
        for (char b : bytes) appendHex(out, uchar(b));
    }
    return out;
}

QString BuildDownloadURL(const QString& baseURL, const QString& user, const QString& password, const QString& name)
{
    // "setup.tar.gz" gives the base "setup.tar" and the extension "gz". A name without a dot is
    // all base, and "ext=" is still sent with nothing after it. baseURL is put in front as it
    // stands, so it must already end where "download.jsp" can follow.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    return baseURL + QStringLiteral("download.jsp?user=") + URLEncode(user) + QStringLiteral("&passwd=") +
           URLEncode(password) + QStringLiteral("&f=") + URLEncode(base) + QStringLiteral("&ext=") + URLEncode(ext) +
           QStringLiteral("&app=morvelant");
}

QString FormatRate(double value)
{
    // An infinity or NaN, such as a division by zero time yields, has no integer form and shows as
    // zero.
    if (!std::isfinite(value)) return QStringLiteral("0.0");
    // Tenths, halves to the even neighbour, in a 64-bit integer: a fast transfer
    // or a long remaining time must not overflow a display figure.
    const double tenths = std::nearbyint(value * 10.0);
    // Converting a double beyond the 64-bit range is undefined, so figures near that limit (about
    // 9.22e18) are formatted directly from the double.
    if (std::fabs(tenths) >= 9.0e18) return QString::number(value, 'f', 1);
    const qint64 y = static_cast<qint64>(tenths);
    const qint64 whole = y / 10;
    const qint64 rest = y % 10;
    if (rest == 0) return QString::number(whole) + QStringLiteral(".0");
    // Integer division drops the sign when the whole part is 0: -0.5 gives y = -5, whole 0 and
    // rest -5, so the minus is written by hand and the rest made positive. 12.34 gives y = 123 and
    // shows 12 and 3 around the separator.
    QString text = (y < 0 && whole == 0 ? QStringLiteral("-0") : QString::number(whole)) +
                   platform::Locale::decimalSeparator() + QString::number(rest < 0 ? -rest : rest);
    return text;
}

std::optional<QDateTime> ParseDateStamp(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    static const char* const isoForms[] = {"yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm",
                                           "yyyy-MM-ddTHH:mm:ss"};
    // These fixed forms go first so that the user's locale cannot change how such a stamp reads.
    // Each form must match the whole text, so their order does not matter among themselves; a date
    // without a time means midnight.
    for (const char* form : isoForms) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(form));
        if (dt.isValid()) return dt;
    }
    const QString local = platform::Locale::shortDateFormat();
    for (const QString& form : {local, local + QStringLiteral(" H:mm"), local + QStringLiteral(" H:mm:ss"),
                                local + QStringLiteral(" h:mm AP"), local + QStringLiteral(" h:mm:ss AP")}) {
        const QDateTime dt = QDateTime::fromString(t, form);
        if (dt.isValid()) return dt;
    }
    return std::nullopt;
}

bool IsAcceptableServerName(const QString& name)
{
    // isCp1252 passes just the text that toCp1252 writes without putting "?" for a character,
    // which would turn the name into another one.
    return handoff::IsBareFileName(name) && !name.contains(QLatin1Char('"')) && vb::isCp1252(name);
}

int IsSourceNewer(const QDateTime& sourceDate, const basCommon::VersionRecord& sourceVersion, const QString& destName,
                  const QString& destFolder, QString& installedVersion)
{
    // Stays empty unless the list gives a version and the installed file's own could be read, so
    // the caller never sees text from an earlier call.
    installedVersion.clear();
    // Joined without a separator, so destFolder must already end with one.
    const QString installed = destFolder + destName;
    if (sourceVersion.major != basCommon::NoVersion) {
        basCommon::VersionRecord have;
        if (basCommon::ReadFileVersion(installed, have, false)) {
            installedVersion =
                QStringLiteral("%1.%2.%3.%4").arg(have.major).arg(have.minor).arg(have.build).arg(have.priv);
            const int r = basCommon::CompareVersions(sourceVersion, have);
            // Any result but 1 settles the question by version alone. On 1, equal versions, the
            // dates below decide, so a file rebuilt under the same version number can still count
            // as newer.
            if (r != 1) return r;
        }
    }
    const QFileInfo info(installed);
    // A missing file counts as older than the listed one, so it is reported as 2 like an outdated
    // one.
    if (!info.exists()) return 2;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return 2;
    // Whole seconds: the listed date carries no finer part.
    const qint64 listed = sourceDate.toSecsSinceEpoch();
    const qint64 have = modified.toSecsSinceEpoch();
    return listed > have ? 2 : listed == have ? 1 : 0;
}

bool WriteSchemaIni(const QString& section, const QString& folder, bool header, QString* error)
{
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    // The section name is the list's file name in brackets. Characters outside Windows-1252 would
    // become "?" here, and the section would no longer match the file.
    const QByteArray text = "[" + vb::toCp1252(section) + "]\r\nFormat=TabDelimited\r\nMaxScanRows=0\r\n" +
                            (header ? "ColNameHeader=True\r\n" : "ColNameHeader=False\r\n");
    const platform::FileWrite written = platform::WriteFileAtomically(dir + QStringLiteral("schema.ini"), text);
    if (!written && error) *error = written.error;
    return bool(written);
}

namespace {

// The two names go in through one arg call, so a "%3" inside a file name is not taken for a place
// marker. A result reads: row 3 ("a.dll") of the list's name.
QString rowName(const ServerListRow& r, const QString& listName)
{
    return QStringLiteral("row %1 (\"%2\") of %3").arg(r.row).arg(r.fileName, listName);
}

} // namespace

std::vector<ServerListRow> ReadServerList(const QString& folder, const QString& listName, int* recordCount)
{
    auto db = engine::OpenDatabase(folder, false, false, QStringLiteral("Text;HDR=yes"));
    auto rs = db->OpenRecordset(listName);
    std::vector<ServerListRow> rows;
    // Both readers hold rs by reference and read whichever record is current, so they must be
    // called before MoveNext.
    const auto text = [&rs](const QString& column) {
        const QVariant v = rs->Value(column);
        return v.isValid() ? v.toString() : QString();
    };
    const auto optional = [&rs](const QString& column) -> std::optional<QString> {
        const QVariant v = rs->Value(column);
        return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    int row = 0;
    // An empty list skips the loop and never calls MoveFirst; the result is then no rows and a
    // count of 0.
    if (rs->RecordCount() > 0) {
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
            // Counted before the skip below, so row numbers in error messages match the position
            // in the list even after rows without a name.
            ++row;
            if (rs->IsNull(QStringLiteral("FileName"))) continue;
            ServerListRow r;
            r.row = row;
            r.fileName = text(QStringLiteral("FileName"));
            r.zip = text(QStringLiteral("Zip"));
            r.dllregister = text(QStringLiteral("dllregister"));
            r.version = text(QStringLiteral("Version"));
            r.destPath = optional(QStringLiteral("DestPath"));
            r.dateStamp = optional(QStringLiteral("DateStamp"));
            rows.push_back(std::move(r));
        }
    }
    rs->Close();
    db->Close();
    // Set only after the whole list was read; a thrown error leaves the caller's value as it was.
    if (recordCount) *recordCount = row;
    return rows;
}

void CheckServerList(const std::vector<ServerListRow>& rows, const QString& listName, const handoff::Folders& folders)
{
    // Names compared as Update compares them: without regard to case.
    const auto key = [](const QString& name) { return name.toUpper(); };
    // The maps point into rows, which stays unchanged for the length of the call.
    QHash<QString, const ServerListRow*> files;     // by "FileName"
    QHash<QString, const ServerListRow*> downloads; // by what lands in the updates folder
    // The null pointer marks a name reserved for the updates folder itself, as no row owns it; the
    // message below is chosen by it.
    for (const QString& own : {listName, QStringLiteral("update.lst"), QStringLiteral("schema.ini")})
        downloads.insert(key(own), nullptr);
    for (const ServerListRow& r : rows) {
        const QString name = rowName(r, listName);
        // dllregister is not a file name, so it is only checked for a double quote and for
        // characters outside Windows-1252.
        if (!IsAcceptableServerName(r.fileName) || (!r.zip.isEmpty() && !IsAcceptableServerName(r.zip)) ||
            !vb::isCp1252(r.dllregister) || r.dllregister.contains(QLatin1Char('"')))
            throw VbError(ErrRefusedRow, QStringLiteral("The server list names a file that cannot be accepted: %1").arg(name));
        // Must come before destPath is dereferenced further down. A missing value carries error 5,
        // the same number as ErrRefusedRow, while an unreadable date carries 13, so a caller
        // cannot tell the first two apart by number.
        if (!r.destPath)
            throw VbError(VbErr::InvalidProcedureCall, QStringLiteral("The server list gives no destination in %1").arg(name));
        if (!r.dateStamp)
            throw VbError(VbErr::InvalidProcedureCall, QStringLiteral("The server list gives no date in %1").arg(name));
        if (!ParseDateStamp(*r.dateStamp))
            throw VbError(VbErr::TypeMismatch,
                          QStringLiteral("The date \"%1\" of %2 in the server list is not a date").arg(*r.dateStamp, name));
        if (!handoff::ResolveDestination(*r.destPath, folders).ok())
            throw VbError(ErrRefusedRow, QStringLiteral("The destination \"%1\" of %2 in the server list cannot be accepted")
                                             .arg(*r.destPath, name));
        // Applies to rows of one archive as well: they may share the zip but must each name a
        // different file.
        if (const auto it = files.constFind(key(r.fileName)); it != files.cend())
            throw VbError(ErrRefusedRow, QStringLiteral("The server list names the file \"%1\" twice: %2 and %3")
                                             .arg(r.fileName, rowName(**it, listName), name));
        files.insert(key(r.fileName), &r);
        const QString download = r.downloadName();
        // Two rows with the zip "a.zip" pass, and the first stays in the map. A row whose plain
        // file is "A.ZIP" then collides with it, because one download would overwrite the other.
        if (const auto it = downloads.constFind(key(download)); it != downloads.cend()) {
            const ServerListRow* other = *it;
            // One archive may carry the files of several rows.
            const bool sharedArchive = other && !other->zip.isEmpty() && !r.zip.isEmpty();
            if (!sharedArchive)
                throw VbError(ErrRefusedRow,
                              other ? QStringLiteral("The server list gives two files the name \"%1\": %2 and %3")
                                          .arg(download, rowName(*other, listName), name)
                                    : QStringLiteral("The server list names the file \"%1\" of the updates folder in %2")
                                          .arg(download, name));
        } else {
            downloads.insert(key(download), &r);
        }
    }
}

} // namespace ardentil
