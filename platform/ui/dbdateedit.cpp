/*
 * Keeps m_pending set while a typed or picked date has not yet been written. commitEdit first lets
 * DateEdit clear bad text, then writes null for an empty edit, midnight for a date-time field, or
 * the plain date. reload waits out startingEdit so that entering edit state does not overwrite the
 * typing.
 */
#include "dbdateedit.h"

#include <platform/db/field.h>

namespace kovar::ui {

DbDateEdit::DbDateEdit(QWidget *parent)
    : DataAwareControl<DateEdit>(parent)
{
    connect(link(), &FieldLink::reload, this, &DbDateEdit::reload);
    connect(this, &QLineEdit::textEdited, this, &DbDateEdit::onTextEdited);
    // A date picked in the calendar counts as typed.
    connect(this, &DateEdit::dateChanged, this, [this] {
        // reload's own setDate also emits dateChanged, which must not mark the date as pending.
        if (!m_reloading && field())
            m_pending = true;
    });
}

void DbDateEdit::reload()
{
    if (m_reloading || startingEdit())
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
    if (!tryStartEdit()) {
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
    // If the record cannot enter edit state, the typing is discarded and the field's value shown
    // again.
    if (!startEdit()) {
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
