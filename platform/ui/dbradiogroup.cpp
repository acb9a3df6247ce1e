#include "dbradiogroup.h"

#include "exceptionguard.h"
#include "fieldlink.h"
#include "fieldvalue.h"

#include <platform/db/field.h>

namespace kovar::ui {

DbRadioGroup::DbRadioGroup(QWidget *parent)
    : DbRadioGroup(QString(), parent)
{
}

DbRadioGroup::DbRadioGroup(const QString &title, QWidget *parent)
    : RadioGroup(title, parent)
    , m_link(new FieldLink(this))
{
    connect(m_link, &FieldLink::reload, this, &DbRadioGroup::reload);
    // Runs before any connection a screen makes later, so handlers see the new value.
    connect(this, &RadioGroup::itemClicked, this, &DbRadioGroup::write);
}

void DbRadioGroup::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
}

db::DataSource *DbRadioGroup::dataSource() const
{
    return m_link->dataSource();
}

void DbRadioGroup::setDataField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

QString DbRadioGroup::dataField() const
{
    return m_link->fieldName();
}

db::Field *DbRadioGroup::field() const
{
    return m_link->field();
}

void DbRadioGroup::reload()
{
    if (m_reloading)
        return;
    m_reloading = true;
    const db::Field *f = field();
    setItemIndex(f ? indexOfValue(textOfValue(f->value())) : -1);
    m_reloading = false;
}

void DbRadioGroup::write(int index)
{
    if (m_reloading || !field())
        return;
    bool editing = false;
    guard([&] { editing = m_link->edit(); });
    // A dataset that cannot be edited takes the choice back.
    if (!editing || !guard([&] { writeFieldText(field(), valueOf(index)); }))
        reload();
}

} // namespace kovar::ui
