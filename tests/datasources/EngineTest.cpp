// The engine's own rules: the recordset cursor, connect-string dispatch and the merge text of values.
#include "TestSupport.h"
#include "datasources/engine/Drivers.h"
#include "datasources/engine/Engine.h"
#include "datasources/engine/FieldText.h"
#include "datasources/engine/SqliteDriver.h"
#include "platform/Locale.h"
#include "tools/DumpTable.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds a new table on each call, so a test may change its copy, as EmptyTableIsAtBothEnds does,
// without touching the others. The rows hold the awkward values the tests rely on: a Zip with a
// leading zero, a Null Zip (a default QVariant) in Bob's row, and an empty Name in the last row,
// which must not be taken for Null.
std::shared_ptr<TableData> threeRows()
{
    auto t = std::make_shared<TableData>();
    t->name = "T";
    t->fields = {Field{"Name", FieldType::Text, 20, {}}, Field{"Zip", FieldType::Text, 10, {}}};
    t->rows = {{QVariant("Ann"), QVariant("08123")}, {QVariant("Bob"), QVariant()}, {QVariant(""), QVariant("1")}};
    return t;
}

// Runs f and turns a thrown DbError into its number, so one EXPECT_EQ can check a failing call. 0
// means that f returned normally. An exception of another type is not caught here and fails the
// calling test.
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

// Walks off both ends of the three records and back. Positions count from 0, and stepping past an
// end is allowed once: the cursor then rests on EOF or BOF, and only a further step in the same
// direction is an error.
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
    // The refused calls must leave the cursor at EOF, because the MovePrevious after them is
    // expected to land on the last record.
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), ErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.Value(0); }), ErrNoCurrentRecord);
    rs.MovePrevious(); // from EOF back onto the last record
    // The field is called "Name", so this lookup also shows that case does not matter. The empty
    // text is the Name of the third row, which tells it apart from Ann and Bob.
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
    // Each case opens its own Recordset, so a cursor left at BOF or EOF does not carry over.
    // Overshooting is no error however far it goes: from 1 a move of -5 ends at BOF, and from 2 a
    // move of 100 ends at EOF, just as 0 plus 3 does. A move of 0 stays on its record.
    for (const Case& c : cases) {
        Recordset rs(threeRows());
        rs.setAbsolutePosition(c.from);
        rs.Move(c.rows);
        // The two ends are asked for through BOF and EOF because AbsolutePosition cannot name
        // them: it gives -1 at EOF, as the cursor test shows, and 3 is just this table's own mark.
        if (c.position == -1) EXPECT_TRUE(rs.BOF()) << c.from << "+" << c.rows;
        else if (c.position == 3) EXPECT_TRUE(rs.EOF()) << c.from << "+" << c.rows;
        else EXPECT_EQ(rs.AbsolutePosition(), c.position) << c.from << "+" << c.rows;
    }
    Recordset rs(threeRows());
    // Unlike Move, setting a position does not run on to an end. With three records only 0 to 2
    // are valid, so the nearest values outside, 3 and -1, are refused.
    EXPECT_EQ(errorOf([&] { rs.setAbsolutePosition(3); }), ErrInvalidArgument);
    EXPECT_EQ(errorOf([&] { rs.setAbsolutePosition(-1); }), ErrInvalidArgument);
    rs.MoveLast();
    rs.MoveNext();
    // Move needs a current record even when it heads back into the table. At EOF Move(-1) fails,
    // whereas MovePrevious from the same place reaches the last record.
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
    // The table has two fields, 0 and 1, so 2 is the first index past the end. It must give the
    // same error as an unknown name.
    EXPECT_EQ(errorOf([&] { rs.Value(2); }), ErrItemNotFound);
    rs.Close();
    // The table still has rows, so the closed state alone must cause this error, and it has a
    // number of its own, distinct from ErrNoCurrentRecord.
    EXPECT_EQ(errorOf([&] { rs.MoveFirst(); }), ErrObjectClosed);
}

TEST(Recordset, EmptyTableIsAtBothEnds)
{
    auto t = threeRows();
    // The rows go before the Recordset is opened, so the cursor starts on an empty table. BOF and
    // EOF are then true together, and even MoveFirst and MoveLast, which need no current record in
    // a filled table, fail.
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
    // The file exists and is 4096 bytes long, so opening it has to fail on its content and not on
    // a wrong path.
    testsupport::writeAll(dir.filePath("garbage.mdb"), QByteArray(4096, 'x'));
    // The folder holds no dBase or FoxPro table, yet those two kinds are expected to open: a
    // folder without matching tables is no error. The Lotus case names the same existing folder,
    // so its error can come only from the unknown kind. "Text" and "text" check that the kind is
    // matched without regard to case.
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
        // The first handle lives in this inner block and is closed before the file is opened
        // again, so the second half of the test reads what was stored in the file and not the
        // state of an open database.
        auto db = CreateDatabase(path);
        TableDef def = CreateTableDef("LABEL");
        // The field has to be in the definition before AppendTableDef, and the table has to exist
        // before AddRow can fill it by field name.
        def.Fields << CreateField("F1", FieldType::Text, 255);
        db->AppendTableDef(def);
        db->AddRow("LABEL", {{"F1", "hello"}});
        db->Close();
    }
    auto db = OpenDatabase(path, false, true, "");
    // The list must hold LABEL and nothing else, so a table the engine might keep for its own use
    // may not show up here.
    EXPECT_EQ(db->TableDefs(), QStringList{"LABEL"});
    auto rs = db->OpenRecordset("LABEL");
    EXPECT_EQ(rs->Value("F1").toString(), "hello");
}

TEST(OpenDatabase, BackslashNamesFromWindowsJobs)
{
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath("a.csv"), "x\n1\n");
    QString windowsName = dir.path();
    // Every slash is turned, the leading one included: "/tmp/ab" becomes "\tmp\ab". On Linux a
    // backslash is an ordinary character in a file name, so the folder is found only if the engine
    // turns the separators back.
    windowsName.replace('/', '\\');
    auto db = OpenDatabase(windowsName, false, true, "Text;HDR=yes;");
    // With HDR=yes the first line, "x", names the column, which leaves one record out of two
    // lines. The table is asked for by its plain file name here, while the dump-table cases below
    // write the dot as "#".
    EXPECT_EQ(db->OpenRecordset("a.csv")->RecordCount(), 1);
}

TEST(ParseConnect, KindAndOptions)
{
    // The kind and the option names come back in lower case, so a lookup has to use lower case
    // too. The blank inside the kind and the case of a value stay: "HDR=No" is stored as "hdr"
    // with "No". A string that starts with a semicolon has an empty kind.
    const ConnectInfo c = parseConnect("Excel 5.0;IMEX=1;HDR=No");
    EXPECT_EQ(c.kind, "excel 5.0");
    EXPECT_EQ(c.options.value("imex"), "1");
    EXPECT_EQ(c.options.value("hdr"), "No");
    EXPECT_EQ(parseConnect(";pwd=secret").options.value("pwd"), "secret");
    EXPECT_TRUE(parseConnect(";pwd=secret").kind.isEmpty());
    // A password is taken as typed, blanks and capitals included.
    EXPECT_EQ(parseConnect(";PWD= Pass word ").options.value("pwd"), " Pass word ");
}

namespace {

// Started again as a child with MORVELANT_MERGED_DATES set, this program prints the merge text of a
// few dates under the locale its environment names, and ends: the desktop's locale is read once per
// process, so each locale needs a process of its own.
const bool kMergedDatesChild = [] {
    // This runs while the program's globals are initialised, before main, so in the child no test
    // has started yet. In a normal run the variable is unset or empty, the lambda returns false
    // and the program goes on as usual.
    if (qEnvironmentVariableIsEmpty("MORVELANT_MERGED_DATES")) return false;
    const QStringList texts = {
        MergeText(QDate(1987, 3, 1), FieldType::Date).toString(),
        MergeText(QDateTime(QDate(1963, 4, 8), QTime(0, 0), QTimeZone::utc()), FieldType::Date).toString(),
        MergeText(QDateTime(QDate(1994, 11, 21), QTime(13, 35, 39), QTimeZone::utc()), FieldType::Date).toString(),
        MergeText(QDate(2024, 12, 9), FieldType::Text).toString(),
    };
    std::printf("MERGED|%s|\n", texts.join('|').toUtf8().constData());
    // _Exit does not flush the stdio buffers. Standard output is a pipe here and so normally
    // buffered in full, and without this flush the parent could read nothing at all.
    std::fflush(stdout);
    std::_Exit(0);
}();

} // namespace

TEST(MergeText, DatesInTheDesktopsShortFormatWithFourDigitYears)
{
    struct Case {
        const char* locale;
        QString merged;
    } cases[] = {
        {"en_US.UTF-8", "3/1/1987|4/8/1963|11/21/1994 1:35:39 PM|12/9/2024"},
        {"de_DE.UTF-8", "01.03.1987|08.04.1963|21.11.1994 13:35:39|09.12.2024"},
        {"fr_FR.UTF-8", "01/03/1987|08/04/1963|21/11/1994 13:35:39|09/12/2024"},
    };
    // On Linux this link leads to the running executable, so the child is this same test program
    // wherever it was built or started from.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    for (const Case& c : cases) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MORVELANT_MERGED_DATES", "1");
        // LC_ALL outranks the other two, but all three are set so that no value inherited from the
        // desktop can mix with the locale under test.
        for (const char* v : {"LC_ALL", "LC_TIME", "LANG"}) env.insert(v, c.locale);
        child.setProcessEnvironment(env);
        // The child is expected to end before main. The argument is a second guard: if the hook
        // did not fire, the child would just list its tests and not run them, which would start
        // further children.
        child.start(self, {"--gtest_list_tests"});
        ASSERT_TRUE(child.waitForFinished(30000)) << c.locale;
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const qsizetype at = out.indexOf("MERGED|");
        ASSERT_GE(at, 0) << c.locale << ": " << out.toStdString();
        // Skips the 7 characters of "MERGED|", keeps the rest of that line and drops the closing
        // bar, which leaves "3/1/1987|4/8/1963|..." to compare. Some locale data puts a narrow
        // no-break space (U+202F) before AM or PM, so it is turned into a plain blank to keep the
        // expected texts independent of the Qt build.
        const QString merged = out.mid(at + 7).section('\n', 0, 0).chopped(1).replace(QChar(0x202F), ' ');
        EXPECT_EQ(merged.toStdString(), c.merged.toStdString()) << c.locale;
    }
}

TEST(MergeText, ShortFormatsGetFourDigitYears)
{
    struct Case {
        const char* locale;
        const char* format;
    } cases[] = {{"en_US", "M/d/yyyy"}, {"de_DE", "dd.MM.yyyy"}, {"fr_FR", "dd/MM/yyyy"}, {"en_GB", "dd/MM/yyyy"}};
    // The QLocale is passed in directly and nothing depends on the process's own locale, so this
    // test needs no child process.
    for (const Case& c : cases)
        EXPECT_EQ(platform::Locale::shortDateFormat(QLocale(c.locale)).toStdString(), c.format) << c.locale;
}

namespace {

// The merge rules over every kind of value. Each locale needs a process of its own (see above), so the
// values are merged in a child and compared here.
struct MergeRule {
    QVariant value;
    // The type decides the text together with the value. As Double a number keeps up to 15
    // significant digits (1.23456789012346), as Currency at most four decimals (1234.56785 gives
    // 1234.5678), and LongBinary gives Null whatever bytes it holds.
    FieldType type;
    // Expected under en_US, de_DE and fr_FR; "<Null>" stands for Null.
    const char* expected[3];
};

const std::vector<MergeRule>& mergeRules()
{
    // A static inside the function is built at the first call, so the table is ready when the hook
    // below asks for it during start-up. Parent and child each build the same list and match texts
    // by position. The child's texts are joined with "|" on one line, so a rule whose text
    // contains a bar or a line break would break the comparison.
    static const std::vector<MergeRule> rules = {
        {QVariant(), FieldType::Text, {"<Null>", "<Null>", "<Null>"}},
        {QVariant(), FieldType::Double, {"<Null>", "<Null>", "<Null>"}},
        {QString(" padded "), FieldType::Text, {" padded ", " padded ", " padded "}},
        {QString(""), FieldType::Text, {"", "", ""}},
        {true, FieldType::Boolean, {"True", "True", "True"}},
        {false, FieldType::Boolean, {"False", "False", "False"}},
        {qint32(-42), FieldType::Long, {"-42", "-42", "-42"}},
        {87.0, FieldType::Double, {"87", "87", "87"}},
        {5.51, FieldType::Double, {"5.51", "5,51", "5,51"}},
        {0.0, FieldType::Double, {"0", "0", "0"}},
        {1.234567890123456789, FieldType::Double, {"1.23456789012346", "1,23456789012346", "1,23456789012346"}},
        {18.0, FieldType::Currency, {"18", "18", "18"}},
        {19.5, FieldType::Currency, {"19.5", "19,5", "19,5"}},
        {1234.56785, FieldType::Currency, {"1234.5678", "1234,5678", "1234,5678"}},
        {QDate(1987, 3, 1), FieldType::Date, {"3/1/1987", "01.03.1987", "01/03/1987"}},
        // Midnight is no time of day: the date alone.
        {QDateTime(QDate(1963, 4, 8), QTime(0, 0), QTimeZone::utc()), FieldType::Date, {"4/8/1963", "08.04.1963", "08/04/1963"}},
        {QDateTime(QDate(1994, 11, 21), QTime(13, 35, 39), QTimeZone::utc()),
         FieldType::Date,
         {"11/21/1994 1:35:39 PM", "21.11.1994 13:35:39", "21/11/1994 13:35:39"}},
        // On the zero date only the time shows.
        {QDateTime(QDate(1899, 12, 30), QTime(13, 35, 39), QTimeZone::utc()), FieldType::Date, {"1:35:39 PM", "13:35:39", "13:35:39"}},
        {QByteArray("\x01\x02"), FieldType::LongBinary, {"<Null>", "<Null>", "<Null>"}},
    };
    return rules;
}

const bool kMergeRulesChild = [] {
    if (qEnvironmentVariableIsEmpty("MORVELANT_MERGE_RULES")) return false;
    QStringList texts;
    for (const MergeRule& r : mergeRules()) {
        const QVariant v = MergeText(r.value, r.type);
        // A Null and an empty text would both print as nothing, so Null gets a visible mark. This
        // is what keeps the first rules apart from the one for the empty string.
        texts << (v.isValid() ? v.toString() : QStringLiteral("<Null>"));
    }
    std::printf("RULES|%s|\n", texts.join('|').toUtf8().constData());
    std::fflush(stdout);
    std::_Exit(0);
}();

} // namespace

// The default path: no pinned format, the desktop's own conventions.
TEST(MergeText, RuleTable)
{
    // The order must match the columns of MergeRule::expected, since the same index l picks both.
    const char* locales[] = {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    for (int l = 0; l < 3; ++l) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MORVELANT_MERGE_RULES", "1");
        // LC_NUMERIC joins the list used for the dates because these rules also compare decimal
        // separators: 5.51 has to come out as "5,51" under de_DE and fr_FR.
        for (const char* v : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG"}) env.insert(v, locales[l]);
        child.setProcessEnvironment(env);
        child.start(self, {"--gtest_list_tests"});
        ASSERT_TRUE(child.waitForFinished(30000)) << locales[l];
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const qsizetype at = out.indexOf("RULES|");
        ASSERT_GE(at, 0) << locales[l] << ": " << out.toStdString();
        // Works like the date test, with 6 as the length of "RULES|". The split keeps empty parts,
        // so the rule for the empty text still has its place, and nothing is trimmed because the
        // blanks around " padded " are part of the expected result.
        const QStringList got = out.mid(at + 6).section('\n', 0, 0).chopped(1).replace(QChar(0x202F), ' ').split('|');
        // Stops at a wrong count before the loop indexes got with the rule numbers.
        ASSERT_EQ(got.size(), qsizetype(mergeRules().size())) << locales[l];
        for (size_t i = 0; i < mergeRules().size(); ++i)
            EXPECT_EQ(got[qsizetype(i)].toStdString(), mergeRules()[i].expected[l])
                << locales[l] << ", value " << mergeRules()[i].value.toString().toStdString();
    }
}

// A pinned convention (as the tests of other subsystems use) replaces the desktop's.
TEST(MergeText, PinnedConventions)
{
    // The override is set on the class and outlives this test unless it is cleared. The checks in
    // between are EXPECTs, so a failed one still reaches clearOverride. "d.M.yyyy" has no padding,
    // hence "1.3.1987" where de_DE itself gives "01.03.1987".
    platform::Locale::setOverride(',', "d.M.yyyy");
    EXPECT_EQ(MergeText(5.51, FieldType::Double).toString(), "5,51");
    EXPECT_EQ(MergeText(QDate(1987, 3, 1), FieldType::Date).toString(), "1.3.1987");
    platform::Locale::clearOverride();
}

namespace {

// The records of dump-table's CSV output (a line break inside quotes belongs to the field).
QStringList csvRecords(const QString& csv)
{
    QStringList records;
    QString current;
    bool quoted = false;
    for (const QChar c : csv) {
        // A doubled quote inside a field flips the flag twice and so leaves it as it was: in 1,"ha
        // ""ha"" ha" the text stays quoted up to the last quote. The quotes remain in the record,
        // and the expected records are written with them.
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (c == QLatin1Char('\n') && !quoted) {
            records << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // Adds a last record that has no line break after it. Output that ends in a line break leaves
    // current empty here, so no extra blank record appears.
    if (!current.isEmpty()) records << current;
    return records;
}

// "{13:35:39}" in an expected record stands for that time of day as the user's locale shows it.
QString withLocaleTimes(QString expected)
{
    static const QRegularExpression time(QStringLiteral("\\{(\\d\\d:\\d\\d:\\d\\d)\\}"));
    // The search starts afresh after each replacement because the new text may have another
    // length, which makes earlier offsets stale. The first "calls" record holds two such times and
    // takes two rounds. The loop ends because the inserted time has no braces.
    for (auto m = time.match(expected); m.hasMatch(); m = time.match(expected)) {
        // On 30 December 1899, the engine's zero date, MergeText shows the time alone, so this
        // borrows the engine's own time format: {13:35:39} becomes "1:35:39 PM" under en_US and
        // "13:35:39" under de_DE.
        const QDateTime onZeroDate(QDate(1899, 12, 30), QTime::fromString(m.captured(1), QStringLiteral("HH:mm:ss")));
        expected.replace(m.capturedStart(), m.capturedLength(), MergeText(onZeroDate, FieldType::Date).toString());
    }
    return expected;
}

} // namespace

// dump-table's output for one table of every shared fixture against the first records that the
// independent tools printed (PROVENANCE.md), in this engine's merge text: dates in the short date
// (M/d/yyyy pinned here), a date-time at midnight as the date alone, currency without the four
// decimals mdb-export shows, Yes/No fields as True/False where mdb-export prints 1/0, Null as an
// empty field. A record ending in "..." is compared up to there (long memos and wide tables).
TEST(DumpTable, MatchesTheIndependentReadsOfEveryFixture)
{
    SKIP_WITHOUT_FIXTURES();
    // Pins the decimal point and the date format, so the expected records can spell out numbers
    // and dates. The time of day is not pinned and still follows the user's locale, which is why
    // times are written in braces.
    platform::Locale::setOverride('.', "M/d/yyyy");
    struct Case {
        const char* connect;
        const char* database; // under the fixtures folder
        const char* table;
        QStringList records;  // header first
    } cases[] = {
        // dBase / FoxPro
        {"Dbase III;", "dbf", "people", {"NAME,BIRTHDATE", "Alice,3/1/1987", "Bob,11/12/1980"}},
        {"FoxPro 3.0;", "dbf", "memotest", {"NAME,BIRTHDATE,MEMO", "Alice,3/1/1987,Alice memo", "Bob,11/12/1980,Bob memo"}},
        {"Dbase III;", "dbf", "dbase_83",
         {"ID,CATCOUNT,AGRPCOUNT,PGRPCOUNT,ORDER,CODE,NAME,THUMBNAIL,IMAGE,PRICE,COST,DESC,WEIGHT,TAXABLE,ACTIVE",
          "87,2,0,0,87,1,Assorted Petits Fours,graphics/00000001/t_1.jpg,graphics/00000001/1.jpg,0,0,\"Our Original assortment...",
          "26,3,0,0,26,CPKG,Christmas Package Collection,graphics/00000001/t_CPKG.jpg,graphics/00000001/CPKG.jpg,0,28.95,\""
          "Gift wrap you don't have to do\u2026Petits fours..."}},
        // The memo's length comes from its block header (see DbaseDriverTest for dbfread's stray "\n").
        {"Dbase IV;", "dbf", "dbase_8b",
         {"CHARACTER,NUMERICAL,DATE,LOGICAL,FLOAT,MEMO", "One,1,1/1/1970,True,1.23456789012346,\"First memo\r\n\"",
          "Two,2,12/31/1970,True,2,Second memo"}},
        {"FoxPro 3.0;", "dbf", "dbase_31",
         {"PRODUCTID,PRODUCTNAM,SUPPLIERID,CATEGORYID,QUANTITYPE,UNITPRICE,UNITSINSTO,UNITSONORD,REORDERLEV,DISCONTINU",
          "1,Chai,1,1,10 boxes x 20 bags,18,39,0,10,False", "2,Chang,1,1,24 - 12 oz bottles,19,17,40,25,False"}},
        {"FoxPro 3.0;", "dbf/foxprodb", "contacts",
         {"CONTACT_ID,FIRST_NAME,LAST_NAME,DEAR,ADDRESS,CITY,STATE,POSTALCODE,REGION,COUNTRY,COMPANY_NA,TITLE,...",
          "1,Nancy,Davolio,Nancy,\"507 - 20th Ave. E.\r\nApt. 2A\",Seattle,WA,98122,,USA,Cascade Coffee Roasters,"
          "Sales Representative,(206) 555-9857,,(206) 555-3487,(206) 555-8888,(206) 555-9858,nancyd@anywhere.com,4/8/1963,,2,"
          "Elizabeth Brown,\"Education includes a B.A. ...",
          "2,Janet,Leverling,Janet,722 Moss Bay Blvd.,Kirkland,WA,98033,,USA,Northwind Traders,\"Vice President, New Products\",..."}},
        {"FoxPro 3.0;", "dbf/foxprodb", "calls",
         {"CALL_ID,CONTACT_ID,CALL_DATE,CALL_TIME,SUBJECT,NOTES",
          "1,1,11/21/1994 {13:35:39},{13:35:39},Buy flavored coffees.,Nancy told me about their blends. ..."}},
        {"FoxPro 3.0;", "dbf/foxprodb", "setup", {"KEY_NAME,VALUE", "CALLS,21", "CONTACTS,8"}},
        {"FoxPro 3.0;", "dbf/foxprodb", "types", {"CONTACT_TY,CONTACT_T2", "1,Buyer", "2,Seller"}},
        // Paradox (memo text from .MB files has no independent read: see ParadoxDriverTest)
        {"Paradox 3.X;", "paradox", "PCL",
         {"Command Type,Command Sub-type,Function,Parameter,Command,Notes,TJ,Rugged Writer,256x,LJ,DJ,LJ II,LJ IIP,LJ IID,"
          "LJ III,PCL Level,Support",
          "Cursor Positioning,,Sub/Superscript,Begin Subscript,Ec(s-1U,,,X,,,X,,,,,3?,2",
          "Cursor Positioning,,Sub/Superscript,Begin Superscript,Ec(s+1U,,,X,,,X,,,,,3?,2"}},
        {"Paradox 4.X;", "paradox", "AREACODE",
         {"Area Code,Country,Full State,State", "201,United States,New Jersey,NJ", "202,United States,Washington DC,DC"}},
        {"Paradox 5.X;", "paradox", "GENERAL", {"ID,NAME,MONEYS", "1,Mari,100", "2,Katty,150", "333333333,Elizabet,75"}},
        {"Paradox 5.X;", "paradox", "date5", {"DATE,TIME", "1/1/2018,{10:00:00}", "2/1/2018,{10:30:00}"}},
        {"Paradox 5.X;", "paradox", "CONTACTS",
         {"Last Name,First Name,Company,Phone", "Pan,Jerry,Kauai Dive Shoppe,808-555-0270", "Dealy,Devin,Unisco,809-555-7201"}},
        {"Paradox 5.X;", "paradox", "CUSTOMER",
         {"CustNo,FirstName,LastName,EMail,Street,City,State/Prov,Zip/Postal Code,Comments,DateEntered",
          "1,Luke,Justice,luke@fun.com,4-976 Sugarloaf Hwy,Santa Cruz,CA,94766,Small comment (less 100 symbols),2/2/1996",
          "2,Frank,Mallory,fmallory@freeport.org,PO Box Z-547,Los Gatos,CA,94766,..."}},
        // Excel: the first used row names the columns; formulas give their cached results.
        {"Excel 3.0;IMEX=1;", "xls/CRLFX5_2.XLS", "CRLFX5_2", {"Normal,\"abc\ndef\"", "Formula,\"abc\r\ndef\""}},
        {"Excel 3.0;IMEX=1;", "xls/CRLFX5_3.XLS", "CRLFX5_3", {"Normal,\"abc\ndef\"", "Formula,\"abc\r\ndef\""}},
        {"Excel 4.0;IMEX=1;", "xls/CRLFX5_4.XLS", "CRLFX5_4", {"Normal,\"abc\ndef\"", "Formula,\"abc\r\ndef\""}},
        {"Excel 3.0;IMEX=1;", "xls/testEXCEL_3.xls", "testEXCEL_3",
         {"\"Table C-13--Lemons: Utilization of production, by State, 1977/78 to date\",F2,F3,F4,F5,F6,F7,F8,F9,F10",
          "Season,,California,,,Arizona,,,United States 2/,"}},
        {"Excel 4.0;IMEX=1;", "xls/testEXCEL_4.xls", "testEXCEL_4",
         {"Table 10 -- Examination Coverage:  Recommended and Average Recommended Additional Tax After,F2,F3,F4,F5,F6,F7,F8,"
          "F9,F10,F11,F12",
          "\"Examination, by Type and Size of Return  \",,,,,,,,,,,"}},
        {"Excel 5.0;IMEX=1;", "xls/testEXCEL_5.xls", "Feuil1$",
         {"Sample Excel Worksheet - Numbers and their Squares,F2,F3,F4,F5", ",,,,"}},
        {"Excel 5.0;IMEX=1;", "xls/biff5-label-records.xls", "worksheet1$",
         {"Table for Time Range: 21/01/2017,F2,F3,F4", "Initial Data,,,",
          "Date,Time,AUBURN SW AQS CO 1h average [ppm],AUBURN SW AQS HUMID 1h average [%]"}},
        {"Excel 5.0;IMEX=1;", "xls/iris-excel-xls.xls", "iris$",
         {"Sepal#Length,Sepal#Width,Petal#Length,Petal#Width,Species", "5.1,3.5,1.4,0.2,setosa", "4.9,3,1.4,0.2,setosa"}},
        {"Excel 5.0;IMEX=1;", "xls/mtcars.xls", "head(mtcars)$",
         {"mpg,cyl,disp,hp,drat,wt,qsec,vs,am,gear,carb", "21,6,160,110,3.9,2.62,16.46,0,1,4,4",
          "21,6,160,110,3.9,2.875,17.02,0,1,4,4"}},
        // FreeXL reads no sheet of this file, xlrd all of them. The date column also holds times and
        // plain numbers, so it is a text column and its dates read as yyyy-mm-dd text.
        {"Excel 5.0;IMEX=1;", "xls/Formate.xls", "Bl\u00e4tt1$", {"Huber,1907-07-03", "\u00c4cker,2005-02-23"}},
        // Access: every table, MSys tables left to the table choice.
        {"", "mdb/testV1997.mdb", "Table1",
         {"A,B,C,D,E,F,G,H,I", "a,b,0,0,0,0,12/12/1981,0,False", "abcdefg,hijklmnop,2,222,333333333,444.555,9/21/1974,3.5,True"}},
        {"", "mdb/test2V1997.mdb", "MSP_PROJECTS",
         {"PROJ_ID,PROJ_NAME,PROJ_PROP_AUTHOR,PROJ_OPT_CALC_ACT_COSTS,PROJ_PROP_CATEGORY,PROJ_PROP_COMPANY,...",
          "1,Project1,Jon Iles this is a a vawesrasoih aksdkl ..."}},
        {"", "mdb/fixedTextTestV2000.mdb", "users",
         {"i_user_id,c_user_login,c_user_pwd,c_user_session,c_user_name,i_user_flags,i_user_type,i_user_merch,c_flag_,d_stamp_",
          "1,CORE USER, ,-1,Core User,1,16408,-1,N,11/5/2009 {23:41:28}",
          "2,admin,X03MO1qnZdYdgyfeuILPmQ==,-1,Admin User,1,81928,120,N,10/22/2009 {03:57:13}"}},
        {"", "mdb/pivot.mdb", "t_pivot", {"c_cod,c_val,c_dt", "paperino,4444,5/30/2013 {13:18:14}", "piero,33,1/30/2013 {13:18:14}"}},
        {"", "mdb/accessLike.mdb", "t_like2", {"ID,Campo1,Campo2,Campo3", "1,dd,ddd,dd", "2,dd,dd1,ddyrr"}},
        {"", "mdb/accessLike.mdb", "t_like1", {"a1,a2"}},
        {"", "mdb/weirdObjectNames.mdb", "19 MB 01 BEZAHLT ???", {"ID,TextField", "1,foo"}},
        {"", "mdb/noRoman.mdb", "t_noroman",
         {"ID,end,q3\u00b9\u00b2\u00b3\u00bc\u00bd\u00be\u00df\u20ac\u00d0\u00d7\u00dd\u00de\u00f0\u00fd\u00fe\u00e4\u00fc\u00f6\u00df"}},
        {";pwd=password", "mdb/V2003_with-password.mdb", "Table1", {"ID,Data", "1,One", "2,Two", "3,Three"}},
        // Text
        {"Text;HDR=yes;", "text", "comma_in_quotes#csv",
         {"first,last,address,city,zip", "John,Doe,120 any st.,\"Anytown, WW\",08123"}},
        {"Text;HDR=yes;", "text", "escaped_quotes#csv", {"a,b", "1,\"ha \"\"ha\"\" ha\"", "3,4"}},
        {"Text;HDR=yes;", "text", "utf8#csv", {"a,b,c", "1,2,3", "4,5,\u02a4"}},
        {"Text;HDR=yes;", "text", "newlines#csv", {"a,b,c", "1,2,3", "\"Once upon \na time\",5,6"}},
        {"Text;HDR=yes;", "text", "quotes_and_newlines#csv", {"a,b", "1,\"ha \n\"\"ha\"\" \nha\"", "3,4"}},
        {"Text;HDR=yes;", "text", "test_latin1#csv", {"a,b,c", "1,2,3", "4,5,\u00a9"}},
        {"Text;HDR=yes;", "text/schema-ini", "bpfile#txt",
         {"StudyNr,Age,Visit,Position,Measure,Date,Time,Systolic,Diastolic,Pulse",
          "05-006,61,BASE,ZIT,1,2019/11/04,10:21:22,142,87,76", "05-006,61,BASE,ZIT,2,2019/11/04,10:22:18,136,87,74"}},
        {"Text;HDR=yes;", "text/schema-ini", "ggddata#txt",
         {"MUTDAT,ENTITEIT,PRSPMONUM,PRSGESVLT,PRSGESVVG,PRSGESNAM,PRSSTTNAM,PRSHUINUM,PRSHUILET,PRSPKDNUM,PRSWPLNAM,"
          "PRSGESAND,PRSGEBDAT,PRSANDNAM",
          "20171016104951,P,0345643,Tj.,,Hekking,Gedoogstraat,00012,,1403ET,Juinen,M,19410810,E",
          "20190225104458,P,0664521,H.P.,van der,Vaart,Dorpsplein,00001,A,1234AB,Ter Weksel,M,19390517,E"}},
        {"Text;HDR=yes;", "text/schema-ini", "orders#txt",
         {"OrderID,OrderDate,ArtNo,Amount,Price,PartName,BrandName",
          "40361,07/03/2019,4006633374668,2,59.95,Brake Pads Ceramic,ATE",
          "40361,07/03/2019,4006633146647,2,42.95,Brake discs Powerdisc,ATE"}},
        {"Text;HDR=yes;", "text/schema-ini", "medicine#csv",
         {"Code,PatientNaam,MedicatieCode,MedicatieNaam,Dosis,DossisEenheid,StartDatum,StopDatum",
          "1001,Anna,C10AA05,LIPITOR TABLET OMHULD 10MG,\"10,0\",mg,23-4-2014,12-5-2014",
          "1002,Bernard,A12AX,CALCI CHEW D3 KAUWTABLET 500MG/400IE,\"401,25\",gr,29-4-2014,18-5-2014"}},
    };
    for (const Case& c : cases) {
        const QString what = QStringLiteral("%1 %2").arg(QString::fromUtf8(c.database), QString::fromUtf8(c.table));
        QStringList got;
        try {
            got = csvRecords(dumptable::tableCsv(QString::fromUtf8(c.connect), testsupport::fixture(QString::fromUtf8(c.database)),
                                                 QString::fromUtf8(c.table)));
        } catch (const DbError& e) {
            // A table that cannot be read is reported and passed over, so one broken driver does
            // not hide the results of the tables after it.
            ADD_FAILURE() << what.toStdString() << ": " << e.Description.toStdString();
            continue;
        }
        // Guards got[i] in the loop below. The table may have more records than are listed, and
        // those are not compared: the case with only a header checks just the column names.
        ASSERT_GE(got.size(), c.records.size()) << what.toStdString();
        for (int i = 0; i < c.records.size(); ++i) {
            QString expected = withLocaleTimes(c.records[i]);
            const QString actual = got[i];
            if (expected.endsWith(QLatin1String("..."))) {
                // Removes the three dots, so what remains is a plain prefix. It may end inside a
                // quoted field, such as "Our Original assortment with its opening quote only,
                // because the raw CSV text is compared and not parsed fields.
                expected.chop(3);
                EXPECT_TRUE(actual.startsWith(expected))
                    << what.toStdString() << " record " << i << "\n  got:      " << actual.left(expected.size() + 20).toStdString()
                    << "\n  expected: " << expected.toStdString();
            } else {
                EXPECT_EQ(actual.toStdString(), expected.toStdString()) << what.toStdString() << " record " << i;
            }
        }
    }
    // Gives the desktop's conventions back to the tests that run later in this process.
    platform::Locale::clearOverride();
}
