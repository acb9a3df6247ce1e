#include "httptransport.h"

#include "soaperror.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace kovar::soap {

HttpTransport::HttpTransport(Endpoint endpoint)
    : m_endpoint(std::move(endpoint))
    , m_manager(new QNetworkAccessManager)
{
    // Credentials come from the endpoint's own fields, never from the address.
    if (!m_endpoint.address.userName().isEmpty() || !m_endpoint.address.password().isEmpty()) {
        if (m_endpoint.userName.isEmpty()) {
            m_endpoint.userName = m_endpoint.address.userName();
            m_endpoint.password = m_endpoint.address.password();
        }
        m_endpoint.address.setUserInfo(QString());
    }
}

HttpTransport::~HttpTransport()
{
    delete m_manager;
}

QString HttpTransport::displayAddress() const
{
    return m_endpoint.address.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

namespace {

bool isLoopback(const QUrl &address)
{
    const QString host = address.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

} // namespace

HttpTransport::Reply HttpTransport::post(const QByteArray &body, const QString &contentType, const QString &soapAction)
{
    return post(body, contentType, soapAction, callDeadline(m_endpoint));
}

HttpTransport::Reply HttpTransport::post(const QByteArray &body, const QString &contentType, const QString &soapAction,
                                         QDeadlineTimer deadline)
{
    const QUrl &address = m_endpoint.address;
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || address.host().isEmpty())
        throw SoapError(QStringLiteral("\"%1\" is not an HTTP or HTTPS address").arg(displayAddress()));
    if (!m_endpoint.userName.isEmpty() && scheme != QLatin1String("https") && !isLoopback(address))
        throw SoapError(QStringLiteral("Credentials are sent only over HTTPS; %1 is not").arg(displayAddress()));

    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setRawHeader("SOAPAction", '"' + soapAction.toUtf8() + '"');
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(m_endpoint.timeout.count()));
    if (!m_endpoint.userName.isEmpty()) {
        const QByteArray token = (m_endpoint.userName + QLatin1Char(':') + m_endpoint.password).toUtf8().toBase64();
        request.setRawHeader("Authorization", "Basic " + token);
    }

    QNetworkReply *reply = m_manager->post(request, body);
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        if (received > m_endpoint.maxResponseBytes || total > m_endpoint.maxResponseBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // The transfer time-out covers a silent server; this one also a server that trickles.
    QTimer overall;
    overall.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&overall, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    if (!deadline.isForever())
        overall.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    if (tooLarge)
        throw SoapError(QStringLiteral("The answer of %1 is larger than the %2 bytes accepted")
                            .arg(displayAddress())
                            .arg(m_endpoint.maxResponseBytes));
    if (timedOut || reply->error() == QNetworkReply::TimeoutError || reply->error() == QNetworkReply::OperationCanceledError)
        throw SoapError(QStringLiteral("%1 did not answer within %2 ms").arg(displayAddress()).arg(m_endpoint.timeout.count()));
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->rawHeader("Content-Type");
    // Qt reports a compressed body it cannot inflate, and one that inflates far beyond its size (a
    // decompression bomb), as unknown content (which it also uses for some 4xx statuses): say that,
    // not "malformed XML" about what is left of it.
    if (reply->error() == QNetworkReply::UnknownContentError && result.status > 0 && result.status < 400)
        throw SoapError(QStringLiteral("The answer of %1 could not be decompressed: %2").arg(displayAddress(), reply->errorString()));
    if (result.status == 0)
        throw SoapError(QStringLiteral("Cannot reach %1: %2").arg(displayAddress(), reply->errorString()));
    // A server that hangs up after its status line leaves a cut answer: say so, rather than let
    // the envelope reader report the cut as malformed XML (or, worse, read a cut that happens
    // to be well formed).
    if (reply->error() == QNetworkReply::RemoteHostClosedError || reply->error() == QNetworkReply::ProtocolFailure
        || reply->error() == QNetworkReply::UnknownNetworkError)
        throw SoapError(QStringLiteral("%1 closed the connection before its answer was complete: %2")
                            .arg(displayAddress(), reply->errorString()));
    result.body = reply->readAll();
    // Qt hands over what arrived before the server hung up, without an error: the length it
    // announced tells a cut answer from a whole one.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && result.body.size() < announced.toLongLong())
        throw SoapError(QStringLiteral("%1 closed the connection before its answer was complete (%2 of %3 bytes)")
                            .arg(displayAddress())
                            .arg(result.body.size())
                            .arg(announced.toLongLong()));
    if (result.body.size() > m_endpoint.maxResponseBytes)
        throw SoapError(QStringLiteral("The answer of %1 is larger than the %2 bytes accepted")
                            .arg(displayAddress())
                            .arg(m_endpoint.maxResponseBytes));
    if (result.status >= 300 && result.status < 400)
        throw SoapError(QStringLiteral("%1 redirects the request (HTTP %2); the client does not follow redirects")
                            .arg(displayAddress())
                            .arg(result.status));
    return result;
}

} // namespace kovar::soap
