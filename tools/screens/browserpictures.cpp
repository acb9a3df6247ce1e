// Pictures of the request lot browser and of what it opens: its filter dialog, the browser after a
// filter, and the listing of its grid.

#include "picturecontext.h"
#include "pictureregistry.h"

#include <framework/reportitem.h>
#include <framework/search/tf_filtroglobal2.h>
#include <framework/tf_listagem5.h>
#include <module/lotbrowserfactory.h>
#include <platform/db/query.h>
#include <platform/ui/grid.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace kovar::screens {

namespace {

using purchasing::TF_SolicitacaoCompraLote;

// A browser on the demo data, owned here (closing it must not delete it under the scenario).
std::unique_ptr<TF_SolicitacaoCompraLote> newBrowser(PictureContext &context)
{
    auto browser = std::make_unique<TF_SolicitacaoCompraLote>(context.applicationWindow());
    browser->setAttribute(Qt::WA_DeleteOnClose, false);
    return browser;
}

bool showsRows(TF_SolicitacaoCompraLote *browser)
{
    return browser->cxGridPrincipal()->model() && browser->cxGridPrincipal()->model()->rowCount() > 0;
}

// The browser open on screen, for the dialogs that it opens.
std::unique_ptr<TF_SolicitacaoCompraLote> openBrowser(PictureContext &context)
{
    auto browser = newBrowser(context);
    browser->show();
    TF_SolicitacaoCompraLote *shown = browser.get();
    if (!PictureContext::waitUntil([shown] { return showsRows(shown); }, PictureContext::ReadyTimeoutMs))
        context.fail(QStringLiteral("the lot browser showed no rows"));
    return browser;
}

const PictureRegistry::Entry lotBrowser(QStringLiteral("lot_browser"), [](PictureContext &context) {
    auto browser = newBrowser(context);
    context.picture(browser.get(), [](QWidget *screen) { return showsRows(static_cast<TF_SolicitacaoCompraLote *>(screen)); });
});

const PictureRegistry::Entry filterDialog(QStringLiteral("filter_dialog"), [](PictureContext &context) {
    auto browser = openBrowser(context);
    framework::TF_FiltroGlobal2 dialog(browser.get());
    context.pictureModal([&] { dialog.Filtro(*browser->MainTable()); }, {},
                         [&dialog](QWidget *) {
                             // Two rows of criterion, as a user composes them.
                             dialog.insertRow();
                             dialog.setRowValue(0, framework::TF_FiltroGlobal2::Operador, QStringLiteral("ENTRE"));
                             dialog.setRowValue(0, framework::TF_FiltroGlobal2::Valor1, QStringLiteral("1"));
                             dialog.setRowValue(0, framework::TF_FiltroGlobal2::Valor2, QStringLiteral("100"));
                             dialog.insertRow();
                         });
    browser->close();
});

// Composes a criterion in the filter dialog the browser opens and confirms it, as a user does;
// false when no filter dialog came or the criterion was not applied.
bool filterBrowser(PictureContext &context, TF_SolicitacaoCompraLote *browser,
                   const QString &campo, const QString &operador, const QString &valor)
{
    using framework::TF_FiltroGlobal2;
    QTimer compose;
    compose.setInterval(20);
    QObject::connect(&compose, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TF_FiltroGlobal2 *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        compose.stop();
        dialog->insertRow();
        dialog->setRowValue(0, TF_FiltroGlobal2::Campo, campo);
        dialog->setRowValue(0, TF_FiltroGlobal2::Operador, operador);
        dialog->setRowValue(0, TF_FiltroGlobal2::Valor1, valor);
        dialog->findChild<QToolButton *>(QStringLiteral("B_OK"))->click();
    });
    // A dialog that does not go away is closed, and the picture fails.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        context.fail(QStringLiteral("the filter dialog was still open after %1 s").arg(PictureContext::ModalTimeoutMs / 1000));
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    compose.start();
    watchdog.start(PictureContext::ModalTimeoutMs);
    browser->menuItem(QStringLiteral("Filtro1"))->trigger();
    compose.stop();
    watchdog.stop();
    // The screen keeps the rows of a criterion it applied.
    return browser->Q_Criterio_Filtro2()->active() && browser->Q_Criterio_Filtro2()->recordCount() == 1;
}

// The browser after Ctrl+F: the lots only, each with its materials one a line.
const PictureRegistry::Entry filteredBrowser(QStringLiteral("lot_browser_filtered"), [](PictureContext &context) {
    auto browser = openBrowser(context);
    if (!filterBrowser(context, browser.get(), QStringLiteral("desc_origem"), QStringLiteral("IGUAL"),
                       QStringLiteral("Lote"))) {
        context.fail(QStringLiteral("the filter was not applied"));
        browser->close();
        return;
    }
    context.picture(browser.get(), [](QWidget *screen) { return showsRows(static_cast<TF_SolicitacaoCompraLote *>(screen)); });
});

const PictureRegistry::Entry listing(QStringLiteral("listing_report"), [](PictureContext &context) {
    // The browser hides its print command; the listing is that of its banded grid, as the list
    // template builds it for the screens that print.
    auto browser = openBrowser(context);
    framework::TF_Listagem5 report;
    report.CriaRelatorio(browser->cxGridPrincipal(), framework::TF_Listagem5::GridKind::Banded);
    report.item(QStringLiteral("QRLabel1"))->setCaption(QStringLiteral("Listagem ") + browser->windowTitle());
    context.pictureModal([&] { report.Preview(); }, {},
                         [&report](QWidget *preview) {
                             // A window the shape of the page, instead of the small maximised
                             // screen of the display-less platform.
                             preview->showNormal();
                             if (report.orientation() == QPageLayout::Landscape)
                                 preview->resize(1200, 900);
                             else
                                 preview->resize(900, 1200);
                         });
    browser->close();
});

} // namespace

} // namespace kovar::screens
