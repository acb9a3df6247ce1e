/*
 * Checks and proposes the consumption account of a request from the material's family and group,
 * the company and the request type. Each check runs its statement through StatementRead and reads
 * the first row or every row; allowedAccounts serves proposedAccount, check and the refusal
 * message alike. check never writes to the request: it fills a Verdict whose flags and values the
 * caller applies in its own order. groupDefault picks the account a material brings with it,
 * keeping the current one when the group links it to a cost object.
 */
#include "accountcheck.h"

#include "materialcheck.h"
#include "requesteditorstatements.h"

#include <purchasing/records/statementread.h>
#include <platform/db/query.h>
#include <session/helperroutines.h>

namespace kovar::purchasing {

namespace {

// Every refusal of this check is built with its last member false.
SaveRefusal refusal(const QString &message, kovar::ui::MessageKind kind, RequestEditorField focus)
{
    return SaveRefusal{message, kind, focus, false};
}

QVariant descricaoEmpenho(const QVariant &codigo)
{
    return kovar::session::BuscaCampo(QStringLiteral("KOVAR_GER.EMPENHO"), QStringLiteral("descricao"),
                                      QStringLiteral("codigo_empenho"), QString(), codigo);
}

// The group's link to the account, with the cost object it gives.
StatementRead checagem3(int familia, int grupo, qint64 empenho)
{
    // Used by check for the cost object the group sets for an account, and by groupDefault to test
    // whether the current account is linked to the group.
    return StatementRead(RequestEditorStatements::checagem3(), {{QStringLiteral("familia"), familia},
                                                                {QStringLiteral("grupo"), grupo},
                                                                {QStringLiteral("empenho"), empenho}});
}

// The message of an account the allowed-accounts list does not hold.
QString notAllowedMessage(const QList<AccountCheck::AllowedAccount> &all, const QVariant &material,
                          const QVariant &grupo)
{
    // The company, family and group allow no account at all, so the typed code is read as
    // nonexistent.
    if (all.isEmpty())
        return QStringLiteral("Código conta contábil informado não existe");
    // Mensagem "1" on the first row means the group configures its accounts, so the message names
    // the material and the group, on two lines split by a carriage return.
    if (all.first().mensagem == QStringLiteral("1"))
        return QStringLiteral("Conta contábil inválida para o material informado (Material: ") + material.toString()
               + QStringLiteral(").") + QLatin1Char('\r')
               + QStringLiteral("Só serão permitidas o uso das contas contábeis configuradas na aba \"Consumo\" do "
                                "cadastro do grupo deste material(Grupo: ")
               + grupo.toString() + QStringLiteral(").");
    return QStringLiteral("Conta contábil inválida para esta empresa");
}

} // namespace

QList<AccountCheck::AllowedAccount> AccountCheck::allowedAccounts(const QVariant &codigoEmpresa, int codigoFamilia,
                                                                  int codigoGrupo, std::optional<qint64> codigoEmpenho)
{
    StatementValues values{{QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa.toLongLong()},
                           {QStringLiteral("CODIGO_FAMILIA"), codigoFamilia},
                           {QStringLiteral("CODIGO_GRUPO"), codigoGrupo}};
    // The account is bound only when given, and the statement variant is chosen by the same test,
    // so the values always match the statement's parameters.
    if (codigoEmpenho)
        values.append({QStringLiteral("CODIGO_EMPENHO"), *codigoEmpenho});
    QList<AllowedAccount> rows;
    StatementRead(RequestEditorStatements::contasPermitidas(codigoEmpenho.has_value()), values)
        .forEach([&](const kovar::db::Query &q) {
            rows.append({q.fieldValue(QStringLiteral("CÓDIGO")), q.fieldValue(QStringLiteral("DESCRIÇÃO")),
                         q.fieldValue(QStringLiteral("MENSAGEM")).toString()});
        });
    return rows;
}

std::optional<QVariant> AccountCheck::proposedAccount(int codigoFamilia, int codigoGrupo,
                                                      const QVariant &codigoEmpresa, bool stockRequest)
{
    StatementRead checagem(RequestEditorStatements::checagem(),
                           {{QStringLiteral("familia"), codigoFamilia}, {QStringLiteral("grupo"), codigoGrupo}});
    const kovar::db::Query *row = checagem.firstRow();
    // The first column of checagem, or 0 when it returns no row.
    const qint64 contador = row ? row->field(0)->asInteger() : 0;
    if (contador != 0 && !stockRequest)
        return std::nullopt;
    const QList<AllowedAccount> all = allowedAccounts(codigoEmpresa, codigoFamilia, codigoGrupo);
    // A direct-application request needs exactly one allowed account: with two allowed accounts it
    // gets nothing, whereas a stock request gets the first of them. An empty list therefore
    // reaches the next line only for a stock request.
    if (all.size() != 1 && !stockRequest)
        return std::nullopt;
    // A stock request whose group and company allow no account at all gets none.
    if (all.isEmpty())
        return QVariant();
    return all.first().codigo;
}

AccountCheck::Verdict AccountCheck::check(const Input &input)
{
    Verdict verdict;
    // A blank account or a stock request (tipo 1) leaves applies false, and the caller then does
    // nothing.
    if (input.codigoEmpenho.trimmed().isEmpty() || input.tipo == 1)
        return verdict;
    verdict.applies = true;
    // Any non-zero plan switches the messages to the wording for a ledger account; the classify
    // flag below needs the value 1 exactly.
    const bool unificado = input.planoContasUnificado != 0;
    using kovar::ui::MessageKind;

    if (input.codigoMaterial.trimmed().isEmpty()) {
        verdict.refusal = refusal(unificado ? QStringLiteral("Material deve ser informado antes de selecionar  a Conta contábil !")
                                            : QStringLiteral("Material deve ser informado antes de selecionar o empenho !"),
                                  MessageKind::Warning, RequestEditorField::Material);
        verdict.emptyAccount = true;
        return verdict;
    }

    const std::optional<qint64> empenho = MaterialCheck::code(input.codigoEmpenho);
    // An unreadable code still runs the statement with -1, but the test below refuses it because
    // empenho is empty, whether or not a row came back.
    StatementRead read(RequestEditorStatements::empenho(), {{QStringLiteral("empenho"), empenho.value_or(-1)}});
    const kovar::db::Query *q = read.firstRow();
    if (!empenho || !q) {
        verdict.refusal = refusal(unificado ? QStringLiteral("Conta contábil inexistente !") : QStringLiteral("Empenho Inexistente !"),
                                  MessageKind::Error, RequestEditorField::Account);
        verdict.emptyDescription = true;
        return verdict;
    }
    // An inactive account is refused without emptying the account or its description.
    if (q->fieldByName(QStringLiteral("ativo"))->asInteger() == 0) {
        verdict.refusal = refusal(QStringLiteral("Empenho Desativado!!"), MessageKind::Warning, RequestEditorField::Account);
        return verdict;
    }
    verdict.descricao = descricaoEmpenho(*empenho);
    verdict.classify = input.planoContasUnificado == 1;

    const std::optional<qint64> material = MaterialCheck::code(input.codigoMaterial);
    // Outside the unified plan, with the consumption classification shown, the result is only the
    // group's cost object for this account, null when the group has no link row; the
    // allowed-accounts test is skipped.
    if (input.planoContasUnificado == 0 && input.classificacaoConsumoVisible) {
        if (const auto fg = material ? MaterialCheck::familiaGrupo(*material) : std::nullopt)
            verdict.groupCostObject =
                checagem3(fg->first, fg->second, *empenho).first(QStringLiteral("CODIGO_OBJETO_CUSTO")).value_or(QVariant());
        return verdict;
    }
    // The allowed-accounts test applies only to direct-application requests (tipo 2).
    if (input.tipo != 2)
        return verdict;
    const auto fg = material ? MaterialCheck::familiaGrupo(*material) : std::nullopt;
    if (!fg) {
        verdict.refusal = refusal(QStringLiteral("Material não Existente !"), MessageKind::Error, RequestEditorField::Material);
        return verdict;
    }
    // The account is among those allowed for this company and group, so no refusal is made.
    if (!allowedAccounts(input.codigoEmpresa, fg->first, fg->second, *empenho).isEmpty())
        return verdict;
    // The full list is read only to choose the wording of the refusal.
    const QList<AllowedAccount> all = allowedAccounts(input.codigoEmpresa, fg->first, fg->second);
    verdict.emptyDescription = true;
    verdict.refusal = refusal(notAllowedMessage(all, input.material, input.grupo), MessageKind::Warning,
                              RequestEditorField::Account);
    return verdict;
}

AccountCheck::GroupDefault AccountCheck::groupDefault(qint64 codigoMaterial, const QVariant &codigoEmpenhoAtual)
{
    GroupDefault result;
    const auto fg = MaterialCheck::familiaGrupo(codigoMaterial);
    if (!fg)
        return result;
    bool ok = false;
    const qint64 atual = codigoEmpenhoAtual.toLongLong(&ok);
    // A null current account, or one that does not convert to an integer, skips straight to the
    // group's own account.
    if (!codigoEmpenhoAtual.isNull() && ok) {
        if (checagem3(fg->first, fg->second, atual).found()) {
            result.codigoEmpenho = atual;
            result.descricao = descricaoEmpenho(atual);
            return result;
        }
    }
    StatementRead checagem2(RequestEditorStatements::checagem2(),
                            {{QStringLiteral("familia"), fg->first}, {QStringLiteral("grupo"), fg->second}});
    const kovar::db::Query *q2 = checagem2.firstRow();
    // No row, or a null first column, leaves both the account and its description null.
    if (q2 && !q2->field(0)->isNull()) {
        result.codigoEmpenho = q2->field(0)->value();
        result.descricao = descricaoEmpenho(result.codigoEmpenho);
    }
    return result;
}

} // namespace kovar::purchasing
