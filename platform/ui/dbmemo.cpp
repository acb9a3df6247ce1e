#include "dbmemo.h"

#include "exceptionguard.h"
#include "fieldlink.h"
#include "fieldvalue.h"

#include <platform/db/field.h>

#include <QFocusEvent>
#include <QTextBlock>

namespace kovar::ui {

DbMemo::DbMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(new FieldLink(this))
{
    setTabChangesFocus(true);
    connect(m_link, &FieldLink::reload, this, &DbMemo::reload);
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::onContentsChanged);
}

void DbMemo::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
}

db::DataSource *DbMemo::dataSource() const
{
    return m_link->dataSource();
}

void DbMemo::setDataField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

QString DbMemo::dataField() const
{
    return m_link->fieldName();
}

db::Field *DbMemo::field() const
{
    return m_link->field();
}

void DbMemo::setMaxLength(int maxLength)
{
    m_maxLength = qMax(0, maxLength);
}

int DbMemo::effectiveMaxLength() const
{
    if (m_maxLength > 0)
        return m_maxLength;
    const db::Field *f = field();
    return f && f->dataType() == db::DataType::String ? f->size() : 0;
}

void DbMemo::reload()
{
    if (m_reloading || m_startingEdit)
        return;
    m_reloading = true;
    const db::Field *f = field();
    const QString value = f ? f->asString() : QString();
    if (value != toPlainText())
        setPlainText(value);
    m_pending = false;
    m_reloading = false;
}

void DbMemo::onContentsChanged()
{
    if (m_reloading)
        return;
    const int limit = effectiveMaxLength();
    const QString text = toPlainText();
    if (limit > 0 && text.size() > limit) {
        // Cut what went past the limit where it was typed or pasted.
        QTextCursor cursor = textCursor();
        const int position = cursor.position();
        const int excess = int(text.size()) - limit;
        m_reloading = true;
        cursor.setPosition(qMax(0, position - excess));
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        m_reloading = false;
        setTextCursor(cursor);
    }
    if (!field() || m_pending)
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

void DbMemo::commitEdit()
{
    db::Field *f = field();
    if (!m_pending || !f)
        return;
    writeFieldText(f, toPlainText());
    m_pending = false;
}

void DbMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!guard([this] { commitEdit(); }))
        setFocus(Qt::OtherFocusReason);
}

} // namespace kovar::ui
