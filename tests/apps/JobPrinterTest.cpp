// Jobs keep their printer through the real wiring: the rows a job is opened with come back when it is
// saved again.
#include "common/TestSupport.h"
#include "designer/AppWiring.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "platform/PrinterCatalog.h"
#include "platform/UserDialogs.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The value of a GLOBAL row, whatever list separator the locale writes.
QRegularExpression rowPattern(const char* name)
{
    // For PAPER_SIZE this finds "PAPER_SIZE","20" and equally "PAPER_SIZE";"20". Group 1 is the
    // one separator character and group 2 the value without its quotes, possibly empty; row and
    // writeJob both rely on group 2.
    return QRegularExpression(QStringLiteral("\"%1\"(.)\"([^\"]*)\"").arg(QLatin1String(name)));
}

// A missing file or row comes back as a text in brackets, so a failed comparison says what went
// wrong. A row with an empty value gives an empty string and stays distinct from both.
QString row(const QString& path, const char* name)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("(no file)");
    const auto m = rowPattern(name).match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(2) : QStringLiteral("(no row)");
}

// The program with a printer catalog of its own: no system printers, and a temporary folder for
// the PDF printer. The folder is declared before the catalog that takes its path, and the catalog
// before the wiring that gets a pointer to it.
struct Wired {
    testsupport::ScopedRegistry registry;
    QTemporaryDir pdf;
    platform::PrinterCatalog catalog{platform::PrinterSystemList{}, pdf.path()};
    platform::FakeUserDialogs dialogs;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;
    Wired()
    {
        state.dialogs = &dialogs;
        window = std::make_unique<frmMorvelant>(state);
        wiring = std::make_unique<AppWiring>(state, *window, &catalog);
        window->MDIForm_Load();
    }
    // The wiring goes first, as it was built on the window; the state, dialogs and catalog are
    // still alive at this point.
    ~Wired()
    {
        wiring.reset();
        window.reset();
    }
};

// Edits an existing job file in place. It returns void because the ASSERT macros need that; a
// failure in here ends only this function, so the caller carries on.
void writeJob(const QString& path, const QString& printer, int paper, int orientation, int bin, int quality)
{
    // Saved by the program from a known printer state, then the printer rows edited as another machine
    // would have written them.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    QString content = QString::fromLatin1(text);
    auto replace = [&](const char* name, const QString& value) {
        // Searches the current content on each call, since an earlier replacement may have moved
        // the later rows. Only group 2 is exchanged, which keeps the quotes and the separator as
        // the program wrote them.
        const auto m = rowPattern(name).match(content);
        ASSERT_TRUE(m.hasMatch()) << name;
        content.replace(m.capturedStart(2), m.capturedLength(2), value);
    };
    replace("PRINTER_NAME", printer);
    replace("PAPER_SIZE", QString::number(paper));
    replace("PAPER_ORIENTATION", QString::number(orientation));
    replace("PAPER_BIN", QString::number(bin));
    replace("PRINT_QUALITY", QString::number(quality));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content.toLatin1());
}

TEST(JobPrinterRows, OpenedAndSavedAgainKeepThePrinter)
{
    struct Case {
        const char* what;
        QString printer;
        int paper, orientation, bin, quality;
        QString savedPrinter;
        QString message; // shown as the job opens
    };
    // In the last row the job names a printer that is not installed, so the saved name differs
    // from the opened one. Its paper 9, bin 2 and quality 300 must still come back unchanged.
    const Case cases[] = {
        {"the PDF printer, #10 landscape", "Morvelant PDF", 20, 2, 4, 600, "Morvelant PDF", ""},
        {"a user size at high quality", "Morvelant PDF", 256, 1, 7, -4, "Morvelant PDF", ""},
        {"a printer this machine lacks", "Front Office Laser", 9, 1, 2, 300, "Morvelant PDF",
         "The printer \"Front Office Laser\" is not installed; printing goes to \"Morvelant PDF\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new program for each case, so that messages and printer settings from the one before
        // can't make a check pass.
        Wired w;
        QTemporaryDir dir;
        const QString job = dir.filePath(QStringLiteral("job.mvl"));
        const QString again = dir.filePath(QStringLiteral("again.mvl"));
        ASSERT_TRUE(w.window->services.SaveJob(job));
        writeJob(job, c.printer, c.paper, c.orientation, c.bin, c.quality);
        // Whatever the printer was set to before, the job's values take over.
        w.catalog.current()->setPaperSize(1);
        ASSERT_TRUE(w.window->services.loadJob(job));
        EXPECT_EQ(w.dialogs.lastMessage(), c.message);
        ASSERT_TRUE(w.window->services.SaveJob(again));
        EXPECT_EQ(row(again, "PRINTER_NAME"), c.savedPrinter);
        EXPECT_EQ(row(again, "PAPER_SIZE"), QString::number(c.paper));
        EXPECT_EQ(row(again, "PAPER_ORIENTATION"), QString::number(c.orientation));
        EXPECT_EQ(row(again, "PAPER_BIN"), QString::number(c.bin));
        EXPECT_EQ(row(again, "PRINT_QUALITY"), QString::number(c.quality));
    }
}

TEST(PrintCommandWired, PrintAndPrintCurrentReachTheRun)
{
    Wired w;
    EXPECT_TRUE(w.window->action(QStringLiteral("mnuFilePrint"))->isEnabled());
    // The catalog was given no system printers, so the built-in PDF printer alone must be enough
    // to count as installed.
    EXPECT_TRUE(w.state.printing->printersInstalled());
    EXPECT_TRUE(w.window->document()->printCurrentRecord->isEnabled());
}

// Sets the flag by hand instead of starting a run, then tries the toolbar, the menu and closing
// the window.
TEST(PrintCommandWired, CommandsAreRefusedWhilePrinting)
{
    Wired w;
    w.window->show();
    // A run in progress lets events through once per page; none of them may start a command.
    w.state.PrintInProgress = true;
    w.window->Toolbar1_ButtonClick(QStringLiteral("open"));
    w.window->Toolbar1_ButtonClick(QStringLiteral("print"));
    w.window->action(QStringLiteral("mnuOpenJob"))->trigger();
    w.window->action(QStringLiteral("mnuFilePrint"))->trigger();
    EXPECT_TRUE(w.dialogs.fileRequests.empty());
    EXPECT_TRUE(w.dialogs.messages.empty());
    // close() returns false when the window turns the request down, so the window must also still
    // be visible.
    EXPECT_FALSE(w.window->close());
    EXPECT_TRUE(w.window->isVisible());
    w.state.PrintInProgress = false;
    w.window->action(QStringLiteral("mnuOpenJob"))->trigger();
    // With the flag cleared, the same command reaches the file dialog exactly once, which shows
    // that the flag was what held it back before.
    EXPECT_EQ(w.dialogs.fileRequests.size(), 1u);
}

} // namespace
