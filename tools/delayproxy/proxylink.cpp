/*
 * Joins one accepted client socket to a new connection to the target through two DelayedPipe
 * objects, adding bytes and round trips to the shared ProxyCounters. open connects synchronously
 * and aborts the client when the target cannot be reached; the constructor takes ownership of both
 * sockets. Each direction ends when its source disconnects and its pipe drains; m_open counts the
 * two directions down, and the link deletes itself when both have ended.
 */
#include "proxylink.h"

#include "delayedpipe.h"
#include "proxycounters.h"

#include <QLocalSocket>
#include <QTcpSocket>

namespace kovar::delayproxy {

namespace {

// waitForConnected blocks the proxy's thread for up to 10 s, so delayed chunks of other links wait
// meanwhile.
constexpr int ConnectMilliseconds = 10000;

void endDevice(QIODevice *device)
{
    // QLocalSocket is not a QAbstractSocket, so the two kinds are ended through their own calls.
    if (auto *local = qobject_cast<QLocalSocket *>(device))
        local->disconnectFromServer();
    else if (auto *tcp = qobject_cast<QAbstractSocket *>(device))
        tcp->disconnectFromHost();
}

// A connection to the target, or null when it cannot be reached.
QIODevice *connectTo(const ProxyTarget &target, QObject *parent)
{
    // A non-empty socket path selects the Unix socket; otherwise host and port are used.
    if (!target.unixSocketPath.isEmpty()) {
        auto *socket = new QLocalSocket(parent);
        socket->connectToServer(target.unixSocketPath);
        if (socket->waitForConnected(ConnectMilliseconds))
            return socket;
        delete socket;
        return nullptr;
    }
    auto *socket = new QTcpSocket(parent);
    socket->connectToHost(target.host, target.port);
    if (socket->waitForConnected(ConnectMilliseconds))
        return socket;
    delete socket;
    return nullptr;
}

} // namespace

bool ProxyLink::open(QTcpSocket *client, const ProxyTarget &target, std::chrono::milliseconds delay,
                     ProxyCounters &counters, QObject *parent)
{
    // Created without a parent; the constructor reparents it to the link.
    QIODevice *server = connectTo(target, nullptr);
    if (!server) {
        // abort drops the client at once; deleteLater frees it from the event loop.
        client->abort();
        client->deleteLater();
        return false;
    }
    // The parent owns the new link, and endOne schedules its deletion.
    new ProxyLink(client, server, delay, counters, parent);
    return true;
}

ProxyLink::ProxyLink(QTcpSocket *client, QIODevice *server, std::chrono::milliseconds delay,
                     ProxyCounters &counters, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_server(server)
    , m_counters(counters)
{
    // Both sockets now belong to the link and are destroyed with it.
    m_client->setParent(this);
    m_server->setParent(this);
    ++m_counters.connections;
    // A round trip is counted when the client sends after the server has spoken. m_serverSpokeLast
    // starts true, so the first chunk counts. Query, reply, query gives 2; client chunks in a row
    // count once.
    auto *toServer = new DelayedPipe(m_client, m_server, delay, [this](qint64 bytes) {
        if (m_serverSpokeLast)
            ++m_counters.roundTrips;
        m_serverSpokeLast = false;
        m_counters.bytesToServer += bytes;
    }, this);
    auto *toClient = new DelayedPipe(m_server, m_client, delay, [this](qint64 bytes) {
        m_serverSpokeLast = true;
        m_counters.bytesToClient += bytes;
    }, this);
    // The client's disconnect ends the way to the server; after the held bytes are written, the
    // server connection is closed.
    connect(m_client, &QTcpSocket::disconnected, toServer, &DelayedPipe::finish);
    connect(toServer, &DelayedPipe::drained, this, [this] {
        endDevice(m_server);
        endOne();
    });
    // QLocalSocket and QTcpSocket each declare their own disconnected signal. connectTo creates
    // only these two types, so the static_cast holds.
    if (auto *local = qobject_cast<QLocalSocket *>(m_server))
        connect(local, &QLocalSocket::disconnected, toClient, &DelayedPipe::finish);
    else
        connect(static_cast<QTcpSocket *>(m_server), &QTcpSocket::disconnected, toClient, &DelayedPipe::finish);
    connect(toClient, &DelayedPipe::drained, this, [this] {
        m_client->disconnectFromHost();
        endOne();
    });
}

// m_open starts at 2: the first drained leaves 1, the second reaches 0. deleteLater is used
// because this runs inside a signal from one of the link's own child pipes.
void ProxyLink::endOne()
{
    if (--m_open == 0)
        deleteLater();
}

} // namespace kovar::delayproxy
