/*
 * Classifies a key press as one of the grid menu keys and, on the shortcut-override pass, claims
 * it so Qt delivers it to the grid as a key press.
 */
#include "gridmenukeys.h"

#include <QKeyEvent>

namespace kovar::framework {

GridMenuKeys::Key GridMenuKeys::of(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        if (key == Qt::Key_Insert)
            return Add;
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return Change;
        return None;
    }
    // Ctrl must be the only modifier: Ctrl+Shift+Del, or Del on its own, gives None.
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Delete)
        return Delete;
    return None;
}

bool GridMenuKeys::claim(QEvent *event)
{
    // Any other event type, or a key that is not a menu key, is left to the window's shortcuts.
    if (event->type() != QEvent::ShortcutOverride || of(static_cast<QKeyEvent *>(event)) == None)
        return false;
    event->accept();
    return true;
}

} // namespace kovar::framework
