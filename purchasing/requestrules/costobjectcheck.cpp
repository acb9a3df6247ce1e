/*
 * Checks a typed cost-object code by reading its row: an unreadable code or a missing row is
 * refused and its description is to be emptied, an inactive object is refused without touching the
 * description, and an active one yields its description.
 */
#include "costobjectcheck.h"

#include "materialcheck.h"
#include "requesteditorstatements.h"

#include <purchasing/records/statementread.h>
#include <platform/db/query.h>
#include <session/helperroutines.h>

namespace kovar::purchasing {

CostObjectCheck::Verdict CostObjectCheck::check(const QString &codigoObjetoCusto)
{
    Verdict verdict;
    const std::optional<qint64> codigo = MaterialCheck::code(codigoObjetoCusto);
    // An unreadable code runs the statement with -1 and is then refused by the test on codigo.
    StatementRead read(RequestEditorStatements::objetoCusto(), {{QStringLiteral("objeto"), codigo.value_or(-1)}});
    const kovar::db::Query *q = read.firstRow();
    if (!codigo || !q) {
        verdict.refusal = SaveRefusal{QStringLiteral("Objeto de Custo Inexistente !"), kovar::ui::MessageKind::Error,
                                      RequestEditorField::CostObject, false};
        verdict.emptyDescription = true;
        return verdict;
    }
    if (q->fieldByName(QStringLiteral("ativo"))->asInteger() == 0) {
        verdict.refusal = SaveRefusal{QStringLiteral("Objeto de Custo não esta Ativo!!"), kovar::ui::MessageKind::Warning,
                                      RequestEditorField::CostObject, false};
        return verdict;
    }
    // The description comes from a separate lookup by code, not from the row just read.
    verdict.descricao = descricao(*codigo);
    return verdict;
}

QVariant CostObjectCheck::descricao(const QVariant &codigoObjetoCusto)
{
    return kovar::session::BuscaCampo(QStringLiteral("KOVAR_GER.OBJETO_CUSTO"), QStringLiteral("descricao"),
                                      QStringLiteral("codigo_objeto_custo"), QString(), codigoObjetoCusto);
}

} // namespace kovar::purchasing
