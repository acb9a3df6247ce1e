#pragma once

#include "proxytarget.h"

#include <QString>

namespace kovar::delayproxy {

// libpq connection strings and a delaying proxy: where the server of a string listens (its Unix
// socket, or its TCP host and port), and the same string sent through a proxy on the loopback.
class ProxiedConninfo
{
public:
    // Throws std::runtime_error for a string libpq cannot read.
    static ProxyTarget targetOf(const QString &conninfo);
    // `conninfo` with the proxy's address in place of its host and port; without TLS and GSS,
    // whose handshakes a proxy to a Unix socket would only refuse.
    static QString through(const QString &conninfo, quint16 proxyPort);
};

} // namespace kovar::delayproxy
