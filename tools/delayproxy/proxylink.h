#pragma once

#include "proxytarget.h"

#include <QObject>

#include <chrono>

class QIODevice;
class QTcpSocket;

namespace kovar::delayproxy {

class DelayedPipe;
struct ProxyCounters;

// One proxied connection: the accepted client socket, a connection of its own to the target, and
// a delayed pipe each way. It deletes itself once both directions have ended.
class ProxyLink : public QObject
{
    Q_OBJECT

public:
    // False (and the client is closed) when the target cannot be reached.
    static bool open(QTcpSocket *client, const ProxyTarget &target, std::chrono::milliseconds delay,
                     ProxyCounters &counters, QObject *parent);

private:
    ProxyLink(QTcpSocket *client, QIODevice *server, std::chrono::milliseconds delay, ProxyCounters &counters,
              QObject *parent);
    void endOne();

    QTcpSocket *m_client;
    QIODevice *m_server;
    ProxyCounters &m_counters;
    bool m_serverSpokeLast = true;
    int m_open = 2;
};

} // namespace kovar::delayproxy
