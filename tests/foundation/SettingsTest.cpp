/*
 * Checks how Settings turns registry texts into typed values and back, against a registry kept in
 * a temporary folder instead of the machine's own. The fixture points MORVELANT_PROGRAM_DIR at a
 * second temporary folder and fixes the decimal separator, then puts both back, so results do not
 * depend on the machine or on the test before. Tests of defaults, conversions and recent files
 * give each table row a new registry, because a getter may store its default and so change what
 * the next row would read. The other tests share the fixture's registry, and look into it directly
 * to tell what Settings returns from what it has stored.
 */
#include "foundation/modMorvelantSettings.h"
#include "platform/Locale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using platform::RegRoot;

namespace {

// Spelled out here rather than taken from Settings, so a changed key or a misspelt one in Settings
// makes the tests fail instead of moving both sides together.
const QString kProduct = "SOFTWARE\\Quorvane\\Morvelant";
const QString kPrefs = "SOFTWARE\\Quorvane\\Morvelant\\Preferences";
const QString kRecent = "SOFTWARE\\Quorvane\\Morvelant\\Recent";
const QString kRegistration = "SOFTWARE\\Quorvane\\Morvelant\\Registration";

// Answers from public fields, so a test can change one answer or reset it to nullopt, which stands
// for a question the printer does not answer. The numbers all differ, so a getter that asks the
// wrong question is caught.
class FakePrinter : public PrinterDefaults {
public:
    std::optional<QString> name = QString("Office Laser");
    // Width and height are in twips, 1440 to the inch: 13680 / 1440 is 9.5 inches and 6840 / 1440
    // is 4.75.
    std::optional<int> size = 20, bin = 5, width = 13680, height = 6840, quality = 600, orient = 2;
    std::optional<QString> deviceName() const override { return name; }
    std::optional<int> paperSize() const override { return size; }
    std::optional<int> paperBin() const override { return bin; }
    std::optional<int> pageWidthTwips() const override { return width; }
    std::optional<int> pageHeightTwips() const override { return height; }
    std::optional<int> printQuality() const override { return quality; }
    std::optional<int> orientation() const override { return orient; }
};

// Gives each test its own registry, program folder, printer and Settings. The members are built
// before SetUp runs, so settings exists before the environment variable is changed; GetWorkPath
// can find the test's program folder only by looking it up after construction.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs on folders that
        // could not be made.
        ASSERT_TRUE(regDir.isValid() && programDir.isValid());
        // Must be read before the next line overwrites it, or TearDown would have nothing to
        // restore.
        oldProgramDir = qgetenv("MORVELANT_PROGRAM_DIR");
        qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(programDir.path()));
        // Without this, "2.5" would read differently on a machine whose user has a decimal comma.
        platform::Locale::setOverride('.');
    }
    void TearDown() override
    {
        // qgetenv gives an empty array for an unset variable, so an empty saved value is restored
        // by removing the variable.
        if (oldProgramDir.isEmpty())
            qunsetenv("MORVELANT_PROGRAM_DIR");
        else
            qputenv("MORVELANT_PROGRAM_DIR", oldProgramDir);
        platform::Locale::clearOverride();
    }

    // Reads past Settings, so no default or conversion hides what the registry really holds. The
    // nullopt keeps a missing value apart from a stored empty text, which GetRegValue does not do.
    std::optional<QString> stored(const QString& key, const QString& name) const
    {
        const auto v = reg.value(RegRoot::LocalMachine, key, name);
        if (!v) return std::nullopt;
        return v->text;
    }
    // Plants a text as another program would, without a setter. ASSERT_TRUE needs a function that
    // returns void, and it leaves only this helper: the calling test goes on after a failure.
    void store(const QString& key, const QString& name, const QString& text)
    {
        ASSERT_TRUE(reg.setString(RegRoot::LocalMachine, key, name, text));
    }
    // Cleaned because the expected paths are built from it by appending "/Data" or "/work" and
    // compared as plain text.
    QString program() const { return QDir::cleanPath(programDir.path()); }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. reg needs the path of regDir, and settings is handed reg and the address of
    // printer, so both must come before it and outlive it.
    QTemporaryDir regDir, programDir;
    QByteArray oldProgramDir;
    platform::Registry reg{regDir.path()};
    FakePrinter printer;
    Settings settings{reg, &printer};
};

// Lets bool getters share the QString column of the tables. This is not how the bool setters store
// a value: SaveShowGrid(false) writes "0".
QString b(bool v) { return v ? "True" : "False"; }

// Tells two sorts of setting apart: those whose default is only returned, leaving the registry
// untouched, and those whose first read also stores it. Moving a setting from one sort to the
// other changes what later reads and other programs find.
TEST_F(SettingsTest, FreshStoreGivesDefaultsAndStoresOnlyTheStoredOnes)
{
    struct Row {
        const char* what;
        std::function<QString(Settings&)> get;
        QString expected;
        // Where to look for a side effect, which need not be the value the getter is named after:
        // the FormsDB row expects the forms path but looks at "datapath", since asking for it
        // stores the data folder.
        QString key, name;
        std::optional<QString> storedText; // nullopt: nothing may be stored
        std::optional<QString> secondRead = {}; // what a second call gives, when not the same
    };
    const QString p = program();
    // FirstTime is the one row with a secondRead: the first call answers True and stores "False",
    // so the same question then gives False. Any code that reads it only to look therefore uses up
    // the first start.
    const std::vector<Row> rows = {
        {"ShowGrid", [](Settings& s) { return b(s.GetShowGrid()); }, "True", kPrefs, "ShowGrid", {}},
        {"SnapToGrid", [](Settings& s) { return b(s.GetSnapToGrid()); }, "True", kPrefs, "SnapToGrid", {}},
        {"ShowRulers", [](Settings& s) { return b(s.GetShowRulers()); }, "True", kPrefs, "ShowRulers", {}},
        {"ShowToolbar", [](Settings& s) { return b(s.GetShowToolbar()); }, "True", kPrefs, "ShowToolbar", {}},
        {"PauseAfter", [](Settings& s) { return b(s.GetPauseAfter()); }, "True", kPrefs, "PauseAfter", {}},
        {"PurgeAfterPause", [](Settings& s) { return b(s.GetPurgeAfterPause()); }, "False", kPrefs, "PurgeAfterPause", {}},
        {"DocPerPage", [](Settings& s) { return b(s.GetDocPerPage()); }, "False", kPrefs, "DocPerPage", {}},
        {"AutoCheckUpdates", [](Settings& s) { return b(s.GetAutoCheckUpdates()); }, "True", kPrefs, "AutoCheckUpdates", {}},
        {"GridSize", [](Settings& s) { return QString::number(s.GetGridSize()); }, "1", kPrefs, "GridSize", {}},
        {"PauseTime", [](Settings& s) { return QString::number(s.GetPauseTime()); }, "60", kPrefs, "PauseTime", {}},
        {"Units", [](Settings& s) { return s.GetUnits(); }, "INCHES", kPrefs, "Units", {}},
        {"PrinterDef", [](Settings& s) { return s.GetPrinterDef(); }, p + "/printers/generic.def", kPrefs, "PrinterDef", {}},
        {"Country", [](Settings& s) { return s.GetCountry(); }, "Canada", kPrefs, "Current Country", "Canada"},
        {"RecordAdvanceValue", [](Settings& s) { return QString::number(s.GetRecordAdvanceValue()); }, "5", kProduct, "RecordAdvanceValue", "5"},
        {"RecordAdvanceType", [](Settings& s) { return QString::number(s.GetRecordAdvanceType()); }, "0", kProduct, "RecordAdvanceType", "0"},
        {"FirstTime", [](Settings& s) { return b(s.GetFirstTime()); }, "True", kProduct, "FirstTime", "False", "False"},
        {"PurgePrinters", [](Settings& s) { return QString::number(s.GetPurgePrinters()); }, "0", kPrefs, "Purge Printers", "0"},
        {"Language", [](Settings& s) { return s.GetLanguage().toString(); }, "0", kRegistration, "Current Language", "0"},
        {"datapath", [](Settings& s) { return s.GetDataPath(); }, p + "/Data", kProduct, "datapath", p + "/Data"},
        {"FormsDB", [](Settings& s) { return s.GetFormsDBPath(); }, p + "/Data/Calvorim.mdb", kProduct, "datapath", p + "/Data"},
        {"Path", [](Settings& s) { return s.GetInstallPath(); }, p, kProduct, "Path", p},
        {"SavePath", [](Settings& s) { return s.GetPathSetting("SavePath"); }, p, kProduct, "SavePath", p},
        {"DBPath", [](Settings& s) { return s.GetPathSetting("DBPath"); }, p, kProduct, "DBPath", p},
        {"IndiciaLanguage", [](Settings& s) { return s.GetIndiciaLanguage(); }, "EN", kPrefs, "Current Indicia Language", {}},
        {"RecentFile", [](Settings& s) { return s.GetRecentFile("File0"); }, "", kRecent, "File0", {}},
        {"LastUpdated", [](Settings& s) { return s.GetLastUpdated(); }, "", kProduct, "LastUpdated", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Declared before the registry and Settings that use it, so the folder is removed only
        // after both are gone.
        QTemporaryDir fresh;
        platform::Registry freshReg(fresh.path());
        Settings s(freshReg, &printer);
        // Has to come before the look into the registry, because the read itself is what may store
        // the default.
        EXPECT_EQ(row.get(s), row.expected);
        const auto v = freshReg.value(RegRoot::LocalMachine, row.key, row.name);
        if (row.storedText) {
            // Stops the test before v is dereferenced when nothing was stored.
            ASSERT_TRUE(v);
            EXPECT_EQ(v->text, *row.storedText);
            // Read again: the stored value gives the same answer (the first start is over, though).
            EXPECT_EQ(row.get(s), row.secondRead.value_or(row.expected));
        } else {
            EXPECT_FALSE(v) << "stored " << v->text.toStdString();
        }
    }
}

// Pins what unusual texts read as. A bool is true for "1" and false for another number such as
// "2", while "yes" falls back to the setting's own default: True for ShowGrid, False for
// PurgeAfterPause. A change to the shared conversion is likely to break several rows at once.
TEST_F(SettingsTest, StoredTextsConvertOrFallBackToTheDefault)
{
    struct Row {
        const char* what;
        QString key, name, text;
        std::function<QString(Settings&)> get;
        QString expected;
        std::optional<QString> rewritten; // the stored text afterwards; nullopt: unchanged
    };
    // Numbers do not share one rule. GridSize turns both "0" and "abc" into its default 1, but
    // PauseTime keeps 0, reads "12.5 s" as 12 and "abc" as 0, and goes back to 60 only for 99999.
    // Purge Printers is the one setting here that repairs its stored text, turning "2" and "x"
    // into "0"; the other rows leave even unreadable text as it was.
    const std::vector<Row> rows = {
        {"grid 0 reads 1", kPrefs, "GridSize", "0", [](Settings& s) { return QString::number(s.GetGridSize()); }, "1", {}},
        {"grid 2.5", kPrefs, "GridSize", "2.5", [](Settings& s) { return QString::number(s.GetGridSize()); }, "2.5", {}},
        {"grid abc", kPrefs, "GridSize", "abc", [](Settings& s) { return QString::number(s.GetGridSize()); }, "1", {}},
        {"pause 0 reads 0", kPrefs, "PauseTime", "0", [](Settings& s) { return QString::number(s.GetPauseTime()); }, "0", {}},
        {"pause leading number", kPrefs, "PauseTime", "12.5 s", [](Settings& s) { return QString::number(s.GetPauseTime()); }, "12", {}},
        {"pause no number", kPrefs, "PauseTime", "abc", [](Settings& s) { return QString::number(s.GetPauseTime()); }, "0", {}},
        {"pause too big", kPrefs, "PauseTime", "99999", [](Settings& s) { return QString::number(s.GetPauseTime()); }, "60", {}},
        {"purge 2", kPrefs, "Purge Printers", "2", [](Settings& s) { return QString::number(s.GetPurgePrinters()); }, "0", "0"},
        {"purge x", kPrefs, "Purge Printers", "x", [](Settings& s) { return QString::number(s.GetPurgePrinters()); }, "0", "0"},
        {"purge 1", kPrefs, "Purge Printers", "1", [](Settings& s) { return QString::number(s.GetPurgePrinters()); }, "1", {}},
        {"grid shown 1", kPrefs, "ShowGrid", "1", [](Settings& s) { return b(s.GetShowGrid()); }, "True", {}},
        {"grid shown 0", kPrefs, "ShowGrid", "0", [](Settings& s) { return b(s.GetShowGrid()); }, "False", {}},
        {"grid shown 2", kPrefs, "ShowGrid", "2", [](Settings& s) { return b(s.GetShowGrid()); }, "False", {}},
        {"grid shown yes", kPrefs, "ShowGrid", "yes", [](Settings& s) { return b(s.GetShowGrid()); }, "True", {}},
        {"purge after yes", kPrefs, "PurgeAfterPause", "yes", [](Settings& s) { return b(s.GetPurgeAfterPause()); }, "False", {}},
        {"advance type 3", kProduct, "RecordAdvanceType", "3", [](Settings& s) { return QString::number(s.GetRecordAdvanceType()); }, "3", {}},
        {"advance type abc", kProduct, "RecordAdvanceType", "abc", [](Settings& s) { return QString::number(s.GetRecordAdvanceType()); }, "0", {}},
        {"advance value 2.5", kProduct, "RecordAdvanceValue", "2.5", [](Settings& s) { return QString::number(s.GetRecordAdvanceValue()); }, "2.5", {}},
        {"advance value abc", kProduct, "RecordAdvanceValue", "abc", [](Settings& s) { return QString::number(s.GetRecordAdvanceValue()); }, "5", {}},
        {"first time False", kProduct, "FirstTime", "False", [](Settings& s) { return b(s.GetFirstTime()); }, "False", {}},
        {"first time 0", kProduct, "FirstTime", "0", [](Settings& s) { return b(s.GetFirstTime()); }, "False", {}},
        {"first time maybe", kProduct, "FirstTime", "maybe", [](Settings& s) { return b(s.GetFirstTime()); }, "True", {}},
        {"language abc", kRegistration, "Current Language", "abc", [](Settings& s) { return QString::number(s.GetLanguageNumber()); }, "0", {}},
        {"language text kept", kRegistration, "Current Language", "1", [](Settings& s) { return s.GetLanguage().toString(); }, "1", {}},
        {"code FR", kRegistration, "Current Language", "1", [](Settings& s) { return s.GetLanguageCode(); }, "FR", {}},
        {"code DE", kRegistration, "Current Language", "2", [](Settings& s) { return s.GetLanguageCode(); }, "DE", {}},
        {"code other", kRegistration, "Current Language", "3", [](Settings& s) { return s.GetLanguageCode(); }, "", {}},
        {"code abc", kRegistration, "Current Language", "abc", [](Settings& s) { return s.GetLanguageCode(); }, "EN", {}},
        {"indicia with German", kRegistration, "Current Language", "2", [](Settings& s) { return s.GetIndiciaLanguage(); }, "EN", {}},
        {"indicia with French", kRegistration, "Current Language", "1", [](Settings& s) { return s.GetIndiciaLanguage(); }, "FR", {}},
        {"indicia stored DE", kPrefs, "Current Indicia Language", "DE", [](Settings& s) { return s.GetIndiciaLanguage(); }, "EN", {}},
        {"indicia stored FR", kPrefs, "Current Indicia Language", "FR", [](Settings& s) { return s.GetIndiciaLanguage(); }, "FR", {}},
        {"country", kPrefs, "Current Country", "USA", [](Settings& s) { return s.GetCountry(); }, "USA", {}},
        {"save path trimmed", kProduct, "SavePath", "  /jobs  ", [](Settings& s) { return s.GetPathSetting("SavePath"); }, "/jobs", {}},
        {"units", kPrefs, "Units", "MILLIMETERS", [](Settings& s) { return s.GetUnits(); }, "MILLIMETERS", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir fresh;
        platform::Registry freshReg(fresh.path());
        // Stored before Settings is built, so the row holds whether the value is read at
        // construction or at the call.
        ASSERT_TRUE(freshReg.setString(RegRoot::LocalMachine, row.key, row.name, row.text));
        Settings s(freshReg, &printer);
        EXPECT_EQ(row.get(s), row.expected);
        // Checked after the read, since this is where a getter that quietly overwrites the user's
        // text would show.
        EXPECT_EQ(freshReg.value(RegRoot::LocalMachine, row.key, row.name)->text, row.rewritten.value_or(row.text));
    }
}

// Runs on the shared registry, which works because no two rows write the same value name: a setter
// that wrote nothing would leave its name missing and fail the assertion below.
TEST_F(SettingsTest, SettersWriteTheTextForms)
{
    struct Row {
        const char* what;
        std::function<void(Settings&)> set;
        QString key, name, expected;
    };
    // Floating-point values are stored in short form, 0.1 as "0.1" with no rounding digits.
    // SavePathSetting keeps the blanks of " /pics "; trimming happens on reading, as the "save
    // path trimmed" row of the previous test shows.
    const std::vector<Row> rows = {
        {"bool false", [](Settings& s) { s.SaveShowGrid(false); }, kPrefs, "ShowGrid", "0"},
        {"bool true", [](Settings& s) { s.SaveDocPerPage(true); }, kPrefs, "DocPerPage", "1"},
        {"grid size", [](Settings& s) { s.SaveGridSize(0.25f); }, kPrefs, "GridSize", "0.25"},
        {"pause", [](Settings& s) { s.SavePauseTime(30); }, kPrefs, "PauseTime", "30"},
        {"advance value", [](Settings& s) { s.SaveRecordAdvanceValue(0.1); }, kProduct, "RecordAdvanceValue", "0.1"},
        {"advance type", [](Settings& s) { s.SaveRecordAdvanceType(2); }, kProduct, "RecordAdvanceType", "2"},
        {"first time", [](Settings& s) { s.SetFirstTime("False"); }, kProduct, "FirstTime", "False"},
        {"version", [](Settings& s) { s.SaveVersion("1.0.3"); }, kProduct, "Version", "1.0.3"},
        {"path setting", [](Settings& s) { s.SavePathSetting("ImagePath", " /pics "); }, kProduct, "ImagePath", " /pics "},
        {"language", [](Settings& s) { s.SetLanguage(2); }, kRegistration, "Current Language", "2"},
        {"purge", [](Settings& s) { s.SetPurgePrinters(1); }, kPrefs, "Purge Printers", "1"},
        {"units", [](Settings& s) { s.SaveUnits("CENTIMETERS"); }, kPrefs, "Units", "CENTIMETERS"},
        {"printer", [](Settings& s) { s.SavePaperBin("15"); }, kPrefs, "PaperBin", "15"},
        {"auto update", [](Settings& s) { s.SaveAutoCheckUpdates(false); }, kPrefs, "AutoCheckUpdates", "0"},
        {"update check", [](Settings& s) { s.SetLastUpdateCheck("2024-05-01"); }, kProduct, "LastUpdateCheck", "2024-05-01"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.set(settings);
        const auto v = stored(row.key, row.name);
        ASSERT_TRUE(v);
        EXPECT_EQ(*v, row.expected);
    }
}

// Saving and reading must use the same separator, or a saved 2.5 would not come back as 2.5.
TEST_F(SettingsTest, NumbersFollowTheUsersDecimalSeparator)
{
    // Replaces the '.' set in SetUp, and TearDown clears it again. The settings object already
    // exists here, so the separator has to be looked up at each call rather than at construction.
    platform::Locale::setOverride(',');
    settings.SaveGridSize(2.5f);
    // Comparing the optional itself also fails, without a crash, when nothing was stored.
    EXPECT_EQ(stored(kPrefs, "GridSize"), "2,5");
    EXPECT_FLOAT_EQ(settings.GetGridSize(), 2.5f);
    settings.SaveRecordAdvanceValue(0.75);
    EXPECT_EQ(stored(kProduct, "RecordAdvanceValue"), "0,75");
    EXPECT_DOUBLE_EQ(settings.GetRecordAdvanceValue(), 0.75);
}

// Covers the order of the sources: a stored value wins, then the current printer's answer, then an
// empty text. The printer's answer is not written back, so a later change of printer still shows
// through.
TEST_F(SettingsTest, PrinterValuesComeFromTheCurrentPrinterWhenNotStored)
{
    EXPECT_EQ(settings.GetPrinterName(), "Office Laser");
    EXPECT_EQ(settings.GetPaperSize(), "20");
    EXPECT_EQ(settings.GetPaperBin(), "5");
    EXPECT_EQ(settings.GetPaperWidth(), "13680");
    EXPECT_EQ(settings.GetPaperHeight(), "6840");
    EXPECT_EQ(settings.GetPrintQuality(), "600");
    EXPECT_EQ(settings.GetOrientation(), "2");
    // Seven getters have answered by now and the preferences key must still hold no value at all;
    // storing one would freeze that printer's answer.
    EXPECT_TRUE(reg.valueNames(RegRoot::LocalMachine, kPrefs).isEmpty());

    // A printer that refuses the quality question leaves it empty; no printer at all leaves every value empty.
    printer.quality.reset();
    // The same settings object sees the reset, so the printer is asked at each call and its answer
    // is not kept from the first one.
    EXPECT_EQ(settings.GetPrintQuality(), "");
    FakePrinter none;
    none.name.reset();
    none.size.reset();
    none.bin.reset();
    none.width.reset();
    none.height.reset();
    none.quality.reset();
    none.orient.reset();
    // Shares the registry, which still has no printer values, so the empty answers below can come
    // only from this printer. It is declared after none, whose address it holds.
    Settings noPrinter(reg, &none);
    EXPECT_EQ(noPrinter.GetPrinterName(), "");
    EXPECT_EQ(noPrinter.GetPaperWidth(), "");

    // The fake printer still answers "Office Laser" and 20, so the new results show that the
    // stored texts take precedence.
    store(kPrefs, "PrinterName", "Envelope Feeder");
    store(kPrefs, "PaperSize", "9");
    EXPECT_EQ(settings.GetPrinterName(), "Envelope Feeder");
    EXPECT_EQ(settings.GetPaperSize(), "9");
}

// With no printer passed in, Settings asks the machine, whose answers differ from one computer to
// the next. The test can therefore check only a relation between them and the absence of side
// effects.
TEST_F(SettingsTest, SystemPrinterIsAskedWithoutCrashingAndNothingIsStored)
{
    // Whatever printers this machine has (often none): the answers are texts and nothing is written.
    Settings system(reg);
    const QString name = system.GetPrinterName();
    const QString width = system.GetPaperWidth();
    // A machine without a printer gives no name and so must give no width. With a name, the width
    // is left open.
    if (name.isEmpty()) EXPECT_EQ(width, "");
    system.GetPaperSize();
    system.GetPaperBin();
    system.GetPaperHeight();
    system.GetPrintQuality();
    system.GetOrientation();
    EXPECT_TRUE(reg.valueNames(RegRoot::LocalMachine, kPrefs).isEmpty());
}

// The list has five slots, File0 to File4, newest first. Adding a path puts it in File0 and moves
// down only the entries that stood before its old place: adding c to a b c d e gives c a b d e,
// with d and e where they were.
TEST_F(SettingsTest, RecentFileList)
{
    struct Row {
        const char* what;
        QStringList before;
        QString added;
        QStringList after;
    };
    const QStringList full = {"/j/a.mvl", "/j/b.mvl", "/j/c.mvl", "/j/d.mvl", "/j/e.mvl"};
    // Paths match when they differ only in surrounding blanks, and the newly added text replaces
    // the old one. Case counts, so "/j/C.mvl" is a new entry beside "/j/c.mvl" and pushes out the
    // last one.
    const std::vector<Row> rows = {
        {"entry 2 moves to the head", full, "/j/c.mvl", {"/j/c.mvl", "/j/a.mvl", "/j/b.mvl", "/j/d.mvl", "/j/e.mvl"}},
        {"new path drops the oldest", full, "/j/z.mvl", {"/j/z.mvl", "/j/a.mvl", "/j/b.mvl", "/j/c.mvl", "/j/d.mvl"}},
        {"blank-padded match keeps the new text", full, " /j/b.mvl", {" /j/b.mvl", "/j/a.mvl", "/j/c.mvl", "/j/d.mvl", "/j/e.mvl"}},
        {"head stays the head", full, "/j/a.mvl", full},
        {"last entry moves up", full, "/j/e.mvl", {"/j/e.mvl", "/j/a.mvl", "/j/b.mvl", "/j/c.mvl", "/j/d.mvl"}},
        {"case differs: a new entry", full, "/j/C.mvl", {"/j/C.mvl", "/j/a.mvl", "/j/b.mvl", "/j/c.mvl", "/j/d.mvl"}},
        {"empty list", {}, "/j/a.mvl", {"/j/a.mvl", "", "", "", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir fresh;
        platform::Registry freshReg(fresh.path());
        // Writes the slots directly, so the starting list does not rely on AddRecentFile, which is
        // under test.
        for (int i = 0; i < row.before.size(); ++i)
            freshReg.setString(RegRoot::LocalMachine, kRecent, "File" + QString::number(i), row.before[i]);
        Settings s(freshReg, &printer);
        s.AddRecentFile(row.added);
        QStringList got;
        // A missing slot reads as an empty text, so the result has five entries even for a short
        // list; this is why the "empty list" row expects four empty texts.
        for (int i = 0; i < 5; ++i) got << s.GetRecentFile("File" + QString::number(i));
        EXPECT_EQ(got, row.after);
        // A sixth slot would mean that the oldest entry was pushed on instead of dropped.
        EXPECT_FALSE(freshReg.value(RegRoot::LocalMachine, kRecent, "File5"));
    }
}

// Covers the raw calls that take a root, key and name. They neither trim nor convert: the blanks
// around the path survive both ways, unlike in GetPathSetting.
TEST_F(SettingsTest, PrimitivesReadTextOnlyAndCutAtTheFirstNul)
{
    const QString key = "SOFTWARE\\Quorvane\\Morvelant\\Test";
    settings.SetRegValue(RegRoot::LocalMachine, key, "Plain", " C:\\Jobs\\x y.mvl ");
    EXPECT_EQ(settings.GetRegValue(RegRoot::LocalMachine, key, "Plain"), " C:\\Jobs\\x y.mvl ");
    EXPECT_EQ(stored(key, "Plain"), " C:\\Jobs\\x y.mvl "); // no NUL of our own

    // Another writer of the same key stores the terminating NUL (and sometimes junk after it).
    store(kPrefs, "Current Country", QString("France") + QChar(0));
    // Everything from the first NUL on must be dropped, not just one at the end: "abc", NUL, "def"
    // reads as "abc".
    store(key, "Junk", QString("abc") + QChar(0) + "def");
    EXPECT_EQ(settings.GetRegValue(RegRoot::LocalMachine, key, "Junk"), "abc");
    EXPECT_EQ(settings.GetCountry(), "France");

    settings.SetRegDword(RegRoot::LocalMachine, key, "Count", 7);
    // Looked up in the registry itself, because GetRegValue answers an empty text for a number.
    EXPECT_EQ(reg.value(RegRoot::LocalMachine, key, "Count")->dword, 7u);
    // A number, a missing name and a missing key all read as an empty text, so a caller that must
    // tell them apart has to ask the registry.
    EXPECT_EQ(settings.GetRegValue(RegRoot::LocalMachine, key, "Count"), "");
    EXPECT_EQ(settings.GetRegValue(RegRoot::LocalMachine, key, "Missing"), "");
    EXPECT_EQ(settings.GetRegValue(RegRoot::LocalMachine, "SOFTWARE\\Nowhere", "Plain"), "");

    // Values land under the product key of the machine root, where the other programs look.
    EXPECT_EQ(Settings::ProductKey(), kProduct);
    // The name was stored above under LocalMachine, so finding nothing here shows that the two
    // roots keep separate values.
    EXPECT_FALSE(reg.value(RegRoot::CurrentUser, kPrefs, "Current Country"));
}

// GetWorkPath creates its folder on demand, so merely asking for the path touches the disk. It has
// to leave an existing folder and its contents alone, and give a usable path even when the folder
// cannot be made.
TEST_F(SettingsTest, WorkFolderIsCreatedOnceAndFallsBackWhenItCannotBe)
{
    const QString work = program() + "/work";
    ASSERT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(settings.GetWorkPath(), work);
    ASSERT_TRUE(QFileInfo(work).isDir());
    // A file left in it shows the folder is not made anew.
    QFile marker(work + "/keep.txt");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // Where the file system records no birth time, both reads are invalid and equal, and the
    // marker file alone carries the check.
    const QDateTime created = QFileInfo(work).birthTime();
    EXPECT_EQ(settings.GetWorkPath(), work);
    EXPECT_TRUE(QFileInfo::exists(work + "/keep.txt"));
    EXPECT_EQ(QFileInfo(work).birthTime(), created);
    // The work folder must be the only entry, so nothing else, such as a trial file, may be left
    // beside it.
    EXPECT_EQ(QDir(program()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"work"});

    // A file named "work" is in the way: the program folder itself is used, and nothing is raised.
    ASSERT_TRUE(QDir(work).removeRecursively());
    QFile blocker(work);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(settings.GetWorkPath(), program());
}

} // namespace
