#pragma once

#include "proxycounters.h"
#include "proxytarget.h"

#include <QThread>

#include <chrono>

class QTcpServer;

namespace kovar::delayproxy {

// A TCP proxy on the loopback that holds back every chunk it forwards, each way, for a fixed
// delay: a server on this machine looks as far away as a branch's workstation sees the site's
// server. For tests (a slow server must never hang a screen) and benchmarks (the round trips a
// screen costs). It listens on 127.0.0.1 on a port of its own and forwards each connection to
// the target; it runs on a thread of its own, so it keeps forwarding while the thread that made
// it waits for a child process or runs a statement.
class DelayingProxy
{
public:
    // Listens at once; throws std::runtime_error when it cannot.
    DelayingProxy(const ProxyTarget &target, std::chrono::milliseconds delay);
    ~DelayingProxy();
    DelayingProxy(const DelayingProxy &) = delete;
    DelayingProxy &operator=(const DelayingProxy &) = delete;

    quint16 port() const { return m_port; }
    std::chrono::milliseconds delay() const { return m_delay; }

    int connections() const { return m_counters.connections; }
    qint64 roundTrips() const { return m_counters.roundTrips; }
    qint64 bytesToServer() const { return m_counters.bytesToServer; }
    qint64 bytesToClient() const { return m_counters.bytesToClient; }
    // Starts counting again (connections, round trips and bytes), for a measurement of one step.
    void resetCounts();

private:
    void accept();
    void stop();

    ProxyTarget m_target;
    std::chrono::milliseconds m_delay;
    ProxyCounters m_counters;
    QThread m_thread;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
};

} // namespace kovar::delayproxy
