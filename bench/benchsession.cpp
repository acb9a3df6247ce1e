/*
 * Thin helpers over libpq: connecting, preparing a user session, and running parameterised
 * statements whose failures become std::runtime_error. run() is the core, binding text parameters
 * and checking the status; exec() and scalar() wrap it and clear the result.
 */
#include "benchsession.h"

#include <session/rolepassword.h>

#include <libpq-fe.h>

#include <stdexcept>
#include <string>

namespace kovar::bench {

PGconn *BenchSession::connect(const QString &conninfo)
{
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    // PQconnectdb returns a handle even on failure, so it is finished here before throwing and the
    // caller never receives a broken connection.
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect: " + message);
    }
    return conn;
}

PGconn *BenchSession::connectAsUser(const QString &conninfo, int company)
{
    PGconn *conn = connect(conninfo);
    enableRole(conn);
    exec(conn, "select kovar.set_nls_parameters()");
    exec(conn, "select kovar.pkg_kovar_set_empresa($1::integer)", {QByteArray::number(company)});
    return conn;
}

void BenchSession::enableRole(PGconn *conn)
{
    exec(conn, "select kovar.enable_role('KOVAR_USER', $1)", {kovar::session::RolePassword::read().toUtf8()});
}

PGresult *BenchSession::checked(PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error(message);
    }
    return result;
}

PGresult *BenchSession::run(PGconn *conn, const QByteArray &sql, const std::vector<QByteArray> &values)
{
    std::vector<const char *> pointers;
    for (const QByteArray &v : values)
        pointers.push_back(v.isNull() ? nullptr : v.constData());
    PGresult *result = PQexecParams(conn, sql.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                                    nullptr, 0);
    try {
        return checked(result);
    } catch (const std::runtime_error &error) {
        // checked() has already cleared the result; the rethrown message adds the statement text.
        throw std::runtime_error(error.what() + (" in: " + sql.toStdString()));
    }
}

void BenchSession::exec(PGconn *conn, const QByteArray &sql, const std::vector<QByteArray> &values)
{
    PQclear(run(conn, sql, values));
}

QString BenchSession::scalar(PGconn *conn, const QByteArray &sql, const std::vector<QByteArray> &values)
{
    PGresult *result = run(conn, sql, values);
    // With no rows the result is a null QString.
    const QString value = PQntuples(result) ? QString::fromUtf8(PQgetvalue(result, 0, 0)) : QString();
    PQclear(result);
    return value;
}

} // namespace kovar::bench
