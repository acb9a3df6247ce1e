#include "situationfilter.h"

namespace kovar::purchasing {

bool SituationFilter::acceptsLooseRequest(const RequestSituation &request, int utilizaBaixa) const
{
    // "Incompletas" selects lots only: a loose request always carries a flag of its own.
    return (request.looseSituations(utilizaBaixa) & m_situations) != 0;
}

bool SituationFilter::acceptsLot(const RequestSituation &representative, int utilizaBaixa) const
{
    if (m_incompletas && representative.isIncomplete())
        return true;
    return (representative.lotSituations(utilizaBaixa) & m_situations) != 0;
}

} // namespace kovar::purchasing
