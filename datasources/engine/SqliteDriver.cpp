/*
 * Reads SQLite files as tables with typed fields, and creates or extends them. Both classes refer
 * to their Qt connection by name, and the free functions look it up by that name to list tables
 * and to translate declared column types into FieldType and back. SqliteDriver opens the file
 * read-only. WritableDatabase begins a transaction with the first change and commits it in Close,
 * so definitions and rows are saved together. Callers may write table names in any case, because
 * storedTableName finds the stored spelling before a table is read or extended.
 */
#include "datasources/engine/SqliteDriver.h"

#include "datasources/engine/Drivers.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace engine {

namespace {

// Thrown by AppendTableDef and AppendField for field names that are equal or differ only in case.
enum : int { ErrDuplicateField = 3191 };

QString newConnectionName()
{
    // Qt replaces a connection when another is added under its name, so each object needs a name
    // of its own. Uniqueness is the only demand on the counter, and a relaxed increment is enough
    // for that.
    static QAtomicInt counter;
    return QStringLiteral("morvelant-engine-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString quoteName(const QString& name)
{
    // Doubling keeps a quote inside the name from ending it: a"b becomes "a""b". Names have to be
    // written into the SQL text, since SQLite binds values only.
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Serves the DEFAULT clause, which cannot take a bound value. Numbers stay bare; kinds not listed,
// dates included, become quoted text with inner quotes doubled, so it's gives 'it''s'.
QString quoteLiteral(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: case QMetaType::UInt:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: {
        QString s = v.toString();
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

QString declaredType(const Field& f)
{
    // SQLite accepts type names it does not know, so the field type survives in the column's
    // declaration. fieldFromDeclared has to recognize each name used here; one it does not know is
    // read back as Memo.
    switch (f.Type) {
    case FieldType::Boolean: return QStringLiteral("BIT");
    case FieldType::Byte: return QStringLiteral("BYTE");
    case FieldType::Integer: return QStringLiteral("SHORT");
    case FieldType::Long: return QStringLiteral("LONG");
    case FieldType::Currency: return QStringLiteral("CURRENCY");
    case FieldType::Single: return QStringLiteral("SINGLE");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::Date: return QStringLiteral("DATETIME");
    case FieldType::Text: return QStringLiteral("TEXT(%1)").arg(f.Size > 0 ? f.Size : 255);
    case FieldType::Binary: return QStringLiteral("BINARY");
    case FieldType::Memo: return QStringLiteral("MEMO");
    case FieldType::LongBinary: return QStringLiteral("LONGBINARY");
    }
    return QStringLiteral("TEXT(255)");
}

Field fieldFromDeclared(const QString& name, const QString& declared, const QVariant& defaultLiteral)
{
    Field f;
    f.Name = name;
    const QString t = declared.trimmed().toUpper();
    // Text types are matched by their beginning because a length may follow: TEXT(50) has its
    // brackets at 4 and 7, so the two characters from 5 on give Size 50. Without brackets the size
    // is 255.
    if (t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("VARCHAR")) || t.startsWith(QLatin1String("CHAR"))) {
        f.Type = FieldType::Text;
        const int open = t.indexOf(QLatin1Char('(')), close = t.indexOf(QLatin1Char(')'));
        f.Size = open > 0 && close > open ? t.mid(open + 1, close - open - 1).toInt() : 255;
    } else if (t == QLatin1String("BIT")) f.Type = FieldType::Boolean;
    else if (t == QLatin1String("BYTE")) f.Type = FieldType::Byte;
    else if (t == QLatin1String("SHORT")) f.Type = FieldType::Integer;
    else if (t == QLatin1String("LONG") || t.startsWith(QLatin1String("INT"))) f.Type = FieldType::Long;
    else if (t == QLatin1String("CURRENCY")) f.Type = FieldType::Currency;
    else if (t == QLatin1String("SINGLE")) f.Type = FieldType::Single;
    else if (t == QLatin1String("DOUBLE") || t == QLatin1String("REAL")) f.Type = FieldType::Double;
    else if (t == QLatin1String("DATETIME")) f.Type = FieldType::Date;
    else if (t == QLatin1String("BINARY")) f.Type = FieldType::Binary;
    else if (t == QLatin1String("LONGBINARY") || t == QLatin1String("BLOB")) f.Type = FieldType::LongBinary;
    else f.Type = FieldType::Memo;
    // The default comes back as its SQL literal: only quoted texts are of interest here.
    const QString d = defaultLiteral.toString();
    // 'it''s' comes back as it's, undoing quoteLiteral; a numeric default leaves DefaultValue
    // unset.
    if (!defaultLiteral.isNull() && d.size() >= 2 && d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\'')))
        f.DefaultValue = d.mid(1, d.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return f;
}

[[noreturn]] void sqlFailure(const QString& path, const QString& what, const QSqlError& e)
{
    throw DbError(ErrInvalidOperation, QStringLiteral("%1 in '%2' failed: %3")
                                           .arg(what, QDir::toNativeSeparators(path), e.text()));
}

QSqlDatabase openConnection(const QString& connection, const QString& path, bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    // Without this option Qt's SQLite driver opens for writing and creates a missing file.
    if (readOnly) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        const QString err = db.lastError().text();
        // The handle must let go of the connection before removeDatabase, which otherwise warns
        // that it is still in use. The error text is copied beforehand because it is needed after
        // the connection is gone.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
        throw DbError(ErrCannotOpen, QStringLiteral("Could not open the database '%1': %2")
                                         .arg(QDir::toNativeSeparators(path), err));
    }
    return db;
}

void closeConnection(const QString& connection)
{
    {
        // The second argument asks for the connection without opening it. The block ends the
        // handle's life before the connection is removed.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

QStringList listTables(const QString& connection, const QString& path)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    // An underscore matches any character in LIKE, so it is escaped: sqlite_sequence is left out
    // while a table called sqliteX stays. SQLite reads the file only when first queried, which is
    // why both constructors call this to find out whether the file is a database.
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")))
        throw DbError(ErrUnrecognizedFormat, QStringLiteral("Unrecognized database format '%1' (%2).")
                                                 .arg(QDir::toNativeSeparators(path), q.lastError().text()));
    QStringList names;
    while (q.next()) names.append(q.value(0).toString());
    return names;
}

// The table's name as stored (names are matched case-insensitively), or empty.
QString storedTableName(const QString& connection, const QString& path, const QString& table)
{
    for (const QString& n : listTables(connection, path))
        if (n.compare(table, Qt::CaseInsensitive) == 0) return n;
    return {};
}

QVector<Field> tableFields(const QString& connection, const QString& path, const QString& table)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table))))
        sqlFailure(path, QStringLiteral("Reading the fields of '%1'").arg(table), q.lastError());
    QVector<Field> fields;
    while (q.next()) fields.append(fieldFromDeclared(q.value(1).toString(), q.value(2).toString(), q.value(4)));
    return fields;
}

[[noreturn]] void tableNotFound(const QString& table, const QString& path)
{
    throw DbError(ErrTableNotFound, QStringLiteral("Could not find the table '%1' in '%2'.")
                                        .arg(table, QDir::toNativeSeparators(path)));
}

void validateName(const QString& name)
{
    // A double quote passes, as quoteName doubles it. Control characters are refused, which lets
    // AddRow separate names by a line feed in its key.
    bool ok = !name.isEmpty() && name.size() <= 64 && !name.startsWith(QLatin1Char(' '));
    for (QChar c : name)
        if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('`') || c == QLatin1Char('[') ||
            c == QLatin1Char(']') || c.unicode() < 0x20)
            ok = false;
    if (!ok)
        throw DbError(ErrInvalidName, QStringLiteral("'%1' is not a valid name. Make sure that it does not include "
                                                     "invalid characters or punctuation and that it is not too long.")
                                          .arg(name));
}

QString columnDefinition(const Field& f)
{
    QString def = quoteName(f.Name) + QLatin1Char(' ') + declaredType(f);
    if (f.DefaultValue.isValid()) def += QStringLiteral(" DEFAULT ") + quoteLiteral(f.DefaultValue);
    return def;
}

} // namespace

// ---------------------------------------------------------------------------------------------

SqliteDriver::SqliteDriver(const QString& path) : m_path(path), m_connection(newConnectionName())
{
    openConnection(m_connection, m_path, true);
    // A constructor that throws gets no destructor call, so the connection has to be closed here.
    // openConnection stays outside the block because it removes the connection itself when opening
    // fails.
    try {
        listTables(m_connection, m_path); // a file that is not a database fails here, not later
    } catch (...) {
        closeConnection(m_connection);
        throw;
    }
}

SqliteDriver::~SqliteDriver() { closeConnection(m_connection); }

QStringList SqliteDriver::tableNames() { return listTables(m_connection, m_path); }

QVector<Field> SqliteDriver::fields(const QString& name)
{
    const QString stored = storedTableName(m_connection, m_path, name);
    if (stored.isEmpty()) tableNotFound(name, m_path);
    return tableFields(m_connection, m_path, stored);
}

std::shared_ptr<TableData> SqliteDriver::readTable(const QString& name)
{
    const QString stored = storedTableName(m_connection, m_path, name);
    if (stored.isEmpty()) tableNotFound(name, m_path);
    auto table = std::make_shared<TableData>();
    table->name = stored;
    table->fields = tableFields(m_connection, m_path, stored);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteName(stored))))
        sqlFailure(m_path, QStringLiteral("Reading the table '%1'").arg(stored), q.lastError());
    // Values are matched to fields by position, so the field list and the result must have their
    // columns in the same order.
    const int n = table->fields.size();
    while (q.next()) {
        // The row starts as n invalid values, so a NULL only has to be skipped.
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            if (v.isNull()) continue;
            const FieldType t = table->fields[i].Type;
            // A SQLite column may hold values of another type than declared, so a Text or Memo
            // field can deliver a number; it becomes text to match the field. Other fields keep
            // the value as the query returned it.
            row[i] = (t == FieldType::Text || t == FieldType::Memo) ? QVariant(v.toString()) : v;
        }
        table->rows.push_back(row);
    }
    // Done once the row count is final, since trim also drops the pools that recognize repeated
    // texts.
    table->rows.trim();
    return table;
}

std::unique_ptr<Driver> makeSqliteDriver(const QString& path) { return std::make_unique<SqliteDriver>(path); }

// ---------------------------------------------------------------------------------------------

TableDef CreateTableDef(const QString& name) { return TableDef{name, {}}; }

Field CreateField(const QString& name, FieldType type, int size)
{
    Field f;
    f.Name = name;
    f.Type = type;
    // Only Text carries a length: a size of 0 or less gives 255, and a size passed for another
    // type is dropped.
    f.Size = type == FieldType::Text ? (size > 0 ? size : 255) : 0;
    return f;
}

WritableDatabase::WritableDatabase(QString path, bool create) : m_path(std::move(path)), m_connection(newConnectionName())
{
    // Both tests come before opening because SQLite would create a missing file and open an
    // existing one without complaint.
    if (create && QFileInfo::exists(m_path))
        throw DbError(ErrDatabaseExists, QStringLiteral("Database '%1' already exists.").arg(QDir::toNativeSeparators(m_path)));
    if (!create && !QFileInfo::exists(m_path))
        throw DbError(ErrCannotOpen, QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(m_path)));
    openConnection(m_connection, m_path, false);
    try {
        listTables(m_connection, m_path);
    } catch (...) {
        closeConnection(m_connection);
        throw;
    }
}

WritableDatabase::~WritableDatabase()
{
    // An exception must not leave a destructor, so a failed commit goes unreported here. A caller
    // who needs to know calls Close first.
    try {
        Close();
    } catch (...) {
    }
}

// Called first by each method that changes the database. The transaction stays open from one call
// to the next until Close, which spares SQLite a commit for each row. If it does not start, the
// flag stays false and the next change tries again.
void WritableDatabase::begin()
{
    if (IsClosed()) throw DbError(ErrObjectClosed, QStringLiteral("Object invalid or no longer set."));
    if (!m_inTransaction) m_inTransaction = QSqlDatabase::database(m_connection, false).transaction();
}

void WritableDatabase::Close()
{
    if (IsClosed()) return;
    m_insert.reset(); // a live query would keep the connection from closing
    m_insertKey.clear();
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        // The error is only noted here: the connection is closed and its name cleared either way,
        // and the exception follows after that. A failed commit therefore cannot be repeated on
        // this object.
        if (m_inTransaction && !db.commit()) error = db.lastError().text();
        m_inTransaction = false;
    }
    closeConnection(m_connection);
    m_connection.clear();
    if (!error.isEmpty())
        throw DbError(ErrInvalidOperation, QStringLiteral("Saving the database '%1' failed: %2")
                                               .arg(QDir::toNativeSeparators(m_path), error));
}

QStringList WritableDatabase::TableDefs()
{
    if (IsClosed()) throw DbError(ErrObjectClosed, QStringLiteral("Object invalid or no longer set."));
    return listTables(m_connection, m_path);
}

QVector<Field> WritableDatabase::TableFields(const QString& table)
{
    if (IsClosed()) throw DbError(ErrObjectClosed, QStringLiteral("Object invalid or no longer set."));
    const QString stored = storedTableName(m_connection, m_path, table);
    if (stored.isEmpty()) tableNotFound(table, m_path);
    return tableFields(m_connection, m_path, stored);
}

void WritableDatabase::AppendTableDef(const TableDef& def)
{
    begin();
    // The prepared insert is given up before the tables change; the next AddRow prepares one
    // against the fields as they are then.
    m_insert.reset();
    m_insertKey.clear();
    // The checks all precede CREATE TABLE, so a refused definition leaves the tables as they were.
    validateName(def.Name);
    if (def.Fields.isEmpty())
        throw DbError(ErrNoFields, QStringLiteral("No field defined--cannot append TableDef or Index."));
    if (def.Fields.size() > 255) throw DbError(ErrTooManyFields, QStringLiteral("Too many fields defined."));
    if (!storedTableName(m_connection, m_path, def.Name).isEmpty())
        throw DbError(ErrTableExists, QStringLiteral("Table '%1' already exists.").arg(def.Name));
    QStringList columns;
    for (int i = 0; i < def.Fields.size(); ++i) {
        validateName(def.Fields[i].Name);
        // Each name is compared with those before it, ignoring case as SQLite does for column
        // names: Town and TOWN clash.
        for (int j = 0; j < i; ++j)
            if (def.Fields[j].Name.compare(def.Fields[i].Name, Qt::CaseInsensitive) == 0)
                throw DbError(ErrDuplicateField, QStringLiteral("Can't define field more than once."));
        columns.append(columnDefinition(def.Fields[i]));
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(def.Name), columns.join(QStringLiteral(", ")))))
        sqlFailure(m_path, QStringLiteral("Creating the table '%1'").arg(def.Name), q.lastError());
}

void WritableDatabase::AppendField(const QString& table, const Field& field)
{
    begin();
    m_insert.reset();
    m_insertKey.clear();
    const QString stored = storedTableName(m_connection, m_path, table);
    if (stored.isEmpty()) tableNotFound(table, m_path);
    validateName(field.Name);
    const QVector<Field> existing = tableFields(m_connection, m_path, stored);
    // At 255 fields there is no room for one more, which keeps the limit AppendTableDef sets.
    if (existing.size() >= 255) throw DbError(ErrTooManyFields, QStringLiteral("Too many fields defined."));
    for (const Field& f : existing)
        if (f.Name.compare(field.Name, Qt::CaseInsensitive) == 0)
            throw DbError(ErrDuplicateField, QStringLiteral("Can't define field more than once."));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Rows already in the table show the new field's default, or NULL when it has none.
    if (!q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteName(stored), columnDefinition(field))))
        sqlFailure(m_path, QStringLiteral("Adding the field '%1' to '%2'").arg(field.Name, stored), q.lastError());
}

void WritableDatabase::AddRow(const QString& table, const QVector<QPair<QString, QVariant>>& values)
{
    begin();
    // Table T with fields A and B gives the key T, A, B on three lines. While the key stays the
    // same, the prepared statement is used again and only values are bound; another order or
    // spelling of the names prepares a new one.
    QString key = table;
    for (const auto& pair : values) key += QLatin1Char('\n') + pair.first;
    if (!m_insert || key != m_insertKey) {
        m_insert.reset();
        m_insertKey.clear();
        const QString stored = storedTableName(m_connection, m_path, table);
        if (stored.isEmpty()) tableNotFound(table, m_path);
        const QVector<Field> existing = tableFields(m_connection, m_path, stored);
        QStringList names, marks;
        for (const auto& pair : values) {
            const QString& name = pair.first;
            // Finds the stored spelling, and lets an unknown name fail before any SQL is prepared.
            // Fields the caller leaves out get their default from SQLite.
            auto it = std::find_if(existing.begin(), existing.end(),
                                   [&](const Field& f) { return f.Name.compare(name, Qt::CaseInsensitive) == 0; });
            if (it == existing.end())
                throw DbError(ErrItemNotFound, QStringLiteral("Item not found in this collection."));
            names.append(quoteName(it->Name));
            marks.append(QStringLiteral("?"));
        }
        auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
        // SQLite does not accept empty column brackets, so a row without values needs the DEFAULT
        // VALUES form. For T with A and B the text is INSERT INTO "T" ("A", "B") VALUES (?, ?).
        const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(stored))
                                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                  .arg(quoteName(stored), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (!q->prepare(sql)) sqlFailure(m_path, QStringLiteral("Adding a row to '%1'").arg(stored), q->lastError());
        // Kept only after prepare has succeeded, so the stored key describes a statement that can
        // be run.
        m_insert = std::move(q);
        m_insertKey = key;
    }
    // Binding by position works because the marks were added in the order of values, and the key
    // includes that order.
    for (int i = 0; i < values.size(); ++i) m_insert->bindValue(i, values[i].second);
    if (!m_insert->exec()) {
        // The error is copied before the reset destroys the query it comes from. With the
        // statement gone, the next AddRow prepares a new one.
        const QSqlError error = m_insert->lastError();
        m_insert.reset();
        m_insertKey.clear();
        sqlFailure(m_path, QStringLiteral("Adding a row to '%1'").arg(table), error);
    }
}

// The caller owns the result and should call Close before letting it go, since only there does a
// failed commit reach the caller.
std::unique_ptr<WritableDatabase> CreateDatabase(const QString& path)
{
    return std::unique_ptr<WritableDatabase>(new WritableDatabase(path, true));
}

// Opening alone begins no transaction; the first change does.
std::unique_ptr<WritableDatabase> OpenWritableDatabase(const QString& path)
{
    return std::unique_ptr<WritableDatabase>(new WritableDatabase(path, false));
}

} // namespace engine
