// Pictures of the single request editor (a stock request on its general page with the stock
// panel, a direct-application service request on both pages) and of the pending-requests
// consultation, on the demo requests of the editor.

#include "picturecontext.h"
#include "pictureregistry.h"

#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <purchasing/lots/lotbrowserstatements.h>
#include <purchasing/requests/tf_detalhe_solicitacao_compra_usuario.h>
#include <purchasing/requests/tf_solicitacoespendentes.h>

#include <QDateTime>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace kovar::screens {

namespace {

using purchasing::LotBrowserStatements;
using purchasing::TF_Detalhe_Solicitacao_Compra_Usuario;

// The demo's loose request found by `condition` (over the open requests), in the lot browser's
// query of one loose request, as the browser hands it to the editor.
struct LooseRequest
{
    // The query is given this object's address, so it is declared first and destroyed after the
    // query.
    db::UpdateSql update;
    db::Query query{QStringLiteral("Data_Base")};

    // Finds the newest matching loose request (highest id, no lot). It then opens the browser's
    // one-request query on it, with cached updates and the browser's insert, modify and delete
    // statements. Returns false, after failing the picture, when none matches.
    bool open(PictureContext &context, const QString &condition)
    {
        db::Query find(QStringLiteral("Data_Base"));
        // `condition` is pasted into the SQL as it stands, so it must be a valid where-clause
        // fragment over v_solicitacao_compra_aberto.
        find.setSql(QStringLiteral("select id_solicitacao_compra from kovar_mat.v_solicitacao_compra_aberto"
                                   " where id_solicitacao_lote is null and %1 order by id_solicitacao_compra desc limit 1")
                        .arg(condition));
        find.open();
        if (find.isEmpty()) {
            context.fail(QStringLiteral("the demo has no open loose request with %1").arg(condition));
            return false;
        }
        update.setSql(db::UpdateKind::Insert, LotBrowserStatements::solicitacaoCompraPadraoInsert());
        update.setSql(db::UpdateKind::Modify, LotBrowserStatements::solicitacaoCompraPadraoModify());
        update.setSql(db::UpdateKind::Delete, LotBrowserStatements::solicitacaoCompraPadraoDelete());
        query.setSql(LotBrowserStatements::solicitacaoCompraPadrao());
        query.setCachedUpdates(true);
        query.setUpdateObject(&update);
        query.paramByName(QStringLiteral("id_solicitacao_compra")).setValue(find.fieldValue(QStringLiteral("id_solicitacao_compra")));
        query.open();
        return true;
    }
};

// Conditions that pick the demo requests: the stock one by its note, the service one by material
// and service order.
const QString StockRequest = QStringLiteral("observacao = 'REPOSIÇÃO DO ESTOQUE DA MANUTENÇÃO ELÉTRICA'");
const QString ServiceRequest = QStringLiteral("codigo_material = 1207 and sequencial_ordem_servico = 5001");

// The editor counts as ready once its initial-stock label exists and shows something other than
// 0.00.
bool stockShown(QWidget *screen)
{
    auto *figure = screen->findChild<QLabel *>(QStringLiteral("stEstoqueInicial"));
    return figure && figure->text() != QStringLiteral("0.00");
}

// Opens the editor modally on the request through AlteraRegistro and waits for stockShown.
// PageControl1 is set to `page` for the picture.
void editorPicture(PictureContext &context, const QString &condition, int page)
{
    LooseRequest request;
    if (!request.open(context, condition))
        return;
    TF_Detalhe_Solicitacao_Compra_Usuario editor(context.applicationWindow());
    context.pictureModal([&] { editor.AlteraRegistro(request.query); }, stockShown, [page](QWidget *screen) {
        screen->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(page);
    });
}

const PictureRegistry::Entry stockRequest(QStringLiteral("request_editor_stock"), [](PictureContext &context) {
    editorPicture(context, StockRequest, 0);
});

const PictureRegistry::Entry serviceRequest(QStringLiteral("request_editor_service"), [](PictureContext &context) {
    // The service request is shown on page 0 here and on page 1 below, for its attachments.
    editorPicture(context, ServiceRequest, 0);
});

const PictureRegistry::Entry serviceAttachments(QStringLiteral("request_editor_service_attachments"),
                                                [](PictureContext &context) { editorPicture(context, ServiceRequest, 1); });

// Fills the pending-requests grid from the stock request's material, company, warehouse, year and
// number, with the current time, before the dialog is shown.
const PictureRegistry::Entry pendingRequests(QStringLiteral("pending_requests"), [](PictureContext &context) {
    LooseRequest request;
    if (!request.open(context, StockRequest))
        return;
    const db::Query &q = request.query;
    purchasing::TF_SolicitacoesPendentes pendentes(context.applicationWindow());
    pendentes.atualiza_Grid(q.fieldValue(QStringLiteral("codigo_material")).toDouble(),
                            q.fieldValue(QStringLiteral("codigo_empresa")).toDouble(),
                            q.fieldValue(QStringLiteral("codigo_almoxarifado")).toDouble(),
                            QDateTime::currentDateTime(), q.fieldValue(QStringLiteral("ano_solicitacao")).toDouble(),
                            q.fieldValue(QStringLiteral("numero_solicitacao")).toDouble());
    context.pictureModal([&] { pendentes.exec(); });
});

} // namespace

} // namespace kovar::screens
