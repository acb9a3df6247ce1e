#include "lotbrowserstatements.h"

namespace kovar::purchasing {

namespace {

// With the switch on, a written-off request counts only as written off.
QString live(const QString &alias)
{
    return QStringLiteral("(CAST(:utiliza_baixa AS integer) = 1 AND %1.data_baixa IS NULL"
                          " OR CAST(:utiliza_baixa AS integer) = 0)").arg(alias);
}

QString noProcess(const QString &alias)
{
    return QStringLiteral("coalesce(%1.numero_processo, 0) = 0").arg(alias);
}

QString processGiven(const QString &alias)
{
    return QStringLiteral("coalesce(%1.numero_processo, 0) <> 0").arg(alias);
}

QString noOrder(const QString &alias)
{
    return QStringLiteral("coalesce(%1.ordem_compra, 0) = 0").arg(alias);
}

QString counter(Situation situation, const QString &alias)
{
    return QStringLiteral("coalesce(sum(CASE WHEN %1 THEN 1 ELSE 0 END), 0) %2")
        .arg(LotBrowserStatements::lotCondition(situation, alias), counterColumn(situation));
}

QString flag(Situation situation, const QString &alias)
{
    return QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END %2")
        .arg(LotBrowserStatements::looseCondition(situation, alias), counterColumn(situation));
}

// The six counters of a lot over the request rows of `alias`, one select-list line each.
QStringList counters(const QString &indent, const QString &alias)
{
    QStringList lines;
    for (Situation situation : AllSituations)
        lines << indent + counter(situation, alias) + QLatin1Char(',');
    lines.last().chop(1);
    return lines;
}

const QString CompanyCondition = QStringLiteral(
    "%1.codigo_empresa = CASE WHEN CAST(:codigo_empresa AS integer) = 0 THEN %1.codigo_empresa"
    " ELSE CAST(:codigo_empresa AS integer) END");

// The final day is included up to its last second.
const QString PeriodCondition = QStringLiteral(
    "%1 BETWEEN CAST(:data_inicial AS timestamp(0))"
    " AND CAST(:data_final AS date) + INTERVAL '1 day' - INTERVAL '1 second'");

// The columns that a lot's modify writes, as they were read.
const QStringList LotColumns = {
    QStringLiteral("codigo_empresa"), QStringLiteral("data_solicitacao"), QStringLiteral("descricao"),
    QStringLiteral("data_criacao"), QStringLiteral("usuario_criacao"), QStringLiteral("origem"),
    QStringLiteral("tipo"), QStringLiteral("codigo_almoxarifado"), QStringLiteral("codigo_funcionario"),
    QStringLiteral("sequencial_ordem_servico"), QStringLiteral("prioridade"), QStringLiteral("uso_interno"),
    QStringLiteral("data_fechamento"), QStringLiteral("usuario_fechamento")};

// The columns that a request's modify writes, the key aside.
const QStringList RequestColumns = {
    QStringLiteral("codigo_objeto_custo"), QStringLiteral("codigo_material"), QStringLiteral("ano_processo"),
    QStringLiteral("numero_processo"), QStringLiteral("data"), QStringLiteral("quantidade"),
    QStringLiteral("previsao_entrega"), QStringLiteral("aprovado"), QStringLiteral("autorizante"),
    QStringLiteral("marca"), QStringLiteral("codigo_usuario"), QStringLiteral("tipo"), QStringLiteral("forma"),
    QStringLiteral("codigo_objeto_custo_orcamento"), QStringLiteral("codigo_empenho"), QStringLiteral("observacao"),
    QStringLiteral("codigo_funcionario"), QStringLiteral("uso_interno"), QStringLiteral("codigo_unidade_medida"),
    QStringLiteral("codigo_empresa"), QStringLiteral("prioridade"), QStringLiteral("codigo_almoxarifado"),
    QStringLiteral("sequencial_ordem_servico")};

const QStringList TimestampColumns = {
    QStringLiteral("data_criacao"), QStringLiteral("data_fechamento"), QStringLiteral("data"),
    QStringLiteral("previsao_entrega")};

// Conditions that find the row only while it still holds the values it was read with. A modify
// or delete after another session changed (or removed) the row then touches no row, which the
// update object reports as the other-user error instead of overwriting that change in silence.
// Times compare as the column stores them: to the second, and the lot date without its time.
QStringList unchangedSinceRead(const QStringList &columns)
{
    QStringList lines;
    for (const QString &column : columns) {
        QString old = QStringLiteral(":old_") + column;
        if (column == QLatin1String("data_solicitacao"))
            old = QStringLiteral("date_trunc('day', CAST(%1 AS timestamp))").arg(old);
        else if (TimestampColumns.contains(column))
            old = QStringLiteral("CAST(%1 AS timestamp(0))").arg(old);
        // The request's codigo_objeto_custo is written from its budget cost object: after a save
        // the row holds that value while the record still shows the one it read, and a second
        // save of the same record must find the row it wrote.
        if (column == QLatin1String("codigo_objeto_custo"))
            lines << QStringLiteral("  AND (%1 IS NOT DISTINCT FROM %2 OR %1 IS NOT DISTINCT FROM :old_codigo_objeto_custo_orcamento)")
                         .arg(column, old);
        else
            lines << QStringLiteral("  AND %1 IS NOT DISTINCT FROM %2").arg(column, old);
    }
    return lines;
}

} // namespace

QString LotBrowserStatements::lotCondition(Situation situation, const QString &a)
{
    switch (situation) {
    case Situation::AwaitingApproval:
        return QStringLiteral("%1.aprovado = 'P' AND %2").arg(a, live(a));
    case Situation::Approved:
        return QStringLiteral("%1.aprovado = 'S' AND %2 AND %3").arg(a, noProcess(a), live(a));
    case Situation::Rejected:
        return QStringLiteral("%1.aprovado = 'N' AND %2").arg(a, live(a));
    case Situation::InPurchasing:
        return QStringLiteral("%1 AND %2 AND %3.aprovado <> 'N' AND %4")
            .arg(processGiven(a), noOrder(a), a, live(a));
    case Situation::Bought:
        return QStringLiteral("%1.ordem_compra > 0 AND %2").arg(a, live(a));
    case Situation::WrittenOff:
        return QStringLiteral("CAST(:utiliza_baixa AS integer) = 1 AND %1.data_baixa IS NOT NULL").arg(a);
    }
    return QStringLiteral("false");
}

QString LotBrowserStatements::looseCondition(Situation situation, const QString &a)
{
    switch (situation) {
    case Situation::AwaitingApproval:
        return QStringLiteral("%1.aprovado = 'P' AND %1.data_aprovacao IS NULL").arg(a);
    case Situation::Approved:
        return QStringLiteral("%1.aprovado = 'S' AND %2 AND %1.data_aprovacao IS NOT NULL").arg(a, noProcess(a));
    case Situation::Rejected:
        return QStringLiteral("%1.aprovado = 'N' AND %1.data_baixa IS NULL").arg(a);
    case Situation::InPurchasing:
        return QStringLiteral("%1 AND %2").arg(processGiven(a), noOrder(a));
    case Situation::Bought:
        return QStringLiteral("%1.ordem_compra > 0").arg(a);
    case Situation::WrittenOff:
        return QStringLiteral("CAST(:utiliza_baixa AS integer) = 1 AND %1.data_baixa IS NOT NULL").arg(a);
    }
    return QStringLiteral("false");
}

namespace {

// The loose requests of the list: every column from the request, the counters as one-or-zero flags.
QStringList looseSelect()
{
    const QString s = QStringLiteral("s");
    QStringList sql;
    sql << QStringLiteral("SELECT NULL id_solicitacao_lote,")
        << QStringLiteral("       s.codigo_empresa,")
        << QStringLiteral("       s.id_solicitacao_compra chave_solicitacao,")
        << QStringLiteral("       s.ano_solicitacao,")
        << QStringLiteral("       s.numero_solicitacao,")
        << QStringLiteral("       s.data data_solicitacao,")
        << QStringLiteral("       NULL descricao,")
        << QStringLiteral("       s.origem,")
        << QStringLiteral("       CASE s.origem WHEN 'P' THEN 'Padrão' ELSE 'Console' END desc_origem,")
        << QStringLiteral("       s.tipo,")
        << QStringLiteral("       CASE s.tipo WHEN 1 THEN 'Estoque' WHEN 2 THEN 'Aplicação Direta' END desc_tipo,")
        << QStringLiteral("       concat(s.codigo_material, '-', s.material) materiais,")
        << QStringLiteral("       NULL data_fechamento,")
        << QStringLiteral("       NULL usuario_fechamento,")
        << QStringLiteral("       s.data_aprovacao,")
        << QStringLiteral("       s.autorizante usuario_aprovacao,")
        << QStringLiteral("       NULL data_criacao,")
        << QStringLiteral("       NULL usuario_criacao,")
        << QStringLiteral("       s.ordem_compra,")
        << QStringLiteral("       coalesce(s.aprovado, 'I') aprovado,")
        << QStringLiteral("       s.data_baixa,")
        << QStringLiteral("       s.numero_processo,")
        << QStringLiteral("       e.razao_social,")
        << QStringLiteral("       s.codigo_almoxarifado,")
        << QStringLiteral("       a.nome descricao_almoxarifado,")
        << QStringLiteral("       s.codigo_funcionario,")
        << QStringLiteral("       f.nome nome_funcionario,")
        << QStringLiteral("       s.sequencial_ordem_servico,")
        << QStringLiteral("       s.uso_interno,")
        << QStringLiteral("       1 quantidade_solicitacao,");
    for (Situation situation : AllSituations)
        sql << QStringLiteral("       ") + flag(situation, s) + QLatin1Char(',');
    sql << QStringLiteral("       concat(s.codigo_empresa, ' - ', e.razao_social) descricao_empresa,")
        << QStringLiteral("       s.prioridade,")
        << QStringLiteral("       s.id_solicitacao_compra,")
        << QStringLiteral("       NULL situacao_fechamento")
        << QStringLiteral("  FROM kovar_mat.v_solicitacao_compra_usuario s")
        << QStringLiteral("  LEFT JOIN kovar_fis.empresa e ON e.codigo_empresa = s.codigo_empresa")
        << QStringLiteral("  LEFT JOIN kovar_mat.almoxarifado a ON a.codigo_almoxarifado = s.codigo_almoxarifado")
        << QStringLiteral("  LEFT JOIN kovar_rh.funcionario f ON f.codigo_funcionario = s.codigo_funcionario")
        << QStringLiteral(" WHERE ") + CompanyCondition.arg(s)
        << QStringLiteral("   AND ") + PeriodCondition.arg(QStringLiteral("s.data"))
        << QStringLiteral("   AND s.id_solicitacao_lote IS NULL")
        << QStringLiteral("   AND s.origem IN ('C', 'P')")
        << QStringLiteral("   /* filtro situacao */")
        << QStringLiteral("   AND (   (:aguardando = 'S' AND %1)").arg(LotBrowserStatements::looseCondition(Situation::AwaitingApproval, s))
        << QStringLiteral("        OR (:aprovada = 'S' AND %1)").arg(LotBrowserStatements::looseCondition(Situation::Approved, s))
        << QStringLiteral("        OR (:nao_aprovada = 'S' AND %1)").arg(LotBrowserStatements::looseCondition(Situation::Rejected, s))
        << QStringLiteral("        OR (:em_compra = 'S' AND %1)").arg(LotBrowserStatements::looseCondition(Situation::InPurchasing, s))
        << QStringLiteral("        OR (:comprada = 'S' AND %1))").arg(LotBrowserStatements::looseCondition(Situation::Bought, s));
    return sql;
}

// The select list of a lot row up to its counters, which the two forms of the lot select share;
// the representative request's columns come from `first` and the materials from `sc`.
QStringList lotColumns(const QString &first)
{
    return {QStringLiteral("SELECT sl.id_solicitacao_lote,"),
            QStringLiteral("       sl.codigo_empresa,"),
            QStringLiteral("       sl.id_solicitacao_lote chave_solicitacao,"),
            QStringLiteral("       EXTRACT(YEAR FROM sl.data_solicitacao) ano_solicitacao,"),
            QStringLiteral("       sl.id_solicitacao_lote numero_solicitacao,"),
            QStringLiteral("       sl.data_solicitacao,"),
            QStringLiteral("       sl.descricao,"),
            QStringLiteral("       sl.origem,"),
            QStringLiteral("       'Lote' desc_origem,"),
            QStringLiteral("       sl.tipo,"),
            QStringLiteral("       CASE sl.tipo WHEN 1 THEN 'Estoque' WHEN 2 THEN 'Aplicação Direta' END desc_tipo,"),
            QStringLiteral("       sc.materiais,"),
            QStringLiteral("       sl.data_fechamento,"),
            QStringLiteral("       sl.usuario_fechamento,"),
            QStringLiteral("       %1.data_aprovacao,").arg(first),
            QStringLiteral("       %1.usuario_aprovacao,").arg(first),
            QStringLiteral("       sl.data_criacao,"),
            QStringLiteral("       sl.usuario_criacao,"),
            QStringLiteral("       %1.ordem_compra,").arg(first),
            QStringLiteral("       coalesce(%1.aprovado, 'I') aprovado,").arg(first),
            QStringLiteral("       %1.data_baixa,").arg(first),
            QStringLiteral("       %1.numero_processo,").arg(first),
            QStringLiteral("       e.razao_social,"),
            QStringLiteral("       sl.codigo_almoxarifado,"),
            QStringLiteral("       a.nome descricao_almoxarifado,"),
            QStringLiteral("       sl.codigo_funcionario,"),
            QStringLiteral("       f.nome nome_funcionario,"),
            QStringLiteral("       sl.sequencial_ordem_servico,"),
            QStringLiteral("       sl.uso_interno,"),
            QStringLiteral("       sc.quantidade_solicitacao,")};
}

// The select list of a lot row after its counters.
QStringList lotTrailingColumns()
{
    return {QStringLiteral("       concat(sl.codigo_empresa, ' - ', e.razao_social) descricao_empresa,"),
            QStringLiteral("       sl.prioridade,"),
            QStringLiteral("       NULL id_solicitacao_compra,"),
            QStringLiteral("       CASE WHEN sl.usuario_fechamento IS NOT NULL AND sl.data_fechamento IS NOT NULL"),
            QStringLiteral("            THEN 'FECHADA' ELSE 'ABERTA' END situacao_fechamento"),
            QStringLiteral("  FROM kovar_mat.solicitacao_lote sl"),
            QStringLiteral("  JOIN kovar_fis.empresa e ON e.codigo_empresa = sl.codigo_empresa")};
}

// The lot's materials in request-number order over the request rows r (nome_material and the
// number order given by `order`), as one text.
QString materials(const QString &indent, const QString &order)
{
    return indent + QStringLiteral("replace(CAST(string_agg(concat(r.codigo_material, '-', r.nome_material, ';', chr(13)), ','")
           + QLatin1Char('\n') + indent
           + QStringLiteral("                        ORDER BY %1) AS varchar(2000)), ',', '') materiais").arg(order);
}

// The joins and conditions that end the lot select, the situation read from the lot's first
// request `first`.
QStringList lotConditions(const QString &first)
{
    return {QStringLiteral("  LEFT JOIN kovar_mat.almoxarifado a"),
            QStringLiteral("         ON a.codigo_almoxarifado = sl.codigo_almoxarifado AND a.codigo_empresa = sl.codigo_empresa"),
            QStringLiteral("  LEFT JOIN kovar_rh.funcionario f ON f.codigo_funcionario = sl.codigo_funcionario"),
            QStringLiteral(" WHERE ") + CompanyCondition.arg(QStringLiteral("sl")),
            QStringLiteral("   AND ") + PeriodCondition.arg(QStringLiteral("sl.data_solicitacao")),
            QStringLiteral("   /* filtro situacao */"),
            QStringLiteral("   AND (   (:aguardando = 'S' AND %1)").arg(LotBrowserStatements::lotCondition(Situation::AwaitingApproval, first)),
            QStringLiteral("        OR (:aprovada = 'S' AND %1)").arg(LotBrowserStatements::lotCondition(Situation::Approved, first)),
            QStringLiteral("        OR (:nao_aprovada = 'S' AND %1)").arg(LotBrowserStatements::lotCondition(Situation::Rejected, first)),
            QStringLiteral("        OR (:em_compra = 'S' AND %1)").arg(LotBrowserStatements::lotCondition(Situation::InPurchasing, first)),
            QStringLiteral("        OR (:comprada = 'S' AND %1)").arg(LotBrowserStatements::lotCondition(Situation::Bought, first)),
            QStringLiteral("        OR (:incompleta = 'S' AND %1.aprovado IS NULL))").arg(first)};
}

// A lot row's whole select list, its counters read from `sc`, and the lot with its company.
QStringList lotHead(const QString &first)
{
    QStringList sql = lotColumns(first);
    for (Situation situation : AllSituations)
        sql << QStringLiteral("       sc.%1,").arg(counterColumn(situation));
    return sql << lotTrailingColumns();
}

// The start of the subquery `sc` that counts a lot's requests `r`, up to its own columns.
QStringList countingLateralOpening()
{
    QStringList sql{QStringLiteral("  LEFT JOIN LATERAL ("),
                    QStringLiteral("       SELECT count(*) quantidade_solicitacao,")};
    sql << counters(QStringLiteral("              "), QStringLiteral("r"));
    sql.last() += QLatin1Char(',');
    return sql;
}

// The lots of the list. A lot's situation is that of its first request by number, which one step
// of its own index gives; only the lots that the situation boxes let through have their requests
// counted and their materials listed, since counting every lot of the period and dropping the
// others afterwards did that work for nothing on nearly half of them. A lot without requests has
// no first request (shown as incomplete) and counts 0 everywhere.
QStringList lotSelect()
{
    const QString first = QStringLiteral("fr");
    QStringList sql = lotHead(first);
    sql << QStringLiteral("  LEFT JOIN LATERAL (")
        << QStringLiteral("       SELECT x.aprovado, x.ordem_compra, x.data_baixa, x.numero_processo,")
        << QStringLiteral("              x.data_aprovacao, x.autorizante usuario_aprovacao")
        << QStringLiteral("         FROM kovar_mat.v_solicitacao_compra_usuario x")
        << QStringLiteral("        WHERE x.id_solicitacao_lote = sl.id_solicitacao_lote")
        << QStringLiteral("        ORDER BY x.ano_solicitacao, x.numero_solicitacao")
        << QStringLiteral("        LIMIT 1) fr ON true");
    sql << countingLateralOpening()
        << materials(QStringLiteral("              "), QStringLiteral("r.ano_solicitacao, r.numero_solicitacao"))
        << QStringLiteral("         FROM (SELECT x.aprovado, x.ordem_compra, x.data_baixa, x.numero_processo,")
        << QStringLiteral("                      x.codigo_material, m.nome nome_material, x.ano_solicitacao, x.numero_solicitacao")
        << QStringLiteral("                 FROM kovar_mat.v_solicitacao_compra_usuario x")
        << QStringLiteral("                 JOIN kovar_mat.material m ON m.codigo_material = x.codigo_material")
        << QStringLiteral("                WHERE x.id_solicitacao_lote = sl.id_solicitacao_lote) r) sc ON true");
    sql << lotConditions(first);
    return sql;
}

// The same lots as the list had them before: every lot of the period counted by a subquery, its
// representative request numbered within it, and the situation read from those counters. It is
// the reference that the checks and the measurements hold the list against.
QStringList lotSelectCountedPerLot()
{
    const QString counted = QStringLiteral("sc");
    QStringList sql = lotHead(counted);
    sql << countingLateralOpening()
        << QStringLiteral("              max(CASE WHEN r.rn = 1 THEN r.aprovado END) aprovado,")
        << QStringLiteral("              max(CASE WHEN r.rn = 1 THEN r.ordem_compra END) ordem_compra,")
        << QStringLiteral("              max(CASE WHEN r.rn = 1 THEN r.data_baixa END) data_baixa,")
        << QStringLiteral("              max(CASE WHEN r.rn = 1 THEN r.numero_processo END) numero_processo,")
        << QStringLiteral("              max(CASE WHEN r.rn = 1 THEN r.data_aprovacao END) data_aprovacao,")
        << QStringLiteral("              max(CASE WHEN r.rn = 1 THEN r.autorizante END) usuario_aprovacao,")
        << materials(QStringLiteral("              "), QStringLiteral("r.rn"))
        << QStringLiteral("         FROM (SELECT")
        << QStringLiteral("                      x.aprovado, x.ordem_compra, x.data_baixa, x.numero_processo,")
        << QStringLiteral("                      x.data_aprovacao, x.autorizante, x.codigo_material, m.nome nome_material,")
        << QStringLiteral("                      row_number() OVER (PARTITION BY x.id_solicitacao_lote")
        << QStringLiteral("                                         ORDER BY x.ano_solicitacao, x.numero_solicitacao) rn")
        << QStringLiteral("                 FROM kovar_mat.v_solicitacao_compra_usuario x")
        << QStringLiteral("                 JOIN kovar_mat.material m ON m.codigo_material = x.codigo_material")
        << QStringLiteral("                WHERE x.id_solicitacao_lote = sl.id_solicitacao_lote) r) sc ON true");
    sql << lotConditions(counted);
    return sql;
}

// The whole list: loose requests and lots read as one inline view, then the markers and the sort.
// Each select of the union has a WHERE of its own (company, period, situation boxes), so a
// criterion of the filter dialog can only stand after the view: there it holds for loose requests
// and lots alike, and the server still applies it inside each select.
QStringList listStatement(const QStringList &lotSelect)
{
    QStringList sql;
    sql << QStringLiteral("/*prg# 2073*/") << QStringLiteral("SELECT lista.*") << QStringLiteral("  FROM (")
        << looseSelect()
        // Loose requests and lots never coincide, so the union needs no duplicate removal.
        << QStringLiteral("UNION ALL") << lotSelect
        << QStringLiteral("       ) lista")
        << QStringLiteral("/* Clausula WHERE */")
        << QStringLiteral("/* Clausula ORDER BY */")
        << QStringLiteral("ORDER BY 5 desc");
    return sql;
}

} // namespace

QStringList LotBrowserStatements::mainTable()
{
    return listStatement(lotSelect());
}

QStringList LotBrowserStatements::mainTableCountedPerLot()
{
    return listStatement(lotSelectCountedPerLot());
}

QStringList LotBrowserStatements::empresa()
{
    // to_char leaves a blank for the sign before the two digits: "( 07) NAME".
    return {QStringLiteral("/*PRG# 2076*/"),
            QStringLiteral("SELECT codigo_empresa,"),
            QStringLiteral("       '(' || to_char(codigo_empresa, '09') || ') ' || razao_social razao_social"),
            QStringLiteral("  FROM kovar_fis.empresa"),
            QStringLiteral(" WHERE kovar.permissao_empresa(codigo_empresa) = 1"),
            QStringLiteral(" ORDER BY 2")};
}

QStringList LotBrowserStatements::solicitacaoRelacionada()
{
    QStringList sql;
    sql << QStringLiteral("SELECT count(*) quantidade_solicitacao,");
    sql << counters(QStringLiteral("       "), QStringLiteral("s"));
    sql << QStringLiteral("  FROM kovar_mat.v_solicitacao_compra_usuario s")
        << QStringLiteral(" WHERE s.id_solicitacao_lote = :id_solicitacao_lote");
    return sql;
}

QStringList LotBrowserStatements::requestsWithDescriptions(const QString &view, const QString &condition)
{
    return {QStringLiteral("SELECT s.*,"),
            QStringLiteral("       e.razao_social,"),
            QStringLiteral("       oc.descricao desc_objeto_custo_orcamento,"),
            QStringLiteral("       emp.descricao descricao_empenho,"),
            QStringLiteral("       f.nome nome_funcionario,"),
            QStringLiteral("       a.nome nome_almoxarifado"),
            QStringLiteral("  FROM %1 s").arg(view),
            QStringLiteral("  LEFT JOIN kovar_fis.empresa e ON e.codigo_empresa = s.codigo_empresa"),
            QStringLiteral("  LEFT JOIN kovar_ger.objeto_custo oc ON oc.codigo_objeto_custo = s.codigo_objeto_custo_orcamento"),
            QStringLiteral("  LEFT JOIN kovar_ger.empenho emp ON emp.codigo_empenho = s.codigo_empenho"),
            QStringLiteral("  LEFT JOIN kovar_rh.funcionario f ON f.codigo_funcionario = s.codigo_funcionario"),
            QStringLiteral("  LEFT JOIN kovar_mat.almoxarifado a ON a.codigo_almoxarifado = s.codigo_almoxarifado"),
            QStringLiteral(" WHERE ") + condition};
}

QStringList LotBrowserStatements::solicitacaoCompraPadrao()
{
    return requestsWithDescriptions(QStringLiteral("kovar_mat.v_solicitacao_compra_aberto"),
                                    QStringLiteral("s.id_solicitacao_compra = :id_solicitacao_compra"));
}

namespace {

// The request insert of both request queries; only a request of a lot writes its origin (a loose
// request keeps the one it was created with elsewhere). A request joins a lot only while the lot
// is open (see lotStillOpen) and only with the header the lot holds as committed: the screen
// copied the header from the lot row it read, and the request's save rules checked the request
// against that header (stock record of the warehouse, type of the lot's other requests). When
// another session saved a different header since, storing the request with the old one would
// break the lot's header on its requests, and storing it with the new one would store a request
// its rules never saw; so it is refused as a change of another user, and the user reads the lot
// again. The lot save in the other order (the request first) waits for the request and copies
// its header onto it.
QStringList requestInsert(bool withOrigem)
{
    const QString origemColumn = withOrigem ? QStringLiteral(", origem") : QString();
    const QString origemValue = withOrigem ? QStringLiteral(", :origem") : QString();
    return QStringList{
               QStringLiteral("INSERT INTO kovar_mat.solicitacao_compra"),
               QStringLiteral("  (ano_solicitacao, numero_solicitacao, codigo_objeto_custo, codigo_material, ano_processo,"),
               QStringLiteral("   numero_processo, data, quantidade, previsao_entrega, aprovado, autorizante, marca,"),
               QStringLiteral("   codigo_usuario, tipo, forma, codigo_objeto_custo_orcamento, codigo_empenho, observacao,"),
               QStringLiteral("   codigo_funcionario, uso_interno, codigo_unidade_medida, codigo_empresa, data_aprovacao,"),
               QStringLiteral("   prioridade, codigo_almoxarifado, id_solicitacao_lote, sequencial_ordem_servico%1)").arg(origemColumn),
               QStringLiteral("SELECT"),
               QStringLiteral("   :ano_solicitacao, :numero_solicitacao, :codigo_objeto_custo_orcamento, :codigo_material,"),
               QStringLiteral("   :ano_processo, :numero_processo, :data, :quantidade, :previsao_entrega, :aprovado,"),
               QStringLiteral("   :autorizante, :marca, :codigo_usuario, :tipo, :forma, :codigo_objeto_custo_orcamento,"),
               QStringLiteral("   :codigo_empenho, :observacao, :codigo_funcionario, :uso_interno, :codigo_unidade_medida,"),
               QStringLiteral("   :codigo_empresa, :data_aprovacao, :prioridade, :codigo_almoxarifado, :id_solicitacao_lote,"),
               QStringLiteral("   :sequencial_ordem_servico%1").arg(origemValue),
               QStringLiteral("WHERE true")}
        + LotBrowserStatements::lotStillOpen(QStringLiteral(":id_solicitacao_lote"), LotBrowserStatements::LotHeaderCheck::Request);
}

} // namespace

QStringList LotBrowserStatements::lotStillOpen(const QString &lotValue, LotHeaderCheck header)
{
    // The share lock holds the lot's row until the request is committed: a closing or a lot save
    // waits for it, and a request written after a closing (or a header change) finds the lot's
    // new row, which a waiting share lock checks again once the other save has committed. A loose
    // request has no lot.
    QStringList lines{QStringLiteral("  AND (CAST(%1 AS integer) IS NULL").arg(lotValue),
                      QStringLiteral("       OR EXISTS (SELECT 1 FROM kovar_mat.solicitacao_lote lote_aberto"),
                      QStringLiteral("                   WHERE lote_aberto.id_solicitacao_lote = CAST(%1 AS integer)").arg(lotValue),
                      QStringLiteral("                     AND lote_aberto.usuario_fechamento IS NULL"),
                      QStringLiteral("                     AND lote_aberto.data_fechamento IS NULL")};
    if (header == LotHeaderCheck::Request) {
        // The header values every request of a lot shares with it; a request takes an empty
        // remark of the lot as null.
        for (const char *column : {"codigo_empresa", "codigo_funcionario", "codigo_almoxarifado", "prioridade",
                                   "sequencial_ordem_servico", "tipo"})
            lines << QStringLiteral("                     AND lote_aberto.%1 IS NOT DISTINCT FROM CAST(:%1 AS integer)")
                         .arg(QLatin1String(column));
        lines << QStringLiteral("                     AND NULLIF(lote_aberto.uso_interno, '')"
                                " IS NOT DISTINCT FROM NULLIF(CAST(:uso_interno AS varchar), '')");
    }
    lines << QStringLiteral("                     FOR SHARE))");
    return lines;
}

QStringList LotBrowserStatements::solicitacaoCompraPadraoInsert()
{
    return requestInsert(false);
}

QStringList LotBrowserStatements::solicitacaoCompraLoteInsert()
{
    return requestInsert(true);
}

QStringList LotBrowserStatements::solicitacaoCompraPadraoModify()
{
    return QStringList{QStringLiteral("UPDATE kovar_mat.solicitacao_compra SET"),
            QStringLiteral("  ano_solicitacao = :ano_solicitacao,"),
            QStringLiteral("  numero_solicitacao = :numero_solicitacao,"),
            QStringLiteral("  codigo_objeto_custo = :codigo_objeto_custo_orcamento,"),
            QStringLiteral("  codigo_material = :codigo_material,"),
            QStringLiteral("  ano_processo = :ano_processo,"),
            QStringLiteral("  numero_processo = :numero_processo,"),
            QStringLiteral("  data = :data,"),
            QStringLiteral("  quantidade = :quantidade,"),
            QStringLiteral("  previsao_entrega = :previsao_entrega,"),
            QStringLiteral("  aprovado = :aprovado,"),
            QStringLiteral("  autorizante = :autorizante,"),
            QStringLiteral("  marca = :marca,"),
            QStringLiteral("  codigo_usuario = :codigo_usuario,"),
            QStringLiteral("  tipo = :tipo,"),
            QStringLiteral("  forma = :forma,"),
            QStringLiteral("  codigo_objeto_custo_orcamento = :codigo_objeto_custo_orcamento,"),
            QStringLiteral("  codigo_empenho = :codigo_empenho,"),
            QStringLiteral("  observacao = :observacao,"),
            QStringLiteral("  codigo_funcionario = :codigo_funcionario,"),
            QStringLiteral("  uso_interno = :uso_interno,"),
            QStringLiteral("  codigo_unidade_medida = :codigo_unidade_medida,"),
            QStringLiteral("  codigo_empresa = :codigo_empresa,"),
            QStringLiteral("  prioridade = :prioridade,"),
            QStringLiteral("  codigo_almoxarifado = :codigo_almoxarifado,"),
            QStringLiteral("  sequencial_ordem_servico = :sequencial_ordem_servico"),
            QStringLiteral("WHERE ano_solicitacao = :old_ano_solicitacao"),
            QStringLiteral("  AND numero_solicitacao = :old_numero_solicitacao")}
        + unchangedSinceRead(RequestColumns) + lotStillOpen(QStringLiteral(":old_id_solicitacao_lote"));
}

QStringList LotBrowserStatements::solicitacaoCompraPadraoDelete()
{
    return QStringList{QStringLiteral("DELETE FROM kovar_mat.solicitacao_compra"),
                       QStringLiteral("WHERE ano_solicitacao = :old_ano_solicitacao"),
                       QStringLiteral("  AND numero_solicitacao = :old_numero_solicitacao")}
        + unchangedSinceRead(RequestColumns) + lotStillOpen(QStringLiteral(":old_id_solicitacao_lote"));
}

QStringList LotBrowserStatements::loteInsert()
{
    return {QStringLiteral("INSERT INTO kovar_mat.solicitacao_lote"),
            QStringLiteral("  (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao, data_criacao,"),
            QStringLiteral("   usuario_criacao, origem, tipo, codigo_almoxarifado, codigo_funcionario,"),
            QStringLiteral("   sequencial_ordem_servico, prioridade, uso_interno)"),
            QStringLiteral("VALUES"),
            QStringLiteral("  (:id_solicitacao_lote, :codigo_empresa,"),
            QStringLiteral("   date_trunc('day', CAST(:data_solicitacao AS timestamp)), :descricao, :data_criacao,"),
            QStringLiteral("   :usuario_criacao, :origem, :tipo, :codigo_almoxarifado, :codigo_funcionario,"),
            QStringLiteral("   :sequencial_ordem_servico, :prioridade, :uso_interno)")};
}

QStringList LotBrowserStatements::loteModify()
{
    return QStringList{QStringLiteral("UPDATE kovar_mat.solicitacao_lote SET"),
            QStringLiteral("  codigo_empresa = :codigo_empresa,"),
            QStringLiteral("  data_solicitacao = date_trunc('day', CAST(:data_solicitacao AS timestamp)),"),
            QStringLiteral("  descricao = :descricao,"),
            QStringLiteral("  data_criacao = :data_criacao,"),
            QStringLiteral("  usuario_criacao = :usuario_criacao,"),
            QStringLiteral("  origem = :origem,"),
            QStringLiteral("  tipo = :tipo,"),
            QStringLiteral("  codigo_almoxarifado = :codigo_almoxarifado,"),
            QStringLiteral("  codigo_funcionario = :codigo_funcionario,"),
            QStringLiteral("  sequencial_ordem_servico = :sequencial_ordem_servico,"),
            QStringLiteral("  prioridade = :prioridade,"),
            QStringLiteral("  uso_interno = :uso_interno,"),
            QStringLiteral("  data_fechamento = :data_fechamento,"),
            QStringLiteral("  usuario_fechamento = :usuario_fechamento"),
            QStringLiteral("WHERE id_solicitacao_lote = :old_id_solicitacao_lote")}
        + unchangedSinceRead(LotColumns);
}

QStringList LotBrowserStatements::loteDelete()
{
    return QStringList{QStringLiteral("DELETE FROM kovar_mat.solicitacao_lote"),
                       QStringLiteral("WHERE id_solicitacao_lote = :old_id_solicitacao_lote")}
        + unchangedSinceRead(LotColumns);
}

QStringList LotBrowserStatements::funcionarioDoUsuario()
{
    return {QStringLiteral("SELECT /*PRG# 0000*/ codigo_funcionario FROM KOVAR_RH.Funcionario"),
            QStringLiteral(" WHERE UPPER(username) = UPPER(:username) ")};
}

QStringList LotBrowserStatements::bloqueioDoLote()
{
    return {QStringLiteral("SELECT id_solicitacao_lote FROM kovar_mat.solicitacao_lote"),
            QStringLiteral(" WHERE id_solicitacao_lote = CAST(:id_solicitacao_lote AS integer)"),
            QStringLiteral("   FOR NO KEY UPDATE")};
}

QStringList LotBrowserStatements::cabecalhoDoLoteNasSolicitacoes()
{
    return {QStringLiteral("UPDATE kovar_mat.solicitacao_compra SET"),
            QStringLiteral("  codigo_funcionario = :codigo_funcionario,"),
            QStringLiteral("  codigo_almoxarifado = :codigo_almoxarifado,"),
            QStringLiteral("  prioridade = :prioridade,"),
            QStringLiteral("  sequencial_ordem_servico = :sequencial_ordem_servico,"),
            QStringLiteral("  tipo = :tipo,"),
            QStringLiteral("  uso_interno = :uso_interno"),
            QStringLiteral("WHERE id_solicitacao_lote = :id_solicitacao_lote")};
}

} // namespace kovar::purchasing
