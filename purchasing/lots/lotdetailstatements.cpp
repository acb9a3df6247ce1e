/*
 * Builds the SQL of the lot detail screen. The request list and the three request writes are taken
 * from LotBrowserStatements, so both lot screens run one text for each. The stored-lot read and
 * the three pick lists are written here. The lot number and the company are bound parameters and
 * never part of the text.
 */
#include "lotdetailstatements.h"

#include "lotbrowserstatements.h"

namespace kovar::purchasing {

QStringList LotDetailStatements::solicitacaoCompra()
{
    // The lot's requests come from the user's request view. The lot number is cast to integer, so
    // a parameter bound as text still matches the integer column.
    return LotBrowserStatements::requestsWithDescriptions(
        QStringLiteral("kovar_mat.v_solicitacao_compra_usuario"),
        QStringLiteral("s.id_solicitacao_lote = CAST(:id_solicitacao_lote AS integer)"));
}

QStringList LotDetailStatements::loteArmazenado()
{
    // The lot reads as FECHADA only when both closing stamps are set; a lot with just the user or
    // just the date reads as ABERTA. The left joins keep the lot when its warehouse or employee is
    // missing and leave that name null, and the warehouse is matched within the lot's own company.
    // FOR SHARE OF sl locks only the lot's row, not the joined rows, until the transaction ends.
    return {QStringLiteral("SELECT sl.codigo_empresa, sl.data_solicitacao, sl.descricao, sl.data_criacao,"),
            QStringLiteral("       sl.usuario_criacao, sl.origem, sl.tipo, sl.codigo_almoxarifado,"),
            QStringLiteral("       a.nome descricao_almoxarifado, sl.codigo_funcionario, f.nome nome_funcionario,"),
            QStringLiteral("       sl.sequencial_ordem_servico, sl.prioridade, sl.uso_interno, sl.data_fechamento,"),
            QStringLiteral("       sl.usuario_fechamento,"),
            QStringLiteral("       CASE WHEN sl.usuario_fechamento IS NOT NULL AND sl.data_fechamento IS NOT NULL"),
            QStringLiteral("            THEN 'FECHADA' ELSE 'ABERTA' END situacao_fechamento"),
            QStringLiteral("  FROM kovar_mat.solicitacao_lote sl"),
            QStringLiteral("  LEFT JOIN kovar_mat.almoxarifado a"),
            QStringLiteral("         ON a.codigo_almoxarifado = sl.codigo_almoxarifado AND a.codigo_empresa = sl.codigo_empresa"),
            QStringLiteral("  LEFT JOIN kovar_rh.funcionario f ON f.codigo_funcionario = sl.codigo_funcionario"),
            QStringLiteral(" WHERE sl.id_solicitacao_lote = CAST(:id_solicitacao_lote AS integer)"),
            QStringLiteral("   FOR SHARE OF sl")};
}

QStringList LotDetailStatements::solicitacaoCompraInsert()
{
    // A new request of a lot goes through the insert that also writes its origin and refuses a
    // closed lot or a changed header.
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
    // The quoted aliases become the pick list's column headings, with the code first.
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
    // An order with either closing date set is left out, so only orders still open are offered,
    // and the newest is listed first.
    return QStringLiteral("SELECT sequencial_ordem_servico \"Código\", data_abertura \"Data Abertura\",\n"
                          "       descricao_ordem_servico \"Descrição\"\n"
                          "  FROM kovar_man.ordem_servico\n"
                          " WHERE data_pre_encerramento IS NULL\n"
                          "   AND data_encerramento IS NULL\n"
                          "   AND codigo_empresa = CAST(:codigo_empresa AS integer)\n"
                          " ORDER BY data_abertura DESC");
}

} // namespace kovar::purchasing
