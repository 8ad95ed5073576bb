#pragma once
// Which connect string, database name and table name a merge file is opened with, by the file type
// chosen in the open dialog or, for "All Data Files", by the last three characters of its name.
#include <QString>
#include <optional>

namespace ConnectStrings {

enum class Kind { Dbase, Paradox, Access, Excel, ExcelWorkbook, Text };

struct MergeTarget {
    Kind kind = Kind::Text;
    QString MergeConnect;      // "Text;" still lacks its "HDR=yes;"/"HDR=no;"
    QString MergeDatabaseName; // folder or full path
    QString tableName;         // base name, file name with extension, or empty when not used
};

// The open dialog's 16 file types, "All Data Files" first and "Text File" last.
QString OpenDialogFilter();
inline constexpr int AllDataFiles = 1;
inline constexpr int TextFileChoice = 16;

// filterIndex: the 1-based file type of the open dialog (AllDataFiles when a job names the file).
// nullopt: an "All Data Files" pick whose extension is none of the known ones.
std::optional<MergeTarget> ForFile(const QString& path, int filterIndex = AllDataFiles);

// Path up to its last separator ("/" or "\"), without it.
QString FolderOf(const QString& path);
// File name after the last separator.
QString FileNameOf(const QString& path);
// File name up to its first ".".
QString BaseNameOf(const QString& path);

} // namespace ConnectStrings
