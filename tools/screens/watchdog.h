#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kovar::screens {

// The last line of defence of an unattended run: when a picture takes longer than its limit even
// though the event loop is stuck (a screen busy outside the event loop, a modal loop nobody can
// reach), the process ends with a message instead of hanging. Timers on the event loop handle
// every other case.
class Watchdog
{
public:
    Watchdog(const QString &what, int seconds);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    // The exit status of a run that the watchdog ended.
    static constexpr int ExitCode = 4;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace kovar::screens
