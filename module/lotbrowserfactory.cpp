#include "lotbrowserfactory.h"

#include <purchasing/lotbrowsercompanions.h>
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

} // namespace

void setLotBrowserFactoryForTesting(LotBrowserFactory factory)
{
    testFactory() = std::move(factory);
}

QDialog *createLotBrowser(QWidget *applicationWindow)
{
    if (testFactory())
        return testFactory()(applicationWindow);
    // The browser creates its lot detail screen when it is created itself.
    auto &lotDetail = purchasing::LotBrowserCompanions::lotDetailFactory();
    if (!lotDetail) {
        lotDetail = [](QWidget *browser) -> std::unique_ptr<purchasing::LotDetailScreen> {
            return std::make_unique<purchasing::TF_SolicitacaoCompraLoteDetalhe>(browser);
        };
    }
    return new purchasing::TF_SolicitacaoCompraLote(applicationWindow);
}

} // namespace kovar::module
