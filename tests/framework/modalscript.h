#pragma once

#include <QPointer>
#include <QTimer>

#include <functional>

class QDialog;

namespace kovar::framework::test {

// Drives a screen shown with exec(): the steps run once the modal window is up and active, as a
// user would act on it. A watchdog ends every modal window still open after `timeoutMs`, so a
// screen that refuses to close fails its test instead of hanging it.
class ModalScript
{
public:
    explicit ModalScript(std::function<void(QDialog *window)> steps, int timeoutMs = 10000);
    ~ModalScript();
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    bool ran() const { return m_ran; }
    bool timedOut() const { return m_timedOut; }

private:
    QTimer m_start;
    QTimer m_watchdog;
    std::function<void(QDialog *)> m_steps;
    bool m_ran = false;
    bool m_timedOut = false;
};

} // namespace kovar::framework::test
