/*
 * Runs one SQL statement through libpq's PQexecParams and returns its rows as maps from column
 * name to value. The statement is parsed first, and each of its named parameters is looked up in
 * the caller's map. The UTF-8 texts are kept in one vector and libpq is given a parallel vector of
 * pointers into them. Column names of the last successful run stay in m_columns for lastColumns().
 */
#include "statementrunner.h"

#include <platform/db/sqlstatement.h>

#include <libpq-fe.h>

#include <stdexcept>
#include <vector>

namespace kovar::purchasing::test {

QList<StatementRunner::Row> StatementRunner::run(const QStringList &sql, const QMap<QString, QVariant> &params)
{
    const kovar::db::SqlStatement statement = kovar::db::SqlStatement::parse(sql.join(QLatin1Char('\n')));
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    // Values are in paramNames() order, so the i-th value fills the i-th placeholder. A name
    // missing from params, or mapped to a null QVariant, is sent as SQL NULL. If two keys differ
    // only in case, the later one in map order wins.
    for (const QString &name : statement.paramNames()) {
        QVariant value;
        for (auto it = params.begin(); it != params.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                value = it.value();
        }
        texts.push_back(value.isNull() ? QByteArray() : value.toString().toUtf8());
        // Real pointers are filled in below, once texts has stopped growing, so no pointer is
        // taken while the vector may still reallocate.
        values.push_back(nullptr);
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        values[i] = texts[i].isNull() ? nullptr : texts[i].constData();

    // Result format 0 returns every column as text, which is read below with fromUtf8. The
    // temporary UTF-8 statement text lives until this call returns.
    PGresult *res = PQexecParams(m_conn, statement.serverText().toUtf8().constData(), int(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(res);
    // On failure the result is freed before throwing the server's message, and m_columns keeps the
    // previous run's names.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const std::string message = PQresultErrorMessage(res);
        PQclear(res);
        throw std::runtime_error(message);
    }
    m_columns.clear();
    for (int c = 0; c < PQnfields(res); ++c)
        m_columns << QString::fromUtf8(PQfname(res, c));
    QList<Row> rows;
    for (int r = 0; r < PQntuples(res); ++r) {
        Row row;
        for (int c = 0; c < PQnfields(res); ++c)
            row.insert(m_columns[c], PQgetisnull(res, r, c) ? QVariant() : QVariant(QString::fromUtf8(PQgetvalue(res, r, c))));
        rows << row;
    }
    PQclear(res);
    return rows;
}

} // namespace kovar::purchasing::test
