/*
 * Runs Main with hooks standing in for the main window and the opening of a job, and checks what
 * each start leaves in the registry and the data folder. Main shows the splash and calls
 * splashShown; once the hook has closed the splash, the main window is shown and then any
 * command-line path is handed over. The registry lasts through a test, so a second start sees what
 * the first stored, which is how the tests tell a first start from a later one.
 */
#include "foundation/AppContext.h"
#include "foundation/frmAbout.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modStartUp.h"
#include "platform/AppInfo.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <utime.h>

using platform::RegRoot;

namespace {

// scopedRegistry stands before ctx, so it is in place when ctx is built and outlives it. The job
// type's desktop and MIME files go below XDG_DATA_HOME, which SetUp points at dataHome to keep
// them out of the user's own folder.
struct StartUpFixture : ::testing::Test {
    testsupport::ScopedRegistry scopedRegistry;
    QTemporaryDir dataHome;
    // Read while the fixture is built, before SetUp replaces the variable.
    QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    AppContext ctx;
    int mainWindowShown = 0;
    std::vector<QString> opened;

    void SetUp() override { qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path())); }
    void TearDown() override { qputenv("XDG_DATA_HOME", oldDataHome); }

    // Runs Main with the splash closed by a click on its panel.
    void start(const QStringList& args = {}, qint16* languageSeen = nullptr, QString* label2 = nullptr)
    {
        StartUpHooks hooks;
        hooks.showMainWindow = [&] { ++mainWindowShown; };
        hooks.openFromCommandLine = [&](QString& path) { opened.push_back(path); };
        hooks.splashShown = [&](frmAbout& splash) {
            // Taken before the click, while the splash is still up and its label can be read.
            if (languageSeen) *languageSeen = ctx.Language;
            if (label2) *label2 = splash.Label2->text();
            // Closing the splash is what lets the start go on to the main window without waiting
            // for the timer.
            QTest::mouseClick(splash.Frame1, Qt::LeftButton);
        };
        Main(ctx, args, hooks);
    }

    // Reads the unnamed value of the key. "<missing>" keeps an absent value apart from an empty
    // one.
    QString hkcr(const QString& key)
    {
        auto v = ctx.registry.value(RegRoot::ClassesRoot, key, "");
        return v ? v->text : QString("<missing>");
    }
};

} // namespace

TEST_F(StartUpFixture, FirstStartRegistersTheJobFileTypeOnceAndShowsTheMainWindowOnClick)
{
    start();
    EXPECT_EQ(mainWindowShown, 1);
    const QString type = platform::AppInfo::programBaseName();
    const QString program = platform::AppInfo::programFilePath();
    // The registered texts end in a stored NUL, so the expected ones need it too. It is added as a
    // QChar because a NUL inside a literal would end the text there.
    const QChar nul(0);
    EXPECT_EQ(hkcr(".mvl"), type + nul);
    EXPECT_EQ(hkcr(type), "Morvelant Job File" + QString(nul));
    // The quotes around both parts keep a program or job path with blanks in one argument.
    EXPECT_EQ(hkcr(type + "\\shell\\open\\command"), "\"" + program + "\" \"%1\"" + nul);
    EXPECT_EQ(hkcr(type + "\\DefaultIcon"), program + nul);
    EXPECT_TRUE(QFile::exists(dataHome.path() + "/applications/morvelant.desktop"));
    EXPECT_TRUE(QFile::exists(dataHome.path() + "/mime/packages/morvelant-job.xml"));

    Settings settings(ctx.registry);
    EXPECT_EQ(settings.GetRegValue(RegRoot::LocalMachine, Settings::ProductKey(), "FirstTime"), "False");
    auto jet = ctx.registry.value(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Jet\\4.0\\Engines\\Excel", "TypeGuessRows");
    ASSERT_TRUE(jet);
    // Only the type is pinned, not the number.
    EXPECT_EQ(jet->type, platform::RegType::Dword);
    // The splash stores the installation folder.
    EXPECT_EQ(settings.GetRegValue(RegRoot::LocalMachine, Settings::ProductKey(), "Path"),
              platform::AppInfo::programFolder());

    // Second start: nothing is registered again.
    ctx.registry.deleteValue(RegRoot::ClassesRoot, ".mvl", "");
    start();
    EXPECT_EQ(mainWindowShown, 2);
    EXPECT_EQ(hkcr(".mvl"), "<missing>");
}

TEST_F(StartUpFixture, FirstTimeTrueRegistersAgain)
{
    // A stored "True" must act like a missing value, as it is what a failed registration leaves
    // behind.
    Settings(ctx.registry).SetFirstTime("True");
    start();
    EXPECT_NE(hkcr(".mvl"), "<missing>");
    EXPECT_EQ(Settings(ctx.registry).GetRegValue(RegRoot::LocalMachine, Settings::ProductKey(), "FirstTime"), "False");
}

TEST_F(StartUpFixture, ARegistrationThatFailedIsTriedAgainAtTheNextStart)
{
    // A data folder below a plain file cannot be created, whoever runs the test.
    QFile blocker(dataHome.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName() + "/share"));
    start();
    EXPECT_EQ(mainWindowShown, 1);
    // Reads the raw text because GetFirstTime stores "False" on its first read and would spoil the
    // check.
    const auto firstTime = [&] {
        return Settings(ctx.registry).GetRegValue(RegRoot::LocalMachine, Settings::ProductKey(), "FirstTime");
    };
    // Still "True" although the main window came up: a failed registration does not stop the
    // start, but keeps the next one trying.
    EXPECT_EQ(firstTime(), "True");

    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    start();
    EXPECT_TRUE(QFile::exists(dataHome.path() + "/applications/morvelant.desktop"));
    EXPECT_EQ(firstTime(), "False");
}

TEST_F(StartUpFixture, SplashReadsTheStoredLanguage)
{
    struct Case { QString stored; qint16 language; QString label; };
    const Case cases[] = {
        {"1", 1, "Date de compilation:"},
        {"2", 2, "Datum erstellen:"},
        {"", 0, "Compile Date:"},
        {"abc", 0, "Compile Date:"}, // not a number: English, not a crash
    };
    for (const Case& c : cases) {
        Settings(ctx.registry).SetRegValue(RegRoot::LocalMachine, Settings::RegistrationKey(), "Current Language", c.stored);
        // -1 is not an expected code, so a hook that never ran shows up as a failure.
        qint16 seen = -1;
        QString label;
        start({}, &seen, &label);
        EXPECT_EQ(seen, c.language) << c.stored.toStdString();
        EXPECT_EQ(label, c.label) << c.stored.toStdString();
    }
}

TEST_F(StartUpFixture, CommandLineIsHandedOverJoined)
{
    // A path with a blank, typed without quotes, arrives as two arguments and is joined again with
    // one blank. With no arguments the hook is not called.
    start({"/tmp/my", "job.mvl"});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "/tmp/my job.mvl");
    opened.clear();
    start({});
    EXPECT_TRUE(opened.empty());
}

TEST(StartUp, TimerClosesTheSplashAfterItsInterval)
{
    testsupport::ScopedRegistry reg;
    AppContext ctx;
    int shown = 0;
    frmAbout splash(ctx, [&] { ++shown; });
    EXPECT_EQ(splash.Timer1->interval(), 4500);
    EXPECT_TRUE(splash.Timer1->isActive());
    // Called directly, so the test does not wait the 4500 ms.
    splash.Timer1_Timer();
    splash.Frame1_Click(); // a late click does not show the main window twice
    EXPECT_EQ(shown, 1);
}

TEST(StartUp, CompileDateLabel)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/morvelant";
    ASSERT_TRUE(testsupport::writeAll(file, "x"));
    struct utimbuf times {};
    // Noon keeps the calendar day the same even if the time is read back some hours off.
    QDateTime when(QDate(2005, 4, 1), QTime(12, 0));
    times.actime = times.modtime = when.toSecsSinceEpoch();
    ASSERT_EQ(utime(QFile::encodeName(file).constData(), &times), 0);
    // Month, day and year come from the file's modification time, without leading zeros. A missing
    // file gives a fixed date and no revision.
    EXPECT_EQ(CompileDateText(file, 3), "4/1/2005  Rev. 3");
    EXPECT_EQ(CompileDateText(dir.path() + "/missing", 3), "01/04/2005");
}

// However the splash goes away, the main window comes, once, before the job on the command line is
// opened: a click, the timer, Escape, or the window's close button. The splash, kept on top, is gone
// before the main window is made, so nothing the main window's load shows lies under it.
TEST_F(StartUpFixture, EveryWayTheSplashClosesShowsTheMainWindow)
{
    const std::pair<const char*, std::function<void(frmAbout&)>> ways[] = {
        {"click", [](frmAbout& s) { QTest::mouseClick(s.Frame1, Qt::LeftButton); }},
        {"timer", [](frmAbout& s) { s.Timer1->setInterval(1); s.Timer1->start(); }},
        {"Escape", [](frmAbout& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
        {"close button", [](frmAbout& s) { s.close(); }},
    };
    for (const auto& [what, closeIt] : ways) {
        SCOPED_TRACE(what);
        mainWindowShown = 0;
        opened.clear();
        // Both start at -1, so a hook that never ran cannot pass for a right result.
        int shownBeforeOpen = -1;
        int splashesUpAtLoad = -1;
        StartUpHooks hooks;
        hooks.showMainWindow = [&] {
            ++mainWindowShown;
            splashesUpAtLoad = 0;
            // Counted inside the hook, the only moment that shows whether the splash was gone
            // before the main window loaded.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<frmAbout*>(w) && w->isVisible()) ++splashesUpAtLoad;
        };
        hooks.openFromCommandLine = [&](QString& path) {
            shownBeforeOpen = mainWindowShown;
            opened.push_back(path);
        };
        hooks.splashShown = closeIt;
        Main(ctx, {"/tmp/job.mvl"}, hooks);
        EXPECT_EQ(mainWindowShown, 1);
        EXPECT_EQ(splashesUpAtLoad, 0);
        EXPECT_EQ(shownBeforeOpen, 1);
        EXPECT_EQ(opened, std::vector<QString>{"/tmp/job.mvl"});
    }
}
