/*
 * Builds the request editor's SQL as lists of lines: lookups that check a typed code, validations
 * run by MaterialCheck, search-dialog lists, stock and pending-request figures, and the reads and
 * writes of a request's attachments. Nothing here runs a query. Callers bind the named parameters,
 * spelled as each statement spells them; for example, MaterialCheck::check binds :COD_MATERIAL for
 * materialNoEstoque. contaValida and contasConfiguradas are spliced into contasPermitidas, which
 * pesquisaContaContabil wraps, and Sysdate feeds estoque.
 */
#include "requesteditorstatements.h"

namespace kovar::purchasing {

namespace {

// The server clock at the moment the statement runs, cut to the second.
const QString Sysdate = QStringLiteral("date_trunc('second', clock_timestamp())::timestamp(0)");

// A ledger account `conta` of the company :CODIGO_EMPRESA or of its head office that takes
// postings (has no child account).
QString contaValida(const QString &conta)
{
    // %1 is pasted in as SQL text, so callers pass a column expression such as E.CODIGO_EMPENHO,
    // not a value. A statement embedding this must bind :CODIGO_EMPRESA. An account found under
    // both the company and its head office still counts once, since EXISTS needs only one row.
    return QStringLiteral("EXISTS (SELECT 1 FROM KOVAR_FIS.CONTA_CONTABIL CC"
                          " WHERE CC.CONTA = %1"
                          " AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                          " OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KOVAR_FIS.FILIAL FI"
                          " WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"
                          " AND KOVAR_FIS.PKG_CONTA_CONTABIL_POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0)")
        .arg(conta);
}

// The accounts configured for the family and group: those of its cost-object table and its own.
QStringList contasConfiguradas()
{
    // Both halves bind :CODIGO_FAMILIA and :CODIGO_GRUPO. The inner joins drop a code with no
    // EMPENHO row, and the group's own account also needs its FAMILIA row. UNION ALL keeps a code
    // listed by both halves twice.
    return {QStringLiteral("      SELECT GOE.CODIGO_EMPENHO, EM.DESCRICAO"),
            QStringLiteral("        FROM KOVAR_MAT.GRUPO_OBJETO_EMPENHO GOE"),
            QStringLiteral("        JOIN KOVAR_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = GOE.CODIGO_EMPENHO"),
            QStringLiteral("        LEFT JOIN KOVAR_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = GOE.CODIGO_OBJETO_CUSTO"),
            QStringLiteral("       WHERE GOE.CODIGO_FAMILIA = :CODIGO_FAMILIA AND GOE.CODIGO_GRUPO = :CODIGO_GRUPO"),
            QStringLiteral("      UNION ALL"),
            QStringLiteral("      SELECT G.CODIGO_EMPENHO, EM.DESCRICAO"),
            QStringLiteral("        FROM KOVAR_MAT.GRUPO G"),
            QStringLiteral("        JOIN KOVAR_MAT.FAMILIA F ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA"),
            QStringLiteral("        JOIN KOVAR_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = G.CODIGO_EMPENHO"),
            QStringLiteral("       WHERE G.CODIGO_FAMILIA = :CODIGO_FAMILIA AND G.CODIGO_GRUPO = :CODIGO_GRUPO")};
}

} // namespace

// A row comes back only for an existing company that permissao_empresa grants; callers need only
// whether one came back.
QStringList RequestEditorStatements::empresaPermitida()
{
    return {QStringLiteral("select 1 from kovar_fis.empresa e where kovar.permissao_empresa(e.codigo_empresa) = 1 "
                           "and e.codigo_empresa = :p_codigo_empresa")};
}

// A warehouse of the company counts only when at least one stock record uses it.
QStringList RequestEditorStatements::almoxarifado()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ CODIGO_ALMOXARIFADO , NOME FROM KOVAR_MAT.V_ALMOXARIFADO A "
                           "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA  AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO   "
                           "AND EXISTS (SELECT 1 FROM KOVAR_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = "
                           "A.CODIGO_ALMOXARIFADO ) ")};
}

QStringList RequestEditorStatements::funcionario()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ Codigo_Funcionario FROM KOVAR_RH.Funcionario"),
            QStringLiteral("WHERE Codigo_Funcionario = :funcionario")};
}

// A service order is open while both its pre-closing and closing dates are null.
QStringList RequestEditorStatements::ordemServicoAberta()
{
    return {QStringLiteral("SELECT os.descricao_ordem_servico, "),
            QStringLiteral("os.sequencial_ordem_servico "),
            QStringLiteral("FROM kovar_man.ordem_servico os "),
            QStringLiteral("WHERE os.data_pre_encerramento IS NULL "),
            QStringLiteral("AND os.data_encerramento IS NULL "),
            QStringLiteral("AND os.sequencial_ordem_servico = :sequencial_ordem_servico")};
}

// The user name is compared without regard to case. The quoted alias keeps "Empenho" as the exact
// column name.
QStringList RequestEditorStatements::permissaoEmpenho()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ f.alterar_empenho_solicit_compra \"Empenho\" "),
            QStringLiteral("FROM kovar_rh.funcionario f "),
            QStringLiteral(" WHERE UPPER(f.Username) = UPPER(:username)")};
}

// Returns one row per warehouse stocking the material within an active group. ORDER BY NOME sorts
// rows of a single material, so their order among warehouses is left to the server.
QStringList RequestEditorStatements::materialNoEstoque(bool somenteEstoque, bool comAlmoxarifado)
{
    QStringList sql{
        QStringLiteral("SELECT /*PRG #1598*/ DISTINCT M.CODIGO_FAMILIA, M.CODIGO_GRUPO, M.CODIGO_MATERIAL,"),
        QStringLiteral("       E.CODIGO_ALMOXARIFADO, COALESCE(M.APLICACAO_DIRETA,0) APLICACAO_DIRETA, M.TIPO_MATERIAL, M.NOME"),
        QStringLiteral("  FROM KOVAR_MAT.ESTOQUE E"),
        QStringLiteral("  JOIN KOVAR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  LEFT JOIN KOVAR_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("  JOIN KOVAR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = E.CODIGO_MATERIAL"),
        QStringLiteral("  JOIN KOVAR_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = :COD_MATERIAL"),
        QStringLiteral("   AND G.ATIVO = 1")};
    // A stock-only search (MaterialCheck passes tipo 1) finds no row for a material with
    // APLICACAO_DIRETA 1; a null flag counts as 0.
    if (somenteEstoque)
        sql << QStringLiteral(" AND COALESCE(M.APLICACAO_DIRETA,0) = 0");
    // Without a typed warehouse, stock in any warehouse is enough. With warehouse 3 typed, only a
    // stock record in 3 matches, and :CODIGO_ALMOXARIFADO must then be bound.
    if (comAlmoxarifado)
        sql << QStringLiteral(" AND E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO");
    sql << QStringLiteral(" ORDER BY M.NOME ");
    return sql;
}

// Yields a row only when the group is active and GRUPO_USUARIO lists the trimmed session_user with
// SOLICITA_COMPRA = 1 for that family and group. Unlike materialNoEstoque, no stock record is
// needed.
QStringList RequestEditorStatements::validacao()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ M.CODIGO_FAMILIA, M.CODIGO_GRUPO, M.CODIGO_MATERIAL, M.CODIGO_ALMOXARIFADO,"),
            QStringLiteral("       COALESCE(M.APLICACAO_DIRETA,0) APLICACAO_DIRETA, M.TIPO_MATERIAL"),
            QStringLiteral("  FROM KOVAR_MAT.MATERIAL M"),
            QStringLiteral("  JOIN KOVAR_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
            QStringLiteral(" WHERE M.CODIGO_MATERIAL = :cod_material"),
            QStringLiteral("   AND G.ATIVO = 1"),
            QStringLiteral("   AND EXISTS (SELECT 1 FROM KOVAR_MAT.GRUPO_USUARIO U"),
            QStringLiteral("                WHERE U.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND U.CODIGO_GRUPO = M.CODIGO_GRUPO"),
            QStringLiteral("                  AND U.USUARIO = TRIM(session_user) AND U.SOLICITA_COMPRA = 1)")};
}

// The inner joins to FAMILIA and GRUPO report a material missing either row as not found. The left
// joins instead leave UNIDADE_MEDIDA and EFETUA_COMPRA null. The aliases are the names
// MaterialCheck::describe reads.
QStringList RequestEditorStatements::pesquisaMaterial()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ M.CODIGO_MATERIAL, M.NOME MATERIAL, M.CODIGO_FAMILIA, M.CODIGO_GRUPO,"),
            QStringLiteral("       M.CODIGO_UNIDADE_MEDIDA, F.NOME FAMILIA, G.NOME GRUPO, G.ATIVO GRUPO_ATIVO,"),
            QStringLiteral("       U.DESCRICAO UNIDADE_MEDIDA, I.COMPRA EFETUA_COMPRA"),
            QStringLiteral("  FROM KOVAR_MAT.MATERIAL M"),
            QStringLiteral("  JOIN KOVAR_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA"),
            QStringLiteral("  JOIN KOVAR_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
            QStringLiteral("  LEFT JOIN KOVAR_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA"),
            QStringLiteral("  LEFT JOIN KOVAR_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO"),
            QStringLiteral(" WHERE M.CODIGO_MATERIAL = :material")};
}

// COALESCE turns a null APLICACAO_DIRETA into 0, so MaterialCheck::typeRefusal treats that
// material as not direct.
QStringList RequestEditorStatements::tipoMaterial()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ COALESCE(APLICACAO_DIRETA,0)APLICACAO_DIRETA, TIPO_MATERIAL FROM "
                           "KOVAR_MAT.Material  WHERE codigo_material = :cod_material")};
}

// MaterialCheck::familiaGrupo reads family at index 0 and group at index 1, so this column order
// must stay.
QStringList RequestEditorStatements::familiaGrupoMaterial()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ codigo_familia, codigo_grupo FROM KOVAR_MAT.Material"),
            QStringLiteral("WHERE codigo_material = :cod_material")};
}

// There is no filter, so UTILIZA_LEAD_TIME comes back from every row of CONFIG_KOVAR.
QStringList RequestEditorStatements::utilizaLeadTime()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ UTILIZA_LEAD_TIME FROM KOVAR.CONFIG_KOVAR")};
}

// A null LEAD_TIME reads as 0, the same value MaterialCheck::leadTimeDays gives when no row comes
// back.
QStringList RequestEditorStatements::leadTime()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ COALESCE(LEAD_TIME,0) LEAD_TIME"),
            QStringLiteral("FROM KOVAR_MAT.MATERIAL"), QStringLiteral("WHERE CODIGO_MATERIAL=:material")};
}

// COUNT(*) always yields one row, holding 0 when the family and group have no cost-object table
// entries.
QStringList RequestEditorStatements::checagem()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ COUNT(*) CONTADOR"),
            QStringLiteral("  FROM KOVAR_MAT.GRUPO_OBJETO_EMPENHO"),
            QStringLiteral(" WHERE CODIGO_FAMILIA = :familia AND CODIGO_GRUPO = :grupo")};
}

// The window COUNT repeats the total on every row. A family and group with no GRUPO row return no
// rows at all, rather than a count of 0.
QStringList RequestEditorStatements::checagem2()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ CODIGO_EMPENHO, COUNT(1) OVER() CONTADOR"),
            QStringLiteral("  FROM KOVAR_MAT.GRUPO"),
            QStringLiteral(" WHERE CODIGO_FAMILIA = :familia AND CODIGO_GRUPO = :grupo")};
}

// Also binds :empenho, finding the cost-object table entry of one account for the family and
// group.
QStringList RequestEditorStatements::checagem3()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO"),
            QStringLiteral("  FROM KOVAR_MAT.GRUPO_OBJETO_EMPENHO"),
            QStringLiteral(" WHERE CODIGO_FAMILIA = :familia AND CODIGO_GRUPO = :grupo AND CODIGO_EMPENHO = :empenho")};
}

// "CÓDIGO" is the alias given inside contasPermitidas, so this filter works only after its )
// CONTAS wrapper.
QString RequestEditorStatements::filtroContaPermitida()
{
    return QStringLiteral("WHERE \"CÓDIGO\" = :CODIGO_EMPENHO");
}

// Branch '0' offers every active financial account valid for the company, but only while no
// configured account of the family and group is valid. Branch '1' offers the valid configured
// accounts. For example, configured accounts 10 and 20 with only 20 valid give just 20, with
// MENSAGEM '1'. With neither valid, every valid active financial account comes back with '0'.
QStringList RequestEditorStatements::contasPermitidas(bool umaConta)
{
    QStringList sql{QStringLiteral("SELECT /*PRG #1598*/ * FROM ("),
                    QStringLiteral("  SELECT E.DESCRICAO \"DESCRIÇÃO\", E.CODIGO_EMPENHO \"CÓDIGO\", '0' MENSAGEM"),
                    QStringLiteral("    FROM KOVAR_GER.EMPENHO E"),
                    QStringLiteral("   WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1"),
                    QStringLiteral("     AND ") + contaValida(QStringLiteral("E.CODIGO_EMPENHO")),
                    QStringLiteral("     AND NOT EXISTS (SELECT 1 FROM (")};
    // This first copy sits inside NOT EXISTS, closing branch '0' as soon as one configured account
    // is valid.
    sql << contasConfiguradas();
    sql << QStringLiteral("     ) CFG WHERE ") + contaValida(QStringLiteral("CFG.CODIGO_EMPENHO")) + QStringLiteral(")")
        << QStringLiteral("  UNION ALL")
        << QStringLiteral("  SELECT CFG.DESCRICAO \"DESCRIÇÃO\", CFG.CODIGO_EMPENHO \"CÓDIGO\", '1' MENSAGEM")
        << QStringLiteral("    FROM (");
    // This second copy feeds branch '1', which does not test ATIVO or TIPO_EMPENHO_FINANCEIRO; a
    // code configured twice appears twice.
    sql << contasConfiguradas();
    sql << QStringLiteral("    ) CFG WHERE ") + contaValida(QStringLiteral("CFG.CODIGO_EMPENHO"))
        << QStringLiteral(") CONTAS")
        << (umaConta ? filtroContaPermitida() : QString());
    return sql;
}

// ativo is returned rather than filtered, so the caller can tell an unknown account from an
// inactive one.
QStringList RequestEditorStatements::empenho()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ Codigo_Empenho, ativo FROM KOVAR_GER.Empenho"),
            QStringLiteral("WHERE Codigo_Empenho = :empenho")};
}

// An account matches when its CONTA equals the code, for the company or its head office.
// POSSUI_OBJETO_CUSTO counts the allowed cost objects. CODIGO_OBJETO_CUSTO holds one only when
// that count is 1; with three allowed, both it and DESCRICAO are null.
QStringList RequestEditorStatements::contaContabil()
{
    // The company's own account comes before its head office's.
    return {QStringLiteral("SELECT /*PRG #1598*/ X.CODIGO_EMPENHO, X.POSSUI_CENTRO_CUSTO, X.POSSUI_OBJETO_CUSTO,"),
            QStringLiteral("       X.CODIGO_OBJETO_CUSTO, X.CODIGO_CONTA_CONTABIL, X.CONTA, OC.DESCRICAO"),
            QStringLiteral("  FROM (SELECT E.CODIGO_EMPENHO, C.POSSUI_CENTRO_CUSTO, C.CODIGO_CONTA_CONTABIL, C.CONTA,"),
            QStringLiteral("               C.CODIGO_EMPRESA,"),
            QStringLiteral("               (SELECT COUNT(*) FROM KOVAR_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"),
            QStringLiteral("                 WHERE CO.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,"),
            QStringLiteral("               (SELECT CASE WHEN COUNT(*) = 1 THEN MIN(CO.CODIGO_OBJETO_CUSTO) END"),
            QStringLiteral("                  FROM KOVAR_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"),
            QStringLiteral("                 WHERE CO.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) CODIGO_OBJETO_CUSTO"),
            QStringLiteral("          FROM KOVAR_GER.EMPENHO E"),
            QStringLiteral("          JOIN KOVAR_FIS.CONTA_CONTABIL C ON E.CODIGO_EMPENHO = C.CONTA"),
            QStringLiteral("         WHERE E.CODIGO_EMPENHO = :codigo_empenho"),
            QStringLiteral("           AND (C.CODIGO_EMPRESA = :codigo_empresa"),
            QStringLiteral("                OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KOVAR_FIS.FILIAL F"),
            QStringLiteral("                                         WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa))) X"),
            QStringLiteral("  LEFT JOIN KOVAR_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = X.CODIGO_OBJETO_CUSTO"),
            QStringLiteral(" ORDER BY CASE WHEN X.CODIGO_EMPRESA = :codigo_empresa THEN 0 ELSE 1 END")};
}

// As in empenho, ativo comes back so that an inactive cost object and a missing one can be told
// apart.
QStringList RequestEditorStatements::objetoCusto()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ Codigo_Objeto_Custo, ativo FROM KOVAR_GER.Objeto_Custo"),
            QStringLiteral("WHERE Codigo_Objeto_Custo = :objeto")};
}

// A :codigo_almoxarifado of 0 means no warehouse was given; the row is then kept only when the
// stock record's warehouse equals the material's own. The company for the consumption figures
// comes from the material's own warehouse through the join on a.
QStringList RequestEditorStatements::estoque()
{
    // WX: the warehouse asked for, or for 0 the stock record's warehouse, else the material's own.
    const QString wx = QStringLiteral("CASE WHEN :codigo_almoxarifado = 0 THEN COALESCE(e.codigo_almoxarifado, "
                                      "m.codigo_almoxarifado) ELSE :codigo_almoxarifado END");
    // consumo_mes_anterior runs from the start of the previous month to its last day at the
    // current time of day. Run at 14:30:05, it ends on that last day at 14:30:05, not at midnight.
    return {QStringLiteral("select /*prg #1597*/"),
            QStringLiteral("       kovar_mat.estoque_atual_almoxarifado(m.codigo_material, %1, %2) \"estoque_atual\",")
                .arg(wx, Sysdate),
            QStringLiteral("       COALESCE(e.estoque_minimo, m.estoque_minimo) estoque_minimo,"),
            QStringLiteral("       COALESCE(e.estoque_maximo, m.estoque_maximo) estoque_maximo,"),
            QStringLiteral("       kovar_mat.saidas(m.codigo_material, date_trunc('month', %1), %1, a.codigo_empresa) "
                           "consumo_mes_atual,")
                .arg(Sysdate),
            QStringLiteral("       kovar_mat.saidas(m.codigo_material, date_trunc('month', %1) - interval '1 month',")
                .arg(Sysdate),
            QStringLiteral("                        date_trunc('month', %1) - interval '1 day' + (%1 - date_trunc('day', %1)),")
                .arg(Sysdate),
            QStringLiteral("                        a.codigo_empresa) consumo_mes_anterior,"),
            QStringLiteral("       COALESCE(kovar_mat.pkg_solicitacao_compra_consumo_medio_trimestre(m.codigo_material,"),
            QStringLiteral("                CAST(:data_solicitacao AS timestamp), a.codigo_empresa), 0) consumo_medio_trimestral,"),
            QStringLiteral("       COALESCE(kovar_mat.pkg_solicitacao_compra_quantidade_solicitacao(m.codigo_material, %1,").arg(wx),
            QStringLiteral("                :codigo_empresa, CAST(:data_solicitacao AS timestamp), :ano_solicitacao,"),
            QStringLiteral("                :numero_solicitacao), 0) qtde_solicitacao_pendente,"),
            QStringLiteral("       COALESCE(kovar_mat.pkg_ordem_compra_quantidade_pendente(m.codigo_material, :codigo_empresa), 0) "
                           "oc_pendente,"),
            QStringLiteral("       COALESCE(kovar_mat.pkg_solicitacao_compra_valor_ultima_compra(m.codigo_material,"),
            QStringLiteral("                CAST(:data_solicitacao AS timestamp), :codigo_empresa), 0) preco_ultima_compra"),
            QStringLiteral("  from kovar_mat.material m"),
            QStringLiteral("  left join kovar_mat.estoque e on m.codigo_material = e.codigo_material"),
            QStringLiteral("  join kovar_mat.almoxarifado a on m.codigo_almoxarifado = a.codigo_almoxarifado"),
            QStringLiteral(" where m.codigo_material = :codigo_material"),
            QStringLiteral("   and COALESCE(e.codigo_almoxarifado, m.codigo_almoxarifado) = CASE WHEN :codigo_almoxarifado = 0 "
                           "THEN m.codigo_almoxarifado ELSE :codigo_almoxarifado END"),
            QStringLiteral("   and e.ativo = 1")};
}

// Lists a material's requests still pending at :p_data_base, under one of two rules picked by
// utiliza_baixa_solicit_compra. With 1, each request for a stocked material counts its quantity
// minus what was written off by then. With 0, a request counts in full while no purchase order
// matches its process.
QStringList RequestEditorStatements::solicitacoesPendentes()
{
    // Shared by every branch: a company or warehouse of 0 means any. Only approval 'S' or 'P'
    // counts, with no purchase item yet, dated on or before the base date.
    const QStringList filtro{
        QStringLiteral("         WHERE s.codigo_material = :p_codigo_material"),
        QStringLiteral("           AND (:p_codigo_empresa = 0 OR s.codigo_empresa = :p_codigo_empresa)"),
        QStringLiteral("           AND (:p_codigo_almoxarifado = 0 OR s.codigo_almoxarifado = :p_codigo_almoxarifado)"),
        QStringLiteral("           AND s.aprovado IN ('S', 'P')"),
        QStringLiteral("           AND s.id_item_compra IS NULL"),
        QStringLiteral("           AND date_trunc('day', s.data) <= CAST(:p_data_base AS timestamp)")};
    // The setting is read inside each branch, so its value at run time picks the branch. A null,
    // or any value other than 0 and 1, matches neither and yields no rows.
    const QString baixa = QStringLiteral("(SELECT c.utiliza_baixa_solicit_compra FROM kovar.config_kovar c)");
    QStringList sql{QStringLiteral("SELECT codigo_empresa, numero_solicitacao, ano_solicitacao, data, quantidade FROM ("),
                    QStringLiteral("  SELECT codigo_empresa, numero_solicitacao, ano_solicitacao, data,"),
                    QStringLiteral("         SUM(COALESCE(qtde_solicitada, 0)) - SUM(COALESCE(qtde_baixada, 0)) quantidade"),
                    QStringLiteral("    FROM (SELECT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,"),
                    QStringLiteral("                 s.quantidade qtde_solicitada, CAST(NULL AS numeric) qtde_baixada"),
                    QStringLiteral("            FROM kovar_mat.solicitacao_compra s")};
    // This is the requested side of the write-off rule: the full quantity, with qtde_baixada null.
    sql << filtro
        << QStringLiteral("           AND %1 = 1").arg(baixa)
        << QStringLiteral("           AND EXISTS (SELECT 1 FROM kovar_mat.estoque e WHERE e.codigo_material = s.codigo_material)")
        << QStringLiteral("          UNION")
        << QStringLiteral("          SELECT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,")
        << QStringLiteral("                 CAST(NULL AS numeric), s.quantidade")
        << QStringLiteral("            FROM kovar_mat.solicitacao_compra s");
    // A request of 10 written off on or before the base date adds 10 here, so its row shows 10 -
    // 10 = 0. If written off later, it stays at 10. Rows at 0 still appear, since there is no
    // HAVING.
    sql << filtro
        << QStringLiteral("           AND %1 = 1").arg(baixa)
        << QStringLiteral("           AND EXISTS (SELECT 1 FROM kovar_mat.estoque e WHERE e.codigo_material = s.codigo_material)")
        << QStringLiteral("           AND s.data_baixa IS NOT NULL")
        << QStringLiteral("           AND date_trunc('day', s.data_baixa) <= CAST(:p_data_base AS timestamp)) baixas")
        << QStringLiteral("   GROUP BY codigo_empresa, numero_solicitacao, ano_solicitacao, data")
        << QStringLiteral("  UNION ALL")
        << QStringLiteral("  SELECT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data, s.quantidade")
        << QStringLiteral("    FROM kovar_mat.solicitacao_compra s");
    // Binding the edited request's year and number hides it from its own list. With both null, IS
    // DISTINCT FROM keeps every request.
    sql << filtro
        << QStringLiteral("           AND %1 = 0").arg(baixa)
        << QStringLiteral("           AND NOT EXISTS (SELECT 1 FROM kovar_mat.ordem_compra oc")
        << QStringLiteral("                            WHERE oc.ano_ordem_compra = s.ano_processo")
        << QStringLiteral("                              AND oc.numero_ordem_compra = s.numero_processo)")
        << QStringLiteral("           AND (s.ano_solicitacao, s.numero_solicitacao)")
        << QStringLiteral("               IS DISTINCT FROM (CAST(:p_ano_solicitacao AS integer), CAST(:p_numero_solicitacao AS integer))")
        << QStringLiteral(") pendentes")
        << QStringLiteral("ORDER BY codigo_empresa, data, numero_solicitacao, ano_solicitacao");
    return sql;
}

QStringList RequestEditorStatements::anexos()
{
    // Returns the attachments of one request, ordered by id.
    return {QStringLiteral("select id_solicitacao_compra_anexos, ano_solicitacao, numero_solicitacao, nome_arquivo,"),
            QStringLiteral("       observacao, anexo, enviar_fornecedor, usuario, data"),
            QStringLiteral("  from kovar_mat.solicitacao_compra_anexos"),
            QStringLiteral(" where ano_solicitacao = :ano_solicitacao"),
            QStringLiteral("   and numero_solicitacao = :numero_solicitacao"),
            QStringLiteral(" order by id_solicitacao_compra_anexos")};
}

QStringList RequestEditorStatements::anexosInsert()
{
    return {QStringLiteral("insert into kovar_mat.solicitacao_compra_anexos"),
            QStringLiteral("  (id_solicitacao_compra_anexos, ano_solicitacao, numero_solicitacao, nome_arquivo, observacao,"),
            QStringLiteral("   anexo, enviar_fornecedor, usuario, data)"),
            QStringLiteral("values"),
            QStringLiteral("  (:id_solicitacao_compra_anexos, :ano_solicitacao, :numero_solicitacao, :nome_arquivo, :observacao,"),
            QStringLiteral("   :anexo, :enviar_fornecedor, :usuario, :data)")};
}

// Only the note and the send-to-supplier flag change. The row is found through
// :old_id_solicitacao_compra_anexos, so this statement never rewrites the id.
QStringList RequestEditorStatements::anexosModify()
{
    return {QStringLiteral("update kovar_mat.solicitacao_compra_anexos set"),
            QStringLiteral("  observacao = :observacao,"),
            QStringLiteral("  enviar_fornecedor = :enviar_fornecedor"),
            QStringLiteral("where id_solicitacao_compra_anexos = :old_id_solicitacao_compra_anexos")};
}

QStringList RequestEditorStatements::anexosDelete()
{
    return {QStringLiteral("delete from kovar_mat.solicitacao_compra_anexos"),
            QStringLiteral("where id_solicitacao_compra_anexos = :old_id_solicitacao_compra_anexos")};
}

// Same insert as anexosInsert except that observacao is not listed, so the new row gets what the
// table gives an omitted column.
QStringList RequestEditorStatements::anexoNovo()
{
    return {QStringLiteral("insert into KOVAR_MAT.SOLICITACAO_COMPRA_ANEXOS "), QStringLiteral("(id_solicitacao_compra_anexos,"),
            QStringLiteral(" ano_solicitacao, "), QStringLiteral(" numero_solicitacao, "), QStringLiteral(" nome_arquivo, "),
            QStringLiteral(" anexo, "), QStringLiteral(" enviar_fornecedor, "), QStringLiteral(" usuario, "),
            QStringLiteral(" data) "), QStringLiteral("values "), QStringLiteral("(:id_solicitacao_compra_anexos,"),
            QStringLiteral(" :ano_solicitacao, "), QStringLiteral(" :numero_solicitacao, "), QStringLiteral(" :nome_arquivo, "),
            QStringLiteral(" :anexo, "), QStringLiteral(" :enviar_fornecedor, "), QStringLiteral(" :usuario, "),
            QStringLiteral(" :data) ")};
}

// The quoted aliases keep accents and case in the column names; only companies that
// permissao_empresa grants appear.
QStringList RequestEditorStatements::pesquisaEmpresa()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ codigo_empresa \"Código\", razao_social \"Razão Social\""),
            QStringLiteral("  FROM kovar_fis.empresa"),
            QStringLiteral(" WHERE kovar.permissao_empresa(empresa.codigo_empresa) = 1")};
}

// Applies the same warehouse rule as almoxarifado, as a list for the company bound as
// :codigo_empresa.
QStringList RequestEditorStatements::pesquisaAlmoxarifado()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ A.CODIGO_ALMOXARIFADO \"Código\", A.NOME \"Descrição\""),
            QStringLiteral("  FROM KOVAR_MAT.V_ALMOXARIFADO A"),
            QStringLiteral(" WHERE A.CODIGO_EMPRESA = :codigo_empresa"),
            QStringLiteral("   AND EXISTS (SELECT 1 FROM KOVAR_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO)")};
}

// Lists every employee, unfiltered and unordered.
QStringList RequestEditorStatements::pesquisaFuncionario()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ codigo_funcionario \"Código\", nome \"Nome\""),
            QStringLiteral("  FROM kovar_rh.funcionario")};
}

// Lists open orders only, as ordemServicoAberta defines them, newest opening first.
QStringList RequestEditorStatements::pesquisaOrdemServico()
{
    return {QStringLiteral("SELECT /*PRG #1598*/ os.sequencial_ordem_servico \"Código\", os.data_abertura \"Data Abertura\","),
            QStringLiteral("       os.descricao_ordem_servico \"Descrição\""),
            QStringLiteral("  FROM kovar_man.ordem_servico os"),
            QStringLiteral(" WHERE os.data_pre_encerramento IS NULL"),
            QStringLiteral("   AND os.data_encerramento IS NULL"),
            QStringLiteral(" ORDER BY os.data_abertura DESC")};
}

// Lists the materials the session user may request. porAlmoxarifado adds the stock joins and binds
// :codigo_almoxarifado. DISTINCT folds the several rows a material gets from stock records or
// permission rows into one.
QStringList RequestEditorStatements::pesquisaMaterialLista(bool somenteEstoque, bool porAlmoxarifado)
{
    QStringList sql{
        QStringLiteral("SELECT /*PRG #1598*/ DISTINCT M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\""),
        QStringLiteral("  FROM KOVAR_MAT.MATERIAL M"),
        QStringLiteral("  JOIN KOVAR_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
        QStringLiteral("  JOIN KOVAR_MAT.GRUPO_USUARIO U ON U.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND U.CODIGO_GRUPO = G.CODIGO_GRUPO")};
    if (porAlmoxarifado)
        sql << QStringLiteral("  JOIN KOVAR_MAT.ESTOQUE E ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL")
            << QStringLiteral("  JOIN KOVAR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO")
            << QStringLiteral("  LEFT JOIN KOVAR_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO");
    // Ties on DATA go to the higher id; only a latest TIPO of 'B' hides the material.
    sql << QStringLiteral(" WHERE G.ATIVO = 1")
        << QStringLiteral("   AND U.USUARIO = TRIM(session_user)")
        << QStringLiteral("   AND U.SOLICITA_COMPRA = 1")
        // The block-history entry with the latest date decides; without history, released.
        << QStringLiteral("   AND COALESCE((SELECT H.TIPO FROM KOVAR_MAT.HISTORICO_BLOQUEIO_MATERIAL H")
        << QStringLiteral("                  WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL")
        << QStringLiteral("                  ORDER BY H.DATA DESC, H.ID_HISTORICO_BLOQUEIO_MATERIAL DESC LIMIT 1), 'D') <> 'B'");
    // As in materialNoEstoque, a stock-only search hides direct-application materials.
    if (somenteEstoque)
        sql << QStringLiteral(" AND COALESCE(M.APLICACAO_DIRETA,0) = 0");
    if (porAlmoxarifado)
        sql << QStringLiteral(" AND E.CODIGO_ALMOXARIFADO = :codigo_almoxarifado");
    sql << QStringLiteral(" ORDER BY M.NOME");
    return sql;
}

// Shows contasPermitidas(false) under display headers, dropping MENSAGEM; company, family and
// group still have to be bound.
QStringList RequestEditorStatements::pesquisaContaContabil()
{
    QStringList sql{QStringLiteral("SELECT \"CÓDIGO\" \"Código\", \"DESCRIÇÃO\" \"Descrição\" FROM (")};
    sql << contasPermitidas(false);
    sql << QStringLiteral(") LISTA");
    return sql;
}

QStringList RequestEditorStatements::pesquisaEmpenho()
{
    // Lists all active financial accounts, without contasPermitidas's company and configuration
    // tests.
    return {QStringLiteral("SELECT /*PRG #1598*/ CODIGO_EMPENHO \"Código\", DESCRICAO \"Descrição\""),
            QStringLiteral("  FROM KOVAR_GER.EMPENHO"),
            QStringLiteral(" WHERE ATIVO = 1 AND TIPO_EMPENHO_FINANCEIRO = 1")};
}

// Returns the cost objects of the :username user, linked through Objeto_Custo_Funcionario or set
// as the employee's own; DISTINCT merges one reached both ways. The name is compared exactly,
// unlike the case-free match in permissaoEmpenho.
QStringList RequestEditorStatements::pesquisaObjetoCusto(bool restritoAConta)
{
    QStringList sql{
        QStringLiteral("SELECT /*PRG #1598*/ DISTINCT \"Código\", \"Descrição\" FROM ("),
        QStringLiteral("  SELECT O.Codigo_Objeto_Custo \"Código\", O.Descricao \"Descrição\""),
        QStringLiteral("    FROM KOVAR_GER.Objeto_Custo O"),
        QStringLiteral("    JOIN KOVAR_GER.Objeto_Custo_Funcionario OF2 ON OF2.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo"),
        QStringLiteral("    JOIN KOVAR_RH.Funcionario F ON F.Codigo_Funcionario = OF2.Codigo_Funcionario"),
        QStringLiteral("   WHERE O.Ativo = 1 AND F.UserName = :username"),
        QStringLiteral("  UNION ALL"),
        QStringLiteral("  SELECT O.Codigo_Objeto_Custo, O.Descricao"),
        QStringLiteral("    FROM KOVAR_GER.Objeto_Custo O"),
        QStringLiteral("    JOIN KOVAR_RH.Funcionario F ON F.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo"),
        QStringLiteral("   WHERE O.Ativo = 1 AND F.UserName = :username) OBJETOS")};
    // restritoAConta keeps only the objects allowed for the account bound as
    // :codigo_conta_contabil.
    if (restritoAConta)
        sql << QStringLiteral(" WHERE \"Código\" IN (SELECT CO.CODIGO_OBJETO_CUSTO FROM KOVAR_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO")
            << QStringLiteral("                     WHERE CO.CODIGO_CONTA_CONTABIL = :codigo_conta_contabil)");
    return sql;
}

} // namespace kovar::purchasing
