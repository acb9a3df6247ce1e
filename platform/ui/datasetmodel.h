#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QVector>

#include <functional>

#include <platform/db/datasource.h>

namespace kovar::db {
class Field;
} // namespace kovar::db

namespace kovar::ui {

class GridColumn;

// Shows the dataset of a data source as a table, reading its rows in place (no copy), and keeps
// the dataset's current record and the views' current row together: the model reports every
// scroll of the dataset (currentRowChanged) and moves the dataset when a view moves.
//
// Columns are grid column definitions, matched to fields by name; without any, the model shows
// one column per field. Cells of a column whose field is missing are empty.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The text colour of one cell (invalid colour: the default).
    using TextColorFunction = std::function<QColor(int row, int column)>;

    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    db::DataSource *dataSource() const { return m_source; }
    void setDataSource(db::DataSource *source);
    db::Query *dataSet() const;

    // The columns are not owned; their changes refresh the model.
    void setColumns(const QList<GridColumn *> &columns);
    QList<GridColumn *> columns() const { return m_columns; }
    GridColumn *column(int column) const;
    int columnOf(const QString &fieldName) const;
    db::Field *fieldOf(int column) const;

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    void setTextColorFunction(TextColorFunction function);

    // Values of any row without moving the dataset.
    QVariant value(int row, const QString &fieldName) const;
    QVariant rawValue(int row, int column) const;
    QString displayText(int row, int column) const;

    // The dataset's current row (0-based, -1 when there is none), and moving it.
    int currentRow() const;
    // Moves the dataset; its own checks may throw (for example a post that fails on leaving an
    // edited row).
    void setCurrentRow(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);

private:
    enum class Pending { None, Insert, Remove };

    void connectSource();
    void reload();
    void rebuildAutoColumns();
    void resolveFields();
    int datasetRows() const;
    // Maps a model row to the dataset's row while an insertion or removal is being announced.
    int datasetRow(int row) const;
    int fieldIndex(int column) const;
    bool isCell(const QModelIndex &index) const;
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowChanged(int row);
    void onRecordChanged();
    void writeCell(int row, int column, const QVariant &value, bool post);

    QPointer<db::DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QList<GridColumn *> m_columns;
    QList<GridColumn *> m_autoColumns;
    QVector<int> m_fieldIndexes;
    TextColorFunction m_textColor;
    int m_rowCount = 0;
    int m_lastCurrentRow = -1;
    Pending m_pending = Pending::None;
    int m_pendingRow = -1;
    bool m_readOnly = false;
};

} // namespace kovar::ui
