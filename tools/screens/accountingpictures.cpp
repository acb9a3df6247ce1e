// Pictures of the accounting inconsistency screen, opened by the error window for an error of a
// posting to accounting.

#include "picturecontext.h"
#include "pictureregistry.h"

#include <accounting/tf_processarcontabilizacaoinconsistencia.h>
#include <platform/db/query.h>
#include <platform/ui/grid.h>
#include <session/tdatamodule_library.h>
#include <session/tf_erro.h>

#include <QAbstractItemModel>

namespace kovar::screens {

namespace {

// What a failed posting leaves for the session: its inconsistencies, pending until the error
// window records them. The error window clears them again.
void recordPosting()
{
    db::Query posting(session::TDataModule_Library::databaseAlias());
    posting.setSql(QStringLiteral(
        "SELECT kovar_fis.pkg_inconsistencia_contabil_registra(1, localtimestamp(0) - interval '1 day', 48211,"
        "         'NF ENTRADA', '000.412', 'Conta contábil 2.1.01.003 sem centro de custo informado no rateio.'),"
        "       kovar_fis.pkg_inconsistencia_contabil_registra(1, localtimestamp(0), 48212, 'NF ENTRADA', '000.413',"
        "         'Histórico padrão 17 não cadastrado para a empresa.'),"
        "       kovar_fis.pkg_inconsistencia_contabil_registra(1, localtimestamp(0), 48215, 'DUPLICATA', '7781/1',"
        "         'Período contábil fechado: o lançamento não pode ser gravado.')"));
    posting.open();
}

const PictureRegistry::Entry inconsistencyScreen(
    QStringLiteral("accounting_inconsistencies"), [](PictureContext &context) {
        if (!session::F_Erro) {
            context.fail(QStringLiteral("the error window does not exist"));
            return;
        }
        recordPosting();
        context.pictureModal(
            [] { session::F_Erro->Translate(nullptr, QStringLiteral("ORA-20100: CTB_ONLINE - documento não contabilizado")); },
            [](QWidget *screen) {
                auto *list = qobject_cast<accounting::TF_ProcessarContabilizacaoInconsistencia *>(screen);
                return list && list->cxGrid1()->model() && list->cxGrid1()->model()->rowCount() > 0;
            });
    });

} // namespace

} // namespace kovar::screens
