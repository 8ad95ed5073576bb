// The print monitor window: its texts in three languages, keys and Cancel as a user presses them.
#include "PrintingTestSupport.h"
#include "printing/frmPrintMonitor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The language goes into the state before the window is built, and the texts are read without
// showing it, so construction alone has to fill them in. Every case gets a new world and window,
// so no text can carry over from the previous language.
TEST(PrintMonitorWindow, TextsInEachLanguage)
{
    struct Case {
        qint16 language;
        QStringList texts; // caption, Label1, lblPageNumber, lblWaitTime, cmdCancel
    };
    const Case cases[] = {
        {0, {"Printing", "Now Printing", "Page", "Press a key to resume printing", "Cancel"}},
        {1, {"Impression", "Impression en cours", "Page", QString::fromUtf8("Appuyer sur une touche pour continuer l'impression"), "Annuler"}},
        {2, {"Drucken", "Es wird gedruckt", "Seite", "Druecken Sie eine Taste, um den Druck fortzusetzen", "Abbrechen"}},
    };
    for (const Case& c : cases) {
        printtest::PrintWorld w;
        w.state.Language = c.language;
        frmPrintMonitor monitor(w.state, w.clock);
        // All five texts are compared as one list in the order given at the texts field, so a
        // failure shows the whole set for that language.
        EXPECT_EQ((QStringList{monitor.windowTitle(), monitor.Label1->text(), monitor.lblPageNumber->text(),
                               monitor.lblWaitTime->text(), monitor.cmdCancel->text()}),
                  c.texts);
        EXPECT_FALSE(monitor.isModal());
    }
}

struct KeyCase {
    const char* name;
    int key;
    bool onTextBox; // else on the window itself
};

// Each case presses one key during a wait that only a key ends. Escape is tried on the window and
// on the text box, because a dialog normally closes on Escape and that would count as a cancel
// here.
class PrintMonitorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PrintMonitorKeys, AnyKeyEndsAKeyWaitAndNeverCancels)
{
    printtest::PrintWorld w;
    frmPrintMonitor monitor(w.state, w.clock);
    monitor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&monitor));
    // State 1 means a pause is running, and -1 seconds makes it wait for a key instead of the
    // clock. Both are set by hand, so the key handling is tested without running a wait loop.
    monitor.PauseState() = 1;
    monitor.PauseSeconds() = -1;
    monitor.takeFocus();
    // The cast gives both branches of the conditional one common type. The window then converts to
    // QWidget* by itself.
    QWidget* target = GetParam().onTextBox ? static_cast<QWidget*>(monitor.txtFocus) : &monitor;
    QTest::keyClick(target, Qt::Key(GetParam().key));
    EXPECT_EQ(monitor.PauseState(), 0);
    EXPECT_FALSE(monitor.PrintCancelled());
    EXPECT_TRUE(monitor.isVisible()); // Escape does not close it
    // The key is used up by the wait. A letter left in the box would show that the edit field had
    // also handled it.
    EXPECT_TRUE(monitor.txtFocus->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Keys, PrintMonitorKeys,
                         ::testing::Values(KeyCase{"Space", Qt::Key_Space, true}, KeyCase{"Enter", Qt::Key_Return, true},
                                           KeyCase{"Letter", Qt::Key_A, true},
                                           KeyCase{"EscapeOnWindow", Qt::Key_Escape, false},
                                           KeyCase{"EscapeOnTextBox", Qt::Key_Escape, true}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The counterpart of the key wait: with a positive number of seconds the same key leaves
// PauseState at 1, so a stray key press cannot cut a timed pause short.
TEST(PrintMonitorWindow, KeyDuringASecondsWaitChangesNothing)
{
    printtest::PrintWorld w;
    frmPrintMonitor monitor(w.state, w.clock);
    monitor.PauseState() = 1;
    monitor.PauseSeconds() = 5;
    QTest::keyClick(monitor.txtFocus, Qt::Key_Space);
    EXPECT_EQ(monitor.PauseState(), 1);
}

TEST(PrintMonitorWindow, CancelButtonAndFrameCloseCancel)
{
    // The button and the window frame must end alike, with the cancel flag set and the pause state
    // back at 0, so that a wait in progress also ends. Each way gets its own world because the
    // flag would otherwise stay set from the first.
    for (bool byFrame : {false, true}) {
        printtest::PrintWorld w;
        frmPrintMonitor monitor(w.state, w.clock);
        monitor.show();
        monitor.PauseState() = 1;
        if (byFrame)
            monitor.close();
        else
            QTest::mouseClick(monitor.cmdCancel, Qt::LeftButton);
        EXPECT_TRUE(monitor.PrintCancelled());
        EXPECT_EQ(monitor.PauseState(), 0);
    }
}

TEST(PrintMonitorWindow, WaitShowsItsCountOnTheLabel)
{
    printtest::PrintWorld w;
    frmPrintMonitor monitor(w.state, w.clock);
    monitor.show();
    QStringList seen;
    // The hook runs inside each event pump and so records what a user could see at that moment. A
    // wait of 2 seconds pumps twice: first with the load text still showing, then with the first
    // count.
    w.clock.onPump = [&](int) { seen << monitor.lblWaitTime->text(); };
    monitor.PauseState() = 1;
    qint32 seconds = 2;
    monitor.printer().PrintWait(seconds);
    // The label before each step's events: the text set at load, then the count.
    EXPECT_EQ(seen, (QStringList{"Press a key to resume printing", "1 seconds"}));
    EXPECT_EQ(monitor.lblWaitTime->text(), "");
    // The focus can only be checked when the platform has given the application a focused window.
    // Without one, as on some headless displays, the second half lets the check pass.
    EXPECT_TRUE(monitor.txtFocus->hasFocus() || !QGuiApplication::focusWindow());
}

} // namespace

#include "platform/PrinterCatalog.h"

namespace {

// Swaps the program-wide catalog for the length of a scope and puts the previous one back, also
// when an ASSERT leaves the test early. It only keeps pointers, so the catalog must be declared
// before the guard: locals are destroyed in reverse order and the catalog then outlives its
// installation.
struct ProgramCatalog {
    platform::PrinterCatalog* before;
    explicit ProgramCatalog(platform::PrinterCatalog& catalog) : before(platform::PrinterCatalog::setProgram(&catalog)) {}
    ~ProgramCatalog() { platform::PrinterCatalog::setProgram(before); }
};

TEST(PrintMonitorWindow, PrintsOnTheCurrentPrinterUnlessGivenOne)
{
    QTemporaryDir dir;
    platform::PrinterSystemList system;
    platform::PrinterDescription office;
    office.name = "Office";
    office.port = dir.filePath("office");
    office.pdf = true;
    system.printers = {office};
    system.defaultName = "Office";
    platform::PrinterCatalog catalog(system, dir.filePath("pdf"));
    ProgramCatalog installed(catalog);

    printtest::PrintWorld w;
    frmPrintMonitor monitor(w.state, w.clock);
    ASSERT_NE(monitor.printerTarget(), nullptr);
    EXPECT_EQ(monitor.printerTarget()->DeviceName(), "Office");
    EXPECT_EQ(monitor.printer().target(), monitor.printerTarget());
    // The window was built while Office was current, yet it must now report the newly selected
    // printer. The target therefore follows the catalog and is not fixed at construction.
    ASSERT_TRUE(catalog.select("Morvelant PDF"));
    EXPECT_EQ(monitor.printerTarget()->DeviceName(), "Morvelant PDF");

    RecordingTarget given;
    // A target given explicitly wins over the catalog's current printer, both for the window and
    // for the record printer it holds.
    monitor.setPrinterTarget(&given);
    EXPECT_EQ(monitor.printerTarget(), &given);
    EXPECT_EQ(monitor.printer().target(), &given);
}

TEST(PrintMonitorWindow, NoPrinterAtAllIsError484)
{
    QTemporaryDir dir;
    // An empty system list alone still leaves a PDF printer, as PdfRun relies on in the print run
    // tests. The false argument is what makes this catalog truly empty.
    platform::PrinterCatalog empty(platform::PrinterSystemList{}, dir.path(), false);
    ProgramCatalog installed(empty);
    printtest::PrintWorld w;
    frmPrintMonitor monitor(w.state, w.clock);
    EXPECT_EQ(monitor.printerTarget(), nullptr);
    qint16 mode = 201;
    try {
        monitor.printer().DoPrint(mode);
        // Reached only if DoPrint returns normally. An exception of another type is not caught
        // here and fails the test through the framework.
        FAIL() << "printed without a printer";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number, 484);
    }
}

} // namespace
