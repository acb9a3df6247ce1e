#include "dbradiogroup.h"

#include "exceptionguard.h"
#include "fieldvalue.h"

#include <platform/db/field.h>

namespace kovar::ui {

DbRadioGroup::DbRadioGroup(QWidget *parent)
    : DbRadioGroup(QString(), parent)
{
}

DbRadioGroup::DbRadioGroup(const QString &title, QWidget *parent)
    : DataAwareControl<RadioGroup>(title, parent)
{
    connect(link(), &FieldLink::reload, this, &DbRadioGroup::reload);
    // Runs before any connection a screen makes later, so handlers see the new value.
    connect(this, &RadioGroup::itemClicked, this, &DbRadioGroup::write);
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
    // A dataset that cannot be edited takes the choice back.
    if (!tryStartEdit() || !guard([&] { writeFieldText(field(), valueOf(index)); }))
        reload();
}

} // namespace kovar::ui
