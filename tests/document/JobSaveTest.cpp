// Saving a design: row order and forms, the golden example, identical bytes after a round trip, and a
// failed save (a design that cannot be read, a full disk) that keeps the old file.
#include "FullDisk.h"
#include "JobTestSupport.h"
#include "document/JobFile.h"
#include "foundation/VbCompat.h"
#include "platform/AppInfo.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace jobtest;

namespace {

QString goldenPath(const QString& name) { return QStringLiteral(MORVELANT_TEST_DATA_DIR "/jobs/") + name; }

QString row(const char* type, const QString& num, const QString& unit, const char* member, const QString& value)
{
    return jobfile::FormatJobRow(type, num, unit, member, value, ",");
}

// The example design: inches, a merge file, text box 0 shown with a field unit and a new line.
void buildExample(Harness& h)
{
    AppState& s = h.state;
    s.MergeFileName = "C:\\Mail\\members.txt";
    s.DocumentState.HeaderRow = true;
    s.EnvelopeWidth = 9.5;
    s.EnvelopeHeight = 4.125;
    h.design.scaleMode = 5;
    s.TextBoxes[0].TYPE = 0;
    h.design.setGeometry(ControlKind::rtBox, 0, {1, 1.5, 3.5, 1.25});
    h.design.setObjectVisible(ControlKind::rtBox, 0, true);
    addUnit(s, 0, "<<Name>>", 1, "Arial", 10);
    addUnit(s, 0, "\r\n", 2, "Arial", 10);
}

QByteArray withCurrentVersion(QByteArray golden)
{
    const platform::AppVersion v = platform::AppInfo::version();
    QStringList lines = QString::fromLatin1(golden).split("\r\n");
    lines[1] = row("GLOBAL", "", "", "APP_MAJOR", QString::number(v.Major));
    lines[2] = row("GLOBAL", "", "", "APP_MINOR", QString::number(v.Minor));
    lines[3] = row("GLOBAL", "", "", "APP_REVISION", QString::number(v.Revision));
    return lines.join("\r\n").toLatin1();
}

} // namespace

TEST(JobSave, ExampleRowsStandWhereTheFormatPutsThem)
{
    ScopedLocale loc('.');
    Harness h;
    buildExample(h);
    const QStringList rows = modJobs::JobRows(h.state);
    const platform::AppVersion v = platform::AppInfo::version();
    // Row numbers count from 1, the header being row 1.
    auto at = [&](int n) { return rows.at(n - 1); };
    EXPECT_EQ(at(1), R"("CONTROL_TYPE","CONTROL_NUM","UNIT_NUM","CONTROL_MEMBER","VALUE")");
    EXPECT_EQ(at(2), row("GLOBAL", "", "", "APP_MAJOR", QString::number(v.Major)));
    EXPECT_EQ(at(4), row("GLOBAL", "", "", "APP_REVISION", QString::number(v.Revision)));
    EXPECT_EQ(at(5), row("GLOBAL", "", "", "FILENAME", "C:\\Mail\\members.txt"));
    EXPECT_EQ(at(6), row("GLOBAL", "", "", "HEADER_ROW", "True"));
    EXPECT_EQ(at(7), row("GLOBAL", "", "", "SCALEMODE", "5"));
    EXPECT_EQ(at(8), R"("GLOBAL","","","ENVELOPE_WIDTH","9.5")");
    EXPECT_EQ(at(9), row("GLOBAL", "", "", "ENVELOPE_HEIGHT", "4.125"));
    EXPECT_EQ(at(17), row("TEXTBOX", "0", "-1", "TYPE", "0"));
    EXPECT_EQ(at(20), row("TEXTBOX", "0", "-1", "HEIGHT", "1.25"));
    EXPECT_EQ(at(24), row("TEXTBOX", "0", "-1", "ACTIVE", "True"));
    EXPECT_EQ(at(25), row("TEXTBOX", "0", "-1", "NUMUNITS", "1"));
    EXPECT_EQ(at(26), row("TEXTBOX", "0", "0", "FONTBOLD", "False"));
    EXPECT_EQ(at(28), row("TEXTBOX", "0", "0", "FONTNAME", "Arial"));
    EXPECT_EQ(at(29), row("TEXTBOX", "0", "0", "FONTSIZE", "10"));
    EXPECT_EQ(at(34), row("TEXTBOX", "0", "0", "TEXT", "<<Name>>"));
    EXPECT_EQ(at(35), row("TEXTBOX", "0", "0", "TYPE", "1"));
    EXPECT_EQ(at(44), row("TEXTBOX", "0", "1", "TEXT", "\r\n"));
    EXPECT_EQ(at(45), row("TEXTBOX", "0", "1", "TYPE", "2"));
    EXPECT_EQ(at(46), row("TEXTBOX", "1", "-1", "TYPE", "0"));
    // 342 fixed rows and ten per unit; no SCHEMA rows for a design without a text layout.
    EXPECT_EQ(rows.size(), 342 + 20);
}

TEST(JobSave, GoldenExampleFile)
{
    ScopedLocale loc('.');
    Harness h;
    buildExample(h);
    const QString file = h.path("example.mvl");
    ASSERT_TRUE(modJobs::SaveJob(h.state, file));
    const QByteArray bytes = testsupport::readAll(file);
    const QByteArray golden = testsupport::readAll(goldenPath("example.mvl"));
    ASSERT_FALSE(golden.isEmpty()) << "missing fixture tests/data/jobs/example.mvl";
    EXPECT_EQ(bytes, withCurrentVersion(golden));
    // Row 44 takes two physical lines: the value's opening quote ends the first, its closing quote
    // stands alone on the second.
    EXPECT_TRUE(bytes.contains("\"TEXTBOX\",\"0\",\"1\",\"TEXT\",\"\r\n\"\r\n\"TEXTBOX\",\"0\",\"1\",\"TYPE\",\"2\"\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

TEST(JobSave, SemicolonLocaleGoldenFile)
{
    ScopedLocale loc(',');
    Harness h;
    buildExample(h);
    const QString file = h.path("example-semicolon.mvl");
    ASSERT_TRUE(modJobs::SaveJob(h.state, file));
    const QByteArray golden = testsupport::readAll(goldenPath("example-semicolon.mvl"));
    ASSERT_FALSE(golden.isEmpty()) << "missing fixture tests/data/jobs/example-semicolon.mvl";
    QByteArray expected = withCurrentVersion(golden);
    expected.replace("\",\"", "\";\""); // the version rows were put back with ","
    EXPECT_EQ(testsupport::readAll(file), expected);
    EXPECT_TRUE(expected.contains("\"GLOBAL\";\"\";\"\";\"ENVELOPE_WIDTH\";\"9,5\"\r\n"));
}

TEST(JobSave, FullDesignRoundTripGivesIdenticalBytes)
{
    for (QChar dec : {QChar('.'), QChar(',')}) {
        ScopedLocale loc(dec);
        Harness first;
        fillFullDesign(first);
        const QString a = first.path("a.mvl");
        ASSERT_TRUE(modJobs::SaveJob(first.state, a));

        Harness second;
        second.printing.printers = true; // the paper settings are read back only with a printer
        ASSERT_TRUE(second.load(a)) << second.messages().join(" | ").toStdString();
        const QString b = second.path("b.mvl");
        ASSERT_TRUE(modJobs::SaveJob(second.state, b));
        EXPECT_EQ(physicalLines(testsupport::readAll(a)), physicalLines(testsupport::readAll(b)))
            << "decimal mark " << QString(dec).toStdString();
        EXPECT_EQ(testsupport::readAll(a), testsupport::readAll(b));

        // Saving twice without changes gives identical files.
        ASSERT_TRUE(modJobs::SaveJob(second.state, b));
        EXPECT_EQ(testsupport::readAll(a), testsupport::readAll(b));
    }
}

TEST(JobSave, FullDesignRowCountsAndSchemaRows)
{
    ScopedLocale loc('.');
    Harness h;
    fillFullDesign(h);
    const QStringList rows = modJobs::JobRows(h.state);
    // 342 fixed, five units of ten rows, three SCHEMA rows and three widths.
    EXPECT_EQ(rows.size(), 342 + 50 + 3 + 3);
    const QStringList tail = rows.mid(rows.size() - 6);
    EXPECT_EQ(tail, QStringList({row("SCHEMA", "", "-1", "DELIMITTYPE", "2"), row("SCHEMA", "", "-1", "DELIMITER", ""),
                                 row("SCHEMA", "", "-1", "NUMCOLUMNS", "0"), row("SCHEMA", "", "0", "COLWIDTH", "10"),
                                 row("SCHEMA", "", "1", "COLWIDTH", "25"), row("SCHEMA", "", "2", "COLWIDTH", "5")}));

    h.state.SchemaRecord.DELIMITTYPE = 4; // CSV: the three rows, no widths
    EXPECT_EQ(modJobs::JobRows(h.state).size(), 342 + 50 + 3);
    h.state.SchemaRecord.DELIMITTYPE = 0;
    EXPECT_EQ(modJobs::JobRows(h.state).size(), 342 + 50);
}

TEST(JobSave, EmptyBoxesAndPrinterWithoutQuality)
{
    ScopedLocale loc('.');
    Harness h;
    // Box 0 has no unit list; box 1 holds one empty unit.
    h.state.TextBoxes[1].Units = std::vector<TextUnit>{TextUnit{}};
    FakeJobPrinter printer;
    printer.quality.reset();
    const QStringList rows = modJobs::JobRows(h.state, {&printer});
    EXPECT_EQ(rows.size(), 341 + 10);
    EXPECT_TRUE(rows.contains(row("TEXTBOX", "0", "-1", "NUMUNITS", "-1")));
    EXPECT_TRUE(rows.contains(row("TEXTBOX", "1", "-1", "NUMUNITS", "0")));
    EXPECT_TRUE(rows.contains(row("TEXTBOX", "1", "0", "TEXT", "")));
    EXPECT_TRUE(rows.contains(row("GLOBAL", "", "", "PRINTER_NAME", "Office Laser")));
    EXPECT_FALSE(rows.filter("PRINT_QUALITY").size());
    // No object shown: every ACTIVE row says False.
    EXPECT_EQ(rows.filter("\"ACTIVE\",\"True\"").size(), 0);
    EXPECT_EQ(rows.filter("\"ACTIVE\",\"False\"").size(), 12 + 5 + 5 + 3 + 5 + 1 + 1);
}

namespace {
// A design window whose geometry cannot be read after a number of reads, like a control that fails.
class FailingDesignWindow : public fakes::FakeDesignWindow {
public:
    mutable int reads = 0;
    int failAfter = 1000000;
    ObjectRect geometry(ControlKind kind, int index) const override
    {
        if (++reads > failAfter) throw VbError(VbErr::InvalidPropertyValue, "Invalid property value");
        return FakeDesignWindow::geometry(kind, index);
    }
};
} // namespace

TEST(JobSave, FailedSaveKeepsTheOldFileAndReports)
{
    ScopedLocale loc('.');
    Harness h;
    FailingDesignWindow failing;
    h.state.designWindow = &failing;
    const QString file = h.path("keep.mvl");
    ASSERT_TRUE(testsupport::writeAll(file, "old job"));

    failing.failAfter = 20; // part-way through the text boxes
    EXPECT_FALSE(modJobs::SaveJob(h.state, file));
    EXPECT_EQ(testsupport::readAll(file), "old job");
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_TRUE(h.dialogs.messages[0].text.endsWith("MRV:2008"));
    EXPECT_EQ(QDir(h.dir.path()).entryList(QDir::Files), QStringList{"keep.mvl"}); // no temporary left

    // A folder that does not exist: reported naming the file, nothing written.
    failing.failAfter = 1000000;
    EXPECT_FALSE(modJobs::SaveJob(h.state, h.path("no/such/folder/x.mvl")));
    EXPECT_EQ(h.dialogs.messages.size(), 2u);
    EXPECT_TRUE(h.dialogs.messages[1].text.contains(h.path("no/such/folder/x.mvl"))) // which file, said
        << h.dialogs.messages[1].text.toStdString();

    failing.failAfter = 1000000;
    EXPECT_TRUE(modJobs::SaveJob(h.state, file));
    EXPECT_TRUE(testsupport::readAll(file).startsWith("\"CONTROL_TYPE\""));
}

TEST(JobSave, GoldenJobsOpenAndSaveBackInTheReadersLocale)
{
    // Each golden job opened under either locale gives the example's design, and saving it gives the
    // golden file of the locale in force.
    struct Case {
        const char* file;
        QChar decimal;
        const char* expected;
    } cases[] = {{"example.mvl", '.', "example.mvl"},
                 {"example-semicolon.mvl", ',', "example-semicolon.mvl"},
                 {"example-semicolon.mvl", '.', "example.mvl"},
                 {"example.mvl", ',', "example-semicolon.mvl"}};
    for (const Case& c : cases) {
        ScopedLocale loc(c.decimal);
        Harness h;
        ASSERT_TRUE(h.load(goldenPath(c.file))) << c.file;
        // The example's data file is on the machine that wrote it: the warning names it.
        ASSERT_EQ(h.dialogs.messages.size(), 1u) << c.file;
        EXPECT_TRUE(h.dialogs.messages[0].text.endsWith("C:\\Mail\\members.txt"));
        EXPECT_EQ(h.state.EnvelopeWidth, 9.5);
        EXPECT_EQ(h.state.EnvelopeHeight, 4.125);
        EXPECT_TRUE(h.design.isObjectVisible(ControlKind::rtBox, 0));
        ASSERT_TRUE(h.state.TextBoxes[0].Units.has_value());
        ASSERT_EQ(h.state.TextBoxes[0].Units->size(), 2u);
        EXPECT_EQ(h.state.TextBoxes[0].Units->at(0).TEXT, "<<Name>>");
        EXPECT_EQ(h.state.TextBoxes[0].Units->at(1).TEXT, "\r\n");

        const QString saved = h.path("again.mvl");
        ASSERT_TRUE(modJobs::SaveJob(h.state, saved));
        QByteArray expected = withCurrentVersion(testsupport::readAll(goldenPath(c.expected)));
        // A job without an indicia language opens with "EN", which the next save writes.
        expected.replace("\"INDICIA\",\"\",\"\",\"LANGUAGE\",\"\"", "\"INDICIA\",\"\",\"\",\"LANGUAGE\",\"EN\"");
        expected.replace("\"INDICIA\";\"\";\"\";\"LANGUAGE\";\"\"", "\"INDICIA\";\"\";\"\";\"LANGUAGE\";\"EN\"");
        if (c.decimal == ',') expected.replace("\",\"", "\";\""); // the version rows were put back with ","
        EXPECT_EQ(testsupport::readAll(saved), expected) << c.file << " under " << QString(c.decimal).toStdString();
    }
}

// A Polish, a Greek and a Western name: the job goes to UTF-8 with its mark and reads back whole, where
// Windows-1252 would have turned the first two into question marks.
TEST(JobSave, TextOutsideWindows1252IsWrittenInUtf8AndReadsBack)
{
    ScopedLocale loc('.');
    Harness first;
    fillFullDesign(first);
    const QString ansiJob = first.path("ansi.mvl");
    ASSERT_TRUE(modJobs::SaveJob(first.state, ansiJob));
    EXPECT_TRUE(testsupport::readAll(ansiJob).startsWith("\"CONTROL_TYPE\"")); // no mark while all fits

    addUnit(first.state, 5, QString::fromUtf8("\xC5\x81\xC3\xB3\x64\xC5\xBA"), 0, "Arial", 10); // Łódź
    first.state.PermitRecord.CITYSTATE = QString::fromUtf8("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"); // Αθήνα
    first.state.RotateTexts[1].TEXT = QString::fromUtf8("Zo\xC3\xAB");                                  // Zoë
    const QString job = first.path("names.mvl");
    ASSERT_TRUE(modJobs::SaveJob(first.state, job));
    const QByteArray bytes = testsupport::readAll(job);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\"CONTROL_TYPE\""));
    EXPECT_FALSE(bytes.contains('?'));

    Harness second;
    second.printing.printers = true;
    ASSERT_TRUE(second.load(job)) << second.messages().join(" | ").toStdString();
    ASSERT_TRUE(second.state.TextBoxes[5].Units);
    EXPECT_EQ(second.state.TextBoxes[5].Units->at(0).TEXT, first.state.TextBoxes[5].Units->at(0).TEXT);
    EXPECT_EQ(second.state.PermitRecord.CITYSTATE, first.state.PermitRecord.CITYSTATE);
    EXPECT_EQ(second.state.RotateTexts[1].TEXT, first.state.RotateTexts[1].TEXT);
    EXPECT_EQ(second.state.TextBoxes[3].Units->at(0).TEXT, QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC"));
    // Saved again, the job is the same bytes.
    const QString again = second.path("again.mvl");
    ASSERT_TRUE(modJobs::SaveJob(second.state, again));
    EXPECT_EQ(testsupport::readAll(again), bytes);
}

// The design window hands graphic text back with LF line ends; the job holds CR LF, as every other
// text line of a job does.
TEST(JobSave, GraphicTextLinesAreWrittenWithCrLf)
{
    ScopedLocale loc('.');
    const std::pair<QString, QString> cases[] = {
        {"one\ntwo", "one\r\ntwo"},
        {"one\r\ntwo", "one\r\ntwo"},
        {"one\n\ntwo\n", "one\r\n\r\ntwo\r\n"},
        {"single", "single"},
    };
    for (const auto& [shown, written] : cases) {
        Harness h;
        GraphicTextProps gt = h.design.graphicText(1);
        gt.Text = shown;
        h.design.setGraphicText(1, gt);
        const QStringList rows = modJobs::JobRows(h.state);
        EXPECT_TRUE(rows.contains(row("GRAPHICTEXT", "1", "", "TEXT", written))) << written.toStdString();
    }
}

// A job the user may write, in a folder where no new file may be made (a shared folder holding the
// office's jobs): the save writes the job itself, and a job that cannot be written keeps its bytes.
TEST(JobSave, WritableJobInAFolderThatTakesNoNewFile)
{
    const testsupport::UnprivilegedRun run = testsupport::rerunUnprivileged(
        QStringLiteral("JobSave.WritableJobInAFolderThatTakesNoNewFile"));
    if (run.asRoot) {
        if (!run.started) GTEST_SKIP() << "SKIPPED: " << run.why.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
        return;
    }
    ScopedLocale loc('.');
    Harness h;
    fillFullDesign(h);
    const QString folder = h.path("shared");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString job = folder + "/office.mvl";
    const QString locked = folder + "/locked.mvl";
    ASSERT_TRUE(testsupport::writeAll(job, "old job"));
    ASSERT_TRUE(testsupport::writeAll(locked, "old locked job"));
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    EXPECT_TRUE(modJobs::SaveJob(h.state, job)) << h.messages().join(" | ").toStdString();
    EXPECT_EQ(testsupport::readAll(job), vb::toCp1252(modJobs::JobRows(h.state).join("\r\n") + "\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2); // no temporary file left behind
    EXPECT_TRUE(QDir(platform::AppInfo::dataFolder()).entryList({"*.bak"}, QDir::Files).isEmpty());

    h.dialogs.messages.clear();
    EXPECT_FALSE(modJobs::SaveJob(h.state, locked));
    EXPECT_EQ(testsupport::readAll(locked), "old locked job");
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_TRUE(h.dialogs.messages[0].text.contains(locked)) << h.dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(h.dialogs.messages[0].text.endsWith("MRV:2008"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The example job opened from a disk that has since filled up and saved again: the save fails, the job
// keeps every byte, and the message names the job and why.
TEST(JobSave, AFullDiskKeepsTheOldJobAndSaysSoNamingIt)
{
    QString why;
    const auto disks = testsupport::FullDisk::all(&why);
    if (disks.empty()) GTEST_SKIP() << "SKIPPED: no way to fill a disk here: " << why.toStdString();
    const QByteArray example = testsupport::readAll(goldenPath("example.mvl"));
    ASSERT_GT(example.size(), 8192) << "the example job is larger than the room left";
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk->name());
        ScopedLocale loc('.');
        Harness h;
        const QString job = disk->path("example.mvl");
        ASSERT_TRUE(testsupport::writeAll(job, example));
        ASSERT_TRUE(h.load(job)) << h.messages().join(" | ").toStdString();
        h.dialogs.messages.clear();

        const QString answer = disk->run(4096, [&] {
            const bool saved = modJobs::SaveJob(h.state, job);
            return QString(saved ? "saved" : "not saved") + " | " + h.messages().join(" | ");
        });
        EXPECT_EQ(answer.toStdString(),
                  ("not saved | Error :70\r\n" + disk->reason() + ": " + job + "\r\nMRV:2008").toStdString());
        EXPECT_EQ(testsupport::readAll(job), example);
        EXPECT_EQ(QDir(disk->folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"example.mvl"});
    }
}
