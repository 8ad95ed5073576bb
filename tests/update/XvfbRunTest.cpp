// The real window list on a real X server: Xvfb is started here and ended by its pid.
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/SetupToolkit.h"
#include "platform/UserDialogs.h"
#include "platform/WindowList.h"
#include "update/frmMain.h"
#include "update/modRegistry.h"

#include "TestSupport.h"
#include "ZipMaker.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Owns one X server and the programs shown on it. start() has to succeed before display() or the
// client methods are of use, since the display number is known only then.
class XvfbServer {
public:
    // Empty on success, else why the server is not there.
    QString start()
    {
        const QString exe = QStandardPaths::findExecutable("Xvfb");
        if (exe.isEmpty()) return "Xvfb is not installed";
        // With -displayfd the server picks a free display itself and writes its number to
        // descriptor 1, its standard output. No fixed number is needed, so it cannot clash with a
        // display already in use.
        m_process.start(exe, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        if (!m_process.waitForStarted(5000)) return "Xvfb did not start: " + m_process.errorString();
        QByteArray out;
        const QDeadlineTimer deadline(10000);
        // The number may arrive in pieces, so reading goes on until the line end. It also stops
        // after 10 seconds or as soon as the server has ended.
        while (!out.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
            // At least 1 ms, in case the deadline runs out between the check above and this call.
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            out += m_process.readAllStandardOutput();
        }
        // Output of "7" and a line end becomes display ":7". Empty or other text leaves ok false
        // and is reported as a failure.
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok) return "Xvfb printed no display number within 10 s";
        m_display = ":" + QString::number(number);
        return {};
    }
    // The clients go first, while their display still exists. The server is asked to terminate,
    // which lets it remove its lock file and socket, and is killed only if it has not ended after
    // 5 seconds.
    ~XvfbServer()
    {
        for (auto& p : m_clients) {
            p->kill();
            p->waitForFinished(3000);
        }
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }
    QString display() const { return m_display; }

    // The helper program opens a window with this title; the name is what the window list then
    // reports as its class.
    QProcess* showWindow(const QString& title, const QString& appName)
    {
        return startClient(MORVELANT_WINDOW_HELPER, {title, appName});
    }

    // A program on this display, with this process's environment (settings folder included).
    QProcess* startClient(const QString& program, const QStringList& arguments)
    {
        // Held by pointer, so the QProcess handed out stays where it is when m_clients grows. This
        // object keeps ownership, and callers must not delete it.
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The client has to be a real X11 program on this server, whatever platform plugin or
        // display the test process itself was given.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", m_display);
        p->setProcessEnvironment(env);
        p->start(program, arguments);
        p->waitForStarted(5000);
        m_clients.push_back(std::move(p));
        return m_clients.back().get();
    }

private:
    QProcess m_process;
    QString m_display;
    std::vector<std::unique_ptr<QProcess>> m_clients;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test. The do-while makes it a single statement that takes a semicolon.
#define START_XVFB(server)                                                                        \
    do {                                                                                          \
        const QString why = (server).start();                                                     \
        if (!why.isEmpty()) GTEST_SKIP() << "SKIPPED: " << why.toStdString();                     \
    } while (0)

// An installation folder holding the main program's file and an empty updates folder, named in the
// "Path" setting of the registry the updater is given.
struct XvfbInstallation {
    QTemporaryDir root;
    QString install = root.filePath("inst");
    QString updates = install + "/updates";
    // The tests declare their ScopedRegistry before this struct, so that it is in effect when this
    // member is constructed.
    platform::Registry registry;

    // Returns false, with "Path" not written, if the folders or the program file cannot be made.
    // Creating updates creates install too, which the file needs.
    bool make()
    {
        if (!QDir().mkpath(updates) || !testsupport::writeAll(install + "/morvelant", "the main program"))
            return false;
        registry.setString(platform::RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", install);
        return true;
    }
};

// Programs show their windows some time after they start, so this asks the list again and again
// for up to 10 seconds. All titles must be present in the same look at the list; other windows do
// not matter.
bool waitForTitles(platform::WindowList& list, const QStringList& titles)
{
    return QTest::qWaitFor(
        [&] {
            QStringList seen;
            for (const auto& w : list.windows()) seen << w.title;
            for (const QString& t : titles)
                if (!seen.contains(t)) return false;
            return true;
        },
        10000);
}

// No package in this file contains a font, so this merely fills the font installer's place among
// the services.
class NoFontInstaller : public platform::FontInstaller {
public:
    int addFont(const QString&) override { return 0; }
};

} // namespace

// Takes the window list by itself, without the updater: titles with an accent, the class, a close
// request that is obeyed, and the two failures of an unknown window and an unreachable display.
TEST(XvfbWindowList, ListsTitlesAndClassesAndClosesByRequest)
{
    XvfbServer x;
    START_XVFB(x);
    platform::X11WindowList list(x.display());
    ASSERT_TRUE(list.available());
    QProcess* helper = x.showWindow(QString::fromUtf8("Café - Morvelant"), "Morvelant");
    ASSERT_TRUE(waitForTitles(list, {QString::fromUtf8("Café - Morvelant")}));
    // The id must be taken from the list, since the server assigns it. It is still 0 if the title
    // is not found.
    quint64 id = 0;
    for (const auto& w : list.windows())
        if (w.title == QString::fromUtf8("Café - Morvelant")) {
            EXPECT_EQ(w.wmClass, "Morvelant");
            id = w.id;
        }
    ASSERT_TRUE(list.requestClose(id));
    // The helper's normal exit shows that the window was asked to close and that its process was
    // not simply cut off.
    EXPECT_TRUE(helper->waitForFinished(10000)) << "the window closed itself on request";
    EXPECT_EQ(helper->exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(list.requestClose(0x1234567)) << "a window that is not there";

    // A display that cannot be opened must give a list that says so and is empty, so that callers
    // can tell it from a desktop without windows.
    platform::X11WindowList none("not-a-display:99");
    EXPECT_FALSE(none.available());
    EXPECT_TRUE(none.windows().empty());
}

// The whole path with real windows: Form_Load() closes both main windows, and Form_Activate() then
// finds none left and installs. Dialogs, launcher and fonts stay fakes, so nothing waits for a
// user.
TEST(XvfbWindowList, AWholeRunClosesTheMainProgramAndInstalls)
{
    XvfbServer x;
    START_XVFB(x);
    testsupport::ScopedRegistry scoped;
    XvfbInstallation inst;
    ASSERT_TRUE(inst.make());
    const QString& install = inst.install;
    const QString& updates = inst.updates;
    platform::Registry& registry = inst.registry;
    ASSERT_TRUE(ziptest::makeZip(updates + "/pack.zip", {{"bin/app.dll", "new app"}, {"help/readme.txt", "read"}}));
    ASSERT_TRUE(testsupport::writeAll(updates + "/update.lst",
                                      "test\r\napp.dll, $(AppPath), \r\nreadme.txt, $(AppPath)\\help, \r\n"));
    ASSERT_TRUE(QDir().mkpath(install + "/help"));

    QProcess* bare = x.showWindow("Morvelant", "Morvelant");
    QProcess* withJob = x.showWindow("/home/u/a.mvl - Morvelant", "Morvelant");
    // The title ends like that of the main program with a job open, but the class is another, so
    // this window must survive the run.
    QProcess* download = x.showWindow("Download Updates - Morvelant", "Ardentil");
    platform::X11WindowList windows(x.display());
    // Without this wait Form_Load() could look before the windows exist, find no main program and
    // ask nobody to close.
    ASSERT_TRUE(waitForTitles(windows, {"Morvelant", "/home/u/a.mvl - Morvelant", "Download Updates - Morvelant"}));

    platform::FakeUserDialogs dialogs;
    platform::FakeLauncher launcher;
    NoFontInstaller fonts;
    platform::RecordingRegistrar registrar(registry, modRegistry::ProductKey());
    updater::frmMain w({registry, dialogs, launcher, windows, fonts, registrar, updates});
    ASSERT_TRUE(w.Form_Load());
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Morvelant will now be shut down."));
    // The real processes must end, not just the list entries. This has to happen before
    // Form_Activate(), which refuses to install while a main window is open.
    EXPECT_TRUE(bare->waitForFinished(10000));
    EXPECT_TRUE(withJob->waitForFinished(10000));
    EXPECT_EQ(download->state(), QProcess::Running) << "Ardentil's window is not the main program";

    w.Form_Activate(); // with the real one-second wait
    EXPECT_TRUE(w.lastRunComplete()) << w.messages().join('\n').toStdString();
    EXPECT_EQ(testsupport::readAll(install + "/app.dll"), "new app");
    EXPECT_EQ(testsupport::readAll(install + "/help/readme.txt"), "read");
    EXPECT_EQ(modRegistry::GetRegValue(registry, platform::RegRoot::LocalMachine, modRegistry::ProductKey(),
                                       "LastUpdated"),
              QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(download->state(), QProcess::Running);
}

// The main program itself, before and after a job is opened: its window carries the maximised design
// window's caption ("Morvelant - [Document]") and, with a job, the job's path in front.
TEST(XvfbWindowList, TheRealMainProgramIsFoundWithAndWithoutAJob)
{
    // Goes through four stages with the real program: closed without a job, open with a job, held
    // up by its save question, and gone. Only the last stage may install, so the package and the
    // missing app.dll are checked along the way.
    XvfbServer x;
    START_XVFB(x);
    testsupport::ScopedRegistry scoped;
    XvfbInstallation inst;
    ASSERT_TRUE(inst.make());
    const QString& install = inst.install;
    const QString& updates = inst.updates;
    platform::Registry& registry = inst.registry;
    // No daily check against the vendor's server while the program starts.
    registry.setString(platform::RegRoot::LocalMachine, modRegistry::ProductKey() + "\\Preferences",
                       "AutoCheckUpdates", "0");
    ASSERT_TRUE(ziptest::makeZip(updates + "/pack.zip", {{"app.dll", "new app"}}));
    ASSERT_TRUE(testsupport::writeAll(updates + "/update.lst", "test\r\napp.dll, $(AppPath), \r\n"));
    // A job without a data file, on the printer definition the build puts beside the program.
    QByteArray job = testsupport::readAll(MORVELANT_TEST_DATA_DIR "/jobs/example.mvl");
    // QByteArray::replace changes nothing if the text is not found, so these strings must match
    // example.mvl to the letter, quotes included.
    job.replace("\"GLOBAL\",\"\",\"\",\"FILENAME\",\"C:\\Mail\\members.txt\"", "\"GLOBAL\",\"\",\"\",\"FILENAME\",\"\"");
    // The macro has to be a string literal, because it is joined with its neighbours when the code
    // is compiled.
    job.replace("\"PRINTER_DEF_FILE\",\"\"", "\"PRINTER_DEF_FILE\",\"" MORVELANT_PROGRAM_BUILD_DIR "/printers/generic.def\"");
    const QString jobFile = inst.root.filePath("letters.mvl");
    ASSERT_TRUE(testsupport::writeAll(jobFile, job));
    const QString program = MORVELANT_PROGRAM_BUILD_DIR "/morvelant";

    platform::X11WindowList windows(x.display());
    // Shared by both forms below, so the count of boxes runs on: 1 and 2 from the first, 3 and 4
    // from the second.
    platform::FakeUserDialogs dialogs;
    platform::FakeLauncher launcher;
    NoFontInstaller fonts;
    platform::RecordingRegistrar registrar(registry, modRegistry::ProductKey());
    const QString notice = "Morvelant will now be shut down.  Please save any unsaved work, then press OK to continue";
    const QString running = "Morvelant is still running.  Please close Morvelant in order to perform the update";

    // Without a job: found at start-up, told, and closed.
    QProcess* plain = x.startClient(program, {});
    // The program has no job yet, so there is no path in front of the title.
    ASSERT_TRUE(waitForTitles(windows, {"Morvelant - [Document]"})) << "the main window as the program shows it";
    updater::frmMain first({registry, dialogs, launcher, windows, fonts, registrar, updates});
    first.waitSeconds = [](int) {};
    ASSERT_TRUE(first.Form_Load());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, notice);
    // The program has no job to save, so it can end without a question. It must be gone before the
    // next one starts, or the two would be confused.
    EXPECT_TRUE(plain->waitForFinished(15000)) << "the close request reached the main window";

    // With a job: a run while it is open installs nothing.
    QProcess* withJob = x.startClient(program, {jobFile});
    ASSERT_TRUE(waitForTitles(windows, {jobFile + " - Morvelant - [Document]"}));
    // Only Form_Load() sends close requests, and this form's ran before the program with the job
    // was started. The click therefore finds it open and shows the refusal without a new notice.
    first.cmdUpdate_Click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, running);
    EXPECT_TRUE(QFile::exists(updates + "/pack.zip"));
    EXPECT_FALSE(QFile::exists(install + "/app.dll"));
    // A refused run must not record a date.
    EXPECT_FALSE(registry.value(platform::RegRoot::LocalMachine, modRegistry::ProductKey(), "LastUpdated"));
    EXPECT_TRUE(first.cmdUpdate->isEnabled());

    // Started again, Update asks it to close; the program asks whether to save the job, and while that
    // question is open it still runs, so nothing is installed.
    updater::frmMain second({registry, dialogs, launcher, windows, fonts, registrar, updates});
    second.waitSeconds = [](int) {};
    ASSERT_TRUE(second.Form_Load());
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[2].text, notice);
    // The question proves that the close request has arrived and that the program is waiting for
    // an answer. Clicking earlier would test an ordinary open window instead.
    ASSERT_TRUE(waitForTitles(windows, {"Save Job"}));
    second.cmdUpdate_Click();
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_EQ(dialogs.messages[3].text, running);
    EXPECT_FALSE(QFile::exists(install + "/app.dll"));

    // Once it has gone, the same run installs.
    withJob->kill();
    ASSERT_TRUE(withJob->waitForFinished(10000));
    // The same form tries again without another Form_Load(), which shows that a refused run leaves
    // it fit for use.
    second.cmdUpdate_Click();
    EXPECT_TRUE(second.lastRunComplete()) << second.messages().join('\n').toStdString();
    EXPECT_EQ(testsupport::readAll(install + "/app.dll"), "new app");
}
