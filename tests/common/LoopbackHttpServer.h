#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the programs' web requests. It runs in a thread of
// its own (so a client that blocks still gets its answer), listens on a port the system picks, answers
// from a script of routes and records every request. Every wait is bounded; the destructor stops it.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <map>
#include <memory>

namespace testsupport {

struct HttpRoute {
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers; // sent as given, after the status line
    QByteArray body;
    int delayMs = 0;            // wait before anything is sent
    QList<QByteArray> pieces;   // when set, the body is sent in these pieces instead of `body`
    int pauseMs = 0;            // pause between pieces
    bool contentLength = true;  // False: no Content-Length; the end of the body is the connection's close
    int closeAfterBytes = -1;   // >= 0: the connection is closed once that many body bytes were sent
    bool noAnswer = false;      // read the request and never answer
};

struct RecordedRequest {
    QByteArray method;
    QByteArray target;                               // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const;
};

class LoopbackHttpServerWorker;

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();

    // False (with the reason in error()) when no port could be opened.
    bool start();
    void stop();
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    // "http://127.0.0.1:PORT" followed by the path (which should start with "/").
    QString url(const QString& path = QStringLiteral("/")) const;

    // Routes by target (path and query exactly as requested, or the path alone); others get 404.
    void setRoute(const QByteArray& target, const HttpRoute& route);
    HttpRoute routeFor(const QByteArray& target) const;

    QList<RecordedRequest> requests() const;
    // Waits up to timeoutMs (processing the caller's events) until count requests arrived.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

    void record(const RecordedRequest& request);

private:
    mutable QMutex m_mutex;
    std::map<QByteArray, HttpRoute> m_routes;
    QList<RecordedRequest> m_requests;
    QThread m_thread;
    LoopbackHttpServerWorker* m_worker = nullptr;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace testsupport
