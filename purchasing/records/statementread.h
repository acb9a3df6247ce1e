#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kovar::db {
class Query;
}

namespace kovar::purchasing {

// A statement's values by parameter name. Each is bound as it is typed: an integer as an integer,
// a typed null (db::nullOf) as a null of that type.
using StatementValues = QList<std::pair<QString, QVariant>>;

// A statement read for its rows in the ways the rules read them: whether it found a row, the
// first row (or one of its columns), one column over every row, or every row in turn.
class StatementRead
{
public:
    // Runs the statement on the connection of the alias with the values bound; a value for a
    // parameter the statement does not have is an error, as a misspelt name must be.
    explicit StatementRead(const QStringList &sql, const StatementValues &values = {},
                           const QString &alias = QStringLiteral("Data_Base"));
    // Reads a query opened elsewhere (kept for later reads, sent with others, or shown) as it is.
    explicit StatementRead(kovar::db::Query &open);
    ~StatementRead();
    StatementRead(const StatementRead &) = delete;
    StatementRead &operator=(const StatementRead &) = delete;

    static void bind(kovar::db::Query &query, const StatementValues &values);
    // A value for an integer parameter: a null one stays null, of the integer type.
    static QVariant integer(const QVariant &value);

    bool found() const;
    // The query standing on its first row; nullptr when there is none. A query opened elsewhere
    // outlives its read, and so does this pointer to it.
    const kovar::db::Query *firstRow();
    // The first row's value of the column; nothing when there is no row.
    std::optional<QVariant> first(const QString &column);
    // The column's values over every row, in order.
    QList<QVariant> column(const QString &column);
    void forEach(const std::function<void(const kovar::db::Query &row)> &visit);
    // Whether some row passes the test; the walk stops at the first that does.
    bool any(const std::function<bool(const kovar::db::Query &row)> &test);

private:
    std::unique_ptr<kovar::db::Query> m_owned;
    kovar::db::Query &m_query;
};

} // namespace kovar::purchasing
