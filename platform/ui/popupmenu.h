#pragma once

#include <QKeySequence>
#include <QMenu>

namespace kovar::ui {

class FlatButton;

// A context menu whose items carry keyboard shortcuts. Attached to a window (or a grid), the
// window shows it on a right click and its shortcuts work there. An item linked to a tool-bar
// button clicks that button.
class PopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit PopupMenu(QWidget *parent = nullptr);

    // Adds an item named `name`; with a button, triggering the item clicks the button.
    QAction *addItem(const QString &name, const QString &caption, const QKeySequence &shortcut = QKeySequence(),
                     FlatButton *button = nullptr);
    QAction *addNamedSeparator(const QString &name);
    QAction *item(const QString &name) const;

    // Makes `widget` show this menu on a right click and answer its shortcuts; `context` says
    // where the shortcuts apply (the whole window, or only while the widget has the focus).
    void attachTo(QWidget *widget, Qt::ShortcutContext context = Qt::WindowShortcut);

    static void link(QAction *item, FlatButton *button);
};

} // namespace kovar::ui
