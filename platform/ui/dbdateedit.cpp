#include "dbdateedit.h"

#include "exceptionguard.h"
#include "fieldlink.h"

#include <platform/db/field.h>

namespace kovar::ui {

DbDateEdit::DbDateEdit(QWidget *parent)
    : DateEdit(parent)
    , m_link(new FieldLink(this))
{
    connect(m_link, &FieldLink::reload, this, &DbDateEdit::reload);
    connect(this, &QLineEdit::textEdited, this, &DbDateEdit::onTextEdited);
    // A date picked in the calendar counts as typed.
    connect(this, &DateEdit::dateChanged, this, [this] {
        if (!m_reloading && field())
            m_pending = true;
    });
}

void DbDateEdit::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
}

db::DataSource *DbDateEdit::dataSource() const
{
    return m_link->dataSource();
}

void DbDateEdit::setDataField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

QString DbDateEdit::dataField() const
{
    return m_link->fieldName();
}

db::Field *DbDateEdit::field() const
{
    return m_link->field();
}

void DbDateEdit::reload()
{
    if (m_reloading || m_startingEdit)
        return;
    m_reloading = true;
    const db::Field *f = field();
    setDate(f && !f->isNull() ? f->asDate() : QDate());
    m_pending = false;
    m_reloading = false;
}

void DbDateEdit::onTextEdited()
{
    if (!field())
        return;
    bool editing = false;
    m_startingEdit = true;
    guard([&] { editing = m_link->edit(); });
    m_startingEdit = false;
    if (!editing) {
        reload();
        return;
    }
    m_pending = true;
}

void DbDateEdit::commitEdit()
{
    DateEdit::commitEdit();
    db::Field *f = field();
    if (!m_pending || !f)
        return;
    m_startingEdit = true;
    const bool editing = m_link->edit();
    m_startingEdit = false;
    if (!editing) {
        reload();
        return;
    }
    const QDate value = date();
    if (!value.isValid())
        f->clear();
    else if (f->dataType() == db::DataType::DateTime)
        f->setAsDateTime(QDateTime(value, QTime(0, 0)));
    else
        f->setAsDate(value);
    m_pending = false;
}

} // namespace kovar::ui
