/*
 * Binds a plain-text edit to a dataset field. reload() copies the field's string into the editor.
 * The first change after a reload starts an edit and marks the text pending, and later changes
 * only update the editor. commitEdit() writes the pending text into the field, and leaving the
 * memo calls it.
 */
#include "dbmemo.h"

#include "exceptionguard.h"
#include "fieldvalue.h"

#include <platform/db/field.h>

#include <QFocusEvent>
#include <QTextBlock>

namespace kovar::ui {

DbMemo::DbMemo(QWidget *parent)
    : DataAwareControl<QPlainTextEdit>(parent)
{
    // Tab moves focus instead of inserting a tab, so leaving the memo with Tab goes through
    // focusOutEvent and commits.
    setTabChangesFocus(true);
    connect(link(), &FieldLink::reload, this, &DbMemo::reload);
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::onContentsChanged);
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
    // Only a String field lends its size; for example, a String field of size 40 with maxLength 0
    // gives 40, while any other type gives 0, meaning no limit.
    return f && f->dataType() == db::DataType::String ? f->size() : 0;
}

void DbMemo::reload()
{
    // Leaves the text alone while a reload is already running or while startingEdit() is true.
    if (m_reloading || startingEdit())
        return;
    m_reloading = true;
    const db::Field *f = field();
    const QString value = f ? f->asString() : QString();
    // Setting equal text is skipped because setPlainText resets the cursor and the undo history.
    if (value != toPlainText())
        setPlainText(value);
    // A reload throws away any pending text, so the next keystroke has to start the edit again.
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
        // The removal emits textChanged again; the flag makes that nested call return at once.
        m_reloading = true;
        // Removes the excess just before the cursor; for example, with limit 10, text of 12 and
        // the cursor at 7 after a paste, characters 5 and 6 are cut.
        cursor.setPosition(qMax(0, position - excess));
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        m_reloading = false;
        setTextCursor(cursor);
    }
    // Only the first change after a reload or a commit starts an edit; the ones after it find
    // m_pending already set.
    if (!field() || m_pending)
        return;
    if (!tryStartEdit()) {
        // The dataset refused the edit, so the field's text replaces what was typed.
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
    // Losing focus to another window or to a popup such as the context menu keeps the text
    // pending.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // When the commit throws, guard has already reported it (or swallowed an Abort), and focus
    // comes back so the text can be corrected.
    if (!guard([this] { commitEdit(); }))
        setFocus(Qt::OtherFocusReason);
}

} // namespace kovar::ui
