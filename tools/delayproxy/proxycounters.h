#pragma once

#include <QtGlobal>

#include <atomic>

namespace kovar::delayproxy {

// What a proxy has carried, read from any thread.
struct ProxyCounters
{
    std::atomic<int> connections{0};
    // Each time a client speaks again after its server has answered (its first words included):
    // the round trips a far server would cost it.
    std::atomic<qint64> roundTrips{0};
    std::atomic<qint64> bytesToServer{0};
    std::atomic<qint64> bytesToClient{0};
};

} // namespace kovar::delayproxy
