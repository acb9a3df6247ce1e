/*
 * Builds a fresh ui_lines table on the admin connection, hands that connection to a Database named
 * Data_Base, and opens a cached-updates query over the table through a DataSource. The update
 * object's insert, modify and delete statements are only SQL comments.
 */
#include "uifixture.h"

#include <tests/support/testdatabase.h>

#include <libpq-fe.h>

#include <stdexcept>

namespace kovar::test {

UiFixture::UiFixture()
{
    const QString info = TestDatabase::instance().adminConninfo();
    m_conn = PQconnectdb(info.toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(m_conn));
    m_database = std::make_unique<kovar::db::Database>(QStringLiteral("Data_Base"));
    m_database->adoptHandle(m_conn);
    exec(QStringLiteral("drop table if exists ui_lines"));
    exec(QStringLiteral("create table ui_lines (codigo integer primary key, descricao varchar(20),"
                        " quantidade numeric(12,2), data timestamp(0), prioridade varchar(1), tipo integer,"
                        " observacao varchar(30))"));
    // The rows cover nulls, a comma and double quotes inside text, and dates both with and without
    // a time of day.
    exec(QStringLiteral("insert into ui_lines values"
                        " (1, 'parafuso', 10.5, '2024-03-01', '1', 1, null),"
                        " (2, 'porca, sextavada', 2, '2024-03-02 10:30:00', '0', 2, 'diz \"urgente\"'),"
                        " (3, 'arruela', null, null, '0', 1, null),"
                        " (4, 'rebite', 100, '2024-03-04', '1', 2, null)"));
    m_memoryOnly.modifySql() << QStringLiteral("/* kept in memory */");
    m_memoryOnly.insertSql() << QStringLiteral("/* kept in memory */");
    m_memoryOnly.deleteSql() << QStringLiteral("/* kept in memory */");
    m_source = std::make_unique<kovar::db::DataSource>();
    reopen();
}

// The source points at the query, and the query uses the database, so they are released in that
// order before the connection is closed.
UiFixture::~UiFixture()
{
    m_source.reset();
    m_query.reset();
    m_database.reset();
    PQfinish(m_conn);
}

void UiFixture::exec(const QString &sql) const
{
    kovar::test::exec(m_conn, sql);
}

// The new query is opened and handed to the source before the move releases the previous query, so
// the source never points at a deleted dataset.
void UiFixture::reopen()
{
    auto query = std::make_unique<kovar::db::Query>(QStringLiteral("Data_Base"));
    query->sql() << QStringLiteral("select codigo, descricao, quantidade, data, prioridade, tipo, observacao")
                 << QStringLiteral("from ui_lines order by codigo");
    query->setCachedUpdates(true);
    query->setUpdateObject(&m_memoryOnly);
    query->open();
    m_source->setDataSet(query.get());
    m_query = std::move(query);
}

} // namespace kovar::test
