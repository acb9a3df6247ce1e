/*
 * Implements the data-aware table view. A DataSetModel supplies rows and columns from the data
 * source, a BandedHeader draws the titles, and a GridFooter sits in a bottom viewport margin that
 * updateGeometries reserves. The current record is kept in step both ways: the model's
 * currentRowChanged drives followDataSet, which moves the selection while m_following is set, and
 * currentChanged moves the dataset and returns to the dataset's row when it refuses. Column widths
 * are fitted from field data on each model reset, and m_sizing tells the grid's own resizes apart
 * from user drags, which onSectionResized keeps by field name. Row heights follow the shown
 * multi-line columns and are refitted on reset, on inserted rows, on display changes and on column
 * changes.
 */
#include "grid.h"

#include "packtexts.h"

#include "bandedheader.h"
#include "columnwidth.h"
#include "csvexporter.h"
#include "desktopservices.h"
#include "exceptionguard.h"
#include "gridband.h"
#include "gridcolumn.h"
#include "gridfooter.h"
#include "gridlinestyle.h"
#include "multilinecell.h"

#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace kovar::ui {

Grid::Grid(QWidget *parent)
    : QTableView(parent)
    , m_model(new DataSetModel(this))
    , m_header(new BandedHeader(this))
    , m_footer(nullptr)
    , m_exportAction(new QAction(PackTexts::text(PackTexts::GridExport, QStringLiteral("Exportar...")), this))
{
    m_exportAction->setObjectName(QStringLiteral("Exportar1"));
    setHorizontalHeader(m_header);
    setModel(m_model);
    // The footer is created after setModel because it takes the model, and it stays hidden until
    // setFooterVisible.
    m_footer = new GridFooter(this, m_model, this);
    m_footer->hide();
    // The header asks this callback for each section's band; a section without a column definition
    // gets -1.
    m_header->setBandOfSection([this](int logical) {
        const GridColumn *column = m_model->column(logical);
        return column ? column->band() : -1;
    });
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    // One line a row (a multi-line column's list aside, see fitRowHeights): a value that does not
    // fit its column ends in an ellipsis and shows whole in its tooltip.
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setTabKeyNavigation(true);
    // setReadOnly restores this same trigger set when a grid leaves read-only, so the two must
    // change together.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Applies the default colours, fonts, line style and one-line row height at construction.
    // setGridStyle uses m_footer, so it must come after the footer is created.
    setGridStyle(GridStyle::standard());

    connect(m_model, &DataSetModel::currentRowChanged, this, &Grid::followDataSet);
    // A reset may bring new columns and fields. Definitions are applied first, then widths and
    // heights are fitted, and the selection follows the dataset's current record last.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        fitColumnsToFields();
        fitRowHeights();
        followDataSet(m_model->currentRow());
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { fitRowHeights(first, last); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // An empty role list means that every role changed; only display text can change a
                // cell's line count.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    fitRowHeights(topLeft.row(), bottomRight.row());
            });
    connect(m_header, &QHeaderView::sectionClicked, this, &Grid::onHeaderClicked);
    connect(m_header, &QHeaderView::sectionResized, this,
            [this](int logicalIndex, int, int newSize) { onSectionResized(logicalIndex, newSize); });
    // Repaints the header's viewport on horizontal scrolling, so the banded header redraws at the
    // new scroll position.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_header->viewport(),
            qOverload<>(&QWidget::update));
    guardedConnect(m_exportAction, &QAction::triggered, this, [this] { exportWithDialog(); });
}

Grid::~Grid() = default;

void Grid::setDataSource(db::DataSource *source)
{
    m_model->setDataSource(source);
}

db::DataSource *Grid::dataSource() const
{
    return m_model->dataSource();
}

GridColumn *Grid::addColumn(const QString &name, const QString &caption, const QString &fieldName, int width,
                            int band)
{
    auto *column = new GridColumn(name, caption, fieldName, width, this);
    column->setBand(band);
    m_columns << column;
    // The column's index is looked up when the signal fires, since m_columns may have grown since
    // it was added. Rows are refitted when the column is multi-line or rows were tall, so
    // switching multi-line off shrinks them back.
    connect(column, &GridColumn::changed, this, [this, column] {
        applyColumn(int(m_columns.indexOf(column)));
        if (column->isMultiLine() || m_tallRows)
            fitRowHeights();
    });
    // The whole list is handed to the model again on every add.
    m_model->setColumns(m_columns);
    return column;
}

GridColumn *Grid::columnByName(const QString &name) const
{
    for (GridColumn *column : m_columns) {
        if (column->objectName() == name)
            return column;
    }
    return nullptr;
}

GridColumn *Grid::columnByField(const QString &fieldName) const
{
    const int index = m_model->columnOf(fieldName);
    return m_model->column(index);
}

GridBand *Grid::addBand(const QString &name, const QString &caption)
{
    auto *band = new GridBand(name, caption, this);
    m_bands << band;
    // Passes the whole band list to the header again, then lays the viewport out again around the
    // header.
    m_header->setBands(m_bands);
    updateGeometries();
    return band;
}

void Grid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    updateGeometries();
}

void Grid::setTextColorFunction(DataSetModel::TextColorFunction function)
{
    m_model->setTextColorFunction(std::move(function));
}

void Grid::setGridStyle(const GridStyle &style)
{
    // Only the Active and Inactive groups are recoloured; the Disabled group keeps the style's
    // colours.
    m_style = style;
    QPalette palette = this->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, style.content);
        palette.setColor(group, QPalette::AlternateBase, style.alternate);
        palette.setColor(group, QPalette::Highlight, style.selection);
        palette.setColor(group, QPalette::HighlightedText, style.selectionText);
        palette.setColor(group, QPalette::Text, style.text);
    }
    setPalette(palette);
    setFont(style.contentFont);
    // The line-style proxy is created once and parented to the grid; later calls only recolour it
    // and repaint.
    if (m_lineStyle) {
        m_lineStyle->setLineColor(style.gridLine);
        viewport()->update();
    } else {
        m_lineStyle = new GridLineStyle(style.gridLine);
        m_lineStyle->setParent(this);
        setStyle(m_lineStyle);
    }
    // fitRowHeights reads this default as its one-line height, so it must be set before the call
    // below.
    verticalHeader()->setDefaultSectionSize(MultiLineCell::rowHeight(1, QFontMetrics(style.contentFont)));
    m_header->setGridStyle(style);
    m_footer->setGridStyle(style);
    fitRowHeights();
    updateGeometries();
}

void Grid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_model->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

void Grid::applyColumns()
{
    for (int i = 0; i < m_model->columnCount(); ++i)
        applyColumn(i);
}

void Grid::applyColumn(int index)
{
    const GridColumn *column = m_model->column(index);
    if (!column)
        return;
    // Hiding a column resizes its section to 0. Setting m_sizing makes onSectionResized ignore
    // that resize, and restoring the saved value keeps any outer setting intact.
    const bool sizing = m_sizing;
    m_sizing = true;
    setColumnHidden(index, !column->isVisible());
    m_sizing = sizing;
    // Columns sized from their fields are left to fitColumnsToFields. A width of 0 or less sets no
    // width.
    if (column->width() > 0 && !column->isSizedFromField() && columnWidth(index) != column->width())
        setWidthQuietly(index, column->width());
    m_header->viewport()->update();
    m_footer->update();
}

void Grid::setWidthQuietly(int logicalIndex, int width)
{
    const bool sizing = m_sizing;
    m_sizing = true;
    setColumnWidth(logicalIndex, width);
    m_sizing = sizing;
}

void Grid::fitColumnsToFields()
{
    const int columns = m_model->columnCount();
    // A closed dataset shows no columns: the user's widths wait for the fields to come back.
    if (!m_model->dataSet() || !m_model->dataSet()->active())
        return;
    QStringList fields;
    for (int i = 0; i < columns; ++i)
        fields << m_model->column(i)->fieldName().toUpper();
    // A width the user chose belongs to the columns it was chosen for.
    if (fields != m_fittedFields)
        m_userWidths.clear();
    m_fittedFields = fields;
    m_fitWidths.fill(0, columns);
    m_fillColumn = -1;

    const QFontMetrics cells(font());
    const QFontMetrics titles(m_style.headerFont);
    // Reads at most SizingRows rows, so a dataset of 200 rows is sampled from its first 50.
    const int rows = std::min(m_model->rowCount(), SizingRows);
    int lastText = -1;
    for (int i = 0; i < columns; ++i) {
        const GridColumn *column = m_model->column(i);
        const db::Field *field = m_model->fieldOf(i);
        // Skipped columns keep a fitted width of 0, which onSectionResized, fillWithLastTextColumn
        // and preferredWidth read as "not sized from a field".
        if (!column->isSizedFromField() || !field)
            continue;
        ColumnWidth::Column input{field->dataType(), field->size(), field->displayWidth(), field->displayFormat(),
                                  column->caption(), {}};
        input.values.reserve(rows);
        for (int row = 0; row < rows; ++row)
            input.values << m_model->displayText(row, i);
        const ColumnWidth::Verdict verdict = ColumnWidth::of(input, cells, titles);
        // A width the user dragged for the same upper-cased field name wins over the computed one.
        m_fitWidths[i] = m_userWidths.value(fields.at(i), verdict.width);
        setWidthQuietly(i, m_fitWidths.at(i));
        // The fill column is the visible text column that lies furthest right in visual order.
        if (verdict.text && !isColumnHidden(i)
            && (lastText < 0 || m_header->visualIndex(i) > m_header->visualIndex(lastText)))
            lastText = i;
    }
    m_fillColumn = lastText;
    fillWithLastTextColumn();
}

void Grid::fillWithLastTextColumn()
{
    if (m_fillColumn < 0 || m_fillColumn >= m_model->columnCount() || m_fillColumn >= m_fitWidths.size())
        return;
    int others = 0;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (i != m_fillColumn && !isColumnHidden(i))
            others += columnWidth(i);
    }
    // Suppose the viewport is 800 wide and the other visible columns total 500, with a fitted
    // width of 120. The fill column then gets max(120, 300) = 300. If the others total 750, it
    // keeps 120 and the grid scrolls.
    const int width = std::max(m_fitWidths.at(m_fillColumn), viewport()->width() - others);
    if (columnWidth(m_fillColumn) != width)
        setWidthQuietly(m_fillColumn, width);
}

void Grid::fitRowHeights(int first, int last)
{
    QList<int> multiLine;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const GridColumn *column = m_model->column(i);
        if (column && column->isMultiLine() && !isColumnHidden(i))
            multiLine << i;
    }
    // Rows are one line high unless a shown multi-line column asks for more; rows made taller
    // before go back to one line when no such column is left.
    if (multiLine.isEmpty() && !m_tallRows)
        return;
    // last of -1, or past the end, means the last row; with no rows the loop does not run.
    const int rows = m_model->rowCount();
    if (last < 0 || last >= rows)
        last = rows - 1;
    const QFontMetrics cells(font());
    const int oneLine = verticalHeader()->defaultSectionSize();
    for (int row = std::max(first, 0); row <= last; ++row) {
        int lines = 1;
        for (int column : std::as_const(multiLine))
            lines = std::max(lines, MultiLineCell::lines(m_model->index(row, column).data().toString()));
        // One-line rows take the default section size, so they match rows that were never
        // refitted.
        const int height = lines > 1 ? MultiLineCell::rowHeight(lines, cells) : oneLine;
        if (rowHeight(row) != height)
            setRowHeight(row, height);
    }
    // Remembers whether rows may be tall, so the next call still resets them after the last
    // multi-line column goes.
    m_tallRows = !multiLine.isEmpty();
}

void Grid::onSectionResized(int logicalIndex, int newSize)
{
    // Hiding a column sizes its section to 0: that is no width of the user's.
    if (m_sizing || newSize <= 0 || logicalIndex < 0 || logicalIndex >= m_fitWidths.size()
        || m_fitWidths.at(logicalIndex) == 0 || isColumnHidden(logicalIndex))
        return;
    // Dragged by the user: the new width is the column's own from now on.
    m_userWidths.insert(m_fittedFields.value(logicalIndex), newSize);
    // The dragged width also becomes the floor of the fill column. Dragging any other column
    // refits the fill column to the space left.
    m_fitWidths[logicalIndex] = newSize;
    if (logicalIndex != m_fillColumn)
        fillWithLastTextColumn();
}

int Grid::preferredWidth() const
{
    // Starts from the frame on both sides plus the vertical scroll bar's width.
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (isColumnHidden(i))
            continue;
        // A column that shares the grid's width has none of its own: it asks for its title only,
        // or a window fitted to the grid would grow by what it was given last time.
        if (m_header->sectionResizeMode(i) == QHeaderView::Stretch) {
            width += m_header->sectionSizeHint(i);
            continue;
        }
        const bool fitted = i < m_fitWidths.size() && m_fitWidths.at(i) > 0;
        // The fitted width is used, not the current one, so the space the fill column was given
        // does not feed back into the window size.
        width += fitted ? m_fitWidths.at(i) : columnWidth(i);
    }
    return width;
}

QString Grid::cutText(const QModelIndex &index) const
{
    const GridColumn *column = m_model->column(index.column());
    // Check-box columns never get a text tooltip.
    if (!index.isValid() || !column || column->isCheckBox())
        return QString();
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return QString();
    // The item view keeps a margin on each side of a cell's text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = columnWidth(index.column()) - 2 * margin;
    // A text holding a line break is always given whole.
    const bool cut = text.contains(QLatin1Char('\n')) || QFontMetrics(font()).horizontalAdvance(text) > room;
    return cut ? text : QString();
}

bool Grid::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString whole = cutText(index);
        // A cell with its own ToolTipRole data falls through to the default handling, which shows
        // that tip instead.
        if (whole.isEmpty() || index.data(Qt::ToolTipRole).isValid())
            break;
        QToolTip::showText(help->globalPos(), whole, viewport(), visualRect(index));
        return true;
    }
    case QEvent::Resize: {
        // The base class handles the resize first, so the fill column is refitted against the new
        // viewport width.
        const bool handled = QTableView::viewportEvent(event);
        fillWithLastTextColumn();
        return handled;
    }
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

void Grid::updateGeometries()
{
    QTableView::updateGeometries();
    // The footer's height is reserved as the viewport's bottom margin and set only when it
    // differs.
    const int footerHeight = m_footerVisible ? m_footer->sizeHint().height() : 0;
    const QMargins margins = viewportMargins();
    if (margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
    if (!m_footerVisible)
        return;
    const QRect area = viewport()->geometry();
    // Places the footer directly under the viewport, as wide as the viewport.
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), footerHeight);
}

int Grid::firstVisibleColumn() const
{
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            return logical;
    }
    // Returns 0 when every column is hidden.
    return 0;
}

// The dataset moved: show its current record without moving it again.
void Grid::followDataSet(int row)
{
    // While m_following is set, currentChanged does not push the row back into the dataset.
    m_following = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else if (currentIndex().row() != row) {
        // A row change keeps the current column; the first visible column is used only when there
        // is no current cell.
        const int column = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
        const QModelIndex target = m_model->index(row, column);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    }
    m_following = false;
}

// The user moved: move the dataset; when it refuses, return to its record.
void Grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Moves within the same row leave the dataset alone.
    if (m_following || !current.isValid() || current.row() == previous.row())
        return;
    // When setting the row throws (guard returns false) or the dataset stays on another row, the
    // view goes back to the dataset's current record.
    if (!guard([&] { m_model->setCurrentRow(current.row()); }) || m_model->currentRow() != current.row())
        followDataSet(m_model->currentRow());
}

void Grid::onHeaderClicked(int logicalIndex)
{
    GridColumn *column = m_model->column(logicalIndex);
    if (!column || !m_sortHandler)
        return;
    // A click on the ascending column flips it to descending. Any other click, or a third click on
    // the same column, sorts ascending.
    m_sortOrder = (m_sortColumn == logicalIndex && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                                      : Qt::AscendingOrder;
    m_sortColumn = logicalIndex;
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(logicalIndex, m_sortOrder);
    // The indicator is set before the handler runs and stays even if the handler throws.
    guard([&] { m_sortHandler(column, m_sortOrder); });
}

void Grid::moveToNextColumn()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    int visual = m_header->visualIndex(current.column());
    for (int step = 0; step < m_header->count(); ++step) {
        // Wraps around, so with 4 columns the next column after visual 3 is visual 0. The loop is
        // bounded by the count, so when every column is hidden the current cell stays.
        visual = (visual + 1) % m_header->count();
        const int logical = m_header->logicalIndex(visual);
        if (!isColumnHidden(logical)) {
            setCurrentIndex(m_model->index(current.row(), logical));
            return;
        }
    }
}

GridColumn *Grid::focusedColumn() const
{
    return m_model->column(currentIndex().column());
}

void Grid::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // m_contextMenu is a QPointer and reads null once the screen's menu is deleted. The screen's
    // items come first, then a separator, with the export item last.
    if (m_contextMenu) {
        menu.addActions(m_contextMenu->actions());
        menu.addSeparator();
    }
    menu.addAction(m_exportAction);
    menu.exec(event->globalPos());
}

void Grid::exportWithDialog()
{
    QString path = DesktopServices::getSaveFileName(
        this, PackTexts::text(PackTexts::GridExportCaption, QStringLiteral("Exportar")), QString(),
        PackTexts::text(PackTexts::GridExportFilter, QStringLiteral("Arquivos CSV (*.csv)")));
    if (path.isEmpty())
        return;
    // ".csv" is appended only when the chosen name has no suffix, so a name with another suffix
    // keeps it.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    CsvExporter::write(this, path);
}

} // namespace kovar::ui
