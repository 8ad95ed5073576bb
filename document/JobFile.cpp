/*
 * Writes job rows as quoted text and reads them back. For writing, each JobValue becomes text by
 * its kind and FormatJobRow quotes and joins the five. For reading, JobTable::parse decodes the
 * bytes, finds the separator, maps the header's names to positions and pulls records from one
 * Splitter until the text ends; a bad header or row throws, so no partial table is returned.
 * Queries then hand out pointers into the table, and the conversions at the end turn field texts
 * into numbers or booleans. Number texts depend on the platform locale in both directions.
 */
#include "document/JobFile.h"

#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "platform/Locale.h"

#include <algorithm>
#include <cmath>

namespace jobfile {

namespace {
QString fixed4Text(double value)
{
    // Rounding comes first, then trailing zeros go: 8.25 passes through "8.2500" to "8.25", and 12
    // through "12.0000" and "12." to "12".
    const double r = vb::RoundHalfEven(value, 4);
    // Always "." here whatever the process locale says; the locale's separator goes in below.
    QString s = QString::number(r, 'f', 4);
    if (s.contains('.')) {
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    // A tiny negative such as -0.00001 rounds to zero but keeps its sign.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    s.replace('.', platform::Locale::decimalSeparator());
    return s;
}

void appendQuoted(QString& out, const QString& text)
{
    // The text 5" pipe is written as "5"" pipe", which readQuoted turns back into one quote.
    out += '"';
    if (text.contains('"')) {
        QString escaped = text;
        escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
        out += escaped;
    } else {
        out += text;
    }
    out += '"';
}
} // namespace

QString JobValue::text() const
{
    switch (m_kind) {
    case Kind::Text: return m_text;
    case Kind::Integer: return QString::number(m_int);
    case Kind::Boolean: return vb::BoolText(m_int != 0);
    // m_real holds a float's value exactly, so the cast gives back the float the constructor
    // received.
    case Kind::Single: return vb::CStrSingle(static_cast<float>(m_real));
    case Kind::Double: return vb::CStr(m_real);
    case Kind::Fixed4: return fixed4Text(m_real);
    }
    return {};
}

QString GetListSeparator() { return platform::Locale::listSeparator(); }

QString FormatJobRow(const JobValue& type, const JobValue& num, const JobValue& unit, const JobValue& member,
                     const JobValue& value, const QString& separator)
{
    QString row;
    row.reserve(64);
    appendQuoted(row, type.text());
    row += separator;
    appendQuoted(row, num.text());
    row += separator;
    appendQuoted(row, unit.text());
    row += separator;
    appendQuoted(row, member.text());
    row += separator;
    appendQuoted(row, value.text());
    return row;
}

QString FormatJobRow(const JobValue& type, const JobValue& num, const JobValue& unit, const JobValue& member,
                     const JobValue& value)
{
    return FormatJobRow(type, num, unit, member, value, GetListSeparator());
}

QString HeaderRow(const QString& separator)
{
    // CONTROL_TYPE has to stay first: detectSeparator reads the separator from the character after
    // it. The other columns are found by name.
    return FormatJobRow("CONTROL_TYPE", "CONTROL_NUM", "UNIT_NUM", "CONTROL_MEMBER", "VALUE", separator);
}

bool JobQuery::matches(const JobRow& row) const
{
    // A condition that is not set accepts every row, while one set to an empty text accepts only
    // an empty field. Indexes compare as text, so "1" does not match "01".
    if (CONTROL_TYPE && row.CONTROL_TYPE.compare(*CONTROL_TYPE, Qt::CaseInsensitive) != 0) return false;
    if (CONTROL_NUM && row.CONTROL_NUM != *CONTROL_NUM) return false;
    if (UNIT_NUM && row.UNIT_NUM != *UNIT_NUM) return false;
    if (CONTROL_MEMBER && row.CONTROL_MEMBER.compare(*CONTROL_MEMBER, Qt::CaseInsensitive) != 0) return false;
    return true;
}

namespace {

// Splits the decoded text into records of fields. A quoted field runs to the quote that is followed
// by the separator or a line end; a doubled quote stands for one quote. A quote followed by anything
// else was written bare by an older writer and is kept as a character.
class Splitter {
public:
    // Only a view is kept, so the text must outlive the splitter.
    Splitter(QStringView text, QChar sep) : m_t(text), m_sep(sep) {}

    bool atEnd() const { return m_i >= m_t.size(); }
    // The physical line the next record starts on (1-based).
    int line() const { return m_line; }
    // Whether the record last read ended with a line end and closed every quote it opened.
    bool complete() const { return m_ended && !m_unclosed; }

    // Reads one record; empty physical lines give an empty list.
    std::vector<QString> next()
    {
        std::vector<QString> fields;
        QString field;
        // Tells a blank line, which gives no fields, from a line holding just "", which gives one
        // empty field.
        bool any = false;
        m_ended = false;
        m_unclosed = false;
        while (m_i < m_t.size()) {
            const QChar c = m_t[m_i];
            if (c == '"') {
                readQuoted(field);
                any = true;
                continue;
            }
            if (c == m_sep) {
                fields.push_back(std::move(field));
                // A moved-from string has no promised content, so it is reset before the next
                // field.
                field = QString();
                any = true;
                ++m_i;
                continue;
            }
            if (c == '\n') {
                ++m_i;
                ++m_line;
                m_ended = true;
                break;
            }
            if (c == '\r' && m_i + 1 < m_t.size() && m_t[m_i + 1] == '\n') {
                m_i += 2;
                ++m_line;
                m_ended = true;
                break;
            }
            // A carriage return without a line feed also lands here and is kept as part of the
            // field.
            field += c;
            any = true;
            ++m_i;
        }
        // The last field has no separator behind it and is added here. A line ending in a
        // separator therefore gives one more, empty field.
        if (any) fields.push_back(std::move(field));
        return fields;
    }

private:
    bool endsField(qsizetype j) const
    {
        // The end of the text closes the quote too; next() then leaves m_ended false, so
        // complete() still reports the record as cut short.
        if (j >= m_t.size()) return true;
        const QChar c = m_t[j];
        if (c == m_sep || c == '\n') return true;
        return c == '\r' && j + 1 < m_t.size() && m_t[j + 1] == '\n';
    }

    void readQuoted(QString& field)
    {
        ++m_i; // opening quote
        while (m_i < m_t.size()) {
            const QChar c = m_t[m_i];
            if (c == '"') {
                // Tested before the bare-quote case, which would otherwise keep both quotes of a
                // doubled pair.
                if (m_i + 1 < m_t.size() && m_t[m_i + 1] == '"') {
                    field += '"';
                    m_i += 2;
                    continue;
                }
                if (endsField(m_i + 1)) {
                    ++m_i;
                    return;
                }
                // In "5" wide" the quote after 5 is followed by a blank, so it stays in the value
                // and the last quote closes it.
                field += '"'; // a bare quote inside the value
                ++m_i;
                continue;
            }
            // Line breaks inside a value count as well, so the line number of the following rows
            // and of DamagedJob stays physical.
            if (c == '\n') ++m_line;
            field += c;
            ++m_i;
        }
        m_unclosed = true; // the file ends inside the value
    }

    QStringView m_t;
    QChar m_sep;
    qsizetype m_i = 0;
    int m_line = 1;
    bool m_ended = false;
    bool m_unclosed = false;
};

QString decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return vb::fromCp1252(bytes);
}

QChar detectSeparator(QStringView text)
{
    static const QString name = QStringLiteral("CONTROL_TYPE");
    // For a file starting "CONTROL_TYPE";"CONTROL_NUM" the name ends at index 12, its quote is at
    // 13 and the separator at 14. Taking it from the file lets a job written under another locale
    // be read.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '"') {
        ++i;
        if (text.mid(i).startsWith(name, Qt::CaseInsensitive) && i + name.size() < text.size() &&
            text[i + name.size()] == '"' && i + name.size() + 1 < text.size())
            return text[i + name.size() + 1];
    } else if (text.mid(i).startsWith(name, Qt::CaseInsensitive) && i + name.size() < text.size()) {
        return text[i + name.size()];
    }
    const QString sep = GetListSeparator();
    return sep.isEmpty() ? QChar(',') : sep.at(0);
}

} // namespace

JobTable JobTable::parse(const QByteArray& bytes)
{
    JobTable table;
    const QString text = decode(bytes);
    QChar sep = detectSeparator(text);
    // The splitter gives these characters a meaning of their own, so none can separate fields. A
    // header holding CONTROL_TYPE alone would yield a line end here.
    if (sep == '"' || sep == '\r' || sep == '\n') sep = ',';
    table.m_separator = sep;

    Splitter split(text, sep);
    std::vector<QString> header;
    while (!split.atEnd() && header.empty()) header = split.next();

    // Column positions by name; the header names the columns.
    static const char* const names[5] = {"CONTROL_TYPE", "CONTROL_NUM", "UNIT_NUM", "CONTROL_MEMBER", "VALUE"};
    // Columns may come in any order and among others. The first of two equal names wins, and an
    // empty file leaves all at -1, so CONTROL_TYPE is reported.
    int pos[5] = {-1, -1, -1, -1, -1};
    for (int c = 0; c < 5; ++c) {
        for (int k = 0; k < int(header.size()); ++k) {
            if (header[k].trimmed().compare(QLatin1String(names[c]), Qt::CaseInsensitive) == 0) {
                pos[c] = k;
                break;
            }
        }
        if (pos[c] < 0) throw NotAJob(QLatin1String(names[c]));
    }

    table.m_rows.reserve(512);
    while (!split.atEnd()) {
        // Taken before next(), which moves the count past the record.
        const int line = split.line();
        std::vector<QString> fields = split.next();
        if (fields.empty()) continue;
        // Every row the program writes has as many fields as the header and ends with a line end; a
        // copy cut short or a damaged row would otherwise read as a different design.
        if (!split.complete() || fields.size() != header.size()) throw DamagedJob(line);
        JobRow row;
        row.LINE = line;
        auto take = [&](int c) -> QString {
            // Moving is possible because the five names differ, so no two columns share a position
            // and each field is taken at most once.
            return pos[c] < int(fields.size()) ? std::move(fields[pos[c]]) : QString();
        };
        row.CONTROL_TYPE = take(0);
        row.CONTROL_NUM = take(1);
        row.UNIT_NUM = take(2);
        row.CONTROL_MEMBER = take(3);
        row.VALUE = take(4);
        table.m_rows.push_back(std::move(row));
    }
    return table;
}

std::vector<const JobRow*> JobTable::select(const JobQuery& query) const
{
    // The pointers lead into m_rows and are valid only while this table lives with its rows
    // unchanged.
    std::vector<const JobRow*> out;
    for (const JobRow& row : m_rows)
        if (query.matches(row)) out.push_back(&row);
    return out;
}

std::vector<const JobRow*> JobTable::selectByUnitNumber(const JobQuery& query) const
{
    std::vector<const JobRow*> out = select(query);
    // Column 10 comes after column 9: the index is a number, not a text.
    auto key = [](const JobRow* r) { return vb::Val(r->UNIT_NUM); };
    // Rows with equal numbers keep their file order.
    std::stable_sort(out.begin(), out.end(), [&](const JobRow* a, const JobRow* b) { return key(a) < key(b); });
    return out;
}

std::optional<double> jobNumber(const QString& text)
{
    const QChar dec = platform::Locale::decimalSeparator();
    const qsizetype points = text.count('.');
    const qsizetype commas = text.count(',');
    // A lone mark is taken as the decimal one, so "12,5" reads as 12.5 in either kind of locale,
    // and "1,234" as 1.234, not as a thousand. With two or more marks the text is converted as it
    // stands.
    if (points + commas == 1) {
        QString t = text;
        for (QChar& c : t)
            if (c == '.' || c == ',') c = dec;
        return vb::ToNumber(t);
    }
    return vb::ToNumber(text);
}

double jobNumberOrThrow(const QString& text)
{
    const auto v = jobNumber(text);
    // Infinity and NaN are refused along with texts that are no number.
    if (!v || !std::isfinite(*v)) throw VbError(VbErr::TypeMismatch, QStringLiteral("Type mismatch"));
    return *v;
}

// The two differ in range: 40000 exceeds the 32767 a qint16 can hold but fits a qint32.
qint16 leadingInt(const QString& text) { return vb::CInt(vb::Val(text)); }
qint32 leadingLong(const QString& text) { return vb::CLng(vb::Val(text)); }

bool jobBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    // Any number but zero counts as true, so both -1 and 1 do.
    if (const auto v = jobNumber(t)) return *v != 0;
    throw VbError(VbErr::TypeMismatch, QStringLiteral("Type mismatch"));
}

} // namespace jobfile
