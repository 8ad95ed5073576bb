#pragma once
// Reading the section of a folder's schema.ini that describes one text file. Only what the text
// driver needs is interpreted; every other key is kept by name for whoever wants it.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

namespace engine {

struct SchemaColumn {
    QString name;  // may hold blanks; surrounding quotes removed
    QString type;  // as written ("Text", "Integer", ...), empty when none
    int width = 0; // 0 when no "Width n"
};

struct SchemaSection {
    enum class Format { CSVDelimited, TabDelimited, Delimited, FixedLength };
    QString fileName;                   // as the section header names it
    Format format = Format::CSVDelimited;
    QChar delimiter = QLatin1Char(','); // for the delimited formats
    std::optional<bool> colNameHeader;  // absent: the connect string's HDR decides
    int maxScanRows = 25;
    QString characterSet;               // as written ("ANSI", "OEM", "65001", ...); empty when absent
    QString textDelimiter;              // quote character; "none" turns quoting off; empty = '"'
    QVector<SchemaColumn> columns;      // Col1..ColN in number order, gaps dropped
    QHash<QString, QString> keys;       // every key, lower-cased, with its value
};

// The section for fileName (matched case-insensitively) in the schema.ini text given.
std::optional<SchemaSection> parseSchemaSection(const QByteArray& schemaIni, const QString& fileName);

// The section for fileName in folder/schema.ini (found case-insensitively), else in the program's own
// schema.ini kept for that folder (see ownSchemaFolder); nullopt without one. The folder's own file wins.
std::optional<SchemaSection> readSchemaSection(const QString& folder, const QString& fileName);

// Where the program keeps the schema.ini of a data folder the user cannot write: a folder of its own
// under the program's data folder, one per source folder, named after that folder's full path.
QString ownSchemaFolder(const QString& sourceFolder);

// One "ColN=" value: the name may hold blanks, so type and width are taken from the right.
SchemaColumn parseSchemaColumn(const QString& value);

// Decoding shared by the text driver and the schema reader: a UTF-8 or UTF-16 byte-order mark wins;
// then an explicit character set; otherwise text that is valid UTF-8 with non-ASCII characters is
// read as UTF-8, anything else as Windows-1252.
QString decodeText(const QByteArray& bytes, const QString& characterSet = {});

} // namespace engine
