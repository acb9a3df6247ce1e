/*
 * Sets up purchase requests for editor tests over a separate admin connection. insert() writes an
 * optional lot row and a request row from a Request, taking company, year, warehouse and employee
 * from fixed constants. clean() deletes every row numbered from 8810000 up and resets
 * configuration flags. openLoose() and openLot() open a cached-updates query on Data_Base with the
 * statements used by the loose-request browser or the lot detail. The update object and the query
 * are both replaced on each open.
 */
#include "editorfixture.h"

#include <QTimeZone>

#include <purchasing/lots/lotbrowserstatements.h>
#include <purchasing/lots/lotdetailstatements.h>

#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <tests/support/testdatabase.h>

#include <libpq-fe.h>

#include <stdexcept>

namespace kovar::purchasing::test {

EditorFixture::EditorFixture()
{
    m_admin = PQconnectdb(kovar::test::TestDatabase::instance().adminConninfo().toUtf8().constData());
    if (PQstatus(m_admin) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(m_admin));
}

EditorFixture::~EditorFixture()
{
    // The query holds a pointer to the update object, so it is released first.
    m_loose.reset();
    m_update.reset();
    PQfinish(m_admin);
}

int EditorFixture::insert(const Request &r)
{
    // Zero stands for SQL null, so an ordemServico of 0 becomes "null" and 12 becomes "12".
    const auto orNull = [](int value) { return value == 0 ? QStringLiteral("null") : QString::number(value); };
    // "on conflict do nothing" lets several requests share one lot id, inserting the lot only
    // once.
    if (r.lote)
        exec(QStringLiteral("insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao,"
                            " descricao, origem, tipo, codigo_almoxarifado, codigo_funcionario, prioridade,"
                            " sequencial_ordem_servico)"
                            " values (%1, %2, timestamp '%3', 'LOTE DE TESTE', 'L', %4, %5, %6, 0, %7)"
                            " on conflict (id_solicitacao_lote) do nothing")
                 .arg(r.lote)
                 .arg(Company)
                 .arg(r.data)
                 .arg(r.tipo)
                 .arg(Warehouse)
                 .arg(Employee)
                 .arg(orNull(r.ordemServico)));
    // A numero of 0 asks for the lot alone, and 0 is returned in place of a request id.
    if (r.numero == 0)
        return 0;
    // The unit of measure is copied from the material row, so an unknown material inserts no
    // request. After %1 to %9, the multi-argument arg() fills the lowest remaining placeholders in
    // order: both %10 get objetoCusto, then empenho, aprovado, the approval date, the process
    // year, processo, dataBaixa, the origin, the lot and the service order. A request is approved
    // "S" on its own date, has a process year only when processo is nonzero, and gets origin 'L'
    // when it belongs to a lot and 'P' otherwise.
    exec(QStringLiteral("insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, data,"
                        " codigo_material, quantidade, codigo_unidade_medida, tipo, forma, origem, prioridade,"
                        " codigo_almoxarifado, codigo_funcionario, codigo_objeto_custo_orcamento, codigo_objeto_custo,"
                        " codigo_empenho, aprovado, data_aprovacao, ano_processo, numero_processo, data_baixa, id_solicitacao_lote,"
                        " sequencial_ordem_servico)"
                        " select %1, %2, %3, timestamp '%4', %5, %6, m.codigo_unidade_medida, %7, 1, %17, 0, %8, %9,"
                        " %10, %10, %11, %12, %13, %14, %15, %16, %18, %19 from kovar_mat.material m where m.codigo_material = %5")
             .arg(Year)
             .arg(r.numero)
             .arg(Company)
             .arg(r.data)
             .arg(r.material)
             .arg(r.quantidade)
             .arg(r.tipo)
             .arg(Warehouse)
             .arg(Employee)
             .arg(orNull(r.objetoCusto), orNull(r.empenho),
                  r.aprovado.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + r.aprovado + QLatin1Char('\''),
                  r.aprovado == QStringLiteral("S") ? QStringLiteral("timestamp '%1'").arg(r.data) : QStringLiteral("null"),
                  r.processo ? QString::number(Year) : QStringLiteral("null"), orNull(r.processo),
                  r.dataBaixa.isEmpty() ? QStringLiteral("null") : QStringLiteral("timestamp '%1'").arg(r.dataBaixa),
                  r.lote ? QStringLiteral("'L'") : QStringLiteral("'P'"), orNull(r.lote), orNull(r.ordemServico)));
    // The id is read back by year and number after the insert.
    return scalar(QStringLiteral("select id_solicitacao_compra from kovar_mat.solicitacao_compra"
                                 " where ano_solicitacao = %1 and numero_solicitacao = %2")
                      .arg(Year)
                      .arg(r.numero))
        .toInt();
}

void EditorFixture::clean()
{
    // The open query is dropped before the rows it may show are deleted.
    m_loose.reset();
    exec(QStringLiteral("delete from kovar_mat.solicitacao_compra where numero_solicitacao >= 8810000"
                        " or id_solicitacao_lote >= 8810000"));
    exec(QStringLiteral("delete from kovar_mat.solicitacao_lote where id_solicitacao_lote >= 8810000"));
    exec(QStringLiteral("update kovar.config_kovar set utiliza_baixa_solicit_compra = 1, plano_contas_unificado = 1,"
                        " utiliza_grupo_contas = 0, utiliza_lead_time = 0, utiliza_replicacao_dados = 0,"
                        " data_solicitacao_compra = 1"));
}

void EditorFixture::setConfig(const QString &column, int value)
{
    // The column name is spliced into the SQL as given, and the update touches every row of
    // config_kovar.
    exec(QStringLiteral("update kovar.config_kovar set %1 = %2").arg(column).arg(value));
}

QString EditorFixture::moduleNow()
{
    // Gives a SQL expression for the current time in the workstation's zone, the same zone
    // AppSession sets on the session. It falls back to localtimestamp when no zone id is reported.
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (zone.isEmpty())
        return QStringLiteral("localtimestamp");
    return QStringLiteral("(clock_timestamp() AT TIME ZONE '%1')").arg(zone);
}

QString EditorFixture::scalar(const QString &sql) const
{
    return kovar::test::scalar(m_admin, sql);
}

void EditorFixture::exec(const QString &sql) const
{
    kovar::test::exec(m_admin, sql);
}

kovar::db::Query &EditorFixture::openLoose(int id)
{
    using kovar::db::UpdateKind;
    m_update = std::make_unique<kovar::db::UpdateSql>();
    m_update->setSql(UpdateKind::Insert, LotBrowserStatements::solicitacaoCompraPadraoInsert());
    m_update->setSql(UpdateKind::Modify, LotBrowserStatements::solicitacaoCompraPadraoModify());
    m_update->setSql(UpdateKind::Delete, LotBrowserStatements::solicitacaoCompraPadraoDelete());
    m_loose = std::make_unique<kovar::db::Query>(QStringLiteral("Data_Base"));
    m_loose->setSql(LotBrowserStatements::solicitacaoCompraPadrao());
    m_loose->setCachedUpdates(true);
    m_loose->setUpdateObject(m_update.get());
    // The query opens the single request whose id is passed here.
    m_loose->paramByName(QStringLiteral("id_solicitacao_compra")).setAsInteger(id);
    m_loose->open();
    return *m_loose;
}

kovar::db::Query &EditorFixture::openLot(int lote)
{
    using kovar::db::UpdateKind;
    // The old query is released before the update object it points to is replaced on the next
    // line.
    m_loose.reset();
    m_update = std::make_unique<kovar::db::UpdateSql>();
    m_update->setSql(UpdateKind::Insert, LotDetailStatements::solicitacaoCompraInsert());
    m_update->setSql(UpdateKind::Modify, LotDetailStatements::solicitacaoCompraModify());
    m_update->setSql(UpdateKind::Delete, LotDetailStatements::solicitacaoCompraDelete());
    m_loose = std::make_unique<kovar::db::Query>(QStringLiteral("Data_Base"));
    m_loose->setObjectName(QStringLiteral("Q_SolicitacaoCompra"));
    m_loose->setSql(LotDetailStatements::solicitacaoCompra());
    m_loose->setCachedUpdates(true);
    m_loose->setUpdateObject(m_update.get());
    // The query loads the requests that belong to this lot id.
    m_loose->paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setAsInteger(lote);
    m_loose->open();
    return *m_loose;
}

} // namespace kovar::purchasing::test
