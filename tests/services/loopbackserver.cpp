/*
 * Runs the loopback HTTP server: each accepted socket is parented to the server and feeds
 * readRequest, which gathers that socket's bytes in m_pending until the headers and the announced
 * body are complete. It then records the request and answers as last configured: silent, raw
 * bytes, or a built response.
 */
#include "loopbackserver.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace kovar::test {

LoopbackServer::LoopbackServer()
{
    // Port 0 lets the system pick a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        }
    });
}

void LoopbackServer::answer(int status, const QByteArray &body, const QByteArray &contentType)
{
    m_status = status;
    // Clearing the raw reply lets a later answer() take effect after answerRaw().
    m_raw.clear();
    m_answer = body;
    m_contentType = contentType;
}

QUrl LoopbackServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LoopbackServer::readRequest(QTcpSocket *socket)
{
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing Content-Length reads as 0, so the request completes at the blank line.
    const qsizetype length = headers.value("content-length").toLongLong();
    // Example: headerEnd 100, buffer 110, length 10 gives 6 body bytes, so it waits.
    if (buffer.size() - headerEnd - 4 < length)
        return;
    const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
    m_method = requestLine.value(0);
    m_path = requestLine.value(1);
    m_headers = headers;
    m_body = buffer.mid(headerEnd + 4, length);
    m_pending.remove(socket);
    ++m_requests;
    // A silent server still records and counts the request but writes nothing.
    if (m_silent)
        return;
    if (!m_raw.isEmpty()) {
        socket->write(m_raw);
        socket->disconnectFromHost();
        return;
    }
    // Any status other than 200 gets the reason phrase "Error".
    QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) + (m_status == 200 ? " OK" : " Error") + "\r\n";
    response += "Content-Type: " + m_contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(m_answer.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(response);
    socket->write(m_answer);
    socket->disconnectFromHost();
}

} // namespace kovar::test
