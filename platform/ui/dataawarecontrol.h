#pragma once

#include "exceptionguard.h"
#include "fieldlink.h"

#include <QScopedValueRollback>
#include <QString>

namespace kovar::db {
class DataSource;
class Field;
} // namespace kovar::db

namespace kovar::ui {

// The binding every data-aware control has: a data source and a field name, held by a FieldLink
// that tells the control when to show the field again. `Widget` is the Qt control it extends;
// its constructors are taken over as they are.
template <typename Widget>
class DataAwareControl : public Widget
{
public:
    using Widget::Widget;

    void setDataSource(db::DataSource *source) { m_link->setDataSource(source); }
    db::DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataField(const QString &fieldName) { m_link->setFieldName(fieldName); }
    QString dataField() const { return m_link->fieldName(); }
    // The bound field in the open dataset, or nullptr.
    db::Field *field() const { return m_link->field(); }

protected:
    FieldLink *link() const { return m_link; }

    // True while the control puts the record into edit state. The dataset's state change asks the
    // control to show the field again then, which must not wipe out what is being typed.
    bool startingEdit() const { return m_startingEdit; }
    // Puts the record into edit state for the control; false when the dataset cannot be edited.
    // Throws what the dataset throws.
    bool startEdit()
    {
        const QScopedValueRollback<bool> starting(m_startingEdit, true);
        return m_link->edit();
    }
    // As startEdit, for a keystroke or a click: what the dataset throws is shown to the user and
    // answers false.
    bool tryStartEdit()
    {
        bool editing = false;
        guard([&] { editing = startEdit(); });
        return editing;
    }

private:
    FieldLink *m_link = new FieldLink(this);
    bool m_startingEdit = false;
};

} // namespace kovar::ui
