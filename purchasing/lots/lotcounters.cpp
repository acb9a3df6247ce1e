/*
 * Counts the requests of one lot: add raises the total once per request and raises every situation
 * counter that the request's lot situations include, so one request can raise several counters.
 */
#include "lotcounters.h"

#include <algorithm>
#include <iterator>

namespace kovar::purchasing {

void LotCounters::add(const RequestSituation &request, int utilizaBaixa)
{
    ++m_quantidade;
    const Situations situations = request.lotSituations(utilizaBaixa);
    for (Situation situation : AllSituations) {
        if (situations.testFlag(situation))
            ++m_counts[index(situation)];
    }
}

int LotCounters::count(Situation situation) const
{
    return m_counts[index(situation)];
}

int LotCounters::index(Situation situation)
{
    // A situation's counter slot is its position in AllSituations, so the counters follow that
    // array's order.
    const auto at = std::find(std::begin(AllSituations), std::end(AllSituations), situation);
    return int(at - std::begin(AllSituations));
}

} // namespace kovar::purchasing
