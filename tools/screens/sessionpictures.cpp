// Pictures of the session's own windows: the error window with real errors of the server, one
// the translation knows and one it does not (shown as the server's message, without the statement).

#include "picturecontext.h"
#include "pictureregistry.h"

#include <platform/db/dberror.h>
#include <platform/db/query.h>
#include <session/tdatamodule_library.h>
#include <session/tf_erro.h>

namespace kovar::screens {

namespace {

// Shows the error window for the failure of `statement`, which the server must refuse.
void pictureRefusal(PictureContext &context, const QString &statement)
{
    if (!session::F_Erro) {
        context.fail(QStringLiteral("the error window does not exist"));
        return;
    }
    db::Query insert(session::TDataModule_Library::databaseAlias());
    insert.setSql(statement);
    try {
        insert.execSql();
        context.fail(QStringLiteral("the server accepted: %1").arg(statement));
    } catch (const db::DbError &error) {
        context.pictureModal([&error] { session::F_Erro->Translate(nullptr, error); });
    }
}

const PictureRegistry::Entry errorWindow(QStringLiteral("error_window"), [](PictureContext &context) {
    // A lot of a company that does not exist: the server refuses it, nothing is written.
    pictureRefusal(context, QStringLiteral(
        "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao)\n"
        "values (-1, -1, localtimestamp, 'LOTE DE DEMONSTRACAO')"));
});

const PictureRegistry::Entry errorWindowUnknown(QStringLiteral("error_window_unknown"), [](PictureContext &context) {
    // A failure the translation has no words for: the server's own message.
    pictureRefusal(context, QStringLiteral(
        "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao)\n"
        "values (1 / 0, 1, localtimestamp, 'LOTE DE DEMONSTRACAO')"));
});

} // namespace

} // namespace kovar::screens
