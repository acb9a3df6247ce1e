#include "lineedit.h"

#include "exceptionguard.h"

#include <QFocusEvent>

namespace kovar::ui {

bool LineEdit::s_refocusing = false;

LineEdit::LineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

LineEdit::ExitHandler LineEdit::takeExitHandler()
{
    ExitHandler handler = std::move(m_exitHandler);
    m_exitHandler = nullptr;
    return handler;
}

bool LineEdit::runExitHandler()
{
    commitEdit();
    if (!m_exitHandler)
        return true;
    // A copy: the handler may detach or replace itself while it runs.
    const ExitHandler handler = m_exitHandler;
    return handler();
}

void LineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window (a message box) or a menu taking the focus is no exit; neither is the edit
    // disappearing with its window, nor the focus passing through while a refused edit takes it back.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || s_refocusing || !isVisible())
        return;
    bool accepted = false;
    guard([&] { accepted = runExitHandler(); });
    if (!accepted)
        refocus();
}

void LineEdit::refocus()
{
    s_refocusing = true;
    setFocus(Qt::OtherFocusReason);
    s_refocusing = false;
}

} // namespace kovar::ui
