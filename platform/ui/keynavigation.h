#pragma once

#include <QObject>
#include <QPointer>

class QTableView;
class QWidget;

namespace kovar::ui {

// The screens' keyboard habits, seen before the focused control gets the key (key preview):
// Enter moves to the next control as Tab does; in a memo it stays a line break; in a grid it
// follows the grid rule given at construction. Esc closes the window when asked to (templates
// whose menu carries an Esc item leave that to the menu).
class KeyNavigation : public QObject
{
    Q_OBJECT

public:
    enum class GridEnter {
        NextColumn,   // the current cell moves one column right, wrapping to the first; the grid gets the key too
        GridOwn,      // the grid handles Enter itself
        NextControl   // the focus leaves the grid for the next control
    };

    explicit KeyNavigation(QWidget *window, GridEnter gridEnter = GridEnter::NextColumn);
    ~KeyNavigation() override;

    void setGridEnter(GridEnter gridEnter) { m_gridEnter = gridEnter; }
    GridEnter gridEnter() const { return m_gridEnter; }
    void setEscapeCloses(bool closes) { m_escapeCloses = closes; }
    bool escapeCloses() const { return m_escapeCloses; }

    // Moves the focus from `from` to the next control in tab order of its window; false when
    // there is none.
    static bool focusNextControl(QWidget *from);
    // Makes the next visible column current in the current row, from the last back to the first.
    static void moveToNextColumn(QTableView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleEnter(QWidget *focus);

    QPointer<QWidget> m_window;
    GridEnter m_gridEnter;
    bool m_escapeCloses = false;
};

} // namespace kovar::ui
