/*
 * Drives whole download runs through the window and checks what each one leaves behind: requests,
 * files in the updates folder, output lines, message boxes and launcher calls. A test builds a
 * rig, saves or scripts a login, sets routes, creates the window with make() and calls
 * cmdDownload_Click(), which returns when the run is over. A run asks the second server first and
 * turns to the first server when the list transfer fails there. Order matters: routes are built
 * from the rig's user and password, and make() hands over the file limit, so these are set
 * beforehand. Table tests build a new rig for each row.
 */
#include "DownloadRig.h"
#include "FullDisk.h"
#include "HttpFramingCases.h"
#include "foundation/Errors.h"
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace downloadtest;

namespace {

const QDateTime kOld(QDate(2020, 1, 1), QTime(12, 0));
// Later than every date in the server lists, so a file installed with this time and listed without
// a version counts as up to date.
const QDateTime kNew(QDate(2030, 1, 1), QTime(12, 0));

// A key and a certificate for 127.0.0.1 that no authority signed, made for the test; empty with the
// reason in `why` when they could not be made.
QSslConfiguration selfSignedServer(const QString& folder, QString* why)
{
    // The certificate is made by the openssl program of the machine, looked up on the search path;
    // without it the caller gets an empty configuration and the reason.
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty()) {
        *why = "no openssl program";
        return {};
    }
    QProcess p;
    // The option -x509 signs the certificate with its own key, which is why a client refuses it.
    // -nodes leaves the key file unencrypted, so it can be read below without a passphrase. The
    // address is also given as a subject alternative name, so the name fits and only the signature
    // is at issue.
    p.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                      "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                      folder + "/key.pem", "-out", folder + "/cert.pem"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *why = "openssl failed: " + QString::fromLocal8Bit(p.readAllStandardError());
        // Ends a program still running after 30 seconds. For one that has already exited with an
        // error this does nothing.
        p.kill();
        return {};
    }
    // The key type must agree with the curve key requested above; read as another type, the key
    // would be null and the next check would give up.
    const QSslKey key(testsupport::readAll(folder + "/key.pem"), QSsl::Ec);
    const QList<QSslCertificate> certs = QSslCertificate::fromData(testsupport::readAll(folder + "/cert.pem"));
    if (key.isNull() || certs.isEmpty()) {
        *why = "the key or the certificate cannot be read";
        return {};
    }
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(certs.first());
    conf.setPrivateKey(key);
    // Concerns only what the server asks of its peer: no client certificate is wanted. The client
    // still checks the server's certificate.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    return conf;
}

} // namespace

TEST(DownloadRun, DownloadsTheNewerFilesWritesTheListAndStartsUpdate)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    // Up to date: equal versions and the same date; and a row without version
    // whose installed file is newer.
    t.install(t.app + "current.DEP", "Version=1.2.0.0\r\n", QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    t.install(t.app + "nover.txt", "old", kNew);
    const QList<QStringList> rows = {
        {"update", "$(AppPath)\\updates", "2024-05-01", "", "", ""},
        {"pack.txt", "$(AppPath)", "2024-05-01", "", "pack.zip", ""},
        {"plain.dat", "$(AppPath)\\data", "2024-05-01 10:00", "3.1", "", "$(DLLSELFREGISTER)"},
        {"current.DEP", "$(AppPath)", "2024-05-01", "1.2", "", ""},
        {"nover.txt", "$(AppPath)", "2024-05-01", "", "", ""},
        {"", "$(AppPath)", "2024-05-01", "", "", ""},
    };
    t.serveList(t.second, rows);
    t.serve(t.second, "update", answer(200, "#!/bin/sh\nexit 0\n", "OK"));
    t.serve(t.second, "pack.zip", answer(200, "PK-bytes", "OK"));
    t.serve(t.second, "plain.dat", answer(200, "plain", "OK"));
    t.make();
    t.form->cmdDownload_Click();

    EXPECT_EQ(t.loginsShown, 0);
    // The list comes first, then the files in row order. The name is split at its extension, so
    // pack.zip becomes f=pack and ext=zip, while "update" is sent with an empty ext.
    EXPECT_EQ(t.targets(t.second), QStringList({"/download.jsp?user=ann&passwd=pw&f=updates&ext=tab&app=morvelant",
                                                "/download.jsp?user=ann&passwd=pw&f=update&ext=&app=morvelant",
                                                "/download.jsp?user=ann&passwd=pw&f=pack&ext=zip&app=morvelant",
                                                "/download.jsp?user=ann&passwd=pw&f=plain&ext=dat&app=morvelant"}));
    EXPECT_TRUE(t.first.requests().isEmpty());
    EXPECT_EQ(testsupport::readAll(t.updates + "update"), QByteArray("#!/bin/sh\nexit 0\n"));
    EXPECT_EQ(testsupport::readAll(t.updates + "pack.zip"), QByteArray("PK-bytes"));
    EXPECT_EQ(testsupport::readAll(t.updates + "plain.dat"), QByteArray("plain"));
    // The archive is kept as it arrived; the run does not unpack it, so no pack.txt appears.
    EXPECT_FALSE(QFileInfo::exists(t.updates + "pack.txt"));
    // The hand-off list starts with a fixed first line, then has name, destination and
    // registration mark for each file. An empty mark still leaves the comma and space. The updater
    // itself is downloaded but not listed, and rows that were up to date are left out.
    EXPECT_EQ(testsupport::readAll(t.updates + "update.lst"), QByteArray("test\r\npack.txt, $(AppPath), \r\nplain.dat, "
                                                                         "$(AppPath)\\data, $(DLLSELFREGISTER)\r\n"));
    // Computed from the same rows that are served, so a change to the table does not break the
    // expected size line.
    const QString listSize = QString::number(serverList(rows).size());
    // The order shows that each row is judged and fetched before the next is looked at.
    // "Downloading" uses the name on the server, pack.zip, and "Received" the name of the row,
    // pack.txt. The updater is 17 bytes: 10 for its first line and 7 for its second.
    EXPECT_EQ(s(t.form->outputLines().join('\n')), s(QStringList({"File size: " + listSize + " bytes",
                                                                  "Got updates list",
                                                                  "updateis a new file",
                                                                  "Downloading update...",
                                                                  "File size: 17 bytes",
                                                                  "Received update",
                                                                  "pack.txtis a new file",
                                                                  "Downloading pack.zip...",
                                                                  "File size: 8 bytes",
                                                                  "Received pack.txt",
                                                                  "plain.datis a new file",
                                                                  "Downloading plain.dat...",
                                                                  "File size: 5 bytes",
                                                                  "Received plain.dat",
                                                                  "current.DEPis up to date",
                                                                  "nover.txtis up to date",
                                                                  "--------------------",
                                                                  "3file(s) downloaded.",
                                                                  " ",
                                                                  "Finished"})
                                                         .join('\n')));
    // The newest line stays the current one, so the window follows the run.
    EXPECT_EQ(t.form->WindowOutput->currentRow(), t.form->WindowOutput->count() - 1);
    ASSERT_EQ(t.dialogs.messages.size(), 1u);
    EXPECT_EQ(s(t.dialogs.messages[0].text), "Download complete.  Updater will now be launched");
    EXPECT_EQ(t.dialogs.messages[0].title, "Update");
    EXPECT_EQ(t.dialogs.messages[0].buttonsAndIcon, platform::Msg::OKOnly | platform::Msg::Information);
    ASSERT_EQ(t.launcher.calls.size(), 1u);
    EXPECT_EQ(t.launcher.calls[0].program, t.updates + "update");
    EXPECT_TRUE(t.launcher.calls[0].parameters.isEmpty());
    // A downloaded file is not executable by itself. The run has to set the owner's execute
    // permission, or the updater could not be started.
    EXPECT_TRUE(QFileInfo(t.updates + "update").permissions() & QFileDevice::ExeOwner);
    EXPECT_TRUE(t.quitCalled);
    EXPECT_TRUE(t.partFiles().isEmpty());
    EXPECT_TRUE(t.form->stateLines().contains("icResponseCompleted"));
}

TEST(DownloadRun, EverythingUpToDateStartsNothing)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    t.install(t.app + "a.txt", "a", kNew);
    t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""}});
    testsupport::writeAll(t.app + "updates/update.lst",
                          "left from an earlier start"); // removed at start
    // Creating the window is enough to remove the old hand-off list, which is checked before the
    // button is used. The file therefore has to be written before this call.
    t.make();
    EXPECT_FALSE(QFileInfo::exists(t.updates + "update.lst"));
    t.form->cmdDownload_Click();
    // A run without downloads still writes the hand-off list, with nothing but its first line.
    EXPECT_EQ(testsupport::readAll(t.updates + "update.lst"), QByteArray("test\r\n"));
    EXPECT_EQ(t.form->outputLines().mid(t.form->outputLines().size() - 4),
              QStringList({"0file(s) downloaded.", " ", "Finished", "No updates required"}));
    // The button stays disabled after a run that got through, even when there was nothing to
    // fetch; after a failed run it is enabled again.
    EXPECT_FALSE(t.form->cmdDownload->isEnabled());
    EXPECT_TRUE(t.launcher.calls.empty());
    EXPECT_TRUE(t.dialogs.messages.empty());
}

TEST(DownloadRun, MissingUpdaterIsReportedAndTheWindowStays)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    // The list brings a file but no updater, and the updates folder has none from before.
    t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""}});
    t.serve(t.second, "a.txt", answer(200, "a", "OK"));
    t.make();
    t.form->cmdDownload_Click();
    // The box about the missing updater is the second one: the run has already succeeded and shown
    // a box before it looks for the program.
    ASSERT_EQ(t.dialogs.messages.size(), 2u);
    EXPECT_EQ(s(t.dialogs.messages[1].text), "Unable to locate Updater");
    EXPECT_EQ(t.dialogs.messages[1].buttonsAndIcon, platform::Msg::OKOnly);
    EXPECT_FALSE(t.quitCalled);
    EXPECT_FALSE(t.form->cmdDownload->isEnabled());

    // An updater that cannot be started: "1003", and the window stays.
    testsupport::writeAll(t.updates + "update", "#!/bin/sh\n");
    // The program file now exists but the launcher reports failure, a different path from the
    // missing file above. RunUpdater is called directly, so no second download is needed to reach
    // it.
    t.launcher.succeed = false;
    t.form->RunUpdater();
    EXPECT_TRUE(t.dialogs.lastMessage().endsWith("\r\n1003")) << s(t.dialogs.lastMessage());
    EXPECT_EQ(s(t.dialogs.messages.back().title), "Errors!");
    EXPECT_FALSE(t.quitCalled);
}

// The list request and its outcomes on the second server, and the one move to
// the first.
TEST(DownloadRun, ListRequestOutcomes)
{
    // One row gives the answers of both servers and the outcome. In "ok" rows the list is received
    // and both updates.tab and update.lst exist; in the others neither does and the button is
    // enabled again.
    struct Case {
        const char* name;
        HttpRoute second;
        std::optional<HttpRoute> first;
        std::deque<std::optional<ardentil::Login>> logins;
        bool ok;
        const char* message;  // the last message box, "" for none
        const char* lastLine; // the last output line
        int secondRequests, firstRequests;
    };
    // The connection ends after 10 of the 100 bytes, so the transfer fails although the status was
    // 200.
    HttpRoute dropped = answer(200, QByteArray(100, 'x'), "OK");
    dropped.closeAfterBytes = 10;
    // The date of 2000 is older than the installed a.txt, so a received list leads to "No updates
    // required" and no file request disturbs the request counts.
    const QByteArray goodList = serverList({{"a.txt", "$(AppPath)", "2000-01-01", "", "", ""}});
    HttpRoute noAccess = answer(200, goodList, "OK");
    // The body is a good list and the status is 200, so it is the header alone that makes the run
    // refuse the answer.
    noAccess.headers = {{"X-Access", "NO_US_ACCESS"}};
    HttpRoute redirect = answer(300, "<html>choose</html>", "Multiple Choices");
    // The rows fall into two groups. 404, a cancelled 401, 403 and NO_US_ACCESS are final, and the
    // first server is not asked. Server errors, an unusable 300 and a dropped connection lead to
    // one request on the first server. If that fails too, the run ends after one request to each.
    const Case cases[] = {
        {"404",
         answer(404, "no"),
         std::nullopt,
         {},
         false,
         "Update list could not be found on server, aborting download",
         "ERROR: Could not find update list on server",
         1,
         0},
        {"401 then Cancel",
         answer(401, "no"),
         std::nullopt,
         {std::nullopt},
         false,
         "Invalid password or user name",
         "Cancelled",
         1,
         0},
        {"403",
         answer(403, "no"),
         std::nullopt,
         {},
         false,
         "You have no more download attempts remaining\r\nPlease contact "
         "Quorvane Software Technical Support",
         "",
         1,
         0},
        {"NO_US_ACCESS",
         noAccess,
         std::nullopt,
         {},
         false,
         "File could not be downloaded, aborting download",
         "ERROR: Could not download file",
         1,
         0},
        {"500 moves to the first",
         answer(500, "oops"),
         answer(200, goodList, "OK"),
         {},
         true,
         "An error occurred on the server",
         "No updates required",
         1,
         1},
        {"502 counts as 500",
         answer(502, "<html>bad gateway</html>"),
         answer(200, goodList, "OK"),
         {},
         true,
         "An error occurred on the server",
         "No updates required",
         1,
         1},
        {"a redirect body is not a list",
         redirect,
         answer(200, goodList, "OK"),
         {},
         true,
         "An error occurred on the server",
         "No updates required",
         1,
         1},
        {"dropped connection moves to the first",
         dropped,
         answer(200, goodList, "OK"),
         {},
         true,
         "",
         "No updates required",
         1,
         1},
        {"both failing",
         answer(500, "oops"),
         dropped,
         {},
         false,
         "An error occurred on the server",
         "An error occurred",
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The macro skips by returning from the test, so a server that cannot listen ends the
        // whole table and not just this row.
        START_RIG(t);
        t.saveLogin("ann", "pw");
        t.install(t.app + "a.txt", "a", kNew);
        t.serve(t.second, "updates.tab", c.second);
        if (c.first) t.serve(t.first, "updates.tab", *c.first);
        // An empty entry makes the scripted user press Cancel, and so does a queue that has run
        // out. A row that expects no login can therefore leave it empty.
        t.logins = c.logins;
        t.make();
        t.form->cmdDownload_Click();
        EXPECT_EQ(t.form->cmdDownload->isEnabled(), !c.ok);
        const QStringList lines = t.form->outputLines();
        // An empty lastLine compares the line with itself, so such a row leaves its last line
        // open.
        EXPECT_EQ(s(lines.value(lines.size() - 1)),
                  std::string(c.lastLine).empty() ? s(lines.value(lines.size() - 1)) : c.lastLine);
        // The expected text may be any of the boxes shown, not just the last. A row with an empty
        // text demands that there was no box at all.
        if (*c.message) {
            ASSERT_FALSE(t.dialogs.messages.empty());
            EXPECT_TRUE(t.messageTexts().contains(c.message)) << s(t.messageTexts().join(" | "));
        } else {
            EXPECT_TRUE(t.dialogs.messages.empty()) << s(t.dialogs.lastMessage());
        }
        EXPECT_EQ(t.second.requests().size(), c.secondRequests);
        EXPECT_EQ(t.first.requests().size(), c.firstRequests);
        EXPECT_EQ(QFileInfo::exists(t.updates + "updates.tab"), c.ok);
        EXPECT_EQ(QFileInfo::exists(t.updates + "update.lst"), c.ok);
        EXPECT_TRUE(t.partFiles().isEmpty()) << s(t.partFiles().join(' '));
        // The move to the first server changes the window's address for good, so the next run
        // starts there.
        if (c.firstRequests) EXPECT_EQ(t.form->BaseURL, t.first.url("/"));
        EXPECT_EQ(s(ardentil::GetSavedUserName(t.registry)), "ann");
    }
}

// The server list is a few rows: a list past 64 KB is refused as it arrives, however it is framed, the
// connection is cut at once, and the run goes on to the first server as after any failed transfer.
TEST(DownloadRun, AServerListPastItsLimitIsRefusedWhateverItsFraming)
{
    // The three ways an HTTP body can show where it ends. For Close neither a length nor chunks
    // are sent, so only the end of the connection would tell.
    enum Framing { Length, Chunked, Close };
    const std::pair<const char*, Framing> cases[] = {
        {"with a length", Length}, {"chunked", Chunked}, {"ended by the close", Close}};
    const QByteArray goodList = serverList({{"a.txt", "$(AppPath)", "2000-01-01", "", "", ""}});
    for (const auto& [name, framing] : cases) {
        SCOPED_TRACE(name);
        START_RIG(t);
        t.saveLogin("ann", "pw");
        t.install(t.app + "a.txt", "a", kNew);
        HttpRoute flood = answer(200, {}, "OK");
        flood.contentLength = framing == Length;
        flood.chunked = framing == Chunked;
        // Rows enough for 64 MB, more than the system's socket buffers take in.
        for (int i = 0; i < 400; ++i) flood.streamPiece += "x" + QByteArray::number(i) + ".txt\t$(AppPath)\t2000-01-01\t\t\t\r\n";
        // 64 MB is 1024 times the 65536 bytes allowed for the list, so a client that kept reading
        // would be seen clearly in the byte count below.
        flood.streamBytes = 64 << 20;
        flood.streamMs = 10000;
        t.serve(t.second, "updates.tab", flood);
        t.serve(t.first, "updates.tab", answer(200, goodList, "OK"));
        t.make();
        t.form->cmdDownload_Click();
        const QStringList lines = t.form->outputLines();
        // A list that would run to the close is refused from its head; the others as they pass the limit.
        const char* refusal = framing == Close ? "The server did not say where updates.tab ends"
                                               : "The file updates.tab is larger than announced or than 65536 bytes";
        EXPECT_TRUE(lines.contains(refusal)) << s(lines.join(" | "));
        EXPECT_TRUE(lines.contains("Got updates list"));
        EXPECT_EQ(s(lines.value(lines.size() - 1)), "No updates required");
        // What is on disk is the first server's list, with nothing left in it from the refused
        // one.
        EXPECT_EQ(testsupport::readAll(t.updates + "updates.tab"), goodList);
        EXPECT_TRUE(t.partFiles().isEmpty()) << s(t.partFiles().join(' '));
        EXPECT_EQ(t.first.requests().size(), 1);
        // The sender notices the cut only when a write fails, so it gets up to 3 seconds for that
        // before its counts are read.
        ASSERT_TRUE(t.second.waitForStreamsToEnd(3000)) << "the second server still sends";
        ASSERT_EQ(t.second.streams().size(), 1);
        EXPECT_TRUE(t.second.streams()[0].peerClosed);
        // Less than half of the stream went out. The bound is far above the limit because bytes
        // taken by the socket buffers count as sent although the client never read them.
        EXPECT_LT(t.second.streams()[0].bytesSent, 32 << 20);
    }
}

TEST(DownloadRun, ARefusedLoginAsksAgainAndTheGoodOneIsSavedAfterTheList)
{
    START_RIG(t);
    t.saveLogin("ann", "wrong");
    t.install(t.app + "a.txt", "a", kNew);
    // The routes are set directly because serve() builds the address from the rig's own user and
    // password, and here two different logins have to be told apart.
    t.second.setRoute(target("ann", "wrong", "updates.tab"), answer(401, "no"));
    t.second.setRoute(target("bob", "s3cret", "updates.tab"),
                      answer(200, serverList({{"a.txt", "$(AppPath)", "2000-01-01", "", "", ""}}), "OK"));
    t.logins = {ardentil::Login{"bob", "s3cret"}};
    t.make();
    t.form->cmdDownload_Click();
    EXPECT_EQ(t.loginsShown, 1);
    // One request with the refused login and one with the typed login, both on the second server:
    // a 401 does not lead to the first one.
    EXPECT_EQ(t.second.requests().size(), 2);
    EXPECT_TRUE(t.form->outputLines().contains("Got updates list"));
    // The typed login replaces the saved one because the list arrived with it. A login typed
    // later, for a file, is not saved.
    EXPECT_EQ(s(ardentil::GetSavedUserName(t.registry)), "bob");
    EXPECT_EQ(s(ardentil::GetSavedPassword(t.registry)), "s3cret");
}

TEST(DownloadRun, ATypedLoginIsNotSavedWhenTheListNeverArrives)
{
    START_RIG(t);
    // Nothing is saved in the registry, so the login is asked for before the first request.
    t.logins = {ardentil::Login{"bob", "s3cret"}};
    t.second.setRoute(target("bob", "s3cret", "updates.tab"), answer(404, "no"));
    t.make();
    t.form->cmdDownload_Click();
    EXPECT_EQ(t.loginsShown, 1);
    // The server answered 404, not 401, but a login is saved only once the list has arrived, so
    // the registry stays empty.
    EXPECT_TRUE(ardentil::GetSavedUserName(t.registry).isEmpty());
    EXPECT_TRUE(ardentil::GetSavedPassword(t.registry).isEmpty());
}

TEST(DownloadRun, CancellingTheFirstLoginEndsTheRunWithDownloadEnabled)
{
    START_RIG(t);
    t.saveLogin("ann", ""); // a saved name without a password still asks, with
                            // the name filled in
    QString shownName;
    t.make();
    // Replaces the script that make() installs, so it has to come after make(). Closing the window
    // must end the run just as Cancel does.
    t.form->loginScript = [&](ardentil::frmUserPass& w) {
        ++t.loginsShown;
        shownName = w.txtUserName->text();
        w.reject(); // the close box
    };
    t.form->cmdDownload_Click();
    EXPECT_EQ(t.loginsShown, 1);
    EXPECT_EQ(s(shownName), "ann");
    EXPECT_EQ(t.form->outputLines(), QStringList({"Cancelled"}));
    EXPECT_TRUE(t.form->cmdDownload->isEnabled());
    // The login is settled before any traffic, so a cancelled one sends nothing.
    EXPECT_TRUE(t.second.requests().isEmpty());
}

TEST(DownloadRun, ALaterRunStartsOnTheFirstServer)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    // The first click asks the second server, moves on after the 500 and ends at the 404 of the
    // first. The second click begins where that run stopped, which gives one request on the second
    // server and two on the first.
    t.serve(t.second, "updates.tab", answer(500, "oops"));
    t.serve(t.first, "updates.tab", answer(404, "no"));
    t.make();
    t.form->cmdDownload_Click();
    ASSERT_TRUE(t.form->cmdDownload->isEnabled());
    t.form->cmdDownload_Click();
    EXPECT_EQ(t.second.requests().size(), 1);
    EXPECT_EQ(t.first.requests().size(), 2);
}

// The user chose an https address whose certificate is refused: the one move to the first server stays
// on https, so the login in the query never goes out in clear, and nothing from an http server is
// downloaded or started.
TEST(DownloadRun, AnHttpsAddressThatFailsMovesToTheFirstServerOverHttps)
{
    START_RIG(t);
    QString why;
    // The key and certificate files go into the rig's temporary folder and vanish with it. The
    // folder lies outside "app", so they are not among the files of the run.
    const QSslConfiguration identity = selfSignedServer(t.root.path(), &why);
    ASSERT_FALSE(identity.localCertificate().isNull()) << s(why);
    ASSERT_TRUE(QSslSocket::supportsSsl());
    QSslServer secure;
    secure.setSslConfiguration(identity);
    // Counts the connections that began a handshake. The secure server lives in this thread and is
    // served by the events the run handles while it waits; without the count, an address that was
    // never asked would look the same as a refused one.
    int handshakes = 0;
    QObject::connect(&secure, &QSslServer::startedEncryptionHandshake, [&] { ++handshakes; });
    ASSERT_TRUE(secure.listen(QHostAddress::LocalHost, 0)) << s(secure.errorString());
    // What an answer over plain http would have brought.
    t.saveLogin("ann", "pw");
    // A working list and updater are offered over plain http, so a move that gave up https would
    // succeed visibly and fail the checks below.
    t.serveList(t.first, {{"update", "$(AppPath)\\updates", "2024-05-01", "", "", ""}});
    t.serve(t.first, "update", answer(200, "#!/bin/sh\nexit 0\n", "OK"));
    t.make(5);
    // Set after make(), which creates the window with the second server's address. The port is the
    // one the system chose for the listener.
    t.form->BaseURL = QString("https://127.0.0.1:%1/").arg(secure.serverPort());

    t.form->cmdDownload_Click();
    EXPECT_GE(handshakes, 1); // the address was asked, and refused for its certificate
    // The move takes the host of the first server but not its port, and keeps https. The loopback
    // server that speaks plain http on its own port therefore receives nothing.
    EXPECT_EQ(s(t.form->BaseURL), "https://127.0.0.1/");
    EXPECT_TRUE(t.first.requests().isEmpty()) << s(t.targets(t.first).join(' '));
    EXPECT_TRUE(t.second.requests().isEmpty());
    const QStringList lines = t.form->outputLines();
    EXPECT_TRUE(lines.contains("Error: 6\r\nDescription: The secure connection could not be established"))
        << s(lines.join(" | "));
    // One failure for each address: the one that was typed and the one after the move.
    EXPECT_EQ(lines.count("An error occurred"), 2) << s(lines.join(" | "));
    EXPECT_EQ(s(lines.value(lines.size() - 1)), "An error occurred");
    EXPECT_FALSE(lines.contains("Got updates list"));
    EXPECT_TRUE(t.form->cmdDownload->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(t.updates + "updates.tab"));
    EXPECT_FALSE(QFileInfo::exists(t.updates + "update"));
    EXPECT_TRUE(t.launcher.calls.empty());
    EXPECT_FALSE(t.quitCalled);
}

// A file request that fails stops the run: no file under its name, no hand-off
// list; files before stay.
TEST(DownloadRun, FileRequestFailures)
{
    // The last three members have defaults, so only the rows on time-outs and size limits name
    // them.
    struct Case {
        const char* name;
        HttpRoute route;
        std::deque<std::optional<ardentil::Login>> logins;
        const char* message;
        const char* lastLine;
        int timeout = 30;
        qint64 maxBytes = qint64(1) << 30;
        const char* line = ""; // an output line the case shows
    };
    HttpRoute shortBody = answer(200, QByteArray(5000, 'b'), "OK");
    shortBody.closeAfterBytes = 1000;
    HttpRoute noAccess = answer(200, "x", "OK");
    // The status and the length are in order, so the refusal rests on the header, as it does for
    // the list.
    noAccess.headers = {{"X-Access", "NO_US_ACCESS"}};
    HttpRoute silent;
    silent.noAnswer = true;
    // The route's own length is switched off so that the false one can stand: 10 bytes are
    // announced and 3 are sent, and the file must count as incomplete.
    HttpRoute lyingLength = answer(200, "abc", "OK");
    lyingLength.contentLength = false;
    lyingLength.headers = {{"Content-Length", "10"}};
    // Larger than the limit (lowered from the 1 GiB of the program): announced, or streamed without a length.
    HttpRoute announcedTooLarge = answer(200, QByteArray(100 * 1024, 'b'), "OK");
    HttpRoute streamedTooLarge = answer(200, {}, "OK");
    // Without a length the limit is only noticed while reading: six pieces make 61440 bytes, and
    // the seventh brings 71680, past 65536.
    streamedTooLarge.chunked = true;
    for (int i = 0; i < 10; ++i) streamedTooLarge.pieces << QByteArray(10 * 1024, 'b');
    const char* tooLarge = "The file b.bin is larger than announced or than 65536 bytes";

    // Failures show themselves in different ways. 403 and 503 bring only a message box, so the
    // last line is still "Downloading b.bin...". A time-out and the size limit bring only output
    // lines. The others bring both.
    const Case cases[] = {
        {"404",
         answer(404, "no"),
         {},
         "File could not be found on server, aborting download",
         "ERROR: Could not find file on server"},
        {"401 then Cancel",
         answer(401, "no"),
         {std::nullopt},
         "File could not be downloaded, aborting download",
         "ERROR: Could not download file"},
        {"403",
         answer(403, "no"),
         {},
         "You have no more download attempts remaining\r\nPlease contact "
         "Quorvane Software Technical Support",
         "Downloading b.bin..."},
        {"503", answer(503, "busy"), {}, "An error occurred on the server", "Downloading b.bin..."},
        {"NO_US_ACCESS",
         noAccess,
         {},
         "File could not be downloaded, aborting download",
         "ERROR: Could not download file"},
        {"short body",
         shortBody,
         {},
         "File is not complete, aborting download process",
         "ERROR: Download did not complete successfully"},
        {"announced length longer than the body",
         lyingLength,
         {},
         "File is not complete, aborting download process",
         "ERROR: Download did not complete successfully"},
        {"empty body",
         answer(200, "", "OK"),
         {},
         "File is not complete, aborting download process",
         "ERROR: Download did not complete successfully"},
        {"time-out", silent, {}, "", "An error occurred", 1},
        {"larger than the limit, announced", announcedTooLarge, {}, "", "An error occurred", 30, 64 * 1024, tooLarge},
        {"larger than the limit, streamed", streamedTooLarge, {}, "", "An error occurred", 30, 64 * 1024, tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        START_RIG(t);
        t.saveLogin("ann", "pw");
        // The failing file stands between two good ones: a.txt shows that earlier files stay, and
        // c.txt that nothing after the failure is fetched.
        t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""},
                               {"b.bin", "$(AppPath)", "2024-05-01", "", "", ""},
                               {"c.txt", "$(AppPath)", "2024-05-01", "", "", ""}});
        t.serve(t.second, "a.txt", answer(200, "aaa", "OK"));
        t.serve(t.second, "b.bin", c.route);
        t.serve(t.second, "c.txt", answer(200, "ccc", "OK"));
        testsupport::writeAll(t.updates + "b.bin",
                              "stale from an earlier run"); // removed when requested
        t.logins = c.logins;
        // make() copies the limit into the window's services, so it has to be set before that
        // call.
        t.maxFileBytes = c.maxBytes;
        t.make(c.timeout);
        t.form->cmdDownload_Click();
        EXPECT_TRUE(t.form->cmdDownload->isEnabled());
        if (*c.line) EXPECT_TRUE(t.form->outputLines().contains(c.line)) << s(t.form->outputLines().join(" | "));
        EXPECT_EQ(testsupport::readAll(t.updates + "a.txt"), QByteArray("aaa"));
        EXPECT_FALSE(QFileInfo::exists(t.updates + "b.bin"));
        EXPECT_FALSE(QFileInfo::exists(t.updates + "c.txt"));
        // The hand-off list is missing although a.txt arrived, so an interrupted run gives the
        // updater nothing to install.
        EXPECT_FALSE(QFileInfo::exists(t.updates + "update.lst"));
        EXPECT_TRUE(t.partFiles().isEmpty()) << s(t.partFiles().join(' '));
        EXPECT_EQ(s(t.form->outputLines().value(t.form->outputLines().size() - 1)), c.lastLine)
            << s(t.form->outputLines().join(" | "));
        if (*c.message)
            EXPECT_EQ(s(t.dialogs.lastMessage()), c.message);
        else
            EXPECT_TRUE(t.dialogs.messages.empty()) << s(t.dialogs.lastMessage());
        EXPECT_FALSE(t.form->outputLines().contains("Finished"));
        EXPECT_TRUE(t.launcher.calls.empty());
        // The limit in seconds is part of the text, so this line is checked only for the row that
        // sets it to 1.
        if (c.timeout == 1)
            EXPECT_TRUE(t.form->outputLines().contains("The request timed out after 1 seconds.  Please try again"));
    }
}

TEST(DownloadRun, AChunkedBodyWithoutLengthIsSavedWhole)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""}});
    HttpRoute chunky = answer(200, {}, "OK");
    chunky.chunked = true;
    // The pieces are sent 20 ms apart, so the body has to be put together from several reads.
    chunky.pieces = {"first ", "second ", "third"};
    chunky.pauseMs = 20;
    t.serve(t.second, "a.txt", chunky);
    // An updater already in the folder serves when the list brings none, and make() leaves it in
    // place. Without it the run would end with the box about the missing program.
    testsupport::writeAll(t.updates + "update", "#!/bin/sh\n");
    t.make();
    t.form->cmdDownload_Click();
    EXPECT_EQ(testsupport::readAll(t.updates + "a.txt"), QByteArray("first second third"));
    // With no length announced the number is empty, which leaves two spaces in the line.
    EXPECT_TRUE(t.form->outputLines().contains("File size:  bytes"));
    EXPECT_TRUE(t.form->outputLines().contains("1file(s) downloaded."));
    EXPECT_EQ(t.launcher.calls.size(), 1u);
}

// What is downloaded is installed over working files, so the list and every file are kept only from a
// successful answer whose end was seen and that came as it was asked for. Any other is a failed transfer
// that says what was wrong, keeps nothing (not even under a temporary name), lists nothing for the
// updater and starts nothing; a refused list is asked for once more on the first server.
// The line a refusal shows for the file.
QString refusalLine(const testsupport::WholeBodyCase& c, const QString& file)
{
    const QString line = QString::fromUtf8(c.whole.line);
    // Some refusals do not name the file. Calling arg() on a text without a place marker would
    // only produce a warning from Qt.
    return line.contains("%1") ? line.arg(file) : line;
}

// Joins two tables into one form, so that the file test and the list test go through the same
// answers. A code of 0 marks an answer that must be kept. For a refused framing case the expected
// body is left empty, as there is nothing to compare.
std::vector<testsupport::WholeBodyCase> allWholeBodyCases()
{
    std::vector<testsupport::WholeBodyCase> cases;
    for (const testsupport::FramingCase& c : testsupport::framingCases())
        cases.push_back({c.name, c.route(), c.whole.code == 0 ? c.body : QByteArray(), c.whole});
    for (const testsupport::WholeBodyCase& c : testsupport::wholeBodyCases()) cases.push_back(c);
    return cases;
}

TEST(DownloadRun, AFileIsKeptOnlyWholeAndAsItWasAskedFor)
{
    for (const testsupport::WholeBodyCase& c : allWholeBodyCases()) {
        SCOPED_TRACE(c.name);
        START_RIG(t);
        t.saveLogin("ann", "pw");
        t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""},
                               {"b.bin", "$(AppPath)", "2024-05-01", "", "", ""}});
        t.serve(t.second, "a.txt", answer(200, "aaa", "OK"));
        t.serve(t.second, "b.bin", c.route);
        // The updater is present in every row, so an empty list of launcher calls means the run
        // chose not to start it, not that it found none.
        testsupport::writeAll(t.updates + "update", "#!/bin/sh\n");
        t.make();
        t.form->cmdDownload_Click();
        const QStringList lines = t.form->outputLines();
        // An accepted answer must be stored byte for byte, appear in the hand-off list after a.txt
        // and lead to the start of the updater.
        if (c.whole.code == 0) {
            EXPECT_EQ(testsupport::readAll(t.updates + "b.bin"), c.body);
            EXPECT_TRUE(lines.contains("Received b.bin")) << s(lines.join(" | "));
            EXPECT_EQ(testsupport::readAll(t.updates + "update.lst"),
                      QByteArray("test\r\na.txt, $(AppPath), \r\nb.bin, $(AppPath), \r\n"));
            EXPECT_EQ(t.launcher.calls.size(), 1u);
            EXPECT_TRUE(t.partFiles().isEmpty()) << s(t.partFiles().join(' '));
            continue;
        }
        // An early end of the body has its own message box and last line. Other refusals name
        // their cause in the output, follow it with the general error line and show no box.
        if (c.whole.incomplete) {
            EXPECT_EQ(s(lines.value(lines.size() - 1)), "ERROR: Download did not complete successfully")
                << s(lines.join(" | "));
            EXPECT_EQ(t.messageTexts(), QStringList({"File is not complete, aborting download process"}));
        } else {
            EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({refusalLine(c, "b.bin"), "An error occurred"}))
                << s(lines.join(" | "));
            EXPECT_TRUE(t.dialogs.messages.empty()) << s(t.dialogs.lastMessage());
        }
        EXPECT_TRUE(t.form->cmdDownload->isEnabled());
        EXPECT_TRUE(t.launcher.calls.empty());
        // The file before it stays; no b.bin, no part of it, no hand-off list.
        EXPECT_EQ(QDir(t.updates).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  QStringList({"a.txt", "schema.ini", "update", "updates.tab"}));
    }
}

TEST(DownloadRun, TheListIsKeptOnlyWholeAndAsItWasAskedFor)
{
    for (const testsupport::WholeBodyCase& c : allWholeBodyCases()) {
        SCOPED_TRACE(c.name);
        START_RIG(t);
        t.saveLogin("ann", "pw");
        // The answer under test now stands in place of the server list, so each case is also tried
        // on the path that can move to the first server.
        t.serve(t.second, "updates.tab", c.route);
        t.make();
        t.form->cmdDownload_Click();
        const QStringList lines = t.form->outputLines();
        // Only the arrival of the list is checked here, since the body of a case need not hold
        // usable rows.
        if (c.whole.code == 0) {
            EXPECT_TRUE(lines.contains("Got updates list")) << s(lines.join(" | "));
            EXPECT_EQ(testsupport::readAll(t.updates + "updates.tab"), c.body);
            EXPECT_TRUE(t.first.requests().isEmpty());
            continue;
        }
        // Refused on the second server, then asked for on the first, which has none.
        EXPECT_TRUE(lines.contains(refusalLine(c, "updates.tab"))) << s(lines.join(" | "));
        EXPECT_FALSE(lines.contains("Got updates list"));
        // Exactly one request: the list is asked for once more, and the failure there is final.
        EXPECT_EQ(t.first.requests().size(), 1);
        EXPECT_EQ(s(t.dialogs.lastMessage()), "Update list could not be found on server, aborting download");
        EXPECT_TRUE(t.launcher.calls.empty());
        // schema.ini is there although no list was kept; neither updates.tab nor a temporary file
        // may stand beside it.
        EXPECT_EQ(QDir(t.updates).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({"schema.ini"}));
    }
}

// Each refusal is said in the user's language, naming the file and the coding.
TEST(DownloadRun, ARefusedAnswerIsDescribedInTheUsersLanguage)
{
    const struct {
        const char* language;
        const char* line;
    } cases[] = {
        {"1", "b.bin est arrivé codé (gzip) sans que cela ait été demandé"},
        {"2", "b.bin kam kodiert (gzip) an, obwohl das nicht verlangt war"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        START_RIG(t);
        // The language is read from the registry, so it is set before the window is created.
        ardentil::SetLanguage(t.registry, c.language);
        t.saveLogin("ann", "pw");
        t.serveList(t.second, {{"b.bin", "$(AppPath)", "2024-05-01", "", "", ""}});
        HttpRoute gzipped = answer(200, "\x1f\x8b\x08", "OK");
        // The client did not ask for a coding, so this header is what makes the answer
        // unacceptable. Stored as it came, the file would hold compressed bytes under its normal
        // name.
        gzipped.headers = {{"Content-Encoding", "gzip"}};
        t.serve(t.second, "b.bin", gzipped);
        t.make();
        t.form->cmdDownload_Click();
        EXPECT_TRUE(t.form->outputLines().contains(QString::fromUtf8(c.line))) << s(t.form->outputLines().join(" | "));
        EXPECT_FALSE(QFileInfo::exists(t.updates + "b.bin"));
    }
}

// A file whose connection ends before its body does (short of its Content-Length, or inside a chunk)
// is named as incomplete in the user's language, in a critical box titled with the window's caption
// and in the run's last line; the run stops there, keeping nothing of it and starting nothing.
TEST(DownloadRun, AFileCutShortIsSaidToBeIncompleteInTheUsersLanguage)
{
    const struct {
        const char* language;
        const char* message;
        const char* line;
    } languages[] = {
        {"0", "File is not complete, aborting download process", "ERROR: Download did not complete successfully"},
        {"1", "Le fichier n'est pas complet, arrêter le téléchargement",
         "ERREUR: Le téléchargement n'a pas fini avec succès"},
        {"2", "Datei ist nicht komplett, Herunterladen wird abgebrochen",
         "FEHLER: Herunterladen konnte nicht fertig gestellt werden"},
    };
    HttpRoute beforeItsLength = answer(200, QByteArray(5000, 'b'), "OK");
    beforeItsLength.closeAfterBytes = 1000;
    HttpRoute insideAChunk = answer(200, {}, "OK");
    insideAChunk.chunked = true;
    // In chunk framing the first piece takes 607 bytes: "258" and CR LF, 600 of data, and CR LF.
    // With the 5 bytes of the next size line that is 612, so a cut at 1400 leaves 788 of the
    // second chunk's 1500 bytes.
    insideAChunk.pieces = {QByteArray(600, 'b'), QByteArray(1500, 'c')};
    insideAChunk.closeAfterBytes = 1400; // 600 bytes and their framing, then half the second chunk
    const struct {
        const char* name;
        HttpRoute route;
    } cuts[] = {{"cut before its length", beforeItsLength}, {"cut inside a chunk", insideAChunk}};
    for (const auto& l : languages)
        for (const auto& cut : cuts) {
            // Names both the language and the cut, as the two loops make six runs that would
            // otherwise look alike in a failure.
            SCOPED_TRACE(std::string(l.language) + ", " + cut.name);
            START_RIG(t);
            ardentil::SetLanguage(t.registry, l.language);
            t.saveLogin("ann", "pw");
            t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""},
                                   {"b.bin", "$(AppPath)", "2024-05-01", "", "", ""}});
            t.serve(t.second, "a.txt", answer(200, "aaa", "OK"));
            t.serve(t.second, "b.bin", cut.route);
            testsupport::writeAll(t.updates + "update", "#!/bin/sh\n");
            t.make();
            t.form->cmdDownload_Click();
            // Exactly one box, checked with an assertion that ends the test, because the next line
            // takes the first element.
            ASSERT_EQ(t.dialogs.messages.size(), 1u) << s(t.messageTexts().join(" | "));
            const platform::FakeUserDialogs::Shown& box = t.dialogs.messages.front();
            EXPECT_EQ(s(box.text), l.message);
            EXPECT_EQ(box.buttonsAndIcon, platform::Msg::OKOnly | platform::Msg::Critical);
            EXPECT_EQ(box.title, t.form->windowTitle());
            const QStringList lines = t.form->outputLines();
            EXPECT_EQ(s(lines.value(lines.size() - 1)), l.line) << s(lines.join(" | "));
            // An incomplete file has an ending of its own; the general error line must not follow
            // it.
            EXPECT_FALSE(lines.contains("An error occurred")) << s(lines.join(" | "));
            EXPECT_TRUE(t.form->cmdDownload->isEnabled());
            EXPECT_TRUE(t.launcher.calls.empty());
            EXPECT_EQ(QDir(t.updates).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                      QStringList({"a.txt", "schema.ini", "update", "updates.tab"}));
        }
}

TEST(DownloadRun, ALoginAskedForByAFileIsUsedButNotSaved)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""}});
    t.serve(t.second, "a.txt", answer(401, "no"));
    // The list is served for the saved login and the file only for the typed one, so the file can
    // arrive only if the run goes on with the new login.
    t.second.setRoute(target("bob", "s3cret", "a.txt"), answer(200, "a", "OK"));
    t.logins = {ardentil::Login{"bob", "s3cret"}};
    t.make();
    t.form->cmdDownload_Click();
    EXPECT_EQ(testsupport::readAll(t.updates + "a.txt"), QByteArray("a"));
    // The file is announced again when it is requested with the new login, so the line stands
    // there twice.
    EXPECT_EQ(t.form->outputLines().count("Downloading a.txt..."), 2);
    // The list had already arrived with the saved login, and a login typed after that serves the
    // current run only.
    EXPECT_EQ(s(ardentil::GetSavedUserName(t.registry)), "ann");
    EXPECT_EQ(s(ardentil::GetSavedPassword(t.registry)), "pw");
}

TEST(DownloadRun, ATypedLoginAnswersTheServersChallenge)
{
    START_RIG(t);
    t.logins = {ardentil::Login{"bob", "s3cret"}};
    HttpRoute challenge = answer(401, "no");
    challenge.headers = {{"WWW-Authenticate", "Basic realm=\"updates\""}};
    // The route answers with the challenge every time, so this run cannot succeed. Only what the
    // client sends back matters.
    t.second.setRoute(target("bob", "s3cret", "updates.tab"), challenge);
    t.make();
    t.form->cmdDownload_Click();
    // The first request goes without credentials; the answer to the challenge
    // carries the typed login.
    const auto requests = t.second.requests();
    // At least two, not exactly two, because the test fixes only the first exchange. The assertion
    // also guards the indexing below.
    ASSERT_GE(requests.size(), 2);
    EXPECT_TRUE(requests[0].header("Authorization").isEmpty());
    // The Basic scheme sends the user name and password joined by a colon, in base64.
    EXPECT_EQ(requests[1].header("Authorization"), "Basic " + QByteArray("bob:s3cret").toBase64());
}

TEST(DownloadRun, TheTypedLoginNeverFollowsARedirectToAnotherServer)
{
    START_RIG(t);
    LoopbackHttpServer elsewhere;
    if (!elsewhere.start()) GTEST_SKIP() << "SKIPPED: loopback server cannot listen: " << elsewhere.error().toStdString();
    HttpRoute challenge = answer(401, "no");
    challenge.headers = {{"WWW-Authenticate", "Basic realm=\"updates\""}};
    // The other server asks for credentials too, so a client that followed the redirect with the
    // typed login would reveal it here.
    elsewhere.setRoute("/steal", challenge);
    HttpRoute redirect = answer(302, {}, "Found");
    // Both servers are loopback servers on the same machine and differ in the port, so a different
    // port already counts as another server.
    redirect.headers = {{"Location", elsewhere.url("/steal").toLatin1()}};
    // serve() and serveList() build their addresses from these two members. They must match the
    // typed login before the routes are set, or the requests would find no route.
    t.user = "bob";
    t.password = "s3cret";
    t.logins = {ardentil::Login{"bob", "s3cret"}}; // typed: the client answers challenges with it
    t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""}});
    t.serve(t.second, "a.txt", redirect);
    t.make();
    t.form->cmdDownload_Click();
    // Neither the credentials nor the login in the address reached the other server.
    for (const auto& request : elsewhere.requests()) {
        EXPECT_TRUE(request.header("Authorization").isEmpty());
        EXPECT_FALSE(request.target.contains("s3cret"));
    }
    // Stronger than the loop above: not even a bare request may arrive there. The loop is there to
    // say what leaked if one does.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    const QStringList lines = t.form->outputLines();
    EXPECT_TRUE(lines.contains("Error: 12156\r\nDescription: The server sent the request on to another server"))
        << s(lines.join(" | "));
    EXPECT_EQ(s(lines.last()), "An error occurred");
    EXPECT_TRUE(t.form->cmdDownload->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(t.updates + "a.txt"));
    EXPECT_FALSE(QFileInfo::exists(t.updates + "update.lst"));
    EXPECT_TRUE(t.partFiles().isEmpty());
}

// Redirects on the same server are followed a few times only; a loop or a longer chain is said to be
// that, in the user's language, and the file is not downloaded.
TEST(DownloadRun, TooManyRedirectsAreSaidToBeThat)
{
    const struct {
        const char* name;
        const char* language;
        int hops; // 0: the file's address sends the request back to itself
        const char* line;
    } cases[] = {
        {"a loop", "0", 0, "The server sent too many redirects"},
        {"a chain of six", "1", 6, "Le serveur a envoyé trop de redirections"},
        {"a loop, in German", "2", 0, "Der Server hat zu viele Weiterleitungen gesendet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        START_RIG(t);
        ardentil::SetLanguage(t.registry, c.language);
        t.saveLogin("ann", "pw");
        t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""}});
        // Builds a 302 answer to a given address. The addresses are relative, so every hop stays
        // on the same server and only the number of redirects is at issue.
        const auto redirect = [](const QByteArray& to) {
            HttpRoute r = answer(302, {}, "Found");
            r.headers = {{"Location", to}};
            return r;
        };
        const QByteArray file = target("ann", "pw", "a.txt");
        if (c.hops == 0) {
            t.second.setRoute(file, redirect(file));
        } else {
            // The file leads to /hop1 and so on to /hop6, which would answer with the file. Five
            // redirects are followed, as far as /hop5, so the good answer at the end is never
            // reached.
            t.second.setRoute(file, redirect("/hop1"));
            for (int i = 1; i < c.hops; ++i)
                t.second.setRoute("/hop" + QByteArray::number(i), redirect("/hop" + QByteArray::number(i + 1)));
            t.second.setRoute("/hop" + QByteArray::number(c.hops), answer(200, "a", "OK"));
        }
        t.make();
        t.form->cmdDownload_Click();
        const QStringList lines = t.form->outputLines();
        ASSERT_GE(lines.size(), 2);
        // The cause is the line before the last; the general error line closes the run.
        EXPECT_EQ(s(lines[lines.size() - 2]), c.line) << s(lines.join(" | "));
        EXPECT_EQ(s(lines.last()), "An error occurred");
        EXPECT_EQ(t.second.requests().size(), 1 + 6); // the list, then the file's address and five redirects
        EXPECT_TRUE(t.form->cmdDownload->isEnabled());
        EXPECT_FALSE(QFileInfo::exists(t.updates + "a.txt"));
        EXPECT_TRUE(t.partFiles().isEmpty());
        EXPECT_TRUE(t.launcher.calls.empty());
    }
    // The translations belong to the whole process, and the last row ran in German, so they are
    // put back to language 0 for the tests that come after.
    platform::useQtTranslations(0);
}

TEST(DownloadRun, AFullDiskIsReportedNamingTheFileAndNothingIsKept)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""}});
    // Four times the limit set below, so the write has to fail partway through the file.
    t.serve(t.second, "a.txt", answer(200, QByteArray(256 * 1024, 'a'), "OK"));
    t.make();
    // The disk fills up at 64 KB: a file-size limit makes every write past it fail as a full disk does,
    // without a mount (which containers and CI do not allow).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write fail with an error that the program can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    t.form->cmdDownload_Click();
    // The limit and the signal handler apply to the whole process, so both are put back before the
    // first assertion, which could leave the test early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_FALSE(t.dialogs.messages.empty());
    // The text names the final file and not the temporary one, and gives the system's reason,
    // "File too large", for a write past the limit.
    EXPECT_EQ(s(t.dialogs.lastMessage()), s("Error: 61\r\nCould not write " + t.updates + "a.txt: File too large\r\n1004"));
    EXPECT_EQ(s(t.form->outputLines().last()), "An error occurred");
    EXPECT_TRUE(t.form->cmdDownload->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(t.updates + "a.txt"));
    EXPECT_FALSE(QFileInfo::exists(t.updates + "update.lst"));
    EXPECT_TRUE(t.partFiles().isEmpty());
}

// The updates folder fills up as the last file arrives: the hand-off list cannot be written, which is
// said naming it, and neither "Download complete" nor the updater follows.
TEST(DownloadRun, AHandOffListThatNoLongerFitsStartsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "SKIPPED: the updates folder must lie on a tmpfs of its own, which only root can mount "
                        "(the list's writer on a full disk is HandOffList.AFullDiskKeepsTheOldListAndSaysWhy)";
    testsupport::FullDisk disk(testsupport::FullDisk::Way::Tmpfs);
    if (!disk.ready()) GTEST_SKIP() << "SKIPPED: " << s(disk.why());
    START_RIG(t);
    // The real folder has to go first, because a link cannot be made under a name that exists.
    // From here on the updates path leads to the small disk, and this is done before make() writes
    // there.
    ASSERT_TRUE(QDir(t.updates).removeRecursively());
    ASSERT_TRUE(QFile::link(disk.folder(), t.app + "updates"));
    t.saveLogin("ann", "pw");
    t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""}});
    t.serve(t.second, "a.txt", answer(200, "new a", "OK"));
    t.make();
    // Two pages to spare: one for the server list, then one for its layout's new schema.ini (the old one
    // goes), then one for the file; none for the list.
    const QString shown = disk.run(2 * 4096, [&] {
        // The free pages go from 2 to 1 with updates.tab, to 0 with the new schema.ini, back to 1
        // when the old one is removed, and to 0 with the five bytes of a.txt.
        t.form->cmdDownload_Click();
        return t.messageTexts().join(" | ");
    });
    // All boxes are joined into one text, so the comparison also shows that this was the only one
    // and that no "Download complete" came before it.
    EXPECT_EQ(s(shown), s("Error: 75\r\nCould not write the hand-off list " + t.updates +
                          "update.lst: No space left on device\r\n1001"));
    // The file itself fitted and was received, so the failure belongs to the hand-off list alone.
    EXPECT_TRUE(t.form->outputLines().contains("Received a.txt")) << s(t.form->outputLines().join(" | "));
    EXPECT_FALSE(QFileInfo::exists(t.updates + "update.lst"));
    EXPECT_TRUE(t.launcher.calls.empty());
    EXPECT_FALSE(t.quitCalled);
    EXPECT_TRUE(t.form->cmdDownload->isEnabled());
}

TEST(DownloadRun, AListThatPutsTwoFilesUnderOneNameIsRefusedBeforeAnythingIsFetched)
{
    const QStringList a = {"a.txt", "$(AppPath)", "2024-05-01", "", "", ""};
    // Names must be unique in the updates folder, where each row is saved under its archive name
    // or, without one, its own name. The destination makes no difference and neither does the
    // letter case: "Updates.tab" clashes with the list itself. The row b.txt is refused because
    // its archive is called a.txt.
    const struct {
        const char* name;
        QList<QStringList> rows;
        const char* named; // a part of the refusal
    } cases[] = {
        {"one file, two folders", {a, {"a.txt", "$(AppPath)\\sub", "2024-05-01", "", "", ""}}, "names the file \"a.txt\" twice"},
        {"one file in two letter cases", {a, {"A.TXT", "$(AppPath)\\\\other", "2024-05-01", "", "", ""}}, "twice"},
        {"a file named like another row's archive", {a, {"b.txt", "$(AppPath)", "2024-05-01", "", "a.txt", ""}},
         "two files the name \"a.txt\""},
        {"the hand-off list", {a, {"update.lst", "$(AppPath)", "2024-05-01", "", "", ""}},
         "the file \"update.lst\" of the updates folder"},
        {"the server list itself", {a, {"x.txt", "$(AppPath)", "2024-05-01", "", "Updates.tab", ""}},
         "the file \"Updates.tab\" of the updates folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        START_RIG(t);
        t.saveLogin("ann", "pw");
        t.serveList(t.second, c.rows);
        // This route has no query and answers any name with a success, so a file request that
        // slipped through would leave a file behind instead of failing unnoticed.
        t.second.setRoute("/download.jsp", answer(200, "any file", "OK"));
        t.make();
        t.form->cmdDownload_Click();
        EXPECT_EQ(t.second.requests().size(), 1); // the list alone
        ASSERT_FALSE(t.dialogs.messages.empty());
        EXPECT_TRUE(t.dialogs.lastMessage().contains(c.named)) << s(t.dialogs.lastMessage());
        EXPECT_TRUE(t.dialogs.lastMessage().endsWith("\r\n1001")) << s(t.dialogs.lastMessage());
        EXPECT_TRUE(t.form->cmdDownload->isEnabled());
        EXPECT_FALSE(QFileInfo::exists(t.updates + "a.txt"));
        EXPECT_FALSE(QFileInfo::exists(t.updates + "update.lst"));
    }
    // Rows sharing one archive are one file: both are downloaded and handed on.
    START_RIG(t);
    t.saveLogin("ann", "pw");
    // Two rows may name the same archive, unlike a file and an archive that share a name. The
    // final count is by rows, so it is 2 although both stand for pack.zip.
    t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "pack.zip", ""},
                           {"b.txt", "$(AppPath)", "2024-05-01", "", "pack.zip", ""}});
    t.serve(t.second, "pack.zip", answer(200, "PK", "OK"));
    t.make();
    t.form->cmdDownload_Click();
    EXPECT_TRUE(t.form->outputLines().contains("2file(s) downloaded.")) << s(t.form->outputLines().join(" | "));
}

TEST(DownloadRun, AMultiMegabyteBodyAtFullSpeedShowsItsRate)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    QByteArray big(8 * 1024 * 1024, Qt::Uninitialized);
    // Fills the uninitialized bytes with a repeatable pattern. The largest product, 8388607 times
    // 131, is about 1.1 billion and still fits a 32-bit int.
    for (int i = 0; i < big.size(); ++i) big[i] = char((i * 131) >> 3);
    t.serveList(t.second, {{"big.bin", "$(AppPath)", "2024-05-01", "", "", ""}});
    t.serve(t.second, "big.bin", answer(200, big, "OK"));
    t.make();
    // The figures as the window says the file arrived (the end of the run clears the rate).
    QString rate, read, total;
    // Connected after make(), because the output list belongs to the window. The values are copied
    // at the moment the line is added, while the rate is still shown.
    t.onOutputLine([&](const QString& line) {
        if (line != "Received big.bin") return;
        rate = t.form->lblThroughput->text();
        read = t.form->lblRead->text();
        total = t.form->lblTotal->text();
    });
    t.form->cmdDownload_Click();
    // Compared inside EXPECT_TRUE, so a difference does not print megabytes of data. The size is
    // checked first, which spares reading a file that is already wrong.
    EXPECT_TRUE(QFileInfo(t.updates + "big.bin").size() == big.size() &&
                testsupport::readAll(t.updates + "big.bin") == big);
    EXPECT_TRUE(t.form->outputLines().contains("Received big.bin"));
    ASSERT_TRUE(rate.endsWith("k/s")) << s(rate);
    EXPECT_GT(rate.chopped(3).replace(',', '.').toDouble(), 3276.7) << s(rate); // beyond a 16-bit figure
    EXPECT_EQ(s(read), s(QString::number(big.size())));
    EXPECT_EQ(s(total), s(QString::number(big.size())));
}

TEST(DownloadRun, ExitDuringATransferEndsAtOnceAndLeavesNoPartialFile)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""}});
    HttpRoute slow = answer(200, {}, "OK");
    slow.pieces = {QByteArray(1000, 'a'), QByteArray(1000, 'b'), QByteArray(1000, 'c')};
    // The pauses stretch the three pieces over several seconds, so the click at 500 ms falls in
    // the middle of the transfer.
    slow.pauseMs = 2000;
    t.serve(t.second, "a.txt", slow);
    t.make();
    // The timer fires while cmdDownload_Click() is still running, which works because the run
    // handles events as it waits. Tied to the window, the timer is dropped if the window goes
    // first.
    QTimer::singleShot(500, t.form.get(), [&] { t.form->CancelButton->click(); });
    QElapsedTimer clock;
    clock.start();
    t.form->cmdDownload_Click();
    // Well below the length of the whole transfer: waiting for all the pieces would exceed it,
    // while leaving soon after the click at 500 ms does not.
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_TRUE(t.quitCalled);
    EXPECT_TRUE(t.form->exitRequested());
    EXPECT_FALSE(QFileInfo::exists(t.updates + "a.txt"));
    EXPECT_FALSE(QFileInfo::exists(t.updates + "update.lst"));
    EXPECT_TRUE(t.partFiles().isEmpty());
    EXPECT_FALSE(t.form->outputLines().contains("Finished"));
}

TEST(DownloadRun, HostileRowsStopTheRunBeforeAnythingIsRequested)
{
    // Each row breaks one rule: a name or archive with a folder part or "..", a quote in the name,
    // a destination outside the program folder or climbing out of it, an unreadable date, or no
    // destination.
    const struct {
        const char* name;
        QStringList row;
    } cases[] = {
        {"parent", {"../x", "$(AppPath)", "2024-05-01", "", "", ""}},
        {"backslash parent", {"..\\x", "$(AppPath)", "2024-05-01", "", "", ""}},
        {"absolute", {"/etc/x", "$(AppPath)", "2024-05-01", "", "", ""}},
        {"sub-folder", {"a/b", "$(AppPath)", "2024-05-01", "", "", ""}},
        {"dot-dot zip", {"x.txt", "$(AppPath)", "2024-05-01", "", "..", ""}},
        {"quote", {"a\"b.txt", "$(AppPath)", "2024-05-01", "", "", ""}},
        {"outside destination", {"x.txt", "/etc", "2024-05-01", "", "", ""}},
        {"climbing destination", {"x.txt", "$(AppPath)\\..\\..", "2024-05-01", "", "", ""}},
        {"not a date", {"x.txt", "$(AppPath)", "someday", "", "", ""}},
        {"no destination", {"x.txt", "", "2024-05-01", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        START_RIG(t);
        t.saveLogin("ann", "pw");
        // The good row stands first. If rows were checked one at a time while downloading, ok.txt
        // would be requested before the bad row was met, and the count of one request would not
        // hold.
        t.serveList(t.second, {{"ok.txt", "$(AppPath)", "2024-05-01", "", "", ""}, c.row});
        t.serve(t.second, "ok.txt", answer(200, "ok", "OK"));
        t.second.setRoute("/download.jsp", answer(200, "hostile bytes", "OK")); // any other name
        t.make();
        t.form->cmdDownload_Click();
        EXPECT_TRUE(t.form->cmdDownload->isEnabled());
        EXPECT_EQ(t.second.requests().size(), 1); // the list alone: a list with a bad row is refused whole
        ASSERT_FALSE(t.dialogs.messages.empty());
        EXPECT_TRUE(t.dialogs.lastMessage().endsWith("\r\n1001")) << s(t.dialogs.lastMessage());
        EXPECT_EQ(s(t.dialogs.messages.back().title), "Errors!");
        EXPECT_FALSE(QFileInfo::exists(t.updates + "update.lst"));
        // Nothing but what the run itself keeps in the tree.
        QStringList files;
        // Searches the whole temporary folder and not just "updates", so a file written one level
        // too high would also show up. The paths are cut to start at the root, because the
        // folder's own name changes with each run.
        for (QDirIterator it(t.root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next().mid(t.root.path().size());
        files.sort();
        EXPECT_EQ(files, QStringList({"/app/updates/schema.ini", "/app/updates/updates.tab"}));
    }
}

TEST(DownloadRun, ThePasswordAppearsInNoLineOrMessage)
{
    START_RIG(t);
    // The space and the exclamation mark are encoded in the address, so the password appears there
    // in another form. The search below uses "Pa55", which is the same in both.
    t.logins = {ardentil::Login{"bob", "Pa55 word!"}};
    HttpRoute dropped = answer(200, QByteArray(100, 'x'), "OK");
    dropped.closeAfterBytes = 10;
    // Both servers fail, in different ways, so that the run produces error texts for each of them.
    t.second.setRoute("/download.jsp", dropped);
    t.first.setRoute("/download.jsp", answer(500, "oops"));
    QByteArray logged;
    t.make();
    // Installing a null handler returns the one in use, which is kept so that it can be put back
    // after the run.
    const QtMessageHandler old = qInstallMessageHandler(nullptr);
    // A message handler is a plain function pointer, so the lambda cannot capture anything. The
    // static pointer gives it the way to the local buffer.
    static QByteArray* sink = nullptr;
    sink = &logged;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { *sink += m.toUtf8() + "\n"; });
    t.form->cmdDownload_Click();
    // Put back before the test ends, as the static pointer leads to a local buffer that a later
    // message must not reach.
    qInstallMessageHandler(old);
    ASSERT_EQ(t.second.requests().size(), 1);
    // Shows that the password really was sent; otherwise its absence from the texts would prove
    // nothing.
    ASSERT_TRUE(t.second.requests()[0].target.contains("Pa55%20word%21"));
    const QString everything = t.form->outputLines().join('\n') + t.form->stateLines().join('\n') +
                               t.messageTexts().join('\n') + QString::fromUtf8(logged);
    EXPECT_TRUE(t.form->outputLines().contains("An error occurred"));
    // Besides the password, no part of the request address may appear, neither the query name nor
    // the page nor the host.
    for (const char* secret : {"Pa55", "passwd", "download.jsp", "127.0.0.1"})
        EXPECT_FALSE(everything.contains(secret)) << secret << "\n" << s(everything);
}

TEST(DownloadRun, TheSettingsAddressServesTheNextRequestsAsTyped)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    t.make();
    // Set on the window after make(), so it replaces the second server's address. That is why the
    // second server sees no request at all, while the move to the first works as usual.
    t.form->BaseURL = "ftp://example.invalid/";
    t.serve(t.first, "updates.tab", answer(404, "no"));
    t.form->cmdDownload_Click();
    // Refused by the client without any traffic, then the one move to the first
    // server.
    EXPECT_TRUE(t.form->outputLines().contains("An error occurred"));
    EXPECT_EQ(t.first.requests().size(), 1);
    EXPECT_TRUE(t.second.requests().isEmpty());
}

TEST(DownloadRun, WithDebugSetAnErrorOfTheRunIsNotTrapped)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    // The date cannot be read, which raises an error inside the run without any fault in the
    // transfer.
    t.serveList(t.second, {{"x.txt", "$(AppPath)", "someday", "", "", ""}});
    t.make();
    // With this variable set the error passes through DownloadUpdates as an exception. The
    // function is called directly, so the test receives it.
    qputenv("debug", "1");
    EXPECT_THROW(t.form->DownloadUpdates("updates.tab"), VbError);
    // The variable belongs to the process. It is removed before the second call, which needs the
    // normal handling, and so that later tests are not affected.
    qunsetenv("debug");
    EXPECT_TRUE(t.dialogs.messages.empty());
    // The same list and the same error, now caught: the result is false and the message box ends
    // with 1001.
    EXPECT_FALSE(t.form->DownloadUpdates("updates.tab"));
    EXPECT_TRUE(t.dialogs.lastMessage().endsWith("\r\n1001"));
}
