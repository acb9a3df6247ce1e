/*
 * Reads a database query, either one it builds from SQL and named values and opens itself, or one
 * opened elsewhere, always through the single reference m_query. The owning constructor keeps its
 * query in m_owned for the life of the read; the borrowing one leaves ownership with the caller.
 * The walks (forEach, column, any) restart from the first row each time, so several reads may
 * follow one another on one object, while firstRow moves the cursor only when it is not already on
 * row one.
 */
#include "statementread.h"

#include <platform/db/query.h>
#include <platform/db/valueconvert.h>

namespace kovar::purchasing {

// m_owned is declared before m_query, so it is built first and the reference can bind to the query
// it holds.
StatementRead::StatementRead(const QStringList &sql, const StatementValues &values, const QString &alias)
    : m_owned(std::make_unique<kovar::db::Query>(alias))
    , m_query(*m_owned)
{
    // The SQL goes in before the values so that its parameters exist to be bound, and the
    // statement opens only after every value is set.
    m_query.setSql(sql);
    bind(m_query, values);
    m_query.open();
}

StatementRead::StatementRead(kovar::db::Query &open)
    : m_query(open)
{
}

// Defined here, where Query is a complete type, so that the unique_ptr can delete it.
StatementRead::~StatementRead() = default;

void StatementRead::bind(kovar::db::Query &query, const StatementValues &values)
{
    for (const auto &[name, value] : values)
        query.paramByName(name).setValue(value);
}

QVariant StatementRead::integer(const QVariant &value)
{
    return value.isNull() ? kovar::db::nullOf(kovar::db::DataType::Integer) : QVariant(value.toLongLong());
}

bool StatementRead::found() const
{
    return !m_query.isEmpty();
}

const kovar::db::Query *StatementRead::firstRow()
{
    if (m_query.isEmpty())
        return nullptr;
    // A query just opened stands there already; one walked before is taken back.
    if (m_query.recNo() != 1)
        m_query.first();
    return &m_query;
}

std::optional<QVariant> StatementRead::first(const QString &column)
{
    const kovar::db::Query *row = firstRow();
    if (!row)
        return std::nullopt;
    return row->fieldValue(column);
}

QList<QVariant> StatementRead::column(const QString &column)
{
    QList<QVariant> values;
    // Walks every row and leaves the cursor past the last one.
    forEach([&](const kovar::db::Query &row) { values.append(row.fieldValue(column)); });
    return values;
}

void StatementRead::forEach(const std::function<void(const kovar::db::Query &row)> &visit)
{
    for (m_query.first(); !m_query.eof(); m_query.next())
        visit(m_query);
}

bool StatementRead::any(const std::function<bool(const kovar::db::Query &row)> &test)
{
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        // On a match the walk stops and the cursor stays on the matching row.
        if (test(m_query))
            return true;
    }
    return false;
}

} // namespace kovar::purchasing
