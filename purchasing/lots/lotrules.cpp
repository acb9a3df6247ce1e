/*
 * Holds the lot header rules shared by every place that creates a lot. applyDefaults fills a
 * just-inserted row from the session (user, employee, company, clock) and from the lot sequence.
 * checkBeforePost returns a refusal for a row whose description is blank. Neither function posts
 * the row: the caller runs applyDefaults after the insert and checkBeforePost before the post.
 */
#include "lotrules.h"

#include "lotbrowserstatements.h"
#include <purchasing/records/requestcodes.h>
#include <purchasing/records/statementread.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>

#include <QDateTime>

namespace kovar::purchasing {

QString LotRules::descricaoObrigatoriaMessage()
{
    return QStringLiteral("ATENÇÃO! Não foi informada a descrição da Solicitação.");
}

void LotRules::applyDefaults(kovar::db::Query &q, QVariant empresa)
{
    StatementRead funcionario(LotBrowserStatements::funcionarioDoUsuario(),
                              {{QStringLiteral("USERNAME"), kovar::session::UsuarioAtual()}},
                              kovar::session::TDataModule_Library::databaseAlias());
    // The requester is written only when the login matches an employee; otherwise the field keeps
    // what the insert gave it.
    if (const std::optional<QVariant> codigo = funcionario.first(QStringLiteral("CODIGO_FUNCIONARIO")))
        q.setFieldValue(QStringLiteral("CODIGO_FUNCIONARIO"), *codigo);

    // The lot number is taken from KOVAR_MAT.SQ_SOLICITACAO_LOTE as soon as the row is inserted,
    // before any save.
    q.fieldByName(QStringLiteral("ID_SOLICITACAO_LOTE"))
        ->setAsInteger(qint64(kovar::session::ProximoSequencial(QStringLiteral("KOVAR_MAT.SQ_SOLICITACAO_LOTE"))));

    // 0 is treated like null because the browser passes 0 for every company, and a lot still needs
    // a real company, so the session's company is used instead.
    if (empresa.isNull() || empresa.toLongLong() == 0)
        empresa = kovar::session::EmpresaAtual();
    q.setFieldValue(QStringLiteral("CODIGO_EMPRESA"), empresa);
    const QVariant razaoSocial = kovar::session::BuscaCampo(QStringLiteral("KOVAR_FIS.EMPRESA"),
                                                            QStringLiteral("RAZAO_SOCIAL"),
                                                            QStringLiteral("CODIGO_EMPRESA"), QString(), empresa);
    // The description joins the code and the company name. For example, company 7 named NAME gives
    // "7 - NAME"; with no such company the result is "7 - ".
    q.setFieldValue(QStringLiteral("DESCRICAO_EMPRESA"),
                    empresa.toString() + QStringLiteral(" - ") + (razaoSocial.isNull() ? QString() : razaoSocial.toString()));

    // The workstation's clock, as the lot's own creation moment.
    const QDateTime now = QDateTime::currentDateTime();
    q.fieldByName(QStringLiteral("DATA_SOLICITACAO"))->setAsDateTime(now);
    q.fieldByName(QStringLiteral("DATA_CRIACAO"))->setAsDateTime(now);
    q.setFieldValue(QStringLiteral("USUARIO_CRIACAO"), kovar::session::UsuarioAtual());
    q.setFieldValue(QStringLiteral("ORIGEM"), codes::OrigemLote);
    q.fieldByName(QStringLiteral("TIPO"))->setAsInteger(codes::TipoEstoque);
    q.fieldByName(QStringLiteral("PRIORIDADE"))->setAsInteger(codes::SemPrioridade);
}

std::optional<SaveRefusal> LotRules::checkBeforePost(const kovar::db::Query &q)
{
    // The description is trimmed first, so one made only of spaces counts as missing and the lot
    // is refused.
    if (!q.fieldByName(QStringLiteral("DESCRICAO"))->asString().trimmed().isEmpty())
        return std::nullopt;
    return SaveRefusal{descricaoObrigatoriaMessage(), kovar::ui::MessageKind::Warning, RequestEditorField::None, false};
}

} // namespace kovar::purchasing
