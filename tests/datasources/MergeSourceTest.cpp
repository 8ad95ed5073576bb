/*
 * Drives the table-selection dialog from end to end without a person at the screen. A file path
 * and a filter choice go through ForFile to give a connect string, a database name and a table
 * name, which are put in a test context and passed to openfile. If the dialog shows, a callback
 * plays the user, and the outcome is read from the returned Opened, the context and the messages
 * caught by its fake dialogs. Some tests build small databases in temporary folders, while others
 * need the shared fixtures and are skipped without them.
 */
#include "datasources/ConnectStrings.h"
#include "datasources/frmSelectTable.h"
#include "datasources/engine/SqliteDriver.h"
#include "datasources/modLabelFormat.h"
#include "FakeWindows.h"
#include "MergeTestSupport.h"
#include "TestSupport.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using ConnectStrings::ForFile;

namespace {

// The table dialog with a scripted user.
class ScriptedSelectTable : public frmSelectTable {
public:
    using frmSelectTable::frmSelectTable;
    // Runs inside showModal, so it sees the list already filled. When it is empty, a dialog that
    // shows returns at once with nothing chosen, and the open then ends without success.
    std::function<void(ScriptedSelectTable&)> user;
    QStringList shownTables; // the list as the user saw it; empty when the dialog never showed
    bool shown = false;

protected:
    // Takes the place of the modal wait, so the test never blocks. The list is copied before the
    // user callback runs, because a callback may change it: one test adds an item of its own,
    // which must not count as listed.
    void showModal() override
    {
        shown = true;
        for (int i = 0; i < lstTableNames->count(); ++i) shownTables << lstTableNames->item(i)->text();
        if (user) user(*this);
    }
};

// Carries the results out of the helpers below, whose dialog is a local and is gone once they
// return. Everything else a test checks stays in the context it passed in.
struct Opened {
    bool ok = false;
    bool shown = false;
    QStringList tables;
};

// The way the main window's openDB drives a merge file through the connect-string table.
Opened openThroughTable(MergeTestContext& ctx, const QString& path, int filterIndex,
                        std::function<void(ScriptedSelectTable&)> user = {}, const QString& hdr = "HDR=yes;")
{
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
    // returning Opened. Callers therefore pass only paths that ForFile can place by choice or by
    // ending.
    const auto target = ForFile(path, filterIndex);
    EXPECT_TRUE(target.has_value());
    ctx.MergeFileName = path;
    ctx.MergeConnect = target->MergeConnect;
    // Only text sources get the header setting, added after the table's own string: "Text;"
    // becomes "Text;HDR=yes;". Other kinds keep the string from ForFile as it is.
    if (target->kind == ConnectStrings::Kind::Text) ctx.MergeConnect += hdr;
    ctx.MergeDatabaseName = target->MergeDatabaseName;
    ScriptedSelectTable dlg(ctx);
    dlg.user = std::move(user);
    Opened o;
    o.ok = dlg.openfile(ctx.MergeDatabaseName, target->tableName, ctx.MergeConnect);
    o.shown = dlg.shown;
    o.tables = dlg.shownTables;
    return o;
}

// Chooses a table by its full name and presses OK. The ASSERT leaves only this function, so a name
// that is absent or listed twice is reported and OK is not pressed. The calling test then goes on
// with a dialog in which nothing was chosen.
void pick(ScriptedSelectTable& dlg, const QString& name)
{
    const auto items = dlg.lstTableNames->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    // The current item has to be set before OK, since OK without a selection only brings up
    // "Please select a table".
    dlg.lstTableNames->setCurrentItem(items.first());
    dlg.cmdOK_Click();
}

} // namespace

// Choice 1 goes by the ending, while a specific choice decides the format itself: people.dbf gives
// "Dbase III;" under 1 but "Dbase IV;" under 3. For dBase, FoxPro, Paradox and text the database
// is the folder, for Access and Excel it is the file. Table names differ too: area.code.db is cut
// at the first dot to "area", but a.b.csv keeps its whole name.
TEST(ConnectStringTable, ByChoiceAndByExtension)
{
    struct Case {
        QString path;
        int choice;
        QString connect, database, table;
    } cases[] = {
        {"/d/x/people.dbf", 1, "Dbase III;", "/d/x", "people"},
        {"/d/x/people.dbf", 3, "Dbase IV;", "/d/x", "people"},
        {"/d/x/PEOPLE.DBF", 1, "Dbase III;", "/d/x", "PEOPLE"},
        {"/d/x/people.dbf", 8, "FoxPro 3.0;", "/d/x", "people"},
        {"/d/x/area.code.db", 1, "Paradox 3.X;", "/d/x", "area"},
        {"/d/x/area.db", 11, "Paradox 5.X;", "/d/x", "area"},
        {"/d/x/a.mdb", 1, "", "/d/x/a.mdb", ""},
        {"/d/x/a.xls", 13, "Excel 3.0;IMEX=1;", "/d/x/a.xls", "a"},
        {"/d/x/a.xls", 1, "Excel 5.0;IMEX=1;", "/d/x/a.xls", "a"},
        {"/d/x/a.b.csv", 1, "Text;", "/d/x", "a.b.csv"},
        {"C:\\data\\list.txt", 16, "Text;", "C:\\data", "list.txt"},
    };
    for (const Case& c : cases) {
        const auto t = ForFile(c.path, c.choice);
        ASSERT_TRUE(t.has_value()) << c.path.toStdString();
        EXPECT_EQ(t->MergeConnect, c.connect) << c.path.toStdString();
        EXPECT_EQ(t->MergeDatabaseName, c.database) << c.path.toStdString();
        // An empty expected table means the row makes no claim about it, as in the .mdb row, where
        // the table is found by listing.
        if (!c.table.isEmpty()) EXPECT_EQ(t->tableName, c.table) << c.path.toStdString();
    }
    // An ending outside the table gives no target at all under choice 1, rather than a default
    // format.
    EXPECT_FALSE(ForFile("/d/x/a.doc", 1).has_value());
    EXPECT_TRUE(ConnectStrings::OpenDialogFilter().startsWith("All Data Files |*.xls;*.dbf;*.db;*.mdb;*.txt;*.csv|"));
}

// The check is more than a question, as it can rewrite the list. Asking for "Sheet1$" finds
// "Sheet1", answers true and turns that item into "Sheet1$" where it stands. Asking for "Other"
// finds "Other$" and leaves it alone.
TEST(SelectTable, DollarDuplicatesKeepTheDollarFormAtTheFirstPlace)
{
    MergeTestContext ctx;
    frmSelectTable dlg(ctx);
    for (const QString& name : {"Sheet1", "Other$"}) {
        if (!dlg.checkTableNameExistsAlready(name)) dlg.lstTableNames->addItem(name);
    }
    EXPECT_TRUE(dlg.checkTableNameExistsAlready("Sheet1$"));
    EXPECT_TRUE(dlg.checkTableNameExistsAlready("Other"));
    EXPECT_FALSE(dlg.checkTableNameExistsAlready("Third"));
    // The count proves that the dollar form replaced the plain name and was not added beside it.
    ASSERT_EQ(dlg.lstTableNames->count(), 2);
    EXPECT_EQ(dlg.lstTableNames->item(0)->text(), "Sheet1$");
    EXPECT_EQ(dlg.lstTableNames->item(1)->text(), "Other$");
}

// Every kind of merge file, opened the way the main window does: the connect string, database name
// and table name of the file type chosen in the open dialog (1 = "All Data Files", by the ending).
// Record counts are those of the independent reads recorded with the fixtures.
namespace {

// A database of this program's own making with the given tables (one text field each, one row).
QString databaseWithTables(const QString& path, const QStringList& tables)
{
    auto db = engine::CreateDatabase(path);
    for (const QString& t : tables) {
        engine::TableDef def = engine::CreateTableDef(t);
        def.Fields << engine::CreateField("NAME", engine::FieldType::Text, 50);
        // The table has to exist before a row can be added to it.
        db->AppendTableDef(def);
        // The row holds its own table's name, so reading NAME from an opened recordset tells which
        // table was really opened.
        db->AddRow(t, {{"NAME", t}});
    }
    db->Close();
    return path;
}

// Opens a database with an empty connect string, so that the table has to come from the listing.
// No test creates a table called "ignored", so a successful open shows that this argument was not
// what chose it.
Opened openListing(MergeTestContext& ctx, const QString& path, std::function<void(ScriptedSelectTable&)> user)
{
    ctx.MergeConnect.clear();
    ctx.MergeDatabaseName = path;
    ScriptedSelectTable dlg(ctx);
    dlg.user = std::move(user);
    Opened o;
    o.ok = dlg.openfile(ctx.MergeDatabaseName, "ignored", ctx.MergeConnect);
    o.shown = dlg.shown;
    o.tables = dlg.shownTables;
    return o;
}

} // namespace

// The number of names left after filtering decides whether the dialog shows. In the first row
// MSysConf is dropped and Sheet1 merges into Sheet1$, which leaves three names and a question. In
// the second MSysObjects is dropped and the Other pair merges, so one name is left and it opens at
// once.
TEST(SelectTable, ListingSkipsSystemTablesAndDollarTwins)
{
    QTemporaryDir dir;
    struct Case {
        QStringList tables;
        QStringList listed; // empty with shown false: opened at once
        bool shown;
        const char* opened;
    } cases[] = {
        {{"MSysConf", "msysx", "People", "Sheet1", "Sheet1$"}, {"msysx", "People", "Sheet1$"}, true, "Sheet1$"},
        {{"Other$", "MSysObjects", "Other"}, {}, false, "Other$"}, // one table under two names
        {{"MSysObjects", "mSysLower"}, {}, false, "mSysLower"}, // the pattern is case-sensitive
    };
    int n = 0;
    for (const Case& c : cases) {
        MergeTestContext ctx;
        // The rows share one temporary folder, so the counter gives each its own file: t1.db,
        // t2.db, t3.db.
        const QString path = databaseWithTables(dir.filePath(QString("t%1.db").arg(++n)), c.tables);
        const QString want = c.opened;
        // The same script is passed for every row, but it runs only if the dialog shows. Rows that
        // open at once never reach it.
        const Opened o = openListing(ctx, path, [&](ScriptedSelectTable& d) { pick(d, want); });
        EXPECT_EQ(o.shown, c.shown) << want.toStdString();
        EXPECT_EQ(o.tables, c.listed) << want.toStdString();
        EXPECT_TRUE(o.ok) << ctx.fake.lastMessage().toStdString();
        EXPECT_EQ(ctx.MergeTableName, want);
        // Guarded because a failed open leaves no recordset to read from.
        if (o.ok) EXPECT_EQ(ctx.MergeRecordset->Value("NAME").toString(), want);
    }
}

// With no name left there is nothing to open at once, so the dialog shows with an empty list. OK
// then only reports the missing choice, and Cancel ends it with nothing open.
TEST(SelectTable, NoUserTableShowsAnEmptyListThatOnlyCancels)
{
    QTemporaryDir dir;
    MergeTestContext ctx;
    const QString path = databaseWithTables(dir.filePath("sys.db"), {"MSysObjects"});
    const Opened o = openListing(ctx, path, [](ScriptedSelectTable& d) {
        d.cmdOK_Click();
        d.Command2_Click();
    });
    EXPECT_TRUE(o.shown);
    EXPECT_TRUE(o.tables.isEmpty());
    // This second dialog is only built, never opened, to read its captions without adding a
    // message to the context.
    frmSelectTable captions(ctx);
    EXPECT_EQ(captions.windowTitle(), "Select Table");
    EXPECT_EQ(captions.cmdOK->text(), "OK");
    EXPECT_EQ(captions.Command2->text(), "Cancel");
    // Exactly one message shows that it came from OK and that cancelling adds none.
    ASSERT_EQ(ctx.fake.messages.size(), 1u);
    EXPECT_EQ(ctx.fake.messages[0].text, "Please select a table");
    EXPECT_EQ(ctx.fake.messages[0].title, "");
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(ctx.MergeDatabase);
    EXPECT_FALSE(ctx.MergeRecordset);
    EXPECT_FALSE(ctx.RecordsetOpen);
}

// Two real tables are needed here, since a single one would be opened without showing the dialog
// and the script would never run.
TEST(SelectTable, APickedTableThatCannotBeOpenedIsReportedLikeAnyFailure)
{
    QTemporaryDir dir;
    MergeTestContext ctx;
    fakes::FakeMainWindow main;
    // The main window must be in place before the open, so that the pointer changes made during it
    // are recorded.
    ctx.mainWindow = &main;
    const QString path = databaseWithTables(dir.filePath("two.db"), {"A", "B"});
    const Opened o = openListing(ctx, path, [](ScriptedSelectTable& d) {
        d.lstTableNames->addItem("Gone"); // the table went away between listing and choice
        pick(d, "Gone");
    });
    EXPECT_FALSE(o.ok);
    ASSERT_EQ(ctx.fake.messages.size(), 1u);
    EXPECT_TRUE(ctx.fake.lastMessage().startsWith("Error occurred while opening databse.\r\nErrors!"));
    EXPECT_FALSE(ctx.MergeDatabase);
    EXPECT_FALSE(ctx.RecordsetOpen);
    // The two pointer checks belong together: the history shows that the pointer was changed
    // during the open, and the final 0 that it was put back although the open failed.
    EXPECT_EQ(main.mousePointer, 0);
    EXPECT_FALSE(main.pointerHistory.empty());
}

TEST(MergeSourceFixtures, EveryKindOfFileOpensWithoutTheDialogWhenItHoldsOneTable)
{
    SKIP_WITHOUT_FIXTURES();
    // The last two members have defaults, so most rows stop after the record count. A null table
    // leaves the opened name unchecked.
    struct Case {
        const char* file;
        int choice;
        int records;
        const char* table = nullptr; // the table the listing path opened
        const char* hdr = "HDR=yes;";
    } cases[] = {
        {"dbf/people.dbf", 1, 2},                 // dBase III, one deleted record
        {"dbf/dbase_83.dbf", 2, 67},              // dBase III with .dbt memo
        {"dbf/dbase_8b.dbf", 3, 10},              // dBase IV with .dbt memo
        {"dbf/dbase_31.dbf", 4, 77},              // Visual FoxPro through a dBase 5.0 choice
        {"dbf/memotest.dbf", 5, 2},               // Visual FoxPro, upper-case .FPT
        {"dbf/foxprodb/calls.dbf", 6, 16},
        {"dbf/foxprodb/setup.dbf", 7, 3},
        {"dbf/foxprodb/contacts.dbf", 8, 5},
        {"dbf/foxprodb/types.dbf", 1, 2},
        {"paradox/PCL.DB", 9, 161},               // Paradox 3
        {"paradox/AREACODE.DB", 10, 135},         // Paradox 4
        {"paradox/GENERAL.DB", 11, 3},            // Paradox 5
        {"paradox/date5.db", 1, 3},
        {"paradox/memo.db", 11, 2},
        {"paradox/CONTACTS.DB", 1, 55},           // Paradox 7
        {"paradox/CUSTOMER.DB", 11, 20},
        {"mdb/test2V1997.mdb", 1, 1, "MSP_PROJECTS"},         // Jet 3
        {"mdb/fixedTextTestV2000.mdb", 12, 2, "users"},       // Jet 4
        {"mdb/pivot.mdb", 1, 4, "t_pivot"},
        {"mdb/weirdObjectNames.mdb", 12, 1, "19 MB 01 BEZAHLT ???"},
        {"mdb/noRoman.mdb", 1, 0, "t_noroman"},               // an empty table opens with no records
        {"xls/iris-excel-xls.xls", 1, 150, "iris$"},          // BIFF8, one sheet
        {"xls/mtcars.xls", 15, 6, "head(mtcars)$"},
        {"xls/biff5-label-records.xls", 1, 16, "worksheet1$"}, // BIFF5/7, one sheet
        {"xls/CRLFX5_3.XLS", 1, 1, "CRLFX5_3"},                // BIFF3 on the listing path
        {"xls/testEXCEL_3.xls", 13, 34},                       // BIFF3 by its base name
        {"xls/testEXCEL_4.xls", 14, 162},                      // BIFF4 by its base name
        {"xls/CRLFX5_4.XLS", 14, 1},
        {"xls/CRLFX5_2.XLS", 13, 1},                           // BIFF2
        {"text/comma_in_quotes.csv", 1, 1},
        {"text/escaped_quotes.csv", 1, 2},
        {"text/utf8.csv", 1, 2},
        {"text/newlines.csv", 16, 3},
        {"text/quotes_and_newlines.csv", 1, 2},
        {"text/test_latin1.csv", 1, 2},
        {"text/write.prn", 16, 4, nullptr, "HDR=no;"},
        {"text/schema-ini/bpfile.txt", 1, 51},                 // sections of the folder's schema.ini
        {"text/schema-ini/ggddata.txt", 1, 20},                // its section says: no header
        {"text/schema-ini/orders.txt", 16, 10},
        {"text/schema-ini/medicine.csv", 1, 50},
    };
    for (const Case& c : cases) {
        // A new context for each file keeps messages, table names and open recordsets of one row
        // from reaching the next.
        MergeTestContext ctx;
        // No user script is given, so a file that wrongly brought up the dialog would return
        // without a choice and fail here instead of hanging.
        const Opened o = openThroughTable(ctx, testsupport::fixture(c.file), c.choice, {}, c.hdr);
        EXPECT_TRUE(o.ok) << c.file << ": " << ctx.fake.lastMessage().toStdString();
        EXPECT_FALSE(o.shown) << c.file;
        EXPECT_TRUE(ctx.fake.messages.empty()) << c.file;
        if (!o.ok) continue;
        EXPECT_TRUE(ctx.RecordsetOpen);
        EXPECT_TRUE(ctx.MergeDatabase);
        EXPECT_EQ(ctx.MergeRecordset->RecordCount(), c.records) << c.file;
        // An opened source stands on its first record, position 0. An empty one has no current
        // record and gives -1, as with t_noroman and its 0 records.
        EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), c.records ? 0 : -1) << c.file;
        if (c.table) EXPECT_EQ(ctx.MergeTableName, c.table) << c.file;
    }
}

// A protected Access file is not reported as a failure to open: the caller asks for its password. With
// the password in the connect string it opens through the same table listing.
TEST(MergeSourceFixtures, AProtectedAccessFileIsLeftToItsCallerToAskForThePassword)
{
    SKIP_WITHOUT_FIXTURES();
    MergeTestContext ctx;
    try {
        openThroughTable(ctx, testsupport::fixture("mdb/V2003_with-password.mdb"), 1);
        // Reached only if nothing was thrown, whether the open succeeded or merely reported a
        // message.
        ADD_FAILURE() << "no password asked for: " << ctx.fake.lastMessage().toStdString();
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number, VbErr::InvalidPassword);
    }
    EXPECT_TRUE(ctx.fake.messages.empty()) << ctx.fake.lastMessage().toStdString();
    // The exception must leave neither database nor recordset behind, because the second attempt
    // below uses the same context.
    EXPECT_FALSE(ctx.MergeDatabase);
    EXPECT_FALSE(ctx.MergeRecordset);

    ScriptedSelectTable dlg(ctx);
    // MergeDatabaseName is still set from the first attempt, as the helper fills it in before
    // opening. The table name is empty, so Table1 has to come from the listing.
    EXPECT_TRUE(dlg.openfile(ctx.MergeDatabaseName, QString(), QStringLiteral(";pwd=password")));
    EXPECT_FALSE(dlg.shown);
    EXPECT_EQ(ctx.MergeTableName, QStringLiteral("Table1"));
    ASSERT_TRUE(ctx.MergeRecordset);
    EXPECT_EQ(ctx.MergeRecordset->RecordCount(), 3);
    EXPECT_TRUE(ctx.fake.messages.empty()) << ctx.fake.lastMessage().toStdString();
}

// The list is compared in order, and that order is not alphabetical: in Formate.xls the second
// sheet stands before "Blätt3$". Opening accessLike.mdb twice with different picks, giving 2 and 0
// records, shows that the pick decides and not the position.
TEST(MergeSourceFixtures, SeveralTablesAskForOne)
{
    SKIP_WITHOUT_FIXTURES();
    struct Case {
        const char* file;
        QStringList listed;
        const char* pick;
        int records;
    } cases[] = {
        {"xls/testEXCEL_5.xls", {"Feuil1$", "Feuil2$", "Feuil3$"}, "Feuil1$", 21}, // BIFF5 workbook
        {"xls/Formate.xls", {"Bl\u00e4tt1$", "\u00d6\u00c4\u00dc$", "Bl\u00e4tt3$", "Formate$"}, "Bl\u00e4tt3$", 11},
        {"mdb/accessLike.mdb", {"t_like1", "t_like2"}, "t_like2", 2},
        {"mdb/accessLike.mdb", {"t_like1", "t_like2"}, "t_like1", 0},
    };
    for (const Case& c : cases) {
        MergeTestContext ctx;
        const QString pickName = QString::fromUtf8(c.pick);
        const Opened o = openThroughTable(ctx, testsupport::fixture(c.file), 1,
                                          [&](ScriptedSelectTable& d) { pick(d, pickName); });
        EXPECT_TRUE(o.shown) << c.file;
        EXPECT_EQ(o.tables, c.listed) << c.file;
        EXPECT_TRUE(o.ok) << c.file << ": " << ctx.fake.lastMessage().toStdString();
        EXPECT_EQ(ctx.MergeTableName, pickName);
        if (o.ok) EXPECT_EQ(ctx.MergeRecordset->RecordCount(), c.records) << c.file;
    }
}

TEST(MergeSourceFixtures, AccessWithSeveralTablesListsUserTablesOnly)
{
    SKIP_WITHOUT_FIXTURES();
    MergeTestContext ctx;
    const Opened o = openThroughTable(ctx, testsupport::fixture("mdb/testV1997.mdb"), 1, [](ScriptedSelectTable& d) {
        d.cmdOK_Click(); // nothing chosen yet: the dialog stays
        pick(d, "Table1");
    });
    EXPECT_TRUE(o.shown);
    // This loop would also pass on an empty list, so the check for Table1 after it is what proves
    // that user tables were listed.
    for (const QString& t : o.tables) EXPECT_FALSE(t.startsWith("MSys")) << t.toStdString();
    EXPECT_TRUE(o.tables.contains("Table1"));
    ASSERT_FALSE(ctx.fake.messages.empty());
    EXPECT_EQ(ctx.fake.messages.front().text, "Please select a table");
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(ctx.MergeRecordset->RecordCount(), 2);
}

// Both ways out of the dialog must end in the same state: no table name, no recordset, no database
// and no message, since cancelling is not an error.
TEST(MergeSourceFixtures, CancelLeavesNoHalfOpenSource)
{
    SKIP_WITHOUT_FIXTURES();
    // Each lambda has a type of its own, so std::function is what lets them share one array.
    const std::function<void(ScriptedSelectTable&)> gestures[] = {
        [](ScriptedSelectTable& d) { d.Command2_Click(); },
        [](ScriptedSelectTable& d) { d.reject(); }, // Escape or the close button
    };
    for (const auto& gesture : gestures) {
        MergeTestContext ctx;
        ctx.MergeTableName = "t_like2"; // left from an earlier open
        const Opened o = openThroughTable(ctx, testsupport::fixture("mdb/accessLike.mdb"), 1, gesture);
        EXPECT_TRUE(o.shown);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(ctx.MergeTableName, "");
        EXPECT_FALSE(ctx.MergeRecordset);
        EXPECT_FALSE(ctx.MergeDatabase);
        EXPECT_FALSE(ctx.RecordsetOpen);
        EXPECT_TRUE(ctx.fake.messages.empty());
    }
}

// A linked table is in the list like any other; choosing it says which file holds its records.
TEST(MergeSource, LinkedAccessTableIsListedAndNamesItsSourceFile)
{
    MergeTestContext ctx;
    // The path comes from a folder fixed at build time and not from the shared fixtures, so this
    // test has no skip.
    const Opened o = openThroughTable(ctx, QStringLiteral(MORVELANT_TEST_DATA_DIR "/mdb/linked-tables.mdb"), 1,
                                      [](ScriptedSelectTable& d) { pick(d, "Customers"); });
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(o.tables, QStringList({"t_like1", "t_like2", "Customers", "Donors"}));
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(ctx.RecordsetOpen);
    ASSERT_FALSE(ctx.fake.messages.empty());
    EXPECT_TRUE(ctx.fake.lastMessage().contains("C:\\Mail\\Customers.mdb")) << ctx.fake.lastMessage().toStdString();
    // Shows that the pick was accepted and that the failure came from opening the linked table,
    // not from a missing choice.
    for (const auto& m : ctx.fake.messages) EXPECT_NE(m.text, "Please select a table");
}

// Whatever stops the open, the last message is the general one and no database stays open. The
// expected count tells the paths apart: a missing .dbf first gives the FoxPro message and then the
// general one, a missing .csv only the general one.
TEST(MergeSource, FailuresAreReportedAndCloseTheDatabase)
{
    QTemporaryDir dir;
    writeBytes(dir.path() + "/broken.mdb", "this is no database at all, not even close");
    struct Case {
        QString path;
        int choice;
        int messages;
    } cases[] = {
        {dir.path() + "/broken.mdb", 1, 1},
        {dir.path() + "/missing.dbf", 1, 2}, // the unsupported-file message first
        {dir.path() + "/missing.csv", 1, 1},
    };
    for (const Case& c : cases) {
        MergeTestContext ctx;
        const Opened o = openThroughTable(ctx, c.path, c.choice);
        EXPECT_FALSE(o.ok) << c.path.toStdString();
        EXPECT_FALSE(ctx.MergeDatabase) << c.path.toStdString();
        EXPECT_FALSE(ctx.RecordsetOpen);
        // ASSERT, because the lines below read the first and last message and need at least one to
        // be there.
        ASSERT_EQ(static_cast<int>(ctx.fake.messages.size()), c.messages) << c.path.toStdString();
        if (c.messages == 2) EXPECT_EQ(ctx.fake.messages.front().text, "Visual Fox Pro files are not supported.");
        EXPECT_TRUE(ctx.fake.lastMessage().startsWith("Error occurred while opening databse.\r\nErrors!"))
            << ctx.fake.lastMessage().toStdString();
    }
}

TEST(MergeSource, ConvertedLabelFileOpensAsTableLabel)
{
    QTemporaryDir dir, program;
    // Has to be set before the conversion runs, and points to a temporary folder that goes away
    // with the test.
    qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(program.path()));
    // The blank line separates the labels, so this text gives two records. Each line of a label
    // becomes a field, which puts "Oslo" in F2 of the first record.
    writeBytes(dir.path() + "/l.txt", "Ann\nOslo\n\nBob\nRome\n");
    MergeTestContext ctx;
    ctx.LabelDatabasePath = modLabelFormat::ConvertLabelFile(ctx, dir.path() + "/l.txt", "1", false);
    ASSERT_FALSE(ctx.LabelDatabasePath.isEmpty());
    ctx.MergeConnect.clear();
    ctx.MergeDatabaseName = ctx.LabelDatabasePath;
    ScriptedSelectTable dlg(ctx);
    EXPECT_TRUE(dlg.openfile(ctx.MergeDatabaseName, "LABEL", ctx.MergeConnect));
    EXPECT_FALSE(dlg.shown);
    EXPECT_EQ(ctx.MergeTableName, "LABEL");
    EXPECT_EQ(ctx.MergeRecordset->RecordCount(), 2);
    EXPECT_EQ(ctx.MergeRecordset->Value("F2").toString(), "Oslo");
    // Environment variables belong to the whole process, so it is removed for the tests that run
    // after this one.
    qunsetenv("MORVELANT_PROGRAM_DIR");
}

// What a reader could not read as written reaches the user as a message naming the file, and the
// source still opens.
TEST(MergeSource, ReaderWarningsAreShownOnceWhenTheTableOpens)
{
    SKIP_WITHOUT_FIXTURES();
    QTemporaryDir dir;
    // Only the .db is copied, not the memo file that goes with it, so the reader has something to
    // warn about while the table itself stays readable.
    writeBytes(dir.path() + "/memo.db", testsupport::readAll(testsupport::fixture("paradox/memo.db")));
    MergeTestContext ctx;
    const Opened o = openThroughTable(ctx, dir.path() + "/memo.db", 1);
    EXPECT_TRUE(o.ok);
    ASSERT_EQ(ctx.fake.messages.size(), 1u);
    EXPECT_TRUE(ctx.fake.lastMessage().contains(QDir::toNativeSeparators(dir.path() + "/memo.MB")))
        << ctx.fake.lastMessage().toStdString();
    // Buttons and icon share one number, so both flags are combined: a plain OK box with a warning
    // icon, not the failure message.
    EXPECT_EQ(ctx.fake.messages[0].buttonsAndIcon, int(platform::Msg::OKOnly) | int(platform::Msg::Exclamation));
    // Both records are still there, so the missing memo file costs text but no rows.
    EXPECT_EQ(ctx.MergeRecordset->RecordCount(), 2);
}
