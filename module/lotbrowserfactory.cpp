#include "lotbrowserfactory.h"

#include <purchasing/lotbrowsercompanions.h>
#include <purchasing/tf_detalhe_solicitacao_compra_usuario.h>
#include <purchasing/tf_solicitacaocompralote.h>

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

QDialog *createLotBrowser(QWidget *applicationWindow)
{
    if (testFactory())
        return testFactory()(applicationWindow);
    registerRequestEditor();
    return new purchasing::TF_SolicitacaoCompraLote(applicationWindow);
}

} // namespace kovar::module
