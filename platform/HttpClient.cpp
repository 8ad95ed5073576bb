#include "platform/HttpClient.h"

#include <QAuthenticator>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>

namespace platform {

namespace {

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// Scheme, host and port, with the scheme's own port filled in: what "the same server" means.
QUrl originOf(const QUrl& url)
{
    QUrl origin;
    const QString scheme = url.scheme().toLower();
    origin.setScheme(scheme);
    origin.setHost(url.host().toLower());
    origin.setPort(url.port(scheme == QLatin1String("https") ? 443 : 80));
    return origin;
}

} // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent), m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpClient::onTimeout);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpClient::onTimeout);
    connect(m_manager.get(), &QNetworkAccessManager::authenticationRequired, this, &HttpClient::onAuthentication);
}

HttpClient::~HttpClient()
{
    cancel();
}

bool HttpClient::get(const QUrl& url, const QString& saveTo)
{
    if (m_reply) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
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
    m_announced = -1;
    m_origin = originOf(url);
    m_abort = AbortReason::None;
    m_authTried = false;
    // A proxy of the desktop must never stand between the program and a server on this machine.
    m_manager->setProxy(isLoopback(url.host()) ? QNetworkProxy(QNetworkProxy::NoProxy)
                                               : QNetworkProxy(QNetworkProxy::DefaultProxy));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Each redirect is checked in onRedirected; a chain of them is cut short.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // A compressed answer would be inflated behind the body limits' back.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = m_manager->get(request);
    // A body saved to a file streams: the network is read no further ahead than this.
    if (m_file.isOpen()) m_reply->setReadBufferSize(1 << 20);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
        touch();
        emit stateChanged(Connecting);
    });
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        touch();
        emit stateChanged(Connected);
    });
    connect(reply, &QNetworkReply::readyRead, this, &HttpClient::onReadyRead);
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpClient::onMetaData);
    connect(reply, &QNetworkReply::redirected, this, &HttpClient::onRedirected);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        touch();
        m_total = total;
        emit progress(received, total);
    });
    connect(reply, &QNetworkReply::finished, this, &HttpClient::onFinished);
    touch();
    if (m_deadlineMs > 0) m_deadline.start(m_deadlineMs);
    return true;
}

void HttpClient::touch()
{
    if (m_timeoutSeconds > 0) m_timer.start(m_timeoutSeconds * 1000);
}

void HttpClient::cancel()
{
    if (!m_reply) return;
    m_abort = AbortReason::Cancel;
    m_reply->abort();
    forget();
}

void HttpClient::onTimeout() { refuse(AbortReason::Timeout); }

void HttpClient::refuse(AbortReason reason)
{
    if (!m_reply) return;
    m_abort = reason;
    m_reply->abort();
    // A reply still looking up its host name may report its end only once the lookup returns; the
    // caller's wait ends now.
    if (m_reply) {
        forget();
        std::tie(m_responseCode, m_responseInfo) = translateError(QNetworkReply::OperationCanceledError, reason);
        if (reason == AbortReason::WriteFailed) m_responseInfo += QStringLiteral(": ") + m_writeError;
        emit stateChanged(Error);
    }
}

void HttpClient::forget()
{
    if (!m_reply) return;
    m_timer.stop();
    m_deadline.stop();
    m_reply->disconnect(this);
    m_reply->deleteLater();
    m_reply = nullptr;
    if (m_file.isOpen()) m_file.close();
}

void HttpClient::onAuthentication(QNetworkReply* reply, QAuthenticator* auth)
{
    // Offered once: wrong credentials end the request with the server's 401 rather than a loop. Only the
    // server the request was made for gets them.
    if (reply != m_reply || m_authTried || m_user.isEmpty() || originOf(reply->url()) != m_origin) return;
    m_authTried = true;
    auth->setUser(m_user);
    auth->setPassword(m_password);
}

void HttpClient::onRedirected(const QUrl& to)
{
    if (!m_reply) return;
    // Another host, another port, or https to http: the login in the address and the credentials were
    // meant for this server only.
    if (originOf(m_reply->url().resolved(to)) != m_origin) {
        refuse(AbortReason::Redirect);
        return;
    }
    emit m_reply->redirectAllowed();
}

void HttpClient::onMetaData()
{
    if (!m_reply) return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_announced = length.isValid() ? length.toLongLong() : -1;
    // Refused before a byte of it arrives.
    if (m_announced > m_maxBody) refuse(AbortReason::TooLarge);
}

void HttpClient::onReadyRead()
{
    if (!m_reply) return;
    touch();
    const QByteArray data = m_reply->readAll();
    const qint64 total = m_received + data.size();
    if (total > m_maxBody || (m_announced >= 0 && total > m_announced)) {
        refuse(AbortReason::TooLarge);
        return;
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
                return;
            }
            done += n;
        }
    } else {
        m_body += data;
    }
}

void HttpClient::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply) return;
    m_timer.stop();
    m_deadline.stop();
    if (m_abort == AbortReason::None) {
        onReadyRead();
        if (!m_reply) return; // the rest of the body was refused, and that was reported
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        m_status = status.toInt();
        QString text = QStringLiteral("HTTP/1.1 %1 %2\r\n")
                           .arg(m_status)
                           .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        m_headers = reply->rawHeaderPairs();
        for (const auto& h : std::as_const(m_headers))
            text += QString::fromLatin1(h.first) + QStringLiteral(": ") + QString::fromLatin1(h.second) + QStringLiteral("\r\n");
        m_headerText = text;
    }
    const QNetworkReply::NetworkError error = reply->error();
    const AbortReason abort = m_abort;
    if (m_file.isOpen()) m_file.close();
    m_reply = nullptr;
    reply->deleteLater();

    if (abort == AbortReason::Cancel) return;
    // An answer with an HTTP status is a completed transfer whatever the status: the callers read the
    // status from the header, as they did with the original control. A body cut short is an error.
    const bool httpStatusError = (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
                                 (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError) ||
                                 error == QNetworkReply::ProxyAuthenticationRequiredError; // a 407 of the server itself
    if (abort == AbortReason::None && (error == QNetworkReply::NoError || (status.isValid() && httpStatusError))) {
        emit stateChanged(Completed);
        return;
    }
    std::tie(m_responseCode, m_responseInfo) = translateError(error, abort);
    if (abort == AbortReason::WriteFailed) m_responseInfo += QStringLiteral(": ") + m_writeError;
    emit stateChanged(Error);
}

std::pair<int, QString> HttpClient::translateError(QNetworkReply::NetworkError error, AbortReason reason)
{
    switch (reason) {
    case AbortReason::Timeout: return {TimedOut, QStringLiteral("The operation timed out")};
    case AbortReason::Redirect: return {RedirectRefused, QStringLiteral("The server sent the request on to another server")};
    case AbortReason::TooLarge: return {BodyTooLarge, QStringLiteral("The server's answer is larger than allowed")};
    case AbortReason::WriteFailed: return {WriteFailed, QStringLiteral("The answer could not be written")};
    case AbortReason::None:
    case AbortReason::Cancel: break;
    }
    if (error == QNetworkReply::InsecureRedirectError)
        return {RedirectRefused, QStringLiteral("The server sent the request on to another server")};
    if (error == QNetworkReply::HostNotFoundError) return {NameNotResolved, QStringLiteral("The server name or address could not be resolved")};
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
    const QByteArray key = name.toLatin1();
    for (const auto& h : m_headers)
        if (h.first.compare(key, Qt::CaseInsensitive) == 0) return QString::fromLatin1(h.second);
    return {};
}

QByteArray HttpClient::getChunk(int maxBytes)
{
    if (maxBytes <= 0 || m_bodyPos >= m_body.size()) return {};
    const QByteArray chunk = m_body.mid(m_bodyPos, maxBytes);
    m_bodyPos += chunk.size();
    return chunk;
}

} // namespace platform
