#include "datasources/ConnectStrings.h"
#include "datasources/frmSelectTable.h"
#include "datasources/modLabelFormat.h"
#include "MergeTestSupport.h"
#include "TestSupport.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using ConnectStrings::ForFile;

namespace {

// The table dialog with a scripted user.
class ScriptedSelectTable : public frmSelectTable {
public:
    using frmSelectTable::frmSelectTable;
    std::function<void(ScriptedSelectTable&)> user;
    QStringList shownTables; // the list as the user saw it; empty when the dialog never showed
    bool shown = false;

protected:
    void showModal() override
    {
        shown = true;
        for (int i = 0; i < lstTableNames->count(); ++i) shownTables << lstTableNames->item(i)->text();
        if (user) user(*this);
    }
};

struct Opened {
    bool ok = false;
    bool shown = false;
    QStringList tables;
};

// The way the main window's openDB drives a merge file through the connect-string table.
Opened openThroughTable(MergeTestContext& ctx, const QString& path, int filterIndex,
                        std::function<void(ScriptedSelectTable&)> user = {}, const QString& hdr = "HDR=yes;")
{
    const auto target = ForFile(path, filterIndex);
    EXPECT_TRUE(target.has_value());
    ctx.MergeFileName = path;
    ctx.MergeConnect = target->MergeConnect;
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

void pick(ScriptedSelectTable& dlg, const QString& name)
{
    const auto items = dlg.lstTableNames->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    dlg.lstTableNames->setCurrentItem(items.first());
    dlg.cmdOK_Click();
}

} // namespace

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
        if (!c.table.isEmpty()) EXPECT_EQ(t->tableName, c.table) << c.path.toStdString();
    }
    EXPECT_FALSE(ForFile("/d/x/a.doc", 1).has_value());
    EXPECT_TRUE(ConnectStrings::OpenDialogFilter().startsWith("All Data Files |*.xls;*.dbf;*.db;*.mdb;*.txt;*.csv|"));
}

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
    ASSERT_EQ(dlg.lstTableNames->count(), 2);
    EXPECT_EQ(dlg.lstTableNames->item(0)->text(), "Sheet1$");
    EXPECT_EQ(dlg.lstTableNames->item(1)->text(), "Other$");
}

TEST(MergeSourceFixtures, SingleTableFilesOpenAtOnce)
{
    SKIP_WITHOUT_FIXTURES();
    struct Case {
        const char* file;
        int choice;
        int records;
        const char* table; // the table opened, when the listing path chose it
    } cases[] = {
        {"dbf/dbase_83.dbf", 1, 67, nullptr},
        {"dbf/dbase_83.dbf", 2, 67, nullptr},
        {"paradox/AREACODE.DB", 10, 135, nullptr},
        {"mdb/pivot.mdb", 1, 4, "t_pivot"},
        {"mdb/weirdObjectNames.mdb", 12, 1, "19 MB 01 BEZAHLT ???"},
        {"xls/iris-excel-xls.xls", 1, 150, "iris$"},
        {"text/utf8.csv", 1, 2, nullptr},
    };
    for (const Case& c : cases) {
        MergeTestContext ctx;
        const Opened o = openThroughTable(ctx, testsupport::fixture(c.file), c.choice);
        EXPECT_TRUE(o.ok) << c.file << ": " << ctx.fake.lastMessage().toStdString();
        EXPECT_FALSE(o.shown) << c.file;
        if (!o.ok) continue;
        EXPECT_TRUE(ctx.RecordsetOpen);
        EXPECT_EQ(ctx.MergeRecordset->RecordCount(), c.records) << c.file;
        EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), 0) << c.file;
        if (c.table) EXPECT_EQ(ctx.MergeTableName, c.table) << c.file;
    }
}

TEST(MergeSourceFixtures, OldExcelSheetIsOpenedByItsBaseName)
{
    SKIP_WITHOUT_FIXTURES();
    MergeTestContext ctx;
    const Opened o = openThroughTable(ctx, testsupport::fixture("xls/testEXCEL_3.xls"), 13);
    EXPECT_TRUE(o.ok) << ctx.fake.lastMessage().toStdString();
}

TEST(MergeSourceFixtures, WorkbookWithSeveralSheetsAsksForOne)
{
    SKIP_WITHOUT_FIXTURES();
    MergeTestContext ctx;
    const Opened o = openThroughTable(ctx, testsupport::fixture("xls/testEXCEL_5.xls"), 1,
                                      [](ScriptedSelectTable& d) { pick(d, "Feuil1$"); });
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(o.tables, (QStringList{"Feuil1$", "Feuil2$", "Feuil3$"}));
    EXPECT_TRUE(o.ok) << ctx.fake.lastMessage().toStdString();
    EXPECT_EQ(ctx.MergeTableName, "Feuil1$");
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
    for (const QString& t : o.tables) EXPECT_FALSE(t.startsWith("MSys")) << t.toStdString();
    EXPECT_TRUE(o.tables.contains("Table1"));
    ASSERT_FALSE(ctx.fake.messages.empty());
    EXPECT_EQ(ctx.fake.messages.front().text, "Please select a table");
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(ctx.MergeRecordset->RecordCount(), 2);
}

TEST(MergeSourceFixtures, CancelLeavesNoHalfOpenSource)
{
    SKIP_WITHOUT_FIXTURES();
    MergeTestContext ctx;
    const Opened o = openThroughTable(ctx, testsupport::fixture("mdb/accessLike.mdb"), 1,
                                      [](ScriptedSelectTable& d) { d.Command2_Click(); });
    EXPECT_TRUE(o.shown);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(ctx.MergeTableName, "");
    EXPECT_FALSE(ctx.MergeRecordset);
    EXPECT_FALSE(ctx.MergeDatabase);
}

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
        ASSERT_EQ(static_cast<int>(ctx.fake.messages.size()), c.messages) << c.path.toStdString();
        if (c.messages == 2) EXPECT_EQ(ctx.fake.messages.front().text, "Visual Fox Pro files are not supported.");
        EXPECT_TRUE(ctx.fake.lastMessage().startsWith("Error occurred while opening databse.\r\nErrors!"))
            << ctx.fake.lastMessage().toStdString();
    }
}

TEST(MergeSource, ConvertedLabelFileOpensAsTableLabel)
{
    QTemporaryDir dir, program;
    qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(program.path()));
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
    qunsetenv("MORVELANT_PROGRAM_DIR");
}
