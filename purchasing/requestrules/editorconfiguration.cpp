/*
 * Reads the editor's configuration switches through the session's configuration lookup, and the
 * lead-time switch through its own statement each time it is asked for. Every value that is
 * missing or null reads as 0.
 */
#include "editorconfiguration.h"

#include "requesteditorstatements.h"

#include <purchasing/records/statementread.h>
#include <platform/db/query.h>
#include <session/helperroutines.h>

namespace kovar::purchasing {

namespace {

int configValue(const char *column)
{
    const QVariant value = kovar::session::ValorConfig(QString::fromLatin1(column));
    // A null value gives 0; a value that is not a number also gives 0, as QVariant::toInt does.
    return value.isNull() ? 0 : value.toInt();
}

} // namespace

EditorConfiguration EditorConfiguration::read()
{
    EditorConfiguration config;
    config.planoContasUnificado = configValue("plano_contas_unificado");
    config.utilizaBaixaSolicitCompra = configValue("Utiliza_Baixa_Solicit_Compra");
    config.utilizaReplicacaoDados = configValue("utiliza_replicacao_dados");
    config.dataSolicitacaoCompra = configValue("DATA_SOLICITACAO_COMPRA");
    return config;
}

int EditorConfiguration::utilizaLeadTime()
{
    StatementRead read(RequestEditorStatements::utilizaLeadTime());
    const kovar::db::Query *q = read.firstRow();
    // The first column of the first row, or 0 when there is no row or the value is null.
    return q && !q->field(0)->isNull() ? int(q->field(0)->asInteger()) : 0;
}

} // namespace kovar::purchasing
