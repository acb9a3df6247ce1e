/*
 * Maps a request's stored approval flag, process and order numbers and write-off state to
 * situation flags, under the lot rules and the loose rules. It also maps each situation to the
 * name of its counter column. The lot detail colour is the first situation set when the flags are
 * read in AllSituations order.
 */
#include "requestsituation.h"

#include "requestcodes.h"
#include "situationcolours.h"

namespace kovar::purchasing {

QString counterColumn(Situation situation)
{
    switch (situation) {
    case Situation::AwaitingApproval:
        return QStringLiteral("aguardando_aprovacao");
    case Situation::Approved:
        return QStringLiteral("aprovadas");
    case Situation::Rejected:
        return QStringLiteral("reprovadas");
    case Situation::InPurchasing:
        return QStringLiteral("em_compras");
    case Situation::Bought:
        return QStringLiteral("compradas");
    case Situation::WrittenOff:
        return QStringLiteral("baixadas");
    }
    // Only reached for a value outside the enum, which gets an empty column name.
    return QString();
}

RequestSituation::RequestSituation(const QString &aprovado, bool hasApprovalDate, double numeroProcesso,
                                   double ordemCompra, bool writtenOff)
    // The list statements show a missing flag as "I"; both spellings mean incomplete here.
    : m_aprovado(aprovado == codes::AprovadoIncompleta ? QString() : aprovado)
    , m_hasApprovalDate(hasApprovalDate)
    , m_numeroProcesso(numeroProcesso)
    , m_ordemCompra(ordemCompra)
    , m_writtenOff(writtenOff)
{
}

bool RequestSituation::isLive(int utilizaBaixa) const
{
    // Any switch value other than 0 or 1 makes no request live, so lotSituations then returns no
    // flags at all.
    return utilizaBaixa == 0 || (utilizaBaixa == 1 && !m_writtenOff);
}

Situations RequestSituation::lotSituations(int utilizaBaixa) const
{
    Situations result;
    // Added before the live test, so a written-off request with the switch on carries WrittenOff
    // and nothing else.
    if (utilizaBaixa == 1 && m_writtenOff)
        result |= Situation::WrittenOff;
    if (!isLive(utilizaBaixa))
        return result;
    if (m_aprovado == codes::AprovadoAguardando)
        result |= Situation::AwaitingApproval;
    if (m_aprovado == codes::AprovadoSim && !hasProcess())
        result |= Situation::Approved;
    if (m_aprovado == codes::AprovadoNao)
        result |= Situation::Rejected;
    // A request without any approval flag is not "other than N": like the database's comparison
    // with null, it counts in no approval-dependent counter.
    if (hasProcess() && m_ordemCompra == 0 && !isIncomplete() && m_aprovado != codes::AprovadoNao)
        result |= Situation::InPurchasing;
    if (m_ordemCompra > 0)
        result |= Situation::Bought;
    return result;
}

Situations RequestSituation::looseSituations(int utilizaBaixa) const
{
    Situations result;
    // Unlike the lot rules, awaiting and approved here also depend on the approval date, and
    // rejected drops out once written off, whatever the switch.
    if (m_aprovado == codes::AprovadoAguardando && !m_hasApprovalDate)
        result |= Situation::AwaitingApproval;
    if (m_aprovado == codes::AprovadoSim && !hasProcess() && m_hasApprovalDate)
        result |= Situation::Approved;
    if (m_aprovado == codes::AprovadoNao && !m_writtenOff)
        result |= Situation::Rejected;
    if (hasProcess() && m_ordemCompra == 0)
        result |= Situation::InPurchasing;
    if (m_ordemCompra > 0)
        result |= Situation::Bought;
    if (utilizaBaixa == 1 && m_writtenOff)
        result |= Situation::WrittenOff;
    return result;
}

QColor RequestSituation::lotDetailColour(int utilizaBaixa) const
{
    const Situations situations = lotSituations(utilizaBaixa);
    // First match wins. The "P" example above is purple, not blue.
    for (Situation situation : AllSituations) {
        if (situations.testFlag(situation))
            return SituationColours::of(situation);
    }
    // Reached when no flag is set, for example an incomplete request with no process and no order.
    return SituationColours::purple();
}

} // namespace kovar::purchasing
