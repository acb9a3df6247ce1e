#include "lotdetailstatements.h"

#include "lotbrowserstatements.h"

namespace kovar::purchasing {

QStringList LotDetailStatements::solicitacaoCompra()
{
    return {QStringLiteral("SELECT s.*,"),
            QStringLiteral("       e.razao_social,"),
            QStringLiteral("       oc.descricao desc_objeto_custo_orcamento,"),
            QStringLiteral("       emp.descricao descricao_empenho,"),
            QStringLiteral("       f.nome nome_funcionario,"),
            QStringLiteral("       a.nome nome_almoxarifado"),
            QStringLiteral("  FROM kovar_mat.v_solicitacao_compra_usuario s"),
            QStringLiteral("  LEFT JOIN kovar_fis.empresa e ON e.codigo_empresa = s.codigo_empresa"),
            QStringLiteral("  LEFT JOIN kovar_ger.objeto_custo oc ON oc.codigo_objeto_custo = s.codigo_objeto_custo_orcamento"),
            QStringLiteral("  LEFT JOIN kovar_ger.empenho emp ON emp.codigo_empenho = s.codigo_empenho"),
            QStringLiteral("  LEFT JOIN kovar_rh.funcionario f ON f.codigo_funcionario = s.codigo_funcionario"),
            QStringLiteral("  LEFT JOIN kovar_mat.almoxarifado a ON a.codigo_almoxarifado = s.codigo_almoxarifado"),
            QStringLiteral(" WHERE s.id_solicitacao_lote = CAST(:id_solicitacao_lote AS integer)")};
}

QStringList LotDetailStatements::solicitacaoCompraInsert()
{
    return LotBrowserStatements::solicitacaoCompraLoteInsert();
}

// A request of a lot is changed and deleted as a loose request is: the same columns by the key.
QStringList LotDetailStatements::solicitacaoCompraModify()
{
    return LotBrowserStatements::solicitacaoCompraPadraoModify();
}

QStringList LotDetailStatements::solicitacaoCompraDelete()
{
    return LotBrowserStatements::solicitacaoCompraPadraoDelete();
}

QString LotDetailStatements::pesquisaAlmoxarifado()
{
    return QStringLiteral("SELECT CODIGO_ALMOXARIFADO \"Código\", NOME \"Nome\"\n"
                          "  FROM KOVAR_MAT.ALMOXARIFADO\n"
                          " WHERE CODIGO_EMPRESA = CAST(:codigo_empresa AS integer)");
}

QString LotDetailStatements::pesquisaSolicitante()
{
    return QStringLiteral("SELECT CODIGO_FUNCIONARIO \"Código\", NOME \"Nome\"\n"
                          "  FROM KOVAR_RH.FUNCIONARIO");
}

QString LotDetailStatements::pesquisaOrdemServico()
{
    return QStringLiteral("SELECT sequencial_ordem_servico \"Código\", data_abertura \"Data Abertura\",\n"
                          "       descricao_ordem_servico \"Descrição\"\n"
                          "  FROM kovar_man.ordem_servico\n"
                          " WHERE data_pre_encerramento IS NULL\n"
                          "   AND data_encerramento IS NULL\n"
                          "   AND codigo_empresa = CAST(:codigo_empresa AS integer)\n"
                          " ORDER BY data_abertura DESC");
}

} // namespace kovar::purchasing
