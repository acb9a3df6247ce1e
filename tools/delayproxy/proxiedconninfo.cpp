/*
 * Reads libpq connection strings with libpq's own parser. targetOf works out where the server
 * listens; through rewrites the string to go through the loopback proxy. Only keywords the string
 * sets explicitly are returned, without libpq's defaults, so a missing host falls back to the
 * socket directory chosen here.
 */
#include "proxiedconninfo.h"

#include <QDir>
#include <QMap>
#include <QStringList>

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace kovar::delayproxy {

namespace {

struct OptionsFree
{
    // Lets unique_ptr release the option array with PQconninfoFree on every exit, the throw
    // included.
    void operator()(PQconninfoOption *options) const { PQconninfoFree(options); }
};

// The keywords the string sets, in libpq's order.
QList<QPair<QString, QString>> keywords(const QString &conninfo)
{
    char *error = nullptr;
    std::unique_ptr<PQconninfoOption, OptionsFree> options(PQconninfoParse(conninfo.toUtf8().constData(), &error));
    if (!options) {
        // A null array with no message means libpq could not allocate.
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        throw std::runtime_error(("unreadable connection string: " + reason).toStdString());
    }
    QList<QPair<QString, QString>> set;
    // The array ends at an entry with a null keyword; a null val marks a keyword the string did
    // not set.
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o) {
        if (o->val)
            set.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    }
    return set;
}

QString quoted(QString value)
{
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again: it's becomes 'it\'s', and a\b becomes 'a\\b'.
    value.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

ProxyTarget ProxiedConninfo::targetOf(const QString &conninfo)
{
    QString host;
    QString port = QStringLiteral("5432");
    for (const auto &[key, value] : keywords(conninfo)) {
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value;
    }
    // Examples: "dbname=x" gives /var/run/postgresql/.s.PGSQL.5432; "host=/tmp port=5433" gives
    // /tmp/.s.PGSQL.5433; "host=db1 port=6000" gives TCP db1:6000. A port that is not a number
    // becomes 0.
    if (host.isEmpty())
        host = QStringLiteral("/var/run/postgresql");
    if (host.startsWith(QLatin1Char('/')))
        return ProxyTarget::unixSocket(QDir(host).filePath(QStringLiteral(".s.PGSQL.") + port));
    return ProxyTarget::tcp(host, port.toUShort());
}

QString ProxiedConninfo::through(const QString &conninfo, quint16 proxyPort)
{
    // These are dropped from the original. The proxy gives its own address, and hostaddr would
    // otherwise send libpq to the original server's address.
    static const QStringList replaced{QStringLiteral("host"), QStringLiteral("hostaddr"), QStringLiteral("port"),
                                      QStringLiteral("sslmode"), QStringLiteral("gssencmode")};
    QStringList parts{QStringLiteral("host=127.0.0.1"), QStringLiteral("port=%1").arg(proxyPort),
                      QStringLiteral("sslmode=disable"), QStringLiteral("gssencmode=disable")};
    for (const auto &[key, value] : keywords(conninfo)) {
        if (!replaced.contains(key))
            parts << key + QLatin1Char('=') + quoted(value);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace kovar::delayproxy
