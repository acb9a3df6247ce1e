#pragma once

#include <purchasing/records/requestsituation.h>

#include <array>

namespace kovar::purchasing {

// The request counters of one lot: how many requests it has and how many are in each situation.
// The situations overlap, so the counters need not add up to the number of requests.
class LotCounters
{
public:
    void add(const RequestSituation &request, int utilizaBaixa);

    int quantidadeSolicitacao() const { return m_quantidade; }
    int count(Situation situation) const;

private:
    static int index(Situation situation);

    int m_quantidade = 0;
    std::array<int, 6> m_counts{};
};

} // namespace kovar::purchasing
