#include "dbcheckbox.h"

#include "exceptionguard.h"
#include "fieldlink.h"
#include "fieldvalue.h"

#include <platform/db/field.h>

namespace kovar::ui {

DbCheckBox::DbCheckBox(QWidget *parent)
    : DbCheckBox(QString(), parent)
{
}

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
    , m_link(new FieldLink(this))
{
    connect(m_link, &FieldLink::reload, this, &DbCheckBox::reload);
    connect(this, &QAbstractButton::clicked, this, &DbCheckBox::write);
}

void DbCheckBox::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
}

db::DataSource *DbCheckBox::dataSource() const
{
    return m_link->dataSource();
}

void DbCheckBox::setDataField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

QString DbCheckBox::dataField() const
{
    return m_link->fieldName();
}

db::Field *DbCheckBox::field() const
{
    return m_link->field();
}

void DbCheckBox::reload()
{
    if (m_reloading)
        return;
    m_reloading = true;
    const db::Field *f = field();
    setChecked(f && textOfValue(f->value()).compare(m_valueChecked, Qt::CaseInsensitive) == 0);
    m_reloading = false;
}

void DbCheckBox::write(bool checked)
{
    if (m_reloading || !field())
        return;
    bool editing = false;
    guard([&] { editing = m_link->edit(); });
    if (!editing || !guard([&] { writeFieldText(field(), checked ? m_valueChecked : m_valueUnchecked); }))
        reload();
}

} // namespace kovar::ui
