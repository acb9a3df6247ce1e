#include "lotdetailstatements.h"

#include "lotbrowserstatements.h"

namespace kovar::purchasing {

QStringList LotDetailStatements::solicitacaoCompra()
{
    return LotBrowserStatements::requestsWithDescriptions(
        QStringLiteral("kovar_mat.v_solicitacao_compra_usuario"),
        QStringLiteral("s.id_solicitacao_lote = CAST(:id_solicitacao_lote AS integer)"));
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
