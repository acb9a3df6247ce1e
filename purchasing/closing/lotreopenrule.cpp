/*
 * Decides whether a closed lot may be reopened by checking that every request still awaits
 * approval, either in a query that is already open or in the stored rows read with the statement
 * it supplies.
 */
#include "lotreopenrule.h"

#include <purchasing/records/statementread.h>
#include <platform/db/query.h>

namespace kovar::purchasing {

bool LotReopenRule::awaitingApproval(const QVariant &aprovado, const QVariant &dataAprovacao)
{
    return !aprovado.isNull() && aprovado.toString() == QLatin1String("P") && dataAprovacao.isNull();
}

bool LotReopenRule::allowed(kovar::db::Query &requests)
{
    // An inactive or empty list has no request that could block the reopening, so it allows it.
    if (!requests.active() || requests.isEmpty())
        return true;
    // The bookmark is taken before the walk and restored after it, so the grid's current request
    // does not move.
    const kovar::db::Bookmark current = requests.bookmark();
    const bool allowed = !StatementRead(requests).any([](const kovar::db::Query &request) {
        return !awaitingApproval(request.fieldValue(QStringLiteral("APROVADO")),
                                 request.fieldValue(QStringLiteral("DATA_APROVACAO")));
    });
    requests.gotoBookmark(current);
    return allowed;
}

QStringList LotReopenRule::aprovacaoDasSolicitacoes()
{
    return {QStringLiteral("SELECT aprovado, data_aprovacao FROM kovar_mat.solicitacao_compra"),
            QStringLiteral(" WHERE id_solicitacao_lote = CAST(:id_solicitacao_lote AS integer)"),
            QStringLiteral(" ORDER BY ano_solicitacao, numero_solicitacao"),
            QStringLiteral("   FOR SHARE")};
}

} // namespace kovar::purchasing
