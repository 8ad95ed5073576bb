#pragma once
// One HTTP GET at a time, with the numbers and texts the programs were written against: transfer states
// (3 connecting, 4 connected, 11 error, 12 completed), the error codes 12002 (time-out) and 12007 (host
// not resolved), and the response header as one text starting with the status line. The update check and
// the download program both drive it; the caller waits by processing events while stillExecuting().
//
// What a server sends is untrusted, so every request is bounded: a time-out without progress, an optional
// limit on the whole request, and a limit on the body (also no more than an announced length). A request
// goes only to the server it was made for: a redirect is followed only to the same scheme, host and port,
// and the login answers only that server's challenge (Basic). Bodies come uncompressed, so the limits
// count the bytes as they are written.
//
// The client speaks HTTP/1.1 itself, over a socket of the caller's thread that reads no further ahead
// than a small buffer, so the limits see every byte as it arrives whatever the framing (a length, chunks,
// or the end of the connection), and ending a request closes its connection there and then. Qt's network
// access manager reads a chunked body in a thread of its own that goes on reading, into memory, for as
// long as a fast server keeps sending, whatever the reply is told.
#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

namespace platform {

class HttpClient : public QObject {
    Q_OBJECT
public:
    enum State { Connecting = 3, Connected = 4, Error = 11, Completed = 12 };
    // Error codes as the transfer control reported them; others are Qt's own NetworkError numbers.
    static constexpr int TimedOut = 12002;
    static constexpr int NameNotResolved = 12007;
    // A redirect to another server, or from https to http, was refused.
    static constexpr int RedirectRefused = 12156;
    // This client's own refusals.
    static constexpr int BodyTooLarge = 9001; // more than the limit, or than the announced length
    static constexpr int WriteFailed = 9002;  // the body could not be written to its file
    static constexpr int TooManyRedirects = 9003; // more redirects than are followed; a loop ends here too
    static constexpr int LengthInDoubt = 9004;    // the head says in more than one way where the body ends
    // Refusals of the whole-body rule (setWholeBodyOnly), made from the head before a byte of body is taken.
    static constexpr int EndNotSaid = 9005;     // the body would run to the close: a reset looks the same
    static constexpr int BodyEncoded = 9006;    // a content or transfer coding that was not asked for
    static constexpr int PartialContent = 9007; // 206: a piece of what was asked for
    static constexpr int NotTheBody = 9008;     // another 2xx than 200: not what was asked for
    static constexpr qint64 DefaultMaxBodySize = qint64(1) << 30;
    // Why the client itself ended a request.
    enum class AbortReason {
        None, Timeout, Cancel, Redirect, TooLarge, WriteFailed, LengthInDoubt, EndNotSaid, Encoded, Partial, NotTheBody
    };

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Seconds without any progress after which the request ends with 12002; 0 waits for ever.
    void setRequestTimeout(int seconds) { m_timeoutSeconds = seconds; }
    int requestTimeout() const { return m_timeoutSeconds; }
    // Milliseconds after which the whole request ends with 12002 whatever the server sends; 0: no limit.
    void setDeadline(int milliseconds) { m_deadlineMs = milliseconds; }
    // The most body bytes taken (kept or written); a larger body ends the request with BodyTooLarge.
    void setMaxBodySize(qint64 bytes) { m_maxBody = bytes; }
    qint64 maxBodySize() const { return m_maxBody; }
    // Used when the server the request was made for asks for credentials (once per request).
    void setUserName(const QString& name) { m_user = name; }
    void setPassword(const QString& password) { m_password = password; }
    // The whole-body rule, for a body that is kept as a file to install: a successful answer is taken only
    // when it is a 200 whose end is proven (a Content-Length that is met, or chunks up to the last one) and
    // that came as it was asked for (no content coding, no transfer coding but one final "chunked", no
    // Transfer-Encoding in an HTTP/1.0 answer). Any other successful answer ends the request with one of
    // the refusals above. Answers that are not successful are read as always: their status is what counts.
    void setWholeBodyOnly(bool on) { m_wholeBodyOnly = on; }

    // Starts a GET; with saveTo set the body is written to that file instead of being kept. False (and
    // nothing started) while another request runs, for a scheme other than http and https, or when the
    // file cannot be opened.
    bool get(const QUrl& url, const QString& saveTo = {});
    bool stillExecuting() const { return m_active; }
    // Ends the running request; no error state follows.
    void cancel();

    // The last request's outcome.
    int responseCode() const { return m_responseCode; }   // 0 when no error
    QString responseInfo() const { return m_responseInfo; } // description, never the address
    // For WriteFailed: the system's reason (e.g. "No space left on device").
    QString writeError() const { return m_writeError; }
    // For BodyEncoded: the coding that was not asked for, as the server named it ("gzip").
    QString refusedCoding() const { return m_refusedCoding; }
    // The connection ended inside the body of a successful answer, before the end its Content-Length or
    // its chunks promised: a file that arrived shorter than it is. The error is then the closed
    // connection (RemoteHostClosedError).
    bool bodyCutShort() const { return m_bodyCutShort; }
    int statusCode() const { return m_status; }            // HTTP status, 0 when none arrived
    // "HTTP/1.1 404 Not Found" CR LF, then one "Name: value" CR LF per header line.
    QString headerText() const { return m_headerText; }
    QString header(const QString& name) const;
    // Takes up to maxBytes of the body received so far (empty when everything has been taken).
    QByteArray getChunk(int maxBytes);
    qint64 bytesReceived() const { return m_received; }
    // The Content-Length the body was read by; -1 when it had none (chunks, or the end of the connection).
    qint64 bytesTotal() const { return m_total; }

    // The error code and description for a failed transfer; the description names no address.
    static std::pair<int, QString> translateError(QNetworkReply::NetworkError error, AbortReason reason);

signals:
    void stateChanged(int state);
    void progress(qint64 received, qint64 total);

private:
    // Where the reader stands in the answer.
    enum class Parse { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };
    enum class Framing { Length, Chunked, Close };

    void startRequest(const QUrl& url);
    void sendRequest();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onPeerClosed();
    void onTimeout();
    bool consume(const QByteArray& data); // false once the answer has ended or the request is over
    bool onLine(const QByteArray& line);
    bool onHeadersDone();
    // Why a successful answer's head does not promise the whole body as asked for; None when it does. The
    // framing as the head gives it: its transfer codings, and whether its Content-Length is clear (read
    // into m_announced).
    AbortReason wholeBodyFault(int status, bool transferCoded, const QList<QByteArray>& transferCodings,
                               bool lengthClear);
    bool take(const QByteArray& data);
    bool finishAnswer();
    void fail(QNetworkReply::NetworkError error);
    void refuse(AbortReason reason);
    void touch();
    void dropSocket();
    void end(); // the request is over: timers stopped, connection closed, file closed

    QPointer<QTcpSocket> m_socket;
    bool m_active = false;
    QTimer m_timer;
    QTimer m_deadline;
    int m_timeoutSeconds = 60;
    int m_deadlineMs = 0;
    qint64 m_maxBody = DefaultMaxBodySize;
    qint64 m_announced = -1; // Content-Length of the answer, -1 when none
    QUrl m_origin;           // scheme, host and port the request was made for
    QUrl m_url;              // the address asked now (a redirect changes it)
    int m_redirects = 0;
    QByteArray m_authorization; // sent with every later request of this get once a challenge was answered
    bool m_connectingShown = false, m_connectedShown = false;
    QString m_writeError;
    QString m_user, m_password;
    bool m_wholeBodyOnly = false;
    QString m_refusedCoding;
    bool m_bodyCutShort = false;
    bool m_authTried = false;
    QFile m_file;
    QByteArray m_body;
    int m_bodyPos = 0;
    qint64 m_received = 0, m_total = -1;
    int m_responseCode = 0;
    QString m_responseInfo;
    int m_status = 0;
    QString m_headerText;
    QList<QPair<QByteArray, QByteArray>> m_headers;

    // The answer being read.
    Parse m_parse = Parse::StatusLine;
    Framing m_framing = Framing::Close;
    QByteArray m_line;   // the line read so far
    qint64 m_headBytes = 0; // status line, headers and trailers so far
    qint64 m_left = 0;   // bytes left of the body (Length) or of the chunk (Chunked)
    int m_answerStatus = 0;
    bool m_answerBefore11 = false; // an HTTP/1.0 (or older) answer: it knows no Transfer-Encoding
    QByteArray m_answerReason;
    QList<QPair<QByteArray, QByteArray>> m_answerHeaders;
};

} // namespace platform
