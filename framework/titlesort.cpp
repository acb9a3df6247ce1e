#include "titlesort.h"

#include "statementmarkers.h"

#include <platform/db/datasource.h>
#include <platform/db/field.h>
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
    // A column declares its field as the screen writes it ("CODIGO_EMPRESA"); the statement is
    // sorted by the name the dataset's field has, which is the server's (lower case, unless
    // the statement quoted it).
    const kovar::db::Field *dataSetField = query.findField(field);
    const QString name = dataSetField ? dataSetField->fieldName() : field;
    const QStringList lines = rule == Rule::ListScreen
        ? StatementMarkers::sortedForList(query.sql(), name, direction)
        : StatementMarkers::sortedForDetail(query.sql(), name);
    query.setSql(lines);
    query.open();
}

} // namespace kovar::framework
