/*
 * Wraps one libpq connection per DbSession and runs the suite's SQL through it. Parameterised
 * calls go through run(), which sends each parameter as UTF-8 text and leaves its type to the
 * server. Each PGresult is held by Result, so it is cleared on every path, including a throw.
 * exec, script and value throw std::runtime_error with the server's message and the statement;
 * error() returns the message and records the SQLSTATE instead.
 */
#include "dbsession.h"

#include <tests/support/testdatabase.h>

#include <libpq-fe.h>

#include <QByteArrayList>

#include <stdexcept>
#include <vector>

namespace kovar::test {

namespace {

// Owns one PGresult and clears it when the scope ends, so the throws below leak nothing.
struct Result
{
    PGresult *res = nullptr;
    ~Result() { PQclear(res); }
};

PGresult *run(PGconn *conn, const QString &sql, const QStringList &params)
{
    // storage holds the UTF-8 bytes until PQexecParams returns; values points into it, so storage
    // is filled completely first.
    QByteArrayList storage;
    std::vector<const char *> values;
    for (const QString &p : params) {
        storage.append(p.toUtf8());
    }
    for (qsizetype i = 0; i < params.size(); ++i)
        values.push_back(params.at(i).isNull() ? nullptr : storage.at(i).constData());
    return PQexecParams(conn, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0);
}

bool ok(PGresult *res)
{
    const ExecStatusType status = PQresultStatus(res);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

} // namespace

QString rolePassword()
{
    const QByteArray password = qgetenv("KOVAR_ROLE_PASSWORD");
    if (password.isEmpty())
        qFatal("KOVAR_ROLE_PASSWORD is not set: run the tests with ./kovar test");
    return QString::fromUtf8(password);
}

DbSession DbSession::login(const QString &user, bool enableRole)
{
    DbSession session(TestDatabase::instance().connect(user));
    if (enableRole)
        session.exec(QStringLiteral("select kovar.enable_role('KOVAR_USER', $1)"), {rolePassword()});
    return session;
}

DbSession DbSession::owner()
{
    PGconn *conn = PQconnectdb(TestDatabase::instance().adminConninfo().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the memory the message lives in.
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect as the owner: " + message);
    }
    return DbSession(conn);
}

DbSession::DbSession(DbSession &&other) noexcept
    : m_conn(other.m_conn)
{
    // Nulling the source keeps its destructor from closing the connection this session now owns.
    other.m_conn = nullptr;
}

DbSession::~DbSession()
{
    if (m_conn)
        PQfinish(m_conn);
}

void DbSession::exec(const QString &sql, const QStringList &params) const
{
    Result r{run(m_conn, sql, params)};
    if (!ok(r.res))
        throw std::runtime_error(std::string(PQresultErrorMessage(r.res)) + " in: " + sql.toStdString());
}

void DbSession::script(const QString &sql) const
{
    Result r{PQexec(m_conn, sql.toUtf8().constData())};
    if (!ok(r.res))
        throw std::runtime_error(std::string(PQresultErrorMessage(r.res)) + " in: " + sql.toStdString());
}

QVariant DbSession::value(const QString &sql, const QStringList &params) const
{
    Result r{run(m_conn, sql, params)};
    if (!ok(r.res))
        throw std::runtime_error(std::string(PQresultErrorMessage(r.res)) + " in: " + sql.toStdString());
    // Only cell (0,0) is read. No row or a null there gives an invalid QVariant; otherwise the
    // text is returned, e.g. "2" for count(*), which callers convert with toInt().
    if (PQntuples(r.res) == 0 || PQgetisnull(r.res, 0, 0))
        return {};
    return QString::fromUtf8(PQgetvalue(r.res, 0, 0));
}

QString DbSession::error(const QString &sql, const QStringList &params) const
{
    Result r{run(m_conn, sql, params)};
    if (ok(r.res)) {
        // Cleared on success, so lastSqlState() does not report an earlier failure after a
        // statement that worked.
        m_sqlState.clear();
        return {};
    }
    m_sqlState = QString::fromUtf8(PQresultErrorField(r.res, PG_DIAG_SQLSTATE));
    return QString::fromUtf8(PQresultErrorMessage(r.res));
}

} // namespace kovar::test
