#pragma once

#include "rowsource.h"

namespace kovar::db {
class Query;
}

namespace kovar::json {

// The current record of an open dataset as a RowSource.
class QueryRowSource : public RowSource
{
public:
    explicit QueryRowSource(const db::Query &query);
    bool hasColumn(const QString &name) const override;
    QVariant value(const QString &name) const override;

private:
    const db::Query &m_query;
};

} // namespace kovar::json
