/*
 * Adds key preview to a window by filtering key presses for the whole application. The filter
 * ignores widgets outside the watched window and acts only at the focused widget, where the key
 * starts. Enter goes through handleEnter, which decides by memo, grid and grid rule whether to
 * move the focus, move a cell or let the key through. Esc closes the window when enabled.
 */
#include "keynavigation.h"

#include "exceptionguard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace kovar::ui {

namespace {

QAbstractItemView *itemViewOf(QWidget *widget)
{
    // Walking up the parents finds the view that owns a cell editor or viewport. The walk stops at
    // the window, so a view in another window is never found.
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            return view;
    }
    return nullptr;
}

bool isMemo(const QWidget *widget)
{
    return qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}

} // namespace

KeyNavigation::KeyNavigation(QWidget *window, GridEnter gridEnter)
    : QObject(window)
    , m_window(window)
    , m_gridEnter(gridEnter)
{
    // The host owns the application object; watching it is how the window sees keys first.
    qApp->installEventFilter(this);
}

KeyNavigation::~KeyNavigation()
{
    // The application object may already be destroyed when this is, so qApp is checked first.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyNavigation::focusNextControl(QWidget *from)
{
    if (!from)
        return false;
    QWidget *window = from->window();
    // The focus chain is circular. Stopping back at from limits the walk to one lap, so a window
    // with no other tab stop returns false.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (w->window() != window || w->focusProxy() || !w->isEnabled() || !w->isVisibleTo(window))
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        w->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

void KeyNavigation::moveToNextColumn(QTableView *view)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !view->model())
        return;
    const QHeaderView *header = view->horizontalHeader();
    int visual = header->visualIndex(current.column());
    for (int step = 0; step < header->count(); ++step) {
        // Steps in visual order, wrapping with the modulo. With three columns and the current one
        // at visual 2, the next is visual 0. When the other columns are all hidden, the lap comes
        // back to the current column.
        visual = (visual + 1) % header->count();
        const int logical = header->logicalIndex(visual);
        if (!view->isColumnHidden(logical)) {
            view->setCurrentIndex(view->model()->index(current.row(), logical, current.parent()));
            return;
        }
    }
}

bool KeyNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_window || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget != m_window && !m_window->isAncestorOf(widget))
        return false;
    // A key travels up from the focused control; act once, where it starts.
    QWidget *focus = QApplication::focusWidget();
    // Without a focused widget, the first widget of the window that receives the key acts.
    if (focus && widget != focus)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Masking the keypad modifier lets the keypad Enter count as a plain Enter.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier)
        return handleEnter(focus ? focus : widget);
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && m_escapeCloses) {
        guard([this] { m_window->close(); });
        return true;
    }
    return false;
}

bool KeyNavigation::handleEnter(QWidget *focus)
{
    if (isMemo(focus))
        return false;
    if (QAbstractItemView *view = itemViewOf(focus)) {
        // An open cell editor takes its Enter to finish the edit.
        if (focus != view)
            return false;
        switch (m_gridEnter) {
        case GridEnter::GridOwn:
            return false;
        case GridEnter::NextColumn:
            if (auto *table = qobject_cast<QTableView *>(view))
                moveToNextColumn(table);
            // Returning false lets the grid still receive Enter after the current cell has moved.
            return false;
        case GridEnter::NextControl:
            break;
        }
    }
    focusNextControl(focus);
    // The key is consumed even when focusNextControl finds no next control.
    return true;
}

} // namespace kovar::ui
