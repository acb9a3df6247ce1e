#include "lotbrowserfactory.h"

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
    // The request lot browser joins here once the purchasing screens are built.
    return nullptr;
}

} // namespace kovar::module
