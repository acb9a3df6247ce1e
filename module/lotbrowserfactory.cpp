#include "lotbrowserfactory.h"

#include <purchasing/records/lotbrowsercompanions.h>
#include <purchasing/requests/tf_detalhe_solicitacao_compra_usuario.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>
#include <purchasing/lots/tf_solicitacaocompralotedetalhe.h>

#include <QDialog>

namespace kovar::module {

namespace {

LotBrowserFactory &testFactory()
{
    static LotBrowserFactory factory;
    return factory;
}

} // namespace

void setLotBrowserFactoryForTesting(LotBrowserFactory factory)
{
    testFactory() = std::move(factory);
}

void registerCompanionScreens()
{
    auto &lotDetail = purchasing::LotBrowserCompanions::lotDetailFactory();
    if (!lotDetail) {
        lotDetail = [](QWidget *browser) -> std::unique_ptr<purchasing::LotDetailScreen> {
            return std::make_unique<purchasing::TF_SolicitacaoCompraLoteDetalhe>(browser);
        };
    }
    // A fresh request editor for each change or deletion of a loose request, and one for each
    // showing of the lot detail screen.
    auto &requestEditor = purchasing::LotBrowserCompanions::requestEditorFactory();
    if (!requestEditor)
        requestEditor = [] { return std::make_unique<purchasing::TF_Detalhe_Solicitacao_Compra_Usuario>(); };
}

QDialog *createLotBrowser(QWidget *applicationWindow)
{
    if (testFactory())
        return testFactory()(applicationWindow);
    // The browser creates its lot detail screen when it is created itself.
    registerCompanionScreens();
    return new purchasing::TF_SolicitacaoCompraLote(applicationWindow);
}

} // namespace kovar::module
