#pragma once
// The text driver: delimited and fixed-length text files of one folder, each file one table,
// described by the file's section in the folder's schema.ini or, without one, read as CSV with
// the header row the connect string names ("HDR=yes"/"HDR=no").
//
// Reading rules (those of the engine the merge files were made for):
// - every column is text, so ZIP codes and article numbers keep their digits exactly;
// - an empty field is Null, as is every field missing from a short (ragged) row; a row longer
//   than the header gets extra columns named "F" & its number;
// - without a header the columns are "F1".."Fn"; a "." in a header name becomes "#";
// - quoted fields may hold the separator, doubled quotes and line breaks; CR LF, LF and CR all end
//   a row; empty lines are no records; a trailing Ctrl-Z (old DOS files) ends the text;
// - tables are reported as the file name with "#" for the dot ("people#csv"); a table may be
//   asked for by that name or by the file name itself.
#include "datasources/engine/Engine.h"
#include "datasources/engine/SchemaIni.h"

#include <optional>

namespace engine {

class TextDriver : public Driver {
public:
    TextDriver(QString folder, bool headerDefault);
    QStringList tableNames() override;
    std::shared_ptr<TableData> readTable(const QString& name) override;

    // The file behind a table name, or empty.
    QString fileForTable(const QString& name) const;

private:
    QString m_folder;
    bool m_headerDefault;
};

// Reads one text table from its bytes (the driver's core, also used by the fuzz target).
std::shared_ptr<TableData> parseTextTable(const QByteArray& bytes, const QString& tableName,
                                          const std::optional<SchemaSection>& section, bool headerDefault,
                                          const QString& fileLabel = {});

} // namespace engine
