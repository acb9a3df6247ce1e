/*
 * Decides what Enter does on a form. apply() acts only on a plain Enter. A classic data grid moves
 * its column and still gets the key. A memo keeps the key, and on a single form so do the cells of
 * a table view. Anything else moves the focus along the tab chain and swallows the key. The grid's
 * kind comes from GridKind, which reads the mark a screen sets on its views.
 */
#include "enterkeyrule.h"

#include "gridkind.h"

#include <QMenu> // grid.h holds a QPointer<QMenu> on a forward declaration
#include <platform/ui/grid.h>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kovar::framework {

bool EnterKeyRule::isEnter(const QKeyEvent *event)
{
    const bool enterKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is dropped so the numeric pad's Enter counts as plain Enter, while
    // Shift+Enter or Ctrl+Enter is not treated as Enter at all.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return enterKey && modifiers == Qt::NoModifier;
}

bool EnterKeyRule::isMemo(const QWidget *widget)
{
    // Walks up the parents, stopping at the window, so a child of a memo (such as its viewport)
    // counts as the memo itself.
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w))
            return true;
    }
    return false;
}

void EnterKeyRule::focusNext(QWidget *form)
{
    // Tab's own path: the next control of the window in tab order that takes the focus.
    QWidget *start = form->focusWidget() ? form->focusWidget() : form;
    QWidget *candidate = start;
    // Stops after one full turn of the chain, back at the start, when no control qualifies; the
    // focus then stays where it was.
    do {
        candidate = candidate->nextInFocusChain();
        const bool takesTab = (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        // Only controls of the form's own window qualify, so controls of other top-level windows
        // met in the chain are passed over.
        if (candidate != form && candidate->window() == form && candidate->isVisible() && candidate->isEnabled()
            && takesTab && !candidate->focusProxy()) {
            candidate->setFocus(Qt::TabFocusReason);
            return;
        }
    } while (candidate != start);
}

bool EnterKeyRule::apply(Variant variant, QWidget *form, QWidget *focused, QKeyEvent *event)
{
    if (!isEnter(event))
        return false;
    // An unmarked grid reads as a data grid, so this branch also takes any grid a screen never
    // marked.
    if (kovar::ui::Grid *grid = GridKind::gridAround(focused); grid && GridKind::of(grid) == GridKind::DataGrid) {
        // The grid still gets the key after its column moved.
        grid->moveToNextColumn();
        return false;
    }
    // ListScreen has no case of its own: past the grid check, everything on a list screen, a memo
    // included, moves the focus.
    if (variant == SingleForm && (isMemo(focused) || GridKind::isViewSite(focused)))
        return false;
    if (variant == DetailScreen && isMemo(focused))
        return false;
    focusNext(form);
    return true;
}

} // namespace kovar::framework
