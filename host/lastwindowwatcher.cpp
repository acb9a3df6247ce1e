/*
 * Quits the application once a top-level window hides and, after pending events have run, no
 * top-level widget is visible. The watcher must be installed as an application event filter so
 * that it sees every window's Hide event.
 */
#include "lastwindowwatcher.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kovar::host {

LastWindowWatcher::LastWindowWatcher(QObject *parent)
    : QObject(parent)
{
}

bool LastWindowWatcher::anyWindowVisible()
{
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            return true;
    }
    return false;
}

bool LastWindowWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // Only one check is queued per burst of Hide events; later hides wait for that check.
    if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()
        && !m_checkPending) {
        // Checked once the event settles: a screen may hide one window while it shows another.
        m_checkPending = true;
        QTimer::singleShot(0, this, [this] {
            m_checkPending = false;
            if (!anyWindowVisible())
                QCoreApplication::quit();
        });
    }
    // Every event is passed on unchanged, so the hide itself still happens.
    return false;
}

} // namespace kovar::host
