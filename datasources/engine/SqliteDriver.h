#pragma once
#include <memory>
// Databases this program creates (the label-format import): SQLite files read through Qt Sql,
// and the few create operations the import needs. A value is stored whole, whatever the declared
// size of its field.
//
// The creating side follows the rules of the engine the original import ran on, because its
// failure paths depend on them: CreateDatabase refuses an existing file (3204), a table needs at
// least one field (3264) and holds at most 255 (3190), a field name must be a valid name (3125:
// not empty, at most 64 characters, no leading blank, none of . ! ` [ ] or control characters),
// and a duplicate field name fails.
#include "datasources/engine/Engine.h"

class QSqlQuery;

namespace engine {

class SqliteDriver : public Driver {
public:
    explicit SqliteDriver(const QString& path);
    ~SqliteDriver() override;
    QStringList tableNames() override;
    std::shared_ptr<TableData> readTable(const QString& name) override;
    QVector<Field> fields(const QString& name) override;

private:
    QString m_path;
    QString m_connection;
};

// A table definition being built (CreateTableDef, then its fields, then AppendTableDef).
struct TableDef {
    QString Name;
    QVector<Field> Fields;
};

TableDef CreateTableDef(const QString& name);
Field CreateField(const QString& name, FieldType type, int size = 0);

class WritableDatabase {
public:
    ~WritableDatabase(); // closes (and commits) when still open

    const QString& Name() const { return m_path; }
    QStringList TableDefs();
    QVector<Field> TableFields(const QString& table);
    void AppendTableDef(const TableDef& def);                       // creates the table
    void AppendField(const QString& table, const Field& field);     // adds a field to a table
    // Adds one row; fields not named take their DefaultValue (or Null). Unknown names raise 3265.
    void AddRow(const QString& table, const QVector<QPair<QString, QVariant>>& values);
    void Close();
    bool IsClosed() const { return m_connection.isEmpty(); }

private:
    friend std::unique_ptr<WritableDatabase> CreateDatabase(const QString& path);
    friend std::unique_ptr<WritableDatabase> OpenWritableDatabase(const QString& path);
    WritableDatabase(QString path, bool create);
    void begin();
    QString m_path;
    QString m_connection;
    bool m_inTransaction = false;
    // The prepared insert of the last AddRow, reused while rows of the same shape follow (an import
    // adds thousands); any change of the tables drops it.
    std::unique_ptr<QSqlQuery> m_insert;
    QString m_insertKey;
};

// Creates a new database file (3204 when the file exists).
std::unique_ptr<WritableDatabase> CreateDatabase(const QString& path);
// Opens a database this program created, for adding fields and rows.
std::unique_ptr<WritableDatabase> OpenWritableDatabase(const QString& path);

} // namespace engine
