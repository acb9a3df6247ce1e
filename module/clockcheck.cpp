#include "clockcheck.h"

#include <QTimeZone>

namespace kovar::module {

namespace {

std::function<QDateTime()> &localClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// The wall-clock reading as milliseconds, free of time-zone rules, so a daylight-saving change
// between the two readings cannot count as a clock difference.
qint64 wallClockMsecs(const QDateTime &value)
{
    return QDateTime(value.date(), value.time(), QTimeZone::utc()).toMSecsSinceEpoch();
}

} // namespace

bool ClockCheck::clocksDiffer(const QDateTime &server, const QDateTime &local)
{
    constexpr qint64 kTolerance = 3LL * 60 * 60 * 1000; // 0.125 day
    const qint64 serverMs = wallClockMsecs(server);
    const qint64 localMs = wallClockMsecs(local);
    return serverMs - kTolerance > localMs || serverMs + kTolerance < localMs;
}

QDateTime ClockCheck::localNow()
{
    return localClock() ? localClock()() : QDateTime::currentDateTime();
}

void ClockCheck::setLocalClockForTesting(std::function<QDateTime()> clock)
{
    localClock() = std::move(clock);
}

} // namespace kovar::module
