/*
 * Drives HttpClient against a loopback server and checks how answers, refusals, limits and
 * time-outs show in its states, codes, header text and body. Apart from the error translation
 * table, the tests put routes on the server, configure a client and hand it to run(), which starts
 * the request, pumps the event loop until the client stops executing and gathers what was seen
 * into an Outcome. The transport result (responseCode) and the HTTP status (statusCode) are
 * checked as separate things, since a 404 or 500 is still a completed request. Clients are set up
 * before run(), because the request begins inside it.
 */
#include "platform/HttpClient.h"
#include "HttpFramingCases.h"
#include "LoopbackHttpServer.h"
#include "MemoryProbe.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using platform::HttpClient;
using testsupport::HttpRoute;
using testsupport::LoopbackHttpServer;

namespace {

// What one request left behind: the states in the order they were signalled and the body read back
// afterwards. When get() refuses the URL, the states and body stay empty and finished stays false,
// so a test that asserts finished fails there too.
struct Outcome {
    QList<int> states;
    QByteArray body;
    bool finished = false;
};

// Runs one request to its end, as the callers do: processing events while it executes (bounded).
Outcome run(HttpClient& client, const QString& url, const QString& saveTo = {}, int cancelAfterMs = -1)
{
    Outcome out;
    // Connected before get(), so that a state signalled during that call is recorded as well.
    QObject::connect(&client, &HttpClient::stateChanged, [&out](int s) { out.states << s; });
    if (!client.get(QUrl(url), saveTo)) return out;
    // A negative value means no cancel; 0 would cancel as soon as events are processed. The client
    // is the timer's context object, so the shot is dropped if the client is destroyed first.
    if (cancelAfterMs >= 0) QTimer::singleShot(cancelAfterMs, &client, [&client] { client.cancel(); });
    // The 15 seconds lie above the longest time-out set here (10 seconds), so a client that never
    // stops shows up as finished == false instead of hanging the test run.
    QDeadlineTimer deadline(15000);
    while (client.stillExecuting() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    out.finished = !client.stillExecuting();
    // Seven bytes at a time makes even short bodies take several reads: "2005-3-1" comes as
    // "2005-3-" and "1", and the empty chunk after them ends the loop. A body saved to a file
    // yields no chunks.
    for (QByteArray chunk = client.getChunk(7); !chunk.isEmpty(); chunk = client.getChunk(7)) out.body += chunk;
    return out;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// leave the test itself. It also declares the server in the test's own scope, and the caller
// supplies the final semicolon.
#define START_SERVER(server)                                                                  \
    LoopbackHttpServer server;                                                                \
    if (!server.start()) GTEST_SKIP() << "SKIPPED: loopback server cannot listen: " << server.error().toStdString()

} // namespace

TEST(HttpClient, AnswersOfTheServerAsTheCallersReadThem)
{
    START_SERVER(server);
    struct Case {
        const char* name;
        HttpRoute route;
        int status;
        QByteArray body;
        const char* headerSearch;
    };
    HttpRoute ok;
    ok.body = "2005-3-1";
    ok.headers = {{"X-Version", "7"}};
    HttpRoute missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "<html>nope</html>";
    // Three pieces of 3, 3 and 4 bytes with pauses between them must join into the 10 bytes
    // "abcdefghij". With no length announced, the end of the connection is what ends the body.
    HttpRoute pieces;
    pieces.pieces = {"abc", "def", "ghij"};
    pieces.pauseMs = 60;
    pieces.contentLength = false;
    // Copied with contentLength already off, so the chunked coding alone marks where the body
    // ends.
    HttpRoute chunks = pieces;
    chunks.chunked = true;
    HttpRoute serverError;
    serverError.status = 500;
    serverError.reason = "Internal Server Error";
    // The body has the same form as the good answer's, so a caller can tell the two apart by the
    // status alone.
    serverError.body = "2099-1-1";
    const Case cases[] = {
        {"ok", ok, 200, "2005-3-1", "HTTP/1.1 200 OK\r\n"},
        {"missing", missing, 404, "<html>nope</html>", " 404 "},
        {"pieces without length", pieces, 200, "abcdefghij", "HTTP/1.1 200 "},
        {"chunks", chunks, 200, "abcdefghij", "Transfer-Encoding: chunked\r\n"},
        {"server error", serverError, 500, "2099-1-1", " 500 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute("/r", c.route);
        HttpClient client;
        client.setRequestTimeout(5);
        const Outcome out = run(client, server.url("/r"));
        ASSERT_TRUE(out.finished);
        // value() gives a default for an index out of range, so a request without any state fails
        // the comparison here, where last() on an empty list would be undefined.
        EXPECT_EQ(out.states.value(out.states.size() - 1), HttpClient::Completed);
        EXPECT_FALSE(out.states.contains(HttpClient::Error));
        EXPECT_TRUE(out.states.contains(HttpClient::Connected));
        EXPECT_EQ(client.statusCode(), c.status);
        // Zero for the 404 and 500 rows as well: this code tells of the transfer, and the server's
        // verdict is in statusCode().
        EXPECT_EQ(client.responseCode(), 0);
        EXPECT_TRUE(client.headerText().startsWith("HTTP/1.1 ")) << client.headerText().toStdString();
        EXPECT_TRUE(client.headerText().contains(QString::fromLatin1(c.headerSearch))) << client.headerText().toStdString();
        EXPECT_EQ(out.body, c.body);
    }
    // A header by name, letter case ignored.
    server.setRoute("/r", ok);
    HttpClient client;
    run(client, server.url("/r"));
    EXPECT_EQ(client.header("x-version"), "7");
    // The lookup by name ignores case, yet the text keeps the spelling the server sent.
    EXPECT_TRUE(client.headerText().contains("X-Version: 7\r\n"));
}

// Where the head leaves the end of the body in doubt, the answer is not read at all; where
// Transfer-Encoding is there, it decides and the length beside it counts for nothing.
TEST(HttpClient, TheBodyEndsWhereTheFramingRulesSayOrTheAnswerIsNotRead)
{
    START_SERVER(server);
    // The same shared cases are run again in the next test under the whole-body rule, so a case
    // added to them has to state its outcome for both.
    for (const testsupport::FramingCase& c : testsupport::framingCases()) {
        SCOPED_TRACE(c.name);
        server.setRoute("/r", c.route());
        HttpClient client;
        client.setRequestTimeout(5);
        const Outcome out = run(client, server.url("/r"));
        ASSERT_TRUE(out.finished);
        if (c.readable) {
            EXPECT_EQ(out.states.value(out.states.size() - 1), HttpClient::Completed);
            EXPECT_EQ(client.responseCode(), 0);
            EXPECT_EQ(out.body, c.body);
            // The total is compared with the length the case expects and not with the size of the
            // body, so the two can differ where the framing gives no usable length.
            EXPECT_EQ(client.bytesTotal(), c.length);
        } else {
            EXPECT_EQ(out.states.value(out.states.size() - 1), HttpClient::Error);
            EXPECT_EQ(client.responseCode(), HttpClient::LengthInDoubt);
            EXPECT_EQ(client.responseInfo(), testsupport::LengthInDoubtInfo);
            EXPECT_TRUE(out.body.isEmpty());
            // An empty body alone could also mean that bytes were read and thrown away; the zero
            // count shows that none were taken.
            EXPECT_EQ(client.bytesReceived(), 0);
        }
    }
}

// Under the whole-body rule a successful answer is taken only when its end was seen and it came as it
// was asked for; the rule's refusals come from the head, before a byte of the body is taken.
TEST(HttpClient, UnderTheWholeBodyRuleOnlyAWholeBodyAsAskedForIsTaken)
{
    START_SERVER(server);
    QList<testsupport::WholeBodyCase> cases;
    // The framing cases are turned into whole-body cases. The expected body is kept only where the
    // rule accepts the answer (code 0); for a refused one it is left empty.
    for (const testsupport::FramingCase& c : testsupport::framingCases())
        cases.append({c.name, c.route(), c.whole.code == 0 ? c.body : QByteArray(), c.whole});
    cases += testsupport::wholeBodyCases();
    for (const testsupport::WholeBodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute("/r", c.route);
        HttpClient client;
        client.setRequestTimeout(5);
        // Has to be set before run(), since the rule is applied to the head of the answer.
        client.setWholeBodyOnly(true);
        const Outcome out = run(client, server.url("/r"));
        ASSERT_TRUE(out.finished);
        if (c.whole.code == 0) {
            EXPECT_EQ(out.states.value(out.states.size() - 1), HttpClient::Completed);
            EXPECT_EQ(client.responseCode(), 0) << client.responseInfo().toStdString();
            EXPECT_EQ(out.body, c.body);
            continue;
        }
        EXPECT_EQ(out.states.value(out.states.size() - 1), HttpClient::Error);
        EXPECT_EQ(client.responseCode(), c.whole.code) << client.responseInfo().toStdString();
        // Tells a body that stopped early from one refused for another reason, which the caller
        // could not do from the Error state.
        EXPECT_EQ(client.bodyCutShort(), c.whole.incomplete);
        // A connection closed early is the exception: part of the body may have arrived before the
        // break. The other refusals are decided on the head, so their count must be zero.
        if (c.whole.code != int(QNetworkReply::RemoteHostClosedError)) EXPECT_EQ(client.bytesReceived(), 0);
    }
    // Answers that are not successful are read as always: the callers go by their status.
    HttpRoute missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "<html>gone</html>";
    missing.contentLength = false;
    missing.headers = {{"Content-Encoding", "gzip"}};
    server.setRoute("/r", missing);
    HttpClient client;
    client.setWholeBodyOnly(true);
    const Outcome out = run(client, server.url("/r"));
    // Neither the missing length nor the Content-Encoding header turns the 404 into an error,
    // although the whole-body rule is on.
    EXPECT_EQ(out.states.value(out.states.size() - 1), HttpClient::Completed);
    EXPECT_EQ(client.statusCode(), 404);
}

TEST(HttpClient, TimeOutCancelAndRefusalAreToldApart)
{
    START_SERVER(server);
    HttpRoute slow;
    // Three seconds is longer than the elapsed times allowed below, so a client that simply waited
    // for the answer would fail those checks.
    slow.delayMs = 3000;
    slow.body = "late";
    server.setRoute("/slow", slow);

    {   // No answer within the time-out: 12002, not Qt's cancel code.
        HttpClient client;
        client.setRequestTimeout(1);
        QElapsedTimer t;
        t.start();
        const Outcome out = run(client, server.url("/slow"));
        // Below the server's 3000 ms delay, so the 1-second time-out must have ended the request
        // and not the late answer. The room above 1000 ms is for a slow machine.
        EXPECT_LT(t.elapsed(), 2500);
        EXPECT_EQ(out.states.last(), HttpClient::Error);
        EXPECT_EQ(client.responseCode(), HttpClient::TimedOut);
    }
    {   // The user's cancel ends the request at once with no error state.
        HttpClient client;
        client.setRequestTimeout(10);
        QElapsedTimer t;
        t.start();
        // The cancel comes after 100 ms, long before the 3-second answer and the 10-second
        // time-out, so neither of them can be what ends the request.
        const Outcome out = run(client, server.url("/slow"), {}, 100);
        EXPECT_TRUE(out.finished);
        EXPECT_LT(t.elapsed(), 1500);
        // A cancelled request signals neither of the two final states and its code stays 0. A
        // caller that waits for Completed or Error alone would not learn of the cancel.
        EXPECT_FALSE(out.states.contains(HttpClient::Error));
        EXPECT_FALSE(out.states.contains(HttpClient::Completed));
        EXPECT_EQ(client.responseCode(), 0);
    }
    {   // A closed port: Qt's code, a description without the address.
        // Listening on port 0 lets the system pick a free port; closing the socket again leaves a
        // port number on which nothing answers.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        HttpClient client;
        client.setRequestTimeout(5);
        const QString url = QStringLiteral("http://127.0.0.1:%1/version.jsp").arg(port);
        const Outcome out = run(client, url);
        EXPECT_EQ(out.states.last(), HttpClient::Error);
        EXPECT_EQ(client.responseCode(), int(QNetworkReply::ConnectionRefusedError));
        EXPECT_FALSE(client.responseInfo().isEmpty());
        EXPECT_FALSE(client.responseInfo().contains("127.0.0.1"));
    }
}

// Calls the static translation directly, without a server or a client. The text must be present
// for each row and must not contain a URL.
TEST(HttpClient, ErrorTranslation)
{
    using R = HttpClient::AbortReason;
    struct Case {
        QNetworkReply::NetworkError error;
        R reason;
        int code;
    };
    // The abort reason takes precedence over Qt's error: an aborted reply reports
    // OperationCanceledError, so only the reason Timeout can make it 12002. An unknown host
    // becomes 12007, and the remaining rows keep Qt's own number.
    const Case cases[] = {
        {QNetworkReply::HostNotFoundError, R::None, 12007},
        {QNetworkReply::OperationCanceledError, R::Timeout, 12002},
        {QNetworkReply::TimeoutError, R::Timeout, 12002},
        {QNetworkReply::ConnectionRefusedError, R::None, int(QNetworkReply::ConnectionRefusedError)},
        {QNetworkReply::RemoteHostClosedError, R::None, int(QNetworkReply::RemoteHostClosedError)},
        {QNetworkReply::UnknownNetworkError, R::None, int(QNetworkReply::UnknownNetworkError)},
    };
    for (const Case& c : cases) {
        const auto [code, text] = HttpClient::translateError(c.error, c.reason);
        EXPECT_EQ(code, c.code) << int(c.error);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains("http"));
    }
}

TEST(HttpClient, StreamsToAFileAndSurvivesAnEarlyClose)
{
    START_SERVER(server);
    QTemporaryDir dir;
    HttpRoute big;
    QByteArray payload;
    // The alphabet repeats every 26 bytes, which does not divide 7000, so the three pieces begin
    // with 'a', 'g' and 'm'. Pieces swapped or lost would therefore change the content.
    for (int i = 0; i < 20000; ++i) payload += char('a' + i % 26);
    big.pieces = {payload.left(7000), payload.mid(7000, 7000), payload.mid(14000)};
    big.pauseMs = 30;
    server.setRoute("/big.zip", big);
    HttpClient client;
    client.setRequestTimeout(5);
    const QString target = dir.filePath("big.zip");
    const Outcome out = run(client, server.url("/big.zip"), target);
    EXPECT_EQ(out.states.last(), HttpClient::Completed);
    EXPECT_TRUE(out.body.isEmpty()); // written to the file, not kept
    QFile f(target);
    // The client still exists at this point, so the data must have reached the file by the time
    // Completed is signalled, not only when the client is destroyed.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), payload);

    // The server promises 20000 bytes and closes after 5000: an error, not a completed transfer.
    HttpRoute cut = big;
    cut.closeAfterBytes = 5000;
    server.setRoute("/cut.zip", cut);
    HttpClient client2;
    client2.setRequestTimeout(5);
    const Outcome out2 = run(client2, server.url("/cut.zip"), dir.filePath("cut.zip"));
    EXPECT_TRUE(out2.finished);
    EXPECT_EQ(out2.states.last(), HttpClient::Error);
    // Only a code other than 0 is required here; which one it is stays open.
    EXPECT_NE(client2.responseCode(), 0);
}

TEST(HttpClient, CredentialsAnswerAChallengeAndOnlyHttpIsTaken)
{
    START_SERVER(server);
    HttpRoute challenge;
    challenge.status = 401;
    challenge.reason = "Unauthorized";
    challenge.headers = {{"WWW-Authenticate", "Basic realm=\"updates\""}};
    server.setRoute("/download.jsp", challenge);
    HttpClient client;
    client.setRequestTimeout(5);
    client.setUserName("ann");
    client.setPassword("secret");
    const Outcome out = run(client, server.url("/download.jsp"));
    EXPECT_TRUE(out.finished);
    // The server keeps refusing: the client answered once with the credentials, then reports the 401.
    EXPECT_TRUE(client.headerText().contains(" 401 "));
    const auto requests = server.requests();
    // An exact count: one request more would mean that the client keeps offering refused
    // credentials. It is an ASSERT because the next line reads the second entry.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].header("Authorization"), "Basic " + QByteArray("ann:secret").toBase64());

    HttpClient other;
    // get() itself turns down other schemes by returning false, so no request is started and there
    // are no events to wait for.
    EXPECT_FALSE(other.get(QUrl("ftp://127.0.0.1/file")));
    EXPECT_FALSE(other.get(QUrl("file:///etc/hostname")));
    EXPECT_FALSE(other.stillExecuting());
}

TEST(HttpClient, RedirectsStayOnTheServerTheRequestWasMadeFor)
{
    START_SERVER(server);
    START_SERVER(other);
    // The other server asks for credentials: they must never reach it.
    HttpRoute challenge;
    challenge.status = 401;
    challenge.reason = "Unauthorized";
    challenge.headers = {{"WWW-Authenticate", "Basic realm=\"updates\""}};
    other.setRoute("/steal", challenge);
    HttpRoute final;
    final.body = "2005-3-1";
    server.setRoute("/final", final);
    const auto redirect = [](const QString& location) {
        HttpRoute r;
        r.status = 302;
        r.reason = "Found";
        r.headers = {{"Location", location.toLatin1()}};
        return r;
    };
    const QString port = QString::number(server.port());
    struct Case {
        const char* name;
        QString location;
        bool followed;
    };
    // Scheme, host name and port must all match those of the request. "localhost" with the same
    // port counts as another server even though it may lead to the same machine, because the name
    // differs from the one asked for.
    const Case cases[] = {
        {"same server, absolute", server.url("/final"), true},
        {"same server, relative", "/final", true},
        {"another port", other.url("/steal"), false},
        {"another host name", "http://localhost:" + port + "/final", false},
        {"another scheme", "https://127.0.0.1:" + port + "/final", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute("/start", redirect(c.location));
        HttpClient client;
        client.setRequestTimeout(5);
        client.setUserName("ann");
        client.setPassword("secret");
        const Outcome out = run(client, server.url("/start"));
        ASSERT_TRUE(out.finished);
        if (c.followed) {
            EXPECT_EQ(out.states.last(), HttpClient::Completed);
            EXPECT_EQ(client.statusCode(), 200);
            EXPECT_EQ(out.body, "2005-3-1");
        } else {
            EXPECT_EQ(out.states.last(), HttpClient::Error);
            // A refused redirect has a code of its own, so it is not mistaken for a broken
            // connection or an empty answer.
            EXPECT_EQ(client.responseCode(), HttpClient::RedirectRefused);
            EXPECT_TRUE(out.body.isEmpty());
        }
    }
    // The other server was never asked, so it saw neither the login nor anything else.
    EXPECT_TRUE(other.requests().isEmpty());
    // The login was set on each client, but /start and /final never answer with a challenge, so it
    // must not be sent unasked even to the right server.
    for (const auto& request : server.requests()) EXPECT_TRUE(request.header("Authorization").isEmpty());
}

// Redirects on the same server are followed five times; one more, or a loop, ends the request with an
// outcome of its own that says so.
TEST(HttpClient, TooManyRedirectsOrALoopEndTheRequestSayingSo)
{
    START_SERVER(server);
    const auto redirect = [](const QByteArray& location) {
        HttpRoute r;
        r.status = 302;
        r.reason = "Found";
        r.headers = {{"Location", location}};
        return r;
    };
    HttpRoute final;
    final.body = "2005-3-1";
    server.setRoute("/loop", redirect("/loop"));
    // Each hop leads to the next and /hop6 leads to /hop7, which answers. Starting at /hop1 takes
    // six redirects, one too many; starting at /hop2 takes five, the most that are followed.
    for (int i = 1; i <= 6; ++i) server.setRoute("/hop" + QByteArray::number(i), redirect("/hop" + QByteArray::number(i + 1)));
    server.setRoute("/hop7", final);
    const struct {
        const char* name;
        const char* start;
        bool followed;
    } cases[] = {{"a loop", "/loop", false}, {"six redirects", "/hop1", false}, {"five redirects", "/hop2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client;
        client.setRequestTimeout(5);
        const Outcome out = run(client, server.url(c.start));
        ASSERT_TRUE(out.finished);
        if (c.followed) {
            EXPECT_EQ(out.states.last(), HttpClient::Completed);
            EXPECT_EQ(out.body, "2005-3-1");
        } else {
            EXPECT_EQ(out.states.last(), HttpClient::Error);
            // The loop gets the same code as the long chain: both end by the count of redirects.
            EXPECT_EQ(client.responseCode(), HttpClient::TooManyRedirects);
            EXPECT_EQ(client.responseInfo().toStdString(), "The server sent too many redirects");
            EXPECT_TRUE(out.body.isEmpty());
        }
    }
}

TEST(HttpClient, ADeadlineEndsTheRequestWhateverTheServerSends)
{
    START_SERVER(server);
    HttpRoute trickle;
    // Twenty single bytes 250 ms apart take nearly 5 seconds, far longer than the deadline.
    for (int i = 0; i < 20; ++i) trickle.pieces << "x";
    trickle.pauseMs = 250;
    server.setRoute("/trickle", trickle);
    HttpClient client;
    client.setRequestTimeout(1); // each byte is progress, so this alone would wait for all of them
    // The deadline counts in milliseconds while the request time-out above counts in seconds, and
    // arriving bytes do not extend it.
    client.setDeadline(1000);
    QElapsedTimer t;
    t.start();
    const Outcome out = run(client, server.url("/trickle"));
    // The lower bound shows that the deadline ended the request and not an earlier failure; the
    // upper one lies far below the time the whole trickle needs.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_LT(t.elapsed(), 1600);
    EXPECT_EQ(out.states.last(), HttpClient::Error);
    EXPECT_EQ(client.responseCode(), HttpClient::TimedOut);
}

TEST(HttpClient, NoBodyIsTakenBeyondItsLimitOrItsAnnouncedLength)
{
    START_SERVER(server);
    QTemporaryDir dir;
    const qint64 limit = 64 * 1024;
    HttpRoute announced;
    announced.body = QByteArray(1024 * 1024, 'a');
    HttpRoute streamed;
    streamed.contentLength = false;
    // 64 pieces of 16 KiB make 1 MiB. Four of them fill the 64 KiB limit exactly and the fifth
    // goes past it, so with no length announced the excess shows only while reading.
    for (int i = 0; i < 64; ++i) streamed.pieces << QByteArray(16 * 1024, 'b');
    HttpRoute exact;
    // A body of exactly the limit is still taken; the limit is the largest size allowed.
    exact.body = QByteArray(limit, 'c');
    HttpRoute longerThanAnnounced;
    // The route's own length is switched off so that the Content-Length written by hand, 10, is
    // the only one. Just the first ten bytes may be delivered, and the request still completes.
    longerThanAnnounced.contentLength = false;
    longerThanAnnounced.headers = {{"Content-Length", "10"}};
    longerThanAnnounced.body = "0123456789 and more than was announced";
    struct Case {
        const char* name;
        HttpRoute route;
        bool taken;
        QByteArray body; // when taken
    };
    const Case cases[] = {
        {"announced larger than the limit", announced, false, {}},
        {"streamed past the limit without a length", streamed, false, {}},
        {"exactly the limit", exact, true, exact.body},
        {"more bytes than announced", longerThanAnnounced, true, "0123456789"},
    };
    for (const Case& c : cases) {
        for (const bool toFile : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (toFile ? ", to a file" : ", kept"));
            server.setRoute("/body", c.route);
            HttpClient client;
            client.setRequestTimeout(5);
            client.setMaxBodySize(limit);
            // The same file is used for one case after another. The 10-byte body follows the one
            // of 65536 bytes, so old content left in the file would fail the comparison.
            const QString file = toFile ? dir.filePath("body") : QString();
            const Outcome out = run(client, server.url("/body"), file);
            ASSERT_TRUE(out.finished);
            const QByteArray got = toFile ? testsupport::readAll(file) : out.body;
            // Holds for refused bodies too: whatever was written or kept before the refusal stays
            // within the limit.
            EXPECT_LE(got.size(), limit);
            if (c.taken) {
                EXPECT_EQ(out.states.last(), HttpClient::Completed);
                EXPECT_EQ(got, c.body);
            } else {
                EXPECT_EQ(out.states.last(), HttpClient::Error);
                EXPECT_EQ(client.responseCode(), HttpClient::BodyTooLarge);
            }
        }
    }
}

TEST(HttpClient, AFullDiskEndsTheTransferWithTheSystemsReason)
{
    // On Linux this device accepts being opened and fails writes with "no space left", which gives
    // a full disk without filling one.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable()) GTEST_SKIP() << "SKIPPED: /dev/full is not writable here";
    START_SERVER(server);
    HttpRoute route;
    route.body = QByteArray(100 * 1024, 'z');
    server.setRoute("/file", route);
    HttpClient client;
    client.setRequestTimeout(5);
    const Outcome out = run(client, server.url("/file"), QStringLiteral("/dev/full"));
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.states.last(), HttpClient::Error);
    EXPECT_EQ(client.responseCode(), HttpClient::WriteFailed);
    // writeError() holds the system's reason alone, while responseInfo() may put words before it.
    EXPECT_EQ(client.writeError(), QStringLiteral("No space left on device"));
    EXPECT_TRUE(client.responseInfo().endsWith(QStringLiteral("No space left on device")));
}

// An answer that never ends, however it is framed, ends where the client's limits say: its size limit
// for a flood, its deadline for a trickle. The request itself is cut off, so the server sees its peer
// go at once, and no more of it is read or held than the limit (the memory check takes the process's
// peak, so data piling up anywhere on its way counts).
TEST(HttpClient, AnEndlessAnswerIsCutOffAtItsLimitWhateverItsFraming)
{
    START_SERVER(server);
    const qint64 limit = 64 * 1024;
    enum Framing { Length, Chunked, Close };
    struct Case {
        const char* name;
        Framing framing;
        bool flood; // else a trickle, well under the size limit within the deadline
        int code;
    };
    const Case cases[] = {
        {"flood with a length", Length, true, HttpClient::BodyTooLarge},
        {"flood, chunked", Chunked, true, HttpClient::BodyTooLarge},
        {"flood ended by the close", Close, true, HttpClient::BodyTooLarge},
        {"trickle with a length", Length, false, HttpClient::TimedOut},
        {"trickle, chunked", Chunked, false, HttpClient::TimedOut},
        {"trickle ended by the close", Close, false, HttpClient::TimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRoute route;
        // For Close both switches are false, so neither a length nor chunks mark the end and only
        // the closing of the connection does.
        route.contentLength = c.framing == Length;
        route.chunked = c.framing == Chunked;
        // A trickle sends 2 KiB every 100 ms, about 20 KiB within the 1-second deadline. That is
        // well below the 64 KiB limit, so the deadline must be what ends it.
        route.streamPiece = QByteArray(c.flood ? 64 * 1024 : 2 * 1024, 'x');
        // With a length the flood announces 1.5 GB and the trickle stays under the limit.
        route.streamBytes = c.flood ? qint64(1536) << 20 : limit - 1;
        route.pauseMs = c.flood ? 0 : 100;
        route.streamMs = 8000;
        server.setRoute("/endless", route);
        // Reports of earlier cases stay in the server's list, so the count taken before the
        // request is the index of this request's own report.
        const int stream = int(server.streams().size());

        // Set up before the client, so that the growth measured covers the whole request.
        testsupport::MemoryProbe memory;
        HttpClient client;
        client.setRequestTimeout(1);
        client.setDeadline(1000);
        client.setMaxBodySize(limit);
        QElapsedTimer t;
        t.start();
        const Outcome out = run(client, server.url("/endless"));
        const qint64 elapsed = t.elapsed();
        // Read right after run() and on the clock of QDeadlineTimer, to be compared with the
        // moment the server saw its peer go.
        const qint64 endedAt = QDeadlineTimer::current().deadline();
        ASSERT_TRUE(out.finished);
        EXPECT_LT(elapsed, 1600);
        EXPECT_EQ(out.states.value(out.states.size() - 1), HttpClient::Error);
        EXPECT_EQ(client.responseCode(), c.code) << client.responseInfo().toStdString();
        EXPECT_LE(out.body.size(), limit);

        // The server may notice the closed connection a little after the client has ended, so its
        // report is read only once its streams are over.
        ASSERT_TRUE(server.waitForStreamsToEnd(3000)) << "the server still sends";
        ASSERT_EQ(server.streams().size(), stream + 1);
        const testsupport::StreamReport report = server.streams().value(stream);
        EXPECT_TRUE(report.peerClosed) << "the connection outlived the request";
        EXPECT_FALSE(report.ended);
        // Only an upper bound: the server may see the close before run() returns, which makes the
        // difference negative.
        EXPECT_LT(report.peerClosedAt - endedAt, 500);
        // What the system's socket buffers take on the way, and no more.
        EXPECT_LT(report.bytesSent, qint64(32) << 20);
        // The bound of 100 MiB leaves room for ordinary allocations but is far below the 1.5 GB a
        // flood offers.
        if (memory.available()) EXPECT_LT(memory.peakGrowth(), qint64(100) << 20);
        else ADD_FAILURE() << "the process's memory cannot be read";
    }
}
