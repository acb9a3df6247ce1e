#pragma once

#include "endpoint.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

class QNetworkAccessManager;

namespace kovar::soap {

// Posts one SOAP request over HTTP(S) and waits for the answer (the module's work is synchronous
// on the user-interface thread; a local event loop keeps the window alive meanwhile). Refuses a
// response larger than the endpoint's limit while it is still arriving, does not follow
// redirects (they would carry the credentials elsewhere), and sends credentials only over HTTPS
// or to this machine.
class HttpTransport
{
public:
    struct Reply
    {
        int status = 0;
        QByteArray contentType; // as the server sent it, empty when it sent none
        QByteArray body;
    };

    explicit HttpTransport(Endpoint endpoint);
    ~HttpTransport();

    // Throws SoapError for a transport failure, a time-out, a body over the limit or one that
    // cannot be decompressed. A reply with an HTTP error status is returned: the caller reads the
    // SOAP fault it may carry. The whole exchange ends by `deadline` (by default twice the
    // endpoint's time-out: the transfer time-out covers a silent server, this a server that
    // trickles).
    Reply post(const QByteArray &body, const QString &contentType, const QString &soapAction,
               QDeadlineTimer deadline);
    Reply post(const QByteArray &body, const QString &contentType, const QString &soapAction);

    // The bound of one whole call of `endpoint`: sending, waiting, receiving and reading the answer.
    static QDeadlineTimer callDeadline(const Endpoint &endpoint) { return QDeadlineTimer(endpoint.timeout * 2); }

    // The address as messages show it: without user information.
    QString displayAddress() const;

private:
    Endpoint m_endpoint;
    QNetworkAccessManager *m_manager;
};

} // namespace kovar::soap
