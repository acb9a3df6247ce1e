/*
 * Runs a QTcpServer on a QThread of its own, listening on a loopback port the system picks. Each
 * accepted client goes to ProxyLink with the shared counters and the server as parent. Setup and
 * teardown run as blocking queued calls, so the constructing thread waits for the proxy thread.
 * The counters are atomics and may be read from any thread.
 */
#include "delayingproxy.h"

#include "proxylink.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <stdexcept>

namespace kovar::delayproxy {

DelayingProxy::DelayingProxy(const ProxyTarget &target, std::chrono::milliseconds delay)
    : m_target(target)
    , m_delay(delay)
{
    m_thread.setObjectName(QStringLiteral("DelayingProxy"));
    // The thread must be running first: a blocking queued call needs its event loop and would
    // never return otherwise.
    m_thread.start();
    QString failure;
    // The server and every connection live on the proxy's thread.
    m_server = new QTcpServer;
    // Created without a parent, since Qt moves only parentless objects to another thread.
    m_server->moveToThread(&m_thread);
    // Blocking, so `failure` and m_port are set before the check below. Capturing `failure` by
    // reference is sound because this thread waits.
    QMetaObject::invokeMethod(
        m_server,
        [this, &failure] {
            // Port 0 lets the system choose a free port, read back with serverPort.
            if (!m_server->listen(QHostAddress::LocalHost, 0)) {
                failure = m_server->errorString();
                return;
            }
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { accept(); });
        },
        Qt::BlockingQueuedConnection);
    if (!failure.isEmpty()) {
        // A constructor that throws gets no destructor call, so the thread is stopped here.
        stop();
        throw std::runtime_error(("the delaying proxy cannot listen: " + failure).toStdString());
    }
}

DelayingProxy::~DelayingProxy()
{
    stop();
}

void DelayingProxy::stop()
{
    if (m_server) {
        // The server's connections are its children: they end with it, on their thread.
        QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_server = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
}

void DelayingProxy::accept()
{
    // One newConnection signal can stand for several pending clients, so the loop takes them all.
    while (QTcpSocket *client = m_server->nextPendingConnection())
        ProxyLink::open(client, m_target, m_delay, m_counters, m_server);
}

void DelayingProxy::resetCounts()
{
    m_counters.connections = 0;
    m_counters.roundTrips = 0;
    m_counters.bytesToServer = 0;
    m_counters.bytesToClient = 0;
}

} // namespace kovar::delayproxy
