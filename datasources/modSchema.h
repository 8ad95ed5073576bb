#pragma once
// schema.ini sections for text merge files, and the fixed-length column-width list.
//
// A writer replaces the one section of its file in the folder's schema.ini and keeps every other
// section, so the layouts of several data files of one folder live side by side. Files are written
// whole (temporary file, then rename), in Windows-1252 with CR LF line ends.
//
// The width list has the shape the job files carry: n widths at 0..n-1 followed by one spare 0;
// absent (nullopt) when it was never sized.
#include "datasources/DataContext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace modSchema {

using WidthList = std::optional<std::vector<int16_t>>;

// Each writer reports its own failure (StandardError with its site tag) and returns false.
bool WriteTabSchema(DataContext& ctx, const QString& fileName, const QString& folder, bool header);
bool WriteDelimitedSchema(DataContext& ctx, const QString& fileName, const QString& folder, bool header,
                          const QString& delimiter);
// Column names come from the text driver reading the file as CSV.
bool WriteCSVSchema(DataContext& ctx, const QString& fileName, const QString& folder, bool header);
// separators: the fixed-length dialog's entries (column numbers as text, blanks allowed around them).
bool WriteFixedLengthSchema(DataContext& ctx, const QString& fileName, const QString& folder,
                            const QStringList& separators, bool header);
bool WriteFixedLengthSchemaNoHeader(DataContext& ctx, const QString& fileName, const QString& folder,
                                    const WidthList& COLWIDTH);

// One width per pair of neighbouring separators, then the spare; fewer than two entries change nothing.
// Raises Overflow (6) when a width does not fit 16 bits.
void AddFieldWidths(const QStringList& separators, WidthList& COLWIDTH);
// Appends one width before the spare; reports a failure with "MRV:2109" and returns false.
bool AddFieldWidth(DataContext& ctx, int width, WidthList& COLWIDTH);

// --- The pieces the writers are made of, for the job loader and the tests. ---

// The numeric value of an entry: its leading number, blanks ignored.
int EntryValue(const QString& entry);
// The section's lines, CR LF after each. columnLines are written after the four fixed lines.
QString SectionText(const QString& fileName, const QString& formatLine, bool header,
                    const QStringList& columnLines = {});
QStringList FixedLengthColumns(const QStringList& separators);
QStringList FixedLengthColumns(const WidthList& COLWIDTH);
// "Col" k "=F" k " Text Width " w, "Memo" when w is over 255.
QString FixedLengthColumnLine(int k, int width);
// existing: the current bytes of schema.ini (may be empty). Returns the new bytes: the section of
// sectionName replaced in place (or appended), every other section kept byte for byte. utf8: section
// names in existing are UTF-8 (else Windows-1252).
QByteArray ReplaceSection(const QByteArray& existing, const QString& sectionName, const QByteArray& section,
                          bool utf8 = false);
// The same for a section's text: Windows-1252 while every name and value fits it; otherwise the whole
// file in UTF-8 after a byte-order mark (other sections keep their characters).
QByteArray ReplaceSectionText(const QByteArray& existing, const QString& sectionName, const QString& sectionText);
// A stored folder name with "\" separators as this system names it, when it exists only that way.
QString NativeFolder(const QString& folder);
// The folder's schema.ini (an existing file is found whatever its letter case).
QString SchemaPath(const QString& folder);
// Writes the section into the folder's schema.ini. Raises VbError on failure.
void WriteSection(const QString& folder, const QString& fileName, const QString& sectionText);
// Whether a table name reported by the text driver names this file ("name.ext" or "name#ext").
bool TableMatchesFile(const QString& tableName, const QString& fileName);

} // namespace modSchema
