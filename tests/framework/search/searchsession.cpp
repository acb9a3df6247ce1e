/*
 * Opens a superuser connection to the test database and runs the fixture SQL on it. A Database
 * named Data_Base then adopts that same handle, so the fixture rows and the code under test share
 * one connection.
 */
#include "searchsession.h"

#include <platform/db/database.h>
#include <tests/support/testdatabase.h>

#include <libpq-fe.h>

#include <stdexcept>

namespace kovar::framework::test {

SearchSession::SearchSession(const QString &fixtureSql)
{
    const auto &testDb = kovar::test::TestDatabase::instance();
    m_admin = PQconnectdb(testDb.adminConninfo().toUtf8().constData());
    if (PQstatus(m_admin) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(m_admin);
        PQfinish(m_admin);
        throw std::runtime_error("cannot connect to the test database: " + message);
    }
    kovar::test::exec(m_admin, fixtureSql);
    m_database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    m_database->adoptHandle(m_admin);
}

SearchSession::~SearchSession()
{
    // The Database is released before the handle it adopted is closed.
    m_database.reset();
    PQfinish(m_admin);
}

int SearchSession::rowCount(const QString &table) const
{
    // The table name is appended to the SQL text as given, so it may carry a schema prefix.
    return kovar::test::scalar(m_admin, QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace kovar::framework::test
