#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

typedef struct pg_conn PGconn;

namespace kovar::purchasing::test {

// Runs a statement with named parameters straight over libpq: the names become $n and every value
// is sent as text of unknown type, so the server reads it as the statement declares. Rows come
// back as column name -> text (a null value is a null QVariant).
class StatementRunner
{
public:
    explicit StatementRunner(PGconn *conn) : m_conn(conn) {}

    using Row = QMap<QString, QVariant>;

    QList<Row> run(const QStringList &sql, const QMap<QString, QVariant> &params);
    QStringList lastColumns() const { return m_columns; }

private:
    PGconn *m_conn;
    QStringList m_columns;
};

} // namespace kovar::purchasing::test
