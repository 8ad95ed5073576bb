// Opening jobs: the loaders' edge cases, the reconnection of the merge data, and failed opens.
#include "JobTestSupport.h"
#include "document/JobFile.h"
#include "foundation/VbCompat.h"
#include "foundation/modMorvelantSettings.h"

#include <QFileInfo>
#include <array>
#include <gtest/gtest.h>

using namespace jobtest;

namespace {

using Row = std::array<const char*, 5>;

// A job file from rows of five fields, with the header row.
QByteArray job(std::initializer_list<Row> rows, const QString& sep = ",")
{
    QString text = jobfile::HeaderRow(sep) + "\r\n";
    for (const auto& r : rows)
        text += jobfile::FormatJobRow(r[0], r[1], r[2], r[3], QString::fromUtf8(r[4]), sep) + "\r\n";
    // The bytes carry no UTF-8 mark, and the reader takes such a file as Windows-1252, so the text
    // has to be encoded that way.
    return vb::toCp1252(text);
}

QString joined(const QStringList& l) { return l.join(" | "); }

} // namespace

TEST(JobLoad, NoGlobalRowsKeepsTheStoredUnitAndHeaderRowTrue)
{
    ScopedLocale loc('.');
    Harness h;
    // With no GLOBAL rows the unit can come from the stored setting alone, and the envelope size
    // from the values already in the state.
    Settings(h.state.registry).SaveUnits("CENTIMETERS");
    h.state.EnvelopeWidth = 24.13;
    h.state.EnvelopeHeight = 10.4775;
    // The opposite of the expected result, so that the true checked below must have been set by
    // the load.
    h.state.DocumentState.HeaderRow = false;
    ASSERT_TRUE(h.loadBytes(job({{"PERMIT", "", "", "PAID", "x"}})));
    EXPECT_TRUE(h.state.DocumentState.HeaderRow);
    EXPECT_EQ(h.main.centimeterCount, 1);
    EXPECT_EQ(h.main.inchCount, 0);
    // The paper is 567 units to the centimetre: 567 * 24.13 = 13681.71. Reading 24.13 as inches
    // would give a different width.
    EXPECT_NEAR(h.state.DocumentState.PaperWidth, 567 * 24.13, 1e-3);
    EXPECT_NEAR(h.state.DocumentState.PaperHeight, 567 * 10.4775, 1e-3);
    EXPECT_EQ(h.state.PermitRecord.PAID, "x");
}

TEST(JobLoad, EmptyValuesReadAsEmptyTextAndUnitTextAsBlank)
{
    ScopedLocale loc('.');
    Harness h;
    // NUMUNITS holds the index of the last unit, not the number of units, so 1 announces units 0
    // and 1.
    ASSERT_TRUE(h.loadBytes(job({{"GLOBAL", "", "", "FILENAME", ""},
                                 {"TEXTBOX", "0", "-1", "NUMUNITS", "1"},
                                 {"TEXTBOX", "0", "0", "TEXT", ""},
                                 {"TEXTBOX", "0", "0", "TYPE", "0"},
                                 {"TEXTBOX", "0", "0", "FONTNAME", "Verdana"},
                                 {"TEXTBOX", "0", "0", "FONTSIZE", "14"},
                                 {"TEXTBOX", "0", "1", "TEXT", ","},
                                 {"TEXTBOX", "0", "1", "TYPE", "3"},
                                 {"BARCODE", "1", "", "TEXT", ""},
                                 {"INDICIA", "", "", "LANGUAGE", ""}})));
    EXPECT_EQ(h.state.MergeFileName, "");
    EXPECT_TRUE(h.main.openDBCalls.empty()); // no data file named: none opened, nothing said
    const auto& units = *h.state.TextBoxes[0].Units;
    ASSERT_EQ(units.size(), 2u);
    // An empty unit text turns into one blank, while the empty barcode text and file name below
    // and above stay empty.
    EXPECT_EQ(units[0].TEXT, " ");
    EXPECT_EQ(units[0].FONTNAME, "Verdana");
    // Unit 1 names no font: font name and size start again.
    EXPECT_EQ(units[1].TEXT, ",");
    EXPECT_EQ(units[1].TYPE, 3);
    EXPECT_EQ(units[1].FONTNAME, "Arial");
    EXPECT_EQ(units[1].FONTSIZE, 10);
    EXPECT_EQ(h.state.Barcodes[1].TEXT, "");
    // An empty LANGUAGE does not blank the field: the record ends up with EN.
    EXPECT_EQ(h.state.IndiciaRecord.LANGUAGE, "EN");
    EXPECT_TRUE(h.messages().isEmpty()) << joined(h.messages()).toStdString();
}

// A unit the count names must be in the file with its text and its kind; otherwise the file is damaged
// and is refused, rather than showing a unit built from the rows of the one before it.
TEST(JobLoad, UnitCountsAndUnitsWithoutRows)
{
    ScopedLocale loc('.');
    {
        Harness h;
        // Box 0 has a last index of -1, which means no units and therefore needs no unit rows. Box
        // 1 has a last index of 1 and needs rows for two units.
        ASSERT_TRUE(h.loadBytes(job({{"TEXTBOX", "0", "-1", "NUMUNITS", "-1"},
                                     {"TEXTBOX", "1", "-1", "NUMUNITS", "1"},
                                     {"TEXTBOX", "1", "0", "TEXT", "<<City>>"},
                                     {"TEXTBOX", "1", "0", "TYPE", "1"},
                                     {"TEXTBOX", "1", "1", "TEXT", "end"},
                                     {"TEXTBOX", "1", "1", "TYPE", "0"}})));
        // The box has no unit list at all, which is not the same as an empty list.
        EXPECT_FALSE(h.state.TextBoxes[0].Units.has_value());
        ASSERT_EQ(h.state.TextBoxes[1].Units->size(), 2u);
        EXPECT_EQ(h.state.TextBoxes[1].Units->at(1).TEXT, "end");
    }
    // Each set breaks one promise of its count: unit 1 is absent, unit 0 has no TEXT, or unit 0
    // has no TYPE. The FONTBOLD row in the second shows that some row for the unit is not enough.
    const std::vector<Row> missing[] = {
        {{"TEXTBOX", "1", "-1", "NUMUNITS", "1"}, {"TEXTBOX", "1", "0", "TEXT", "a"}, {"TEXTBOX", "1", "0", "TYPE", "0"}},
        {{"TEXTBOX", "1", "-1", "NUMUNITS", "0"}, {"TEXTBOX", "1", "0", "FONTBOLD", "True"}, {"TEXTBOX", "1", "0", "TYPE", "0"}},
        {{"TEXTBOX", "1", "-1", "NUMUNITS", "0"}, {"TEXTBOX", "1", "0", "TEXT", "a"}},
    };
    for (const auto& rows : missing) {
        Harness h;
        QString text = jobfile::HeaderRow(",") + "\r\n";
        for (const auto& r : rows) text += jobfile::FormatJobRow(r[0], r[1], r[2], r[3], r[4], ",") + "\r\n";
        EXPECT_FALSE(h.loadBytes(text.toLatin1()));
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_TRUE(h.dialogs.messages[0].text.startsWith("This job file is damaged")) << h.dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(h.dialogs.messages[0].text.endsWith("Line 2")); // the count that promised the unit
        EXPECT_FALSE(h.state.TextBoxes[1].Units.has_value());
    }
}

TEST(JobLoad, SchemaRowsWriteTheLayoutAndStayInTheRecord)
{
    ScopedLocale loc('.');
    Harness h;
    const QString data = h.path("fixed.txt");
    ASSERT_TRUE(testsupport::writeAll(data, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYabcde\r\n"));
    // Twelve columns written out of order: the widths follow the column numbers, 10 and 11 last.
    std::vector<std::array<QString, 5>> rows = {{"GLOBAL", "", "", "FILENAME", data},
                                                {"GLOBAL", "", "", "HEADER_ROW", "False"},
                                                {"SCHEMA", "", "-1", "DELIMITTYPE", "2"},
                                                {"SCHEMA", "", "-1", "DELIMITER", ""},
                                                {"SCHEMA", "", "-1", "NUMCOLUMNS", "0"}};
    // Each width is its column number plus one, so a width in the wrong place shows at once:
    // column 10 must hold 11, and taking the rows in file order would put 11 third.
    for (int c : {0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9})
        rows.push_back({"SCHEMA", "", QString::number(c), "COLWIDTH", QString::number(c + 1)});
    QString text = jobfile::HeaderRow(",") + "\r\n";
    for (const auto& r : rows) text += jobfile::FormatJobRow(r[0], r[1], r[2], r[3], r[4], ",") + "\r\n";
    ASSERT_TRUE(h.loadBytes(text.toLatin1())) << joined(h.messages()).toStdString();

    ASSERT_TRUE(h.state.SchemaRecord.COLWIDTH.has_value());
    std::vector<int16_t> expected;
    for (int c = 0; c < 12; ++c) expected.push_back(int16_t(c + 1));
    // The array in the record has one more element, a zero, after the twelve widths.
    expected.push_back(0);
    EXPECT_EQ(*h.state.SchemaRecord.COLWIDTH, expected);
    EXPECT_EQ(h.state.SchemaRecord.DELIMITTYPE, 2);
    const QString ini = QString::fromLatin1(testsupport::readAll(h.path("schema.ini")));
    EXPECT_TRUE(ini.contains("[fixed.txt]")) << ini.toStdString();
    // Columns count from 0 in the job and from 1 in schema.ini, so job column 11 with width 12 is
    // Col12.
    EXPECT_TRUE(ini.contains("Col12=F12 Text Width 12")) << ini.toStdString();
    ASSERT_EQ(h.main.openDBCalls.size(), 1u);
    EXPECT_EQ(h.main.openDBCalls[0].first, data);
    // The second value handed to openDB is the header flag, here False from the HEADER_ROW row.
    EXPECT_FALSE(h.main.openDBCalls[0].second);

    // Saved again, the job keeps its SCHEMA rows and widths.
    const QStringList saved = modJobs::JobRows(h.state);
    // Twelve rows, not thirteen: the zero that closes the array is not written as a width.
    EXPECT_EQ(saved.filter("\"COLWIDTH\"").size(), 12);
    EXPECT_TRUE(saved.contains(jobfile::FormatJobRow("SCHEMA", "", "-1", "DELIMITTYPE", "2", ",")));
}

TEST(JobLoad, SchemaTypesZeroAbsentAndDelimited)
{
    ScopedLocale loc('.');
    struct Case {
        const char* type; // nullptr: no DELIMITTYPE row
        bool dataPresent;
        bool sectionWritten;
        int16_t recordType;
    } cases[] = {{"0", true, false, 0},   {nullptr, true, false, 0}, {"3", true, true, 3}, {"1", true, true, 1},
                 {"4", true, true, 4},    {"7", true, false, 7},      // an unknown type without widths
                 {"3", false, false, 3}}; // the data file is gone: no section anywhere, the rows are kept
    for (const Case& c : cases) {
        // Each case gets a new folder, so a schema.ini left by the case before cannot be taken for
        // one written by this load.
        Harness h;
        const QString data = h.path("d.txt");
        if (c.dataPresent) testsupport::writeAll(data, "a|b\r\n1|2\r\n");
        // Row holds plain character pointers, so the path, which is known at run time only, is put
        // into the finished bytes afterwards. The empty FILENAME value marks the place.
        std::initializer_list<Row> withType = {{"GLOBAL", "", "", "FILENAME", ""},
                                               {"SCHEMA", "", "-1", "DELIMITTYPE", c.type ? c.type : ""},
                                               {"SCHEMA", "", "-1", "DELIMITER", "|"}};
        QByteArray bytes = job(withType);
        bytes.replace("\"FILENAME\",\"\"", ("\"FILENAME\",\"" + data + "\"").toLatin1());
        // An empty DELIMITTYPE would still be a row. The case without a type needs the whole line
        // gone, including its line end.
        if (!c.type) bytes.replace("\"SCHEMA\",\"\",\"-1\",\"DELIMITTYPE\",\"\"\r\n", "");
        ASSERT_TRUE(h.loadBytes(bytes));
        const std::string label = std::string(c.type ? c.type : "none") + (c.dataPresent ? "" : " without data");
        EXPECT_EQ(QFileInfo::exists(h.path("schema.ini")), c.sectionWritten) << label;
        EXPECT_FALSE(QFileInfo::exists("schema.ini")) << label; // never in the working folder
        // The record keeps the type even where no section is written: 7 is unknown and comes
        // without widths, and the last case has type 3 but no data file to describe.
        EXPECT_EQ(h.state.SchemaRecord.DELIMITTYPE, c.recordType) << label;
        if (c.recordType == 3) EXPECT_EQ(h.state.SchemaRecord.DELIMITER, "|");
        // Only the missing data file is reported, once.
        EXPECT_EQ(h.dialogs.messages.size(), c.dataPresent ? 0u : 1u) << joined(h.messages()).toStdString();
    }
}

TEST(JobLoad, WidthsUnderAnUnknownTypeAreReadAsFixedLengthAndKept)
{
    ScopedLocale loc('.');
    Harness h;
    const QString data = h.path("f.txt");
    ASSERT_TRUE(testsupport::writeAll(data, "abcdxyzuvw\r\n"));
    // The width of column 1 stands before that of column 0, so the result also depends on sorting.
    // The 4 and 6 add up to the ten characters of the data line.
    QByteArray bytes = job({{"GLOBAL", "", "", "FILENAME", "DATA"},
                            {"SCHEMA", "", "-1", "DELIMITTYPE", "9"},
                            {"SCHEMA", "", "1", "COLWIDTH", "6"},
                            {"SCHEMA", "", "0", "COLWIDTH", "4"}});
    bytes.replace("DATA", data.toLatin1());
    ASSERT_TRUE(h.loadBytes(bytes)) << joined(h.messages()).toStdString();
    // The widths decide here: type 9 is unknown, but since columns have widths it becomes 2.
    // Without widths an unknown type is left as it is, like the 7 in the test before.
    EXPECT_EQ(h.state.SchemaRecord.DELIMITTYPE, 2);
    EXPECT_EQ(*h.state.SchemaRecord.COLWIDTH, (std::vector<int16_t>{4, 6, 0}));
    EXPECT_TRUE(testsupport::readAll(h.path("schema.ini")).contains("Col2=F2 Text Width 6"));
    // Saved again, the widths are still there.
    EXPECT_EQ(modJobs::JobRows(h.state).filter("\"COLWIDTH\"").size(), 2);
}

TEST(JobLoad, LabelFormatJobKeepsTheLabelFileAndConvertsAgain)
{
    ScopedLocale loc('.');
    Harness h;
    const QString labels = h.path("labels.txt");
    ASSERT_TRUE(testsupport::writeAll(labels, "Al Smith\r\n1 Main St\r\n\r\nBo Jones\r\n2 Oak Ave\r\n"));
    // The real openDB names the file it opened as the merge file.
    h.main.onOpenDB = [&](QString& path, bool&) {
        h.state.MergeFileName = path;
        return true;
    };
    QByteArray bytes = job({{"GLOBAL", "", "", "FILENAME", "LABELS"},
                            {"GLOBAL", "", "", "HEADER_ROW", "False"},
                            {"SCHEMA", "", "-1", "DELIMITTYPE", "5"},
                            {"SCHEMA", "", "-1", "DELIMITER", ""},
                            {"SCHEMA", "", "-1", "NUMCOLUMNS", "0"}});
    bytes.replace("LABELS", labels.toLatin1());
    ASSERT_TRUE(h.loadBytes(bytes)) << joined(h.messages()).toStdString();
    // The load turns the labels into a database and records its path apart from the merge file
    // name. The two must not be mixed up: one is opened, the other is saved.
    const QString firstDatabase = h.state.LabelDatabasePath;
    ASSERT_FALSE(firstDatabase.isEmpty()) << joined(h.messages()).toStdString();
    EXPECT_TRUE(QFileInfo::exists(firstDatabase));
    // The merge source is the converted database; the job goes on naming the label file.
    ASSERT_EQ(h.main.openDBCalls.size(), 1u);
    EXPECT_EQ(h.main.openDBCalls[0].first, firstDatabase);
    EXPECT_EQ(h.state.MergeFileName, labels);

    const QString saved = h.path("saved.mvl");
    ASSERT_TRUE(modJobs::SaveJob(h.state, saved));
    const QStringList rows = physicalLines(testsupport::readAll(saved));
    // Had the job been saved with the path of the database, the next open would depend on a
    // converted file and miss later changes to the labels.
    EXPECT_TRUE(rows.contains(jobfile::FormatJobRow("GLOBAL", "", "", "FILENAME", labels, ",")));
    EXPECT_TRUE(rows.contains(jobfile::FormatJobRow("SCHEMA", "", "-1", "DELIMITTYPE", "5", ",")));

    // A second harness has no memory of the first conversion, so the saved rows alone must be
    // enough to convert the labels again.
    Harness again;
    again.main.onOpenDB = [&](QString& path, bool&) {
        again.state.MergeFileName = path;
        return true;
    };
    ASSERT_TRUE(again.load(saved));
    ASSERT_EQ(again.main.openDBCalls.size(), 1u);
    EXPECT_NE(again.main.openDBCalls[0].first, labels); // converted again, not opened as plain text
    EXPECT_EQ(again.main.openDBCalls[0].first, again.state.LabelDatabasePath);
    EXPECT_EQ(again.state.MergeFileName, labels);
    // Both loads left a database file behind, so the test removes both.
    for (const QString& db : {firstDatabase, again.state.LabelDatabasePath}) QFile::remove(db);
}

TEST(JobLoad, PathsWithWindowsSeparatorsAreFound)
{
    ScopedLocale loc('.');
    Harness h;
    // The definition file is read only when a printer is installed, so without this the last check
    // would fail for a reason that has nothing to do with separators.
    h.printing.printers = true;
    QDir(h.dir.path()).mkpath("pics");
    const QString picture = h.path("pics/logo.png");
    const QString data = h.path("members.csv");
    const QString def = h.path("generic.def");
    for (const QString& f : {picture, data, def}) ASSERT_TRUE(testsupport::writeAll(f, "x"));
    // The path is taken by value, so the replacement changes a copy and the original stays usable
    // in the checks.
    auto windows = [](QString p) { return p.replace('/', '\\'); };
    QString text = jobfile::HeaderRow(",") + "\r\n";
    text += jobfile::FormatJobRow("GLOBAL", "", "", "FILENAME", windows(data), ",") + "\r\n";
    text += jobfile::FormatJobRow("GLOBAL", "", "", "PRINTER_DEF_FILE", windows(def), ",") + "\r\n";
    text += jobfile::FormatJobRow("GRAPHIC", "0", "", "FILENAME", windows(picture), ",") + "\r\n";
    ASSERT_TRUE(h.loadBytes(text.toLatin1()));
    EXPECT_TRUE(h.dialogs.messages.empty()) << joined(h.messages()).toStdString();
    // The path that is opened and the name that is kept differ: the design gets the form with
    // forward slashes, while the state goes on holding the one with backslashes.
    EXPECT_EQ(h.design.pictures[0], picture);
    EXPECT_EQ(h.state.GraphicFiles[0], windows(picture)); // the job keeps naming it as it was written
    ASSERT_EQ(h.main.openDBCalls.size(), 1u);
    EXPECT_EQ(h.main.openDBCalls[0].first, data);
    EXPECT_EQ(h.printing.defFilesRead, QStringList{def});
}

TEST(JobLoad, UnreadablePictureIsReportedAndTheOthersStillLoad)
{
    ScopedLocale loc('.');
    Harness h;
    const QString bad = h.path("logo.wmf");
    const QString good = h.path("seal.png");
    for (const QString& f : {bad, good}) ASSERT_TRUE(testsupport::writeAll(f, "x"));
    // The file exists, so the search for it succeeds and the failure comes from loading the
    // picture. A missing file takes another path, with another message.
    h.design.unloadablePictures << bad;
    QString text = jobfile::HeaderRow(",") + "\r\n";
    text += jobfile::FormatJobRow("GRAPHIC", "0", "", "FILENAME", bad, ",") + "\r\n";
    text += jobfile::FormatJobRow("GRAPHIC", "0", "", "ACTIVE", "True", ",") + "\r\n";
    text += jobfile::FormatJobRow("GRAPHIC", "1", "", "FILENAME", good, ",") + "\r\n";
    text += jobfile::FormatJobRow("GRAPHIC", "1", "", "ACTIVE", "True", ",") + "\r\n";
    ASSERT_TRUE(h.loadBytes(text.toLatin1()));
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_TRUE(h.dialogs.messages[0].text.endsWith("MRV:2703")) << h.dialogs.messages[0].text.toStdString();
    EXPECT_EQ(h.state.GraphicFiles[0], bad); // still named, so a save does not drop it
    EXPECT_FALSE(h.design.hasPicture(0));
    EXPECT_EQ(h.design.pictures[1], good);
    // Graphic 1 comes after the failed one, so this shows that the error ended the loading of one
    // picture and not of the job.
    EXPECT_TRUE(h.design.isObjectVisible(ControlKind::pbGraphic, 1));
}

TEST(JobLoad, IndiciaMailTypes)
{
    ScopedLocale loc('.');
    // A MAILTYPE may be a number or a name. A known number is turned into its name, as 3 into
    // Dimensional Addressed Admail, a name is kept as it is, and the unknown 7 gives no type.
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {{"0", "Addressed Admail"},    {"3", "Dimensional Addressed Admail"},
                 {"4", "Lettermail"},          {"7", ""}, // the emptied design's: no type
                 {"Lettermail", "Lettermail"}, {"Publication Mail", "Publication Mail"}};
    for (const Case& c : cases) {
        Harness h;
        // With a type already set, the empty result for 7 shows that the old one was cleared and
        // not just left alone.
        h.state.IndiciaRecord.MAILTYPE = "before";
        ASSERT_TRUE(h.loadBytes(job({{"INDICIA", "", "", "MAILTYPE", c.value},
                                     {"INDICIA", "", "", "ACTIVE", "True"},
                                     {"INDICIA", "", "", "LEFT", "6.5"}})));
        EXPECT_EQ(h.state.IndiciaRecord.MAILTYPE, c.expected) << c.value;
        EXPECT_EQ(h.state.IndiciaRecord.LANGUAGE, "EN");
        EXPECT_TRUE(h.design.isObjectVisible(ControlKind::pbIndicia, 0));
        EXPECT_EQ(h.design.geometry(ControlKind::pbIndicia, 0).Left, 6.5);
    }
}

TEST(JobLoad, MissingPictureIsReportedAndTheRestStillLoads)
{
    ScopedLocale loc('.');
    Harness h;
    const QString present = h.path("here.png");
    testsupport::writeAll(present, "x");
    QByteArray bytes = job({{"GRAPHIC", "0", "", "FILENAME", "C:\\Pictures\\gone.bmp"},
                            {"GRAPHIC", "0", "", "LEFT", "2.5"},
                            {"GRAPHIC", "0", "", "ACTIVE", "True"},
                            {"GRAPHIC", "1", "", "FILENAME", "PRESENT"},
                            {"GRAPHIC", "1", "", "ACTIVE", "True"},
                            {"GRAPHIC", "2", "", "FILENAME", ""}});
    // The path of the temporary folder is known at run time only, so the word PRESENT holds its
    // place in the rows until here.
    bytes.replace("PRESENT", present.toLatin1());
    ASSERT_TRUE(h.loadBytes(bytes));
    // One message for three graphics: the second is found, and the empty name of the third means
    // no picture, not a missing one.
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].text, "Could not find C:\\Pictures\\gone.bmp");
    EXPECT_EQ(h.dialogs.messages[0].title, "Error");
    EXPECT_EQ(h.dialogs.messages[0].buttonsAndIcon, platform::Msg::OKOnly | platform::Msg::Critical);
    // A picture that is not found loses its name in the state, whereas one that is found but
    // cannot be loaded keeps it.
    EXPECT_EQ(h.state.GraphicFiles[0], "");
    EXPECT_FALSE(h.design.hasPicture(0));
    // Position and visibility come from rows of their own and are applied even though the picture
    // is missing.
    EXPECT_EQ(h.design.geometry(ControlKind::pbGraphic, 0).Left, 2.5);
    EXPECT_TRUE(h.design.isObjectVisible(ControlKind::pbGraphic, 0));
    EXPECT_EQ(h.state.GraphicFiles[1], present);
    EXPECT_EQ(h.design.pictures[1], present);
}

TEST(JobLoad, PrinterSettings)
{
    ScopedLocale loc('.');
    auto rows = job({{"GLOBAL", "", "", "PRINTER_DEF_FILE", "C:\\Prog\\printers\\generic.def"},
                     {"GLOBAL", "", "", "PRINTER_NAME", "Envelope Feeder"},
                     {"GLOBAL", "", "", "PAPER_SIZE", "20"},
                     {"GLOBAL", "", "", "PAPER_ORIENTATION", "2"},
                     {"GLOBAL", "", "", "PAPER_BIN", "4"},
                     {"GLOBAL", "", "", "PRINT_QUALITY", "-3"}});
    {   // No printer installed: the definition file is named but not read; paper fields keep their values.
        Harness h;
        // A value other than the job's 20, so that the check below can tell a kept size from a
        // loaded one.
        h.state.DocumentState.PaperSize = 9;
        FakeJobPrinter printer;
        ASSERT_TRUE(h.loadBytes(rows, {&printer}));
        EXPECT_EQ(h.state.PrinterDefFile, "C:\\Prog\\printers\\generic.def");
        EXPECT_TRUE(h.printing.defFilesRead.isEmpty());
        EXPECT_EQ(h.state.DocumentState.PaperSize, 9);
        // With no printer installed the loader must not touch the printer object at all.
        EXPECT_TRUE(printer.calls.isEmpty());
    }
    {   // The job's printer is installed: chosen, and the paper settings applied.
        Harness h;
        h.printing.printers = true;
        FakeJobPrinter printer;
        ASSERT_TRUE(h.loadBytes(rows, {&printer}));
        EXPECT_EQ(printer.current, "Envelope Feeder");
        EXPECT_EQ(printer.size, 20);
        EXPECT_EQ(printer.orient, 2);
        EXPECT_EQ(printer.bin, 4);
        EXPECT_EQ(printer.quality, -3);
        EXPECT_EQ(h.state.DocumentState.PaperSize, 20);
        EXPECT_EQ(h.state.DocumentState.Orientation, 2);
        EXPECT_EQ(h.state.DocumentState.PaperBin, 4);
        EXPECT_EQ(h.state.DocumentState.PrintQuality, -3);
        EXPECT_EQ(h.printing.defFilesRead, QStringList{"C:\\Prog\\printers\\generic.def"});
    }
    {   // Unknown printer, and a paper size it refuses: the printer and its paper stay, the job's
        // values still go to DocumentState, and the user is told where the job will print.
        Harness h;
        h.printing.printers = true;
        FakeJobPrinter printer;
        // The printer named in the job is not in this list, so the current one has to stay
        // selected.
        printer.names = {"Office Laser"};
        printer.refusedSizes = {20};
        ASSERT_TRUE(h.loadBytes(rows, {&printer}));
        EXPECT_EQ(printer.current, "Office Laser");
        // The refused size leaves the printer at 1 while DocumentState takes the job's 20, so the
        // two may differ after a load.
        EXPECT_EQ(printer.size, 1);
        EXPECT_EQ(h.state.DocumentState.PaperSize, 20);
        EXPECT_EQ(h.state.DocumentState.Orientation, 2);
        // The refusal of one setting does not stop the next: the orientation still reaches the
        // printer.
        EXPECT_EQ(printer.orient, 2);
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_EQ(h.dialogs.messages[0].text,
                  QStringLiteral("The printer \"Envelope Feeder\" is not installed; printing goes to \"Office Laser\"."));
    }
}

namespace {
// The unit commands switch the design window's unit, as the real main window does.
class UnitMainWindow : public fakes::FakeMainWindow {
public:
    // Not owned, and it must be set before a load, because the unit command writes through it
    // without a check.
    fakes::FakeDesignWindow* design = nullptr;
    QStringList designCallsAtSwitch;
    void mnuMillimeter_Click() override
    {
        FakeMainWindow::mnuMillimeter_Click();
        design->scaleMode = 6;
        // A copy of the call list as it stands at the switch. Calls made later do not get into it,
        // which is how the test can tell what was placed before and what after.
        designCallsAtSwitch = design->calls;
    }
};
} // namespace

TEST(JobLoad, ScaleModeSixSwitchesToMillimetresBeforeAnyObjectIsPlaced)
{
    ScopedLocale loc('.');
    Harness h;
    UnitMainWindow main;
    main.design = &h.design;
    h.state.mainWindow = &main;
    // The text box row stands before SCALEMODE, so a loader that placed objects in file order
    // would place the box while the old unit still applied.
    ASSERT_TRUE(h.loadBytes(job({{"TEXTBOX", "0", "-1", "LEFT", "10"},
                                 {"GLOBAL", "", "", "SCALEMODE", "6"},
                                 {"GLOBAL", "", "", "ENVELOPE_WIDTH", "241.3"},
                                 {"PICCLUSTER", "1", "", "TOP", "30"}})));
    EXPECT_EQ(main.millimeterCount, 1);
    EXPECT_EQ(main.designCallsAtSwitch.filter("setGeometry(rtBox").size(), 0);
    // The cluster is the exception: its position has already been set when the unit changes,
    // although its row comes last in the file.
    EXPECT_EQ(main.designCallsAtSwitch.filter("setGeometry(picCluster,1)").size(), 1);
    EXPECT_EQ(h.design.scaleMode, 6);
    EXPECT_EQ(h.design.geometry(ControlKind::rtBox, 0).Left, 10.0);
    // In millimetres the factor is 56.7, a tenth of the one for centimetres, so 241.3 gives the
    // same 13681.71 as 24.13 centimetres.
    EXPECT_NEAR(h.state.DocumentState.PaperWidth, 56.7 * 241.3, 0.01);
}

TEST(JobLoad, JobFromAnotherLocaleOpens)
{
    // Written under ";" with "," decimals, opened under "," with "." decimals, and the other way.
    for (QChar writer : {QChar(','), QChar('.')}) {
        QByteArray bytes;
        {
            // The inner block ends the writer's locale before the reader's is set. The bytes are
            // all that is carried over to the second half.
            ScopedLocale loc(writer);
            Harness w;
            fillFullDesign(w);
            const QString f = w.path("x.mvl");
            ASSERT_TRUE(modJobs::SaveJob(w.state, f));
            bytes = testsupport::readAll(f);
        }
        ScopedLocale loc(writer == ',' ? QChar('.') : QChar(','));
        Harness h;
        ASSERT_TRUE(h.loadBytes(bytes));
        EXPECT_EQ(h.state.EnvelopeWidth, 9.5);
        EXPECT_EQ(h.state.EnvelopeHeight, 4.13);
        EXPECT_EQ(h.state.RotateTexts[4].ANGLE, 45.5f);
        EXPECT_EQ(h.design.permit.FontSize, 8.5);
        EXPECT_EQ(h.design.graphicTexts[2].Font.FontSize, 10.5);
        EXPECT_EQ(h.design.geometry(ControlKind::rtBox, 2).Left, 1.0);
        // The float 0.146 widened to double is not equal to the double 0.146, so the expected
        // value has to go through float as well.
        EXPECT_EQ(h.design.geometry(ControlKind::pbGraphic, 0).Height, double(0.146f));
        // This text holds quotes, a comma and a semicolon, so it would break under either
        // separator if the quoting failed.
        EXPECT_EQ(h.state.TextBoxes[0].Units->at(2).TEXT, "Dear \"friend\", hello; there");
        EXPECT_EQ(h.state.TextBoxes[3].Units->at(0).TEXT, QString::fromUtf8("Café €"));
        EXPECT_TRUE(h.design.isObjectVisible(ControlKind::rtBox, 0));
        EXPECT_TRUE(h.design.isObjectVisible(ControlKind::pBarcode, 0));
        EXPECT_FALSE(h.design.isObjectVisible(ControlKind::pBarcode, 1));
    }
}

TEST(JobLoad, ReconnectsTheDataOrWarns)
{
    ScopedLocale loc('.');
    {
        Harness h;
        const QString data = h.path("members.csv");
        testsupport::writeAll(data, "Name\r\nAl\r\n");
        ASSERT_TRUE(h.loadBytes(vb::toCp1252(jobfile::HeaderRow(",") + "\r\n" +
                                             jobfile::FormatJobRow("GLOBAL", "", "", "FILENAME", data, ",") + "\r\n")));
        ASSERT_EQ(h.main.openDBCalls.size(), 1u);
        // The job has no HEADER_ROW row, so the flag handed to openDB is the default, true.
        EXPECT_EQ(h.main.openDBCalls[0], std::make_pair(data, true));
        EXPECT_TRUE(h.dialogs.messages.empty());
    }
    {
        Harness h;
        ASSERT_TRUE(h.loadBytes(job({{"GLOBAL", "", "", "FILENAME", "C:\\Mail\\moved.txt"}})));
        EXPECT_TRUE(h.main.openDBCalls.empty());
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_EQ(h.dialogs.messages[0].text,
                  "The database associated with this job could not be found\r\nC:\\Mail\\moved.txt");
        EXPECT_EQ(h.dialogs.messages[0].title, "Warning");
        EXPECT_EQ(h.dialogs.messages[0].buttonsAndIcon, platform::Msg::Exclamation);
        // The name is kept although nothing was opened, so the job does not lose track of its data
        // when the file is just away.
        EXPECT_EQ(h.state.MergeFileName, "C:\\Mail\\moved.txt");
    }
}

TEST(JobLoad, SuccessfulOpenMarksTheDocument)
{
    ScopedLocale loc('.');
    Harness h;
    const QString file = h.path("good.mvl");
    testsupport::writeAll(file, job({{"TEXTBOX", "4", "-1", "ACTIVE", "True"}}));
    // The previous job showed box 5; this job has no ACTIVE row for it.
    h.state.TextBoxActive[5] = true;
    ASSERT_TRUE(h.load(file));
    EXPECT_TRUE(h.state.DocumentState.DocumentOpen);
    EXPECT_EQ(h.state.DocumentState.JobFileName, file);
    EXPECT_EQ(h.main.caption, file + " - Morvelant");
    EXPECT_TRUE(h.design.visible);
    EXPECT_TRUE(h.design.isObjectVisible(ControlKind::rtBox, 4));
    EXPECT_FALSE(h.design.isObjectVisible(ControlKind::rtBox, 5));
    EXPECT_EQ(h.design.displayCount, 1);
    // The pointer is changed once for the load and set back once. A second pair would mean that a
    // nested step had reset it too early.
    EXPECT_EQ(h.main.pointerHistory, (std::vector<int>{11, 0}));
    EXPECT_EQ(h.editors.drawPermitCount, 1); // also without PERMIT rows
}

TEST(JobLoad, FailedOpensAreNotReportedAsOpened)
{
    ScopedLocale loc('.');
    {   // Missing file.
        Harness h;
        // A mark to show that a failed open leaves the caption alone.
        h.main.caption = "before";
        const QString missing = h.path("nothere.mvl");
        EXPECT_FALSE(h.load(missing));
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_EQ(h.dialogs.messages[0].text, "File not found\r\n" + missing);
        EXPECT_EQ(h.main.caption, "before");
        EXPECT_FALSE(h.state.DocumentState.DocumentOpen);
        // The design window is shown after a failed open too, and the pointer is back at 0, so the
        // user is not left with a hidden window or a busy pointer.
        EXPECT_TRUE(h.design.visible);
        EXPECT_EQ(h.main.mousePointer, 0);
    }
    {   // Not a job file.
        Harness h;
        EXPECT_FALSE(h.loadBytes("just some text\r\n"));
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_TRUE(h.dialogs.messages[0].text.startsWith("This is not a valid job file.\r\n"));
        EXPECT_EQ(h.dialogs.messages[0].title, "Invalid Selection");
        EXPECT_EQ(h.state.DocumentState.JobFileName, "");
        EXPECT_TRUE(h.design.visible);
    }
}

// One value the loaders cannot take refuses the whole job before anything is changed: the message
// names the file, the line and the value, and the current design stays as it was.
TEST(JobLoad, ABadValueOfAnyKindRefusesTheJobAndChangesNothing)
{
    ScopedLocale loc('.');
    // Each row is well formed and has a known member; just the value is wrong. Some are words
    // where a number or boolean belongs, others are numbers out of range: COLWIDTH is kept as
    // int16_t, which ends at 32767, so 40000 does not fit.
    const Row bad[] = {
        {"GLOBAL", "", "", "HEADER_ROW", "maybe"},
        {"GLOBAL", "", "", "ENVELOPE_WIDTH", "wide"},
        {"GLOBAL", "", "", "SCALEMODE", "99999"},
        {"GLOBAL", "", "", "PRINT_QUALITY", "1e12"},
        {"PICCLUSTER", "2", "", "TOP", "top"},
        {"TEXTBOX", "0", "-1", "HEIGHT", "banana"},
        {"TEXTBOX", "0", "-1", "UPPERCASE", "yes"},
        {"TEXTBOX", "0", "-1", "ACTIVE", "shown"},
        {"TEXTBOX", "0", "0", "FONTBOLD", "heavy"},
        {"TEXTBOX", "0", "0", "FONTSIZE", "1e12"},
        {"GRAPHIC", "1", "", "WIDTH", "wide"},
        {"GRAPHICTEXT", "2", "", "FONTSIZE", "big"},
        {"GRAPHICTEXT", "2", "", "FONTUNDERLINE", "twice"},
        {"BARCODE", "0", "", "TOP", "high"},
        {"BARCODE", "0", "", "CALCHECKDIGIT", "sure"},
        {"ROTATETEXT", "4", "", "FONTSIZE", "70000"},
        {"ROTATETEXT", "4", "", "LEFT", "left"},
        {"PERMIT", "", "", "FONTITALIC", "slanted"},
        {"PERMIT", "", "", "HEIGHT", "tall"},
        {"INDICIA", "", "", "LEFT", "far"},
        {"SCHEMA", "", "0", "COLWIDTH", "40000"},
    };
    for (const Row& r : bad) {
        SCOPED_TRACE(std::string(r[0]) + " " + r[3] + " " + r[4]);
        Harness h;
        h.state.PermitRecord.PAID = "kept";
        h.design.setObjectVisible(ControlKind::rtBox, 3, true);
        h.state.DocumentState.JobFileName = "/jobs/previous.mvl";
        h.main.caption = "/jobs/previous.mvl - Morvelant";
        h.state.MergeFileName = "/data/previous.csv";
        EXPECT_FALSE(h.loadBytes(job({{"PERMIT", "", "", "PAID", "new"}, r})));
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        const QString text = h.dialogs.messages[0].text;
        EXPECT_TRUE(text.contains(h.path("in.mvl"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("Line 3: %1 \"%2\"").arg(r[3], r[4]))) << text.toStdString();
        EXPECT_EQ(h.state.PermitRecord.PAID, "kept");
        EXPECT_TRUE(h.design.isObjectVisible(ControlKind::rtBox, 3));
        EXPECT_EQ(h.state.DocumentState.JobFileName, "/jobs/previous.mvl");
        EXPECT_EQ(h.main.caption, "/jobs/previous.mvl - Morvelant");
        EXPECT_EQ(h.state.MergeFileName, "/data/previous.csv");
        // The unit command has not run either, so the check comes before the unit is chosen.
        EXPECT_EQ(h.main.inchCount, 0);
        EXPECT_TRUE(h.main.openDBCalls.empty());
        EXPECT_TRUE(h.design.visible);
        EXPECT_EQ(h.main.mousePointer, 0);
    }
}

// A job cut short, at every row end and inside rows: either it opens as exactly the design its complete
// rows describe, or it is refused as damaged, naming the file, and the current design stays.
TEST(JobLoad, AJobCutShortOpensAsItsCompleteRowsOrIsRefused)
{
    ScopedLocale loc('.');
    Harness full;
    fillFullDesign(full);
    const QString whole = full.path("whole.mvl");
    ASSERT_TRUE(modJobs::SaveJob(full.state, whole));
    const QByteArray bytes = testsupport::readAll(whole);

    std::vector<qsizetype> cuts;
    // The search goes on from i + 1, so it finds each CR LF in turn, including any that is part of
    // a quoted value.
    for (qsizetype i = bytes.indexOf("\r\n"); i >= 0; i = bytes.indexOf("\r\n", i + 1)) {
        cuts.push_back(i + 2); // at a line end
        // The three extra cuts count towards the size as well. They are first added at the ninth
        // line end, which makes 12 entries, and then at every sixth one after that, at sizes 18,
        // 27 and so on.
        if (cuts.size() % 9 == 0) {
            // With i at the CR, the closing quote is at i - 1, so this cut drops the quote and the
            // two characters before it.
            cuts.push_back(i - 3); // inside the value
            cuts.push_back(i + 1); // between CR and LF
            cuts.push_back(i);     // after the closing quote
        }
    }
    int opened = 0, refused = 0;
    for (qsizetype cut : cuts) {
        const QByteArray part = bytes.left(cut);
        SCOPED_TRACE(QString::fromLatin1(part.right(40)).toStdString());
        Harness h;
        h.state.PermitRecord.PAID = "kept";
        h.state.DocumentState.JobFileName = "/jobs/previous.mvl";
        const bool ok = h.loadBytes(part);
        const jobfile::JobTable* table = nullptr;
        // The part is parsed a second time, apart from the load, to learn which rows are complete.
        // The optional owns the table that the pointer refers to, so it has to live as long as the
        // checks below.
        std::optional<jobfile::JobTable> parsed;
        try {
            parsed = jobfile::JobTable::parse(part);
            table = &*parsed;
        } catch (const std::exception&) {
        }
        // A refusal must change nothing, so the two marks set before the load are checked and the
        // rows are not looked at.
        if (!ok) {
            ++refused;
            ASSERT_FALSE(h.dialogs.messages.empty());
            EXPECT_TRUE(h.dialogs.messages[0].text.contains(h.path("in.mvl")));
            EXPECT_EQ(h.state.PermitRecord.PAID, "kept");
            EXPECT_EQ(h.state.DocumentState.JobFileName, "/jobs/previous.mvl");
            continue;
        }
        ++opened;
        ASSERT_TRUE(table) << "a part the reader cannot parse was opened";
        // Every box holds exactly the units of the complete design, or none when its count is cut off.
        for (int n = 0; n < 12; ++n) {
            jobfile::JobQuery count;
            count.CONTROL_TYPE = "TEXTBOX";
            count.CONTROL_NUM = QString::number(n);
            count.UNIT_NUM = "-1";
            count.CONTROL_MEMBER = "NUMUNITS";
            // The count row decides what to expect. If it is there, a cut that lost some of the
            // units must have been refused, so an opened part has them all. If it was cut off, the
            // box must have none.
            const bool counted = !table->select(count).empty();
            const auto& got = h.state.TextBoxes[n].Units;
            const auto& want = full.state.TextBoxes[n].Units;
            if (counted && want) {
                ASSERT_TRUE(got) << "box " << n;
                EXPECT_EQ(*got, *want) << "box " << n;
            } else {
                // No list and an empty list are both accepted here, since either way the box shows
                // nothing.
                EXPECT_FALSE(got && !got->empty()) << "box " << n;
            }
        }
        // The rows that are there are taken whole: the permit's lines are the design's or not there.
        for (const QString& v : {h.state.PermitRecord.MAILTYPE, h.state.PermitRecord.PERMITNUMBER})
            EXPECT_TRUE(v.isEmpty() || v == full.state.PermitRecord.MAILTYPE || v == full.state.PermitRecord.PERMITNUMBER);
    }
    // These floors keep the test from passing by way of one outcome alone, for example if each cut
    // were refused and the checks on units never ran.
    EXPECT_GT(opened, 100);
    EXPECT_GT(refused, 30);
}

namespace {
class UnshowableRecordWindow : public fakes::FakeDesignWindow {
public:
    void displayDocument() override
    {
        // The throw comes from showing the record, after the rows have been read and checked, so
        // it stands for bad data and not for a damaged job.
        throw VbError(3265, "Item not found in this collection: CITY");
    }
};
} // namespace

// A job read whole whose record cannot be shown (a reader failing on it) is open under its
// name: the failure is said, and a save goes to the job, not to a nameless design.
TEST(JobLoad, ARecordThatCannotBeShownDoesNotUnnameTheJob)
{
    ScopedLocale loc('.');
    Harness h;
    UnshowableRecordWindow window;
    h.state.designWindow = &window;
    const QString file = h.path("city.mvl");
    testsupport::writeAll(file, job({{"TEXTBOX", "0", "-1", "ACTIVE", "True"}}));
    // The load still counts as a success. Returning false here would tell the caller that no job
    // is open while the state already carries its name.
    EXPECT_TRUE(h.load(file));
    EXPECT_EQ(h.state.DocumentState.JobFileName, file);
    EXPECT_EQ(h.main.caption, file + " - Morvelant");
    // The failure is told once, and the window is shown all the same.
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_TRUE(h.dialogs.messages[0].text.contains("CITY"));
    EXPECT_TRUE(window.visible);
}

// Every row of this job passes the check, but its permit cannot be drawn once the text boxes, texts and
// the permit's lines have been taken: none of that reaches the design. The design set aside comes back
// whole (everything a save would write), with its job name and caption, and the failure names the file.
TEST(JobLoad, AFailureWhileTakingTheJobPutsTheDesignBackWhole)
{
    ScopedLocale loc('.');
    Harness h;
    // A full design gives the comparison something in each kind of object, so a part that was not
    // put back would show up.
    fillFullDesign(h);
    h.state.DocumentState.JobFileName = "/x/old.mvl";
    h.main.setCaption("/x/old.mvl - Morvelant");
    // The rows a save would write serve as a snapshot of the whole design, which spares a field by
    // field comparison.
    const QStringList before = modJobs::JobRows(h.state);

    struct PermitThatCannotBeDrawn : fakes::FakeObjectEditors {
        // The permit is drawn even for jobs without PERMIT rows, so this failure is sure to occur
        // during the load, after the checks of the values have passed.
        void DrawPermit() override { throw VbError(VbErr::InvalidPropertyValue, "Invalid property value"); }
    } editors;
    h.state.objectEditors = &editors;
    // The new texts differ from the old design in the text box, the rotated text and the permit,
    // so any of them left behind would change the saved rows.
    const QByteArray bytes = job({{"GLOBAL", "", "", "FILENAME", ""},
                                  {"TEXTBOX", "3", "-1", "ACTIVE", "True"},
                                  {"TEXTBOX", "3", "-1", "NUMUNITS", "0"},
                                  {"TEXTBOX", "3", "0", "TEXT", "new text"},
                                  {"TEXTBOX", "3", "0", "TYPE", "0"},
                                  {"ROTATETEXT", "0", "", "TEXT", "new angle"},
                                  {"PERMIT", "", "", "ACTIVE", "True"},
                                  {"PERMIT", "", "", "PAID", "new paid"}});
    EXPECT_FALSE(h.loadBytes(bytes));
    // The editors object is declared after the harness and so is destroyed first. Putting the
    // pointer back keeps the state from referring to it after that.
    h.state.objectEditors = &h.editors;

    EXPECT_EQ(modJobs::JobRows(h.state), before);
    EXPECT_EQ(h.state.DocumentState.JobFileName, "/x/old.mvl");
    EXPECT_EQ(h.main.Caption(), "/x/old.mvl - Morvelant");
    ASSERT_FALSE(h.messages().isEmpty());
    // The last message is the one checked, as others may come before it. It has to name the file
    // as well as carry the code.
    EXPECT_TRUE(h.messages().last().contains(h.path("in.mvl"))) << joined(h.messages()).toStdString();
    EXPECT_TRUE(h.messages().last().contains("MRV:2708")) << joined(h.messages()).toStdString();
}
