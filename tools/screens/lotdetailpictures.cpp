// Pictures of the request lot detail screen, opened from the lot browser as a user opens it: an
// open lot whose requests are in several situations, a closed lot, and a closed lot's request
// looked at in the request editor.

#include "picturecontext.h"
#include "pictureregistry.h"

#include <module/lotbrowserfactory.h>
#include <platform/db/query.h>
#include <platform/ui/grid.h>
#include <purchasing/records/requestsituation.h>
#include <purchasing/requests/tf_detalhe_solicitacao_compra_usuario.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>
#include <purchasing/lots/tf_solicitacaocompralotedetalhe.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QTimer>

#include <memory>

namespace kovar::screens {

namespace {

using purchasing::TF_SolicitacaoCompraLote;
using purchasing::TF_SolicitacaoCompraLoteDetalhe;

// The browser on the demo data with every situation listed, owned here.
std::unique_ptr<TF_SolicitacaoCompraLote> openBrowser(PictureContext &context)
{
    module::registerCompanionScreens();
    auto browser = std::make_unique<TF_SolicitacaoCompraLote>(context.applicationWindow());
    browser->setAttribute(Qt::WA_DeleteOnClose, false);
    browser->show();
    TF_SolicitacaoCompraLote *shown = browser.get();
    if (!PictureContext::waitUntil([shown] { return shown->MainTable()->active(); }, PictureContext::ReadyTimeoutMs))
        context.fail(QStringLiteral("the lot browser did not open its list"));
    for (QCheckBox *box : browser->findChildren<QCheckBox *>())
        box->setChecked(true);
    browser->B_LocalizaClick();
    return browser;
}

// How many situations the requests of the browser's current lot row are counted in.
int situationsOf(const db::Query &list)
{
    int count = 0;
    for (purchasing::Situation situation : purchasing::AllSituations)
        count += list.fieldValue(purchasing::counterColumn(situation)).toInt() > 0 ? 1 : 0;
    return count;
}

// Makes current the lot with requests that is open or closed as asked, preferring the one whose
// requests are in the most situations. False when the list has none.
bool locateLot(db::Query &list, bool closed)
{
    int best = -1;
    QVariant bestLot;
    for (list.first(); !list.eof(); list.next()) {
        if (list.fieldValue(QStringLiteral("origem")).toString() != QLatin1String("L")
            || list.fieldValue(QStringLiteral("quantidade_solicitacao")).toInt() == 0
            || (list.fieldValue(QStringLiteral("situacao_fechamento")).toString() == QLatin1String("FECHADA")) != closed)
            continue;
        if (situationsOf(list) > best) {
            best = situationsOf(list);
            bestLot = list.fieldValue(QStringLiteral("id_solicitacao_lote"));
        }
    }
    return best >= 0 && list.locate(QStringLiteral("id_solicitacao_lote"), bestLot);
}

void pictureLot(PictureContext &context, bool closed)
{
    auto browser = openBrowser(context);
    if (!locateLot(*browser->MainTable(), closed)) {
        context.fail(closed ? QStringLiteral("the demo data has no closed lot with requests")
                            : QStringLiteral("the demo data has no open lot with requests"));
        return;
    }
    context.pictureModal([&] { browser->B_AlteraClick(); }, [](QWidget *screen) {
        auto *detail = qobject_cast<TF_SolicitacaoCompraLoteDetalhe *>(screen);
        return detail && detail->cxGridSolicitacao()->model()->rowCount() > 0;
    });
    browser->close();
}

// A request of a closed lot, opened from the lot's grid (its menu's change entry, as a double
// click does) to be looked at: the editor in view mode.
void pictureClosedLotRequest(PictureContext &context)
{
    auto browser = openBrowser(context);
    if (!locateLot(*browser->MainTable(), true)) {
        context.fail(QStringLiteral("the demo data has no closed lot with requests"));
        return;
    }
    auto *detail = dynamic_cast<TF_SolicitacaoCompraLoteDetalhe *>(browser->F_SolicitacaoCompraLoteDetalhe());
    if (!detail) {
        context.fail(QStringLiteral("the lot browser has no lot detail screen"));
        return;
    }
    // Once the lot shows its requests, inside its own modal loop.
    QTimer shown;
    shown.setInterval(20);
    QObject::connect(&shown, &QTimer::timeout, detail, [&] {
        if (!detail->isVisible() || detail->cxGridSolicitacao()->model()->rowCount() == 0)
            return;
        shown.stop();
        context.pictureModal([&] { detail->menuItem(QStringLiteral("Modifica1"))->trigger(); },
                             [](QWidget *screen) {
                                 return qobject_cast<purchasing::TF_Detalhe_Solicitacao_Compra_Usuario *>(screen)
                                     != nullptr;
                             });
        detail->reject();
    });
    shown.start();
    browser->B_AlteraClick();
    shown.stop();
    browser->close();
}

const PictureRegistry::Entry openLot(QStringLiteral("lot_detail_open"),
                                     [](PictureContext &context) { pictureLot(context, false); });

const PictureRegistry::Entry closedLot(QStringLiteral("lot_detail_closed"),
                                       [](PictureContext &context) { pictureLot(context, true); });

const PictureRegistry::Entry closedLotRequest(QStringLiteral("lot_detail_closed_request_view"),
                                              [](PictureContext &context) { pictureClosedLotRequest(context); });

} // namespace

} // namespace kovar::screens
