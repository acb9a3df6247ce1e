#pragma once

#include <QString>

#include <memory>

typedef struct pg_conn PGconn;

namespace kovar::db {
class Database;
}

namespace kovar::framework::test {

// The session the search and filter dialog tests run in: a connection to this program's test
// database, a fixture of rows made on it, and the module's "Data_Base" connection adopting it.
class SearchSession
{
public:
    explicit SearchSession(const QString &fixtureSql);
    ~SearchSession();

    PGconn *admin() const { return m_admin; }
    int rowCount(const QString &table) const;

private:
    PGconn *m_admin = nullptr;
    std::unique_ptr<db::Database> m_database;
};

} // namespace kovar::framework::test
