/*
 * Checks the functions that write one text file's section into a folder's schema.ini, for tab,
 * delimited, CSV and fixed-length layouts. Some tests compare the bytes of schema.ini; others open
 * the folder through the engine's text driver afterwards, to show that the written section decides
 * how the data is split and named. Column widths are gathered in a WidthList first and then handed
 * to the fixed-length writer. A failing call returns false and leaves its message in ctx.fake,
 * which the tests inspect or clear between calls.
 */
#include "datasources/modSchema.h"
#include "MergeTestSupport.h"

#include "FullDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace modSchema;

namespace {

// GoogleTest builds a new fixture for each test, so no schema.ini or message carries over from one
// test to the next.
struct SchemaTest : ::testing::Test {
    QTemporaryDir dir;
    MergeTestContext ctx;
    // Reads the file again on each call, so a result kept in a variable is a snapshot that later
    // writes don't change.
    QByteArray schema() const { return readBytes(dir.path() + "/schema.ini"); }
};

} // namespace

TEST_F(SchemaTest, TabSectionBytes)
{
    ASSERT_TRUE(WriteTabSchema(ctx, "data.txt", dir.path(), true));
    EXPECT_EQ(schema(), QByteArray("[data.txt]\r\nFormat=TabDelimited\r\nMaxScanRows=0\r\nColNameHeader=True\r\n"));
    EXPECT_TRUE(ctx.fake.messages.empty());
}

TEST_F(SchemaTest, DelimitedSectionWithBarAndNoHeader)
{
    // The folder ends in a slash here and has none in the test above; both forms must lead to the
    // same schema.ini.
    ASSERT_TRUE(WriteDelimitedSchema(ctx, "data.txt", dir.path() + "/", false, "|"));
    EXPECT_EQ(schema(), QByteArray("[data.txt]\r\nFormat=Delimited(|)\r\nMaxScanRows=0\r\nColNameHeader=False\r\n"));
}

TEST_F(SchemaTest, FileNameIsWrittenInWindows1252)
{
    // The euro sign tells Windows-1252 from Latin-1: it is the single byte 80 in the first and has
    // no place in the second.
    ASSERT_TRUE(WriteTabSchema(ctx, QString::fromUtf8("adr\u00e9\u20ac.txt"), dir.path(), false));
    EXPECT_TRUE(schema().startsWith(QByteArray("[adr\xE9\x80.txt]\r\n")));
}

TEST_F(SchemaTest, NamesWindows1252CannotHoldMakeTheFileUtf8)
{
    // The first and last letters of this name before the ending do not exist in Windows-1252,
    // while the accented o does.
    const QString lodz = QString::fromUtf8("\u0141\u00f3d\u017a.txt");
    const QByteArray ascii = "[plain.txt]\r\nFormat=TabDelimited\r\n";
    // The file starts out in Windows-1252, with a lone E9 byte. Once the file turns to UTF-8 that
    // byte must become C3 A9, or the old section would no longer match its file.
    writeBytes(dir.path() + "/schema.ini", ascii + "[adr\xE9.txt]\r\nFormat=Delimited(;)\r\nColNameHeader=False\r\n");
    writeBytes(dir.path() + "/" + lodz, "a\tb\r\n");
    writeBytes(dir.path() + QString::fromUtf8("/adr\u00e9.txt"), "x;y\r\n");
    ASSERT_TRUE(WriteTabSchema(ctx, lodz, dir.path(), false)) << ctx.fake.lastMessage().toStdString();
    // UTF-8 after a mark; the ASCII section keeps its bytes, the accented one its characters.
    EXPECT_TRUE(schema().startsWith("\xEF\xBB\xBF" + ascii + "[adr\xC3\xA9.txt]\r\n")) << schema().toStdString();
    // The literal is broken before the d because d is also a hex digit and would otherwise be
    // taken into the escape \xB3.
    EXPECT_TRUE(schema().contains("[\xC5\x81\xC3\xB3" "d\xC5\xBA.txt]\r\nFormat=TabDelimited\r\n"));
    // A later plain section keeps the file as it is now.
    ASSERT_TRUE(WriteTabSchema(ctx, "later.txt", dir.path(), true));
    EXPECT_TRUE(schema().startsWith("\xEF\xBB\xBF" + ascii));
    // Writing to a file that already has the mark must not add a second one.
    EXPECT_EQ(schema().count("\xEF\xBB\xBF"), 1);
    // Every file is read by its own section.
    auto db = engine::OpenDatabase(dir.path(), false, true, "Text;HDR=yes;");
    // The connect string says HDR=yes, but both sections say ColNameHeader=False. Each data file
    // has just one line, so finding its values in a record shows that the section overrides the
    // connect string.
    auto a = db->OpenRecordset(lodz);
    ASSERT_EQ(a->FieldCount(), 2);
    EXPECT_EQ(a->Value(1).toString(), "b");
    auto b = db->OpenRecordset(QString::fromUtf8("adr\u00e9.txt"));
    ASSERT_EQ(b->FieldCount(), 2);
    EXPECT_EQ(b->Value(0).toString(), "x");
}

TEST_F(SchemaTest, FixedLengthFromSeparators)
{
    // Separators are the starting positions of the columns, as text that may be padded with
    // blanks. A width is the distance to the next separator, so 1, 11, 31 give 10 and 20, and the
    // last one merely closes the last column. Width 255 is still Text, 256 becomes Memo, and a
    // single separator encloses no column.
    struct Case {
        QStringList separators;
        QByteArray columns;
    } cases[] = {
        {{"         1", "        11", "        31"}, "Col1=F1 Text Width 10\r\nCol2=F2 Text Width 20\r\n"},
        {{"1", "256", "512"}, "Col1=F1 Text Width 255\r\nCol2=F2 Memo Width 256\r\n"},
        {{"1"}, ""},
    };
    // The cases share one file name, so each write must replace the section before it; a leftover
    // column line would break the comparison.
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFixedLengthSchema(ctx, "fix.txt", dir.path(), c.separators, false));
        EXPECT_EQ(schema(), "[fix.txt]\r\nFormat=FixedLength\r\nMaxScanRows=0\r\nColNameHeader=False\r\n" + c.columns)
            << c.separators.join(',').toStdString();
    }
}

TEST_F(SchemaTest, StoredWidthsWriteTheSameAsTheDialog)
{
    WidthList widths;
    ASSERT_TRUE(AddFieldWidth(ctx, 10, widths));
    ASSERT_TRUE(AddFieldWidth(ctx, 20, widths));
    ASSERT_TRUE(AddFieldWidth(ctx, 5, widths));
    ASSERT_TRUE(widths.has_value());
    // Each width goes in ahead of a closing zero, which stays last and gets no column line.
    EXPECT_EQ(*widths, (std::vector<int16_t>{10, 20, 5, 0}));
    ASSERT_TRUE(WriteFixedLengthSchemaNoHeader(ctx, "fix.txt", dir.path(), widths));
    EXPECT_EQ(schema(), QByteArray("[fix.txt]\r\nFormat=FixedLength\r\nMaxScanRows=0\r\nColNameHeader=False\r\n"
                                   "Col1=F1 Text Width 10\r\nCol2=F2 Text Width 20\r\nCol3=F3 Text Width 5\r\n"));

    // A wide column reads the same whether it comes from the dialog or from a saved job.
    WidthList wide;
    // The distance from 1 to 301 is 300, which is past 255, so both paths must choose Memo.
    AddFieldWidths({"1", "301"}, wide);
    ASSERT_TRUE(WriteFixedLengthSchemaNoHeader(ctx, "fix.txt", dir.path(), wide));
    // Kept before the next write replaces the same section.
    const QByteArray fromJob = schema();
    ASSERT_TRUE(WriteFixedLengthSchema(ctx, "fix.txt", dir.path(), {"1", "301"}, false));
    EXPECT_EQ(schema(), fromJob);
    EXPECT_TRUE(fromJob.endsWith("Col1=F1 Memo Width 300\r\n"));
}

TEST_F(SchemaTest, NoWidthsWriteNoColumns)
{
    // A list that is absent and a list holding just the closing zero are different states, yet
    // both must give a section without Col lines.
    for (const WidthList& w : {WidthList{}, WidthList{std::vector<int16_t>{0}}}) {
        ASSERT_TRUE(WriteFixedLengthSchemaNoHeader(ctx, "fix.txt", dir.path(), w));
        EXPECT_EQ(schema(), QByteArray("[fix.txt]\r\nFormat=FixedLength\r\nMaxScanRows=0\r\nColNameHeader=False\r\n"));
    }
}

TEST(SchemaWidths, AddFieldWidthsReplacesTheListAndKeepsASpareZero)
{
    // The old list is longer than the new one, so any 7 left behind would show that the list was
    // extended or overwritten in part.
    WidthList w = std::vector<int16_t>{7, 7, 7, 7, 7, 7};
    AddFieldWidths({"         1", "        11", "        31"}, w);
    EXPECT_EQ(*w, (std::vector<int16_t>{10, 20, 0}));
    // One separator encloses no column, and then the existing list is kept, not emptied.
    WidthList untouched = std::vector<int16_t>{3, 0};
    AddFieldWidths({"1"}, untouched);
    EXPECT_EQ(*untouched, (std::vector<int16_t>{3, 0}));
    // With no separators an absent list stays absent; no list holding a lone zero is made.
    WidthList absent;
    AddFieldWidths({}, absent);
    EXPECT_FALSE(absent.has_value());
}

TEST(SchemaWidths, AddFieldWidthOverflowIsReported)
{
    MergeTestContext ctx;
    WidthList w;
    // Widths are int16_t, which ends at 32767, so 40000 does not fit. The call must fail before it
    // creates the list.
    EXPECT_FALSE(AddFieldWidth(ctx, 40000, w));
    EXPECT_FALSE(w.has_value());
    ASSERT_EQ(ctx.fake.messages.size(), 1u);
    EXPECT_TRUE(ctx.fake.lastMessage().startsWith("Error :6\r\n"));
    EXPECT_TRUE(ctx.fake.lastMessage().endsWith("\r\nMRV:2109"));
}

TEST_F(SchemaTest, OtherSectionsOfTheFolderAreKept)
{
    // An LF-only section for another file, written elsewhere, and an old section of our own file.
    const QByteArray other = "[other.txt]\nFormat=Delimited(;)\nColNameHeader=True\nCol1=\"Last Name\" Text\n";
    // The old section differs from data.txt in case and stands between two others, and the last
    // line has no line break. The replacement must therefore match without regard to case, stay in
    // its place and leave the neighbours' line endings alone.
    writeBytes(dir.path() + "/schema.ini",
               "; kept comment\r\n" + other + "[DATA.TXT]\r\nFormat=TabDelimited\r\n[third.csv]\r\nFormat=CSVDelimited");
    ASSERT_TRUE(WriteDelimitedSchema(ctx, "data.txt", dir.path(), true, ";"));
    EXPECT_EQ(schema(), "; kept comment\r\n" + other +
                            "[data.txt]\r\nFormat=Delimited(;)\r\nMaxScanRows=0\r\nColNameHeader=True\r\n"
                            "[third.csv]\r\nFormat=CSVDelimited");
    // Appending has to end the unfinished last line first; otherwise the new section header would
    // run on from Format=CSVDelimited.
    ASSERT_TRUE(WriteTabSchema(ctx, "new.txt", dir.path(), false));
    EXPECT_TRUE(schema().endsWith("[third.csv]\r\nFormat=CSVDelimited\r\n[new.txt]\r\nFormat=TabDelimited\r\n"
                                  "MaxScanRows=0\r\nColNameHeader=False\r\n"));
}

TEST_F(SchemaTest, ExistingSchemaFileIsFoundWhateverItsCase)
{
    writeBytes(dir.path() + "/Schema.INI", "[a.txt]\r\nFormat=TabDelimited\r\n");
    ASSERT_TRUE(WriteTabSchema(ctx, "b.txt", dir.path(), true));
    // Where file names are case-sensitive, a second schema.ini beside Schema.INI would split the
    // folder's layouts over two files.
    EXPECT_FALSE(QFile::exists(dir.path() + "/schema.ini"));
    EXPECT_TRUE(readBytes(dir.path() + "/Schema.INI").startsWith("[a.txt]\r\n"));
}

TEST_F(SchemaTest, FailuresAreReportedWithTheWritersTag)
{
    // The writers don't create missing folders, so each call below fails for the same reason and
    // differs in its tag.
    const QString missing = dir.path() + "/no/such/folder";
    struct Case {
        std::function<bool()> write;
        const char* tag;
    } cases[] = {
        {[&] { return WriteTabSchema(ctx, "a.txt", missing, true); }, "MRV:1002"},
        {[&] { return WriteDelimitedSchema(ctx, "a.txt", missing, true, ";"); }, "MRV:1004"},
        {[&] { return WriteCSVSchema(ctx, "a.txt", missing, true); }, "MRV:1005"},
        {[&] { return WriteFixedLengthSchema(ctx, "a.txt", missing, {"1", "5"}, false); }, "MRV:1003"},
        {[&] { return WriteFixedLengthSchemaNoHeader(ctx, "a.txt", missing, {}); }, "MRV:1013"},
    };
    for (const Case& c : cases) {
        // The lambdas run here, not where the table is built, so clearing first makes the count of
        // one belong to this case alone.
        ctx.fake.messages.clear();
        EXPECT_FALSE(c.write());
        ASSERT_EQ(ctx.fake.messages.size(), 1u) << c.tag;
        EXPECT_TRUE(ctx.fake.lastMessage().startsWith("Error :")) << c.tag;
        EXPECT_TRUE(ctx.fake.lastMessage().endsWith(QString("\r\n") + c.tag)) << c.tag;
    }
}

// A data folder whose disk has filled up: the layout is not written, the writer says so with its tag and
// the file's name, and the layouts of the folder's other files stay.
TEST_F(SchemaTest, AFullDiskKeepsTheFolderSchemaAndIsReported)
{
    QString why;
    const auto disks = testsupport::FullDisk::all(&why);
    if (disks.empty()) GTEST_SKIP() << "SKIPPED: no way to fill a disk here: " << why.toStdString();
    // A hundred sections make 6,990 bytes, so a shortened or partly rewritten file would be
    // noticed in the byte comparison below.
    QByteArray old;
    for (int i = 0; i < 100; ++i)
        old += "[file" + QByteArray::number(i) + ".txt]\r\nFormat=TabDelimited\r\nMaxScanRows=0\r\nColNameHeader=True\r\n";
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk->name());
        const QString schemaFile = disk->path("schema.ini");
        writeBytes(schemaFile, old);
        // The result and the message come back joined in one string, so a single comparison covers
        // both.
        const QString answer = disk->run(4096, [&] {
            ctx.fake.messages.clear();
            const bool written = WriteTabSchema(ctx, "a.txt", disk->folder(), true);
            return QString(written ? "written" : "not written") + " | " + ctx.fake.lastMessage();
        });
        EXPECT_EQ(answer.toStdString(),
                  ("not written | Error :70\r\nCould not write " + schemaFile + ": " + disk->reason() + "\r\nMRV:1002")
                      .toStdString());
        EXPECT_EQ(readBytes(schemaFile), old);
        // Hidden files are listed too, so a temporary file left behind by the failed write would
        // be found.
        EXPECT_EQ(QDir(disk->folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"schema.ini"});
    }
}

TEST_F(SchemaTest, CsvColumnsComeFromTheDriver)
{
    // The middle heading is empty, so its column falls back to its position and is called F2.
    writeBytes(dir.path() + "/people.csv", "Name,,City\r\nAnn,1,Oslo\r\n");
    // Same base name, other columns: the lookup must take the file's own table.
    writeBytes(dir.path() + "/people.txt", "Zip,Street\r\n01234,Main\r\n");
    ASSERT_TRUE(WriteCSVSchema(ctx, "people.csv", dir.path(), true)) << ctx.fake.lastMessage().toStdString();
    ASSERT_TRUE(WriteCSVSchema(ctx, "people.txt", dir.path(), false)) << ctx.fake.lastMessage().toStdString();
    // Taken after both writes, so it also shows that the second left the first section in place.
    // Without a header, people.txt gets F1 and F2, not Zip and Street.
    const QByteArray s = schema();
    EXPECT_TRUE(s.contains("[people.csv]\r\nFormat=CSVDelimited\r\nMaxScanRows=0\r\nColNameHeader=True\r\n"
                           "Col1=Name Text\r\nCol2=F2 Text\r\nCol3=City Text\r\n"))
        << s.toStdString();
    EXPECT_TRUE(s.contains("[people.txt]\r\nFormat=CSVDelimited\r\nMaxScanRows=0\r\nColNameHeader=False\r\n"
                           "Col1=F1 Text\r\nCol2=F2 Text\r\n"))
        << s.toStdString();
}

TEST(SchemaNames, TableMatchesTheFullFileName)
{
    // A table name has # in place of the last dot of the file name, so a.b.text becomes a.b#text.
    // Case is ignored, but both the base name and the ending must match in full.
    EXPECT_TRUE(TableMatchesFile("people#csv", "people.csv"));
    EXPECT_TRUE(TableMatchesFile("PEOPLE#CSV", "people.csv"));
    EXPECT_TRUE(TableMatchesFile("a.b#text", "a.b.text"));
    EXPECT_FALSE(TableMatchesFile("people#txt", "people.csv"));
    EXPECT_FALSE(TableMatchesFile("peoplex#csv", "people.csv"));
}

TEST_F(SchemaTest, CsvColumnsForAnyFileEnding)
{
    for (const char* name : {"people.data", "people.text", "people"}) {
        writeBytes(dir.path() + "/" + name, "Name,City\r\nAnn,Oslo\r\n");
        ASSERT_TRUE(WriteCSVSchema(ctx, name, dir.path(), true)) << name;
        // The sections pile up in one schema.ini over the loop, hence a search for the section and
        // not a comparison of the whole file.
        EXPECT_TRUE(schema().contains(QByteArray("[") + name + "]\r\nFormat=CSVDelimited\r\nMaxScanRows=0\r\n"
                                      "ColNameHeader=True\r\nCol1=Name Text\r\nCol2=City Text\r\n"))
            << name << "\n" << schema().toStdString();
    }
    // A file that is not there gets its section without columns.
    ASSERT_TRUE(WriteCSVSchema(ctx, "absent.csv", dir.path(), true));
    // The section is the last in the file, so matching the end proves that no Col line follows it.
    EXPECT_TRUE(schema().endsWith("[absent.csv]\r\nFormat=CSVDelimited\r\nMaxScanRows=0\r\nColNameHeader=True\r\n"));
}

TEST_F(SchemaTest, WrittenSectionsReadBackThroughTheTextDriver)
{
    // Names with blanks, a ZIP with a leading zero, a column wider than 255 on both fixed-length paths.
    writeBytes(dir.path() + "/names.csv", "Last Name, Zip Code \r\nLee,01234\r\n");
    ASSERT_TRUE(WriteCSVSchema(ctx, "names.csv", dir.path(), true));
    const QByteArray wide(300, 'w');
    writeBytes(dir.path() + "/fix.txt", "AB" + wide + "\r\nCD" + wide + "\r\n");
    auto db = engine::OpenDatabase(dir.path(), false, true, "Text;HDR=yes;");
    // The table is opened by its # name here, and fix.txt below by its plain file name.
    auto rs = db->OpenRecordset("names#csv");
    ASSERT_EQ(rs->FieldCount(), 2);
    EXPECT_EQ(rs->Fields()[0].Name, "Last Name");
    EXPECT_EQ(rs->Fields()[1].Name, "Zip Code");
    // The zero survives because the column was written as Text; read as a number it would be 1234.
    // The blanks around the heading are gone from the field name.
    EXPECT_EQ(rs->Value("Zip Code").toString(), "01234");

    WidthList widths;
    ASSERT_TRUE(AddFieldWidth(ctx, 2, widths));
    ASSERT_TRUE(AddFieldWidth(ctx, 300, widths));
    // Both writers describe the same layout: the starts 1, 3 and 303 give the widths 2 and 300
    // that were stored above.
    const std::function<bool()> writers[] = {
        [&] { return WriteFixedLengthSchemaNoHeader(ctx, "fix.txt", dir.path(), widths); },
        [&] { return WriteFixedLengthSchema(ctx, "fix.txt", dir.path(), {"1", "3", "303"}, false); },
    };
    for (const auto& write : writers) {
        ASSERT_TRUE(write());
        // The database is opened anew in each round, after the write, so that it reads the section
        // just written.
        auto fixed = engine::OpenDatabase(dir.path(), false, true, "Text;HDR=no;")->OpenRecordset("fix.txt");
        ASSERT_EQ(fixed->RecordCount(), 2);
        EXPECT_EQ(fixed->Value("F1").toString(), "AB");
        // All 300 characters must come back, not a value cut at 255.
        EXPECT_EQ(fixed->Value("F2").toString(), QString::fromLatin1(wide));
    }
    EXPECT_TRUE(ctx.fake.messages.empty());
}

TEST_F(SchemaTest, StoredFolderWithBackslashesIsTheSameFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub/data"));
    QString stored = dir.path() + "/sub/data";
    // Every slash is turned, including those in the temporary folder's own path, so the writer has
    // to convert the whole path and not just its end.
    stored.replace('/', '\\');
    ASSERT_TRUE(WriteTabSchema(ctx, "a.txt", stored, true)) << ctx.fake.lastMessage().toStdString();
    EXPECT_TRUE(readBytes(dir.path() + "/sub/data/schema.ini").startsWith("[a.txt]\r\n"));
}

// A data folder the user cannot write (a shared, read-only export folder): the layout goes into the
// program's own schema.ini for that folder, kept apart from another folder's file of the same name,
// and the engine reads it from there. Runs as a user who cannot write the folder.
TEST(SchemaReadOnlyFolder, TheLayoutIsKeptByTheProgramAndReadBack)
{
    // The text must equal this test's suite and name; renaming the test means changing it here as
    // well.
    const testsupport::UnprivilegedRun run =
        testsupport::rerunUnprivileged(QStringLiteral("SchemaReadOnlyFolder.TheLayoutIsKeptByTheProgramAndReadBack"));
    // Root can write to a folder whatever its permission bits say, so the checks below would prove
    // nothing. As root, only the outcome of the second run is judged.
    if (run.asRoot) {
        if (!run.started) GTEST_SKIP() << "SKIPPED: " << run.why.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        // GoogleTest also exits with 0 when no test matched or the test was skipped, so the count
        // of one passed test is checked too.
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
        return;
    }
    QTemporaryDir dir;
    MergeTestContext ctx;
    const QString exportA = dir.path() + "/exportA", exportB = dir.path() + "/exportB";
    // Both folders hold a file of the same name and content, so any difference in the readings
    // below comes from the layouts.
    for (const QString& folder : {exportA, exportB}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        writeBytes(folder + "/list.txt", "NAME;CITY\r\nAnn;Bonn\r\n");
    }
    // Read and execute let the owner list and enter the folder but not create files in it, so the
    // data files have to be written before this is called.
    const auto lock = [](const QString& folder) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    };
    lock(exportA);
    lock(exportB);

    // A is semicolon-delimited with a header line; B is read as a plain CSV without one.
    ASSERT_TRUE(WriteDelimitedSchema(ctx, "list.txt", exportA, true, ";"));
    ASSERT_TRUE(WriteCSVSchema(ctx, "list.txt", exportB, false));
    EXPECT_TRUE(ctx.fake.messages.empty()) << ctx.fake.lastMessage().toStdString();
    // With no schema.ini beside the data, the layout read below can't have come from the folder
    // itself.
    EXPECT_FALSE(QFileInfo::exists(exportA + "/schema.ini"));

    // The HDR setting contradicts the stored layout for both folders, so the results show which
    // one counts. A still takes CITY from its header line; B has no commas to split at, giving one
    // field, and counts its first line as data, giving two records.
    auto a = engine::OpenDatabase(exportA, false, true, "Text;HDR=no;")->OpenRecordset("list.txt");
    ASSERT_EQ(a->FieldCount(), 2);
    EXPECT_EQ(a->Fields()[1].Name, "CITY");
    EXPECT_EQ(a->Value("CITY").toString(), "Bonn");
    auto b = engine::OpenDatabase(exportB, false, true, "Text;HDR=yes;")->OpenRecordset("list.txt");
    EXPECT_EQ(b->FieldCount(), 1);
    EXPECT_EQ(b->RecordCount(), 2);

    // A schema.ini beside the data file wins over the one the program keeps.
    const QString exportC = dir.path() + "/exportC";
    ASSERT_TRUE(QDir().mkpath(exportC));
    writeBytes(exportC + "/list.txt", "NAME;CITY\r\nAnn;Bonn\r\n");
    writeBytes(exportC + "/schema.ini", "[list.txt]\r\nFormat=Delimited(;)\r\nColNameHeader=True\r\n");
    lock(exportC);
    // The write succeeds although the folder is locked. Its CSV layout would give one column, so
    // the two found below come from the folder's own semicolon section.
    ASSERT_TRUE(WriteCSVSchema(ctx, "list.txt", exportC, false));
    auto c = engine::OpenDatabase(exportC, false, true, "Text;HDR=no;")->OpenRecordset("list.txt");
    EXPECT_EQ(c->FieldCount(), 2);
    // Write permission is given back so that QTemporaryDir can delete the contents of these
    // folders when it goes out of scope.
    for (const QString& folder : {exportA, exportB, exportC})
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
