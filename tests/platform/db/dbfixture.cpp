/*
 * Opens a libpq superuser connection to this test program's database and has a kovar::db::Database
 * called "Data_Base" adopt it, as the host hands its own connection over; a second independent
 * session opens on first request. The destructor drops the Database before finishing the adopted
 * connection, then finishes the second session.
 */
#include "dbfixture.h"

#include <tests/support/testdatabase.h>

#include <libpq-fe.h>

#include <stdexcept>

namespace kovar::test {

namespace {

PGconn *openAdmin()
{
    const QString info = TestDatabase::instance().adminConninfo();
    PGconn *conn = PQconnectdb(info.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied first: the message belongs to the connection that PQfinish frees next.
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect: " + message);
    }
    return conn;
}

} // namespace

DbFixture::DbFixture()
    : m_conn(openAdmin())
    , m_database(std::make_unique<kovar::db::Database>(QStringLiteral("Data_Base")))
{
    m_database->adoptHandle(m_conn);
}

DbFixture::~DbFixture()
{
    m_database.reset();
    PQfinish(m_conn);
    if (m_other)
        PQfinish(m_other);
}

PGconn *DbFixture::otherSession()
{
    if (!m_other)
        m_other = openAdmin();
    return m_other;
}

void DbFixture::exec(const QString &sql) const
{
    kovar::test::exec(m_conn, sql);
}

QString DbFixture::scalar(const QString &sql) const
{
    return kovar::test::scalar(m_conn, sql);
}

} // namespace kovar::test
