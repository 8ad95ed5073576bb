#include "datasources/engine/SchemaIni.h"

#include "datasources/engine/Drivers.h"
#include "foundation/VbCompat.h"
#include "platform/AppInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringDecoder>
#include <QStringList>

namespace engine {

namespace {

bool isValidUtf8WithNonAscii(const QByteArray& b)
{
    bool nonAscii = false;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned int cp;
        if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07;
        else return false;
        if (i + extra >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        nonAscii = true;
        i += extra + 1;
    }
    return nonAscii;
}

QString decodeWith(const char* codec, const QByteArray& bytes)
{
    QStringDecoder d(codec, QStringConverter::Flag::Stateless);
    if (!d.isValid()) return vb::fromCp1252(bytes);
    return d.decode(bytes);
}

} // namespace

QString decodeText(const QByteArray& bytes, const QString& characterSet)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) return decodeWith("UTF-16LE", bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF")) return decodeWith("UTF-16BE", bytes.mid(2));
    const QString cs = characterSet.trimmed().toUpper();
    if (cs == QLatin1String("ANSI") || cs == QLatin1String("1252")) return vb::fromCp1252(bytes);
    if (cs == QLatin1String("65001") || cs == QLatin1String("UTF-8") || cs == QLatin1String("UTF8"))
        return QString::fromUtf8(bytes);
    if (cs == QLatin1String("OEM") || cs == QLatin1String("437")) return decodeWith("IBM437", bytes);
    if (cs == QLatin1String("850")) return decodeWith("IBM850", bytes);
    if (cs == QLatin1String("UNICODE") || cs == QLatin1String("1200")) return decodeWith("UTF-16LE", bytes);
    bool numeric = false;
    const int cp = cs.toInt(&numeric);
    if (numeric && cp > 0) {
        const QByteArray name = (cp >= 1250 && cp <= 1258) ? "windows-" + QByteArray::number(cp)
                                                            : "IBM" + QByteArray::number(cp);
        return decodeWith(name.constData(), bytes);
    }
    if (isValidUtf8WithNonAscii(bytes)) return QString::fromUtf8(bytes);
    return vb::fromCp1252(bytes);
}

SchemaColumn parseSchemaColumn(const QString& value)
{
    static const QStringList kTypes = {
        "bit",      "boolean", "byte",    "char",    "currency", "date",     "datetime", "decimal", "double",
        "float",    "int",     "integer", "long",    "longchar", "memo",     "numeric",  "ole",     "short",
        "single",   "text",    "varchar", "binary",  "longbinary", "guid",   "counter",  "autoincrement"};
    SchemaColumn col;
    QStringList tokens = value.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() >= 3 && tokens[tokens.size() - 2].compare(QLatin1String("width"), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const int w = tokens.last().toInt(&ok);
        if (ok && w >= 0) {
            col.width = w;
            tokens.removeLast();
            tokens.removeLast();
        }
    }
    if (tokens.size() >= 2 && kTypes.contains(tokens.last().toLower())) {
        col.type = tokens.last();
        tokens.removeLast();
    }
    // The name keeps the blanks written between its words; take it from the original text so that
    // runs of blanks inside a quoted name survive.
    const QString trimmed = value.trimmed();
    QString name = tokens.join(QLatin1Char(' '));
    if (trimmed.startsWith(QLatin1Char('"'))) {
        const int close = trimmed.indexOf(QLatin1Char('"'), 1);
        if (close > 0) name = trimmed.mid(1, close - 1);
    } else if (trimmed.startsWith(QLatin1Char('['))) {
        const int close = trimmed.indexOf(QLatin1Char(']'), 1);
        if (close > 0) name = trimmed.mid(1, close - 1);
    }
    col.name = name;
    return col;
}

std::optional<SchemaSection> parseSchemaSection(const QByteArray& schemaIni, const QString& fileName)
{
    const QString text = decodeText(schemaIni);
    std::optional<SchemaSection> section;
    QMap<int, SchemaColumn> cols;
    bool inside = false;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r')) ++end;
        const QString line = text.mid(pos, end - pos).trimmed();
        pos = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (section) break; // the section of interest ended
            const int close = line.lastIndexOf(QLatin1Char(']'));
            const QString name = line.mid(1, close > 0 ? close - 1 : line.size() - 1).trimmed();
            inside = name.compare(fileName, Qt::CaseInsensitive) == 0;
            if (inside) {
                section.emplace();
                section->fileName = name;
            }
            continue;
        }
        if (!inside) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        section->keys.insert(key, value);
        if (key == QLatin1String("format")) {
            const QString v = value.toLower();
            if (v == QLatin1String("tabdelimited")) {
                section->format = SchemaSection::Format::TabDelimited;
                section->delimiter = QLatin1Char('\t');
            } else if (v == QLatin1String("fixedlength")) {
                section->format = SchemaSection::Format::FixedLength;
            } else if (v.startsWith(QLatin1String("delimited("))) {
                section->format = SchemaSection::Format::Delimited;
                const int close = value.lastIndexOf(QLatin1Char(')'));
                const QString inner = close > 10 ? value.mid(10, close - 10) : QString();
                section->delimiter = inner.isEmpty() ? QLatin1Char(',') : inner.at(0);
            } else {
                section->format = SchemaSection::Format::CSVDelimited;
                section->delimiter = QLatin1Char(',');
            }
        } else if (key == QLatin1String("colnameheader")) {
            section->colNameHeader = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                                     value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
                                     value == QLatin1String("1");
        } else if (key == QLatin1String("maxscanrows")) {
            section->maxScanRows = value.toInt();
        } else if (key == QLatin1String("characterset")) {
            section->characterSet = value;
        } else if (key == QLatin1String("textdelimiter")) {
            section->textDelimiter = value;
        } else if (key.startsWith(QLatin1String("col"))) {
            bool ok = false;
            const int k = key.mid(3).toInt(&ok);
            if (ok && k >= 1 && k <= 4096) cols.insert(k, parseSchemaColumn(value));
        }
    }
    if (section)
        for (const SchemaColumn& c : cols) section->columns.append(c);
    return section;
}

namespace {
std::optional<SchemaSection> sectionIn(const QString& folder, const QString& fileName)
{
    const QString path = findFileNoCase(folder, QStringLiteral("schema.ini"));
    if (path.isEmpty()) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // A schema.ini is a small settings file; a huge one is not read.
    if (f.size() > 16 * 1024 * 1024) return std::nullopt;
    return parseSchemaSection(f.readAll(), fileName);
}
} // namespace

QString ownSchemaFolder(const QString& sourceFolder)
{
    const QString full = QDir::cleanPath(QFileInfo(sourceFolder.isEmpty() ? QStringLiteral(".") : sourceFolder)
                                             .absoluteFilePath());
    const QByteArray key = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha1).toHex();
    return platform::AppInfo::dataFolder() + QStringLiteral("/schema/") + QString::fromLatin1(key);
}

std::optional<SchemaSection> readSchemaSection(const QString& folder, const QString& fileName)
{
    if (auto own = sectionIn(folder, fileName)) return own;
    const QString kept = ownSchemaFolder(folder);
    if (!QFileInfo(kept).isDir()) return std::nullopt;
    return sectionIn(kept, fileName);
}

} // namespace engine
