#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kovar::test {

// Ends the test program with a message when a step it guards has not returned after `limit`: a
// step that hangs (or parses for minutes on the thread that would run a QTimer) fails at once and
// alone. It never decides an outcome by time: a guarded step that returns passes or fails on what
// it returned.
class Watchdog
{
public:
    Watchdog(const QString &step, std::chrono::seconds limit = std::chrono::seconds(120));
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace kovar::test
