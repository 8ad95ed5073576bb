/*
 * Checks the import of label files, where each line is one field and a blank line ends a record.
 * Lines are decoded and split, parsed into names and rows, and written to a table LABEL in a new
 * database under the program's tmp folder, whose path the conversion returns; an empty path means
 * failure. Each conversion also clears earlier ones from that folder, sparing the one named in the
 * context's LabelDatabasePath and those locked by another running copy. The fixture points the
 * program folder at a temporary directory so that this cleanup stays inside the test.
 */
#include "datasources/modLabelFormat.h"
#include "FakeWindows.h"
#include "MergeTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modLabelFormat;

namespace {

QStringList lines(const char* text) { return ReadLines(QByteArray(text)); }

// The table as rows of "a|b|<null>" texts, to compare whole tables at once.
QStringList rowsOf(const engine::Recordset& rsIn)
{
    // Walks a second recordset over the same data, so the caller's constant one keeps its
    // position.
    engine::Recordset rs(rsIn.data());
    QStringList out;
    if (rs.RecordCount() == 0) return out;
    rs.MoveFirst();
    while (!rs.EOF()) {
        QStringList cells;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant v = rs.Value(i);
            // An invalid QVariant is a database null. It gets its own mark so that it cannot be
            // mistaken for an empty text.
            cells << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
        }
        out << cells.join(u'|');
        rs.MoveNext();
    }
    return out;
}

QStringList namesOf(const engine::Recordset& rs)
{
    QStringList n;
    for (const auto& f : rs.Fields()) n << f.Name;
    return n;
}

} // namespace

TEST(LabelFormat, BlankLines)
{
    EXPECT_TRUE(IsBlankLine(""));
    EXPECT_TRUE(IsBlankLine("   "));
    // Only spaces make a line blank. A tab is content, so it does not end a record.
    EXPECT_FALSE(IsBlankLine("\t"));
    EXPECT_FALSE(IsBlankLine(" x "));
}

TEST(LabelFormat, ParseTable)
{
    // The longest record sets the number of names: blocks of 3, 5 and 4 lines give F1 to F5. A
    // header supplies the first names and the rest are numbered by position, so a third value
    // under NAME and CITY becomes F3. Short rows stay short at this stage. A blank line closing
    // the last record adds no further one, and even an empty file keeps one field, F1.
    struct Case {
        const char* name;
        const char* text;
        bool header;
        QStringList names;
        std::vector<QStringList> rows;
    } cases[] = {
        {"blocks of 3, 5 and 4 lines", "a\nb\nc\n\n1\n2\n3\n4\n5\n\nw\nx\ny\nz\n", false,
         {"F1", "F2", "F3", "F4", "F5"}, {{"a", "b", "c"}, {"1", "2", "3", "4", "5"}, {"w", "x", "y", "z"}}},
        {"header block names the fields", "NAME\r\nCITY\r\n\r\nAnn\r\nOslo\r\nNO\r\n\r\n", true,
         {"NAME", "CITY", "F3"}, {{"Ann", "Oslo", "NO"}}},
        {"no final blank line", "a\nb\n\nc", false, {"F1", "F2"}, {{"a", "b"}, {"c"}}},
        {"two blank lines give an empty record", "a\n\n\nb\n", false, {"F1"}, {{"a"}, {}, {"b"}}},
        {"blank line first gives an empty record", "\na\n", false, {"F1"}, {{}, {"a"}}},
        {"blanks kept, spaces-only blank, tab not", "  a \n   \n\t\n", false, {"F1"}, {{"  a "}, {"\t"}}},
        {"header only", "NAME\nCITY\n", true, {"NAME", "CITY"}, {}},
        {"empty file", "", false, {"F1"}, {}},
    };
    for (const Case& c : cases) {
        const LabelTable t = ParseLabelFile(lines(c.text), 1, c.header);
        EXPECT_EQ(t.names, c.names) << c.name;
        EXPECT_EQ(t.rows, c.rows) << c.name;
    }
}

TEST(LabelFormat, LinesEndAtCrLfLfOrCr)
{
    // All three line ends occur in one text. CR LF must count as one end, or a blank line would
    // appear after a and split the record.
    EXPECT_EQ(lines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
}

TEST(LabelFormat, LinesAreDecodedAsTheTextDriverDecodes)
{
    // A byte such as F8 before "ln" is not valid UTF-8 and is read as Windows-1252. A character
    // set given by the caller overrides such detection: under ANSI the two bytes of ë stay two
    // characters.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString characterSet;
        QString line;
    } cases[] = {
        {"UTF-8 after a byte-order mark", "\xEF\xBB\xBFK\xC3\xB8ln\n", {}, QString::fromUtf8("K\u00f8ln")},
        {"UTF-8 without a mark", "Zo\xC3\xAB M\xC3\xBCller\n", {}, QString::fromUtf8("Zo\u00eb M\u00fcller")},
        {"Windows-1252", "K\xF8ln\n", {}, QString::fromUtf8("K\u00f8ln")},
        {"the schema's character set wins", "Zo\xC3\xAB\n", "ANSI", QString::fromUtf8("Zo\u00c3\u00ab")},
        {"a DOS code page named by number", "M\x81nchen\n", "850", QString::fromUtf8("M\u00fcnchen")},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadLines(c.bytes, c.characterSet), QStringList{c.line}) << c.name;
}

TEST(LabelFormat, TempNamesAreUniqueWithinOneSecond)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/tmp";
    // The time is passed in, so both names are made for the same second whatever the clock says.
    const QDateTime t(QDate(2005, 4, 1), QTime(9, 5, 7));
    const QString first = MakeTempFileName(folder, ".mdb", t);
    EXPECT_EQ(first, folder + "/2005-04-01_09-05-07.mdb");
    // The file must exist before the second call, because the suffix _2 is added only when the
    // plain name is taken.
    ASSERT_TRUE(writeBytes(first, "x"));
    const QString second = MakeTempFileName(folder, ".mdb", t);
    EXPECT_EQ(second, folder + "/2005-04-01_09-05-07_2.mdb");
}

struct LabelConvert : ::testing::Test {
    QTemporaryDir dir;
    QTemporaryDir program;
    // Declared last and so destroyed first, before the two temporary folders are deleted.
    MergeTestContext ctx;
    void SetUp() override { qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(program.path())); }
    // The variable belongs to the whole process, so it is removed again before later tests run.
    void TearDown() override { qunsetenv("MORVELANT_PROGRAM_DIR"); }
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString p = dir.path() + "/" + name;
        writeBytes(p, bytes);
        return p;
    }
    std::unique_ptr<engine::Recordset> open(const QString& dbPath)
    {
        auto db = engine::OpenDatabase(dbPath, false, true, QString());
        // An EXPECT, since the ASSERT macros can only be used in functions returning void.
        EXPECT_TRUE(db->TableDefs().contains("LABEL"));
        // The database handle ends with this function, so the recordset has to stay readable
        // without it.
        return db->OpenRecordset("LABEL");
    }
};

TEST_F(LabelConvert, ConvertsIntoATableNamedLabel)
{
    // Longer than the 255 characters an Access Text field can hold, so a cut value would show up
    // in the comparison.
    const QString longLine(300, u'x');
    const QString src = file("labels.txt", "a\r\nb\r\nc\r\n\r\n1\r\n2\r\n3\r\n4\r\n5\r\n\r\n" + longLine.toLatin1() + "\r\n");
    fakes::FakeMainWindow main;
    ctx.mainWindow = &main;
    const QString db = ConvertLabelFile(ctx, src, "1", false);
    ASSERT_FALSE(db.isEmpty()) << ctx.fake.lastMessage().toStdString();
    EXPECT_TRUE(db.startsWith(program.path() + "/tmp/"));
    EXPECT_EQ(main.pointerHistory, (std::vector<int>{11, 0})); // the hourglass while it converts
    auto rs = open(db);
    EXPECT_EQ(namesOf(*rs), (QStringList{"F1", "F2", "F3", "F4", "F5"}));
    // Records shorter than the widest one are filled up with nulls, not with empty texts.
    EXPECT_EQ(rowsOf(*rs), (QStringList{"a|b|c|<null>|<null>", "1|2|3|4|5", longLine + "|<null>|<null>|<null>|<null>"}));
}

TEST_F(LabelConvert, HeaderNamesTheFields)
{
    // The first blank line after NO ends Ann's record and the second ends an empty one, which
    // arrives as a row of nulls.
    const QString src = file("h.txt", "NAME\nCITY\n\nAnn\nOslo\nNO\n\n\nBob\n");
    const QString db = ConvertLabelFile(ctx, src, "1", true);
    ASSERT_FALSE(db.isEmpty()) << ctx.fake.lastMessage().toStdString();
    auto rs = open(db);
    EXPECT_EQ(namesOf(*rs), (QStringList{"NAME", "CITY", "F3"}));
    EXPECT_EQ(rowsOf(*rs), (QStringList{"Ann|Oslo|NO", "<null>|<null>|<null>", "Bob|<null>|<null>"}));
}

TEST_F(LabelConvert, AccentedNamesArriveAsWritten)
{
    // A UTF-8 file without a byte-order mark, and a DOS file whose schema.ini section names its code page.
    const QString utf8 = file("utf8.txt", "Zo\xC3\xAB M\xC3\xBCller\nK\xC3\xB6ln\n");
    const QString dos = file("dos.txt", "M\x81nchen\n");
    // The section is named after the file and schema.ini lies in the same folder. It has to be
    // written before the conversion reads dos.txt.
    ASSERT_TRUE(writeBytes(QFileInfo(dos).absolutePath() + "/schema.ini", "[dos.txt]\r\nCharacterSet=OEM\r\n"));
    const QString a = ConvertLabelFile(ctx, utf8, "2", false);
    ASSERT_FALSE(a.isEmpty()) << ctx.fake.lastMessage().toStdString();
    // The temporary recordset lives until the end of the full expression, long enough for rowsOf
    // to read it.
    EXPECT_EQ(rowsOf(*open(a)), QStringList{QString::fromUtf8("Zo\u00eb M\u00fcller|K\u00f6ln")});
    const QString b = ConvertLabelFile(ctx, dos, "1", false);
    ASSERT_FALSE(b.isEmpty()) << ctx.fake.lastMessage().toStdString();
    EXPECT_EQ(rowsOf(*open(b)), QStringList{QString::fromUtf8("M\u00fcnchen")});
}

TEST_F(LabelConvert, TwoConversionsInOneSecondGetTheirOwnDatabases)
{
    const QString a = file("a.txt", "A1\n");
    const QString b = file("b.txt", "B1\n");
    const QString dbA = ConvertLabelFile(ctx, a, "1", false);
    ctx.LabelDatabasePath = dbA; // in use: kept by the next conversion
    const QString dbB = ConvertLabelFile(ctx, b, "1", false);
    ASSERT_FALSE(dbA.isEmpty());
    ASSERT_FALSE(dbB.isEmpty());
    EXPECT_NE(dbA, dbB);
    // Reading both back shows that the second run neither overwrote nor removed the first
    // database.
    EXPECT_EQ(rowsOf(*open(dbA)), QStringList{"A1"});
    EXPECT_EQ(rowsOf(*open(dbB)), QStringList{"B1"});
}

TEST_F(LabelConvert, OldConversionsAreRemovedExceptTheOneInUse)
{
    const QString src = file("a.txt", "x\n");
    const QString first = ConvertLabelFile(ctx, src, "1", false);
    const QString second = ConvertLabelFile(ctx, src, "1", false);
    // Marks the second database as in use; without this the third conversion would clear it away
    // as well.
    ctx.LabelDatabasePath = second;
    // It lies in the same folder with the same extension, but its name is not a date and time, so
    // the cleanup must leave it.
    const QString other = program.path() + "/tmp/keep-me.mdb";
    writeBytes(other, "not ours");
    const QString third = ConvertLabelFile(ctx, src, "1", false);
    ASSERT_FALSE(first.isEmpty());
    // The first conversion is gone (its name may be taken again by the third within one second).
    QStringList expected{QFileInfo(second).fileName(), QFileInfo(third).fileName(), "keep-me.mdb"};
    // entryList returns the names sorted, so the expected list is sorted too.
    expected.sort();
    EXPECT_EQ(QDir(program.path() + "/tmp").entryList(QDir::Files, QDir::Name), expected);
}

TEST_F(LabelConvert, FailuresStopTheImportWithAMessage)
{
    // Each input parses as text but cannot become a table: a field name occurs twice, 300 or 256
    // fields exceed the 255 an Access table allows, or a name contains a period.
    struct Case {
        const char* name;
        QByteArray text;
        bool header;
    } cases[] = {
        {"duplicate header names", "NAME\nNAME\n\nx\n", true},
        {"a block of 300 lines", QByteArray("v\n").repeated(300), false},
        {"a header of 256 names", [] {
             QByteArray h;
             for (int i = 1; i <= 256; ++i) h += "N" + QByteArray::number(i) + "\n";
             return h + "\nx\n";
         }(), true},
        {"an invalid field name", "NAME\nNo. 1\n\nx\n", true},
    };
    fakes::FakeMainWindow main;
    ctx.mainWindow = &main;
    main.mousePointer = 11;
    for (const Case& c : cases) {
        // Cleared for each case, so that the count below proves exactly one message per failure.
        ctx.fake.messages.clear();
        const QString db = ConvertLabelFile(ctx, file("bad.txt", c.text), "1", c.header);
        EXPECT_TRUE(db.isEmpty()) << c.name;
        ASSERT_EQ(ctx.fake.messages.size(), 1u) << c.name;
        EXPECT_TRUE(ctx.fake.lastMessage().startsWith("Error occurred while opening databse.\r\nError: ")) << c.name;
        // The pointer must be reset on the failure path too, or the hourglass would stay on after
        // the message.
        EXPECT_EQ(main.mousePointer, 0) << c.name;
    }
    // Nothing half-made is left behind for the merge source to pick up.
    EXPECT_TRUE(QDir(program.path() + "/tmp").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(ConvertLabelFile(ctx, dir.path() + "/missing.txt", "1", false).isEmpty());
}

TEST_F(LabelConvert, AConversionAnotherRunningCopyUsesIsLeftAlone)
{
    // Two copies of the program share the conversion folder; a lock held elsewhere marks one in use.
    const QString src = file("a.txt", "x\n");
    const QString first = ConvertLabelFile(ctx, src, "1", false);
    ASSERT_FALSE(first.isEmpty());
    const QString theirs = program.path() + "/tmp/2001-01-01_00-00-00.mdb";
    writeBytes(theirs, "another copy's records");
    // The lock file sits beside the database and is named after it, with a leading dot and .lock
    // added. The object stays in scope to the end of the test, so the lock is held during the
    // second conversion.
    QLockFile theirLock(program.path() + "/tmp/.2001-01-01_00-00-00.mdb.lock");
    ASSERT_TRUE(theirLock.tryLock(0));
    // Named like a conversion but without a lock, so it counts as left over and is removed.
    const QString abandoned = program.path() + "/tmp/2001-01-01_00-00-01.mdb";
    writeBytes(abandoned, "left by a copy that has ended");

    const QString second = ConvertLabelFile(ctx, src, "1", false);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_TRUE(QFile::exists(theirs));
    EXPECT_FALSE(QFile::exists(abandoned));
    // Our own earlier conversion goes as before (its name may be taken again within one second).
    if (first != second) EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
}
