/*
 * Shows a field's value in a label, formatted with the field's display format, as plain text so
 * any markup in the value is shown literally.
 */
#include "dbtext.h"

#include "displayformat.h"

#include <platform/db/field.h>

namespace kovar::ui {

DbText::DbText(QWidget *parent)
    : DataAwareControl<QLabel>(parent)
{
    setTextFormat(Qt::PlainText);
    connect(link(), &FieldLink::reload, this, &DbText::reload);
}

void DbText::reload()
{
    const db::Field *f = field();
    setText(f ? DisplayFormat::formatValue(f->value(), f->displayFormat()) : QString());
}

} // namespace kovar::ui
