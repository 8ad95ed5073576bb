#include "platform/HttpClient.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <cctype>

namespace platform {

namespace {

// How far the socket reads ahead of the client: a body kept in memory is a short answer; a body saved to
// a file streams in larger steps.
constexpr qint64 KeptReadAhead = 64 * 1024;
constexpr qint64 SavedReadAhead = 1 << 20;
// One line of the head (status line, header, chunk size, trailer), and the whole head.
constexpr qsizetype MaxLine = 16 * 1024;
constexpr qint64 MaxHead = 64 * 1024;
constexpr int MaxRedirects = 5;

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

int defaultPort(const QUrl& url) { return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80; }

// Scheme, host and port, with the scheme's own port filled in: what "the same server" means.
QUrl originOf(const QUrl& url)
{
    QUrl origin;
    origin.setScheme(url.scheme().toLower());
    origin.setHost(url.host().toLower());
    origin.setPort(url.port(defaultPort(url)));
    return origin;
}

QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

// Spaces and tabs around a value or a list element; no other character is white space there.
QByteArray trimmedBlanks(const QByteArray& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
    return text.mid(from, to - from);
}

// Every element of a header that may come as a list, over all of its lines: "a, b" on one line and "c"
// on another are a, b and c. False when the header is not there at all.
bool listElements(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name, QList<QByteArray>& out)
{
    bool present = false;
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) != 0) continue;
        present = true;
        for (const QByteArray& element : h.second.split(',')) out.append(trimmedBlanks(element));
    }
    return present;
}

// A coding's name as a list element gives it, lower-cased and without its parameters.
QByteArray codingName(const QByteArray& element)
{
    const qsizetype semicolon = element.indexOf(';');
    return trimmedBlanks(semicolon < 0 ? element : element.left(semicolon)).toLower();
}

// Whether the last transfer coding is chunked. The list's empty elements mean nothing, and a coding's
// parameters do not change its name.
bool endsChunked(const QList<QByteArray>& codings)
{
    for (auto it = codings.crbegin(); it != codings.crend(); ++it) {
        const qsizetype semicolon = it->indexOf(';');
        const QByteArray name = trimmedBlanks(semicolon < 0 ? *it : it->left(semicolon));
        if (!name.isEmpty()) return name.compare("chunked", Qt::CaseInsensitive) == 0;
    }
    return false;
}

// The body length an answer's Content-Length names: -1 when there is none, false when it cannot be told.
// Values that name the same length, on several lines or as a list ("5, 5"), stand for one; values that
// differ, or one that is not plain digits (a sign, a space inside, nothing at all, more digits than any
// length has), leave the end of the body in doubt: whichever was taken, a body cut short or run on would
// pass for the whole one.
bool announcedLength(const QList<QPair<QByteArray, QByteArray>>& headers, qint64& length)
{
    length = -1;
    QList<QByteArray> values;
    if (!listElements(headers, "Content-Length", values)) return true;
    for (const QByteArray& value : std::as_const(values)) {
        qsizetype zeros = 0;
        while (zeros < value.size() - 1 && value[zeros] == '0') ++zeros;
        bool ok = !value.isEmpty() && value.size() - zeros <= 18;
        for (const char c : value) ok = ok && c >= '0' && c <= '9';
        const qint64 n = ok ? value.mid(zeros).toLongLong(&ok) : -1;
        if (!ok || (length >= 0 && n != length)) return false;
        length = n;
    }
    return true;
}

QNetworkReply::NetworkError networkError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::NetworkError: return QNetworkReply::TemporaryNetworkFailureError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyAuthenticationRequiredError: return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyConnectionRefusedError: return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyProtocolError: return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyConnectionTimeoutError: return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyNotFoundError: return QNetworkReply::ProxyNotFoundError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpClient::onTimeout);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpClient::onTimeout);
}

HttpClient::~HttpClient()
{
    cancel();
}

bool HttpClient::get(const QUrl& url, const QString& saveTo)
{
    if (m_active) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    if (url.host().isEmpty()) return false;
    if (!saveTo.isEmpty()) {
        m_file.setFileName(saveTo);
        // Unbuffered: a failed write (a full disk) shows at the write that failed, not at a later flush.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return false;
    }
    m_body.clear();
    m_bodyPos = 0;
    m_received = 0;
    m_total = -1;
    m_responseCode = 0;
    m_responseInfo.clear();
    m_status = 0;
    m_headerText.clear();
    m_headers.clear();
    m_writeError.clear();
    m_refusedCoding.clear();
    m_bodyCutShort = false;
    m_announced = -1;
    m_origin = originOf(url);
    m_redirects = 0;
    m_authorization.clear();
    m_authTried = false;
    m_connectingShown = m_connectedShown = false;
    m_active = true;
    touch();
    if (m_deadlineMs > 0) m_deadline.start(m_deadlineMs);
    startRequest(url);
    return true;
}

void HttpClient::startRequest(const QUrl& url)
{
    dropSocket();
    m_url = url;
    m_parse = Parse::StatusLine;
    m_line.clear();
    m_headBytes = 0;
    m_left = 0;
    m_answerStatus = 0;
    m_answerBefore11 = false;
    m_answerReason.clear();
    m_answerHeaders.clear();
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (secure && !QSslSocket::supportsSsl()) {
        // Reported from the event loop, as every other outcome.
        QTimer::singleShot(0, this, [this] {
            if (m_active && !m_socket) fail(QNetworkReply::SslHandshakeFailedError);
        });
        return;
    }
    QTcpSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    // A proxy of the desktop must never stand between the program and a server on this machine.
    socket->setProxy(isLoopback(url.host()) ? QNetworkProxy(QNetworkProxy::NoProxy) : QNetworkProxy(QNetworkProxy::DefaultProxy));
    // The socket stops taking from the system once this much waits to be read: the server is held back
    // by the connection itself, and no byte piles up anywhere the limits do not see.
    socket->setReadBufferSize(m_file.isOpen() ? SavedReadAhead : KeptReadAhead);
    connect(socket, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state != QAbstractSocket::HostLookupState && state != QAbstractSocket::ConnectingState) return;
        touch();
        if (m_connectingShown) return;
        m_connectingShown = true;
        emit stateChanged(Connecting);
    });
    if (secure) connect(static_cast<QSslSocket*>(socket), &QSslSocket::encrypted, this, &HttpClient::sendRequest);
    else connect(socket, &QAbstractSocket::connected, this, &HttpClient::sendRequest);
    connect(socket, &QAbstractSocket::readyRead, this, &HttpClient::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpClient::onSocketError);
    connect(socket, &QAbstractSocket::disconnected, this, &HttpClient::onPeerClosed);
    const quint16 port = quint16(url.port(defaultPort(url)));
    if (secure) static_cast<QSslSocket*>(socket)->connectToHostEncrypted(url.host(), port);
    else socket->connectToHost(url.host(), port);
}

void HttpClient::sendRequest()
{
    if (!m_active || !m_socket) return;
    QByteArray target = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty()) target = "/";
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = '[' + host + ']';
    if (m_url.port() != -1 && m_url.port() != defaultPort(m_url)) host += ':' + QByteArray::number(m_url.port());
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host +
                         "\r\nUser-Agent: Mozilla/5.0\r\n"
                         // A compressed answer would be inflated behind the body limits' back.
                         "Accept-Encoding: identity\r\n"
                         // One request per connection: the end of the answer is the end of the connection.
                         "Connection: close\r\n";
    if (!m_authorization.isEmpty()) request += "Authorization: " + m_authorization + "\r\n";
    request += "\r\n";
    m_socket->write(request);
    touch();
    if (m_connectedShown) return;
    m_connectedShown = true;
    emit stateChanged(Connected);
}

void HttpClient::touch()
{
    if (m_timeoutSeconds > 0) m_timer.start(m_timeoutSeconds * 1000);
}

void HttpClient::dropSocket()
{
    if (!m_socket) return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    // At once, whatever the server still sends: the system discards it and the server learns of the close.
    socket->abort();
    socket->deleteLater();
}

void HttpClient::end()
{
    m_active = false;
    m_timer.stop();
    m_deadline.stop();
    dropSocket();
    if (m_file.isOpen()) m_file.close();
}

void HttpClient::cancel()
{
    if (!m_active) return;
    end();
}

void HttpClient::onTimeout() { refuse(AbortReason::Timeout); }

void HttpClient::refuse(AbortReason reason)
{
    if (!m_active) return;
    end();
    std::tie(m_responseCode, m_responseInfo) = translateError(QNetworkReply::OperationCanceledError, reason);
    if (reason == AbortReason::WriteFailed) m_responseInfo += QStringLiteral(": ") + m_writeError;
    if (reason == AbortReason::Encoded) m_responseInfo += QStringLiteral(" (") + m_refusedCoding + QLatin1Char(')');
    emit stateChanged(Error);
}

void HttpClient::fail(QNetworkReply::NetworkError error)
{
    if (!m_active) return;
    end();
    std::tie(m_responseCode, m_responseInfo) = translateError(error, AbortReason::None);
    emit stateChanged(Error);
}

void HttpClient::onReadyRead()
{
    // No more than the socket holds now: the timers and the user's Cancel get their turn between reads.
    while (m_active && m_socket && m_socket->bytesAvailable() > 0) {
        const QByteArray data = m_socket->read(KeptReadAhead);
        if (data.isEmpty()) break;
        touch();
        if (!consume(data)) return;
    }
}

void HttpClient::onSocketError(QAbstractSocket::SocketError error)
{
    if (!m_active) return;
    if (error == QAbstractSocket::RemoteHostClosedError) onPeerClosed();
    else fail(networkError(error));
}

void HttpClient::onPeerClosed()
{
    if (!m_active || !m_socket) return;
    onReadyRead(); // what arrived before the close
    if (!m_active) return;
    // Only a body that runs to the end of the connection ends with it; anything else was cut short.
    if (m_parse == Parse::Body && m_framing == Framing::Close) {
        finishAnswer();
        return;
    }
    // The head of the answer arrived (its status is set only then), so what is missing is part of its body.
    m_bodyCutShort = m_status >= 200 && m_status <= 299 && m_parse != Parse::StatusLine && m_parse != Parse::Headers;
    fail(QNetworkReply::RemoteHostClosedError);
}

bool HttpClient::consume(const QByteArray& data)
{
    qsizetype at = 0;
    while (at < data.size()) {
        switch (m_parse) {
        case Parse::Body:
        case Parse::ChunkData: {
            qint64 n = data.size() - at;
            if (m_framing != Framing::Close) n = std::min(n, m_left);
            if (!take(data.mid(at, n))) return false;
            at += n;
            if (m_framing == Framing::Close) break;
            m_left -= n;
            if (m_left > 0) break;
            if (m_framing == Framing::Length) return finishAnswer();
            m_parse = Parse::ChunkEnd;
            break;
        }
        case Parse::Done: return false; // whatever follows the answer is not read
        default: {
            const qsizetype newline = data.indexOf('\n', at);
            const qsizetype stop = newline < 0 ? data.size() : newline + 1;
            m_line += data.mid(at, stop - at);
            // The chunks' own lines are bounded one by one; the head and the trailers as a whole.
            if (m_parse == Parse::StatusLine || m_parse == Parse::Headers || m_parse == Parse::Trailers) m_headBytes += stop - at;
            at = stop;
            if (m_line.size() > MaxLine || m_headBytes > MaxHead) {
                fail(QNetworkReply::ProtocolFailure);
                return false;
            }
            if (newline < 0) break;
            QByteArray line = m_line;
            m_line.clear();
            line.chop(line.endsWith("\r\n") ? 2 : 1);
            if (!onLine(line)) return false;
        }
        }
    }
    return true;
}

bool HttpClient::onLine(const QByteArray& line)
{
    switch (m_parse) {
    case Parse::StatusLine: {
        if (line.isEmpty()) return true; // blank lines before the status line are tolerated
        // "HTTP/1.1 200 OK"; the reason may be missing.
        const QList<QByteArray> parts = line.split(' ');
        bool ok = false;
        const int status = parts.value(1).toInt(&ok);
        if (!line.startsWith("HTTP/") || !ok || parts.value(1).size() != 3 || status < 100) {
            fail(QNetworkReply::ProtocolFailure);
            return false;
        }
        m_answerStatus = status;
        const QByteArray version = parts.value(0);
        m_answerBefore11 = version == "HTTP/1.0" || version.startsWith("HTTP/0.");
        m_answerReason = line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1);
        if (parts.size() < 3) m_answerReason.clear();
        m_answerHeaders.clear();
        m_parse = Parse::Headers;
        return true;
    }
    case Parse::Headers: {
        if (line.isEmpty()) return onHeadersDone();
        if ((line.startsWith(' ') || line.startsWith('\t')) && !m_answerHeaders.isEmpty()) {
            m_answerHeaders.last().second += ' ' + line.trimmed(); // a folded line continues the last header
            return true;
        }
        const int colon = line.indexOf(':');
        if (colon > 0) m_answerHeaders.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        return true;
    }
    case Parse::ChunkSize: {
        // Hex digits, then perhaps ";" and extensions, which mean nothing here.
        const qsizetype semicolon = line.indexOf(';');
        const QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
        // Leading zeros add nothing to a size, however many there are; what is left must fit the counters.
        qsizetype zeros = 0;
        while (zeros < digits.size() - 1 && digits[zeros] == '0') ++zeros;
        bool ok = !digits.isEmpty() && digits.size() - zeros <= 15;
        for (const char c : digits) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
        const qint64 size = ok ? digits.mid(zeros).toLongLong(&ok, 16) : 0;
        if (!ok) {
            fail(QNetworkReply::ProtocolFailure);
            return false;
        }
        m_left = size;
        m_parse = size == 0 ? Parse::Trailers : Parse::ChunkData;
        return true;
    }
    case Parse::ChunkEnd:
        if (!line.isEmpty()) {
            fail(QNetworkReply::ProtocolFailure);
            return false;
        }
        m_parse = Parse::ChunkSize;
        return true;
    case Parse::Trailers: return line.isEmpty() ? finishAnswer() : true;
    default: return true;
    }
}

bool HttpClient::onHeadersDone()
{
    const int status = m_answerStatus;
    // An interim answer ("100 Continue") is followed by the real one.
    if (status < 200 && status != 101) {
        m_parse = Parse::StatusLine;
        return true;
    }
    const QByteArray location = headerValue(m_answerHeaders, "Location");
    if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && !location.isEmpty()) {
        // Another host, another port, or https to http: the login in the address and the credentials were
        // meant for this server only.
        const QUrl to = m_url.resolved(QUrl::fromEncoded(location.trimmed()));
        if (!to.isValid() || originOf(to) != m_origin) {
            refuse(AbortReason::Redirect);
            return false;
        }
        if (++m_redirects > MaxRedirects) {
            fail(QNetworkReply::TooManyRedirectsError);
            return false;
        }
        startRequest(to);
        return false;
    }
    if (status == 401 && !m_authTried && !m_user.isEmpty()) {
        // Offered once: wrong credentials end the request with the server's 401 rather than a loop.
        for (const auto& h : std::as_const(m_answerHeaders)) {
            if (h.first.compare("WWW-Authenticate", Qt::CaseInsensitive) != 0 ||
                !h.second.trimmed().toLower().startsWith("basic"))
                continue;
            m_authTried = true;
            const QString pair = m_user + QLatin1Char(':') + m_password;
            const bool utf8 = h.second.toLower().contains("charset=\"utf-8\"") || h.second.toLower().contains("charset=utf-8");
            m_authorization = "Basic " + (utf8 ? pair.toUtf8() : pair.toLatin1()).toBase64();
            startRequest(m_url);
            return false;
        }
    }

    // The answer: a completed transfer whatever its status; the callers read the status from the header,
    // as they did with the original control.
    m_status = status;
    m_headers = m_answerHeaders;
    QString text = QStringLiteral("HTTP/1.1 %1 %2\r\n").arg(m_status).arg(QString::fromLatin1(m_answerReason));
    for (const auto& h : std::as_const(m_headers))
        text += QString::fromLatin1(h.first) + QStringLiteral(": ") + QString::fromLatin1(h.second) + QStringLiteral("\r\n");
    m_headerText = text;

    // Transfer-Encoding, when there is one, frames the body and any Content-Length beside it means
    // nothing: chunks when the last coding is chunked, else the body runs to the end of the connection.
    // The other codings are not undone (none was offered), so the body is handed on as it came.
    QList<QByteArray> codings;
    const bool transferCoded = listElements(m_headers, "Transfer-Encoding", codings);
    const bool lengthClear = transferCoded || announcedLength(m_headers, m_announced);
    if (m_wholeBodyOnly && status >= 200 && status <= 299) {
        const AbortReason fault = wholeBodyFault(status, transferCoded, codings, lengthClear);
        if (fault != AbortReason::None) {
            refuse(fault);
            return false;
        }
    }
    if (status == 204 || status == 304) return finishAnswer();
    if (transferCoded) {
        m_framing = endsChunked(codings) ? Framing::Chunked : Framing::Close;
    } else if (!lengthClear) {
        refuse(AbortReason::LengthInDoubt);
        return false;
    } else if (m_announced >= 0) {
        // Refused before a byte of it arrives.
        if (m_announced > m_maxBody) {
            refuse(AbortReason::TooLarge);
            return false;
        }
        m_total = m_announced;
        m_framing = Framing::Length;
        m_left = m_announced;
        if (m_left == 0) return finishAnswer();
    } else {
        m_framing = Framing::Close;
    }
    m_parse = m_framing == Framing::Chunked ? Parse::ChunkSize : Parse::Body;
    return true;
}

HttpClient::AbortReason HttpClient::wholeBodyFault(int status, bool transferCoded,
                                                   const QList<QByteArray>& transferCodings, bool lengthClear)
{
    if (status == 206) return AbortReason::Partial;
    if (status != 200) return AbortReason::NotTheBody;
    // Nothing was offered but the body as it is ("Accept-Encoding: identity"), so any coding is one the
    // body would be saved in, compressed or chunked a second time.
    QList<QByteArray> contentCodings;
    listElements(m_headers, "Content-Encoding", contentCodings);
    for (const QByteArray& coding : std::as_const(contentCodings))
        if (!coding.isEmpty() && codingName(coding) != "identity") {
            m_refusedCoding = QString::fromLatin1(codingName(coding));
            return AbortReason::Encoded;
        }
    if (!transferCoded) {
        if (!lengthClear) return AbortReason::LengthInDoubt;
        return m_announced >= 0 ? AbortReason::None : AbortReason::EndNotSaid;
    }
    // An HTTP/1.0 server knows no Transfer-Encoding: whatever put it there, the framing cannot be trusted.
    if (m_answerBefore11) return AbortReason::LengthInDoubt;
    QList<QByteArray> names;
    for (const QByteArray& coding : std::as_const(transferCodings))
        if (!coding.isEmpty()) names.append(codingName(coding));
    if (names.isEmpty()) return AbortReason::LengthInDoubt; // a Transfer-Encoding that names nothing
    // A coding that changes the bytes is named first; then chunks anywhere but once at the end, which
    // would leave chunk lines inside the body.
    for (const QByteArray& name : std::as_const(names))
        if (name != "chunked" && name != "identity") {
            m_refusedCoding = QString::fromLatin1(name);
            return AbortReason::Encoded;
        }
    if (names.count("chunked") > 1 || (names.contains("chunked") && names.last() != "chunked")) {
        m_refusedCoding = QStringLiteral("chunked");
        return AbortReason::Encoded;
    }
    return names.last() == "chunked" ? AbortReason::None : AbortReason::EndNotSaid;
}

bool HttpClient::take(const QByteArray& data)
{
    if (data.isEmpty()) return true;
    const qint64 total = m_received + data.size();
    if (total > m_maxBody) {
        refuse(AbortReason::TooLarge);
        return false;
    }
    m_received = total;
    if (m_file.isOpen()) {
        // A short write is retried: it is the next write that tells why (a full disk, a size limit).
        for (qint64 done = 0; done < data.size();) {
            const qint64 n = m_file.write(data.constData() + done, data.size() - done);
            if (n <= 0) {
                m_writeError = m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                                     : QStringLiteral("Not every byte could be written");
                refuse(AbortReason::WriteFailed);
                return false;
            }
            done += n;
        }
    } else {
        m_body += data;
    }
    emit progress(m_received, m_total);
    return m_active; // the progress may have been answered with a cancel
}

bool HttpClient::finishAnswer()
{
    m_parse = Parse::Done;
    end();
    emit stateChanged(Completed);
    return false;
}

std::pair<int, QString> HttpClient::translateError(QNetworkReply::NetworkError error, AbortReason reason)
{
    switch (reason) {
    case AbortReason::Timeout: return {TimedOut, QStringLiteral("The operation timed out")};
    case AbortReason::Redirect: return {RedirectRefused, QStringLiteral("The server sent the request on to another server")};
    case AbortReason::TooLarge: return {BodyTooLarge, QStringLiteral("The server's answer is larger than allowed")};
    case AbortReason::WriteFailed: return {WriteFailed, QStringLiteral("The answer could not be written")};
    case AbortReason::LengthInDoubt:
        return {LengthInDoubt, QStringLiteral("The server's answer leaves the length of its body in doubt")};
    case AbortReason::EndNotSaid: return {EndNotSaid, QStringLiteral("The server did not say where its answer ends")};
    case AbortReason::Encoded: return {BodyEncoded, QStringLiteral("The server's answer came encoded")};
    case AbortReason::Partial: return {PartialContent, QStringLiteral("The server sent only part of what was asked for")};
    case AbortReason::NotTheBody: return {NotTheBody, QStringLiteral("The server's answer is not what was asked for")};
    case AbortReason::None:
    case AbortReason::Cancel: break;
    }
    if (error == QNetworkReply::InsecureRedirectError)
        return {RedirectRefused, QStringLiteral("The server sent the request on to another server")};
    if (error == QNetworkReply::HostNotFoundError) return {NameNotResolved, QStringLiteral("The server name or address could not be resolved")};
    if (error == QNetworkReply::TooManyRedirectsError) return {TooManyRedirects, QStringLiteral("The server sent too many redirects")};
    const char* text = "The transfer failed";
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: text = "The server refused the connection"; break;
    case QNetworkReply::RemoteHostClosedError: text = "The server closed the connection"; break;
    case QNetworkReply::TimeoutError: text = "The connection timed out"; break;
    case QNetworkReply::OperationCanceledError: text = "The operation was cancelled"; break;
    case QNetworkReply::SslHandshakeFailedError: text = "The secure connection could not be established"; break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: text = "The network is not available"; break;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError: text = "The proxy server failed"; break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure: text = "The server's answer could not be read"; break;
    default: break;
    }
    return {int(error), QString::fromLatin1(text)};
}

QString HttpClient::header(const QString& name) const
{
    return QString::fromLatin1(headerValue(m_headers, name.toLatin1()));
}

QByteArray HttpClient::getChunk(int maxBytes)
{
    if (maxBytes <= 0 || m_bodyPos >= m_body.size()) return {};
    const QByteArray chunk = m_body.mid(m_bodyPos, maxBytes);
    m_bodyPos += chunk.size();
    return chunk;
}

} // namespace platform
