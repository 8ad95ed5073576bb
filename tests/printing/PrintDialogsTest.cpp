// The print options and the print dialog offscreen, answered from inside their modal loops.
#include "PrintingTestSupport.h"
#include "PrinterLocationSupport.h"
#include "common/StandInPrinters.h"
#include "common/TypingSupport.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/PrinterCatalog.h"
#include "printing/frmPrintOptions.h"
#include "printing/frmShowPrinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Holds what both dialogs need to run without a user: faked message boxes, an application state
// and known stored settings. The tests answer each dialog from a callback that runs while it is
// open, and afterwards look at the options handed back, the messages recorded and the settings
// stored.
struct DialogWorld {
    // Declared before the state, which keeps a pointer to it, so that it is destroyed after the
    // state.
    platform::FakeUserDialogs dialogs;
    AppState state;
    DialogWorld()
    {
        state.dialogs = &dialogs;
        Settings s(state.registry);
        // The tests compare against these starting values: a pause time still at 60 shows that
        // nothing was stored.
        s.SavePauseTime(60);
        s.SavePurgeAfterPause(true);
        s.SavePauseAfter(true);
    }
    void openRecords()
    {
        // One record with a BAG column is enough for the modes and the pause to be offered. Call
        // this before building the dialog, as the tests do.
        state.MergeRecordset = doctest::makeRecordset({"NAME", "BAG"}, {{"A", ""}});
        state.RecordsetOpen = true;
    }
};

TEST(PrintOptions, WithoutRecordsOnlyTemplateAndOverlayAreOffered)
{
    DialogWorld w;
    frmPrintOptions d(w.state, {});
    EXPECT_FALSE(d.optCont->isEnabled());
    EXPECT_FALSE(d.optVariable->isEnabled());
    EXPECT_FALSE(d.optFirstOverlay->isEnabled());
    EXPECT_FALSE(d.chkPrintPause->isEnabled());
    EXPECT_TRUE(d.optTemplate->isEnabled());
    EXPECT_TRUE(d.optOverlay->isEnabled());
    // The column list is filled from the record set, so without one it stays empty.
    EXPECT_EQ(d.cmbColNames->count(), 0);
}

TEST(PrintOptions, TemplateUnchecksReverseAndPauseFirstOverlayDropsPurge)
{
    DialogWorld w;
    w.openRecords();
    frmPrintOptions d(w.state, {});
    // Reverse is not offered until a mode that allows it has been chosen.
    EXPECT_FALSE(d.chkReverse->isEnabled());
    d.optCont->click();
    d.chkReverse->setChecked(true);
    // A click, not setChecked, so that the handler for a user's click runs and enables the search
    // box.
    d.chkPrintPause->click();
    EXPECT_TRUE(d.txtSearch->isEnabled());
    // Template mode must clear Reverse as well as disable it; otherwise a tick made under another
    // mode would still be in force unseen.
    d.optTemplate->click();
    EXPECT_FALSE(d.chkReverse->isChecked());
    EXPECT_FALSE(d.chkReverse->isEnabled());
    EXPECT_FALSE(d.chkPrintPause->isEnabled());
    // Ticked first so that the change to first overlay has something to clear.
    d.chkPurgePrint->setChecked(true);
    d.optFirstOverlay->click();
    EXPECT_TRUE(d.chkReverse->isEnabled());
    EXPECT_FALSE(d.chkPurgePrint->isChecked());
    EXPECT_FALSE(d.chkPurgePrint->isEnabled());
    // The mode options exclude one another, so choosing first overlay must release template.
    EXPECT_FALSE(d.optTemplate->isChecked());
}

TEST(PrintOptions, SecondsBoxTakesAtMostFiveDigits)
{
    DialogWorld w;
    frmPrintOptions d(w.state, {});
    d.Text1->setText("1234");
    // The return value says whether the key is accepted. "1234" has room for one more digit, while
    // "12345" below has none.
    EXPECT_TRUE(d.Text1_KeyPress('5'));
    EXPECT_FALSE(d.Text1_KeyPress('a'));
    d.Text1->setText("12345");
    EXPECT_FALSE(d.Text1_KeyPress('6'));
}

// At its full five digits the box still takes Backspace, Delete and a digit typed over a selection; a
// paste that is no digits or too long is refused whole; Enter continues and Esc cancels, as elsewhere.
TEST(PrintOptions, FullSecondsBoxIsCorrectedFromTheKeyboardAndEnterAndEscActAsElsewhere)
{
    for (bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "Esc");
        DialogWorld w;
        w.openRecords();
        printing::PrinterOptions o;
        o.PauseAfterMatch = true;
        // The callback runs while the dialog is open, and the call returns only once the dialog
        // has closed. The options and settings can therefore be checked after it.
        frmPrintOptions::getPrinterOptions(w.state, o, {}, [&](frmPrintOptions& d) {
            d.optCont->click();
            d.chkPrintPause->click();
            d.cmbColNames->setEditText("BAG");
            d.txtSearch->setText("x");
            d.optSeconds->setChecked(true);
            QLineEdit* box = d.Text1;
            box->setFocus();
            box->setText("12345");
            QTest::keyClick(box, Qt::Key_Backspace);
            EXPECT_EQ(box->text(), "1234");
            EXPECT_EQ(typing::deleteAt(box, "12345", 0), "2345");
            EXPECT_EQ(typing::deleteAt(box, "12345", 2), "1245");
            box->setText("12345");
            // Selects only the last digit, so typing 9 replaces the 5 and the length stays at
            // five. The 8 typed next has no selection to replace and is refused.
            box->setSelection(4, 1);
            QTest::keyClicks(box, "9");
            EXPECT_EQ(box->text(), "12349");
            QTest::keyClicks(box, "8");
            EXPECT_EQ(box->text(), "12349"); // full
            // "123456" must not be cut down to its first five digits: the old text stays as it
            // was.
            for (const char* refused : {"9x", "123456", "1.5"}) EXPECT_EQ(typing::pasteOver(box, refused), "12349") << refused;
            // A refused key joins no digits: "1,5" or "1x5" typed is never 15 seconds.
            for (const char* typed : {"1,5", "1x5", "1.5"}) {
                box->clear();
                QTest::keyClicks(box, typed);
                EXPECT_EQ(box->text(), "1") << typed;
            }
            EXPECT_EQ(typing::pasteOver(box, "45"), "45");
            QTest::keyClick(box, enter ? Qt::Key_Return : Qt::Key_Escape);
            // Without this the modal loop would never end if the key failed. The cancel also
            // leaves mode 200, so the Enter pass then fails on its mode check.
            if (d.isVisible()) d.cmdCancel_Click(); // the key did nothing
        });
        EXPECT_TRUE(w.dialogs.messages.empty());
        if (enter) {
            EXPECT_EQ(o.PrintMode, 201);
            EXPECT_TRUE(o.PausePrint);
            // 45 is the text pasted last, which shows that the box still works after all the
            // refused input.
            EXPECT_EQ(o.PauseSeconds, 45);
            EXPECT_EQ(Settings(w.state.registry).GetPauseTime(), 45);
        } else {
            EXPECT_EQ(o.PrintMode, 200);
            // Cancelling must not store the 45 that was typed, so the time is still the 60 set by
            // DialogWorld.
            EXPECT_EQ(Settings(w.state.registry).GetPauseTime(), 60);
        }
    }
}

struct ContinueCase {
    const char* name;
    const char* mode;      // object name of the mode option, "" for none
    bool pause;
    const char* column;
    const char* search;
    bool seconds;
    // Put into the box in every case, even without a seconds pause, because Continue checks its
    // length in any case.
    const char* secondsText;
    const char* message;   // "" when Continue closes the dialog
    // This and the seconds below are compared only when the message is empty, so rows that are
    // refused hold 0 in both.
    qint16 expectedMode;
    qint32 expectedSeconds;
};

class PrintOptionsContinue : public ::testing::TestWithParam<ContinueCase> {};

TEST_P(PrintOptionsContinue, ChecksAndAnswers)
{
    const ContinueCase& c = GetParam();
    DialogWorld w;
    w.openRecords();
    printing::PrinterOptions o;
    o.PauseAfterMatch = true;
    // Copied out inside the callback, because the dialog has closed by the time the results are
    // checked.
    bool stillOpen = false;
    frmPrintOptions::getPrinterOptions(w.state, o, {}, [&](frmPrintOptions& d) {
        // An empty name means that no mode is clicked. Any other must match a radio button's
        // object name, as findChild returns null for an unknown one.
        if (*c.mode) d.findChild<QRadioButton*>(c.mode)->click();
        if (c.pause) d.chkPrintPause->click();
        // Typed as text instead of picked from the list, so a case can name a column that the
        // record set does not have, such as BUNDLE.
        d.cmbColNames->setEditText(c.column);
        d.txtSearch->setText(c.search);
        if (c.seconds) d.optSeconds->setChecked(true);
        // setText does not go through key handling, which lets a case put six characters into a
        // box that accepts only five from the keyboard.
        d.Text1->setText(c.secondsText);
        d.cmdContinue_Click();
        stillOpen = d.isVisible();
        // A refused Continue leaves the dialog open, and it must be closed here for
        // getPrinterOptions to return.
        if (stillOpen) d.cmdCancel_Click();
    });
    if (*c.message) {
        ASSERT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.dialogs.messages[0].text, c.message);
        EXPECT_TRUE(stillOpen);
        // The refused Continue must leave no trace: after the cancel the options carry mode 200,
        // the same as for a plain cancel.
        EXPECT_EQ(o.PrintMode, 200);
    } else {
        EXPECT_TRUE(w.dialogs.messages.empty());
        EXPECT_EQ(o.PrintMode, c.expectedMode);
        EXPECT_EQ(o.PauseSeconds, c.expectedSeconds);
        EXPECT_EQ(o.PausePrint, c.pause);
    }
    // Only a seconds pause that passed stores its time.
    EXPECT_EQ(Settings(w.state.registry).GetPauseTime(),
              (!*c.message && c.pause && c.seconds) ? c.expectedSeconds : 60);
}

// Continue with no mode chosen counts as a cancel and gives 200. A run without a seconds pause
// hands back -1, the value on which PrintWait waits for a key. 40000 fits the five digits but is
// still too large, so the value is tested apart from the length.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintOptionsContinue,
    ::testing::Values(
        ContinueCase{"NoModeIsCancel", "", false, "", "", false, "60", "", 200, -1},
        ContinueCase{"PrintAll", "optCont", false, "", "", false, "60", "", 201, -1},
        ContinueCase{"KeyPause", "optCont", true, "BAG", "x", false, "60", "", 201, -1},
        ContinueCase{"OneSecond", "optCont", true, "BAG", "x", true, "1", "", 201, 1},
        ContinueCase{"ZeroSeconds", "optCont", true, "BAG", "x", true, "0", "Enter a time greater then 1", 0, 0},
        ContinueCase{"EmptySeconds", "optCont", true, "BAG", "x", true, "", "Enter a time greater then 1", 0, 0},
        ContinueCase{"TooManySeconds", "optCont", true, "BAG", "x", true, "40000", "Pause time too large", 0, 0},
        ContinueCase{"SixCharactersEvenWithoutPause", "optCont", false, "", "", false, "123456",
                     "Pause time too large", 0, 0},
        ContinueCase{"BlankSearch", "optCont", true, "BAG", "   ", false, "60", "You Must enter a search string", 0, 0},
        ContinueCase{"NoColumn", "optCont", true, "", "x", false, "60",
                     "You must choose which column contains bag/bundle information", 0, 0},
        ContinueCase{"UnknownColumn", "optCont", true, "BUNDLE", "x", false, "60",
                     "You must choose which column contains bag/bundle information", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// "PurgeAfterPause" is stored on every close, with what the run gets back: a box ticked once must not
// come back ticked after a Cancel or a run that did not pause with it. "PauseAfter" is written too, but
// changes only with a pausing Continue.
TEST(PrintOptions, PurgeAfterPauseIsStoredOnEveryClose)
{
    struct Case {
        const char* name;
        std::function<void(frmPrintOptions&)> answer;
        // The text expected in the registry, "1" or "0"; its first character also gives the
        // expected state of the box.
        const char* stored;
    };
    // Fills in everything a pausing Continue needs, so each case differs only in how the dialog is
    // closed or in the one thing it changes afterwards.
    auto pausing = [](frmPrintOptions& d) {
        d.optCont->click();
        d.chkPrintPause->click();
        d.cmbColNames->setEditText("BAG");
        d.txtSearch->setText("x");
    };
    const Case cases[] = {
        {"Cancel",
         [&](frmPrintOptions& d) {
             pausing(d);
             d.optBefore->setChecked(true);
             d.cmdCancel->click();
         },
         "0"},
        {"closed by its window",
         [&](frmPrintOptions& d) {
             pausing(d);
             // Closing by the window must store the same as the Cancel button, although no button
             // handler is clicked.
             d.close();
         },
         "0"},
        {"Continue without pausing",
         [](frmPrintOptions& d) {
             d.optCont->click();
             d.cmdContinue->click();
         },
         "0"},
        {"Continue pausing without the box",
         [&](frmPrintOptions& d) {
             pausing(d);
             d.chkPurgeAfterPause->setChecked(false);
             d.cmdContinue->click();
         },
         "0"},
        {"Continue refused, then Cancel",
         [&](frmPrintOptions& d) {
             pausing(d);
             // Clearing the search text makes Continue refuse. The box is still ticked at that
             // moment, and the Cancel that follows must store "0" all the same.
             d.txtSearch->clear();
             d.cmdContinue->click();
             d.cmdCancel->click();
         },
         "0"},
        {"Continue pausing with the box",
         [&](frmPrintOptions& d) {
             pausing(d);
             d.cmdContinue->click();
         },
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogWorld w; // the box opens ticked
        w.openRecords();
        printing::PrinterOptions o; // as the print run passes them
        o.PauseAfterMatch = true;
        bool openedTicked = false;
        frmPrintOptions::getPrinterOptions(w.state, o, {}, [&](frmPrintOptions& d) {
            // Noted before the answer changes anything; it proves that a stored "0" comes from
            // this closing and was not there already.
            openedTicked = d.chkPurgeAfterPause->isChecked();
            c.answer(d);
        });
        EXPECT_TRUE(openedTicked);
        Settings s(w.state.registry);
        // Reads the raw value instead of using a getter, so that a missing value cannot pass for a
        // stored one.
        EXPECT_EQ(s.GetRegValue(platform::RegRoot::LocalMachine, Settings::PreferencesKey(), "PurgeAfterPause"),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(o.PurgeAfterPause, *c.stored == '1');
        // DialogWorld stored true, and none of these answers may turn it off.
        EXPECT_TRUE(s.GetPauseAfter());
        // A second dialog on the same settings shows what the user would see the next time.
        frmPrintOptions next(w.state, {});
        EXPECT_EQ(next.chkPurgeAfterPause->isChecked(), *c.stored == '1');
    }
}

// ---- Print dialog --------------------------------------------------------------------------------------

struct PrinterWorld : DialogWorld {
    // The order of these members matters: the catalog is built with the folder's path, and the
    // dialog is given the catalog, so each must exist before the next and outlive it.
    QTemporaryDir dir;
    // An empty system list keeps the tests independent of the printers installed on the machine.
    platform::PrinterCatalog catalog{platform::PrinterSystemList{}, dir.path()};
    frmShowPrinter dialog{state, catalog};
};

struct RangeCase {
    const char* name;
    const char* from;
    const char* to;
    // Empty when OK accepts the range and closes the dialog.
    const char* message;
};

class PrintDialogRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PrintDialogRange, OkTestsTheRange)
{
    const RangeCase& c = GetParam();
    PrinterWorld w;
    printing::PrintDialogFields f;
    // The limits are 2 and 10, so the table can go past either one while its numbers stay
    // positive.
    f.MinPage = 2;
    f.MaxPage = 10;
    f.FromPage = 2;
    f.ToPage = 10;
    f.AllowAll = f.AllowPages = f.AllowSelection = true;
    f.range = printing::PrintDialogFields::Pages;
    bool stillOpen = false;
    // Returns true only when the dialog was left by an accepted OK. The fields are then read from
    // f, which the dialog fills in.
    const bool ok = w.dialog.showFor(f, [&](frmShowPrinter& d) {
        d.txtFrom->setText(c.from);
        d.txtTo->setText(c.to);
        d.cmdOK_Click();
        stillOpen = d.isVisible();
        if (stillOpen) d.cmdCancel_Click();
    });
    if (*c.message) {
        ASSERT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.dialogs.messages[0].text, c.message);
        EXPECT_FALSE(ok);
    } else {
        EXPECT_TRUE(ok);
        // The accepted row types 3 and 4, and these values are fixed here. Another accepted row
        // with different pages would need its expected pages in RangeCase.
        EXPECT_EQ(f.FromPage, 3);
        EXPECT_EQ(f.ToPage, 4);
    }
}

// The rows also fix the order of the tests. A From of 0 is below the minimum of 2 as well, but
// must give the message about zero, so that test comes first. 3000000000 is numeric but does not
// fit a signed 32-bit number, and has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintDialogRange,
    ::testing::Values(RangeCase{"Good", "3", "4", ""}, RangeCase{"FromNotNumeric", "a", "4", "From value must be numeric"},
                      RangeCase{"ToNotNumeric", "3", "", "To value must be numeric"},
                      RangeCase{"ToTooLarge", "3", "3000000000", "To value is too large"},
                      RangeCase{"FromTooLarge", "3000000000", "4", "From value is too large"},
                      RangeCase{"FromZero", "0", "4", "From value must be greater than zero"},
                      RangeCase{"ToZero", "3", "0", "To value must be greater than zero"},
                      RangeCase{"ToBelowFrom", "5", "3", "To value must be larger than from value"},
                      RangeCase{"BelowMin", "1", "4", "From value can not be less than2"},
                      RangeCase{"AboveMax", "3", "11", "To value can not be greate than10"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintDialog, FocusInFromSelectsPages)
{
    PrinterWorld w;
    printing::PrintDialogFields f;
    f.AllowPages = true;
    f.MinPage = f.MaxPage = f.FromPage = f.ToPage = 1;
    // Starts on All, so that Pages can become selected only through the focus change.
    f.range = printing::PrintDialogFields::All;
    bool pagesSelected = false;
    ASSERT_TRUE(w.dialog.showFor(f, [&](frmShowPrinter& d) {
        d.txtFrom->setFocus();
        // Gives Qt the chance to deliver the focus event before the option is read.
        QApplication::processEvents();
        // A window that is not active may get no focus event, as can happen offscreen, so that
        // case is let through instead of failing.
        pagesSelected = d.optPages->isChecked() || !d.isActiveWindow();
        d.cmdOK_Click();
    }));
    EXPECT_TRUE(pagesSelected);
}

struct CopiesCase {
    const char* name;
    bool allowed;        // the template is printed: the box is enabled
    qint16 language;
    // Null and empty differ: null leaves the box alone, while "" empties it, which OK must refuse
    // when the box is enabled.
    const char* typed;   // nullptr: the box left as the dialog filled it
    const char* message; // "" when OK takes the number
    qint32 copies;       // what OK hands back
};

class PrintDialogCopies : public ::testing::TestWithParam<CopiesCase> {};

// OK with the copies box enabled takes only a whole number of 1 or more; anything else is refused with
// a message in the user's language, the dialog staying open with the text as typed, and a number typed
// then is taken. The disabled box, empty, keeps the caller's number.
TEST_P(PrintDialogCopies, OkTakesOnlyAWholeNumberOfCopies)
{
    const CopiesCase& c = GetParam();
    PrinterWorld w;
    // Set before the dialog is shown, since the refusal has to come in this language.
    w.state.Language = c.language;
    printing::PrintDialogFields f;
    f.Copies = 1;
    f.AllowCopies = c.allowed;
    f.range = printing::PrintDialogFields::None;
    bool stillOpen = false;
    QString kept;
    const bool ok = w.dialog.showFor(f, [&](frmShowPrinter& d) {
        EXPECT_EQ(d.txtCopies->isEnabled(), c.allowed);
        if (c.typed) d.txtCopies->setText(QString::fromUtf8(c.typed));
        d.cmdOK_Click();
        stillOpen = d.isVisible();
        kept = d.txtCopies->text();
        // An accepted number has already closed the dialog, so there is nothing left to answer.
        if (!stillOpen) return;
        // Retries with a good number to show that a refusal leaves the dialog usable. If even that
        // fails, the cancel below ends the modal loop.
        d.txtCopies->setText("4");
        d.cmdOK_Click();
        if (d.isVisible()) d.cmdCancel_Click();
    });
    // True for refused rows as well, because the 4 typed afterwards is accepted.
    EXPECT_TRUE(ok);
    if (*c.message) {
        EXPECT_TRUE(stillOpen);
        // Rows with a message need a text in typed, since it is compared here with what the box
        // still holds.
        EXPECT_EQ(kept, QString::fromUtf8(c.typed));
        ASSERT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.dialogs.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(f.Copies, 4) << "the number typed after the message";
    } else {
        EXPECT_FALSE(stillOpen);
        EXPECT_TRUE(w.dialogs.messages.empty()) << w.dialogs.lastMessage().toStdString();
        EXPECT_EQ(f.Copies, c.copies);
    }
}

constexpr const char* NotWhole = "Number of copies must be a whole number greater than zero";

// Blanks around a number are ignored, so " 12 " gives 12. 2147483647 is the largest signed 32-bit
// number and is taken, while 3000000000 is past it and gets its own message instead of the one
// about whole numbers.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintDialogCopies,
    ::testing::Values(CopiesCase{"AsOpened", true, 0, nullptr, "", 1}, CopiesCase{"Three", true, 0, "3", "", 3},
                      CopiesCase{"Blanks", true, 0, " 12 ", "", 12},
                      CopiesCase{"Largest", true, 0, "2147483647", "", 2147483647},
                      CopiesCase{"TrailingLetter", true, 0, "3x", NotWhole, 0},
                      CopiesCase{"Zero", true, 0, "0", NotWhole, 0},
                      CopiesCase{"Negative", true, 0, "-1", NotWhole, 0},
                      CopiesCase{"Fraction", true, 0, "1.5", NotWhole, 0},
                      CopiesCase{"Empty", true, 0, "", NotWhole, 0},
                      CopiesCase{"Words", true, 0, "many", NotWhole, 0},
                      CopiesCase{"TooLarge", true, 0, "3000000000", "Number of copies is too large", 0},
                      CopiesCase{"French", true, 1, "0",
                                 "Nombre de copies doit être un nombre entier plus grand que zero", 0},
                      CopiesCase{"German", true, 2, "2x", "Anzahl der Kopien muss eine ganze Zahl groesser als 0 sein", 0},
                      CopiesCase{"DisabledEmpty", false, 0, nullptr, "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintDialog, CancelRestoresThePrinterAndThePaper)
{
    PrinterWorld w;
    w.state.DocumentState.PaperSize = 20;
    w.state.DocumentState.Orientation = 2;
    const QString before = w.catalog.currentName();
    printing::PrintDialogFields f;
    // Stands in for the printer's own properties window: it changes the paper on the current
    // printer and returns true, as if the user had accepted.
    w.dialog.propertiesDialog = [&](QWidget*) {
        w.catalog.current()->setPaperSize(9);
        return true;
    };
    EXPECT_FALSE(w.dialog.showFor(f, [&](frmShowPrinter& d) {
        d.cmdProperties_Click();
        // Accepted properties reach the document at once, before OK, which is why cancelling has
        // something to undo.
        EXPECT_EQ(w.state.DocumentState.PaperSize, 9);
        d.close();
    }));
    EXPECT_EQ(w.catalog.currentName(), before);
    EXPECT_EQ(w.state.DocumentState.PaperSize, 20);
    // The test itself never gives the printer paper 20. The dialog has to put the document's paper
    // back on it, not only restore the document's own value.
    EXPECT_EQ(w.catalog.current()->PaperSize(), 20);
}

// The user switches to another printer, changes its paper through Properties, then cancels: the printer
// current at opening is current again, with the document's paper on it.
TEST(PrintDialog, CancelAfterSwitchingPrintersRestoresTheFirst)
{
    DialogWorld w;
    QTemporaryDir dir;
    platform::PrinterSystemList system;
    platform::PrinterDescription office{QStringLiteral("Office Laser")};
    office.pdf = true; // a stand-in that needs no queue
    system.printers.push_back(office);
    // Makes this printer the current one when the dialog opens, and so the one that cancelling
    // must return to.
    system.defaultName = office.name;
    platform::PrinterCatalog catalog(system, dir.path());
    frmShowPrinter dialog(w.state, catalog);
    w.state.DocumentState.PaperSize = 20;
    w.state.DocumentState.Orientation = 2;
    catalog.current()->setPaperSize(20);
    const QString other = platform::PrinterCatalog::pdfPrinterName();
    dialog.propertiesDialog = [&](QWidget*) {
        catalog.current()->setPaperSize(9);
        return true;
    };
    printing::PrintDialogFields f;
    EXPECT_FALSE(dialog.showFor(f, [&](frmShowPrinter& d) {
        d.cmbPrinters->setCurrentIndex(d.cmbPrinters->findText(other));
        // Changing the index from code does not emit activated, which Qt keeps for the user's own
        // choice, so the test emits it.
        emit d.cmbPrinters->activated(d.cmbPrinters->currentIndex());
        EXPECT_EQ(catalog.currentName(), other); // the choice takes effect at once
        // Properties now acts on the other printer, so cancelling has to undo both the switch and
        // the paper.
        d.cmdProperties->click();
        d.cmdCancel->click();
    }));
    EXPECT_EQ(catalog.currentName(), office.name);
    EXPECT_EQ(w.state.DocumentState.PaperSize, 20);
    EXPECT_EQ(catalog.current()->PaperSize(), 20);
    // The next showing lists the restored printer as the chosen one.
    bool listed = false;
    // The same dialog object is shown again, so its list must follow the catalog and not keep the
    // choice that was cancelled.
    dialog.showFor(f, [&](frmShowPrinter& d) {
        listed = d.cmbPrinters->currentText() == office.name;
        d.cmdCancel->click();
    });
    EXPECT_TRUE(listed);
}

// The PDF printer writing deep under a long home folder, picked in the list: the dialog keeps its width
// and its buttons where they were, its location shortened in the middle with the whole of it as the
// tooltip, at any width of the dialog; shown again later with that printer, it still has its width.
TEST(PrintDialog, ALongLocationKeepsTheDialogsWidthAndButtons)
{
    DialogWorld w;
    QTemporaryDir home;
    const QString folder = testsupport::deepPdfFolder(home.path());
    platform::PrinterSystemList system;
    system.printers << testsupport::standInPrinter("Office", true, {});
    system.defaultName = "Office";
    platform::PrinterCatalog catalog(system, folder);
    frmShowPrinter dialog(w.state, catalog);
    const QString pdf = platform::PrinterCatalog::pdfPrinterName();
    printing::PrintDialogFields f;
    f.AllowCopies = true;
    // Taken at the first showing, while the location is still short, and kept outside the
    // callbacks because the second showing is measured against it too.
    printtest::DialogShape opened;
    ASSERT_TRUE(dialog.showFor(f, [&](frmShowPrinter& d) {
        opened = printtest::shapeOf(d, {d.cmdOK, d.cmdCancel});
        EXPECT_LE(d.frameGeometry().width(), printtest::ScreenWidth);
        // An ordinary printer shows its port here; the PDF printer shows the folder it writes to.
        EXPECT_EQ(d.lblWhere->text(), "PORT_Office");
        d.cmbPrinters->setCurrentIndex(d.cmbPrinters->findText(pdf));
        emit d.cmbPrinters->activated(d.cmbPrinters->currentIndex());
        printtest::expectSameShape(d, opened, printtest::shapeOf(d, {d.cmdOK, d.cmdCancel}));
        printtest::expectShorteningFollowsTheWidth(d, *d.lblWhere, folder);
        // OK, not Cancel: the PDF printer must stay current, because the second showing has to
        // open with it.
        d.cmdOK->click();
    }));
    ASSERT_EQ(catalog.currentName(), pdf);
    ASSERT_TRUE(dialog.showFor(f, [&](frmShowPrinter& d) {
        // This time the long location is there from the start, so the width must not be worked out
        // from the full text.
        printtest::expectSameShape(d, opened, printtest::shapeOf(d, {d.cmdOK, d.cmdCancel}));
        printtest::expectShortenedInTheMiddle(*d.lblWhere, folder);
        d.cmdOK->click();
    }));
}

TEST(PrintDialog, CaptionIsThePrintCommandsText)
{
    PrinterWorld w;
    const std::pair<int, const char*> cases[] = {{0, "Print"}, {1, "Imprimer"}, {2, "Drucken"}};
    for (const auto& [language, caption] : cases) {
        w.state.Language = static_cast<qint16>(language);
        // Drops the resources already loaded, so that the caption is not taken from those of the
        // language before.
        w.state.objResources.reset();
        w.dialog.set_language();
        EXPECT_EQ(w.dialog.windowTitle(), caption);
    }
}

// Both windows carry the program's icon in their title bars, as its other windows do.
TEST(PrintDialogs, BothWindowsCarryTheProgramsIcon)
{
    QTemporaryDir folder;
    // A single plain colour makes the icon easy to recognise: one pixel from its middle is enough.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // Checked before the environment is touched, so leaving the test here has nothing to restore.
    ASSERT_TRUE(red.save(folder.filePath("Morvelant.ico"), "ICO"));
    const QByteArray before = qgetenv("MORVELANT_PROGRAM_DIR");
    // Must be set before the windows are built, as they take their icon from this folder while
    // being constructed.
    qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(folder.path()));
    PrinterWorld w;
    frmPrintOptions options(w.state, {});
    // Put back as soon as both windows exist, so that later tests in the same process do not see
    // the temporary folder. An empty earlier value is treated as not set.
    if (before.isEmpty()) qunsetenv("MORVELANT_PROGRAM_DIR");
    else qputenv("MORVELANT_PROGRAM_DIR", before);
    EXPECT_EQ(options.windowIcon().pixmap(16).toImage().pixelColor(8, 8).name(), "#ff0000");
    EXPECT_EQ(w.dialog.windowIcon().pixmap(16).toImage().pixelColor(8, 8).name(), "#ff0000");
}

} // namespace
