#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QKeyEvent;

namespace kovar::framework {

// A handler of a form or control event that takes only its sender.
using NotifyHandler = std::function<void(QObject *sender)>;
using KeyHandler = std::function<void(QObject *sender, QKeyEvent *event)>;

// The state of one control that a detail screen locked for a read-only view, so that the next
// record can be shown with the control as it was.
struct TSavedObject
{
    QPointer<QObject> SavedObject;
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    NotifyHandler OnShow;
    NotifyHandler OnEnter;
    NotifyHandler OnExit;
    KeyHandler OnKeyDown;
};

} // namespace kovar::framework
