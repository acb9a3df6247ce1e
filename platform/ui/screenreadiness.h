#pragma once

class QEvent;
class QObject;
class QWidget;

namespace kovar::ui {

// How a screen tells whoever watches it without a person at the display (the host's --screenshot
// and --export) that it has loaded its data and painted it, and how many rows its main grid
// holds. The screen announces it once its showing is over and its own event loop runs, so the
// watcher may close it right away: a modal screen closed while it is still being shown would
// start its loop hidden and never end.
// The announcement is the dynamic property "kovarScreenRows" set on the screen, which an
// application-wide event filter sees as a QEvent::DynamicPropertyChange; the host and the module
// each link this class and meet only through that name.
class ScreenReadiness
{
public:
    // Announces `screen` ready, with `rows` rows in its main grid, from the event loop that shows
    // it, after painting it with its data.
    static void announce(QWidget *screen, int rows);

    // True when `event`, delivered to `watched`, is the announcement of a screen.
    static bool isAnnouncement(const QObject *watched, const QEvent *event);
    // The rows announced by `screen`; -1 while it has announced nothing.
    static int announcedRows(const QObject *screen);
};

} // namespace kovar::ui
