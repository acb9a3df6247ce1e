/*
 * Copies the lot header columns of the lot query's current row into a RequestLotValues, each field
 * looked up by column name, so the request save rules can read the lot's values without holding
 * the query; a null column stays a null variant.
 */
#include "requestlotvalues.h"

#include <platform/db/query.h>

namespace kovar::purchasing {

RequestLotValues RequestLotValues::fromRow(const kovar::db::Query &lot)
{
    RequestLotValues values;
    // Each field takes the value of the row the query is on, so the caller must position the query
    // on the lot first.
    values.idSolicitacaoLote = lot.fieldValue(QStringLiteral("ID_SOLICITACAO_LOTE"));
    values.codigoEmpresa = lot.fieldValue(QStringLiteral("CODIGO_EMPRESA"));
    values.dataSolicitacao = lot.fieldValue(QStringLiteral("DATA_SOLICITACAO"));
    values.codigoAlmoxarifado = lot.fieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"));
    values.codigoFuncionario = lot.fieldValue(QStringLiteral("CODIGO_FUNCIONARIO"));
    values.origem = lot.fieldValue(QStringLiteral("ORIGEM"));
    values.prioridade = lot.fieldValue(QStringLiteral("PRIORIDADE"));
    values.sequencialOrdemServico = lot.fieldValue(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"));
    values.tipo = lot.fieldValue(QStringLiteral("TIPO"));
    values.usoInterno = lot.fieldValue(QStringLiteral("USO_INTERNO"));
    return values;
}

} // namespace kovar::purchasing
