/*
 * Polls every 10 ms for a visible active modal QDialog and runs the steps on it once. A
 * single-shot watchdog rejects whatever modal dialogs remain open when the timeout fires.
 */
#include "modalscript.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

namespace kovar::framework::test {

ModalScript::ModalScript(std::function<void(QDialog *window)> steps, int timeoutMs)
    : m_steps(std::move(steps))
{
    m_start.setInterval(10);
    QObject::connect(&m_start, &QTimer::timeout, [this] {
        auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        // The poll stops only once a visible modal dialog is found, so the steps run at most once.
        m_start.stop();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
        m_ran = true;
        m_steps(window);
    });
    m_start.start();

    m_watchdog.setSingleShot(true);
    QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
        m_timedOut = true;
        // Loops because rejecting one modal dialog can leave another one active beneath it.
        while (auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            window->done(QDialog::Rejected);
    });
    m_watchdog.start(timeoutMs);
}

ModalScript::~ModalScript()
{
    // Both timers are stopped because their handlers capture this.
    m_start.stop();
    m_watchdog.stop();
}

} // namespace kovar::framework::test
