/*
 * announce defers setting the dynamic property. A watcher's event filter hands events to
 * isAnnouncement, which checks the property name and whether a row count can be read back.
 */
#include "screenreadiness.h"

#include <QDynamicPropertyChangeEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace kovar::ui {

namespace {

constexpr char RowsProperty[] = "kovarScreenRows";

} // namespace

void ScreenReadiness::announce(QWidget *screen, int rows)
{
    // Queued: a screen announces from inside its show handler, before its modal loop exists.
    QTimer::singleShot(0, screen, [screen = QPointer<QWidget>(screen), rows] {
        if (!screen || !screen->isVisible())
            return;
        // repaint paints at once, so the data is on screen before the property change reaches the
        // watcher.
        screen->repaint();
        screen->setProperty(RowsProperty, rows);
    });
}

bool ScreenReadiness::isAnnouncement(const QObject *watched, const QEvent *event)
{
    if (!watched || event->type() != QEvent::DynamicPropertyChange)
        return false;
    const auto *change = static_cast<const QDynamicPropertyChangeEvent *>(event);
    // Removing the property raises this event too, but announcedRows then gives -1, so it is not
    // taken as an announcement.
    return change->propertyName() == RowsProperty && announcedRows(watched) >= 0;
}

int ScreenReadiness::announcedRows(const QObject *screen)
{
    const QVariant rows = screen ? screen->property(RowsProperty) : QVariant();
    return rows.isValid() ? rows.toInt() : -1;
}

} // namespace kovar::ui
