/*
 * Stores a grid's kind as a dynamic Qt property on the grid itself, so any code holding the widget
 * can read it back. gridAround climbs from a focused cell editor or cell area to its grid, and
 * both tests build on that search.
 */
#include "gridkind.h"

#include <QMenu> // grid.h holds a QPointer<QMenu> on a forward declaration
#include <platform/ui/grid.h>

#include <QVariant>

namespace kovar::framework {

namespace {
constexpr char KindProperty[] = "kovarGridKind";
} // namespace

void GridKind::mark(kovar::ui::Grid *grid, Kind kind)
{
    grid->setProperty(KindProperty, int(kind));
}

GridKind::Kind GridKind::of(const kovar::ui::Grid *grid)
{
    const QVariant kind = grid->property(KindProperty);
    // A grid never marked has no such property and reads as DataGrid.
    return kind.isValid() ? Kind(kind.toInt()) : DataGrid;
}

kovar::ui::Grid *GridKind::gridAround(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<kovar::ui::Grid *>(w))
            return grid;
        // Tested after the grid check, so the search stays inside one window and a grid that is
        // itself a window is still found.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool GridKind::isDataGrid(QWidget *widget)
{
    const kovar::ui::Grid *grid = gridAround(widget);
    return grid && of(grid) == DataGrid;
}

bool GridKind::isViewSite(QWidget *widget)
{
    const kovar::ui::Grid *grid = gridAround(widget);
    return grid && of(grid) != DataGrid;
}

} // namespace kovar::framework
