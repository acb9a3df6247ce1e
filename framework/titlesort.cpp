#include "titlesort.h"

#include "statementmarkers.h"

#include <platform/db/datasource.h>
#include <platform/db/query.h>
#include <QMenu> // grid.h holds a QPointer<QMenu> on a forward declaration
#include <platform/ui/grid.h>

#include <QApplication>
#include <QCursor>

namespace kovar::framework {

namespace {
// Holds the hourglass for one operation and gives the default cursor back on every way out.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
} // namespace

kovar::db::Query *TitleSort::queryOf(const kovar::ui::Grid *grid)
{
    if (!grid || !grid->dataSource())
        return nullptr;
    return grid->dataSource()->dataSet();
}

void TitleSort::sort(kovar::db::Query &query, Rule rule, const QString &field, const QString &direction)
{
    WaitCursor wait;
    const QStringList lines = rule == Rule::ListScreen
        ? StatementMarkers::sortedForList(query.sql(), field, direction)
        : StatementMarkers::sortedForDetail(query.sql(), field);
    query.setSql(lines);
    query.open();
}

} // namespace kovar::framework
