#pragma once

#include <QString>

namespace kovar::db {
class Query;
}
namespace kovar::ui {
class Grid;
class GridColumn;
} // namespace kovar::ui

namespace kovar::framework {

// Re-sorting a grid's query by a clicked column title, under the hourglass cursor.
class TitleSort
{
public:
    enum class Rule { ListScreen, DetailScreen };

    // The query behind the grid's data source, or nullptr.
    static kovar::db::Query *queryOf(const kovar::ui::Grid *grid);

    // Rewrites the query's sort lines by `field` (list rule with `direction`, detail rule always
    // ascending) and opens it. The cursor comes back whatever happens; a statement the server
    // rejects raises its error.
    static void sort(kovar::db::Query &query, Rule rule, const QString &field,
                     const QString &direction = QString());
};

} // namespace kovar::framework
