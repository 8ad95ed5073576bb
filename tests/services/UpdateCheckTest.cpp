/*
 * Opens the update check window against an HTTP server on the loopback interface and looks at what
 * it lists, asks and downloads. A test first sets the server's route and the answers of the fake
 * dialogs, then calls the fixture's run, which stores the last update date, shows the window
 * modally and returns once it has closed. What the window did comes back in a CheckRun. The last
 * test opens no window and calls the registry accessors and the two date readers directly.
 */
#include "services/frmCheckUpdates.h"
#include "services/modINet.h"

#include "HttpFramingCases.h"
#include "LoopbackHttpServer.h"
#include "MemoryProbe.h"
#include "TestSupport.h"
#include "foundation/AppContext.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/Locale.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using testsupport::HttpRoute;

namespace {

HttpRoute answer(int status, const QByteArray& reason, const QByteArray& body, int delayMs = 0)
{
    HttpRoute r;
    r.status = status;
    r.reason = reason;
    r.body = body;
    r.delayMs = delayMs;
    return r;
}

struct CheckRun {
    QStringList lines;
    std::vector<platform::FakeUserDialogs::Shown> messages;
    int downloads = 0;
    qint64 elapsedMs = 0;
    qint64 closedAt = 0; // QDeadlineTimer::current() in ms when the window had closed
    // Grows over the runs of a test, because the server keeps its record: the second run's list
    // also holds the first run's request. The messages add up the same way unless the test clears
    // them.
    QList<testsupport::RecordedRequest> requests;
};

struct UpdateCheck : ::testing::Test {
    testsupport::ScopedRegistry registry;
    platform::FakeUserDialogs dialogs;
    AppContext ctx;
    testsupport::LoopbackHttpServer server;

    void SetUp() override
    {
        // The window's lines and the stored short dates follow the locale's date format. With this
        // one 1 March 2005 reads 3/1/2005 on whatever machine runs the test.
        platform::Locale::setOverride('.', QStringLiteral("M/d/yyyy"));
        ctx.dialogs = &dialogs;
        // A skip in SetUp keeps the test body from running, but TearDown still runs and clears the
        // locale override.
        if (!server.start()) GTEST_SKIP() << "SKIPPED: loopback server cannot listen: " << server.error().toStdString();
    }
    void TearDown() override { platform::Locale::clearOverride(); }

    // lastUpdated nullptr: the value is missing. cancelAfterMs >= 0 presses Cancel then.
    CheckRun run(const char* lastUpdated, const QString& baseUrl, int timeoutSeconds = 1, int cancelAfterMs = -1, bool escape = false)
    {
        Settings settings(ctx.registry);
        // For nullptr nothing is written and nothing is removed, so a date stored before this call
        // would stay.
        if (lastUpdated) settings.SetLastUpdated(QString::fromUtf8(lastUpdated));
        CheckRun out;
        frmCheckUpdates check(ctx, baseUrl);
        check.requestTimeoutSeconds = timeoutSeconds;
        // Counts instead of downloading. The lambda holds a reference to out, which is declared
        // before the window and so outlives it.
        check.mnuDownload_Click = [&out] { ++out.downloads; };
        // The timer has to be set before exec, since that call blocks and its event loop is what
        // fires the timer. The button is the timer's context object: if the window is gone
        // earlier, the click is dropped.
        if (cancelAfterMs >= 0 && !escape) QTimer::singleShot(cancelAfterMs, check.cmdCancel, &QPushButton::click);
        if (cancelAfterMs >= 0 && escape)
            QTimer::singleShot(cancelAfterMs, &check, [&check] { QTest::keyClick(&check, Qt::Key_Escape); });
        // Keeps a window that hangs from blocking the whole test program: after 15 seconds the
        // test is marked as failed and reject ends exec, so run still returns.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &check, [&check] {
            ADD_FAILURE() << "the check window did not close";
            check.reject();
        });
        guard.start(15000);
        QElapsedTimer t;
        t.start();
        check.exec();
        out.elapsedMs = t.elapsed();
        // Read right after exec returns. A test may subtract this from another time only if that
        // comes from the same clock.
        out.closedAt = QDeadlineTimer::current().deadline();
        for (int i = 0; i < check.WindowOutput->count(); ++i) out.lines << check.WindowOutput->item(i)->text();
        out.messages = dialogs.messages;
        out.requests = server.requests();
        return out;
    }
};

} // namespace

TEST_F(UpdateCheck, EveryServerAnswer)
{
    const QString question = QStringLiteral("New updates are available\r\nDo you want to download them now?");
    struct Case {
        const char* name;
        const char* lastUpdated;
        HttpRoute route;
        QStringList dateLines; // the lines after "Connecting" and "Connected"
        bool asked;
        // False where the stored date is unreadable: the check then gives up before it contacts
        // the server and lists no line.
        bool requested = true;
    };
    // A question needs a 200 answer that starts with a date later than the stored one. The error
    // answers carry 2099-1-1, which would bring up the question if the status were ignored. With
    // no stored date the comparison starts from 1/1/1900, so 2005-3-1 is new; against a stored
    // 2005-03-01 it is not, and no date lines appear.
    const Case cases[] = {
        {"newer date, never updated", nullptr, answer(200, "OK", "2005-3-1"),
         {"Last update:1/1/1900", "New updates:3/1/2005"}, true},
        {"the same date", "2005-03-01", answer(200, "OK", "2005-3-1"), {}, false},
        {"404", nullptr, answer(404, "Not Found", "2099-1-1"), {}, false},
        {"401", nullptr, answer(401, "Unauthorized", "2099-1-1"), {}, false},
        {"407", nullptr, answer(407, "Proxy Authentication Required", "2099-1-1"), {}, false},
        {"403", nullptr, answer(403, "Forbidden", "2099-1-1"), {}, false},
        {"500 with a date for a body", nullptr, answer(500, "Internal Server Error", "2099-1-1"), {}, false},
        {"502 proxy page", nullptr, answer(502, "Bad Gateway", "<html>2099-1-1</html>"), {}, false},
        {"an HTML page", nullptr, answer(200, "OK", "<html><body>Welcome 2099-1-1</body></html>"), {}, false},
        {"empty body", nullptr, answer(200, "OK", ""), {}, false},
        {"date with a line break", "2005-03-01", answer(200, "OK", "2099-01-01\r\n"),
         {"Last update:3/1/2005", "New updates:1/1/2099"}, true},
        {"date followed by a page", "2005-03-01", answer(200, "OK", "2099-01-01<html><body>news</body></html>"),
         {"Last update:3/1/2005", "New updates:1/1/2099"}, true},
        {"short date format of older installations", "3/1/2005", answer(200, "OK", "2005-3-1"), {}, false},
        {"short date format, newer on the server", "3/1/2005", answer(200, "OK", "2005-3-2"),
         {"Last update:3/1/2005", "New updates:3/2/2005"}, true},
        // Nothing known about the installation: no question (and no request to ask it).
        {"unreadable LastUpdated", "garbage", answer(200, "OK", "2005-3-1"), {}, false, false},
        {"LastUpdated out of range", "2005-13-40", answer(200, "OK", "2099-1-1"), {}, false, false},
    };
    // Running total to match the server's growing record. The first fourteen cases bring it to 14,
    // and the two with an unreadable date must leave it there.
    int requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedRegistry fresh;
        AppContext local;
        dialogs.messages.clear();
        dialogs.messageAnswers = {platform::Msg::Yes};
        server.setRoute("/version.jsp", c.route);
        const CheckRun out = run(c.lastUpdated, server.url("/"));
        if (c.requested) ++requests;
        ASSERT_EQ(out.requests.size(), requests);
        EXPECT_EQ(out.downloads, c.asked ? 1 : 0);
        EXPECT_EQ(out.messages.size(), c.asked ? 1u : 0u);
        // The check itself never writes the date of the last update.
        EXPECT_EQ(modINet::GetLastUpdated(ctx.registry), c.lastUpdated ? QString::fromUtf8(c.lastUpdated) : QString());
        // Comes after the comparison above, which needs the stored value, and before the continue
        // below, so that cases ending early empty it too.
        Settings(ctx.registry).SetLastUpdated(QString());
        if (!c.requested) {
            EXPECT_TRUE(out.lines.isEmpty()) << out.lines.join('|').toStdString();
            continue;
        }
        ASSERT_GE(out.lines.size(), 2);
        EXPECT_EQ(out.lines[0], "Connecting to server...");
        EXPECT_EQ(out.lines[1], "Connected");
        EXPECT_EQ(out.lines.mid(2), c.dateLines);
        // Fatal, unlike the same comparison further up, because messages[0] is read next.
        ASSERT_EQ(out.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(out.messages[0].text, question);
            EXPECT_EQ(out.messages[0].buttonsAndIcon, 36);
        }
        EXPECT_EQ(out.requests.last().method, "GET");
        EXPECT_EQ(out.requests.last().target, "/version.jsp?app=morvelant");
        EXPECT_TRUE(out.requests.last().body.isEmpty());
    }
}

// An answer that does not say where its body ends is a failed check: no date is taken from it.
TEST_F(UpdateCheck, AnAnswerThatCannotBeReadIsAFailedCheck)
{
    for (const testsupport::FramingCase& c : testsupport::framingCases()) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.messageAnswers = {platform::Msg::No};
        server.setRoute("/version.jsp", c.route());
        const CheckRun out = run(nullptr, server.url("/"));
        EXPECT_EQ(out.downloads, 0);
        if (c.readable) {
            EXPECT_TRUE(out.lines.contains("New updates:1/1/2099")) << out.lines.join('|').toStdString();
            EXPECT_EQ(out.messages.size(), 1u);
        } else {
            // Compares just the last two lines, so the progress lines before them may differ
            // between framings.
            EXPECT_EQ(out.lines.mid(out.lines.size() - 2),
                      QStringList({QStringLiteral("Errors!9004\r\nDescription: ") + testsupport::LengthInDoubtInfo,
                                   "An error occurred"}))
                << out.lines.join('|').toStdString();
            EXPECT_TRUE(out.messages.empty());
        }
    }
}

TEST_F(UpdateCheck, NoIsNoDownload)
{
    dialogs.messageAnswers = {platform::Msg::No};
    server.setRoute("/version.jsp", answer(200, "OK", "2099-1-1"));
    const CheckRun out = run(nullptr, server.url("/"));
    EXPECT_EQ(out.messages.size(), 1u);
    EXPECT_EQ(out.downloads, 0);
}

TEST_F(UpdateCheck, TimeOutClosedPortAndCancel)
{
    // The first three blocks share this answer, which is held back for 4 seconds. Their time
    // limits all lie below that, so passing them shows that the window did not wait for it.
    server.setRoute("/version.jsp", answer(200, "OK", "2099-1-1", 4000));
    {   // No answer within the second the check waits.
        const CheckRun out = run(nullptr, server.url("/"));
        EXPECT_EQ(out.lines.mid(out.lines.size() - 2), QStringList({"The request timed out after", "An error occurred"}));
        EXPECT_TRUE(out.messages.empty());
        EXPECT_LT(out.elapsedMs, 2500);
    }
    {   // Cancel during a slow answer closes the window at once.
        // With a timeout of 30 seconds, what ends this run early can't be the timeout: it is the
        // click after 300 ms.
        const CheckRun out = run(nullptr, server.url("/"), 30, 300);
        EXPECT_TRUE(out.messages.empty());
        EXPECT_EQ(out.downloads, 0);
        EXPECT_LT(out.elapsedMs, 1500);
        EXPECT_FALSE(out.lines.contains("An error occurred"));
    }
    {   // Escape does the same.
        const CheckRun out = run(nullptr, server.url("/"), 30, 300, true);
        EXPECT_TRUE(out.messages.empty());
        EXPECT_LT(out.elapsedMs, 1500);
    }
    {   // A port nobody listens on.
        // Listening on port 0 lets the system pick a free port. Once the probe is closed, a
        // connection to that number is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        const CheckRun out = run(nullptr, QStringLiteral("http://127.0.0.1:%1/").arg(port));
        ASSERT_GE(out.lines.size(), 2);
        // The rest of the line is left open, since the wording of a connection error may vary with
        // the system.
        EXPECT_TRUE(out.lines[out.lines.size() - 2].startsWith("Errors!1\r\nDescription: ")) << out.lines.join('|').toStdString();
        EXPECT_EQ(out.lines.last(), "An error occurred");
        EXPECT_TRUE(out.messages.empty());
    }
}

TEST_F(UpdateCheck, EndsWithinItsSecondAndTakesNoLargeAnswer)
{
    HttpRoute trickle;
    // Seventeen pieces of one byte, half a second apart, take about 8 seconds. The gaps are
    // shorter than the one-second timeout, so a timer that started again with each byte would not
    // fire; the limit must cover the whole request.
    for (const char c : QByteArray("2099-1-1 and more")) trickle.pieces << QByteArray(1, c);
    trickle.pauseMs = 500;
    HttpRoute huge;
    // Without a length header the size shows only while reading. The body is 10 bytes of date line
    // plus 32 times 32 KB of blanks, just over 1 MB, and the valid date at its start must not be
    // used.
    huge.contentLength = false;
    huge.pieces << "2099-1-1\r\n";
    for (int i = 0; i < 32; ++i) huge.pieces << QByteArray(32 * 1024, ' ');
    struct Case {
        const char* name;
        HttpRoute route;
        QString errorLine;
    };
    const Case cases[] = {
        {"a byte every half second", trickle, "The request timed out after"},
        {"a megabyte without a length", huge, "Errors!9001\r\nDescription: The server's answer is larger than allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute("/version.jsp", c.route);
        const CheckRun out = run(nullptr, server.url("/"));
        EXPECT_LT(out.elapsedMs, 1600);
        EXPECT_EQ(out.lines.mid(out.lines.size() - 2), QStringList({c.errorLine, "An error occurred"}));
        EXPECT_TRUE(out.messages.empty());
        EXPECT_EQ(out.downloads, 0);
    }
}

// A hostile answer of 1.5 GB: however it is framed, the check reads no more than its limit, ends within
// its second, and the connection is gone when the window closes, so nothing goes on reading behind the
// main window.
TEST_F(UpdateCheck, AFloodOfAnAnswerIsCutOffWhateverItsFraming)
{
    enum Framing { Length, Chunked, Close };
    const std::pair<const char*, Framing> cases[] = {
        {"with a length", Length}, {"chunked", Chunked}, {"ended by the close", Close}};
    for (const auto& [name, framing] : cases) {
        SCOPED_TRACE(name);
        HttpRoute flood;
        // For Close both flags stay false, so the end of the connection is the only mark of where
        // the body ends.
        flood.contentLength = framing == Length;
        flood.chunked = framing == Chunked;
        flood.streamPiece = "2099-1-1\r\n" + QByteArray(64 * 1024, ' ');
        flood.streamBytes = qint64(1536) << 20;
        flood.streamMs = 10000;
        server.setRoute("/version.jsp", flood);
        // The number of streams so far is the index of the one this run will add.
        const int stream = int(server.streams().size());
        testsupport::MemoryProbe memory;
        const CheckRun out = run(nullptr, server.url("/"));
        EXPECT_LT(out.elapsedMs, 1600);
        EXPECT_EQ(out.lines.mid(out.lines.size() - 2),
                  QStringList({"Errors!9001\r\nDescription: The server's answer is larger than allowed", "An error occurred"}));
        EXPECT_TRUE(out.messages.empty());
        // The report is read after the stream has ended, as its close time and byte count are not
        // final before.
        ASSERT_TRUE(server.waitForStreamsToEnd(3000)) << "the server still sends";
        const testsupport::StreamReport report = server.streams().value(stream);
        EXPECT_TRUE(report.peerClosed) << "the connection outlived the check";
        // May be negative, when the connection was closed before the window.
        EXPECT_LT(report.peerClosedAt - out.closedAt, 500);
        // What the server has sent can exceed what the check has read, because socket buffers take
        // up data in between. 32 MB leaves room for that and is still a small part of the 1536 MB
        // on offer.
        EXPECT_LT(report.bytesSent, qint64(32) << 20);
        ASSERT_TRUE(memory.available());
        EXPECT_LT(memory.peakGrowth(), qint64(100) << 20);
    }
}

TEST(UpdateCheckSettings, AccessorsAndDates)
{
    testsupport::ScopedRegistry registry;
    platform::Registry reg;
    EXPECT_EQ(modINet::GetAutoCheckUpdates(reg), "1");
    // Reading the default writes nothing.
    EXPECT_FALSE(reg.value(platform::RegRoot::LocalMachine, Settings::PreferencesKey(), "AutoCheckUpdates"));
    modINet::SetAutoCheckUpdates(reg, "0");
    EXPECT_EQ(modINet::GetAutoCheckUpdates(reg), "0");
    // An empty stored value counts as missing, so the default "1" comes back.
    modINet::SetAutoCheckUpdates(reg, "");
    EXPECT_EQ(modINet::GetAutoCheckUpdates(reg), "1");
    EXPECT_EQ(modINet::GetLastUpdateCheck(reg), "");
    modINet::SetLastUpdateCheck(reg, "12/12/2026");
    EXPECT_EQ(modINet::GetLastUpdateCheck(reg), "12/12/2026");

    platform::Locale::setOverride('.', QStringLiteral("M/d/yyyy"));
    // Empty text and unreadable text differ: the first means no update yet and gives 1/1/1900, the
    // second an invalid date, on which the window makes no request.
    const std::pair<const char*, QDate> lastUpdated[] = {
        {"", QDate(1900, 1, 1)},          {"2005-03-01", QDate(2005, 3, 1)}, {"2005-3-1", QDate(2005, 3, 1)},
        {"3/1/2005", QDate(2005, 3, 1)},  {"03/01/2005", QDate(2005, 3, 1)}, {"garbage", QDate()},
        {"2005-13-40", QDate()}, {"31.12.2005", QDate()},
    };
    for (const auto& [text, date] : lastUpdated) EXPECT_EQ(modINet::readLastUpdated(text), date) << text;
    platform::Locale::setOverride(',', QStringLiteral("dd.MM.yy"));
    // Two-digit years fall into different centuries: 05 becomes 2005 and 98 becomes 1998.
    EXPECT_EQ(modINet::readLastUpdated("1.3.05"), QDate(2005, 3, 1));
    EXPECT_EQ(modINet::readLastUpdated("01.03.98"), QDate(1998, 3, 1));
    platform::Locale::clearOverride();

    // The year needs four digits, and blanks before it are skipped. A day past the end of its
    // month rolls over: February 2005 has 28 days, so 2005-2-30 becomes 2 March. The stored date
    // is read more strictly, as 2005-13-40 above is refused.
    const std::pair<const char*, QDate> bodies[] = {
        {"2005-3-1", QDate(2005, 3, 1)}, {" \r\n2099-01-01\r\n", QDate(2099, 1, 1)}, {"2005-2-30", QDate(2005, 3, 2)},
        {"", QDate()}, {"05-3-1", QDate()}, {"2005-3", QDate()}, {"<p>2005-3-1</p>", QDate()},
        // Read from the start; whatever follows the date is ignored, but not a day of three digits.
        {"2005-3-1 extra", QDate(2005, 3, 1)}, {"2005-3-15<br>", QDate(2005, 3, 15)}, {"2005-3-150", QDate()},
    };
    for (const auto& [body, date] : bodies) EXPECT_EQ(modINet::readServerDate(body), date) << body;
}
