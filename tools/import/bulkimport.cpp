#include "bulkimport.h"

#include "importfile.h"

#include <purchasing/requestrules/costobjectcheck.h>
#include <purchasing/requestrules/editorconfiguration.h>
#include <purchasing/requestrules/headlessrequesteditorstate.h>
#include <purchasing/lots/lotbrowserstatements.h>
#include <purchasing/lots/lotdetailstatements.h>
#include <purchasing/lots/lotheaderlookup.h>
#include <purchasing/lots/lotrules.h>
#include <purchasing/requestrules/materialcheck.h>
#include <purchasing/records/requestcodes.h>
#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/transactionguard.h>
#include <platform/db/updatesql.h>
#include <session/tdatamodule_library.h>

#include <QDateTime>

#include <libpq-fe.h>

namespace kovar::tools {

namespace {

using kovar::db::Query;
using kovar::purchasing::LookupVerdict;

QString alias()
{
    return kovar::session::TDataModule_Library::databaseAlias();
}

// The lot row as the request rules and the lot rules read it: the lot's columns and the company's
// description, for one lot.
QStringList lotStatement()
{
    return {QStringLiteral("SELECT sl.*,"),
            QStringLiteral("       concat(sl.codigo_empresa, ' - ', e.razao_social) descricao_empresa"),
            QStringLiteral("  FROM kovar_mat.solicitacao_lote sl"),
            QStringLiteral("  LEFT JOIN kovar_fis.empresa e ON e.codigo_empresa = sl.codigo_empresa"),
            QStringLiteral(" WHERE sl.id_solicitacao_lote = CAST(:id_solicitacao_lote AS integer)"),
            // Only the lots of the companies the user may work with, as the lot browser lists them.
            QStringLiteral("   AND kovar.permissao_empresa(sl.codigo_empresa) = 1")};
}

bool isClosed(const Query &lot)
{
    return !lot.fieldValue(QStringLiteral("USUARIO_FECHAMENTO")).isNull()
        || !lot.fieldValue(QStringLiteral("DATA_FECHAMENTO")).isNull();
}

} // namespace

BulkImport::BulkImport(ImportOptions options)
    : m_options(std::move(options))
{
}

BulkImport::~BulkImport() = default;

BulkImport::Summary BulkImport::run(const ImportFile &file, const Progress &progress)
{
    const DeliveryDateRule delivery(kovar::purchasing::EditorConfiguration::utilizaLeadTime() == 1);
    const QString refusal = delivery.headerRefusal(file.hasColumn(QStringLiteral("previsao_entrega")));
    if (!refusal.isEmpty()) {
        m_summary = Summary{};
        m_summary.lines = int(file.lines().size());
        m_refusals.append({file.headerLine(), refusal});
        return m_summary;
    }
    return run(file.lines(), progress);
}

BulkImport::Summary BulkImport::run(const QList<ImportLine> &lines, const Progress &progress)
{
    m_summary = Summary{};
    m_summary.lines = int(lines.size());
    // Read once for the whole file, as the editor reads it for each new request.
    m_delivery = DeliveryDateRule(kovar::purchasing::EditorConfiguration::utilizaLeadTime() == 1);
    kovar::db::Database &database = kovar::db::Database::byAlias(alias());
    kovar::db::TransactionGuard transaction(database);

    if (m_options.lot)
        openExistingLot(*m_options.lot);
    else
        createLot();
    if (!m_refusals.isEmpty())
        return m_summary; // the guard rolls back

    m_updSolicitacao = std::make_unique<kovar::db::UpdateSql>();
    m_updSolicitacao->setSql(kovar::db::UpdateKind::Insert, kovar::purchasing::LotDetailStatements::solicitacaoCompraInsert());
    m_solicitacao = std::make_unique<Query>(alias());
    m_solicitacao->setSql(kovar::purchasing::LotDetailStatements::solicitacaoCompra());
    m_solicitacao->setCachedUpdates(true);
    m_solicitacao->setUpdateObject(m_updSolicitacao.get());
    m_solicitacao->paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setValue(m_lotValues.idSolicitacaoLote);
    m_solicitacao->open();

    int done = 0;
    for (const ImportLine &line : lines) {
        try {
            enterLine(line);
        } catch (const kovar::db::DbError &error) {
            // A statement the server refuses for this line's values leaves the transaction usable
            // (each statement has its savepoint); a lost connection ends the import.
            if (!database.handle() || PQstatus(database.handle()) != CONNECTION_OK)
                throw;
            if (m_solicitacao->state() != kovar::db::DataSetState::Browse)
                m_solicitacao->cancel();
            m_refusals.append({line.line, error.message().section(QLatin1Char('\n'), 0, 0)});
        }
        if (progress)
            progress(++done, int(lines.size()));
    }
    m_summary.lot = m_lotValues.idSolicitacaoLote.toLongLong();
    if (!m_refusals.isEmpty() || m_options.dryRun)
        return m_summary;
    transaction.commit();
    m_summary.stored = m_summary.lines;
    return m_summary;
}

void BulkImport::openExistingLot(qint64 lot)
{
    m_lote = std::make_unique<Query>(alias());
    m_lote->setSql(lotStatement());
    m_lote->paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setAsInteger(lot);
    m_lote->open();
    if (m_lote->isEmpty())
        throw UsageError(QStringLiteral("lot %1 does not exist (or belongs to a company you may not work with)").arg(lot));
    if (isClosed(*m_lote))
        return refuseHeader(QStringLiteral("lot %1 is closed: reopen it before adding requests").arg(lot));
    m_lotValues = kovar::purchasing::RequestLotValues::fromRow(*m_lote);
}

void BulkImport::createLot()
{
    using kovar::purchasing::LotBrowserStatements;
    m_updLote = std::make_unique<kovar::db::UpdateSql>();
    m_updLote->setSql(kovar::db::UpdateKind::Insert, LotBrowserStatements::loteInsert());
    m_lote = std::make_unique<Query>(alias());
    m_lote->setSql(lotStatement());
    m_lote->setCachedUpdates(true);
    m_lote->setUpdateObject(m_updLote.get());
    m_lote->paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setNull(kovar::db::DataType::Integer);
    m_lote->open();
    m_lote->insert();

    // The lot browser's defaults, then what the command line gives.
    kovar::purchasing::LotRules::applyDefaults(*m_lote, m_options.company);
    m_summary.newLot = true;
    if (m_options.date.isValid())
        m_lote->fieldByName(QStringLiteral("DATA_SOLICITACAO"))->setAsDateTime(m_options.date.startOfDay());
    m_lote->setFieldValue(QStringLiteral("DESCRICAO"), m_options.description.trimmed().toUpper());
    m_lote->fieldByName(QStringLiteral("TIPO"))->setAsInteger(m_options.type);
    if (!m_options.warehouse.isNull())
        m_lote->setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), m_options.warehouse);
    if (!m_options.requester.isNull())
        m_lote->setFieldValue(QStringLiteral("CODIGO_FUNCIONARIO"), m_options.requester);
    if (!m_options.serviceOrder.isNull())
        m_lote->setFieldValue(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), m_options.serviceOrder);

    checkHeaderLookups();
    if (const auto refusal = kovar::purchasing::LotRules::checkBeforePost(*m_lote))
        refuseHeader(refusal->message);
    if (!m_refusals.isEmpty()) {
        m_lote->cancel();
        return;
    }
    m_lote->post();
    m_lote->applyUpdates();
    m_lote->commitUpdates();
    m_lotValues = kovar::purchasing::RequestLotValues::fromRow(*m_lote);
}

// The codes of a new lot's header pass the same look-ups as in the lot screen.
void BulkImport::checkHeaderLookups()
{
    using kovar::purchasing::LotHeaderLookup;
    const QVariant empresa = m_lote->fieldValue(QStringLiteral("CODIGO_EMPRESA"));
    const auto refuseIf = [this](const LookupVerdict &verdict, const QString &option, const QVariant &code) {
        if (verdict.action == LookupVerdict::Action::Refuse)
            refuseHeader(QStringLiteral("%1 %2: %3").arg(option, code.toString(), verdict.message));
    };
    if (!m_options.warehouse.isNull())
        refuseIf(LotHeaderLookup::almoxarifado(m_options.warehouse, empresa), QStringLiteral("--warehouse"), m_options.warehouse);
    const QVariant requester = m_lote->fieldValue(QStringLiteral("CODIGO_FUNCIONARIO"));
    if (!requester.isNull())
        refuseIf(LotHeaderLookup::funcionario(requester), QStringLiteral("--requester"), requester);
    if (!m_options.serviceOrder.isNull())
        refuseIf(LotHeaderLookup::ordemServico(m_options.serviceOrder, empresa), QStringLiteral("--service-order"), m_options.serviceOrder);
}

void BulkImport::enterLine(const ImportLine &line)
{
    Query &r = *m_solicitacao;
    r.insert();
    m_rules.applyDefaults(r, m_lotValues);

    r.fieldByName(QStringLiteral("CODIGO_MATERIAL"))->setAsInteger(line.material);
    r.fieldByName(QStringLiteral("QUANTIDADE"))->setAsFloat(line.quantidade);
    if (!completeDelivery(line))
        return;
    if (!line.observacao.isEmpty())
        r.setFieldValue(QStringLiteral("OBSERVACAO"), line.observacao);
    if (!line.marca.isEmpty())
        r.setFieldValue(QStringLiteral("MARCA"), line.marca);
    if (!line.conta.isNull())
        r.setFieldValue(QStringLiteral("CODIGO_EMPENHO"), line.conta);
    if (!line.objetoCusto.isNull())
        r.setFieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), line.objetoCusto);

    // The names the editor shows once the material is typed, which the rules' messages quote.
    const auto description = kovar::purchasing::MaterialCheck::describe(line.material);
    if (description.found) {
        r.setFieldValue(QStringLiteral("MATERIAL"), description.material);
        r.setFieldValue(QStringLiteral("CODIGO_FAMILIA"), description.codigoFamilia);
        r.setFieldValue(QStringLiteral("FAMILIA"), description.familia);
        r.setFieldValue(QStringLiteral("CODIGO_GRUPO"), description.codigoGrupo);
        r.setFieldValue(QStringLiteral("GRUPO"), description.grupo);
    }
    nameCostObject();

    // The editor's settings as its showing reads them, for this request.
    const auto editor = kovar::purchasing::HeadlessRequestEditorState::fromConfiguration(r);
    if (const auto refusal = m_rules.check(r, m_lotValues, *editor)) {
        r.cancel();
        m_refusals.append({line.line, refusal->message});
        return;
    }
    if (r.fieldValue(QStringLiteral("APROVADO")).toString() == kovar::purchasing::codes::AprovadoSim)
        ++m_summary.approved;
    r.post();
    // Stored at once, inside the import's transaction: the next line's rules see it as the lot's
    // first stored item, as they would after saving it in the editor.
    r.applyUpdates();
    r.commitUpdates();
}

// The delivery date as the editor gives it: the lead time's, or the line's own. A line that does
// not fit is refused (and the request row dropped); returns whether it passed.
bool BulkImport::completeDelivery(const ImportLine &line)
{
    Query &r = *m_solicitacao;
    DeliveryDateRule::Line input;
    input.requestDate = r.fieldValue(QStringLiteral("DATA")).toDateTime();
    input.fileDate = line.previsaoEntrega;
    if (m_delivery.leadTimeInUse())
        input.leadTimeDays = kovar::purchasing::MaterialCheck::leadTimeDays(line.material);
    const DeliveryDateRule::Verdict verdict = m_delivery.check(input);
    if (!verdict.refusal.isEmpty()) {
        r.cancel();
        m_refusals.append({line.line, verdict.refusal});
        return false;
    }
    r.fieldByName(QStringLiteral("PREVISAO_ENTREGA"))->setAsDateTime(verdict.date);
    return true;
}

// The cost object's name beside its code, as the editor shows it once the code is typed (or taken
// from the requester), which the approval-authority refusals quote.
void BulkImport::nameCostObject()
{
    Query &r = *m_solicitacao;
    const QVariant costObject = r.fieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"));
    if (costObject.isNull())
        return;
    r.setFieldValue(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"), kovar::purchasing::CostObjectCheck::descricao(costObject));
}

} // namespace kovar::tools
