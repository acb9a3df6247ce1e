#pragma once

class QEvent;
class QKeyEvent;

namespace kovar::framework {

// The keys of a grid's context menu (the detail templates' PopupMenu2): Ins adds, Ctrl+Del
// deletes and Enter changes (or opens) the current row. While the grid has the focus they are the
// grid's, ahead of the window's own shortcuts (Ins is also the window's "Novo").
class GridMenuKeys
{
public:
    enum Key { None, Add, Change, Delete };

    static Key of(const QKeyEvent *event);

    // Claims a grid menu key for the grid that is about to get it: `event` is the shortcut
    // override the grid receives first, accepted so that no window shortcut takes the key and
    // the grid gets it as a key press. Returns whether it did.
    static bool claim(QEvent *event);
};

} // namespace kovar::framework
