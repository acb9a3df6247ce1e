#include "lotbrowserfactory.h"

#include <purchasing/lotbrowsercompanions.h>
#include <purchasing/tf_detalhe_solicitacao_compra_usuario.h>
#include <purchasing/tf_solicitacaocompralote.h>
#include <purchasing/tf_solicitacaocompralotedetalhe.h>

#include <QDialog>

namespace kovar::module {

namespace {

LotBrowserFactory &testFactory()
{
    static LotBrowserFactory factory;
    return factory;
}

// The browser opens a fresh request editor for each change or deletion of a loose request; the lot
// detail screen takes its editor from the same place.
void registerRequestEditor()
{
    auto &factory = purchasing::LotBrowserCompanions::requestEditorFactory();
    if (factory)
        return;
    factory = [] { return std::make_unique<purchasing::TF_Detalhe_Solicitacao_Compra_Usuario>(); };
}

} // namespace

void setLotBrowserFactoryForTesting(LotBrowserFactory factory)
{
    testFactory() = std::move(factory);
}

void registerCompanionScreens()
{
<<<<<<< HEAD
    if (testFactory())
        return testFactory()(applicationWindow);
    registerRequestEditor();
    // The browser creates its lot detail screen when it is created itself.
=======
>>>>>>> main
    auto &lotDetail = purchasing::LotBrowserCompanions::lotDetailFactory();
    if (!lotDetail) {
        lotDetail = [](QWidget *browser) -> std::unique_ptr<purchasing::LotDetailScreen> {
            return std::make_unique<purchasing::TF_SolicitacaoCompraLoteDetalhe>(browser);
        };
    }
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
