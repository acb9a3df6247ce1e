/*
 * The window width is the grid's preferred width plus the room the window keeps beside the grid,
 * kept between the design width and the available screen width. The height is the design height
 * capped by the screen, and the frame is then centred in the available area.
 */
#include "windowfit.h"

#include "grid.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kovar::ui {

int WindowFit::width(int wanted, int designWidth, int screenWidth)
{
    // Example: wanted 1200, design 900 and screen 1024 give 1024, while wanted 700 gives 900. The
    // min comes last, so the screen wins over a design wider than it.
    return std::min(std::max(wanted, designWidth), screenWidth);
}

void WindowFit::toGrid(QWidget *window, const Grid *grid, const QSize &designSize)
{
    if (!window || !grid)
        return;
    const QSize design = designSize.isValid() ? designSize : window->size();
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Without any screen the design size is taken as the area, so nothing is capped.
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), design);
    // What the window keeps beside its grid (margins, side panels) stays as laid out.
    const int beside = window->width() - grid->width();
    const int width = WindowFit::width(grid->preferredWidth() + beside, design.width(), area.width());
    const int height = std::min(design.height(), area.height());
    window->resize(width, height);
    const QRect frame = window->frameGeometry();
    // Centring uses the frame so that the title bar is counted. The max keeps the top-left corner
    // inside the area when the frame is larger than it.
    const QPoint centre = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
    window->move(std::max(area.left(), centre.x()), std::max(area.top(), centre.y()));
}

} // namespace kovar::ui
