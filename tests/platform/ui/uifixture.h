#pragma once

#include <platform/db/database.h>
#include <platform/db/datasource.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>

#include <QString>

#include <memory>

typedef struct pg_conn PGconn;

namespace kovar::test {

// This test program's database behind the "Data_Base" alias, with a small table of purchase
// lines (code, text, quantity, date, flag, type) and a dataset over it whose changes stay in
// memory, shown through a data source.
class UiFixture
{
public:
    UiFixture();
    ~UiFixture();

    void exec(const QString &sql) const;
    // Opens a fresh dataset over the lines, ordered by code.
    void reopen();

    kovar::db::Query &query() { return *m_query; }
    kovar::db::DataSource &source() { return *m_source; }

private:
    PGconn *m_conn = nullptr;
    std::unique_ptr<kovar::db::Database> m_database;
    kovar::db::UpdateSql m_memoryOnly;
    std::unique_ptr<kovar::db::Query> m_query;
    std::unique_ptr<kovar::db::DataSource> m_source;
};

} // namespace kovar::test
