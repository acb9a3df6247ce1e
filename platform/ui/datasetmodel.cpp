/*
 * Presents the current Query of a DataSource as a flat Qt table without copying rows: each cell
 * read goes through rawValue to Query::valueAt, using the per-column field index that
 * resolveFields caches in m_fieldIndexes. m_rowCount is the count the views were told. reload
 * resets it in full, and onRowInserted and onRowRemoved step it by one. While those two announce a
 * change they set m_pending, so that datasetRow maps model rows onto the dataset, which already
 * holds the change. Columns either come from setColumns or, when none are given, are built from
 * the query's fields and owned in m_autoColumns. Edits run through setData, writeCell and the
 * dataset's edit and post, and onRecordChanged turns dataset moves into currentRowChanged.
 */
#include "datasetmodel.h"

#include "displayformat.h"
#include "exceptionguard.h"
#include "fieldvalue.h"
#include "gridcolumn.h"
#include "multilinecell.h"

#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>

namespace kovar::ui {

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

DataSetModel::~DataSetModel()
{
    // Only the auto-built columns are owned here; columns passed to setColumns are left to their
    // owner.
    qDeleteAll(m_autoColumns);
}

db::Query *DataSetModel::dataSet() const
{
    // Null when no source is set, or when the QPointer has gone null after the source was
    // destroyed.
    return m_source ? m_source->dataSet() : nullptr;
}

void DataSetModel::setDataSource(db::DataSource *source)
{
    // Only the connections this model made are dropped, so other receivers of the old source keep
    // theirs; the new source is then wired and the table rebuilt from scratch.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    connectSource();
    reload();
}

void DataSetModel::connectSource()
{
    if (!m_source)
        return;
    using db::DataSource;
    // Whole-dataset events (replaced, opened or closed, changed, source destroyed) reset the
    // model; single-row events become row inserts, removals or row refreshes, and data or state
    // changes refresh the current row only.
    m_connections << connect(m_source, &DataSource::dataSetReplaced, this, &DataSetModel::reload)
                  << connect(m_source, &DataSource::activeChanged, this, &DataSetModel::reload)
                  << connect(m_source, &DataSource::dataSetChanged, this, &DataSetModel::reload)
                  << connect(m_source, &DataSource::rowInserted, this, &DataSetModel::onRowInserted)
                  << connect(m_source, &DataSource::rowRemoved, this, &DataSetModel::onRowRemoved)
                  << connect(m_source, &DataSource::rowChanged, this, &DataSetModel::onRowChanged)
                  << connect(m_source, &DataSource::recordChanged, this, &DataSetModel::onRecordChanged)
                  << connect(m_source, &DataSource::dataChanged, this, [this] { onRowChanged(currentRow()); })
                  << connect(m_source, &DataSource::stateChanged, this, [this] { onRowChanged(currentRow()); })
                  << connect(m_source, &QObject::destroyed, this, &DataSetModel::reload);
}

void DataSetModel::setColumns(const QList<GridColumn *> &columns)
{
    beginResetModel();
    // The old columns are disconnected first, so that a later change or deletion of one no longer
    // reaches this model.
    for (GridColumn *column : std::as_const(m_columns))
        disconnect(column, nullptr, this, nullptr);
    m_columns = columns;
    for (GridColumn *column : std::as_const(m_columns)) {
        connect(column, &GridColumn::changed, this, [this, column] {
            // A changed column may name another field, so indexes are resolved again before its
            // header and cells are refreshed.
            resolveFields();
            const int index = int(m_columns.indexOf(column));
            if (index < 0)
                return;
            emit headerDataChanged(Qt::Horizontal, index, index);
            if (m_rowCount > 0)
                emit dataChanged(this->index(0, index), this->index(m_rowCount - 1, index));
        });
        connect(column, &QObject::destroyed, this, [this, column] {
            // A destroyed column is removed with a full reset because every column after it shifts
            // one place left.
            beginResetModel();
            m_columns.removeAll(column);
            resolveFields();
            endResetModel();
        });
    }
    resolveFields();
    endResetModel();
}

void DataSetModel::rebuildAutoColumns()
{
    qDeleteAll(m_autoColumns);
    m_autoColumns.clear();
    db::Query *query = dataSet();
    if (!query || !query->active())
        return;
    for (db::Field *field : query->fields()) {
        // Each field becomes a column named after the field, captioned with its display label, and
        // copying its visibility and read-only state; numeric types are right-aligned.
        auto *column = new GridColumn(field->fieldName(), field->displayLabel(), field->fieldName(), 0);
        column->setSizedFromField(true);
        column->setVisible(field->isVisible());
        column->setReadOnly(field->isReadOnly());
        if (isNumeric(field->dataType()))
            column->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_autoColumns << column;
    }
}

void DataSetModel::reload()
{
    beginResetModel();
    m_pending = Pending::None;
    // Auto columns are rebuilt when there are no columns or the current ones are the auto set;
    // columns given by setColumns are kept and only re-resolved.
    if (m_columns.isEmpty() || !m_autoColumns.isEmpty()) {
        // Automatic columns follow the fields of each opening.
        const bool automatic = m_columns.isEmpty() || m_columns == m_autoColumns;
        if (automatic) {
            // Clearing first keeps m_columns from holding the pointers that qDeleteAll frees in
            // rebuildAutoColumns.
            m_columns.clear();
            rebuildAutoColumns();
            m_columns = m_autoColumns;
        }
    }
    resolveFields();
    // Row count and current row are read after the fields and inside the reset; currentRowChanged
    // is emitted afterwards even when the row did not move.
    m_rowCount = datasetRows();
    m_lastCurrentRow = currentRow();
    endResetModel();
    emit currentRowChanged(m_lastCurrentRow);
}

void DataSetModel::resolveFields()
{
    // Resizes to one entry per column, all -1, so with no active query every cell is empty.
    m_fieldIndexes.fill(-1, m_columns.size());
    db::Query *query = dataSet();
    if (!query || !query->active())
        return;
    for (int i = 0; i < m_columns.size(); ++i) {
        // A column whose field name the query does not know keeps -1.
        if (db::Field *field = query->findField(m_columns.at(i)->fieldName()))
            m_fieldIndexes[i] = field->index();
    }
}

int DataSetModel::datasetRows() const
{
    db::Query *query = dataSet();
    if (!query || !query->active())
        return 0;
    return query->recordCount();
}

int DataSetModel::datasetRow(int row) const
{
    // While an insert at row 2 is announced, views still see the old rows, so model row 2 reads
    // dataset row 3 and row 1 reads row 1; while a removal at row 2 is announced, model row 2 has
    // no dataset row (-1) and row 3 reads dataset row 2.
    switch (m_pending) {
    case Pending::Insert:
        return row >= m_pendingRow ? row + 1 : row;
    case Pending::Remove:
        if (row == m_pendingRow)
            return -1;
        return row > m_pendingRow ? row - 1 : row;
    case Pending::None:
        break;
    }
    return row;
}

bool DataSetModel::isCell(const QModelIndex &index) const
{
    // Rows are checked against m_rowCount, what the views were told, not against the dataset's
    // current count.
    return index.isValid() && index.model() == this && index.row() < m_rowCount && index.column() < m_columns.size();
}

int DataSetModel::fieldIndex(int column) const
{
    return column >= 0 && column < m_fieldIndexes.size() ? m_fieldIndexes.at(column) : -1;
}

GridColumn *DataSetModel::column(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : nullptr;
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // Field names match without regard to case; the first matching column wins.
        if (m_columns.at(i)->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

db::Field *DataSetModel::fieldOf(int column) const
{
    db::Query *query = dataSet();
    const int index = fieldIndex(column);
    // Uses the cached index, so it is only as current as the last resolveFields.
    return query && index >= 0 ? query->field(index) : nullptr;
}

void DataSetModel::setTextColorFunction(TextColorFunction function)
{
    m_textColor = std::move(function);
    // Only the foreground role is announced, over every cell.
    if (m_rowCount > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_columns.size()) - 1), {Qt::ForegroundRole});
}

QVariant DataSetModel::value(int row, const QString &fieldName) const
{
    db::Query *query = dataSet();
    // Takes a dataset row directly, without the pending mapping, and looks the field up by name on
    // each call.
    if (!query || !query->active() || row < 0 || row >= query->recordCount())
        return QVariant();
    db::Field *field = query->findField(fieldName);
    return field ? query->valueAt(row, field->index()) : QVariant();
}

QVariant DataSetModel::rawValue(int row, int column) const
{
    db::Query *query = dataSet();
    const int index = fieldIndex(column);
    const int source = datasetRow(row);
    // A -1 from datasetRow (the row being removed) or a column without a field gives an empty
    // value.
    if (!query || index < 0 || source < 0 || source >= query->recordCount())
        return QVariant();
    return query->valueAt(source, index);
}

QString DataSetModel::displayText(int row, int column) const
{
    db::Field *field = fieldOf(column);
    return DisplayFormat::formatValue(rawValue(row, column), field ? field->displayFormat() : QString());
}

int DataSetModel::currentRow() const
{
    db::Query *query = dataSet();
    return query && query->active() ? query->currentRow() : -1;
}

void DataSetModel::setCurrentRow(int row)
{
    db::Query *query = dataSet();
    // Record numbers start at 1, so model row 0 becomes setRecNo(1); asking for the row already
    // current does nothing.
    if (!query || !query->active() || row < 0 || row == query->currentRow())
        return;
    query->setRecNo(row + 1);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return QVariant();
    const GridColumn *col = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Check-box columns show only their check state, no text.
        if (col->isCheckBox())
            return QVariant();
        if (col->isMultiLine())
            return MultiLineCell::shown(displayText(index.row(), index.column()));
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        return editText(rawValue(index.row(), index.column()));
    case Qt::ToolTipRole:
        return col->isMultiLine() ? QVariant(MultiLineCell::shown(displayText(index.row(), index.column())))
                                  : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col->alignment());
    case Qt::CheckStateRole:
        if (!col->isCheckBox())
            return QVariant();
        // Checked only when the value's text equals the column's checked value exactly; any other
        // text shows unchecked.
        return textOfValue(rawValue(index.row(), index.column())) == col->checkedValue() ? Qt::Checked
                                                                                         : Qt::Unchecked;
    case Qt::ForegroundRole: {
        // The colour function takes model rows, which differ from dataset rows while an insert or
        // removal is announced, so no colour is given then.
        if (!m_textColor || m_pending != Pending::None)
            return QVariant();
        const QColor color = m_textColor(index.row(), index.column());
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::UserRole:
        return rawValue(index.row(), index.column());
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    const GridColumn *col = column(section);
    if (!col)
        return QVariant();
    if (role == Qt::DisplayRole)
        return col->caption();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const GridColumn *col = m_columns.at(index.column());
    const db::Field *field = fieldOf(index.column());
    // A cell stays read-only unless the model, the column and the field all allow edits and the
    // column has a field.
    if (m_readOnly || col->isReadOnly() || !field || field->isReadOnly())
        return flags;
    return flags | (col->isCheckBox() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Any write that flags would not allow is refused, whatever the role.
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const GridColumn *col = m_columns.at(index.column());
    if (role == Qt::CheckStateRole && col->isCheckBox()) {
        const bool checked = value.toInt() == Qt::Checked;
        // A check box is posted at the click, as the user sees it set.
        return guard([&] {
            writeCell(index.row(), index.column(), checked ? col->checkedValue() : col->uncheckedValue(), true);
        });
    }
    // Text arrives only through EditRole on non-check-box columns, and the record is left in edit
    // state after the write.
    if (role != Qt::EditRole || col->isCheckBox())
        return false;
    return guard([&] { writeCell(index.row(), index.column(), value, false); });
}

void DataSetModel::writeCell(int row, int column, const QVariant &value, bool post)
{
    db::Query *query = dataSet();
    db::Field *field = fieldOf(column);
    if (!query || !field)
        return;
    // The dataset writes to its current record, so it is moved to the row first; an exception from
    // that move ends writeCell before anything is written.
    setCurrentRow(row);
    // Edit is started only from Browse; a record already in edit or insert state is written as it
    // is.
    if (query->state() == db::DataSetState::Browse)
        query->edit();
    writeFieldText(field, value.toString());
    if (post && (query->state() == db::DataSetState::Edit || query->state() == db::DataSetState::Insert))
        query->post();
}

void DataSetModel::onRowInserted(int row)
{
    // m_pending holds only during the begin call, while views may read cells against the old
    // m_rowCount; the count grows before endInsertRows.
    m_pending = Pending::Insert;
    m_pendingRow = row;
    beginInsertRows(QModelIndex(), row, row);
    m_pending = Pending::None;
    ++m_rowCount;
    endInsertRows();
}

void DataSetModel::onRowRemoved(int row)
{
    // A row outside the table cannot be removed row by row, so the model is reset instead.
    if (row < 0 || row >= m_rowCount) {
        reload();
        return;
    }
    m_pending = Pending::Remove;
    m_pendingRow = row;
    beginRemoveRows(QModelIndex(), row, row);
    m_pending = Pending::None;
    --m_rowCount;
    endRemoveRows();
}

void DataSetModel::onRowChanged(int row)
{
    if (row < 0 || row >= m_rowCount || m_columns.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DataSetModel::onRecordChanged()
{
    // A record count that differs from m_rowCount means rows came or went without row signals, so
    // the model resets.
    if (m_rowCount != datasetRows()) {
        reload();
        return;
    }
    const int row = currentRow();
    // Only a real move emits currentRowChanged; m_lastCurrentRow keeps the last row reported.
    if (row == m_lastCurrentRow)
        return;
    m_lastCurrentRow = row;
    emit currentRowChanged(row);
}

} // namespace kovar::ui
