/*
 * Gives the text colour of each situation, and of a lot browser row. A row's colour comes from its
 * displayed texts through an ordered chain of rules.
 */
#include "situationcolours.h"

#include "requestcodes.h"

namespace kovar::purchasing {

QColor SituationColours::of(Situation situation)
{
    switch (situation) {
    case Situation::AwaitingApproval:
        return purple();
    case Situation::Approved:
        return green();
    case Situation::Rejected:
        return red();
    case Situation::InPurchasing:
        return blue();
    case Situation::Bought:
        return black();
    case Situation::WrittenOff:
        return gray();
    }
    return purple();
}

QColor SituationColours::browserTextColour(const QString &aprovado, double numeroProcesso, double ordemCompra,
                                           const QString &dataBaixa, int utilizaBaixa)
{
    const bool writtenOff = !dataBaixa.isEmpty();
    // Like RequestSituation::isLive, a switch value other than 0 or 1 makes a row not live.
    const bool live = (utilizaBaixa == 1 && !writtenOff) || utilizaBaixa == 0;
    if (live) {
        if (aprovado == codes::AprovadoAguardando)
            return purple();
        if (aprovado == codes::AprovadoSim && numeroProcesso == 0)
            return green();
        if (aprovado == codes::AprovadoNao)
            return red();
        if (numeroProcesso != 0 && ordemCompra == 0)
            return blue(); // "N" was taken by the rule before
        if (ordemCompra > 0)
            return black();
    }
    // Only reached when the row is not live, or when no rule above matched.
    if (utilizaBaixa == 1 && writtenOff)
        return gray();
    // A live "I" row with a process but no order already took blue above, so only one without one
    // gets black here.
    if (aprovado == codes::AprovadoIncompleta)
        return black();
    // Reached, for example, by an empty flag with no process and no order.
    return purple();
}

} // namespace kovar::purchasing
