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
    QByteArray version = "HTTP/1.1"; // of the status line
    // >= 0: once that many body bytes went out (and a moment passed for the peer to read them), the
    // connection is reset (RST, with SO_LINGER 0) instead of closed
    int resetAfterBytes = -1;
    bool chunked = false;       // Transfer-Encoding: chunked, each piece one chunk (no Content-Length)
    // A body without end: `streamPiece` again and again, as fast as the peer takes it, until streamBytes
    // went out or streamMs passed; then the body ends as its framing says (the close, or the end of its
    // length or chunk), or the connection is cut when it promised more than it sent. With contentLength
    // the answer announces streamBytes; chunked, the whole body is one chunk of streamBytes; with pauseMs
    // one piece goes per pause.
    QByteArray streamPiece;
    qint64 streamBytes = 0;
    int streamMs = 0;
};

// What became of one streamed body (HttpRoute::streamPiece), as the server saw it.
struct StreamReport {
    QByteArray target;
    qint64 bytesSent = 0;     // body bytes the system took from the server
    bool ended = false;       // the server reached its own limit
    bool peerClosed = false;  // the client closed or reset the connection first
    qint64 peerClosedAt = -1; // QDeadlineTimer::current() in ms when that was seen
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

    // Every streamed body so far, in the order they started.
    QList<StreamReport> streams() const;
    // Waits up to timeoutMs (processing the caller's events) until every streamed body so far has ended
    // or been closed by its peer.
    bool waitForStreamsToEnd(int timeoutMs = 5000) const;
    void updateStream(int index, const StreamReport& report);
    int addStream(const StreamReport& report);

private:
    mutable QMutex m_mutex;
    std::map<QByteArray, HttpRoute> m_routes;
    QList<RecordedRequest> m_requests;
    QList<StreamReport> m_streams;
    QThread m_thread;
    LoopbackHttpServerWorker* m_worker = nullptr;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace testsupport
