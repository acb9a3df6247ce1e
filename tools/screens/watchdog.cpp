/*
 * Starts a thread that waits on a condition variable for the given seconds. If the destructor has
 * not set m_finished and notified it first, the thread ends the whole process with ExitCode;
 * destruction joins the thread.
 */
#include "watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace kovar::screens {

Watchdog::Watchdog(const QString &what, int seconds)
{
    const QByteArray name = what.toLocal8Bit();
    m_thread = std::thread([this, name, seconds] {
        std::unique_lock lock(m_mutex);
        if (m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; }))
            return;
        std::fprintf(stderr, "kovar-screens: \"%s\" did not finish within %d s; giving up\n", name.constData(),
                     seconds);
        std::fflush(stderr);
        std::_Exit(ExitCode);
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_one();
    m_thread.join();
}

} // namespace kovar::screens
