#pragma once

#include <QColor>
#include <QFlags>
#include <QString>

namespace kovar::purchasing {

// The situations that the purchase screens count, filter and colour. They are not exclusive: a
// request awaiting approval that was already taken into a purchase process is both.
enum class Situation {
    AwaitingApproval = 0x01, // aguardando_aprovacao
    Approved = 0x02,         // aprovadas
    Rejected = 0x04,         // reprovadas
    InPurchasing = 0x08,     // em_compras
    Bought = 0x10,           // compradas
    WrittenOff = 0x20,       // baixadas
};
Q_DECLARE_FLAGS(Situations, Situation)
Q_DECLARE_OPERATORS_FOR_FLAGS(Situations)

// In the order of the counter columns of the lot browser.
inline constexpr Situation AllSituations[] = {Situation::AwaitingApproval, Situation::Approved,
                                              Situation::Rejected, Situation::InPurchasing,
                                              Situation::Bought, Situation::WrittenOff};

// The counter column of a situation ("aguardando_aprovacao", ..., "baixadas").
QString counterColumn(Situation situation);

// The columns of one purchase request that decide its situation, with the write-off switch
// (UTILIZA_BAIXA_SOLICIT_COMPRA) passed to each question. Null numbers are read as 0, a null
// approval flag as empty.
class RequestSituation
{
public:
    RequestSituation() = default;
    RequestSituation(const QString &aprovado, bool hasApprovalDate, double numeroProcesso,
                     double ordemCompra, bool writtenOff);

    const QString &aprovado() const { return m_aprovado; }
    bool hasApprovalDate() const { return m_hasApprovalDate; }
    double numeroProcesso() const { return m_numeroProcesso; }
    double ordemCompra() const { return m_ordemCompra; }
    bool writtenOff() const { return m_writtenOff; }

    // Incomplete: no approval flag at all (the statements show it as "I").
    bool isIncomplete() const { return m_aprovado.isEmpty(); }
    bool hasProcess() const { return m_numeroProcesso != 0; }
    // With the switch on, a written-off request counts only as written off.
    bool isLive(int utilizaBaixa) const;

    // The conditions of the lot counters (and of the lot detail grid colours).
    Situations lotSituations(int utilizaBaixa) const;
    // The one-or-zero flags of a loose request, which the lot browser also filters by.
    Situations looseSituations(int utilizaBaixa) const;

    // The lot detail grid colour: the first lot situation that holds, purple when none does.
    QColor lotDetailColour(int utilizaBaixa) const;

private:
    QString m_aprovado;
    bool m_hasApprovalDate = false;
    double m_numeroProcesso = 0;
    double m_ordemCompra = 0;
    bool m_writtenOff = false;
};

} // namespace kovar::purchasing
