#pragma once

#include <QDateTime>

#include <functional>

namespace kovar::module {

// The check that a modal purchase-request screen makes before it opens: the server's clock and
// the workstation's must not differ by more than 0.125 day (three hours).
class ClockCheck
{
public:
    // True when the clocks differ by more than three hours, in either direction; exactly three
    // hours still agree. Both values are compared as the wall-clock times they show.
    static bool clocksDiffer(const QDateTime &server, const QDateTime &local);

    // The workstation clock; tests may replace it (an empty function restores the real one).
    static QDateTime localNow();
    static void setLocalClockForTesting(std::function<QDateTime()> clock);
};

} // namespace kovar::module
