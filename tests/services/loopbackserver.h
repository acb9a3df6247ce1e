#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace kovar::test {

// A local HTTP server for one request at a time: it records the request (method, path, headers
// with lower-case names, body) and answers with the status and body it was given, with the raw
// bytes it was given (status line and headers included: what a broken or hostile server sends),
// or with nothing at all when told to stay silent. It closes the connection after each answer.
class LoopbackServer : public QObject
{
    Q_OBJECT

public:
    LoopbackServer();

    void answer(int status, const QByteArray &body, const QByteArray &contentType = "text/xml; charset=utf-8");
    void answerRaw(const QByteArray &response) { m_raw = response; }
    void staySilent() { m_silent = true; }
    QUrl url(const QString &path = QStringLiteral("/service")) const;

    int requests() const { return m_requests; }
    QByteArray method() const { return m_method; }
    QByteArray path() const { return m_path; }
    QByteArray header(const QByteArray &name) const { return m_headers.value(name.toLower()); }
    QByteArray body() const { return m_body; }

private:
    void readRequest(QTcpSocket *socket);

    QTcpServer m_server;
    int m_status = 200;
    QByteArray m_answer;
    QByteArray m_contentType;
    QByteArray m_raw;
    bool m_silent = false;
    int m_requests = 0;
    QByteArray m_method;
    QByteArray m_path;
    QHash<QByteArray, QByteArray> m_headers;
    QByteArray m_body;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

} // namespace kovar::test
