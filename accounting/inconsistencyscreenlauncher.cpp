/*
 * Registers with the error window a callback that shows the accounting inconsistency screen under
 * the owner; run() reopens the screen's query and shows the screen modally only when rows come
 * back.
 */
#include "inconsistencyscreenlauncher.h"

#include "tf_processarcontabilizacaoinconsistencia.h"

#include <platform/db/query.h>
#include <session/tf_erro.h>

#include <QPointer>

#include <memory>

namespace kovar::accounting {

void InconsistencyScreenLauncher::install(QWidget *owner)
{
    // Once the owner is destroyed this pointer reads null, so the screen then gets no parent.
    QPointer<QWidget> guardedOwner(owner);
    kovar::session::TF_Erro::setAccountingInconsistencyScreen([guardedOwner] { run(guardedOwner.data()); });
}

void InconsistencyScreenLauncher::uninstall()
{
    kovar::session::TF_Erro::setAccountingInconsistencyScreen({});
}

bool InconsistencyScreenLauncher::run(QWidget *owner)
{
    auto screen = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(owner);
    kovar::db::Query &inconsistencies = *screen->Q_Inconsistencia();
    inconsistencies.close();
    inconsistencies.open();
    if (inconsistencies.isEmpty())
        return false;
    screen->exec();
    return true;
}

} // namespace kovar::accounting
