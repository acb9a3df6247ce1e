#include "editorconfiguration.h"

#include "requesteditorstatements.h"

#include <platform/db/query.h>
#include <session/helperroutines.h>

namespace kovar::purchasing {

namespace {

int configValue(const char *column)
{
    const QVariant value = kovar::session::ValorConfig(QString::fromLatin1(column));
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
    kovar::db::Query q(QStringLiteral("Data_Base"));
    q.setSql(RequestEditorStatements::utilizaLeadTime());
    q.open();
    if (q.isEmpty() || q.field(0)->isNull())
        return 0;
    return int(q.field(0)->asInteger());
}

} // namespace kovar::purchasing
