/*
 * Opens libpq sessions for tests. HostConnection connects with the test database's conninfo,
 * enables the suite role and runs the session setup calls in order. AdminConnection only connects
 * with the admin conninfo. Both finish their connection in the destructor and pass exec and scalar
 * to the shared helpers.
 */
#include "hostconnection.h"

#include <tests/support/testdatabase.h>

#include <QTimeZone>

#include <libpq-fe.h>

#include <stdexcept>

namespace kovar::test {

namespace {

// Doubles every single quote and wraps the text in quotes, so it's becomes 'it''s'.
QString literal(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

PGconn *openAs(const QString &conninfo)
{
    // PQconnectdb returns a connection object even when it fails, so the object is finished before
    // throwing to keep the error message and release it.
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect: " + message);
    }
    return conn;
}

} // namespace

HostConnection::HostConnection(int company)
{
    m_conn = openAs(TestDatabase::instance().conninfo());
    const QString password = qEnvironmentVariable("KOVAR_ROLE_PASSWORD");
    // An empty or unset variable stops construction before the role is enabled.
    if (password.isEmpty())
        throw std::runtime_error("KOVAR_ROLE_PASSWORD is not set: run the tests with ./kovar test");
    const QString error = enableSuiteRole(m_conn);
    if (!error.isEmpty())
        throw std::runtime_error("cannot enable the suite role: " + error.toStdString());
    // Runs the NLS setup first, then selects the company, then aligns the server time zone with
    // this process's system zone.
    exec(QStringLiteral("select kovar.set_nls_parameters()"));
    exec(QStringLiteral("select kovar.pkg_kovar_set_empresa(%1)").arg(company));
    exec(QStringLiteral("select set_config('TimeZone', %1, false)")
             .arg(literal(QString::fromUtf8(QTimeZone::systemTimeZoneId()))));
}

HostConnection::~HostConnection()
{
    PQfinish(m_conn);
}

bool HostConnection::isOpen() const
{
    // PQstatus reports only the last known state, so a "select 1" round trip confirms the server
    // still answers.
    if (PQstatus(m_conn) != CONNECTION_OK)
        return false;
    PGresult *res = PQexec(m_conn, "select 1");
    const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK;
    PQclear(res);
    return ok;
}

void HostConnection::exec(const QString &sql) const
{
    kovar::test::exec(m_conn, sql);
}

QString HostConnection::scalar(const QString &sql) const
{
    return kovar::test::scalar(m_conn, sql);
}

void HostConnection::addHandOver(const QString &name, const QString &value, double position) const
{
    // The name gets the "*BDE*" prefix and is quoted through literal, and the position is written
    // with QString::number.
    exec(QStringLiteral("insert into kovar.kovar_session (name, c_value, n_value) values (%1, %2, %3)")
             .arg(literal(QStringLiteral("*BDE*") + name), literal(value), QString::number(position)));
}

AdminConnection::AdminConnection()
{
    m_conn = openAs(TestDatabase::instance().adminConninfo());
}

AdminConnection::~AdminConnection()
{
    PQfinish(m_conn);
}

void AdminConnection::exec(const QString &sql) const
{
    kovar::test::exec(m_conn, sql);
}

QString AdminConnection::scalar(const QString &sql) const
{
    return kovar::test::scalar(m_conn, sql);
}

} // namespace kovar::test
