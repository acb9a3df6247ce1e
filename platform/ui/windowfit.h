#pragma once

#include <QSize>

class QWidget;

namespace kovar::ui {

class Grid;

// Sizes a window that shows a grid so that the grid's columns show at their starting widths:
// never narrower than the window's designed size, never wider than the screen's free area, and
// centred on that screen.
class WindowFit
{
public:
    static void toGrid(QWidget *window, const Grid *grid, const QSize &designSize);
    // The width the window takes: `wanted` within the design width and the screen's width.
    static int width(int wanted, int designWidth, int screenWidth);
};

} // namespace kovar::ui
