#include "keypreview.h"

#include <platform/ui/exceptionguard.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kovar::framework {

KeyPreview::KeyPreview(QWidget *form, Handler handler)
    : QObject(form)
    , m_form(form)
    , m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void KeyPreview::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_enabled || !m_form)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // A key press travels up the parents when a child ignores it; only the first delivery, to
    // the focused control itself (or to the form when nothing has the focus), is the one the form
    // previews. Seen again on its way up, a key the grid passed on would move the focus as well.
    if (!widget || widget->window() != m_form)
        return false;
    QWidget *focused = QApplication::focusWidget();
    const bool firstDelivery = focused && focused->window() == m_form ? widget == focused : widget == m_form;
    if (!firstDelivery)
        return false;
    bool swallow = false;
    kovar::ui::guard([&] { swallow = m_handler(widget, static_cast<QKeyEvent *>(event)); });
    return swallow;
}

} // namespace kovar::framework
