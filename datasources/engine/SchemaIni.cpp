/*
 * Decides how the bytes of a text file become characters and reads the schema.ini section that
 * describes the file. readSchemaSection looks in the data folder, then in the program's own folder
 * for it, and the bytes go to parseSchemaSection, which decodes them and fills a SchemaSection
 * line by line, leaving column values to parseSchemaColumn. Both decodingOf overloads go through
 * choose, so the order of precedence is the same for bytes in memory and for a device.
 */
#include "datasources/engine/SchemaIni.h"

#include "datasources/engine/CodePages.h"
#include "datasources/engine/Drivers.h"
#include "foundation/VbCompat.h"
#include "platform/AppInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QStringList>

namespace engine {

namespace {

// Checks bytes as UTF-8: false at an invalid sequence. A sequence cut by the end of the bytes is not
// judged; *complete tells how many bytes were checked, so a reader in chunks carries the rest over.
bool scanUtf8(const uchar* p, qsizetype n, qsizetype* complete, bool* nonAscii)
{
    *complete = n;
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned int cp;
        // C0, C1, bytes above F4 and stray continuation bytes cannot begin a sequence. C3 A9 shows
        // the sum: the lead byte leaves 3, the next one 41, and 3 * 64 + 41 = 233, an e with an
        // acute accent.
        if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07;
        else return false;
        // If the bytes are just E2 82, then 0 + 2 >= 2 holds, and *complete becomes 0: both bytes
        // wait for the rest of their sequence.
        if (i + extra >= n) {
            *complete = i;
            return true;
        }
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Refuses forms longer than needed, values past the Unicode range and surrogates: E0 80 80
        // gives 0 and ED A0 80 gives D800. Two-byte forms need no length test because C2 is the
        // lowest lead byte accepted.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        *nonAscii = true;
        i += extra + 1;
    }
    return true;
}

// The code page a schema.ini CharacterSet names; 0 when it names none this program knows by name.
int namedCodePage(const QString& characterSet)
{
    const QString cs = characterSet.trimmed().toUpper();
    if (cs.isEmpty()) return 0;
    if (cs == QLatin1String("ANSI")) return 1252;
    if (cs == QLatin1String("OEM")) return 437;
    if (cs == QLatin1String("UNICODE")) return 1200;
    if (cs == QLatin1String("UTF-8") || cs == QLatin1String("UTF8")) return 65001;
    bool numeric = false;
    const int cp = cs.toInt(&numeric);
    // 0 sends choose on to examine the bytes, so a misspelt or negative CharacterSet has the same
    // effect as none.
    return numeric && cp > 0 ? cp : 0;
}

// The decision every text path shares, given the first bytes and a way to learn whether the whole
// text is UTF-8 with at least one non-ASCII character.
template <typename IsUtf8>
TextDecoding choose(QByteArrayView head, const QString& characterSet, IsUtf8 isUtf8)
{
    // isUtf8 is a callable because it may have to read the whole text; it runs only when neither a
    // mark nor the CharacterSet has decided.
    TextDecoding d;
    if (head.startsWith("\xEF\xBB\xBF")) return d.codePage = 65001, d.bomLength = 3, d;
    if (head.startsWith("\xFF\xFE")) return d.codePage = 1200, d.bomLength = 2, d;
    if (head.startsWith("\xFE\xFF")) return d.codePage = 1201, d.bomLength = 2, d;
    if (const int cp = namedCodePage(characterSet)) {
        d.codePage = cp;
        // An unknown code page still yields a usable decoding, 1252, and known tells the caller
        // that it is a substitute.
        d.known = codePageKnown(cp);
        if (!d.known) d.codePage = 1252;
        return d;
    }
    d.codePage = isUtf8() ? 65001 : 1252;
    return d;
}

} // namespace

QString TextDecoding::decode(QByteArrayView bytes) const { return decodeCodePage(bytes, codePage); }

TextDecoding decodingOf(QByteArrayView bytes, const QString& characterSet)
{
    return choose(bytes, characterSet, [&] {
        qsizetype complete = 0;
        bool nonAscii = false;
        // These bytes are taken as the whole text, so a sequence cut at the end counts against
        // UTF-8. Plain ASCII gives false as well, and 1252 reads those bytes the same way.
        return scanUtf8(reinterpret_cast<const uchar*>(bytes.data()), bytes.size(), &complete, &nonAscii) &&
               complete == bytes.size() && nonAscii;
    });
}

TextDecoding decodingOf(QIODevice& in, const QString& characterSet)
{
    const qint64 at = in.pos();
    in.seek(0);
    // peek leaves the position at 0, so the scan below sees these bytes again. The device has to
    // allow seeking.
    const QByteArray head = in.peek(4);
    const TextDecoding d = choose(head, characterSet, [&] {
        QByteArray carry;
        bool nonAscii = false;
        for (;;) {
            // carry holds the start of a sequence cut by the previous chunk, at most three bytes.
            // If a chunk ends in E2 82, those two go in front of the next one, which may supply
            // the missing AC.
            QByteArray chunk = carry + in.read(1 << 20);
            if (chunk.size() == carry.size()) return carry.isEmpty() && nonAscii; // a cut sequence at the end
            qsizetype complete = 0;
            if (!scanUtf8(reinterpret_cast<const uchar*>(chunk.constData()), chunk.size(), &complete, &nonAscii))
                return false;
            carry = chunk.mid(complete);
        }
    });
    in.seek(at);
    return d;
}

QString schemaCharacterSet(const QString& path)
{
    const QFileInfo fi(path);
    const auto section = readSchemaSection(fi.absolutePath(), fi.fileName());
    return section ? section->characterSet : QString();
}

QString decodeText(const QByteArray& bytes, const QString& characterSet)
{
    const TextDecoding d = decodingOf(bytes, characterSet);
    return d.decode(QByteArrayView(bytes).sliced(d.bomLength));
}

SchemaColumn parseSchemaColumn(const QString& value)
{
    static const QStringList kTypes = {
        "bit",      "boolean", "byte",    "char",    "currency", "date",     "datetime", "decimal", "double",
        "float",    "int",     "integer", "long",    "longchar", "memo",     "numeric",  "ole",     "short",
        "single",   "text",    "varchar", "binary",  "longbinary", "guid",   "counter",  "autoincrement"};
    SchemaColumn col;
    QStringList tokens = value.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // First Name Text Width 30 makes five tokens: Width is the last but one, so 30 is taken and
    // both are removed, then Text goes as the type and First Name is left. The minimum sizes of 3
    // and 2 keep a word for the name, so a column called just Date is a name and not a type.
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
    // A name in quotes or brackets replaces the joined tokens; without the closing character the
    // tokens stand.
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
        // CR and LF each end a line; the empty line found between the two of a CR LF pair is
        // skipped below.
        qsizetype end = pos;
        while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r')) ++end;
        const QString line = text.mid(pos, end - pos).trimmed();
        pos = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (section) break; // the section of interest ended
            // The last bracket closes the header, so [a[1].txt] names a[1].txt. A header without
            // one runs to the end of its line.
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
                // The opening word with its bracket is 10 characters long. In Delimited(;) the
                // closing bracket is at 11, so one character is taken from position 10; searching
                // from the end lets a closing bracket itself be the delimiter. Empty brackets give
                // a comma.
                const int close = value.lastIndexOf(QLatin1Char(')'));
                const QString inner = close > 10 ? value.mid(10, close - 10) : QString();
                section->delimiter = inner.isEmpty() ? QLatin1Char(',') : inner.at(0);
            } else {
                section->format = SchemaSection::Format::CSVDelimited;
                section->delimiter = QLatin1Char(',');
            }
        } else if (key == QLatin1String("colnameheader")) {
            // Any other value sets false, which is not the same as an absent key.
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
            // The map sorts by number, so Col10 follows Col2 whatever their order in the file; of
            // a number given twice the last one counts.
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
    // A file that is absent, cannot be opened or is too large counts as having no section, so
    // readSchemaSection can go on to its second folder.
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
    // An empty name means the current directory. The hash of the path names the folder, so the
    // path is made absolute and cleaned first: data and data/../data must give the same key.
    // Nothing is created here.
    const QString full = QDir::cleanPath(QFileInfo(sourceFolder.isEmpty() ? QStringLiteral(".") : sourceFolder)
                                             .absoluteFilePath());
    const QByteArray key = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha1).toHex();
    return platform::AppInfo::dataFolder() + QStringLiteral("/schema/") + QString::fromLatin1(key);
}

std::optional<SchemaSection> readSchemaSection(const QString& folder, const QString& fileName)
{
    // The second folder is tried also when the first has a schema.ini without a section for
    // fileName, so the choice is made for each file and not for the whole folder.
    if (auto own = sectionIn(folder, fileName)) return own;
    const QString kept = ownSchemaFolder(folder);
    if (!QFileInfo(kept).isDir()) return std::nullopt;
    return sectionIn(kept, fileName);
}

} // namespace engine
