/*
 * Exercises searching and browsing a merge source: first the bare mergesearch::SearchNext on a
 * Recordset, then the windows frmSearch and frmViewDatabase on a shared fixture. The window tests
 * meet in one MergeTestContext: source() installs a recordset there, the window moves its
 * position, and the checks read that position back together with the messages collected in
 * ctx.fake and the calls recorded by the fake design window. Form_Load has to follow source(),
 * since it fills the column list or the grid from the recordset. The last test takes both windows
 * through 100000 generated rows against a time limit.
 */
#include "datasources/frmSearch.h"
#include "datasources/frmViewDatabase.h"
#include "FakeWindows.h"
#include "MergeTestSupport.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// NAME, CITY; row 2 has a Null name, row 3 an empty one.
std::shared_ptr<engine::TableData> people()
{
    auto t = std::make_shared<engine::TableData>();
    t->name = "people";
    for (const char* n : {"NAME", "CITY"}) {
        engine::Field f;
        f.Name = n;
        f.Size = 50;
        t->fields << f;
    }
    // A default-constructed QVariant is invalid and plays the Null. Row 3 holds a valid string of
    // no length instead, and the search cases depend on the two staying different.
    const QVariant null;
    t->rows = {{"Ann Lee", "Oslo"}, {"bob", "Rome"}, {null, "Paris"}, {QString(""), "Nice"}, {"Ann-2", "Bonn"}};
    return t;
}

// A table of the size of a large mailing: ID, NAME, STREET, CITY, ZIP, COUNTRY.
std::shared_ptr<engine::TableData> mailing(int rows)
{
    auto t = std::make_shared<engine::TableData>();
    t->name = "mailing";
    for (const char* n : {"ID", "NAME", "STREET", "CITY", "ZIP", "COUNTRY"}) {
        engine::Field f;
        f.Name = n;
        t->fields << f;
    }
    t->rows.reserve(rows);
    // Numbering starts at 1 while positions start at 0, so position 99998 holds "Name 99999". The
    // ZIP is zero-padded to five digits: i = 42 gives "00042".
    for (int i = 0; i < rows; ++i)
        t->rows.push_back({QString::number(i + 1), QStringLiteral("Name %1").arg(i + 1),
                           QStringLiteral("%1 Main Street").arg(i % 997), QStringLiteral("City %1").arg(i % 101),
                           QStringLiteral("%1").arg(i % 100000, 5, 10, QLatin1Char('0')), QStringLiteral("NO")});
    return t;
}

// TemplateMode is a member because frmViewDatabase writes back to the variable it is given, and
// the tests read the new value here.
struct MergeWindows : ::testing::Test {
    MergeTestContext ctx;
    fakes::FakeDesignWindow design;
    bool TemplateMode = true;
    void SetUp() override { ctx.designWindow = &design; }
    // Replaces an earlier recordset, which lets a test change the source under an open window. A
    // negative position leaves the new recordset where its constructor put it.
    void source(std::shared_ptr<engine::TableData> t, int position)
    {
        ctx.MergeRecordset = std::make_unique<engine::Recordset>(std::move(t));
        ctx.RecordsetOpen = true;
        if (position >= 0) ctx.MergeRecordset->setAbsolutePosition(position);
    }
};

} // namespace

TEST(SearchNext, PatternsFromTheRecordAfterTheCurrentOne)
{
    struct Case {
        int start;
        const char* column;
        const char* pattern;
        int found; // -1: not found (the recordset is then at its end)
    } cases[] = {
        {0, "NAME", "BOB", 1},           // no wildcard: equal in any letter case
        {0, "name", "   bob  ", 1},      // trimmed; the column looked up in any case
        {0, "NAME", "ann lee", -1},      // the current record itself is not searched
        {1, "NAME", "*ann*", 4},         // the word between two stars: contained
        {0, "NAME", "B?B", 1},
        {0, "NAME", "ANN-#", 4},
        {0, "NAME", "ANN-[!0-9]", -1},
        {0, "CITY", "[NP]*", 2},
        {0, "CITY", "[!O]*", 1},
        {0, "NAME", "", 3},              // an empty pattern finds only an empty value, never Null
        {1, "NAME", "*", 3},             // Null never matches, not even "*"
        {4, "CITY", "*", -1},            // on the last record: nothing after it
    };
    // Every case needs its own recordset because a search moves it. Example: "*ann*" from row 1
    // passes the Null and the empty name and stops at row 4, "Ann-2". "ANN-[!0-9]" fails on that
    // same row, since the character after the dash is a digit.
    for (const Case& c : cases) {
        engine::Recordset rs(people());
        rs.setAbsolutePosition(c.start);
        const bool hit = mergesearch::SearchNext(rs, c.column, c.pattern);
        EXPECT_EQ(hit, c.found >= 0) << c.pattern;
        // A hit leaves the recordset on the found row. A miss has run past the last one, so there
        // is no position to compare, only EOF.
        if (c.found >= 0) EXPECT_EQ(rs.AbsolutePosition(), c.found) << c.pattern;
        else EXPECT_TRUE(rs.EOF()) << c.pattern;
    }
}

TEST(SearchNext, AnUnknownColumnFailsBeforeMoving)
{
    engine::Recordset rs(people());
    rs.setAbsolutePosition(2);
    try {
        mergesearch::SearchNext(rs, "ZIP", "x");
        // Reached only if nothing was thrown; FAIL() also returns from the test.
        FAIL() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number, engine::ErrItemNotFound);
    }
    // The name is resolved before the first step, so the caller keeps its place after the error.
    EXPECT_EQ(rs.AbsolutePosition(), 2);
}

TEST_F(MergeWindows, SearchWindowFindsRedrawsAndHides)
{
    source(people(), 0);
    frmSearch dlg(ctx);
    EXPECT_EQ(dlg.windowTitle(), "Search");
    EXPECT_EQ(dlg.cmdSearch->text(), "Search");
    EXPECT_EQ(dlg.cmdClose->text(), "Close");
    dlg.Form_Load();
    ASSERT_EQ(dlg.lstColNames->count(), 2);
    EXPECT_EQ(dlg.lstColNames->item(0)->text(), "NAME");
    EXPECT_TRUE(dlg.lstColNames->selectedItems().isEmpty());
    dlg.show();

    // No column chosen: asked for one, nothing moves.
    dlg.txtValue->setText("bob");
    dlg.cmdSearch_Click();
    ASSERT_EQ(ctx.fake.messages.size(), 1u);
    EXPECT_EQ(ctx.fake.messages[0].text, "Select a column to search");
    EXPECT_EQ(ctx.fake.messages[0].title, "Search");
    EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), 0);

    dlg.lstColNames->item(0)->setSelected(true);
    dlg.cmdSearch_Click();
    EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), 1);
    // The order counts: the found record is displayed first, then the design window takes the
    // focus while the search window hides.
    EXPECT_EQ(design.calls, (QStringList{"displayDocument()", "setFocus()"}));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(ctx.fake.messages.size(), 1u);
}

TEST_F(MergeWindows, SearchWithoutAHitReturnsToTheFirstRecord)
{
    source(people(), 1);
    frmSearch dlg(ctx);
    dlg.Form_Load();
    dlg.lstColNames->item(1)->setSelected(true);
    dlg.txtValue->setText("Rome"); // the current record only
    dlg.show();
    // The search starts at row 2, and the only "Rome" is in row 1, so it runs off the end. The
    // window then goes back to row 0 and redraws, but stays open and leaves the focus alone.
    dlg.cmdSearch_Click();
    ASSERT_EQ(ctx.fake.messages.size(), 1u);
    EXPECT_EQ(ctx.fake.messages[0].text, "Record not found");
    EXPECT_EQ(ctx.fake.messages[0].title, ""); // the program's title
    EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), 0);
    EXPECT_EQ(design.calls, QStringList{"displayDocument()"});
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(MergeWindows, SearchReportsAColumnTheSourceNoLongerHas)
{
    source(people(), 0);
    frmSearch dlg(ctx);
    dlg.Form_Load();
    dlg.lstColNames->item(1)->setSelected(true); // CITY
    auto other = people();
    other->fields[1].Name = "TOWN";
    source(other, 3); // another source opened while the window stayed open
    dlg.txtValue->setText("*");
    // The list still offers CITY from the first source, while the new one has TOWN. The lookup
    // error must end as a message, with position 3 kept and nothing redrawn.
    dlg.cmdSearch_Click();
    ASSERT_EQ(ctx.fake.messages.size(), 1u);
    EXPECT_TRUE(ctx.fake.lastMessage().contains("CITY")) << ctx.fake.lastMessage().toStdString();
    EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), 3);
    EXPECT_TRUE(design.calls.isEmpty());

    // Without a merge source the search does nothing at all.
    ctx.MergeRecordset.reset();
    ctx.fake.messages.clear();
    dlg.cmdSearch_Click();
    EXPECT_TRUE(ctx.fake.messages.empty());
}

TEST_F(MergeWindows, BrowseOpensOnTheCurrentRecordAndEscapeChangesNothing)
{
    source(people(), 3);
    frmViewDatabase dlg(ctx, TemplateMode);
    EXPECT_EQ(dlg.windowTitle(), "View Database");
    ASSERT_TRUE(dlg.Form_Load());
    dlg.show();
    EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), 3);
    EXPECT_EQ(dlg.grdDataGrid->currentIndex().row(), 3);
    auto* model = dlg.grdDataGrid->model();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "CITY");
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), ""); // Null shows empty
    EXPECT_EQ(model->data(model->index(4, 1)).toString(), "Bonn");

    // A single click only selects; Escape then closes without copying the position.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // grid itself.
    QTest::mouseClick(dlg.grdDataGrid->viewport(), Qt::LeftButton, {},
                      dlg.grdDataGrid->visualRect(model->index(1, 0)).center());
    EXPECT_EQ(dlg.grdDataGrid->currentIndex().row(), 1);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(dlg.grdDataGrid, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    // The grid's cursor stands on row 1 by now; the recordset follows it only when a row is
    // picked.
    EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), 3);
    EXPECT_TRUE(TemplateMode);
    EXPECT_TRUE(design.calls.isEmpty());
}

TEST_F(MergeWindows, PickingARowMakesItCurrentAndLeavesTheTemplate)
{
    design.recNum = "Template";
    struct Case {
        const char* gesture;
        std::function<void(frmViewDatabase&)> pick;
    } cases[] = {
        {"Enter", [](frmViewDatabase& d) {
             // Moving the grid's cursor picks nothing yet; the Return key does.
             d.grdDataGrid->setCurrentIndex(d.grdDataGrid->model()->index(2, 1));
             QTest::keyClick(d.grdDataGrid, Qt::Key_Return);
         }},
        {"double-click", [](frmViewDatabase& d) {
             const QModelIndex i = d.grdDataGrid->model()->index(2, 0);
             const QPoint at = d.grdDataGrid->visualRect(i).center();
             QTest::mouseClick(d.grdDataGrid->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(d.grdDataGrid->viewport(), Qt::LeftButton, {}, at);
         }},
    };
    for (const Case& c : cases) {
        source(people(), 0);
        // The pick of the previous case has set this to false.
        TemplateMode = true;
        frmViewDatabase dlg(ctx, TemplateMode);
        ASSERT_TRUE(dlg.Form_Load());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        c.pick(dlg);
        EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), 2) << c.gesture;
        EXPECT_FALSE(TemplateMode) << c.gesture;
        EXPECT_EQ(design.recNum, "") << c.gesture;
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.gesture;
    }
}

TEST_F(MergeWindows, LargeTableOpensAtOnceInBothWindows)
{
    constexpr int kRows = 100000;
    source(mailing(kRows), 76543);
    frmViewDatabase view(ctx, TemplateMode);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(view.Form_Load());
    view.show();
    // Handles the pending show and paint events inside the measured time, so a slow first drawing
    // counts too.
    QCoreApplication::processEvents();
    const qint64 openMs = timer.elapsed();
    EXPECT_LT(openMs, 1500) << "browse window took " << openMs << " ms for " << kRows << " rows";
    EXPECT_EQ(view.grdDataGrid->model()->rowCount(), kRows);
    EXPECT_EQ(view.grdDataGrid->currentIndex().row(), 76543);
    view.grdDataGrid->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.grdDataGrid->model()->data(view.grdDataGrid->model()->index(kRows - 1, 1)).toString(),
              QStringLiteral("Name %1").arg(kRows));
    view.grdDataGrid_Pick(kRows - 1);
    EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), kRows - 1);

    // A search that walks to the end and wraps round.
    frmSearch search(ctx);
    search.Form_Load();
    search.lstColNames->item(1)->setSelected(true);
    // The pick above left the recordset on its last row, from which a forward search would find
    // nothing.
    ctx.MergeRecordset->MoveFirst();
    search.txtValue->setText("name 99999");
    timer.restart();
    search.cmdSearch_Click();
    EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), 99998);
    search.txtValue->setText("no such name");
    // Starts from row 99998, finds no match in the one row left and returns to row 0. The time
    // limit below covers this search and the one before.
    search.cmdSearch_Click();
    EXPECT_EQ(ctx.MergeRecordset->AbsolutePosition(), 0);
    EXPECT_LT(timer.elapsed(), 1500);
}
