// The daily check as the main window's load runs it, with the real check window against a loopback
// server in place of the vendor's.
#include "MainWindowTestSupport.h"

#include "LoopbackHttpServer.h"
#include "platform/HelpViewer.h"
#include "services/frmCheckUpdates.h"

#include <QApplication>

#include <gtest/gtest.h>

using mainwintest::World;

// Each case gets its own main window, lets the load run the check against the route, and then
// compares three traces: the messages shown, the launcher calls and the stored check date.
TEST(UpdateCheckWiring, YesStartsArdentilAndEveryOutcomeMarksTheDay)
{
    testsupport::LoopbackHttpServer server;
    if (!server.start()) GTEST_SKIP() << "SKIPPED: loopback server cannot listen: " << server.error().toStdString();
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool ardentilInstalled;
        QStringList messages;
        int launches;
    };
    // The server error still sends 2099-1-1 as its body, so the status alone has to keep the
    // prompt away.
    const Case cases[] = {
        {"newer, program present", 200, "2099-1-1", true, {"New updates are available\r\nDo you want to download them now?"}, 1},
        {"newer, program missing", 200, "2099-1-1", false,
         {"New updates are available\r\nDo you want to download them now?", "Unable to locateArdentil"}, 0},
        {"server error", 500, "2099-1-1", true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        testsupport::HttpRoute route;
        route.status = c.status;
        route.reason = c.status == 200 ? "OK" : "Internal Server Error";
        route.body = c.body;
        server.setRoute("/version.jsp", route);
        // The stub decides what the Yes leads to: one launch when it is there, a second message
        // and no launch when it is not.
        if (c.ardentilInstalled)
            ASSERT_TRUE(mainwintest::writeText(world.programDir.path() + QStringLiteral("/Ardentil"), "#!/bin/sh\n"));
        frmMorvelant* w = world.window.get();
        // The load calls this hook, so the hook, the route and the queued answer must be in place
        // before it. The download click is passed on to the main window's own handler.
        world.w().services.showCheckUpdates = [&world, &server, w] {
            frmCheckUpdates check(world.state, server.url("/"), w);
            check.mnuDownload_Click = [w] { w->mnuDownload_Click(); };
            check.exec();
        };
        world.dialogs.messageAnswers = {platform::Msg::Yes};
        world.load();
        EXPECT_EQ(world.messageTexts(), c.messages);
        EXPECT_EQ(int(world.launcher.calls.size()), c.launches);
        // Expected in all three cases: a failed request or a missing program uses up the day's
        // check just as a launch does.
        EXPECT_EQ(world.product(QStringLiteral("LastUpdateCheck")), QStringLiteral("3/14/2026"));
    }
}

// Help, as the Help command opens it with the program's own help files in the program folder.
TEST(HelpWiring, FrenchInEuropeOpensTheFrenchSetWithoutTheUsTopics)
{
    struct Case {
        qint16 language;
        const char* country;
        const char* file;
    };
    // The first two rows share language 1 and differ only in the country, which alone must switch
    // between HelpFR_FR.chm and HelpFR.chm.
    const Case cases[] = {
        {1, "Europe", "HelpFR_FR.chm"}, {1, "Canada", "HelpFR.chm"}, {2, "Germany", "HelpDE.chm"}, {0, "United States", "Help.chm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        World world(c.language);
        // All four files are present in each case, so a wrong choice opens a real file and is
        // caught by the path comparison.
        for (const char* name : {"Help.chm", "HelpFR.chm", "HelpFR_FR.chm", "HelpDE.chm"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(MORVELANT_PROGRAM_BUILD_DIR "/") + name, world.programDir.filePath(name)));
        world.settings().SetLanguage(c.language);
        world.preference(QStringLiteral("Current Country"), QString::fromLatin1(c.country));
        ASSERT_TRUE(world.w().action(QStringLiteral("mnuHelpHelp"))->isEnabled());
        world.w().mnuHelpHelp_Click();
        platform::HelpViewer* viewer = nullptr;
        // The click hands no viewer back, so it is looked up among the top-level widgets. Hidden
        // ones are passed over, which keeps a closed viewer from being taken for the new one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<platform::HelpViewer*>(w); v && v->isVisible()) viewer = v;
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->file().path(), world.programDir.filePath(QString::fromLatin1(c.file)));
        EXPECT_EQ(viewer->currentTopic(), QStringLiteral("/main.html"));
        EXPECT_TRUE(world.dialogs.messages.empty());
        viewer->close();
        world.window.reset(); // the help window goes with the program
    }
}
