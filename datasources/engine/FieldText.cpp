#include "datasources/engine/FieldText.h"

#include "foundation/VbCompat.h"
#include "platform/Locale.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace engine {

// Merge text of a value, as the original's string conversion (CStr in the user's locale) shows it:
//
// | field type                | value                  | merge text                                        |
// |---------------------------|------------------------|---------------------------------------------------|
// | any                       | Null                   | Null                                              |
// | Text, Memo                | text                   | the text as stored, blanks included               |
// | Boolean                   | true / false           | "True" / "False"                                  |
// | Byte, Integer, Long       | whole number           | digits with a leading "-" when negative           |
// | Single                    | number                 | 7 significant digits, locale decimal separator    |
// | Double                    | number                 | 15 significant digits, no trailing zeros, locale  |
// |                           |                        | decimal separator, "1E+16" form when very large   |
// | Currency                  | number                 | rounded to 4 decimals, then as Double ("18",      |
// |                           |                        | "19.5", "1234.5678")                              |
// | Date                      | date                   | the locale's short date (M/D/YYYY in the US)      |
// | Date                      | date and time          | short date, a blank, the locale's time with        |
// |                           |                        | seconds; the time only when the date is the zero  |
// |                           |                        | date 12/30/1899; the date only at midnight         |
// | Binary, LongBinary        | bytes                  | Null (nothing printable)                          |
// | Text field, other value   | number/date/bool       | converted by the value's own kind, as above       |
QVariant MergeText(const QVariant& value, FieldType type)
{
    if (!value.isValid() || value.isNull()) return {};
    if (type == FieldType::Binary || type == FieldType::LongBinary) return {};

    auto timeText = [](const QTime& t) {
        QString fmt = QLocale::system().timeFormat(QLocale::LongFormat);
        fmt.remove(QLatin1Char('t'));
        fmt = fmt.trimmed();
        if (fmt.isEmpty()) fmt = QStringLiteral("h:mm:ss AP");
        return QLocale::system().toString(t, fmt);
    };

    switch (value.typeId()) {
    case QMetaType::QString:
        return value;
    case QMetaType::Bool:
        return vb::BoolText(value.toBool());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        if (type == FieldType::Double || type == FieldType::Single || type == FieldType::Currency)
            break; // a whole number stored in a floating field prints the same either way
        return vb::CStr(value.toLongLong());
    case QMetaType::QDate:
        return platform::Locale::shortDate(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        if (d == QDate(1899, 12, 30) && t != QTime(0, 0)) return timeText(t);
        if (!t.isValid() || t == QTime(0, 0)) return platform::Locale::shortDate(d);
        return platform::Locale::shortDate(d) + QLatin1Char(' ') + timeText(t);
    }
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QByteArray:
        return {};
    default:
        break;
    }
    bool ok = false;
    double d = value.toDouble(&ok);
    if (!ok) return value.toString();
    if (type == FieldType::Currency) return vb::CStr(vb::RoundHalfEven(d, 4));
    if (type == FieldType::Single) return vb::CStrSingle(static_cast<float>(d));
    return vb::CStr(d);
}

// The print run reads fields through these while it walks the records: a missing field or record
// prints as nothing rather than ending the run.
QString GetFieldValue(const Recordset& rs, const QString& field)
{
    try {
        return GetFieldText(rs, field).toString();
    } catch (const std::exception&) {
        return {};
    }
}

QString GetFieldValue(const Recordset& rs, int index)
{
    try {
        if (index < 0 || index >= int(rs.Fields().size())) return {};
        return GetFieldText(rs, index).toString();
    } catch (const std::exception&) {
        return {};
    }
}

QVariant GetFieldText(const Recordset& rs, int index)
{
    const QVariant v = rs.Value(index);
    return MergeText(v, rs.Fields()[index].Type);
}

QVariant GetFieldText(const Recordset& rs, const QString& field)
{
    const QVariant v = rs.Value(field); // raises 3021/3265 first
    return GetFieldText(rs, rs.FieldIndex(field));
}

QString GetFieldString(const Recordset& rs, const QString& field) { return GetFieldText(rs, field).toString(); }

} // namespace engine
