/*
 * Turns hand-off list text into entries and back, and resolves an entry's destination to a folder
 * path. Reading and writing share one field syntax: FormatEntry quotes what SplitFields would
 * otherwise cut or trim, and WriteList refuses what quotes cannot carry. ReadList only groups the
 * flat run of fields into threes; it checks neither names nor destinations, which is left to
 * IsBareFileName and ResolveDestination. Those two work on text alone and never touch the disk.
 */
#include "update/HandOffList.h"

#include "foundation/VbCompat.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>

namespace handoff {
namespace {

bool isBlank(QChar c) { return c == ' ' || c == '\t'; }
bool isLineEnd(QChar c) { return c == '\r' || c == '\n'; }

bool hasControl(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

// An empty folder stays empty, so a folder that was not found does not turn into the root "/".
QString withSlash(QString folder)
{
    if (folder.isEmpty()) return folder;
    folder.replace('\\', '/');
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

// Components of a sub-path over both separators; false when one climbs ("..") or holds a control character.
bool subPathParts(const QString& sub, QStringList& parts)
{
    QString s = sub;
    s.replace('\\', '/');
    for (const QString& p : s.split('/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..") || hasControl(p)) return false;
        if (p != QLatin1String(".")) parts << p;
    }
    return true;
}

// The empty test also guards front() and back(). An empty field can go unquoted because
// SplitFields reads nothing between two commas, or after the last one, as an empty field.
bool needsQuotes(const QString& field)
{
    if (field.isEmpty()) return false;
    return field.contains(',') || isBlank(field.front()) || isBlank(field.back()) || field.front() == '"';
}

// The first line that holds anything, up to its line end (one inside double quotes belongs to the field).
QString firstLine(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && (isBlank(text[start]) || isLineEnd(text[start]))) ++start;
    bool quoted = false;
    qsizetype end = start;
    for (; end < text.size(); ++end) {
        if (text[end] == '"') quoted = !quoted;
        else if (!quoted && isLineEnd(text[end])) break;
    }
    return text.mid(start, end - start);
}

} // namespace

// One pass over the whole text, with line ends treated as field ends, so an entry may run over
// several lines. "a, b," followed by CR LF and "c" gives a, b, an empty field and c.
std::vector<QString> SplitFields(const QString& text)
{
    std::vector<QString> fields;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    bool afterComma = false;
    for (;;) {
        // A field after a comma may be empty (ended by the line end); otherwise empty lines are no fields.
        while (pos < n && (isBlank(text[pos]) || (!afterComma && isLineEnd(text[pos])))) ++pos;
        if (pos >= n) {
            // Text that stops right after a comma still owes a field; without this a list whose
            // last mark is empty and has no line end would lose that entry.
            if (afterComma) fields.push_back(QString());
            break;
        }
        QString field;
        if (text[pos] == '"') {
            const qsizetype close = text.indexOf('"', pos + 1);
            // A quote that is never closed takes everything up to the end of the text as its
            // field.
            const qsizetype end = close < 0 ? n : close;
            field = text.mid(pos + 1, end - pos - 1);
            pos = close < 0 ? n : close + 1;
            while (pos < n && text[pos] != ',' && !isLineEnd(text[pos])) ++pos; // text after the quotes is dropped
        } else {
            const qsizetype start = pos;
            while (pos < n && text[pos] != ',' && !isLineEnd(text[pos])) ++pos;
            field = text.mid(start, pos - start);
            while (!field.isEmpty() && isBlank(field.back())) field.chop(1);
        }
        fields.push_back(field);
        if (pos < n && text[pos] == ',') {
            ++pos;
            afterComma = true;
        } else {
            // CR LF, a lone CR and a lone LF each end one field. Clearing afterComma lets the next
            // round skip empty lines.
            if (pos < n && text[pos] == '\r') ++pos;
            if (pos < n && text[pos] == '\n') ++pos;
            afterComma = false;
        }
    }
    return fields;
}

ReadResult ReadList(const QString& path)
{
    ReadResult result;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return result;
    const QByteArray bytes = f.readAll();
    // A read that fails part-way is reported like a file that would not open, so a truncated list
    // is not taken for a short one.
    if (f.error() != QFileDevice::NoError) return result;
    result.opened = true;
    const QString text = vb::fromCp1252(bytes);
    result.hasHeader = SplitFields(firstLine(text)).size() == 1;
    const std::vector<QString> fields = SplitFields(text);
    size_t i = 1; // the first field is the writer's marker
    // Seven fields give two entries (1-3 and 4-6) and leave i at 7. With six, the second group is
    // incomplete: i stays at 4, below 6, and endedInsideEntry is set. An empty file gives no
    // entries and no such flag.
    for (; i + 3 <= fields.size(); i += 3) result.entries.push_back({fields[i], fields[i + 1], fields[i + 2]});
    result.endedInsideEntry = i < fields.size();
    return result;
}

// A file name "a,b.txt" is written with quotes around it, so its comma does not split it in two.
// Quotes inside a field are not escaped; WriteList turns such fields away first.
QString FormatEntry(const Entry& entry)
{
    auto field = [](const QString& f) { return needsQuotes(f) ? '"' + f + '"' : f; };
    return field(entry.fileName) + QStringLiteral(", ") + field(entry.destination) + QStringLiteral(", ") +
           field(entry.mark);
}

bool WriteList(const QString& path, const std::vector<Entry>& entries, QString* error)
{
    // The marker fills the first field, which ReadList skips; without it the first file name would
    // be lost and the others shifted by one.
    QByteArray bytes = "test\r\n";
    for (const Entry& e : entries) {
        // A double quote or a line break cannot be carried by the field syntax.
        for (const QString* f : {&e.fileName, &e.destination, &e.mark})
            if (f->contains('"') || f->contains('\r') || f->contains('\n')) return false;
        bool encoded = true;
        bytes += vb::toCp1252(FormatEntry(e), &encoded);
        // All entries are encoded before the file is touched, so one bad field leaves the existing
        // list unchanged.
        if (!encoded) return false;
        bytes += "\r\n";
    }
    const platform::FileWrite written = platform::WriteFileAtomically(path, bytes);
    if (!written && error) *error = written.error;
    return bool(written);
}

bool IsBareFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return !name.contains('/') && !name.contains('\\') && !hasControl(name);
}

// With appPath "/opt/app", "$(AppPath)\sub\.\x" becomes "/opt/app/sub/x/": the macro is replaced,
// separators are unified and "." is dropped. Destinations without a macro take the stricter path
// after the loop.
Resolved ResolveDestination(const QString& destination, const Folders& folders)
{
    // The longer macro first, so "$(WinSysPathSysFile)" is not read as "$(WinSysPath)" and a sub-folder.
    const struct {
        const char* macro;
        const QString* folder;
    } macros[] = {
        {"$(WinSysPathSysFile)", &folders.system}, {"$(WinSysPath)", &folders.system},
        {"$(AppPath)", &folders.appPath},          {"$(WinPath)", &folders.windows},
        {"$(Font)", &folders.fonts},
    };
    QString dest = destination.trimmed();
    if (dest.isEmpty() || dest.contains(QChar(0))) return {{}, Refusal::BadDestination};
    for (const auto& m : macros) {
        const QString macro = QString::fromLatin1(m.macro);
        if (!dest.startsWith(macro, Qt::CaseInsensitive)) continue;
        const QString rest = dest.mid(macro.size());
        // The macro must be the whole text or be followed by a separator, so "$(AppPath)x" is
        // refused instead of being read as a sub-folder.
        if (!rest.isEmpty() && rest.front() != '\\' && rest.front() != '/') return {{}, Refusal::BadDestination};
        QStringList parts;
        if (!subPathParts(rest, parts)) return {{}, Refusal::BadDestination};
        const QString base = withSlash(QDir::cleanPath(*m.folder));
        // A folder that is unknown or not absolute is refused here, since joining the parts to it
        // would give a path relative to the current folder.
        if (m.folder->isEmpty() || !QDir::isAbsolutePath(base)) return {{}, Refusal::NoFolder};
        return {parts.isEmpty() ? base : base + parts.join('/') + '/', Refusal::None};
    }
    // A plain folder: only one inside the installation folder, named by an absolute path.
    QString plain = dest;
    plain.replace('\\', '/');
    QStringList parts;
    if (!plain.startsWith('/') || !subPathParts(plain, parts)) return {{}, Refusal::BadDestination};
    if (folders.appPath.isEmpty()) return {{}, Refusal::NoFolder};
    const QString app = withSlash(QDir::cleanPath(folders.appPath));
    // The path is rebuilt from its checked parts, which removes doubled slashes and "." before the
    // comparison.
    const QString folder = withSlash('/' + parts.join('/'));
    // Both sides end in "/", so "/opt/app2/" does not pass as inside "/opt/app/", while the
    // installation folder itself does.
    if (!folder.startsWith(app)) return {{}, Refusal::BadDestination};
    return {folder, Refusal::None};
}

} // namespace handoff
