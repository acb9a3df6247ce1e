#pragma once

#include <platform/db/query.h>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace kovar::db {

class Field;

// Links a dataset to data-aware controls and grids: they listen here rather than on the query,
// so that a screen can switch a data source off or point it at another dataset.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(QObject *parent = nullptr);
    DataSource(Query *dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    Query *dataSet() const { return m_dataSet; }
    void setDataSet(Query *dataSet);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    DataSetState state() const;

signals:
    void dataSetReplaced();
    void activeChanged(bool active);
    void stateChanged(kovar::db::DataSetState state);
    // The current record moved: controls reload their value.
    void recordChanged();
    // A field of the current record changed (nullptr: the whole record).
    void dataChanged(kovar::db::Field *field);
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void dataSetChanged();

private:
    void connectDataSet();

    QPointer<Query> m_dataSet;
    bool m_enabled = true;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace kovar::db
