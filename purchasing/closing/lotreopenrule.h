#pragma once

#include <QStringList>
#include <QVariant>

namespace kovar::db {
class Query;
}

namespace kovar::purchasing {

// A closed lot may be reopened only while the approvers have not dealt with any of its requests:
// every request still awaits approval (APROVADO "P" and no approval date).
class LotReopenRule
{
public:
    static bool awaitingApproval(const QVariant &aprovado, const QVariant &dataAprovacao);

    // Walks the requests from the first and stops at the first one that does not await approval;
    // the current request is the same afterwards.
    static bool allowed(kovar::db::Query &requests);

    // The approval state (aprovado, data_aprovacao) of every request of lot :id_solicitacao_lote
    // as stored, in the lot screen's order; the rows stay locked against an approval until the
    // transaction ends.
    static QStringList aprovacaoDasSolicitacoes();
};

} // namespace kovar::purchasing
