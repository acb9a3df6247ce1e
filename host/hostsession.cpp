#include "hostsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <libpq-fe.h>

#include <stdexcept>
#include <vector>

namespace kovar::host {

namespace {

std::runtime_error failure(const QString &what)
{
    return std::runtime_error(what.toStdString());
}

} // namespace

QString HostSession::rolePassword()
{
    const QString fromEnvironment = qEnvironmentVariable("KOVAR_ROLE_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    const QString path = configHome + QStringLiteral("/kovar/role_password");
    const QFileInfo info(path);
    if (!info.exists())
        throw failure(QStringLiteral("the database role password is not configured: set KOVAR_ROLE_PASSWORD or create %1").arg(path));
    if (info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther))
        throw failure(QStringLiteral("%1 can be read by other users; allow its owner only (chmod 600)").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QString password = QString::fromUtf8(file.readAll());
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return password;
}

void HostSession::exec(const char *statement, const QStringList &values)
{
    std::vector<QByteArray> bytes;
    std::vector<const char *> pointers;
    bytes.reserve(values.size());
    for (const QString &value : values) {
        bytes.push_back(value.toUtf8());
        pointers.push_back(bytes.back().constData());
    }
    PGresult *result = PQexecParams(m_conn, statement, int(pointers.size()), nullptr, pointers.data(),
                                     nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw failure(message.isEmpty() ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : message);
}

void HostSession::prepare(int company)
{
    // The role call binds the role password: a failed call (a wrong password in the file) must
    // not write it into the server's log, whatever the server's own setting is.
    exec("set log_parameter_max_length_on_error = 0");
    exec("select kovar.enable_role('KOVAR_USER', $1)", {rolePassword()});
    exec("select kovar.set_nls_parameters()");
    exec("select kovar.pkg_kovar_set_empresa($1)", {QString::number(company)});
    // The server clock is read in the session's time zone; a workstation reads its own clock in
    // its own zone. Giving the session the workstation's zone makes both speak of the same wall
    // clock, as a server and its clients in one region do.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        try {
            exec("select set_config('TimeZone', $1, false)", {QString::fromUtf8(zone)});
        } catch (const std::exception &) {
            // A zone name the server does not know leaves the server's own zone in force.
        }
    }
}

QList<QPair<QString, QString>> HostSession::handOverParameters(const QString &language, int company) const
{
    // The module reconnects by itself from these only if it ever has to; the server is named
    // as a libpq connection string without any password.
    QStringList server;
    if (const char *host = PQhost(m_conn); host && *host)
        server << QStringLiteral("host=%1").arg(QString::fromUtf8(host));
    if (const char *port = PQport(m_conn); port && *port)
        server << QStringLiteral("port=%1").arg(QString::fromUtf8(port));
    server << QStringLiteral("dbname=%1").arg(QString::fromUtf8(PQdb(m_conn)));
    return {
        {QStringLiteral("LANGUAGE"), language},
        {QStringLiteral("SERVER NAME"), server.join(QLatin1Char(' '))},
        {QStringLiteral("USER NAME"), QString::fromUtf8(PQuser(m_conn))},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(company)},
    };
}

void HostSession::writeHandOver(const QList<QPair<QString, QString>> &parameters)
{
    exec("begin");
    try {
        int position = 0;
        for (const auto &[name, value] : parameters) {
            exec("insert into kovar.kovar_session (name, c_value, n_value) values ($1, $2, $3)",
                 {QStringLiteral("*BDE*") + name, value, QString::number(++position)});
        }
        exec("commit");
    } catch (...) {
        // Nothing half-written stays behind; the session goes on in autocommit.
        PQclear(PQexec(m_conn, "rollback"));
        throw;
    }
}

} // namespace kovar::host
