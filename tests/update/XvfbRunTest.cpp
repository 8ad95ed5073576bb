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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class XvfbServer {
public:
    // Empty on success, else why the server is not there.
    QString start()
    {
        const QString exe = QStandardPaths::findExecutable("Xvfb");
        if (exe.isEmpty()) return "Xvfb is not installed";
        m_process.start(exe, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        if (!m_process.waitForStarted(5000)) return "Xvfb did not start: " + m_process.errorString();
        QByteArray out;
        const QDeadlineTimer deadline(10000);
        while (!out.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            out += m_process.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok) return "Xvfb printed no display number within 10 s";
        m_display = ":" + QString::number(number);
        return {};
    }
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

    QProcess* showWindow(const QString& title, const QString& appName)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", m_display);
        p->setProcessEnvironment(env);
        p->start(MORVELANT_WINDOW_HELPER, {title, appName});
        p->waitForStarted(5000);
        m_clients.push_back(std::move(p));
        return m_clients.back().get();
    }

private:
    QProcess m_process;
    QString m_display;
    std::vector<std::unique_ptr<QProcess>> m_clients;
};

#define START_XVFB(server)                                                                        \
    do {                                                                                          \
        const QString why = (server).start();                                                     \
        if (!why.isEmpty()) GTEST_SKIP() << "SKIPPED: " << why.toStdString();                     \
    } while (0)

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

class NoFonts : public platform::FontInstaller {
public:
    int addFont(const QString&) override { return 0; }
};

} // namespace

TEST(XvfbWindowList, ListsTitlesAndClassesAndClosesByRequest)
{
    XvfbServer x;
    START_XVFB(x);
    platform::X11WindowList list(x.display());
    ASSERT_TRUE(list.available());
    QProcess* helper = x.showWindow(QString::fromUtf8("Café - Morvelant"), "Morvelant");
    ASSERT_TRUE(waitForTitles(list, {QString::fromUtf8("Café - Morvelant")}));
    quint64 id = 0;
    for (const auto& w : list.windows())
        if (w.title == QString::fromUtf8("Café - Morvelant")) {
            EXPECT_EQ(w.wmClass, "Morvelant");
            id = w.id;
        }
    ASSERT_TRUE(list.requestClose(id));
    EXPECT_TRUE(helper->waitForFinished(10000)) << "the window closed itself on request";
    EXPECT_EQ(helper->exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(list.requestClose(0x1234567)) << "a window that is not there";

    platform::X11WindowList none("not-a-display:99");
    EXPECT_FALSE(none.available());
    EXPECT_TRUE(none.windows().empty());
}

TEST(XvfbWindowList, AWholeRunClosesTheMainProgramAndInstalls)
{
    XvfbServer x;
    START_XVFB(x);
    testsupport::ScopedRegistry scoped;
    QTemporaryDir root;
    const QString install = root.filePath("inst");
    const QString updates = install + "/updates";
    ASSERT_TRUE(QDir().mkpath(updates));
    ASSERT_TRUE(testsupport::writeAll(install + "/morvelant", "the main program"));
    platform::Registry registry;
    registry.setString(platform::RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", install);
    ASSERT_TRUE(ziptest::makeZip(updates + "/pack.zip", {{"bin/app.dll", "new app"}, {"help/readme.txt", "read"}}));
    ASSERT_TRUE(testsupport::writeAll(updates + "/update.lst",
                                      "test\r\napp.dll, $(AppPath), \r\nreadme.txt, $(AppPath)\\help, \r\n"));
    ASSERT_TRUE(QDir().mkpath(install + "/help"));

    QProcess* bare = x.showWindow("Morvelant", "Morvelant");
    QProcess* withJob = x.showWindow("/home/u/a.mvl - Morvelant", "Morvelant");
    QProcess* download = x.showWindow("Download Updates - Morvelant", "Ardentil");
    platform::X11WindowList windows(x.display());
    ASSERT_TRUE(waitForTitles(windows, {"Morvelant", "/home/u/a.mvl - Morvelant", "Download Updates - Morvelant"}));

    platform::FakeUserDialogs dialogs;
    platform::FakeLauncher launcher;
    NoFonts fonts;
    platform::RecordingRegistrar registrar(registry, modRegistry::ProductKey());
    updater::frmMain w({registry, dialogs, launcher, windows, fonts, registrar, updates});
    ASSERT_TRUE(w.Form_Load());
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Morvelant will now be shut down."));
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
