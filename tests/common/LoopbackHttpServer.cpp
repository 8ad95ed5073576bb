/*
 * Answers HTTP requests on a thread of its own from a table of scripted routes, and notes what
 * arrived and how streamed answers ended. The worker lives on that thread: it buffers a
 * connection's bytes until a request is complete, records it, looks up the route and then sends a
 * fixed answer in pieces or a long streamed one. Tests work from their own thread, so routes,
 * requests and stream reports are shared under one mutex and handed out as copies. start() has to
 * come before url(), as the port is only known once the worker listens.
 */
#include "LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <sys/socket.h>

namespace testsupport {

// Names match in any case and the first match wins. A missing header gives an empty array, the
// same as a header sent with no value.
QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

// Lives in the server's thread: accepts connections, parses one request per connection at a time and
// answers it from the route table.
class LoopbackHttpServerWorker : public QObject {
public:
    explicit LoopbackHttpServerWorker(LoopbackHttpServer& owner) : m_owner(owner) {}

    // Runs on the server's thread while start() blocks, so both references stay valid and are
    // filled before the caller reads them. Port 0 lets the system pick a free one.
    bool listen(quint16& port, QString& error)
    {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0)) {
            error = m_server->errorString();
            return false;
        }
        port = m_server->serverPort();
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is drained.
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return true;
    }

    // Has to run on the server's thread, which owns the sockets. Listening ends first so that no
    // connection joins while the open ones are cut; aborted sockets are freed by deleteLater, so
    // the pointers in the list hold through the loop.
    void shutdown()
    {
        if (m_server) m_server->close();
        const auto sockets = findChildren<QTcpSocket*>();
        for (QTcpSocket* s : sockets) s->abort();
        qDeleteAll(findChildren<QTimer*>());
    }

private:
    // A request may come in several reads, so bytes collect per socket and an incomplete head or
    // body just returns until the next readyRead.
    void onData(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        RecordedRequest request;
        // "GET /a?x=1 HTTP/1.1" gives the method GET and the target "/a?x=1". value() yields an
        // empty array for a missing part, so a malformed line does not index out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qint64 length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon < 0) continue;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (line.left(colon).trimmed().toLower() == "content-length") length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n": with the head ending at 50 and a length of 10, 64
        // bytes are needed. Without a Content-Length the length stays 0 and the body is empty.
        if (buffer.size() < end + 4 + length) return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        // Recorded before the route is looked at, so requests that are delayed or never answered
        // count for waitForRequests() too.
        m_owner.record(request);
        const HttpRoute route = m_owner.routeFor(request.target);
        if (route.noAnswer) return;
        // The client may leave during the delay and the socket be deleted; the guard then turns
        // null and the answer is dropped.
        QPointer<QTcpSocket> guard(socket);
        auto answer = [this, guard, route, target = request.target] {
            if (!guard) return;
            if (route.streamPiece.isEmpty()) send(guard, route);
            else stream(guard, route, target);
        };
        if (route.delayMs > 0) QTimer::singleShot(route.delayMs, this, answer);
        else answer();
    }

    // The announced length is that of the whole body, even if the route cuts the connection
    // earlier; that is how a client gets to see a truncated answer.
    void send(QTcpSocket* socket, const HttpRoute& route)
    {
        QByteArray body = route.body;
        QList<QByteArray> pieces = route.pieces;
        if (pieces.isEmpty()) pieces.append(body);
        else body = pieces.join();
        socket->write(head(route, body.size()));
        if (route.chunked) {
            for (QByteArray& piece : pieces) piece = chunk(piece);
            // An empty chunk, "0\r\n\r\n", ends a chunked body. An empty entry in the route's
            // pieces would be framed the same way and end it early.
            pieces.append(chunk({}));
        }
        sendPieces(QPointer<QTcpSocket>(socket), route, pieces, 0, 0);
    }

    // Chunked framing takes precedence over Content-Length. With neither, the close of the
    // connection marks the end of the body.
    static QByteArray head(const HttpRoute& route, qint64 length)
    {
        QByteArray out = route.version + ' ' + QByteArray::number(route.status) + ' ' + route.reason + "\r\n";
        for (const auto& h : route.headers) out += h.first + ": " + h.second + "\r\n";
        if (route.chunked) out += "Transfer-Encoding: chunked\r\n";
        else if (route.contentLength) out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        return out + "Connection: close\r\n\r\n";
    }

    // The size is in hexadecimal: 26 bytes of data start with "1a".
    static QByteArray chunk(const QByteArray& data)
    {
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    }

    // A streamed body (HttpRoute::streamPiece). Held by the socket's connections and timers only, so it
    // goes with the socket.
    struct Stream {
        HttpRoute route;
        QPointer<QTcpSocket> socket;
        int index = 0;
        // headBytes counts what goes out before the body, the chunk size line included. written is
        // the body handed to the socket; taken is everything the system accepted, head included.
        qint64 headBytes = 0, written = 0, taken = 0;
        QDeadlineTimer until;
        // Set by whichever comes first, finish() or the peer's close, so only one of them is
        // reported.
        bool done = false;
    };

    // Sent as fast as the peer takes it, but never more than a few megabytes ahead of it, so the server's
    // own memory stays small however long the body runs.
    void stream(QTcpSocket* socket, const HttpRoute& route, const QByteArray& target)
    {
        auto st = std::make_shared<Stream>();
        st->route = route;
        st->socket = socket;
        st->until = route.streamMs > 0 ? QDeadlineTimer(route.streamMs) : QDeadlineTimer(QDeadlineTimer::Forever);
        StreamReport report;
        report.target = target;
        st->index = m_owner.addStream(report);
        // Chunked, the whole body is one chunk: the hardest framing for a reader that takes a chunk whole.
        const QByteArray h = head(route, route.streamBytes) +
                             (route.chunked ? QByteArray::number(route.streamBytes, 16) + "\r\n" : QByteArray());
        st->headBytes = h.size();
        socket->write(h);
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, st](qint64 n) {
            st->taken += n;
            StreamReport r = m_owner.streams().value(st->index);
            // The head goes out first and is not body: with a head of 120 bytes, 100 taken reports
            // 0 and 1120 taken reports 1000.
            r.bytesSent = std::max<qint64>(0, st->taken - st->headBytes);
            m_owner.updateStream(st->index, r);
            // Each write the system takes makes room for more. With a pause, trickle()'s timer
            // alone sets the pace.
            if (st->route.pauseMs <= 0) pump(st);
        });
        const auto closed = [this, st] {
            if (st->done) return;
            st->done = true;
            StreamReport r = m_owner.streams().value(st->index);
            r.peerClosed = true;
            r.peerClosedAt = QDeadlineTimer::current().deadline();
            m_owner.updateStream(st->index, r);
        };
        connect(socket, &QTcpSocket::disconnected, socket, closed);
        connect(socket, &QAbstractSocket::errorOccurred, socket, closed);
        // A peer that stops reading brings no more bytesWritten, so pump() would not notice the
        // time limit; this timer does.
        if (route.streamMs > 0) QTimer::singleShot(route.streamMs, socket, [this, st] { finish(st); });
        if (route.pauseMs > 0) trickle(st);
        else pump(st);
    }

    // The last piece is shortened to land exactly on streamBytes: pieces of 1000 for 2500 go out
    // as 1000, 1000 and 500.
    static void writePiece(Stream& st)
    {
        const QByteArray piece =
            st.route.streamPiece.left(int(std::min<qint64>(st.route.streamPiece.size(), st.route.streamBytes - st.written)));
        st.socket->write(piece);
        st.written += piece.size();
    }

    // The limit is checked before each piece, so the backlog can pass 4 MB by up to one piece. A
    // streamBytes of 0 finishes at once, whatever streamMs says.
    void pump(const std::shared_ptr<Stream>& st)
    {
        if (st->done || !st->socket) return;
        while (st->socket->bytesToWrite() < 4 * 1024 * 1024 && st->written < st->route.streamBytes && !st->until.hasExpired())
            writePiece(*st);
        if (st->written >= st->route.streamBytes || st->until.hasExpired()) finish(st);
    }

    // One piece per pause.
    void trickle(const std::shared_ptr<Stream>& st)
    {
        if (st->done || !st->socket) return;
        if (st->written >= st->route.streamBytes || st->until.hasExpired()) {
            finish(st);
            return;
        }
        writePiece(*st);
        QTimer::singleShot(st->route.pauseMs, st->socket.data(), [this, st] { trickle(st); });
    }

    // The server's own end of the body: the last chunk, the close, or a cut when a promised length was not
    // reached.
    void finish(const std::shared_ptr<Stream>& st)
    {
        if (st->done || !st->socket) return;
        // Set before the connection is closed, or the disconnected signal would report the
        // server's own close as the peer's.
        st->done = true;
        StreamReport r = m_owner.streams().value(st->index);
        r.ended = true;
        m_owner.updateStream(st->index, r);
        if (st->written < st->route.streamBytes && (st->route.chunked || st->route.contentLength)) {
            st->socket->abort();
            return;
        }
        // The leading line break closes the one large chunk, and the empty chunk ends the body.
        if (st->route.chunked) st->socket->write("\r\n" + chunk({}));
        st->socket->disconnectFromHost();
    }

    // Calls itself for the next piece, directly or from a timer; index and sent carry the
    // progress, and the arguments are copies so that they outlive the pause.
    void sendPieces(QPointer<QTcpSocket> socket, HttpRoute route, QList<QByteArray> pieces, int index, qint64 sent)
    {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) return; // the client went away
        if (index >= pieces.size()) {
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        QByteArray piece = pieces[index];
        // With two pieces of 10 and a limit of 15, the first goes whole and 5 bytes of the second
        // follow. A limit of 0 sends the head alone; one beyond the total never applies. The reset
        // is tested before the close, so it wins when both fall in the same piece.
        if (route.resetAfterBytes >= 0 && sent + piece.size() >= route.resetAfterBytes) {
            socket->write(piece.left(route.resetAfterBytes - sent));
            socket->flush();
            // The bytes before the reset reach the peer first: a reset throws away what the system has
            // not sent yet.
            QTimer::singleShot(300, this, [socket] {
                if (!socket) return;
                // Lingering for zero seconds makes the close send a reset. It must be set while
                // the descriptor is still open, hence before abort().
                const linger reset{1, 0};
                setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                socket->abort();
            });
            return;
        }
        if (route.closeAfterBytes >= 0 && sent + piece.size() >= route.closeAfterBytes) {
            socket->write(piece.left(route.closeAfterBytes - sent));
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        socket->write(piece);
        socket->flush();
        const qint64 total = sent + piece.size();
        if (route.pauseMs > 0 && index + 1 < pieces.size())
            QTimer::singleShot(route.pauseMs, this, [=, this] { sendPieces(socket, route, pieces, index + 1, total); });
        else sendPieces(socket, route, pieces, index + 1, total);
    }

    LoopbackHttpServer& m_owner;
    QTcpServer* m_server = nullptr;
    // Bytes received but not yet parsed. Used only on the server's thread, so it needs no lock.
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

LoopbackHttpServer::LoopbackHttpServer() = default;

// The thread must have ended before its QThread member is destroyed.
LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

// Does nothing when already running. The blocking call needs the thread started and the worker
// moved to it, and must not come from the server's own thread, which would wait for itself. After
// a failure stop() clears up, but the error text remains.
bool LoopbackHttpServer::start()
{
    if (m_worker) return true;
    m_thread.start();
    m_worker = new LoopbackHttpServerWorker(*this);
    m_worker->moveToThread(&m_thread);
    bool ok = false;
    QMetaObject::invokeMethod(m_worker, [&] { ok = m_worker->listen(m_port, m_error); }, Qt::BlockingQueuedConnection);
    if (!ok) stop();
    return ok;
}

// The sockets are closed on their own thread while its event loop still runs; only then may the
// loop quit. Routes, requests and reports are kept.
void LoopbackHttpServer::stop()
{
    if (!m_worker) return;
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait(5000);
    // The thread has ended, so its objects can go from here.
    delete m_worker;
    m_worker = nullptr;
}

QString LoopbackHttpServer::url(const QString& path) const
{
    // The path is inserted last, so percent signs in it, as in "/a%20b", are not taken for place
    // markers.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void LoopbackHttpServer::setRoute(const QByteArray& target, const HttpRoute& route)
{
    QMutexLocker lock(&m_mutex);
    m_routes[target] = route;
}

// "/a?x=1" is looked up whole first, then as "/a", so a route with a query overrides the one for
// its path. The copy returned keeps an answer under way unaffected by a later setRoute().
HttpRoute LoopbackHttpServer::routeFor(const QByteArray& target) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_routes.find(target);
    if (it == m_routes.end()) it = m_routes.find(target.left(target.indexOf('?')));
    if (it != m_routes.end()) return it->second;
    HttpRoute missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "not found";
    return missing;
}

void LoopbackHttpServer::record(const RecordedRequest& request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

// The list only grows, so the index returned stays valid for updateStream().
int LoopbackHttpServer::addStream(const StreamReport& report)
{
    QMutexLocker lock(&m_mutex);
    m_streams.append(report);
    return int(m_streams.size()) - 1;
}

void LoopbackHttpServer::updateStream(int index, const StreamReport& report)
{
    QMutexLocker lock(&m_mutex);
    if (index >= 0 && index < m_streams.size()) m_streams[index] = report;
}

QList<StreamReport> LoopbackHttpServer::streams() const
{
    QMutexLocker lock(&m_mutex);
    return m_streams;
}

// True at once if no stream has started yet, so the caller must first know that one has. The state
// is checked before the deadline, so a timeout of 0 still looks once.
bool LoopbackHttpServer::waitForStreamsToEnd(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        bool open = false;
        for (const StreamReport& r : streams()) open = open || (!r.ended && !r.peerClosed);
        if (!open) return true;
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

QList<RecordedRequest> LoopbackHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

// Counts all requests since the server was constructed, not since this call.
bool LoopbackHttpServer::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        {
            // Released before events are processed: a handler calling requests() would otherwise
            // deadlock, and the server could not record anything.
            QMutexLocker lock(&m_mutex);
            if (m_requests.size() >= count) return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // A last look for a request that arrived during the final sleep, and the only one when the
    // timeout is 0.
    QMutexLocker lock(&m_mutex);
    return m_requests.size() >= count;
}

} // namespace testsupport
