/*
 * Relays a dataset's signals to data-aware controls through a go-between that can be switched off
 * or re-pointed. setDataSet drops the connections to the previous query, wires the new one and
 * announces the replacement, the whole-set change and the record move. While the source is
 * disabled every relay stays silent, and setEnabled(true) replays dataSetChanged and recordChanged
 * so controls catch up.
 */
#include "datasource.h"

namespace kovar::db {

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{
}

DataSource::DataSource(Query *dataSet, QObject *parent)
    : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource() = default;

void DataSource::setDataSet(Query *dataSet)
{
    // Setting the same dataset again sends no signals and does not rebuild the connections.
    if (m_dataSet == dataSet)
        return;
    // Only the stored handles are disconnected, so links to the old query go while other
    // connections of this object stay.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_dataSet = dataSet;
    connectDataSet();
    emit dataSetReplaced();
    emit dataSetChanged();
    emit recordChanged();
}

void DataSource::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!enabled)
        return;
    // Controls catch up with whatever happened while the source was off.
    emit dataSetChanged();
    emit recordChanged();
}

DataSetState DataSource::state() const
{
    // Without a dataset the state reads as Inactive.
    return m_dataSet ? m_dataSet->state() : DataSetState::Inactive;
}

void DataSource::connectDataSet()
{
    if (!m_dataSet)
        return;
    Query *q = m_dataSet;
    // The destroyed handler ignores m_enabled: it clears the pointer and emits dataSetReplaced
    // even while the source is off.
    m_connections << connect(q, &Query::opened, this, [this] { if (m_enabled) emit activeChanged(true); })
                  << connect(q, &Query::closed, this, [this] { if (m_enabled) emit activeChanged(false); })
                  << connect(q, &Query::stateChanged, this, [this](DataSetState s) { if (m_enabled) emit stateChanged(s); })
                  << connect(q, &Query::scrolled, this, [this] { if (m_enabled) emit recordChanged(); })
                  << connect(q, &Query::fieldChanged, this, [this](Field *f) { if (m_enabled) emit dataChanged(f); })
                  << connect(q, &Query::rowInserted, this, [this](int r) { if (m_enabled) emit rowInserted(r); })
                  << connect(q, &Query::rowRemoved, this, [this](int r) { if (m_enabled) emit rowRemoved(r); })
                  << connect(q, &Query::rowChanged, this, [this](int r) { if (m_enabled) emit rowChanged(r); })
                  << connect(q, &Query::dataSetChanged, this, [this] { if (m_enabled) emit dataSetChanged(); })
                  << connect(q, &QObject::destroyed, this, [this] { m_dataSet = nullptr; emit dataSetReplaced(); });
}

} // namespace kovar::db
