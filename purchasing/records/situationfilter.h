#pragma once

#include "requestsituation.h"

#include <QString>

namespace kovar::purchasing {

// The situation check boxes of the lot browser and which rows they let through. A loose request
// is listed by its own flags; a lot by the situation of its representative request (a lot
// without requests has an incomplete one). Written-off requests never pass through the five
// situation boxes of a lot while the write-off switch is on.
class SituationFilter
{
public:
    SituationFilter() = default;
    SituationFilter(Situations situations, bool incompletas)
        : m_situations(situations & ~Situations(Situation::WrittenOff)), m_incompletas(incompletas) {}

    // Check box value as the list statement takes it: "S" or "N".
    static QString parameterValue(bool checked) { return checked ? QStringLiteral("S") : QStringLiteral("N"); }

    Situations situations() const { return m_situations; }
    bool incompletas() const { return m_incompletas; }

    bool acceptsLooseRequest(const RequestSituation &request, int utilizaBaixa) const;
    bool acceptsLot(const RequestSituation &representative, int utilizaBaixa) const;

private:
    Situations m_situations;
    bool m_incompletas = false;
};

} // namespace kovar::purchasing
