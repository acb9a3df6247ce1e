#pragma once

#include "datasetmodel.h"
#include "gridstyle.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QVector>

#include <functional>

#include <QMenu>

namespace kovar::db {
class DataSource;
}

namespace kovar::ui {

class BandedHeader;
class GridBand;
class GridColumn;
class GridFooter;
class GridLineStyle;

// The grid of the screens: a table view over a data source's dataset that follows its current
// record both ways, with column definitions, an optional banded header and footer row, per-cell
// text colours, the suite's colours, sorting by header clicks through the screen's handler, and a
// context menu that adds "Exportar..." (a CSV file of the grid as shown) to the screen's items.
//
// Rows are one line high, except that a row grows to show the list of a multi-line column one item
// a line, up to a few lines (MultiLineCell). Columns sized from their fields (those the grid creates from a query's
// fields) start as wide as the field and its values ask, bounded (ColumnWidth); the last text
// column among them takes the width the grid has left over. A user widens any column by dragging
// its title border, and a value cut by its column shows whole in a tooltip.
class Grid : public QTableView
{
    Q_OBJECT

public:
    using SortHandler = std::function<void(GridColumn *column, Qt::SortOrder order)>;

    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const;
    DataSetModel *dataSetModel() const { return m_model; }

    // Columns and bands belong to the grid; their object names are the screen's component names.
    GridColumn *addColumn(const QString &name, const QString &caption, const QString &fieldName, int width,
                          int band = -1);
    QList<GridColumn *> gridColumns() const { return m_columns; }
    GridColumn *columnByName(const QString &name) const;
    GridColumn *columnByField(const QString &fieldName) const;
    GridBand *addBand(const QString &name, const QString &caption);
    QList<GridBand *> bands() const { return m_bands; }

    BandedHeader *bandedHeader() const { return m_header; }
    GridFooter *footer() const { return m_footer; }
    void setFooterVisible(bool visible);
    bool isFooterVisible() const { return m_footerVisible; }

    void setTextColorFunction(DataSetModel::TextColorFunction function);
    void setSortHandler(SortHandler handler) { m_sortHandler = std::move(handler); }
    void setGridStyle(const GridStyle &style);
    GridStyle gridStyle() const { return m_style; }
    // A read-only grid never edits; otherwise the columns decide.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // The screen's own context menu (not owned); the grid shows its items and "Exportar...".
    void setContextMenu(QMenu *menu) { m_contextMenu = menu; }
    QMenu *contextMenu() const { return m_contextMenu; }
    QAction *exportAction() const { return m_exportAction; }
    // Asks for a file name and writes the grid there as CSV.
    void exportWithDialog();

    // Sizes the columns sized from their fields again, from the fields and values now there. The
    // grid does it by itself each time its dataset opens; a screen that binds such columns to
    // fields afterwards calls it. A width the user dragged stays while the same fields come back.
    void fitColumnsToFields();
    // The width that shows every visible column at its starting width (a column that stretches
    // with the grid: its title), frame and vertical scroll bar included: what a window holding the
    // grid needs.
    int preferredWidth() const;
    // The whole text of a cell that its column cuts; empty when the text fits.
    QString cutText(const QModelIndex &index) const;

    // At most this many rows are read to size the columns: about two screens of a dialog, as the
    // sizing runs again on every search.
    static constexpr int SizingRows = 50;

    // Moves the current cell one visible column to the right, from the last back to the first.
    void moveToNextColumn();
    // The current column's definition, or nullptr.
    GridColumn *focusedColumn() const;

protected:
    bool viewportEvent(QEvent *event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyColumns();
    void applyColumn(int index);
    void followDataSet(int row);
    void onHeaderClicked(int logicalIndex);
    int firstVisibleColumn() const;
    void fillWithLastTextColumn();
    // Sets the heights of rows `first` to `last` (-1: the last row) from their multi-line cells.
    void fitRowHeights(int first = 0, int last = -1);
    void onSectionResized(int logicalIndex, int newSize);
    void setWidthQuietly(int logicalIndex, int width);

    DataSetModel *m_model;
    BandedHeader *m_header;
    GridFooter *m_footer;
    QList<GridColumn *> m_columns;
    QList<GridBand *> m_bands;
    SortHandler m_sortHandler;
    GridStyle m_style;
    GridLineStyle *m_lineStyle = nullptr;
    QPointer<QMenu> m_contextMenu;
    QAction *m_exportAction;
    bool m_footerVisible = false;
    bool m_readOnly = false;
    bool m_following = false;
    int m_sortColumn = -1;
    // Starting widths of the columns sized from their fields, by model column (0: not sized).
    QVector<int> m_fitWidths;
    // The column that takes the width left over, -1 for none.
    int m_fillColumn = -1;
    // Widths the user dragged, by field name, kept while the same fields are shown.
    QHash<QString, int> m_userWidths;
    QStringList m_fittedFields;
    bool m_sizing = false;
    // Some rows may be taller than one line.
    bool m_tallRows = false;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace kovar::ui
