// The engine's own rules: the recordset cursor, connect-string dispatch and the merge text of values.
#include "TestSupport.h"
#include "datasources/engine/Drivers.h"
#include "datasources/engine/Engine.h"
#include "datasources/engine/FieldText.h"
#include "datasources/engine/SqliteDriver.h"
#include "platform/Locale.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {

std::shared_ptr<TableData> threeRows()
{
    auto t = std::make_shared<TableData>();
    t->name = "T";
    t->fields = {Field{"Name", FieldType::Text, 20, {}}, Field{"Zip", FieldType::Text, 10, {}}};
    t->rows = {{QVariant("Ann"), QVariant("08123")}, {QVariant("Bob"), QVariant()}, {QVariant(""), QVariant("1")}};
    return t;
}

int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e.Number;
    }
    return 0;
}

} // namespace

TEST(Recordset, CursorWalksLikeTheClassicEngine)
{
    Recordset rs(threeRows());
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.AbsolutePosition(), 0); // the first record is current after opening
    EXPECT_FALSE(rs.BOF());
    rs.MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    rs.MoveNext();
    EXPECT_TRUE(rs.EOF());
    EXPECT_EQ(rs.AbsolutePosition(), -1);
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), ErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.Value(0); }), ErrNoCurrentRecord);
    rs.MovePrevious(); // from EOF back onto the last record
    EXPECT_EQ(rs.Value("name").toString(), "");
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.BOF());
    EXPECT_FALSE(rs.EOF());
    EXPECT_EQ(errorOf([&] { rs.MovePrevious(); }), ErrNoCurrentRecord);
    rs.MoveNext(); // from BOF onto the first record
    EXPECT_EQ(rs.Value(0).toString(), "Ann");
}

TEST(Recordset, MoveAndAbsolutePosition)
{
    struct Case {
        int from, rows, position; // position -1: BOF, 3: EOF
    } cases[] = {{0, 2, 2}, {2, -2, 0}, {1, 0, 1}, {0, 3, 3}, {1, -5, -1}, {2, 100, 3}};
    for (const Case& c : cases) {
        Recordset rs(threeRows());
        rs.setAbsolutePosition(c.from);
        rs.Move(c.rows);
        if (c.position == -1) EXPECT_TRUE(rs.BOF()) << c.from << "+" << c.rows;
        else if (c.position == 3) EXPECT_TRUE(rs.EOF()) << c.from << "+" << c.rows;
        else EXPECT_EQ(rs.AbsolutePosition(), c.position) << c.from << "+" << c.rows;
    }
    Recordset rs(threeRows());
    EXPECT_EQ(errorOf([&] { rs.setAbsolutePosition(3); }), ErrInvalidArgument);
    EXPECT_EQ(errorOf([&] { rs.setAbsolutePosition(-1); }), ErrInvalidArgument);
    rs.MoveLast();
    rs.MoveNext();
    EXPECT_EQ(errorOf([&] { rs.Move(-1); }), ErrNoCurrentRecord);
}

TEST(Recordset, ValuesByNameAndNull)
{
    Recordset rs(threeRows());
    EXPECT_EQ(rs.Value("ZIP").toString(), "08123");
    rs.MoveNext();
    EXPECT_TRUE(rs.IsNull("zip"));
    rs.MoveNext();
    EXPECT_FALSE(rs.IsNull("Name")); // an empty text is not Null
    EXPECT_EQ(errorOf([&] { rs.Value("City"); }), ErrItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.Value(2); }), ErrItemNotFound);
    rs.Close();
    EXPECT_EQ(errorOf([&] { rs.MoveFirst(); }), ErrObjectClosed);
}

TEST(Recordset, EmptyTableIsAtBothEnds)
{
    auto t = threeRows();
    t->rows.clear();
    Recordset rs(t);
    EXPECT_TRUE(rs.BOF());
    EXPECT_TRUE(rs.EOF());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(errorOf([&] { rs.MoveLast(); }), ErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.MoveFirst(); }), ErrNoCurrentRecord);
}

TEST(OpenDatabase, ConnectStringPicksTheDriver)
{
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath("a.csv"), "x,y\n1,2\n");
    testsupport::writeAll(dir.filePath("garbage.mdb"), QByteArray(4096, 'x'));
    struct Case {
        const char* connect;
        QString name;
        int error; // 0: opens
    } cases[] = {
        {"Text;HDR=yes;", dir.path(), 0},
        {"text;hdr=NO", dir.path(), 0},
        {"Dbase IV;", dir.path(), 0},
        {"FoxPro 2.6;", dir.path(), 0},
        {"Text;HDR=yes;", dir.filePath("missing"), ErrCannotOpen},
        {"Excel 5.0;IMEX=1;", dir.filePath("missing.xls"), ErrCannotOpen},
        {"", dir.filePath("missing.mdb"), ErrCannotOpen},
        {"Lotus WK3;", dir.path(), ErrIsamNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { OpenDatabase(c.name, false, true, c.connect); }), c.error) << c.connect;
    }
    // An empty connect string on a file that is neither SQLite nor Access fails with a DbError.
    EXPECT_NE(errorOf([&] { OpenDatabase(dir.filePath("garbage.mdb"), false, true, ""); }), 0);
}

TEST(OpenDatabase, EmptyConnectOpensADatabaseThisProgramMade)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("made.mdb"); // the extension does not decide
    {
        auto db = CreateDatabase(path);
        TableDef def = CreateTableDef("LABEL");
        def.Fields << CreateField("F1", FieldType::Text, 255);
        db->AppendTableDef(def);
        db->AddRow("LABEL", {{"F1", "hello"}});
        db->Close();
    }
    auto db = OpenDatabase(path, false, true, "");
    EXPECT_EQ(db->TableDefs(), QStringList{"LABEL"});
    auto rs = db->OpenRecordset("LABEL");
    EXPECT_EQ(rs->Value("F1").toString(), "hello");
}

TEST(OpenDatabase, BackslashNamesFromWindowsJobs)
{
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath("a.csv"), "x\n1\n");
    QString windowsName = dir.path();
    windowsName.replace('/', '\\');
    auto db = OpenDatabase(windowsName, false, true, "Text;HDR=yes;");
    EXPECT_EQ(db->OpenRecordset("a.csv")->RecordCount(), 1);
}

TEST(ParseConnect, KindAndOptions)
{
    const ConnectInfo c = parseConnect("Excel 5.0;IMEX=1;HDR=No");
    EXPECT_EQ(c.kind, "excel 5.0");
    EXPECT_EQ(c.options.value("imex"), "1");
    EXPECT_EQ(c.options.value("hdr"), "No");
    EXPECT_EQ(parseConnect(";pwd=secret").options.value("pwd"), "secret");
    EXPECT_TRUE(parseConnect(";pwd=secret").kind.isEmpty());
}

TEST(MergeText, RuleTable)
{
    platform::Locale::setOverride('.', "M/d/yyyy");
    struct Case {
        QVariant value;
        FieldType type;
        QVariant expected; // invalid: Null
    } cases[] = {
        {QVariant(), FieldType::Text, QVariant()},
        {QVariant(), FieldType::Double, QVariant()},
        {QString(" padded "), FieldType::Text, " padded "},
        {QString(""), FieldType::Text, ""},
        {true, FieldType::Boolean, "True"},
        {false, FieldType::Boolean, "False"},
        {qint32(-42), FieldType::Long, "-42"},
        {87.0, FieldType::Double, "87"},
        {5.51, FieldType::Double, "5.51"},
        {0.0, FieldType::Double, "0"},
        {1.234567890123456789, FieldType::Double, "1.23456789012346"},
        {18.0, FieldType::Currency, "18"},
        {19.5, FieldType::Currency, "19.5"},
        {1234.56785, FieldType::Currency, "1234.5678"},
        {QDate(1987, 3, 1), FieldType::Date, "3/1/1987"},
        {QDateTime(QDate(1963, 4, 8), QTime(0, 0), QTimeZone::utc()), FieldType::Date, "4/8/1963"},
        {QByteArray("\x01\x02"), FieldType::LongBinary, QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant got = MergeText(c.value, c.type);
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.value.toString().toStdString();
        EXPECT_EQ(got.toString(), c.expected.toString()) << c.value.toString().toStdString();
    }
    // With a time of day the time follows the date; on the zero date only the time shows.
    const QString withTime =
        MergeText(QDateTime(QDate(1994, 11, 21), QTime(13, 35, 39), QTimeZone::utc()), FieldType::Date).toString();
    EXPECT_TRUE(withTime.startsWith("11/21/1994 ")) << withTime.toStdString();
    EXPECT_TRUE(withTime.contains(":35:39")) << withTime.toStdString();
    const QString timeOnly =
        MergeText(QDateTime(QDate(1899, 12, 30), QTime(13, 35, 39), QTimeZone::utc()), FieldType::Date).toString();
    EXPECT_FALSE(timeOnly.contains("1899")) << timeOnly.toStdString();
    EXPECT_TRUE(timeOnly.contains(":35:39"));
    // The locale's decimal separator.
    platform::Locale::setOverride(',', "d.M.yyyy");
    EXPECT_EQ(MergeText(5.51, FieldType::Double).toString(), "5,51");
    EXPECT_EQ(MergeText(QDate(1987, 3, 1), FieldType::Date).toString(), "1.3.1987");
    platform::Locale::clearOverride();
}
