#pragma once
// The hand-off list "update.lst" that Ardentil writes and Update installs, and the one destination
// resolver both programs use. Everything in the list came over the network, so the resolver confines
// what it names: a bare file name, and a destination that is a known folder (a macro, optionally with a
// sub-path that never climbs out of it) or a folder inside the installation folder.
//
// Format: Windows-1252, CR LF (LF read too); the first field is ignored (the writer puts "test"), then
// three fields per entry: file name, destination, registration mark. A field ends at a comma or the line
// end, leading blanks are skipped, double quotes may enclose a field (which may then hold commas), and a
// line with fewer fields takes the rest from the next line.
#include <QString>
#include <vector>

namespace handoff {

inline const QString kListName = QStringLiteral("update.lst"); // in the updates folder

struct Entry {
    QString fileName;
    QString destination;
    QString mark;
    bool operator==(const Entry&) const = default;
};

struct ReadResult {
    bool opened = false;          // false: the file could not be read at all
    std::vector<Entry> entries;   // every complete entry, in order
    bool endedInsideEntry = false; // the list stopped in the middle of an entry
    bool hasHeader = false;        // the first line holds one field alone: the writer's marker
};

ReadResult ReadList(const QString& path);
std::vector<QString> SplitFields(const QString& text); // the field reader on its own
// Written whole under a temporary name, then renamed; false when a field cannot be written in
// Windows-1252 or the file cannot be written (error then says why, and the old list stays as it was).
bool WriteList(const QString& path, const std::vector<Entry>& entries, QString* error = nullptr);
QString FormatEntry(const Entry& entry); // one line without its CR LF

// The folders the macros stand for; "" for a folder that could not be found.
struct Folders {
    QString appPath;  // "$(AppPath)": the installation folder; also the only place a plain folder may name
    QString windows;  // "$(WinPath)"
    QString fonts;    // "$(Font)"
    QString system;   // "$(WinSysPath)", "$(WinSysPathSysFile)"
};

enum class Refusal { None, BadName, BadDestination, NoFolder };

struct Resolved {
    QString folder; // with a trailing "/" when accepted
    Refusal refusal = Refusal::None;
    bool ok() const { return refusal == Refusal::None; }
};

Resolved ResolveDestination(const QString& destination, const Folders& folders);
// Not empty, ".", or ".."; no "/", "\", NUL or control character.
bool IsBareFileName(const QString& name);

} // namespace handoff
