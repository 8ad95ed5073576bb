// libFuzzer target for the HTTP client's answer reader: the input is what a loopback server sends back,
// byte for byte, to every request of one GET (redirects to the same server come back to it). Whatever
// it sends, the request must end by itself, and never take more body than its limit; and a body it
// takes whole must be as long as every length its answer announced. Each answer is read twice: as the
// update check reads it, and under the whole-body rule of the download program, where a successful
// answer taken must be a 200 that came as it was asked for and whose end was seen.
#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdint>
#include <cstdlib>

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_httpanswer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The answer the request ended with, read from the bytes the server sent, on their own terms: the first
// head that is not an interim one ("100 Continue"). Every request of one GET gets the same bytes, so a
// redirect or a challenge that was followed ends with this answer too. Its status and header lines, a
// folded line joined to the one before.
struct Head {
    int status = 0;
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;
    qsizetype bodyAt = -1; // where the body starts in the answer
};

Head finalHead(const QByteArray& answer)
{
    Head head;
    bool inHead = false;
    qsizetype at = 0;
    while (at < answer.size()) {
        qsizetype newline = answer.indexOf('\n', at);
        if (newline < 0) newline = answer.size();
        QByteArray line = answer.mid(at, newline - at);
        at = newline + 1;
        if (line.endsWith('\r')) line.chop(1);
        if (!inHead) {
            if (line.isEmpty()) continue;
            head = {};
            head.status = line.split(' ').value(1).toInt();
            head.version = line.split(' ').value(0);
            inHead = true;
        } else if (line.isEmpty()) {
            head.bodyAt = at;
            if (head.status >= 200 || head.status == 101) return head;
            inHead = false;
        } else if ((line.startsWith(' ') || line.startsWith('\t')) && !head.headers.isEmpty()) {
            head.headers.last().second += ' ' + line.trimmed();
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            head.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
    }
    return {};
}

// A body taken whole from an answer without Transfer-Encoding is framed by its Content-Length: every
// value announced, on every line and in every list, is plain digits and the body's length. (No body
// follows a 204 or a 304, whatever length they name.)
bool agreesWithAnnouncedLength(const Head& head, qint64 bodyLength)
{
    if (head.status == 204 || head.status == 304) return true;
    for (const auto& h : head.headers)
        if (h.first == "transfer-encoding") return true;
    for (const auto& h : head.headers) {
        if (h.first != "content-length") continue;
        for (const QByteArray& value : h.second.split(',')) {
            const QByteArray digits = value.trimmed();
            bool ok = !digits.isEmpty();
            for (const char c : digits) ok = ok && c >= '0' && c <= '9';
            if (!ok || digits.toLongLong(&ok) != bodyLength || !ok) return false;
        }
    }
    return true;
}

QList<QByteArray> elements(const Head& head, const QByteArray& name, bool& present)
{
    QList<QByteArray> out;
    present = false;
    for (const auto& h : head.headers) {
        if (h.first != name) continue;
        present = true;
        for (const QByteArray& element : h.second.split(',')) {
            QByteArray coding = element.trimmed().toLower();
            if (const qsizetype semicolon = coding.indexOf(';'); semicolon >= 0) coding = coding.left(semicolon).trimmed();
            if (!coding.isEmpty()) out.append(coding);
        }
    }
    return out;
}

// The body of a chunked answer decoded here on its own: true only when the last (zero) chunk and the
// end of the trailers are in the bytes sent, with `body` the chunks' data.
bool lastChunkArrived(const QByteArray& answer, qsizetype at, QByteArray& body)
{
    const auto line = [&](QByteArray& out) {
        const qsizetype newline = answer.indexOf('\n', at);
        if (newline < 0) return false;
        out = answer.mid(at, newline - at);
        if (out.endsWith('\r')) out.chop(1);
        at = newline + 1;
        return true;
    };
    for (;;) {
        QByteArray size;
        if (!line(size)) return false;
        if (const qsizetype semicolon = size.indexOf(';'); semicolon >= 0) size = size.left(semicolon);
        bool ok = false;
        const qint64 n = size.trimmed().toLongLong(&ok, 16);
        if (!ok || n < 0) return false;
        if (n == 0) break;
        if (answer.size() - at < n) return false;
        body += answer.mid(at, n);
        at += n;
        QByteArray end;
        if (!line(end) || !end.isEmpty()) return false;
    }
    for (QByteArray trailer;;) {
        if (!line(trailer)) return false;
        if (trailer.isEmpty()) return true;
    }
}

// Under the whole-body rule, a successful answer the client completed: a 200 without a content coding,
// framed by a length that its body met (checked by the caller) or by chunks up to the last one, its
// only transfer coding one "chunked" (besides "identity"), and no Transfer-Encoding in an HTTP/1.0 answer.
bool cameWholeAsAskedFor(const Head& head, const QByteArray& answer, const QByteArray& kept)
{
    if (head.status != 200) return false;
    bool present = false;
    for (const QByteArray& coding : elements(head, "content-encoding", present))
        if (coding != "identity") return false;
    QList<QByteArray> codings = elements(head, "transfer-encoding", present);
    if (!present) {
        for (const auto& h : head.headers)
            if (h.first == "content-length") return true; // its value is agreesWithAnnouncedLength's to check
        return false;
    }
    if (head.version == "HTTP/1.0" || head.version.startsWith("HTTP/0.")) return false;
    codings.removeAll("identity");
    if (codings != QList<QByteArray>{"chunked"}) return false;
    QByteArray body;
    return lastChunkArrived(answer, head.bodyAt, body) && body == kept;
}

// One GET of the answer, read as the update check reads it or under the whole-body rule.
void readAnswer(quint16 port, const QByteArray& answer, bool wholeBodyOnly)
{
    constexpr qint64 limit = 4096;
    platform::HttpClient client;
    client.setWholeBodyOnly(wholeBodyOnly);
    client.setRequestTimeout(1);
    client.setDeadline(1500);
    client.setMaxBodySize(limit);
    client.setUserName(QStringLiteral("user"));
    client.setPassword(QStringLiteral("secret"));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/version.jsp?app=morvelant").arg(port));
    bool completed = false;
    QObject::connect(&client, &platform::HttpClient::stateChanged, [&completed](int state) {
        completed = state == platform::HttpClient::Completed;
    });
    if (!client.get(url)) return;
    QElapsedTimer timer;
    timer.start();
    while (client.stillExecuting()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (timer.elapsed() > 5000) std::abort(); // the client's own limits failed to end the request
    }
    if (client.bytesReceived() > limit) std::abort();
    QByteArray body;
    for (QByteArray chunk = client.getChunk(1024); !chunk.isEmpty(); chunk = client.getChunk(1024)) body += chunk;
    const qint64 kept = body.size();
    if (kept != client.bytesReceived()) std::abort();
    // A body of the wrong length taken as the whole answer: a file cut short or run on, saved as good.
    const Head head = finalHead(answer);
    if (completed && client.responseCode() == 0 && !agreesWithAnnouncedLength(head, kept)) std::abort();
    // A body taken under the whole-body rule that was not whole, or not as it was asked for: a file
    // that would be installed cut short, compressed, or with chunk lines in it.
    if (wholeBodyOnly && completed && client.responseCode() == 0 && client.statusCode() >= 200 &&
        client.statusCode() <= 299 && !cameWholeAsAskedFor(head, answer, body))
        std::abort();
    client.header(QStringLiteral("Content-Length"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    application();
    static QTcpServer server;
    static QByteArray answer;
    static bool listening = [] {
        if (!server.listen(QHostAddress::LocalHost, 0)) return false;
        QObject::connect(&server, &QTcpServer::newConnection, [] {
            while (QTcpSocket* peer = server.nextPendingConnection()) {
                QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
                // The answer goes out whatever was asked; the request itself is not read.
                peer->write(answer);
                peer->disconnectFromHost();
            }
        });
        return true;
    }();
    if (!listening) return 0;
    answer = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    for (const bool wholeBodyOnly : {false, true}) readAnswer(server.serverPort(), answer, wholeBodyOnly);
    return 0;
}
