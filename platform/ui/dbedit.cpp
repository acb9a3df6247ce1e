#include "dbedit.h"

#include "displayformat.h"
#include "fieldvalue.h"

#include <platform/db/field.h>

#include <QRegularExpressionValidator>

namespace kovar::ui {

DbEdit::DbEdit(QWidget *parent)
    : DataAwareControl<LineEdit>(parent)
{
    connect(link(), &FieldLink::reload, this, &DbEdit::reload);
    connect(this, &QLineEdit::textEdited, this, &DbEdit::onTextEdited);
}

void DbEdit::setDigitsOnly(bool digitsOnly)
{
    m_digitsOnly = digitsOnly;
    setValidator(digitsOnly ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this)
                            : nullptr);
}

void DbEdit::setUpperCase(bool upperCase)
{
    m_upperCase = upperCase;
    if (upperCase && text() != text().toUpper())
        setText(text().toUpper());
}

void DbEdit::reload()
{
    // The edit state that typing starts must not wipe out what is being typed.
    if (m_reloading || startingEdit())
        return;
    m_reloading = true;
    const db::Field *f = field();
    QString shown;
    if (f) {
        const QString format = f->displayFormat();
        shown = (hasFocus() || format.isEmpty()) ? editText(f->value()) : DisplayFormat::formatValue(f->value(), format);
        if (f->dataType() == db::DataType::String && f->size() > 0)
            setMaxLength(f->size());
    }
    if (m_upperCase)
        shown = shown.toUpper();
    if (shown != text())
        setText(shown);
    m_pending = false;
    m_reloading = false;
}

void DbEdit::onTextEdited(const QString &typed)
{
    if (m_upperCase && typed != typed.toUpper()) {
        const int cursor = cursorPosition();
        setText(typed.toUpper());
        setCursorPosition(cursor);
    }
    if (!field()) {
        m_pending = false;
        return;
    }
    // The first keystroke puts the record into edit state; a dataset that cannot be edited
    // takes the typing back.
    if (!tryStartEdit()) {
        reload();
        return;
    }
    m_pending = true;
}

void DbEdit::commitEdit()
{
    if (!m_pending)
        return;
    db::Field *f = field();
    if (!f) {
        m_pending = false;
        return;
    }
    writeFieldText(f, text());
    m_pending = false;
    reload();
}

void DbEdit::focusInEvent(QFocusEvent *event)
{
    LineEdit::focusInEvent(event);
    // A formatted value is edited as plain text.
    if (!m_pending && field() && !field()->displayFormat().isEmpty())
        reload();
}

} // namespace kovar::ui
