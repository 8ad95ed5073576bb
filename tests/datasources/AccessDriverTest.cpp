// The Access driver on the shared .mdb fixtures (values as mdb-export printed them) and on damaged files.
#include "TestSupport.h"
#include "datasources/engine/AccessDriver.h"
#include "datasources/engine/Drivers.h"
#include "MergeTestSupport.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;

namespace {

struct MdbCase {
    const char* file;
    const char* table;
    int rows;
    int fields;
    int row; // the record checked
    std::vector<std::pair<const char*, const char*>> values; // field name, rendered value
    const char* password = ""; // the database password the file opens with
};

class AccessFixtures : public ::testing::TestWithParam<MdbCase> {};

TEST_P(AccessFixtures, ReadsTheRecordedValues)
{
    SKIP_WITHOUT_FIXTURES();
    const MdbCase& c = GetParam();
    auto driver = makeAccessDriver(testsupport::fixture(QStringLiteral("mdb/%1").arg(c.file)), QString::fromUtf8(c.password));
    auto t = driver->readTable(QString::fromUtf8(c.table));
    EXPECT_EQ(t->name, QString::fromUtf8(c.table));
    ASSERT_EQ(int(t->rows.size()), c.rows);
    ASSERT_EQ(t->fields.size(), c.fields);
    for (const auto& [field, expected] : c.values) {
        int index = -1;
        for (int i = 0; i < t->fields.size(); ++i)
            if (t->fields[i].Name == QString::fromUtf8(field)) index = i;
        ASSERT_GE(index, 0) << field;
        if (c.row < 0) continue; // names only
        EXPECT_EQ(render(t->rows[size_t(c.row)][index]), QString::fromUtf8(expected)) << c.file << " " << field;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mdb, AccessFixtures,
    ::testing::Values(
        // Jet 3; mdb-export shows currency with four decimals and dates as MM/DD/YY: same values.
        MdbCase{"testV1997.mdb", "Table1", 2, 9, 1,
                {{"A", "abcdefg"}, {"B", "hijklmnop"}, {"C", "2"}, {"D", "222"}, {"E", "333333333"},
                 {"F", "444.555"}, {"G", "1974-09-21 00:00:00"}, {"H", "3.5"}, {"I", "True"}}},
        MdbCase{"testV1997.mdb", "Table1", 2, 9, 0, {{"A", "a"}, {"G", "1981-12-12 00:00:00"}, {"I", "False"}}},
        MdbCase{"testV1997.mdb", "Table2", 0, 89, -1, {{"column1", ""}, {"column89", ""}}},
        // A Jet 3 '£' in the file's code page, and a memo longer than 255 characters.
        MdbCase{"test2V1997.mdb", "MSP_PROJECTS", 1, 74, 0,
                {{"PROJ_ID", "1"}, {"PROJ_NAME", "Project1"}, {"PROJ_OPT_CURRENCY_SYMBOL", "\xC2\xA3"},
                 {"PROJ_PROP_CATEGORY", "<Null>"}, {"PROJ_PROP_COMPANY", "T"}}},
        // Jet 4; a text of one blank stays a blank.
        MdbCase{"fixedTextTestV2000.mdb", "users", 2, 10, 0,
                {{"i_user_id", "1"}, {"c_user_login", "CORE USER"}, {"c_user_pwd", " "}, {"c_user_session", "-1"},
                 {"i_user_merch", "-1"}, {"c_flag_", "N"}, {"d_stamp_", "2009-11-05 23:41:28"}}},
        MdbCase{"pivot.mdb", "t_pivot", 4, 3, 1, {{"c_cod", "piero"}, {"c_val", "33"}, {"c_dt", "2013-01-30 13:18:14"}}},
        MdbCase{"accessLike.mdb", "t_like1", 0, 2, -1, {{"a1", ""}, {"a2", ""}}},
        MdbCase{"accessLike.mdb", "t_like2", 2, 4, 1, {{"ID", "2"}, {"Campo1", "dd"}, {"Campo2", "dd1"}, {"Campo3", "ddyrr"}}},
        MdbCase{"weirdObjectNames.mdb", "19 MB 01 BEZAHLT ???", 1, 2, 0, {{"ID", "1"}, {"TextField", "foo"}}},
        // Jet 4 stores names as UTF-16.
        MdbCase{"noRoman.mdb", "t_noroman", 0, 3, -1,
                {{"end", ""}, {"q3\xC2\xB9\xC2\xB2\xC2\xB3\xC2\xBC\xC2\xBD\xC2\xBE\xC3\x9F\xE2\x82\xAC\xC3\x90\xC3\x97\xC3\x9D\xC3\x9E\xC3\xB0\xC3\xBD\xC3\xBE\xC3\xA4\xC3\xBC\xC3\xB6\xC3\x9F", ""}}},
        // Opened with its database password.
        MdbCase{"V2003_with-password.mdb", "Table1", 3, 2, 2, {{"ID", "3"}, {"Data", "Three"}}, "password"}));

TEST(AccessDriver, ListsEveryTableOfTheCatalogueWithTypes)
{
    SKIP_WITHOUT_FIXTURES();
    auto driver = makeAccessDriver(testsupport::fixture(QStringLiteral("mdb/testV1997.mdb")));
    const QStringList names = driver->tableNames();
    for (const char* n : {"Table1", "Table2", "Table3", "Table4", "MSysObjects"})
        EXPECT_TRUE(names.contains(QLatin1String(n))) << n << " in " << names.join(',').toStdString();
    // Lookup is exact first, then without regard to case.
    EXPECT_EQ(driver->readTable(QStringLiteral("table1"))->rows.size(), 2u);

    const auto t = driver->readTable(QStringLiteral("Table1"));
    const std::vector<FieldType> types{FieldType::Text, FieldType::Text, FieldType::Byte, FieldType::Integer, FieldType::Long,
                                       FieldType::Double, FieldType::Date, FieldType::Currency, FieldType::Boolean};
    ASSERT_EQ(t->fields.size(), int(types.size()));
    for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(t->fields[int(i)].Type, types[i]) << i;
    EXPECT_EQ(t->fields[0].Size, 50);
    EXPECT_EQ(t->rows[1][5].typeId(), QMetaType::Double);

    auto project = makeAccessDriver(testsupport::fixture(QStringLiteral("mdb/test2V1997.mdb")))->readTable(QStringLiteral("MSP_PROJECTS"));
    EXPECT_EQ(project->fields[2].Type, FieldType::Memo);
    EXPECT_GT(project->rows[0][2].toString().size(), 255);
    EXPECT_TRUE(project->rows[0][2].toString().startsWith(QLatin1String("Jon Iles this is a a vawesrasoih")));
    // Jet 4 text sizes are characters, not bytes.
    auto users = makeAccessDriver(testsupport::fixture(QStringLiteral("mdb/fixedTextTestV2000.mdb")))->readTable(QStringLiteral("users"));
    EXPECT_EQ(users->fields[1].Size, 32);
}

struct BadMdb {
    const char* what;
    int error;
};

class AccessErrors : public ::testing::TestWithParam<BadMdb> {};

TEST_P(AccessErrors, EndInAClearError)
{
    SKIP_WITHOUT_FIXTURES();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.mdb"));
    const QByteArray good = testsupport::readAll(testsupport::fixture(QStringLiteral("mdb/testV1997.mdb")));
    const QString what = QString::fromLatin1(GetParam().what);
    if (what == QLatin1String("text")) testsupport::writeAll(path, "Name,Street\r\nA,B\r\n");
    else if (what == QLatin1String("header only")) testsupport::writeAll(path, good.left(2048));
    else if (what == QLatin1String("empty")) testsupport::writeAll(path, QByteArray());
    else if (what == QLatin1String("table without a page map")) {
        // Table1's usage map (row 0 of page 30) pointed at an empty row 1: libmdb read the missing
        // map through a null pointer.
        QByteArray bytes = good;
        bytes.replace(30 * 2048 + 12, 2, bytes.mid(30 * 2048 + 10, 2));
        bytes.replace(29 * 2048 + 35, 4, QByteArray("\x01\x1e\x00\x00", 4));
        testsupport::writeAll(path, bytes);
    }
    // "missing": nothing written
    try {
        auto d = makeAccessDriver(path);
        d->readTable(QStringLiteral("Table1"));
        FAIL() << "no error for " << GetParam().what;
    } catch (const DbError& e) {
        EXPECT_EQ(e.Number, GetParam().error);
        EXPECT_TRUE(e.Description.contains(path)) << e.Description.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Mdb, AccessErrors,
                         ::testing::Values(BadMdb{"missing", ErrCannotOpen}, BadMdb{"text", ErrUnrecognizedFormat},
                                           BadMdb{"header only", ErrUnrecognizedFormat},
                                           BadMdb{"empty", ErrUnrecognizedFormat},
                                           BadMdb{"table without a page map", ErrUnrecognizedFormat}));

// One damaged byte in an object's property block (which the merge never needs) once sent libmdb's
// catalogue reader allocating without end: 10 GB within minutes. The tables still open.
TEST(AccessDriver, DamagedPropertyBlockDoesNotStopTheTableList)
{
    SKIP_WITHOUT_FIXTURES();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("props.mdb"));
    QByteArray bytes = testsupport::readAll(testsupport::fixture(QStringLiteral("mdb/accessLike.mdb")));
    ASSERT_EQ(bytes[0x38cfc], char(24));
    bytes[0x38cfc] = 0;
    testsupport::writeAll(path, bytes);
    auto d = makeAccessDriver(path);
    EXPECT_TRUE(d->tableNames().contains(QStringLiteral("t_like2")));
    EXPECT_EQ(d->readTable(QStringLiteral("t_like2"))->rows.size(), 2u);
}

// The Access files of tests/data/mdb, made from the shared fixtures by make_fixtures.py beside them.
QString madeFixture(const char* name) { return QStringLiteral(MORVELANT_TEST_DATA_DIR "/mdb/") + QLatin1String(name); }

// A memo longer than 64 KB, kept on a chain of 50 long-value pages: numbered pieces, so a missing,
// repeated or reordered page shows.
TEST(AccessDriver, LongMemoComesBackWhole)
{
    QString expected;
    for (int i = 0; i < 12500; ++i) expected += QStringLiteral("%1,").arg(i, 7, 10, QLatin1Char('0'));
    auto d = makeAccessDriver(madeFixture("long-memo.mdb"));
    const auto t = d->readTable(QStringLiteral("MSP_PROJECTS"));
    ASSERT_EQ(t->rows.size(), 1u);
    ASSERT_EQ(t->fields[2].Name, QStringLiteral("PROJ_PROP_AUTHOR"));
    const QString memo = t->rows[0][2].toString();
    EXPECT_EQ(memo.size(), 100000);
    EXPECT_TRUE(memo == expected) << "first difference at "
                                  << std::mismatch(memo.begin(), memo.end(), expected.begin(), expected.end()).first - memo.begin();
    EXPECT_EQ(t->rows[0][1].toString(), QStringLiteral("Project1")); // the record around it is unchanged
    EXPECT_TRUE(d->takeWarnings().isEmpty());
}

// A memo of more than 4 MB gives its first 4 MB and one warning naming the table and the file, however
// often the table is read during the open.
TEST(AccessDriver, MemoOverTheCapIsCutWithOneWarning)
{
    const QString path = madeFixture("memo-over-cap.mdb");
    auto d = makeAccessDriver(path);
    const QString memo = d->readTable(QStringLiteral("MSP_PROJECTS"))->rows[0][2].toString();
    EXPECT_GE(memo.size(), (4 << 20) - 1);
    EXPECT_LE(memo.size(), 4 << 20);
    EXPECT_TRUE(memo.startsWith(QString(1000, u'A') + QString(1000, u'B') + QString(1000, u'A')));
    const QStringList warnings = d->takeWarnings();
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].contains(path)) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QLatin1String("MSP_PROJECTS"))) << warnings[0].toStdString();
    d->readTable(QStringLiteral("MSP_PROJECTS"));
    EXPECT_TRUE(d->takeWarnings().isEmpty());
}

// Linked tables are listed with the database's own tables; choosing one names where its records are.
// An ODBC link is named by its connect string, without the password it holds.
TEST(AccessDriver, LinkedTablesAreListedAndNameTheirSource)
{
    const QString path = madeFixture("linked-tables.mdb");
    auto d = makeAccessDriver(path);
    const QStringList names = d->tableNames();
    for (const char* n : {"t_like1", "t_like2", "Customers", "Donors"})
        EXPECT_TRUE(names.contains(QLatin1String(n))) << n << " in " << names.join(',').toStdString();
    struct Case {
        const char* table;
        const char* named;
        const char* hidden;
    } cases[] = {
        {"Customers", "C:\\Mail\\Customers.mdb", nullptr},
        {"customers", "C:\\Mail\\Customers.mdb", nullptr},
        {"Donors", "ODBC;DSN=Donors;UID=mailroom;DATABASE=fundraising", "s3cret"},
    };
    for (const Case& c : cases) {
        try {
            d->readTable(QLatin1String(c.table));
            ADD_FAILURE() << c.table << " was read";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Number, ErrCannotOpen) << c.table;
            EXPECT_TRUE(e.Description.contains(QLatin1String(c.named))) << e.Description.toStdString();
            EXPECT_TRUE(e.Description.contains(path)) << e.Description.toStdString();
            if (c.hidden) EXPECT_FALSE(e.Description.contains(QLatin1String(c.hidden))) << e.Description.toStdString();
        }
    }
    EXPECT_EQ(d->readTable(QStringLiteral("t_like2"))->rows.size(), 2u);
}

// The database password of each fixture's header: the protected one's, none for the others, and none
// from a header cut short anywhere (the reader must not read past what it was given).
TEST(JetHeaderPassword, ReadsThePasswordTheHeaderKeeps)
{
    SKIP_WITHOUT_FIXTURES();
    const struct {
        const char* file;
        std::optional<QString> password;
    } cases[] = {
        {"V2003_with-password.mdb", QStringLiteral("password")},
        {"testV1997.mdb", std::nullopt},       // Jet 3
        {"test2V1997.mdb", std::nullopt},      // Jet 3
        {"fixedTextTestV2000.mdb", std::nullopt},
        {"pivot.mdb", std::nullopt},
        {"accessLike.mdb", std::nullopt},
        {"weirdObjectNames.mdb", std::nullopt},
        {"noRoman.mdb", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = testsupport::fixture(QStringLiteral("mdb/%1").arg(c.file));
        EXPECT_EQ(accessFilePassword(path), c.password);
        const QByteArray header = testsupport::readAll(path).left(4096);
        for (qsizetype cut = 0; cut < 0x98; ++cut) EXPECT_EQ(jetHeaderPassword(header.left(cut)), std::nullopt) << cut;
    }
}

// A Jet 3 file keeps its password in its code page under the header mask alone; this one is the Access
// 97 fixture with a password written in as Jet 3 writes it (the mask's bytes over the password field).
TEST(JetHeaderPassword, ReadsAJet3PasswordInTheFilesCodePage)
{
    SKIP_WITHOUT_FIXTURES();
    const QByteArray mask = QByteArray::fromHex("86fbec375d449cfac65e28e613b68a6054947b36");
    const QByteArray typed = QByteArray("Cl\xe9 97", 6); // Windows-1252, the file's code page
    QByteArray header = testsupport::readAll(testsupport::fixture(QStringLiteral("mdb/testV1997.mdb"))).left(2048);
    ASSERT_EQ(header.size(), 2048);
    for (int i = 0; i < 20; ++i) header[0x42 + i] = char(uint8_t(i < typed.size() ? typed[i] : 0) ^ uint8_t(mask[i]));
    EXPECT_EQ(jetHeaderPassword(header), QStringLiteral("Cl\u00e9 97"));
}

// Damaged headers of the protected file end in some answer, never in a crash or a read past the end:
// creation dates that are no number or too large for a day count, and a version no Jet has.
TEST(JetHeaderPassword, DamagedHeadersDoNotCrash)
{
    SKIP_WITHOUT_FIXTURES();
    const QByteArray good = testsupport::readAll(testsupport::fixture(QStringLiteral("mdb/V2003_with-password.mdb"))).left(4096);
    ASSERT_EQ(jetHeaderPassword(good), QStringLiteral("password"));
    const QByteArray dateMask = QByteArray::fromHex("124f4a946c3e6026"); // the header mask over the date
    for (double date : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::max(), 2147483648.0, -2147483649.0}) {
        SCOPED_TRACE(date);
        QByteArray bad = good;
        char plain[8];
        std::memcpy(plain, &date, 8);
        for (int i = 0; i < 8; ++i) bad[0x72 + i] = char(uint8_t(plain[i]) ^ uint8_t(dateMask[i]));
        const auto read = jetHeaderPassword(bad);
        if (read) EXPECT_NE(*read, QStringLiteral("password"));
    }
    QByteArray ace = good;
    ace[0x14] = 5;
    EXPECT_EQ(jetHeaderPassword(ace), std::nullopt);
    EXPECT_EQ(jetHeaderPassword(QByteArray(4096, '\xff')), std::nullopt);
}

// The driver opens a protected file only with its password, as typed; a file without one opens whatever
// is given (the indicia forms database is always opened with one).
TEST(AccessDriver, AProtectedFileOpensOnlyWithItsPassword)
{
    SKIP_WITHOUT_FIXTURES();
    const QString path = testsupport::fixture(QStringLiteral("mdb/V2003_with-password.mdb"));
    for (const char* wrong : {"", "Password", "password ", " password", "passwor", "wrong"}) {
        SCOPED_TRACE(wrong);
        try {
            makeAccessDriver(path, QString::fromLatin1(wrong))->readTable(QStringLiteral("Table1"));
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Number, ErrInvalidPassword);
            EXPECT_TRUE(e.Description.contains(path)) << e.Description.toStdString();
        }
    }
    EXPECT_EQ(makeAccessDriver(path, QStringLiteral("password"))->readTable(QStringLiteral("Table1"))->rows.size(), 3u);
    EXPECT_EQ(OpenDatabase(path, false, true, QStringLiteral(";pwd=password"))->OpenRecordset(QStringLiteral("Table1"))->RecordCount(), 3);
    EXPECT_EQ(makeAccessDriver(testsupport::fixture(QStringLiteral("mdb/pivot.mdb")), QStringLiteral("anything"))
                  ->readTable(QStringLiteral("t_pivot"))
                  ->rows.size(),
              4u);
}

TEST(AccessDriver, UnknownTableIsNamedInTheError)
{
    SKIP_WITHOUT_FIXTURES();
    const QString path = testsupport::fixture(QStringLiteral("mdb/pivot.mdb"));
    auto d = makeAccessDriver(path);
    try {
        d->readTable(QStringLiteral("nope"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.Number, ErrTableNotFound);
        EXPECT_TRUE(e.Description.contains(QLatin1String("nope")));
        EXPECT_TRUE(e.Description.contains(path));
    }
}

} // namespace
