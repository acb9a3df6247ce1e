/*
 * Shows checked only when the field's text equals the checked text, ignoring case; a clicked box
 * writes its matching text to the field straight away. m_reloading keeps reload from re-entering
 * and from triggering writes.
 */
#include "dbcheckbox.h"

#include "exceptionguard.h"
#include "fieldvalue.h"

#include <platform/db/field.h>

namespace kovar::ui {

DbCheckBox::DbCheckBox(QWidget *parent)
    : DbCheckBox(QString(), parent)
{
}

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent)
    : DataAwareControl<QCheckBox>(text, parent)
{
    connect(link(), &FieldLink::reload, this, &DbCheckBox::reload);
    connect(this, &QAbstractButton::clicked, this, &DbCheckBox::write);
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
    // If the edit cannot start or the guarded write fails, the box goes back to the field's value.
    if (!tryStartEdit() || !guard([&] { writeFieldText(field(), checked ? m_valueChecked : m_valueUnchecked); }))
        reload();
}

} // namespace kovar::ui
