#include "datasources/engine/TextDriver.h"

#include "datasources/engine/Drivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace engine {

namespace {

constexpr qint64 kMaxTextFile = qint64(1) << 31; // 2 GB: beyond that the file is not a merge list

bool isLineEnd(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }
bool isBlank(QChar c, QChar delim) { return c != delim && (c == QLatin1Char(' ') || c == QLatin1Char('\t')); }

QString columnName(const QString& raw, int k)
{
    if (raw.trimmed().isEmpty()) return QStringLiteral("F%1").arg(k);
    QString n = raw;
    n.replace(QLatin1Char('.'), QLatin1Char('#'));
    return n;
}

// A header may name two columns alike; each later one gets the next free number ("Name", "Name1"),
// so every column can still be merged by its name. Names compare as the field lookup does.
void makeNamesUnique(QVector<Field>& fields)
{
    QSet<QString> used;
    for (const Field& f : fields) used.insert(f.Name.toLower());
    QSet<QString> seen;
    for (Field& f : fields) {
        if (seen.contains(f.Name.toLower())) {
            int k = 1;
            while (used.contains((f.Name + QString::number(k)).toLower())) ++k;
            f.Name += QString::number(k);
            used.insert(f.Name.toLower());
        }
        seen.insert(f.Name.toLower());
    }
}

// An empty field is Null; the store holds each column's repeated texts once.
QVariant fieldValue(QString text)
{
    return text.isEmpty() ? QVariant() : QVariant(std::move(text));
}

// At most as many records as the text has lines.
size_t countLines(const QString& text)
{
    const qsizetype lf = text.count(QLatin1Char('\n'));
    return size_t(lf > 0 ? lf : text.count(QLatin1Char('\r'))) + 1;
}

// Splits delimited text into records of fields, each as long as the text has it; empty fields are
// Null. With header, the first record's fields are its names instead of a record.
void splitDelimited(const QString& text, QChar delim, std::optional<QChar> quote, QStringList* header,
                    RowStore& records)
{
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    QString buf;
    QVector<QVariant> rec; // one record's fields, its room kept from record to record
    bool reserved = false;
    while (i < n) {
        rec.clear();
        bool sawDelimiter = false;
        for (;;) {
            // Blanks written between a separator and an opening quote are layout, not data
            // ('1, "x"'); blanks that begin an unquoted value stay part of it.
            if (quote) {
                qsizetype j = i;
                while (j < n && isBlank(p[j], delim)) ++j;
                if (j < n && p[j] == *quote) i = j;
            }
            if (quote && i < n && p[i] == *quote) {
                buf.resize(0); // keeps its room for the next quoted value
                ++i;
                while (i < n) {
                    if (p[i] == *quote) {
                        if (i + 1 < n && p[i + 1] == *quote) {
                            buf += *quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    buf += p[i++];
                }
                // Characters after the closing quote belong to the field, as written; blanks alone
                // before the next separator are layout, like those before the opening quote.
                const qsizetype start = i;
                bool onlyBlanks = true;
                for (; i < n && p[i] != delim && !isLineEnd(p[i]); ++i)
                    if (!isBlank(p[i], delim)) onlyBlanks = false;
                if (i > start && !onlyBlanks) buf.append(p + start, i - start);
                rec.append(fieldValue(QString(buf.constData(), buf.size())));
            } else {
                const qsizetype start = i;
                while (i < n && p[i] != delim && !isLineEnd(p[i])) ++i;
                rec.append(fieldValue(QString(p + start, i - start)));
            }
            if (i < n && p[i] == delim) {
                ++i;
                sawDelimiter = true;
                continue;
            }
            break;
        }
        if (i < n) i += (p[i] == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n')) ? 2 : 1;
        if (!sawDelimiter && rec.size() == 1 && !rec[0].isValid()) continue; // empty line
        if (header) {
            for (const QVariant& v : std::as_const(rec)) header->append(v.toString());
            header = nullptr;
            continue;
        }
        if (!reserved) {
            // Every field takes at least one character of the text (its separator or line end), which
            // bounds the room a wide first record can ask for.
            reserved = true;
            const size_t lines = countLines(text);
            records.reserve(lines);
            records.reserveValues(std::min(lines * size_t(rec.size()), size_t(n) + 1));
            records.reserveText(size_t(n));
        }
        records.push_back(rec);
    }
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype end = i;
        while (end < n && !isLineEnd(text[end])) ++end;
        if (end > i) lines.append(text.mid(i, end - i));
        i = end;
        if (i < n) i += (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
    }
    return lines;
}

} // namespace

std::shared_ptr<TableData> parseTextTable(const QByteArray& bytes, const QString& tableName,
                                          const std::optional<SchemaSection>& section, bool headerDefault,
                                          const QString& fileLabel)
{
    const QString label = fileLabel.isEmpty() ? tableName : fileLabel;
    auto table = std::make_shared<TableData>();
    table->name = tableName;
    QString text = decodeText(bytes, section ? section->characterSet : QString());
    while (text.endsWith(QChar(0x1A))) text.chop(1);

    const bool header = section && section->colNameHeader ? *section->colNameHeader : headerDefault;
    const QVector<SchemaColumn> declared = section ? section->columns : QVector<SchemaColumn>();
    QStringList headerNames;

    if (section && section->format == SchemaSection::Format::FixedLength) {
        QStringList lines = splitLines(text);
        if (header && !lines.isEmpty()) lines.removeFirst(); // names come from the ColN lines
        table->rows.reserve(static_cast<size_t>(lines.size()), declared.size());
            QVector<QVariant> rec;
        rec.reserve(declared.size());
        for (const QString& line : lines) {
            rec.clear();
            qsizetype offset = 0;
            for (const SchemaColumn& c : declared) {
                const QString v = offset < line.size() ? line.mid(offset, c.width).trimmed() : QString();
                rec.append(fieldValue(v));
                offset += c.width;
            }
            table->rows.push_back(rec);
        }
    } else {
        const QChar delim = section ? section->delimiter : QChar(QLatin1Char(','));
        std::optional<QChar> quote = QChar(QLatin1Char('"'));
        if (section && !section->textDelimiter.isEmpty()) {
            if (section->textDelimiter.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) quote.reset();
            else quote = section->textDelimiter.at(0);
        }
        if (quote && *quote == delim) quote.reset();
        splitDelimited(text, delim, quote, header ? &headerNames : nullptr, table->rows);
    }
    text = QString(); // the values hold their own copies

    // Columns: the declared ones, else the header's, and as many more as the longest row holds.
    qsizetype count = std::max<qsizetype>(declared.size(), headerNames.size());
    count = std::max(count, table->rows.widestRow());
    // The engine holds 255 fields at most; and a few very long rows must not make every short row
    // of a big file as wide (memory stays proportional to the file).
    if (count > 255)
        throw DbError(ErrTooManyFields, QStringLiteral("The text file '%1' has %2 columns; at most 255 can be read.")
                                            .arg(label)
                                            .arg(count));
    if (static_cast<qint64>(table->rows.size()) * count > 16 * qint64(bytes.size()) + (1 << 20))
        throw DbError(ErrUnrecognizedFormat,
                      QStringLiteral("The text file '%1' has rows of very different lengths and cannot be read as a table.")
                          .arg(label));
    for (qsizetype k = 0; k < count; ++k) {
        Field f;
        f.Type = FieldType::Text;
        f.Size = 255;
        QString raw;
        if (k < declared.size()) {
            raw = declared[k].name;
            if (declared[k].type.compare(QLatin1String("memo"), Qt::CaseInsensitive) == 0 ||
                declared[k].type.compare(QLatin1String("longchar"), Qt::CaseInsensitive) == 0 ||
                declared[k].width > 255)
                f.Type = FieldType::Memo, f.Size = 0;
            else if (declared[k].width > 0)
                f.Size = declared[k].width;
        } else if (k < headerNames.size()) {
            raw = headerNames[k];
        }
        f.Name = columnName(raw, static_cast<int>(k + 1));
        table->fields.append(f);
    }
    makeNamesUnique(table->fields);
    table->rows.setWidth(count);
    table->rows.trim();
    return table;
}

TextDriver::TextDriver(QString folder, bool headerDefault) : m_folder(std::move(folder)), m_headerDefault(headerDefault)
{
}

QStringList TextDriver::tableNames()
{
    static const QStringList kExt = {"txt", "csv", "tab", "asc"};
    QStringList names;
    QSet<QString> seen;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : entries) {
        if (!kExt.contains(fi.suffix().toLower())) continue;
        QString n = fi.fileName();
        const int dot = n.lastIndexOf(QLatin1Char('.'));
        n[dot] = QLatin1Char('#');
        if (!seen.contains(n.toLower())) {
            seen.insert(n.toLower());
            names.append(n);
        }
    }
    return names;
}

QString TextDriver::fileForTable(const QString& name) const
{
    QString path = findFileNoCase(m_folder, name);
    if (path.isEmpty()) {
        const int hash = name.lastIndexOf(QLatin1Char('#'));
        if (hash >= 0) {
            QString file = name;
            file[hash] = QLatin1Char('.');
            path = findFileNoCase(m_folder, file);
        }
    }
    return path;
}

std::shared_ptr<TableData> TextDriver::readTable(const QString& name)
{
    const QString path = fileForTable(name);
    if (path.isEmpty())
        throw DbError(ErrTableNotFound, QStringLiteral("Could not find the text file '%1' in '%2'.")
                                            .arg(name, QDir::toNativeSeparators(m_folder)));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(ErrCannotOpen, QStringLiteral("Could not open the text file '%1': %2").arg(path, f.errorString()));
    if (f.size() > kMaxTextFile)
        throw DbError(ErrCannotOpen, QStringLiteral("The text file '%1' is too large to open.").arg(path));
    const QByteArray bytes = f.readAll();
    const QString fileName = QFileInfo(path).fileName();
    QString reported = fileName;
    const int dot = reported.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) reported[dot] = QLatin1Char('#');
    return parseTextTable(bytes, reported, readSchemaSection(m_folder, fileName), m_headerDefault,
                          QDir::toNativeSeparators(path));
}

std::unique_ptr<Driver> makeTextDriver(const QString& folder, const QString& connect)
{
    const ConnectInfo info = parseConnect(connect);
    const QString hdr = info.options.value(QStringLiteral("hdr"), QStringLiteral("yes")).toLower();
    const bool header = !(hdr == QLatin1String("no") || hdr == QLatin1String("false") || hdr == QLatin1String("0"));
    return std::make_unique<TextDriver>(folder, header);
}

} // namespace engine
