/*
 * Gives each test program its own database, copied from a template on a server named by
 * environment variables, plus small libpq helpers that run statements. TestDatabase is a
 * function-local singleton: construction derives a name from the program and pid and creates the
 * database, and destruction drops it. conninfo and adminConninfo rewrite the server conninfo to
 * reach that database, and connect hands the caller an open PGconn.
 */
#include "testdatabase.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace kovar::test {

namespace {

// Closes the connection when the owning pointer goes out of scope, including after a failed
// connect.
struct ConnCloser { void operator()(PGconn *c) const { PQfinish(c); } };
using ConnPtr = std::unique_ptr<PGconn, ConnCloser>;

QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// Throws with the server's reason; the failed connection is still closed by the pointer.
ConnPtr open(const QString &conninfo)
{
    ConnPtr conn(PQconnectdb(conninfo.toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot connect (" + conninfo.toStdString() + "): " + PQerrorMessage(conn.get()));
    return conn;
}

QString quoteIdent(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

void exec(PGconn *conn, const QString &sql)
{
    PGresult *res = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(res);
    // The message is copied before PQclear, because it lives inside the result.
    const std::string message = PQresultErrorMessage(res);
    PQclear(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(message + " in: " + sql.toStdString());
}

// Returns an empty string when there are no rows or the first value is NULL.
QString scalar(PGconn *conn, const QString &sql)
{
    PGresult *res = PQexec(conn, sql.toUtf8().constData());
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        const std::string message = PQresultErrorMessage(res);
        PQclear(res);
        throw std::runtime_error(message + " in: " + sql.toStdString());
    }
    QString value;
    if (PQntuples(res) > 0 && !PQgetisnull(res, 0, 0))
        value = QString::fromUtf8(PQgetvalue(res, 0, 0));
    PQclear(res);
    return value;
}

// Returns an empty string on success, or else the server's error text.
QString enableSuiteRole(PGconn *conn)
{
    // Bound, so that the password never becomes statement text (which the server shows to other
    // sessions and may log).
    const QByteArray password = qgetenv("KOVAR_ROLE_PASSWORD");
    const char *values[] = {password.constData()};
    PGresult *res = PQexecParams(conn, "select kovar.enable_role('KOVAR_USER', $1)", 1, nullptr, values, nullptr,
                                 nullptr, 0);
    const QString error = PQresultStatus(res) == PGRES_TUPLES_OK ? QString()
                                                                  : QString::fromUtf8(PQresultErrorMessage(res));
    PQclear(res);
    return error;
}

TestDatabase &TestDatabase::instance()
{
    // Created on first use and destroyed, with its database dropped, at program exit.
    static TestDatabase database;
    return database;
}

TestDatabase::TestDatabase()
    : m_server(env("KOVAR_TEST_CONNINFO"))
    , m_template(env("KOVAR_TEST_TEMPLATE"))
{
    if (m_server.isEmpty() || m_template.isEmpty())
        qFatal("KOVAR_TEST_CONNINFO / KOVAR_TEST_TEMPLATE are not set: run the tests with ./kovar test");
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toLower();
    // For program tst_TF_Erro with pid 4242, the name is t_tst_tf_erro_4242.
    m_name = QStringLiteral("t_%1_%2").arg(program).arg(QCoreApplication::applicationPid());
    create();
}

TestDatabase::~TestDatabase()
{
    try {
        drop();
    } catch (...) {
        // The throwaway cluster goes away after the run anyway.
    }
}

void TestDatabase::create()
{
    ConnPtr admin = open(m_server);
    // WITH (FORCE) ends other sessions on the database, so a leftover of the same name cannot
    // block the drop.
    exec(admin.get(), QStringLiteral("drop database if exists %1 with (force)").arg(quoteIdent(m_name)));
    exec(admin.get(), QStringLiteral("create database %1 template %2").arg(quoteIdent(m_name), quoteIdent(m_template)));
}

void TestDatabase::drop()
{
    ConnPtr admin = open(m_server);
    exec(admin.get(), QStringLiteral("drop database if exists %1 with (force)").arg(quoteIdent(m_name)));
}

// create drops first, so this starts from a fresh copy of the template.
void TestDatabase::recreate()
{
    create();
}

QString TestDatabase::appUser() const
{
    const QString user = env("KOVAR_TEST_APP_USER");
    return user.isEmpty() ? QStringLiteral("joao") : user;
}

QString TestDatabase::conninfo(const QString &user) const
{
    // The server conninfo names the maintenance database and the superuser; swap both.
    QString info = m_server;
    // Only a literal "dbname=postgres" is swapped; any other spelling passes through unchanged.
    info.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + m_name);
    const QString login = user.isEmpty() ? appUser() : user;
    const qsizetype at = info.indexOf(QStringLiteral("user="));
    if (at >= 0) {
        // The user value ends at the next space. "host=h user=postgres dbname=postgres" with login
        // joao becomes "host=h user=joao dbname=t_x_1".
        qsizetype end = info.indexOf(QLatin1Char(' '), at);
        if (end < 0)
            end = info.size();
        info.replace(at, end - at, QStringLiteral("user=") + login);
    } else {
        info += QStringLiteral(" user=") + login;
    }
    return info;
}

QString TestDatabase::adminConninfo() const
{
    QString info = m_server;
    info.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + m_name);
    return info;
}

PGconn *TestDatabase::connect(const QString &user) const
{
    // The caller owns the returned connection and must PQfinish it.
    return open(conninfo(user)).release();
}

} // namespace kovar::test
