#pragma once
// Label-format text files: records are blocks of lines separated by blank lines, one value per line,
// optionally with a first block of field names. They are converted into a database of their own (one
// table "LABEL" of text fields) that the merge source then opens like any other table.
#include "datasources/DataContext.h"
#include "datasources/engine/SqliteDriver.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace modLabelFormat {

// The converted table: field names in order, and per record the values of its first fields (a
// record shorter than the table leaves the remaining fields Null).
struct LabelTable {
    QStringList names;     // every field, in order
    int initialFields = 0; // how many of them the table starts with: the header's names or F1..Fn
    std::vector<QStringList> rows;
};

// Empty or spaces only; a tab is not blank.
bool IsBlankLine(const QString& line);
// The lines of a text file, decoded as the text driver decodes (characterSet: the file's schema.ini
// CharacterSet, if any), lines ended by CR LF, LF or CR.
QStringList ReadLines(const QByteArray& bytes, const QString& characterSet = {});
// The table a file converts to. fieldCount: the number of "F" fields without the header option.
LabelTable ParseLabelFile(const QStringList& lines, int fieldCount, bool header);

// Converts the file into a new database and returns its path; on failure shows the conversion error
// and returns an empty path. Earlier conversions in the same folder are removed, except the ones the
// merge source still uses.
QString ConvertLabelFile(DataContext& ctx, const QString& path, const QString& countText, bool header);

// folder "/" date-time name extension, for example 2005-04-01_09-05-07.mdb, naming no existing file:
// a name already taken in the same second gets "_2", "_3", ... before the extension. The folder is
// created when missing. Raises VbError.
QString MakeTempFileName(const QString& folder, const QString& extension,
                         const QDateTime& now = QDateTime::currentDateTime());

// Creates a new database at path (which must not exist) holding the table with text fields of the
// given names ("F1" when none are given). Raises VbError; a database it began is removed again.
void CreateLabelDatabase(const QString& path, const QString& tableName, const QStringList& fieldNames);
// Appends the parsed records to the table; a record longer than the table first adds the fields it
// needs (named as ParseLabelFile named them). Raises VbError.
void LoadLabelRecords(const QString& path, const QString& tableName, const LabelTable& table);
// Appends a text field of that size (no default: a record that does not reach it leaves it Null).
void AddTextField(engine::WritableDatabase& db, const QString& tableName, const QString& name, int size);

// The folder of the converted databases: the program's data folder "/tmp".
QString LabelFolder();
// Removes earlier conversions in folder whose path is not in keep.
void RemoveOldConversions(const QString& folder, const QStringList& keep);

} // namespace modLabelFormat
