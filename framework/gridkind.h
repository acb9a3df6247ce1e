#pragma once

class QWidget;

namespace kovar::ui {
class Grid;
}

namespace kovar::framework {

// The kind of grid a screen control stands for. Screens show every grid through the one grid
// class of the platform; the templates still treat a classic data grid (moves its column on
// Enter, locked read-only in a read-only view, sorted by its title) differently from the cell
// area of a table view or banded table view, so a screen marks its table and banded views.
// An unmarked grid is a classic data grid.
class GridKind
{
public:
    enum Kind { DataGrid, TableView, BandedView };

    static void mark(kovar::ui::Grid *grid, Kind kind);
    static Kind of(const kovar::ui::Grid *grid);

    // The grid that `widget` is or lies inside (its cell area or a cell editor), or nullptr.
    static kovar::ui::Grid *gridAround(QWidget *widget);
    static bool isDataGrid(QWidget *widget);
    static bool isViewSite(QWidget *widget);
};

} // namespace kovar::framework
