// Databases this program creates: the create operations the label import uses, and reading the
// result back through OpenDatabase with the empty connect string.
#include "TestSupport.h"
#include "datasources/engine/Engine.h"
#include "datasources/engine/SqliteDriver.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Runs f and returns the Number of the DbError it throws, or 0 when nothing is thrown, so an
// operation that succeeds against expectation shows up as 0 beside the expected code. Exceptions
// of other types pass through and fail the test.
int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e.Number;
    }
    return 0;
}

// The empty default is what makes a column left out of AddRow read back as "" instead of Null,
// which CreateFillAndReadBack checks with IsNull.
Field textField(const QString& name)
{
    Field f = CreateField(name, FieldType::Text, 255);
    f.DefaultValue = QString("");
    return f;
}

} // namespace

TEST(SqliteDriver, CreateFillAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("2005-04-01_09-05-07.mdb");
    const QString longValue(1000, QChar('x')); // stored whole, whatever the declared size
    {
        auto db = CreateDatabase(path);
        TableDef def = CreateTableDef("LABEL");
        def.Fields << textField("NAME") << textField("CITY");
        db->AppendTableDef(def);
        db->AddRow("LABEL", {{"NAME", " Ann "}, {"CITY", "Springfield"}});
        // F3 is appended while Ann's row already exists, so that row has to receive the new
        // column's default.
        db->AppendField("LABEL", textField("F3"));
        // Lower-case "name" has to reach the NAME column, and the missing CITY falls back to its
        // default.
        db->AddRow("LABEL", {{"name", "Bob"}, {"F3", longValue}});
        db->AddRow("LABEL", {});
        db->Close();
    }
    auto db = OpenDatabase(path, false, true, "");
    EXPECT_EQ(db->TableDefs(), QStringList{"LABEL"});
    const QVector<Field> fields = db->TableFields("label");
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[2].Name, "F3");
    EXPECT_EQ(fields[2].Type, FieldType::Text);
    // The declared size is kept although Bob's F3 holds 1000 characters.
    EXPECT_EQ(fields[2].Size, 255);
    auto rs = db->OpenRecordset("LABEL");
    ASSERT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->Value("NAME").toString(), " Ann "); // blanks kept
    EXPECT_EQ(rs->Value("F3").toString(), "");        // added later: the empty default
    rs->MoveNext();
    EXPECT_EQ(rs->Value("CITY").toString(), "");       // not set: the empty default, not Null
    EXPECT_FALSE(rs->IsNull("CITY"));
    EXPECT_EQ(rs->Value("F3").toString(), longValue);
    rs->MoveNext();
    EXPECT_EQ(rs->Value("NAME").toString(), "");
}

TEST(SqliteDriver, CreationFailsAsTheImportExpects)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.mdb");
    auto db = CreateDatabase(path);
    TableDef empty = CreateTableDef("LABEL");
    // The refused definition must not leave a table behind, because LABEL is created for real
    // further down on the same database.
    EXPECT_EQ(errorOf([&] { db->AppendTableDef(empty); }), ErrNoFields);
    // Names that differ only in case clash; an empty name, a leading blank, a dot, a control
    // character and a length of 65 are refused as invalid.
    struct Case {
        QStringList names;
        int error;
    } cases[] = {
        {{"NAME", "name"}, 3191},
        {{""}, ErrInvalidName},
        {{" lead"}, ErrInvalidName},
        {{"a.b"}, ErrInvalidName},
        {{"tab\there"}, ErrInvalidName},
        {{QString(65, 'n')}, ErrInvalidName},
    };
    for (const Case& c : cases) {
        TableDef def = CreateTableDef("LABEL");
        for (const QString& n : c.names) def.Fields << textField(n);
        EXPECT_EQ(errorOf([&] { db->AppendTableDef(def); }), c.error) << c.names.join('/').toStdString();
    }
    TableDef many = CreateTableDef("LABEL");
    // F1 to F256 is one field over the limit; removeLast then leaves F1 to F255.
    for (int i = 1; i <= 256; ++i) many.Fields << textField(QString("F%1").arg(i));
    EXPECT_EQ(errorOf([&] { db->AppendTableDef(many); }), ErrTooManyFields);
    many.Fields.removeLast();
    db->AppendTableDef(many); // 255 fields are allowed
    EXPECT_EQ(errorOf([&] { db->AppendField("LABEL", textField("X")); }), ErrTooManyFields);
    // The definition still has an allowed 255 fields, so the refusal comes from the table name
    // already being taken.
    EXPECT_EQ(errorOf([&] { db->AppendTableDef(many); }), ErrTableExists);
    EXPECT_EQ(errorOf([&] { db->AddRow("LABEL", {{"NOPE", "x"}}); }), ErrItemNotFound);
    EXPECT_EQ(errorOf([&] { db->AddRow("OTHER", {}); }), ErrTableNotFound);
    db->Close();
    // A second database of the same name (two conversions in the same second) is refused.
    EXPECT_EQ(errorOf([&] { CreateDatabase(path); }), ErrDatabaseExists);
    // Opening for writing does not create a missing file.
    EXPECT_EQ(errorOf([&] { OpenWritableDatabase(dir.filePath("absent.mdb")); }), ErrCannotOpen);
}

TEST(SqliteDriver, NamesWithQuotesAndManyOpenDatabases)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("q.mdb");
    {
        auto db = CreateDatabase(path);
        TableDef def = CreateTableDef("LABEL");
        def.Fields << textField("Say \"hi\"") << textField("it's");
        db->AppendTableDef(def);
        db->AddRow("LABEL", {{"say \"HI\"", "a"}, {"it's", "b'c"}});
    } // closed by the destructor
    // Each open database has its own connection: several at once, closed in any order.
    auto a = OpenDatabase(path, false, true, "");
    auto b = OpenDatabase(path, false, true, "");
    auto rs = b->OpenRecordset("LABEL");
    // rs belongs to b, so closing a must leave it readable.
    a->Close();
    EXPECT_EQ(rs->Value("it's").toString(), "b'c");
    EXPECT_EQ(rs->Value(0).toString(), "a");
    EXPECT_EQ(errorOf([&] { b->OpenRecordset("nothere"); }), ErrTableNotFound);
}
