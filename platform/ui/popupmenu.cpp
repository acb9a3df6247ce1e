/*
 * Builds a menu of named actions with shortcuts, finds an item by its object name, and hooks the
 * menu to a widget so that a right click pops it up at the cursor and its shortcuts act there.
 */
#include "popupmenu.h"

#include "exceptionguard.h"
#include "flatbutton.h"

#include <QAction>
#include <QPointer>

namespace kovar::ui {

PopupMenu::PopupMenu(QWidget *parent)
    : QMenu(parent)
{
}

QAction *PopupMenu::addItem(const QString &name, const QString &caption, const QKeySequence &shortcut,
                            FlatButton *button)
{
    QAction *action = addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    if (button)
        link(action, button);
    return action;
}

QAction *PopupMenu::addNamedSeparator(const QString &name)
{
    QAction *separator = addSeparator();
    separator->setObjectName(name);
    return separator;
}

QAction *PopupMenu::item(const QString &name) const
{
    // With duplicate names the first item added wins; an unknown name gives null.
    for (QAction *action : actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

void PopupMenu::attachTo(QWidget *widget, Qt::ShortcutContext context)
{
    // Shortcuts fire only for widgets that hold the action. Only items present at this call are
    // added, so items added afterwards get no shortcut on the widget.
    for (QAction *action : actions()) {
        action->setShortcutContext(context);
        widget->addAction(action);
    }
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint &pos) { popup(widget->mapToGlobal(pos)); });
}

void PopupMenu::link(QAction *item, FlatButton *button)
{
    // Through the QPointer, a button destroyed after linking makes the item do nothing rather than
    // call a deleted object.
    QPointer<FlatButton> target(button);
    guardedConnect(item, &QAction::triggered, item, [target] {
        if (target)
            target->performClick();
    });
}

} // namespace kovar::ui
