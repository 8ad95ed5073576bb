// The fixed-length dialog and the text-format dialog, driven offscreen by a scripted user, up to the
// merge source opened on what they wrote.
#include "datasources/ConnectStrings.h"
#include "datasources/frmFixedLength.h"
#include "datasources/frmSelectTable.h"
#include "datasources/frmSelectTextFormat.h"
#include "MergeTestSupport.h"
#include "FullDisk.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::Msg::No;
using platform::Msg::Yes;

// 60 lines of a name (10 columns), a city (12) and a ZIP code (5): fields 1-10, 11-22 and 23-27.
QByteArray addressFile()
{
    // Each line is 5+5 characters of name, 5+7 of city and 5 digits of ZIP, 27 in all, so the
    // detected layout starts at 1, 11 and 23 with the end mark at 28. i % 10 keeps the number to
    // one digit and the lines equally long.
    QByteArray f;
    for (int i = 0; i < 60; ++i)
        f += "NAME" + QByteArray::number(i % 10) + "     CITY" + QByteArray::number(i % 10) + "       " +
             QByteArray::number(10000 + i) + "\r\n";
    return f;
}

// 60 lines of three fields, 10 columns each.
QByteArray regularFile()
{
    // 10+10+10 characters per line, the ZIP field being "ZIP", five digits and two blanks. The
    // detected layout is 1, 11, 21 and the end mark 31.
    QByteArray f;
    for (int i = 0; i < 60; ++i)
        f += "NAME" + QByteArray::number(i % 10) + "     CITY" + QByteArray::number(i % 10) + "     ZIP" +
             QByteArray::number(10000 + i) + "  \r\n";
    return f;
}

// Replaces the modal loop with the callback user, which plays the person at the dialog and runs
// inside DoFixedLength. The call therefore returns once the callback is done, whether or not a
// button closed the dialog; closed tells the two apart.
class ScriptedFixedLength : public frmFixedLength {
public:
    using frmFixedLength::frmFixedLength;
    std::function<void(ScriptedFixedLength&)> user;
    bool shown = false;
    bool closed = false;

    // The first line of the text box is the ruler; the data lines follow from block 1 on.
    QString ruler() const { return txtData->document()->firstBlock().text(); }
    // The start column of each field plus a last mark one past the record, so n fields give n + 1
    // entries: three fields over 30 columns give 1, 11, 21, 31.
    QList<int> entries() const
    {
        QList<int> v;
        for (int i = 0; i < layout.count(); ++i) v << layout.Val(i);
        return v;
    }
    // Takes the row as the dialog counts it, from 1, while the widget's items count from 0.
    QStringList gridRow(int r) const
    {
        QStringList cells;
        for (int c = 0; c < 4; ++c) cells << fgFieldList->item(r - 1, c)->text();
        return cells;
    }
    // Types `text` over what the box holds, as a user does, then presses `key` (Enter, or Tab to leave).
    void commit(QLineEdit* box, const QString& text, Qt::Key key = Qt::Key_Return)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, key);
    }
    QStringList boxes() const { return {txtSeparatorValue->text(), txtEnd->text(), txtLength->text()}; }

protected:
    // The dialog is really shown, since the tests click at positions in the viewport and move the
    // focus, and is hidden afterwards because no loop ends it.
    void showModal() override
    {
        shown = true;
        show();
        if (user) user(*this);
        hide();
    }
    // The buttons that close the dialog arrive here, so closed stays false when a refused action
    // keeps it open. The base call still does the real closing.
    void done(int r) override
    {
        closed = true;
        frmFixedLength::done(r);
    }
};

// The text-format dialog under a callback in place of its modal loop. It also supplies the
// scripted fixed-length dialog, so that a test can drive both dialogs through one DoSelect: user
// acts on the outer one, and fixedUser on the inner one.
class ScriptedTextFormat : public frmSelectTextFormat {
public:
    // The context goes to the base and is kept here too, because the nested dialog is built on the
    // same one.
    ScriptedTextFormat(DataContext& ctx) : frmSelectTextFormat(ctx), m_data(ctx) {}
    std::function<void(ScriptedTextFormat&)> user;
    std::function<void(ScriptedFixedLength&)> fixedUser;
    bool fixedShown = false;
    bool closed = false;

protected:
    void showModal() override
    {
        if (user) user(*this);
    }
    void done(int r) override
    {
        closed = true;
        frmSelectTextFormat::done(r);
    }
    // Returns true for a cancelled layout. header and widths are references handed on to the
    // nested dialog to fill, and fixedShown records that it got as far as showing itself.
    bool runFixedLength(const QString& fileName, const QString& folder, bool& header,
                        modSchema::WidthList& widths) override
    {
        ScriptedFixedLength dlg(m_data, this);
        dlg.user = fixedUser;
        dlg.DoFixedLength(fileName, folder, header, widths);
        fixedShown = dlg.shown;
        return dlg.Cancelled;
    }

private:
    DataContext& m_data;
};

// The table window never has to show for a text file: the table is named.
class SilentSelectTable : public frmSelectTable {
public:
    using frmSelectTable::frmSelectTable;
    // Stays false when openfile finds the named table by itself, which openText checks.
    bool shown = false;

protected:
    void showModal() override { shown = true; }
};

// Opens the text file the way the main window does after the text-format dialog.
bool openText(MergeTestContext& ctx, const QString& path, bool header)
{
    const auto target = ConnectStrings::ForFile(path, ConnectStrings::TextFileChoice);
    EXPECT_TRUE(target.has_value());
    // EXPECT reports but does not stop, so this return keeps the empty optional from being read.
    if (!target) return false;
    // A folder already in the context wins over the file's own: DoSelect puts the temporary folder
    // there when it worked on a copy.
    QString folder = ctx.MergeDatabaseName.isEmpty() ? target->MergeDatabaseName : ctx.MergeDatabaseName;
    QString table = target->tableName;
    QString connect = target->MergeConnect + (header ? "HDR=yes;" : "HDR=no;");
    // A converted label file is no longer a text source: the folder becomes the created database,
    // the table LABEL, and the connect string empty.
    if (!ctx.LabelDatabasePath.isEmpty()) {
        folder = ctx.LabelDatabasePath;
        table = "LABEL";
        connect.clear();
    }
    ctx.MergeConnect = connect;
    ctx.MergeDatabaseName = folder;
    SilentSelectTable dlg(ctx);
    const bool ok = dlg.openfile(folder, table, connect);
    EXPECT_FALSE(dlg.shown);
    return ok;
}

// The current record as text; a Null value gives an empty string, so it can be written as "" in
// the expected lists.
QStringList record(MergeTestContext& ctx)
{
    QStringList v;
    for (int i = 0; i < ctx.MergeRecordset->FieldCount(); ++i) v << ctx.MergeRecordset->Value(i).toString();
    return v;
}

// Each test gets a new fixture, and with it an empty folder and a context whose fake records
// messages and file requests. A test that runs several cases in one body shares both between them
// and has to reset what a case leaves behind.
struct DialogTest : ::testing::Test {
    QTemporaryDir dir;
    MergeTestContext ctx;
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QByteArray schema() const { return readBytes(path("schema.ini")); }
    // Writes the file and names it in the context by its full path; DoFixedLength and DoSelect
    // take just the file name and a folder.
    QString dataFile(const QByteArray& bytes, const QString& name = "fix.txt")
    {
        EXPECT_TRUE(writeBytes(path(name), bytes));
        ctx.MergeFileName = path(name);
        return path(name);
    }
    QStringList shownTexts() const
    {
        QStringList t;
        for (const auto& m : ctx.fake.messages) t << m.text;
        return t;
    }
};

// The exact bytes expected for regularFile(): no header row, columns named by position, and widths
// equal to the distances between the marks 1, 11, 21 and 31.
const QByteArray regularSection = "[fix.txt]\r\nFormat=FixedLength\r\nMaxScanRows=0\r\nColNameHeader=False\r\n"
                                  "Col1=F1 Text Width 10\r\nCol2=F2 Text Width 10\r\nCol3=F3 Text Width 10\r\n";

} // namespace

TEST_F(DialogTest, FixedLengthCreateJobAsksForFewFieldsThenWrites)
{
    dataFile(regularFile());
    ScriptedFixedLength dlg(ctx);
    // One answer per question, taken in order: the first click gets No, the second Yes.
    ctx.fake.messageAnswers = {No, Yes};
    dlg.user = [&](ScriptedFixedLength& d) {
        EXPECT_EQ(d.windowTitle(), "Create Fixed Length Job");
        EXPECT_TRUE(d.cmdNewFile->isEnabled());
        // A bar stands before the first column of each field and one after the last, with an x at
        // each fifth column and dots between.
        EXPECT_EQ(d.ruler(), "|....x....x|....x....x|....x....x|");
        // The same bars are put into the data lines, so they line up with the ruler.
        EXPECT_EQ(d.txtData->document()->findBlockByNumber(1).text(), "|NAME0     |CITY0     |ZIP10000  |");
        EXPECT_EQ(d.fgFieldList->rowCount(), 3);
        EXPECT_EQ(d.gridRow(2), (QStringList{"Field 2", "11", "20", "10"}));
        EXPECT_EQ(d.fgFieldList->horizontalHeaderItem(3)->text(), "Length");
        d.cmdNewFile->click(); // No: the dialog stays, nothing written
        EXPECT_FALSE(d.closed);
        EXPECT_FALSE(QFile::exists(path("schema.ini")));
        EXPECT_EQ(d.entries(), (QList<int>{1, 11, 21, 31}));
        d.cmdNewFile->click();
        EXPECT_TRUE(d.closed);
    };
    // Starts as true so that the false checked below is seen to come from the dialog.
    bool header = true;
    modSchema::WidthList widths;
    dlg.DoFixedLength("fix.txt", dir.path(), header, widths);
    EXPECT_TRUE(dlg.shown);
    EXPECT_FALSE(dlg.Cancelled);
    EXPECT_FALSE(header);
    ASSERT_EQ(ctx.fake.messages.size(), 2u);
    EXPECT_EQ(ctx.fake.messages[0].text,
              "The current number of fields might not contain enough information for Tansiver, continue?");
    EXPECT_EQ(ctx.fake.messages[0].buttonsAndIcon, platform::Msg::YesNo);
    EXPECT_EQ(ctx.fake.messages[0].title, "Warning");
    EXPECT_EQ(schema(), regularSection);
    ASSERT_TRUE(widths.has_value());
    // The widths end with an extra 0 after the last column.
    EXPECT_EQ(*widths, (std::vector<int16_t>{10, 10, 10, 0}));
}

TEST_F(DialogTest, FixedLengthFourFieldsWriteWithoutAsking)
{
    dataFile(regularFile());
    ScriptedFixedLength dlg(ctx);
    dlg.user = [&](ScriptedFixedLength& d) {
        // A separator at 5 cuts the first field into columns 1 to 4 and 5 to 10, widths 4 and 6.
        d.txtCreate->setText("5");
        d.cmdCreate->click();
        EXPECT_EQ(d.ruler(), "|....|x....x|....x....x|....x....x|");
        EXPECT_EQ(d.fgFieldList->rowCount(), 4);
        d.cmdNewFile->click();
    };
    bool header = false;
    modSchema::WidthList widths;
    dlg.DoFixedLength("fix.txt", dir.path(), header, widths);
    // Three fields raise the question about too little information; four go through with no
    // message.
    EXPECT_TRUE(ctx.fake.messages.empty()) << ctx.fake.lastMessage().toStdString();
    EXPECT_FALSE(dlg.Cancelled);
    ASSERT_TRUE(widths.has_value());
    EXPECT_EQ(*widths, (std::vector<int16_t>{4, 6, 10, 10, 0}));
}

TEST_F(DialogTest, FixedLengthRulerClickGridAndEditBoxes)
{
    dataFile(regularFile());
    ScriptedFixedLength dlg(ctx);
    dlg.user = [&](ScriptedFixedLength& d) {
        // A click just after the second bar removes that separator.
        QTextCursor caret(d.txtData->document());
        // Position 0 is the first bar and 1 to 10 are the columns of field 1, so the second bar is
        // at 11 and position 12 lies just after it.
        caret.setPosition(12);
        QTest::mouseClick(d.txtData->viewport(), Qt::LeftButton, {}, d.txtData->cursorRect(caret).center());
        EXPECT_EQ(d.entries(), (QList<int>{1, 21, 31}));
        EXPECT_EQ(d.ruler(), "|....x....x....x....x|....x....x|");
        // A click on a data row changes nothing.
        caret.setPosition(d.txtData->document()->findBlockByNumber(2).position() + 5);
        QTest::mouseClick(d.txtData->viewport(), Qt::LeftButton, {}, d.txtData->cursorRect(caret).center());
        EXPECT_EQ(d.entries(), (QList<int>{1, 21, 31}));
        d.txtData_Click(11); // between the marks of columns 10 and 11: adds 11 again
        EXPECT_EQ(d.entries(), (QList<int>{1, 11, 21, 31}));

        // A click on a grid row fills the boxes.
        const QRect cell = d.fgFieldList->visualItemRect(d.fgFieldList->item(1, 1));
        QTest::mouseClick(d.fgFieldList->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(d.lblField->text(), "Field 2");
        EXPECT_EQ(d.txtSeparatorValue->text(), "11");
        EXPECT_EQ(d.txtEnd->text(), "20");
        EXPECT_EQ(d.txtLength->text(), "10");

        d.commit(d.txtEnd, "15"); // Enter applies the box
        // The end of field 2 goes to 15 by moving the start of the next field from 21 to 16; field
        // 3 then runs from 16 to 30.
        EXPECT_EQ(d.entries(), (QList<int>{1, 11, 16, 31}));
        EXPECT_EQ(d.gridRow(3), (QStringList{"Field 3", "16", "30", "15"}));
        // selected counts from 0, unlike the grid rows: 1 is Field 2, which stays selected after
        // the change.
        EXPECT_EQ(d.layout.selected, 1);
        EXPECT_TRUE(ctx.fake.messages.empty());

        d.commit(d.txtLength, "1"); // a length of 1 is accepted
        // Start 11 plus length 1 puts the next field at 12.
        EXPECT_EQ(d.entries(), (QList<int>{1, 11, 12, 31}));

        d.fgFieldList_Click(3);
        d.commit(d.txtEnd, "25"); // the last field's end never moves
        EXPECT_EQ(ctx.fake.lastMessage(), "New end can not be greater than the start of the end of the next field");
        EXPECT_EQ(ctx.fake.messages.back().title, "Fixed Length");
        EXPECT_EQ(d.txtEnd->text(), "30");
        EXPECT_EQ(d.entries(), (QList<int>{1, 11, 12, 31}));

        d.commit(d.txtSeparatorValue, "abc");
        EXPECT_EQ(ctx.fake.lastMessage(), "Value entered must be a numeric value");
        // Column 1 belongs to the first field, so the bound named in the message is itself
        // refused.
        d.commit(d.txtSeparatorValue, "1");
        EXPECT_EQ(ctx.fake.lastMessage(), "Value entered must be between 1 and30");
        EXPECT_EQ(d.entries(), (QList<int>{1, 11, 12, 31}));

        // 12 is already the start of field 3; a second separator there would make a field without
        // columns.
        d.txtCreate->setText("12");
        d.cmdCreate->click();
        EXPECT_EQ(ctx.fake.lastMessage(), "Value is already in the list");
        // Columns are whole numbers: a fraction gets the same message as letters.
        d.txtCreate->setText("7.5");
        d.cmdCreate->click();
        EXPECT_EQ(ctx.fake.lastMessage(), "Value entered must be a numeric value");
        EXPECT_EQ(d.entries(), (QList<int>{1, 11, 12, 31}));
        d.cmdCancel->click();
    };
    bool header = false;
    modSchema::WidthList widths;
    dlg.DoFixedLength("fix.txt", dir.path(), header, widths);
    EXPECT_TRUE(dlg.Cancelled);
}

// A value typed into one box and applied moves the field's bounds; the other boxes then show the field as it
// is, and moving through them, or Enter in one the user did not change, applies nothing.
TEST_F(DialogTest, FixedLengthBoxesShowTheFieldAsItIsAndApplyOnlyWhatWasTyped)
{
    dataFile(addressFile());
    // Each case edits one box of field 2, which starts as columns 11 to 22. A start of 13 keeps
    // the end and gives length 10; an end of 20 moves the next start to 21; a length of 8 gives
    // the next start 11 + 8 = 19.
    const struct {
        const char* what;
        // A pointer to member, because each case builds a new dialog and the box exists only
        // inside it.
        QLineEdit* ScriptedFixedLength::*box;
        const char* typed;
        Qt::Key key;
        QList<int> entries;
        QStringList boxes; // Starts, Ends, Length of field 2 afterwards
    } cases[] = {
        {"Start, Enter", &ScriptedFixedLength::txtSeparatorValue, "13", Qt::Key_Return, {1, 13, 23, 28}, {"13", "22", "10"}},
        {"Start, Tab", &ScriptedFixedLength::txtSeparatorValue, "13", Qt::Key_Tab, {1, 13, 23, 28}, {"13", "22", "10"}},
        {"Start written otherwise", &ScriptedFixedLength::txtSeparatorValue, "013", Qt::Key_Return, {1, 13, 23, 28}, {"13", "22", "10"}},
        {"Ends, Enter", &ScriptedFixedLength::txtEnd, "20", Qt::Key_Return, {1, 11, 21, 28}, {"11", "20", "10"}},
        {"Ends, Tab", &ScriptedFixedLength::txtEnd, "20", Qt::Key_Tab, {1, 11, 21, 28}, {"11", "20", "10"}},
        {"Length, Enter", &ScriptedFixedLength::txtLength, "8", Qt::Key_Return, {1, 11, 19, 28}, {"11", "18", "8"}},
        {"Length, Tab", &ScriptedFixedLength::txtLength, "8", Qt::Key_Tab, {1, 11, 19, 28}, {"11", "18", "8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The context is shared by the cases, so messages from an earlier one would count in the
        // check at the end.
        ctx.fake.messages.clear();
        ScriptedFixedLength dlg(ctx);
        dlg.user = [&](ScriptedFixedLength& d) {
            // Tab moves the focus, and leaving a box applies it, only in the active window.
            d.activateWindow();
            // ASSERT in the callback leaves the callback alone; DoFixedLength still returns, and
            // the loop goes on.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            ASSERT_EQ(d.entries(), (QList<int>{1, 11, 23, 28}));
            const QRect cell = d.fgFieldList->visualItemRect(d.fgFieldList->item(1, 1));
            QTest::mouseClick(d.fgFieldList->viewport(), Qt::LeftButton, {}, cell.center());
            ASSERT_EQ(d.boxes(), (QStringList{"11", "22", "12"}));

            d.commit(d.*c.box, c.typed, c.key);
            EXPECT_EQ(d.entries(), c.entries);
            EXPECT_EQ(d.boxes(), c.boxes);

            // Through the three boxes with Tab, then Enter in each without typing: nothing moves.
            d.txtSeparatorValue->setFocus();
            for (QLineEdit* box : {d.txtSeparatorValue, d.txtEnd, d.txtLength}) {
                // Tab has to go from start to end to length; checking the focus first shows that
                // the keys reach the intended box.
                EXPECT_EQ(QApplication::focusWidget(), box);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            // By now each box has been left once and gets Enter as well. Their texts are the
            // values the dialog itself put there, so both ways of applying must find nothing to
            // do.
            for (QLineEdit* box : {d.txtSeparatorValue, d.txtEnd, d.txtLength}) QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(d.entries(), c.entries);
            EXPECT_EQ(d.boxes(), c.boxes);
            EXPECT_EQ(d.gridRow(2), (QStringList{"Field 2"} + c.boxes));
            EXPECT_TRUE(ctx.fake.messages.empty()) << ctx.fake.lastMessage().toStdString();
            d.cmdCancel->click();
        };
        bool header = false;
        modSchema::WidthList widths;
        dlg.DoFixedLength("fix.txt", dir.path(), header, widths);
    }
}

// Boxes that show a field from before a Create or a ruler click still show what they showed; Enter in them
// or leaving them is no request to put that back.
TEST_F(DialogTest, FixedLengthBoxesLeftOverFromAnotherLayoutApplyNothing)
{
    dataFile(addressFile());
    ScriptedFixedLength dlg(ctx);
    dlg.user = [&](ScriptedFixedLength& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.fgFieldList_Click(2);
        ASSERT_EQ(d.boxes(), (QStringList{"11", "22", "12"}));
        // Cuts field 2 into 11 to 17 and 18 to 22, while the boxes still show 11, 22 and 12 from
        // the whole field.
        d.txtCreate->setText("18");
        d.cmdCreate->click();
        ASSERT_EQ(d.entries(), (QList<int>{1, 11, 18, 23, 28}));
        for (QLineEdit* box : {d.txtSeparatorValue, d.txtEnd, d.txtLength}) {
            box->setFocus();
            // Applying the old end of 22 would ask for the next field to start at 23 and so undo
            // the separator at 18.
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Tab);
        }
        EXPECT_EQ(d.entries(), (QList<int>{1, 11, 18, 23, 28}));
        // What the user types still applies to the field.
        d.commit(d.txtLength, "5");
        EXPECT_EQ(d.entries(), (QList<int>{1, 11, 16, 23, 28}));
        EXPECT_EQ(d.boxes(), (QStringList{"11", "15", "5"}));
        EXPECT_TRUE(ctx.fake.messages.empty()) << ctx.fake.lastMessage().toStdString();
        d.cmdCancel->click();
    };
    bool header = false;
    modSchema::WidthList widths;
    dlg.DoFixedLength("fix.txt", dir.path(), header, widths);
}

TEST_F(DialogTest, FixedLengthCancelEscapeAndCloseButtonWriteNothing)
{
    dataFile(regularFile());
    // The actions take the base class, as this test runs the dialog with its own modal loop.
    struct Way {
        const char* what;
        std::function<void(frmFixedLength&)> leave;
    } ways[] = {
        {"Cancel", [](frmFixedLength& d) { d.cmdCancel->click(); }},
        {"Escape", [](frmFixedLength& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close button", [](frmFixedLength& d) { d.close(); }},
    };
    for (const Way& w : ways) {
        frmFixedLength dlg(ctx); // the real modal loop
        bool left = false;
        // The timer fires once DoFixedLength has entered its event loop; left shows that the
        // action ran and the dialog did not return before it.
        QTimer::singleShot(0, &dlg, [&] {
            left = true;
            w.leave(dlg);
        });
        QTimer::singleShot(5000, &dlg, [&] { dlg.done(42); }); // never hang on a broken close
        bool header = true;
        // A layout from before, which has to survive each way of leaving.
        modSchema::WidthList widths = std::vector<int16_t>{7, 0};
        dlg.DoFixedLength("fix.txt", dir.path(), header, widths);
        EXPECT_TRUE(left) << w.what;
        // 42 is the watchdog's result, so it tells a dialog that had to be forced shut from one
        // that closed by itself.
        EXPECT_NE(dlg.result(), 42) << w.what;
        EXPECT_TRUE(dlg.Cancelled) << w.what;
        EXPECT_FALSE(QFile::exists(path("schema.ini"))) << w.what;
        EXPECT_EQ(*widths, (std::vector<int16_t>{7, 0})) << w.what;
    }
}

TEST_F(DialogTest, FixedLengthFailedWriteKeepsTheDialogOpen)
{
    dataFile(regularFile());
    ScriptedFixedLength dlg(ctx);
    dlg.user = [&](ScriptedFixedLength& d) {
        // The three fields raise the question first. No answer is queued, and the fake's default
        // lets the write go ahead and fail.
        d.cmdNewFile->click();
        EXPECT_FALSE(d.closed);
        EXPECT_TRUE(ctx.fake.lastMessage().endsWith("MRV:1003")) << ctx.fake.lastMessage().toStdString();
        d.cmdCancel->click();
    };
    bool header = false;
    modSchema::WidthList widths;
    // A "folder" below a plain file cannot be written.
    dlg.DoFixedLength("fix.txt", path("fix.txt") + "/sub", header, widths);
    // After the failure the dialog stays usable and is left with Cancel, so the caller's widths
    // stay unset.
    EXPECT_TRUE(dlg.Cancelled);
    EXPECT_FALSE(widths.has_value());
}

TEST_F(DialogTest, FixedLengthUnreadableFileLeavesOnlyCancel)
{
    // One line of 40000 characters, more columns than the int16_t widths can count (32767).
    dataFile(QByteArray(40000, 'x') + "\r\n");
    ScriptedFixedLength dlg(ctx);
    dlg.user = [&](ScriptedFixedLength& d) {
        for (QWidget* w : {(QWidget*)d.txtData, (QWidget*)d.fgFieldList, (QWidget*)d.txtSeparatorValue,
                           (QWidget*)d.txtEnd, (QWidget*)d.txtLength, (QWidget*)d.txtCreate, (QWidget*)d.cmdCreate,
                           (QWidget*)d.cmdNewFile, (QWidget*)d.cmdLoadTemplate, (QWidget*)d.cmdSaveTemplate})
            EXPECT_FALSE(w->isEnabled());
        EXPECT_TRUE(d.cmdCancel->isEnabled());
        d.cmdCancel->click();
    };
    bool header = false;
    modSchema::WidthList widths;
    dlg.DoFixedLength("fix.txt", dir.path(), header, widths);
    ASSERT_EQ(ctx.fake.messages.size(), 1u);
    EXPECT_TRUE(ctx.fake.messages[0].text.startsWith("Error number:6\r\n")) << ctx.fake.messages[0].text.toStdString();
    EXPECT_EQ(ctx.fake.messages[0].buttonsAndIcon, platform::Msg::Critical);
    EXPECT_EQ(ctx.fake.messages[0].title, "Error");
    EXPECT_TRUE(dlg.Cancelled);
}

TEST_F(DialogTest, FixedLengthTemplatesSaveAndLoad)
{
    dataFile(regularFile());
    const QString tpl = path("layout.tpl");
    ScriptedFixedLength dlg(ctx);
    dlg.user = [&](ScriptedFixedLength& d) {
        ctx.fake.fileAnswers = {platform::FileChoice{tpl, 1}};
        d.cmdSaveTemplate->click();
        // The file holds the entries one per line, end mark included: 31 is one past the 30
        // columns.
        EXPECT_EQ(readBytes(tpl), QByteArray("1\r\n11\r\n21\r\n31\r\n"));
        EXPECT_EQ(ctx.fake.lastMessage(), "Template saved");
        EXPECT_EQ(ctx.fake.messages.back().title, "Saved");
        ASSERT_EQ(ctx.fake.fileRequests.size(), 1u);
        EXPECT_EQ(ctx.fake.fileRequests[0].filter, "Templates (*.tpl)|*.tpl");
        EXPECT_TRUE(ctx.fake.fileRequests[0].defaultName.isEmpty());

        // Makes the layout differ from the saved one, so that an unwanted overwrite or a load that
        // does nothing would show.
        d.txtCreate->setText("5");
        d.cmdCreate->click();
        ctx.fake.fileAnswers = {platform::FileChoice{tpl, 1}};
        ctx.fake.messageAnswers = {No};
        d.cmdSaveTemplate->click(); // the file exists: No keeps it
        EXPECT_EQ(ctx.fake.lastMessage(), "File already exists, overwrite?");
        EXPECT_EQ(ctx.fake.messages.back().buttonsAndIcon, platform::Msg::YesNo);
        EXPECT_EQ(readBytes(tpl), QByteArray("1\r\n11\r\n21\r\n31\r\n"));

        ctx.fake.fileAnswers = {std::nullopt}; // a cancelled file dialog does nothing
        // Taken after the overwrite question, so the comparison sees just what the cancelled load
        // adds.
        const size_t shown = ctx.fake.messages.size();
        d.cmdLoadTemplate->click();
        EXPECT_EQ(ctx.fake.messages.size(), shown);
        EXPECT_EQ(d.entries(), (QList<int>{1, 5, 11, 21, 31}));

        ctx.fake.fileAnswers = {platform::FileChoice{tpl, 1}};
        d.cmdLoadTemplate->click();
        // Loading replaces the layout instead of adding to it: the separator at 5 is gone.
        EXPECT_EQ(d.entries(), (QList<int>{1, 11, 21, 31}));
        EXPECT_EQ(d.fgFieldList->rowCount(), 3);
        EXPECT_EQ(d.ruler(), "|....x....x|....x....x|....x....x|");

        // Blank and non-numeric lines are skipped.
        writeBytes(path("odd.tpl"), "1\r\n\r\nsix\r\n16\r\n31\r\n");
        ctx.fake.fileAnswers = {platform::FileChoice{path("odd.tpl"), 1}};
        d.cmdLoadTemplate->click();
        EXPECT_EQ(d.entries(), (QList<int>{1, 16, 31}));

        // A column past the record puts the detected layout back.
        writeBytes(path("wide.tpl"), "1\r\n40\r\n");
        ctx.fake.fileAnswers = {platform::FileChoice{path("wide.tpl"), 1}};
        d.cmdLoadTemplate->click();
        EXPECT_EQ(ctx.fake.lastMessage(), "Value in template larger than record length");
        EXPECT_EQ(ctx.fake.messages.back().buttonsAndIcon, platform::Msg::Exclamation);
        EXPECT_EQ(ctx.fake.messages.back().title, "Error");
        // This is the layout detected from the file, not the 1, 16, 31 that was loaded just
        // before.
        EXPECT_EQ(d.entries(), (QList<int>{1, 11, 21, 31}));
        EXPECT_EQ(d.fgFieldList->rowCount(), 3);
        d.cmdCancel->click();
    };
    bool header = false;
    modSchema::WidthList widths;
    dlg.DoFixedLength("fix.txt", dir.path(), header, widths);
}

// Saving a template over an older one on a full disk: the older one stays, and the message says why and
// which file; "Template saved" is not shown.
TEST_F(DialogTest, AFullDiskKeepsTheOldTemplateAndSaysWhy)
{
    QString why;
    // Each way of filling a disk that works on this machine is tried in turn; with none, why holds
    // the reason and the test is skipped.
    const auto disks = testsupport::FullDisk::all(&why);
    if (disks.empty()) GTEST_SKIP() << "SKIPPED: no way to fill a disk here: " << why.toStdString();
    dataFile(regularFile());
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk->name());
        const QString tpl = disk->path("layout.tpl");
        writeBytes(tpl, "1\r\n6\r\n");
        QString answer;
        ScriptedFixedLength dlg(ctx);
        dlg.user = [&](ScriptedFixedLength& d) {
            answer = disk->run(0, [&] {
                ctx.fake.messages.clear();
                ctx.fake.fileAnswers = {platform::FileChoice{tpl, 1}};
                ctx.fake.messageAnswers = {Yes}; // over the older template
                d.cmdSaveTemplate->click();
                return shownTexts().join(" | ");
            });
            d.cmdCancel->click();
        };
        bool header = false;
        modSchema::WidthList widths;
        dlg.DoFixedLength("fix.txt", dir.path(), header, widths);
        // The whole text is compared, so the list holds the question and the error and nothing
        // more.
        EXPECT_EQ(answer.toStdString(),
                  ("File already exists, overwrite? | Error number:70\r\n" + disk->reason() + ": " + tpl).toStdString());
        EXPECT_EQ(readBytes(tpl), "1\r\n6\r\n");
        // Hidden files are listed too: the failed save must not leave a partial or temporary file
        // in the folder.
        EXPECT_EQ(QDir(disk->folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"layout.tpl"});
    }
}

TEST(TextFormatDialog, EachFormatWritesItsSectionAndOpens)
{
    struct Case {
        const char* what;
        QByteArray file;
        std::function<void(ScriptedTextFormat&)> choose;
        // Whether the header box gets ticked, and so what ColNameHeader and the HDR value must
        // become.
        bool header;
        QByteArray formatLine;
        // 4 for CSV, 1 for tab and 3 for a given character, which alone fills DELIMITER.
        int DELIMITTYPE;
        QString DELIMITER;
        QStringList firstRecord;
    } cases[] = {
        {"CSV with header", "name,city\r\nAnn,Oslo\r\nBob,Rome\r\n", [](ScriptedTextFormat&) {}, true,
         "Format=CSVDelimited", 4, "", {"Ann", "Oslo"}},
        {"CSV without header", "Ann,Oslo\r\nBob,Rome\r\n", [](ScriptedTextFormat&) {}, false, "Format=CSVDelimited", 4,
         "", {"Ann", "Oslo"}},
        {"tab", "name\tcity\r\nAnn\tOslo\r\n", [](ScriptedTextFormat& d) { d.optTabDelimited->setChecked(true); },
         true, "Format=TabDelimited", 1, "", {"Ann", "Oslo"}},
        {"bar", "Ann|Oslo\r\nBob|Rome\r\n",
         [](ScriptedTextFormat& d) {
             d.optSpecify->setChecked(true);
             d.txtDelimiter->setText("|");
         },
         false, "Format=Delimited(|)", 3, "|", {"Ann", "Oslo"}},
        {"semicolon", "name;city\r\nAnn;Oslo\r\n",
         [](ScriptedTextFormat& d) {
             d.optSpecify->setChecked(true);
             d.txtDelimiter->setText(";");
         },
         true, "Format=Delimited(;)", 3, ";", {"Ann", "Oslo"}},
    };
    for (const Case& c : cases) {
        MergeTestContext ctx;
        QTemporaryDir dir;
        const QString file = dir.path() + "/data.txt";
        writeBytes(file, c.file);
        ctx.MergeFileName = file;
        ScriptedTextFormat dlg(ctx);
        dlg.user = [&](ScriptedTextFormat& d) {
            // Checked before c.choose: CSV without a header is the state the dialog opens in,
            // which is why the CSV cases have nothing to choose.
            EXPECT_TRUE(d.optCSV->isChecked());
            EXPECT_FALSE(d.chkHeader->isChecked());
            // Eight characters end before the first line break in each case, so the CR LF of the
            // file and the line feed of the preview do not matter.
            EXPECT_TRUE(d.rtbPreview->toPlainText().startsWith(QString::fromLatin1(c.file.left(8))));
            c.choose(d);
            d.chkHeader->setChecked(c.header);
            d.cmdContinue->click();
        };
        // Starts as the opposite of the expected value, so a dialog that leaves it alone fails.
        bool header = !c.header;
        TextFormatChoice choice;
        dlg.DoSelect("data.txt", dir.path(), header, choice);
        EXPECT_TRUE(dlg.closed) << c.what;
        EXPECT_FALSE(dlg.Cancelled) << c.what;
        EXPECT_EQ(header, c.header) << c.what;
        EXPECT_EQ(choice.HeaderRow, c.header) << c.what;
        EXPECT_EQ(choice.DELIMITTYPE, c.DELIMITTYPE) << c.what;
        EXPECT_EQ(choice.DELIMITER, c.DELIMITER) << c.what;
        const QByteArray section = readBytes(dir.path() + "/schema.ini");
        // Just the head of the section is compared; whatever follows these lines is left open.
        EXPECT_TRUE(section.startsWith("[data.txt]\r\n" + c.formatLine + "\r\nMaxScanRows=0\r\nColNameHeader=" +
                                       (c.header ? "True" : "False") + "\r\n"))
            << c.what << ": " << section.constData();
        ASSERT_TRUE(openText(ctx, file, header)) << c.what << ": " << ctx.fake.lastMessage().toStdString();
        EXPECT_EQ(record(ctx), c.firstRecord) << c.what;
    }
}

TEST_F(DialogTest, TextFormatDelimiterChecks)
{
    dataFile("a|b\r\n", "data.txt");
    ScriptedTextFormat dlg(ctx);
    dlg.user = [&](ScriptedTextFormat& d) {
        d.optSpecify->setChecked(true);
        d.cmdContinue->click();
        EXPECT_EQ(ctx.fake.lastMessage(), "A delimiter must be specified");
        d.txtDelimiter->setText("\"");
        d.cmdContinue->click();
        EXPECT_EQ(ctx.fake.lastMessage(), "Double quote is not allowed as a delimiter");
        EXPECT_EQ(ctx.fake.messages.back().buttonsAndIcon, platform::Msg::OKOnly);
        EXPECT_FALSE(d.closed);
        EXPECT_FALSE(QFile::exists(path("schema.ini")));
        // The box still holds the double quote, which would take up its one character.
        d.txtDelimiter->clear();
        QTest::keyClicks(d.txtDelimiter, "ab"); // one character only
        EXPECT_EQ(d.txtDelimiter->text(), "a");
        d.cmdCancel->click();
    };
    bool header = false;
    TextFormatChoice choice;
    dlg.DoSelect("data.txt", dir.path(), header, choice);
    EXPECT_TRUE(dlg.Cancelled);
    EXPECT_EQ(choice.DELIMITTYPE, 0);
}

TEST_F(DialogTest, TextFormatCancelThenContinueAndTheCloseButton)
{
    dataFile("a,b\r\n", "data.txt");
    TextFormatChoice choice;
    choice.DELIMITTYPE = 2;
    choice.COLWIDTH = std::vector<int16_t>{3, 4, 0};
    {
        frmSelectTextFormat dlg(ctx); // the real modal loop, left by the window's close button
        QTimer::singleShot(0, &dlg, [&] { dlg.close(); });
        QTimer::singleShot(5000, &dlg, [&] { dlg.done(42); });
        bool header = true;
        dlg.DoSelect("data.txt", dir.path(), header, choice);
        EXPECT_NE(dlg.result(), 42);
        EXPECT_TRUE(dlg.Cancelled);
        // Even when cancelled, the header flag comes back false, although it went in as true.
        EXPECT_FALSE(header);
        EXPECT_EQ(choice.DELIMITTYPE, 2);
    }
    ScriptedTextFormat dlg(ctx);
    dlg.user = [](ScriptedTextFormat& d) { d.cmdCancel->click(); };
    bool header = false;
    dlg.DoSelect("data.txt", dir.path(), header, choice);
    EXPECT_TRUE(dlg.Cancelled);
    // The same dialog object is used again, so DoSelect must clear Cancelled from the first run.
    dlg.user = [](ScriptedTextFormat& d) { d.cmdContinue->click(); };
    dlg.DoSelect("data.txt", dir.path(), header, choice);
    EXPECT_FALSE(dlg.Cancelled);
    EXPECT_EQ(choice.DELIMITTYPE, 4);
    EXPECT_EQ(*choice.COLWIDTH, (std::vector<int16_t>{3, 4, 0})); // only a fixed-length layout sets widths
}

TEST_F(DialogTest, TextFormatCancelledFixedLengthLeavesTheSchemaRecord)
{
    dataFile(regularFile());
    ScriptedTextFormat dlg(ctx);
    dlg.user = [](ScriptedTextFormat& d) {
        d.optFixedLength->setChecked(true);
        d.cmdContinue->click();
    };
    dlg.fixedUser = [](ScriptedFixedLength& d) { d.cmdCancel->click(); };
    TextFormatChoice choice;
    choice.DELIMITTYPE = 3;
    choice.DELIMITER = ";";
    bool header = false;
    dlg.DoSelect("fix.txt", dir.path(), header, choice);
    EXPECT_TRUE(dlg.fixedShown);
    // Cancel in the inner dialog cancels the outer one as well and closes it.
    EXPECT_TRUE(dlg.Cancelled);
    EXPECT_TRUE(dlg.closed);
    EXPECT_EQ(choice.DELIMITTYPE, 3);
    EXPECT_EQ(choice.DELIMITER, ";");
    EXPECT_FALSE(choice.COLWIDTH.has_value());
    EXPECT_FALSE(QFile::exists(path("schema.ini")));
}

TEST_F(DialogTest, FixedLengthFileLaidOutWrittenAndOpened)
{
    const QString file = dataFile(regularFile());
    ScriptedTextFormat dlg(ctx);
    dlg.user = [](ScriptedTextFormat& d) {
        d.optFixedLength->setChecked(true);
        d.chkHeader->setChecked(true); // not used: a fixed-length file has no header row
        d.cmdContinue->click();
    };
    dlg.fixedUser = [](ScriptedFixedLength& d) { d.cmdNewFile->click(); }; // Yes to the warning
    TextFormatChoice choice;
    bool header = true;
    dlg.DoSelect("fix.txt", dir.path(), header, choice);
    EXPECT_FALSE(dlg.Cancelled);
    EXPECT_FALSE(header);
    // 2 stands for the fixed-length choice, which also fills COLWIDTH.
    EXPECT_EQ(choice.DELIMITTYPE, 2);
    ASSERT_TRUE(choice.COLWIDTH.has_value());
    EXPECT_EQ(*choice.COLWIDTH, (std::vector<int16_t>{10, 10, 10, 0}));
    EXPECT_EQ(schema(), regularSection);
    ASSERT_TRUE(openText(ctx, file, header)) << ctx.fake.lastMessage().toStdString();
    EXPECT_EQ(ctx.MergeRecordset->RecordCount(), 60);
    EXPECT_EQ(record(ctx), (QStringList{"NAME0", "CITY0", "ZIP10000"}));
    ctx.MergeRecordset->MoveLast();
    // The last line is i = 59, so its digit is 59 % 10 = 9 and its ZIP 10000 + 59.
    EXPECT_EQ(record(ctx), (QStringList{"NAME9", "CITY9", "ZIP10059"}));
}

TEST_F(DialogTest, FixedLengthRegisterLaidOutByTemplateAndOpened)
{
    SKIP_WITHOUT_FIXTURES();
    // A name-and-address register of 14 fixed columns (widths 14,1,7,6,10,25,24,5,1,6,24,1,8,1).
    const QString file = dataFile(readBytes(testsupport::fixture("text/schema-ini/ggddata.txt")), "ggddata.txt");
    // The template is the running sum of the widths: 1, 1 + 14 = 15, 15 + 1 = 16, 16 + 7 = 23, up
    // to the end mark 134 for a record of 133 columns.
    writeBytes(path("ggd.tpl"), "1\r\n15\r\n16\r\n23\r\n29\r\n39\r\n64\r\n88\r\n93\r\n94\r\n100\r\n124\r\n125\r\n133\r\n134\r\n");
    ScriptedTextFormat dlg(ctx);
    dlg.user = [](ScriptedTextFormat& d) {
        d.optFixedLength->setChecked(true);
        d.cmdContinue->click();
    };
    dlg.fixedUser = [&](ScriptedFixedLength& d) {
        EXPECT_EQ(d.layout.recordLength, 133);
        ctx.fake.fileAnswers = {platform::FileChoice{path("ggd.tpl"), 1}};
        d.cmdLoadTemplate->click();
        EXPECT_EQ(d.fgFieldList->rowCount(), 14);
        d.cmdNewFile->click();
    };
    TextFormatChoice choice;
    bool header = false;
    dlg.DoSelect("ggddata.txt", dir.path(), header, choice);
    EXPECT_TRUE(ctx.fake.messages.empty()) << ctx.fake.lastMessage().toStdString();
    ASSERT_TRUE(choice.COLWIDTH.has_value());
    EXPECT_EQ(*choice.COLWIDTH, (std::vector<int16_t>{14, 1, 7, 6, 10, 25, 24, 5, 1, 6, 24, 1, 8, 1, 0}));
    ASSERT_TRUE(openText(ctx, file, header)) << ctx.fake.lastMessage().toStdString();
    EXPECT_EQ(ctx.MergeRecordset->RecordCount(), 20);
    EXPECT_EQ(record(ctx), (QStringList{"20171016104951", "P", "0345643", "Tj.", "", "Hekking", "Gedoogstraat", "00012",
                                        "", "1403ET", "Juinen", "M", "19410810", "E"}));
    ctx.MergeRecordset->MoveNext();
    EXPECT_EQ(ctx.MergeRecordset->Value("F5").toString(), "van der");
    EXPECT_EQ(ctx.MergeRecordset->Value("F11").toString(), "Ter Weksel");
}

TEST_F(DialogTest, TextFormatLabelFileIsConverted)
{
    QTemporaryDir program;
    // Sends the program folder to a temporary one for this test; it is unset again at the end,
    // where a later test would otherwise inherit it.
    qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(program.path()));
    // A blank line parts the labels and each line becomes a field: two records, with Oslo as F2 of
    // the first.
    const QString file = dataFile("Ann\r\nOslo\r\n\r\nBob\r\nRome\r\n", "labels.txt");
    ScriptedTextFormat dlg(ctx);
    dlg.user = [](ScriptedTextFormat& d) {
        d.optLabelFormat->setChecked(true);
        d.cmdContinue->click();
    };
    TextFormatChoice choice;
    bool header = false;
    dlg.DoSelect("labels.txt", dir.path(), header, choice);
    EXPECT_FALSE(dlg.Cancelled);
    EXPECT_EQ(choice.DELIMITTYPE, 5);
    EXPECT_FALSE(ctx.LabelDatabasePath.isEmpty());
    // The result is a database, so no section is written beside the text file.
    EXPECT_FALSE(QFile::exists(path("schema.ini")));
    ASSERT_TRUE(openText(ctx, file, header)) << ctx.fake.lastMessage().toStdString();
    EXPECT_EQ(ctx.MergeRecordset->RecordCount(), 2);
    EXPECT_EQ(ctx.MergeRecordset->Value("F2").toString(), "Oslo");
    qunsetenv("MORVELANT_PROGRAM_DIR");
}

TEST_F(DialogTest, TextFormatReadOnlyFolderWorksOnATemporaryCopy)
{
    QTemporaryDir temp;
    // Kept to be put back at the end, as the variable belongs to the whole test process.
    const QByteArray oldTemp = qgetenv("TEMP");
    qputenv("TEMP", QFile::encodeName(temp.path()));
    const QString file = dataFile("name,city\r\nAnn,Oslo\r\n", "data.txt");
    // The source is made read-only so that the check on WriteOwner below shows the copy does not
    // keep that state.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    ScriptedTextFormat dlg(ctx);
    // Replaces the check, so the outcome does not depend on the rights of the account running the
    // test.
    dlg.isFolderWritable = [](const QString&) { return false; };
    dlg.user = [](ScriptedTextFormat& d) {
        d.chkHeader->setChecked(true);
        d.cmdContinue->click();
    };
    TextFormatChoice choice;
    bool header = false;
    dlg.DoSelect("data.txt", dir.path(), header, choice);
    const QString copy = temp.path() + "/data.txt";
    EXPECT_EQ(ctx.MergeDatabaseName, temp.path() + "/");
    // The context keeps naming the original file; just the folder points at the copy, and openText
    // takes that folder.
    EXPECT_EQ(ctx.MergeFileName, file);
    EXPECT_EQ(readBytes(copy), QByteArray("name,city\r\nAnn,Oslo\r\n"));
    EXPECT_TRUE(QFile::permissions(copy) & QFileDevice::WriteOwner);
    EXPECT_TRUE(readBytes(temp.path() + "/schema.ini").startsWith("[data.txt]\r\nFormat=CSVDelimited\r\n"));
    EXPECT_FALSE(QFile::exists(path("schema.ini")));
    ASSERT_TRUE(openText(ctx, file, header)) << ctx.fake.lastMessage().toStdString();
    EXPECT_EQ(record(ctx), (QStringList{"Ann", "Oslo"}));

    // A copy that cannot be made is reported and the dialog stays open.
    QFile::remove(copy);
    // A folder of the same name stands where the copy has to go, so the copying fails.
    QDir(temp.path()).mkdir("data.txt");
    ctx.fake.messages.clear();
    // The first run left it true, and the dialog object is used again.
    dlg.closed = false;
    TextFormatChoice second;
    dlg.user = [&](ScriptedTextFormat& d) {
        d.cmdContinue->click();
        EXPECT_FALSE(d.closed);
        ASSERT_EQ(ctx.fake.messages.size(), 1u);
        EXPECT_TRUE(ctx.fake.lastMessage().endsWith("MRV:1006")) << ctx.fake.lastMessage().toStdString();
        d.cmdCancel->click();
    };
    dlg.DoSelect("data.txt", dir.path(), header, second);
    EXPECT_TRUE(dlg.Cancelled);
    EXPECT_EQ(second.DELIMITTYPE, 0);
    qputenv("TEMP", oldTemp);
    // An unset variable reads as empty, so qputenv alone would leave it set to an empty value.
    if (oldTemp.isEmpty()) qunsetenv("TEMP");
}

TEST_F(DialogTest, TextFormatWritesBesideTheFileNotBesideAnEarlierSource)
{
    QTemporaryDir earlier;
    dataFile("a,b\r\n", "data.txt");
    ctx.MergeDatabaseName = earlier.path(); // left from the source opened before
    ScriptedTextFormat dlg(ctx);
    dlg.user = [](ScriptedTextFormat& d) { d.cmdContinue->click(); };
    TextFormatChoice choice;
    bool header = false;
    dlg.DoSelect("data.txt", dir.path(), header, choice);
    EXPECT_TRUE(schema().startsWith("[data.txt]\r\nFormat=CSVDelimited\r\n"));
    EXPECT_FALSE(QFile::exists(earlier.path() + "/schema.ini"));
}

TEST_F(DialogTest, TextFormatPreviewShowsABoundedHead)
{
    QByteArray big;
    // Far more lines than the preview may show, so reading or laying out the whole file would
    // count against the time limit below.
    for (int i = 0; i < 200000; ++i) big += "line " + QByteArray::number(i) + ",some,more,fields\r\n";
    dataFile(big, "big.txt");
    ScriptedTextFormat dlg(ctx);
    QElapsedTimer timer;
    timer.start();
    dlg.user = [&](ScriptedTextFormat& d) {
        EXPECT_LE(d.rtbPreview->document()->blockCount(), frmSelectTextFormat::PreviewLines);
        EXPECT_TRUE(d.rtbPreview->toPlainText().startsWith("line 0,some,more,fields\nline 1,"));
        d.cmdCancel->click();
    };
    TextFormatChoice choice;
    bool header = false;
    dlg.DoSelect("big.txt", dir.path(), header, choice);
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST_F(DialogTest, TextFormatPreviewDecodesAsTheReaderDoes)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        // Written before the dialog opens; a CharacterSet in it decides the decoding. Empty means
        // no schema.ini.
        QByteArray schema;
        QString shown;
    } cases[] = {
        {"UTF-8 without a mark", "name\r\nZo\xC3\xAB M\xC3\xBCller\r\n", {}, QString::fromUtf8("name\nZo\u00eb M\u00fcller")},
        {"Windows-1252", "name\r\nZo\xEB\r\n", {}, QString::fromUtf8("name\nZo\u00eb")},
        {"code page from schema.ini", "name\r\nM\x81nchen\r\n", "[data.txt]\r\nCharacterSet=850\r\n",
         QString::fromUtf8("name\nM\u00fcnchen")},
    };
    for (const Case& c : cases) {
        dataFile(c.bytes, "data.txt");
        // The cases share the folder, so a schema.ini from another case must not decide this one's
        // code page.
        QFile::remove(path("schema.ini"));
        if (!c.schema.isEmpty()) writeBytes(path("schema.ini"), c.schema);
        ScriptedTextFormat dlg(ctx);
        QString shown;
        dlg.user = [&](ScriptedTextFormat& d) {
            shown = d.rtbPreview->toPlainText();
            d.cmdCancel->click();
        };
        TextFormatChoice choice;
        bool header = false;
        dlg.DoSelect("data.txt", dir.path(), header, choice);
        EXPECT_TRUE(shown.startsWith(c.shown)) << c.what << ": " << shown.toStdString();
    }
}

TEST_F(DialogTest, TextFormatMissingFileIsReported)
{
    // dataFile() is not called, so gone.txt does not exist, and that has to be reported exactly
    // once.
    ScriptedTextFormat dlg(ctx);
    dlg.user = [](ScriptedTextFormat& d) { d.cmdCancel->click(); };
    TextFormatChoice choice;
    bool header = false;
    dlg.DoSelect("gone.txt", dir.path(), header, choice);
    ASSERT_EQ(ctx.fake.messages.size(), 1u);
    EXPECT_TRUE(ctx.fake.lastMessage().startsWith("Error :")) << ctx.fake.lastMessage().toStdString();
    EXPECT_TRUE(ctx.fake.lastMessage().endsWith("MRV:1001"));
}

// The confirmation of a saved layout template speaks the user's language.
TEST_F(DialogTest, TemplateSavedConfirmationInEachLanguage)
{
    const std::pair<qint16, QString> languages[] = {
        {0, "Template saved"}, {1, QString::fromUtf8("Mod\xC3\xA8le enregistr\xC3\xA9")}, {2, "Vorlage gespeichert"}};
    for (const auto& [language, text] : languages) {
        ctx.Language = language;
        // Drops the loaded texts so that they are fetched again for the new Language.
        ctx.objResources.reset();
        dataFile(regularFile());
        ScriptedFixedLength dlg(ctx);
        dlg.user = [&, text = text](ScriptedFixedLength& d) {
            // A file name for each language, l0.tpl to l2.tpl, keeps the overwrite question from
            // coming up.
            ctx.fake.fileAnswers = {platform::FileChoice{path(QStringLiteral("l%1.tpl").arg(language)), 1}};
            d.cmdSaveTemplate->click();
            EXPECT_EQ(ctx.fake.lastMessage(), text);
            d.cmdCancel->click();
        };
        bool header = false;
        modSchema::WidthList widths;
        dlg.DoFixedLength("fix.txt", dir.path(), header, widths);
    }
}
