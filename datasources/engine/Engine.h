#pragma once
// The database engine behind the merge source: databases opened read-only from a name and a connect
// string, their tables, and snapshot recordsets with the cursor rules the merge and print run rely on
// (0-based AbsolutePosition, BOF/EOF sentinels, RecordCount complete after open).
//
// A driver reads a whole table into a TableData; the Recordset is a cursor over it. Values are QVariant:
// an invalid (default-constructed) QVariant is Null, which is distinct from an empty text.
#include "datasources/engine/RowStore.h"
#include "foundation/Errors.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

// The recordset keeps the classic EOF() name; stdio's EOF macro (included above, and guarded against
// a second definition) would turn it into "(-1)()". Code that needs the end-of-file constant uses
// std::char_traits<char>::eof().
#undef EOF

namespace engine {

// Error numbers the callers branch on; descriptions name the file and what is wrong.
enum : int {
    ErrNoCurrentRecord = 3021,
    ErrCannotOpen = 3024,       // file not found / cannot be opened
    ErrInvalidPassword = 3031,
    ErrUnrecognizedFormat = 3343,
    ErrTableNotFound = 3078,
    ErrItemNotFound = 3265,     // no such field
    ErrInvalidOperation = 3219,
    ErrCancelled = 32755,
    ErrInvalidArgument = 3001,
    ErrIsamNotFound = 3170,     // connect string names no known driver
    ErrObjectClosed = 3420,     // recordset or database used after Close
    ErrInvalidName = 3125,
    ErrTooManyFields = 3190,
    ErrDatabaseExists = 3204,
    ErrNoFields = 3264,
    ErrTableExists = 3010,
};

class DbError : public VbError {
public:
    using VbError::VbError;
};

enum class FieldType { Boolean, Byte, Integer, Long, Currency, Single, Double, Date, Text, Binary, Memo, LongBinary };

struct Field {
    QString Name;
    FieldType Type = FieldType::Text;
    int Size = 0; // declared size for text fields, 0 where it does not apply
    QVariant DefaultValue; // only for tables this program creates; Null = none
};

struct TableData {
    QString name;
    QVector<Field> fields;
    RowStore rows; // each row has fields.size() values
};

class Recordset {
public:
    explicit Recordset(std::shared_ptr<const TableData> data);

    const QVector<Field>& Fields() const { return m_data->fields; }
    int FieldCount() const { return m_data->fields.size(); }
    int FieldIndex(const QString& name) const; // case-insensitive; -1 when missing
    const QString& Name() const { return m_data->name; }

    int RecordCount() const { return static_cast<int>(m_data->rows.size()); }
    bool BOF() const { return m_pos < 0 || m_data->rows.empty(); }
    bool EOF() const { return m_pos >= RecordCount() || m_data->rows.empty(); }

    void MoveFirst();
    void MoveLast();
    void MoveNext();     // past the last record: EOF; moving on from EOF raises 3021
    void MovePrevious(); // before the first: BOF; moving back from BOF raises 3021
    void Move(int rows); // relative to the current record; outside the table lands on BOF or EOF

    int AbsolutePosition() const; // 0-based; -1 at BOF/EOF
    void setAbsolutePosition(int pos); // raises 3001-style error when out of range

    // Value of the current record: raises 3021 without a current record, 3265 for an unknown field.
    QVariant Value(int index) const;
    QVariant Value(const QString& field) const;
    bool IsNull(const QString& field) const { return !Value(field).isValid(); }

    void Close() { m_closed = true; }
    bool IsClosed() const { return m_closed; }

    std::shared_ptr<const TableData> data() const { return m_data; }

private:
    void requireCurrent() const;
    std::shared_ptr<const TableData> m_data;
    int m_pos = 0; // -1 = BOF, RecordCount() = EOF
    bool m_closed = false;
};

// What a driver implements.
class Driver {
public:
    virtual ~Driver() = default;
    virtual QStringList tableNames() = 0;                 // as the engine reports them
    virtual std::shared_ptr<TableData> readTable(const QString& name) = 0;
    // The fields of a table without its rows; drivers that can answer cheaply override it.
    virtual QVector<Field> fields(const QString& name) { return readTable(name)->fields; }

    // What the reads so far had to warn about (text read without its code page, a missing memo file,
    // values cut), each warning once per open database; taking them empties the list.
    QStringList takeWarnings() { return std::exchange(m_warnings, {}); }

protected:
    void warn(const QString& text)
    {
        if (m_warned.contains(text)) return;
        m_warned.append(text);
        m_warnings.append(text);
    }

private:
    QStringList m_warnings, m_warned;
};

class Database {
public:
    Database(QString name, QString connect, std::unique_ptr<Driver> driver);
    ~Database();

    const QString& Name() const { return m_name; }
    const QString& Connect() const { return m_connect; }
    QStringList TableDefs();                              // table names
    QVector<Field> TableFields(const QString& table);     // a table definition's Fields
    std::unique_ptr<Recordset> OpenRecordset(const QString& table);
    void Close();
    bool IsClosed() const { return !m_driver; }
    Driver* driver() { return m_driver.get(); }
    // Warnings of the reads since the last call, for the caller to show (see Driver::takeWarnings).
    QStringList TakeWarnings() { return m_driver ? m_driver->takeWarnings() : QStringList(); }

private:
    QString m_name, m_connect;
    std::unique_ptr<Driver> m_driver;
};

// Opens a database read-only; the connect string picks the driver ("Dbase IV;", "Excel 5.0;IMEX=1;",
// "Text;HDR=yes;", "" for an Access file or a database this program created, ";pwd=..." for an Access
// file kept shut by a database password, ...). Raises DbError.
std::unique_ptr<Database> OpenDatabase(const QString& name, bool exclusive, bool readOnly, const QString& connect);

// Merge text of a value: Null stays Null (invalid QVariant); see GetFieldText in the engine sources.
QVariant MergeText(const QVariant& value, FieldType type);

} // namespace engine
