// libFuzzer target for the HTTP client's answer reader: the input is what a loopback server sends back,
// byte for byte, to every request of one GET (redirects to the same server come back to it). Whatever
// it sends, the request must end by itself, and never take more body than its limit.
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
    if (!client.get(url)) return 0;
    QElapsedTimer timer;
    timer.start();
    while (client.stillExecuting()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (timer.elapsed() > 5000) std::abort(); // the client's own limits failed to end the request
    }
    if (client.bytesReceived() > limit) std::abort();
    while (!client.getChunk(1024).isEmpty()) {
    }
    client.header(QStringLiteral("Content-Length"));
    return 0;
}
