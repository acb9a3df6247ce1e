#pragma once

#include <QString>

namespace kovar::delayproxy {

// Where a proxy forwards its connections: a Unix socket (a private PostgreSQL cluster listens on
// one only) or a TCP host and port.
struct ProxyTarget
{
    QString unixSocketPath;
    QString host;
    quint16 port = 0;

    static ProxyTarget unixSocket(const QString &path) { return {path, QString(), 0}; }
    static ProxyTarget tcp(const QString &host, quint16 port) { return {QString(), host, port}; }
};

} // namespace kovar::delayproxy
