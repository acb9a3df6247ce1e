#include "lotbrowserfactory.h"

#include <purchasing/tf_solicitacaocompralote.h>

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
    return new purchasing::TF_SolicitacaoCompraLote(applicationWindow);
}

} // namespace kovar::module
