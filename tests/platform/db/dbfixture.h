#pragma once

#include <platform/db/database.h>

#include <QString>

#include <memory>

typedef struct pg_conn PGconn;

namespace kovar::test {

// A connection to this test program's database, opened with libpq as the host opens its own,
// and the "Data_Base" alias adopting it. Tests create their own tables as the superuser.
class DbFixture
{
public:
    DbFixture();
    ~DbFixture();

    kovar::db::Database &database() { return *m_database; }
    PGconn *conn() const { return m_conn; }
    // A second, independent session (another user at another desk); closed by the fixture.
    PGconn *otherSession();
    void exec(const QString &sql) const;
    QString scalar(const QString &sql) const;

private:
    PGconn *m_conn = nullptr;
    PGconn *m_other = nullptr;
    std::unique_ptr<kovar::db::Database> m_database;
};

} // namespace kovar::test
