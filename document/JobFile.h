#pragma once
// The job file's rows: how one row is written, and a reader that turns a job file back into rows
// and answers the loaders' queries.
//
// A job file is delimited text in Windows-1252 (UTF-8 behind its byte-order mark when the design holds
// a character Windows-1252 lacks): a header row naming the five columns, then one row
// per property, every field in double quotes, rows ending with CR LF. A field may hold a line break
// (a new-line text unit), so a row can take more than one physical line. A double quote inside a
// value is written doubled; older files wrote it bare, which the reader recovers where it can.
#include "foundation/Errors.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace jobfile {

// A value in one of the forms a job file writes.
class JobValue {
public:
    enum class Kind { Text, Integer, Single, Double, Fixed4, Boolean };

    JobValue(const QString& text) : m_kind(Kind::Text), m_text(text) {}
    JobValue(const char* text) : m_kind(Kind::Text), m_text(QString::fromUtf8(text)) {}
    JobValue(bool value) : m_kind(Kind::Boolean), m_int(value ? 1 : 0) {}
    JobValue(short value) : m_kind(Kind::Integer), m_int(value) {}
    JobValue(int value) : m_kind(Kind::Integer), m_int(value) {}
    JobValue(long value) : m_kind(Kind::Integer), m_int(value) {}
    JobValue(long long value) : m_kind(Kind::Integer), m_int(value) {}
    JobValue(float value) : m_kind(Kind::Single), m_real(value) {}
    JobValue(double value) : m_kind(Kind::Double), m_real(value) {}
    // Fixed-point with at most four decimals (a font size in points as the font object reports it).
    static JobValue fixed4(double value)
    {
        JobValue v(value);
        v.m_kind = Kind::Fixed4;
        return v;
    }

    Kind kind() const { return m_kind; }
    // The value's text in the user's locale: the decimal separator of the locale, no grouping.
    QString text() const;

private:
    Kind m_kind;
    QString m_text;
    long long m_int = 0;
    double m_real = 0;
};

// The list separator of the user's locale; job files are written with it.
QString GetListSeparator();

// One row without its line end: five quoted fields joined by the separator. A double quote inside a
// value is doubled so the row reads back as written.
QString FormatJobRow(const JobValue& type, const JobValue& num, const JobValue& unit, const JobValue& member,
                     const JobValue& value, const QString& separator);
QString FormatJobRow(const JobValue& type, const JobValue& num, const JobValue& unit, const JobValue& member,
                     const JobValue& value);

// The header row's text (without line end).
QString HeaderRow(const QString& separator);

// The five columns of a row, as text. An empty field reads as an empty text.
struct JobRow {
    QString CONTROL_TYPE;
    QString CONTROL_NUM;
    QString UNIT_NUM;
    QString CONTROL_MEMBER;
    QString VALUE;
    int LINE = 0; // the physical line the row starts on, the header row being line 1
};

// A job file that cannot be what the program wrote: a row with the wrong number of fields, a quoted
// value that never ends, or a file that ends inside a row (a copy cut short). Such a file is refused
// as a whole, never read as a different design.
class DamagedJob : public VbError {
public:
    explicit DamagedJob(int line)
        : VbError(321, QStringLiteral("Invalid file format (line %1)").arg(line)), Line(line) {}
    int Line;
};

// A file whose first row does not name the five columns of a job: a picture, a data file or an empty
// file given the job's extension. Nothing of it is read.
class NotAJob : public VbError {
public:
    explicit NotAJob(const QString& column)
        : VbError(VbErr::ItemNotFound, QStringLiteral("Item not found in this collection. (%1)").arg(column)) {}
};

// The condition of a query: each given column must equal its text. The object type and member are
// compared ignoring letter case, as the original's database engine compared text; the indexes as
// written.
struct JobQuery {
    std::optional<QString> CONTROL_TYPE;
    std::optional<QString> CONTROL_NUM;
    std::optional<QString> UNIT_NUM;
    std::optional<QString> CONTROL_MEMBER;

    bool matches(const JobRow& row) const;
};

class JobTable {
public:
    // Reads a whole job file. Windows-1252 (UTF-8 when the file starts with its byte-order mark);
    // CR LF or LF line ends; the field separator is the character after "CONTROL_TYPE" in the header
    // row, else the locale's list separator. Throws NotAJob when the header row does not name the
    // five columns, DamagedJob when a row is damaged.
    static JobTable parse(const QByteArray& bytes);

    QChar separator() const { return m_separator; }
    const std::vector<JobRow>& rows() const { return m_rows; }

    // The rows that match, in file order.
    std::vector<const JobRow*> select(const JobQuery& query) const;
    // The COLWIDTH-style order: matching rows sorted by the numeric value of UNIT_NUM (stable).
    std::vector<const JobRow*> selectByUnitNumber(const JobQuery& query) const;

private:
    QChar m_separator = ',';
    std::vector<JobRow> m_rows;
};

// Conversions of VALUE texts.
// A number written in a locale form: the user's locale, or the other decimal mark when the text holds
// one single "." or "," (job files never group digits). nullopt when it is no number.
std::optional<double> jobNumber(const QString& text);
// Same, error 13 (Type mismatch) when it is no number.
double jobNumberOrThrow(const QString& text);
// A leading number ("." only); for the integer fields, rounded half to even and range-checked.
qint16 leadingInt(const QString& text);
qint32 leadingLong(const QString& text);
// "True"/"False" in any case or a number; error 13 for anything else.
bool jobBool(const QString& text);

} // namespace jobfile
