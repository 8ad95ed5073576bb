#pragma once
// Reading the section of a folder's schema.ini that describes one text file. Only what the text
// driver needs is interpreted; every other key is kept by name for whoever wants it.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

class QIODevice;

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

// How the bytes of a text file become characters, decided once for the whole file so that every
// path reading it (the text driver, the label import, the fixed-length layout and the previews)
// agrees: a UTF-8 or UTF-16 byte-order mark wins; then the CharacterSet of the file's schema.ini
// section ("ANSI", "OEM", "UNICODE", "UTF-8" or a code page number); otherwise text that is valid
// UTF-8 with non-ASCII characters is UTF-8, and anything else Windows-1252.
struct TextDecoding {
    int codePage = 1252;  // 65001 for UTF-8, 1200/1201 for UTF-16 LE/BE
    int bomLength = 0;    // bytes of byte-order mark to skip
    bool known = true;    // false: the CharacterSet names a code page that cannot be converted
    // Bytes after the mark (a whole file or any piece of it) as text.
    QString decode(QByteArrayView bytes) const;
};
TextDecoding decodingOf(QByteArrayView bytes, const QString& characterSet = {});
// Reads the device in chunks from its start (a large file costs no memory) and restores its position.
TextDecoding decodingOf(QIODevice& in, const QString& characterSet);

// The CharacterSet of the file's section in the schema.ini beside it; empty without one.
QString schemaCharacterSet(const QString& path);

// Bytes as text, decided as above.
QString decodeText(const QByteArray& bytes, const QString& characterSet = {});

} // namespace engine
