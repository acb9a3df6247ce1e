/*
 * A thread started by the constructor waits up to the limit for the destructor's release; if the
 * wait times out, qFatal ends the process and names the step.
 */
#include "watchdog.h"

#include <QtGlobal>

namespace kovar::test {

Watchdog::Watchdog(const QString &step, std::chrono::seconds limit)
{
    m_thread = std::thread([this, step, limit] {
        std::unique_lock lock(m_mutex);
        if (!m_released.wait_for(lock, limit, [this] { return m_done; }))
            qFatal("watchdog: \"%s\" did not return within %lld s", qPrintable(step), static_cast<long long>(limit.count()));
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_released.notify_all();
    m_thread.join();
}

} // namespace kovar::test
