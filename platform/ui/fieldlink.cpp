/*
 * Relays the signals of one data source as two of its own, reload and stateChanged, and looks up
 * the named field in the source's dataset on every call instead of keeping a pointer to it.
 * Replacing the source drops the old connections before wiring the new ones. m_source is a
 * QPointer, so a destroyed source reads as null and the link then reports no field.
 */
#include "fieldlink.h"

#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>

namespace kovar::ui {

FieldLink::FieldLink(QObject *parent)
    : QObject(parent)
{
}

void FieldLink::setDataSource(db::DataSource *source)
{
    // Old connections are cut first so the previous source can no longer trigger reloads.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    connectSource();
    // Both signals are emitted even when the source is null, so the control refreshes to an empty
    // state.
    emit stateChanged();
    emit reload();
}

void FieldLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    emit reload();
}

void FieldLink::connectSource()
{
    if (!m_source)
        return;
    using db::DataSource;
    const auto reloadAll = [this] { emit reload(); };
    const auto stateAndReload = [this] {
        emit stateChanged();
        emit reload();
    };
    m_connections << connect(m_source, &DataSource::recordChanged, this, reloadAll)
                  << connect(m_source, &DataSource::dataSetChanged, this, reloadAll)
                  << connect(m_source, &DataSource::dataSetReplaced, this, stateAndReload)
                  << connect(m_source, &DataSource::activeChanged, this, stateAndReload)
                  << connect(m_source, &DataSource::stateChanged, this, stateAndReload)
                  << connect(m_source, &DataSource::dataChanged, this, [this](db::Field *changed) {
                         // A null field means the whole record changed; a change to any other
                         // field is ignored.
                         if (!changed || changed == field())
                             emit reload();
                     });
}

db::Query *FieldLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

db::Field *FieldLink::field() const
{
    db::Query *query = dataSet();
    // A closed dataset or an empty name yields nullptr, so the control shows nothing and cannot
    // edit.
    if (!query || !query->active() || m_fieldName.isEmpty())
        return nullptr;
    return query->findField(m_fieldName);
}

bool FieldLink::active() const
{
    const db::Query *query = dataSet();
    return query && query->active();
}

bool FieldLink::editing() const
{
    const db::Query *query = dataSet();
    return query && (query->state() == db::DataSetState::Edit || query->state() == db::DataSetState::Insert);
}

bool FieldLink::canModify() const
{
    const db::Field *f = field();
    // dataSet() cannot be null here, because field() found a field through it.
    return f && !f->isReadOnly() && dataSet()->canModify();
}

bool FieldLink::edit()
{
    if (editing())
        return true;
    if (!canModify())
        return false;
    dataSet()->edit();
    // The state is read again after edit(), so false comes back if the dataset stayed in browse.
    return editing();
}

} // namespace kovar::ui
