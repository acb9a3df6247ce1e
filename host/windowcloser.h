#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace kovar::host {

// Closes the module's windows for an unattended run, whenever it is asked. A dialog shown with
// exec() is ended only from its own modal loop: one asked to close while it is still being shown
// (from its show handlers, or from a loop nested in them) would only be hidden, and its loop
// would then start hidden and never end. So such a dialog is ended when the event loop is about
// to wait for events while the dialog is the topmost modal window: that loop is its own.
class WindowCloser : public QObject
{
    Q_OBJECT

public:
    explicit WindowCloser(QObject *parent = nullptr);

    void close(QWidget *window);

private:
    void endWaitingLoops();

    QList<QPointer<QWidget>> m_closing;
};

} // namespace kovar::host
