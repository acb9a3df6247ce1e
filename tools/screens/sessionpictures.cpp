// Pictures of the session's own windows: the error window with a real error of the server.

#include "picturecontext.h"
#include "pictureregistry.h"

#include <platform/db/dberror.h>
#include <platform/db/query.h>
#include <session/tdatamodule_library.h>
#include <session/tf_erro.h>

namespace kovar::screens {

namespace {

const PictureRegistry::Entry errorWindow(QStringLiteral("error_window"), [](PictureContext &context) {
    if (!session::F_Erro) {
        context.fail(QStringLiteral("the error window does not exist"));
        return;
    }
    // A lot of a company that does not exist: the server refuses it, nothing is written.
    db::Query insert(session::TDataModule_Library::databaseAlias());
    insert.setSql(QStringLiteral(
        "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao)\n"
        "values (-1, -1, localtimestamp, 'LOTE DE DEMONSTRACAO')"));
    try {
        insert.execSql();
        context.fail(QStringLiteral("the server accepted a lot of no company"));
    } catch (const db::DbError &error) {
        context.pictureModal([&error] { session::F_Erro->Translate(nullptr, error); });
    }
});

} // namespace

} // namespace kovar::screens
