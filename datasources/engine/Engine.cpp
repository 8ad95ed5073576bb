/*
 * Opens a database by turning its name and connect string into a format driver, and gives the
 * tables that driver reads a movable cursor. OpenDatabase parses the connect string, checks that
 * the folder or file exists and hands the chosen driver to a Database. OpenRecordset then has the
 * driver read a whole table, and the Recordset moves over that snapshot without going back to the
 * driver. Both classes refuse work after Close: the Recordset tests a flag, the Database tests
 * whether it still holds a driver. Failures are raised as DbError.
 */
#include "datasources/engine/Engine.h"

#include "datasources/engine/Drivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Recordset: a snapshot cursor. Position -1 is BOF, RecordCount() is EOF; an empty table is at both.
// ---------------------------------------------------------------------------------------------

Recordset::Recordset(std::shared_ptr<const TableData> data) : m_data(std::move(data))
{
    // A null table becomes an empty one, because the accessors in the header dereference m_data
    // unchecked.
    if (!m_data) m_data = std::make_shared<TableData>();
}

// A linear scan, so when two fields have names equal but for case, the first is found and the
// second can be reached only by index.
int Recordset::FieldIndex(const QString& name) const
{
    const auto& f = m_data->fields;
    for (int i = 0; i < f.size(); ++i)
        if (f[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

namespace {
[[noreturn]] void noCurrentRecord() { throw DbError(ErrNoCurrentRecord, QStringLiteral("No current record.")); }
[[noreturn]] void closedObject()
{
    throw DbError(ErrObjectClosed, QStringLiteral("Object invalid or no longer set."));
}
} // namespace

void Recordset::MoveFirst()
{
    if (m_closed) closedObject();
    if (m_data->rows.empty()) noCurrentRecord();
    m_pos = 0;
}

void Recordset::MoveLast()
{
    if (m_closed) closedObject();
    if (m_data->rows.empty()) noCurrentRecord();
    m_pos = RecordCount() - 1;
}

// From BOF this lands on record 0. In an empty table EOF() is true from the start, so the first
// call already raises.
void Recordset::MoveNext()
{
    if (m_closed) closedObject();
    if (EOF()) noCurrentRecord();
    ++m_pos;
}

// From EOF this lands on the last record: with 5 records the position goes from 5 to 4.
void Recordset::MovePrevious()
{
    if (m_closed) closedObject();
    if (BOF()) noCurrentRecord();
    --m_pos;
}

void Recordset::Move(int rows)
{
    if (m_closed) closedObject();
    if (BOF() || EOF()) noCurrentRecord();
    // Added in 64 bits so that a huge offset cannot overflow int before it is clamped. With 10
    // records and position 3, Move(-5) gives -2 and ends at -1 (BOF); Move(20) gives 23 and ends
    // at 10 (EOF).
    const qint64 target = static_cast<qint64>(m_pos) + rows;
    if (target < 0) m_pos = -1;
    else if (target >= RecordCount()) m_pos = RecordCount();
    else m_pos = static_cast<int>(target);
}

int Recordset::AbsolutePosition() const
{
    if (BOF() || EOF()) return -1;
    return m_pos;
}

// Needs no current record, so it can also bring the cursor back from BOF or EOF. The sentinels
// cannot be set here, and an empty table rejects every position.
void Recordset::setAbsolutePosition(int pos)
{
    if (m_closed) closedObject();
    if (pos < 0 || pos >= RecordCount()) throw DbError(ErrInvalidArgument, QStringLiteral("Invalid argument."));
    m_pos = pos;
}

void Recordset::requireCurrent() const
{
    if (m_closed) closedObject();
    if (BOF() || EOF()) noCurrentRecord();
}

QVariant Recordset::Value(int index) const
{
    requireCurrent();
    if (index < 0 || index >= FieldCount())
        throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection."));
    return m_data->rows[static_cast<size_t>(m_pos)].value(index);
}

QVariant Recordset::Value(const QString& field) const
{
    // Checked before the lookup, so a closed recordset or a missing record is reported ahead of an
    // unknown field name.
    requireCurrent();
    const int i = FieldIndex(field);
    if (i < 0) throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection: %1").arg(field));
    return Value(i);
}

// ---------------------------------------------------------------------------------------------
// Database
// ---------------------------------------------------------------------------------------------

Database::Database(QString name, QString connect, std::unique_ptr<Driver> driver)
    : m_name(std::move(name)), m_connect(std::move(connect)), m_driver(std::move(driver))
{
}

Database::~Database() = default;

QStringList Database::TableDefs()
{
    if (!m_driver) closedObject();
    return m_driver->tableNames();
}

QVector<Field> Database::TableFields(const QString& table)
{
    if (!m_driver) closedObject();
    return m_driver->fields(table);
}

// The Recordset shares ownership of the table data, so closing the Database neither closes it nor
// takes its rows away.
std::unique_ptr<Recordset> Database::OpenRecordset(const QString& table)
{
    if (!m_driver) closedObject();
    auto data = m_driver->readTable(table);
    return std::make_unique<Recordset>(std::move(data));
}

// Dropping the driver is what marks the database closed. Warnings not yet taken go with it, while
// Name() and Connect() still answer.
void Database::Close() { m_driver.reset(); }

// ---------------------------------------------------------------------------------------------
// Connect strings and dispatch
// ---------------------------------------------------------------------------------------------

ConnectInfo parseConnect(const QString& connect)
{
    ConnectInfo info;
    const QStringList parts = connect.split(QLatin1Char(';'));
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        const int eq = part.indexOf(QLatin1Char('='));
        // Only a first part without "=" is the kind. ";pwd=x" has an empty first part, hence an
        // empty kind, and "pwd=x" alone is read as an option and leaves the kind empty too.
        if (i == 0 && eq < 0) {
            info.kind = part.toLower();
            continue;
        }
        if (eq <= 0) continue;
        const QString key = part.left(eq).trimmed().toLower();
        // Cut from the untrimmed part, since part has already lost the outer blanks a password
        // must keep. The first "=" divides, so "pwd=a=b" gives "a=b".
        const QString value = parts[i].mid(parts[i].indexOf(QLatin1Char('=')) + 1);
        // A password is compared as typed: blanks around it belong to it.
        info.options.insert(key, key == QLatin1String("pwd") ? value : value.trimmed());
    }
    return info;
}

QString findFileNoCase(const QString& folder, const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
    const QDir dir(folder);
    // Tried before the scan so that, of two files differing only in case, the one spelled as asked
    // is returned.
    if (QFileInfo::exists(dir.filePath(name))) return dir.filePath(name);
    // Hidden and System are named because QDir::Files alone leaves such entries out.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return {};
}

namespace {

// Names stored by the Windows original use "\"; on this system a name with a backslash that does
// not exist as written is tried with "/" instead.
QString nativeName(const QString& name)
{
    if (name.contains(QLatin1Char('\\')) && !QFileInfo::exists(name)) {
        QString n = name;
        n.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return n;
    }
    return name;
}

// Tests the converted path but quotes the name as the caller gave it.
void requireFolder(const QString& folder, const QString& original)
{
    if (!QFileInfo(folder).isDir())
        throw DbError(ErrCannotOpen, QStringLiteral("'%1' is not a valid path. Make sure that the path name is "
                                                    "spelled correctly and that you are connected to the server "
                                                    "on which the file resides.")
                                         .arg(original));
}

void requireFile(const QString& path, const QString& original)
{
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw DbError(ErrCannotOpen, QStringLiteral("Could not find file '%1'.").arg(original));
}

} // namespace

std::unique_ptr<Database> OpenDatabase(const QString& name, bool exclusive, bool readOnly, const QString& connect)
{
    Q_UNUSED(exclusive);
    Q_UNUSED(readOnly);
    const QString path = nativeName(name);
    const ConnectInfo info = parseConnect(connect);
    // "text" must match whole; the other kinds match by prefix, so "dbase iv" and "excel 5.0" pass
    // with their versions attached.
    const QString& kind = info.kind;
    std::unique_ptr<Driver> driver;

    if (kind == QLatin1String("text")) {
        requireFolder(path, name);
        driver = makeTextDriver(path, connect);
    } else if (kind.startsWith(QLatin1String("dbase")) || kind.startsWith(QLatin1String("foxpro"))) {
        requireFolder(path, name);
        driver = makeDbaseDriver(path, connect);
    } else if (kind.startsWith(QLatin1String("paradox"))) {
        requireFolder(path, name);
        driver = makeParadoxDriver(path);
    } else if (kind.startsWith(QLatin1String("excel"))) {
        requireFile(path, name);
        driver = makeExcelDriver(path, connect);
    } else if (kind.isEmpty()) {
        // An Access file or a database this program made: the file's first bytes decide.
        requireFile(path, name);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(ErrCannotOpen, QStringLiteral("Could not open file '%1'.").arg(name));
        const QByteArray head = f.read(16);
        f.close();
        // The length is given so that the closing zero byte counts: 15 characters plus the zero
        // make 16. A file shorter than that cannot match and goes to the Access driver.
        if (head == QByteArray("SQLite format 3\0", 16)) driver = makeSqliteDriver(path);
        else driver = makeAccessDriver(path, info.options.value(QStringLiteral("pwd")));
    } else {
        throw DbError(ErrIsamNotFound, QStringLiteral("Could not find installable ISAM."));
    }
    return std::make_unique<Database>(name, connect, std::move(driver));
}

} // namespace engine
