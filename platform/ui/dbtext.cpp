#include "dbtext.h"

#include "displayformat.h"
#include "fieldlink.h"

#include <platform/db/field.h>

namespace kovar::ui {

DbText::DbText(QWidget *parent)
    : QLabel(parent)
    , m_link(new FieldLink(this))
{
    setTextFormat(Qt::PlainText);
    connect(m_link, &FieldLink::reload, this, &DbText::reload);
}

void DbText::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
}

db::DataSource *DbText::dataSource() const
{
    return m_link->dataSource();
}

void DbText::setDataField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

QString DbText::dataField() const
{
    return m_link->fieldName();
}

db::Field *DbText::field() const
{
    return m_link->field();
}

void DbText::reload()
{
    const db::Field *f = field();
    setText(f ? DisplayFormat::formatValue(f->value(), f->displayFormat()) : QString());
}

} // namespace kovar::ui
