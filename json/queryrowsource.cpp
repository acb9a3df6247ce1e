/*
 * Presents the dataset's current record as a RowSource: hasColumn checks that a field exists, and
 * value reads it with SQL NULL as a null QVariant.
 */
#include "queryrowsource.h"

#include <platform/db/field.h>
#include <platform/db/query.h>

namespace kovar::json {

QueryRowSource::QueryRowSource(const db::Query &query)
    : m_query(query)
{
}

bool QueryRowSource::hasColumn(const QString &name) const
{
    return m_query.findField(name) != nullptr;
}

QVariant QueryRowSource::value(const QString &name) const
{
    // Expects an existing column, the one hasColumn confirms.
    const db::Field *field = m_query.fieldByName(name);
    return field->isNull() ? QVariant() : field->value();
}

} // namespace kovar::json
