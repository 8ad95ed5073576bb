// libFuzzer target for the HTTP client's answer reader: the input is what a loopback server sends back,
// byte for byte, to every request of one GET (redirects to the same server come back to it). Whatever
// it sends, the request must end by itself, and never take more body than its limit; and a body it
// takes whole must be as long as every length its answer announced.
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
    QList<QPair<QByteArray, QByteArray>> headers;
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
            inHead = true;
        } else if (line.isEmpty()) {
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

    constexpr qint64 limit = 4096;
    platform::HttpClient client;
    client.setRequestTimeout(1);
    client.setDeadline(1500);
    client.setMaxBodySize(limit);
    client.setUserName(QStringLiteral("user"));
    client.setPassword(QStringLiteral("secret"));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/version.jsp?app=morvelant").arg(server.serverPort()));
    bool completed = false;
    QObject::connect(&client, &platform::HttpClient::stateChanged, [&completed](int state) {
        completed = state == platform::HttpClient::Completed;
    });
    if (!client.get(url)) return 0;
    QElapsedTimer timer;
    timer.start();
    while (client.stillExecuting()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (timer.elapsed() > 5000) std::abort(); // the client's own limits failed to end the request
    }
    if (client.bytesReceived() > limit) std::abort();
    qint64 kept = 0;
    for (QByteArray chunk = client.getChunk(1024); !chunk.isEmpty(); chunk = client.getChunk(1024))
        kept += chunk.size();
    if (kept != client.bytesReceived()) std::abort();
    // A body of the wrong length taken as the whole answer: a file cut short or run on, saved as good.
    if (completed && client.responseCode() == 0 && !agreesWithAnnouncedLength(finalHead(answer), kept)) std::abort();
    client.header(QStringLiteral("Content-Length"));
    return 0;
}
