#include "windowcloser.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace kovar::host {

namespace {

// Inside exec(), between its show and its return: exec() sets WA_ShowModal for that time.
bool inExec(const QWidget *window)
{
    return qobject_cast<const QDialog *>(window) && window->testAttribute(Qt::WA_ShowModal);
}

void end(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

} // namespace

WindowCloser::WindowCloser(QObject *parent)
    : QObject(parent)
{
    // Only a loop that waits for events emits this, never a processEvents() call inside a show
    // handler.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &WindowCloser::endWaitingLoops);
}

void WindowCloser::close(QWidget *window)
{
    if (!window)
        return;
    if (!inExec(window)) {
        end(window);
        return;
    }
    m_closing.append(window);
}

void WindowCloser::endWaitingLoops()
{
    QList<QPointer<QWidget>> still;
    for (const QPointer<QWidget> &window : std::as_const(m_closing)) {
        if (!window || !inExec(window))
            continue;
        if (window == QApplication::activeModalWidget())
            end(window);
        else
            still.append(window);
    }
    m_closing = still;
}

} // namespace kovar::host
