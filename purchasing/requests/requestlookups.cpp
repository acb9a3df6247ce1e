/*
 * Runs the database look-ups behind the request editor's header codes and turns each outcome into
 * a Verdict: a description to show, or a SaveRefusal naming the field to focus. Company, requester
 * and service order go through lookUp, which parses the typed code first, so text that does not
 * parse is refused without a query. The warehouse is read by company and code together. None of
 * these functions shows a message or throws; the editor decides whether a refusal stops the exit
 * or is only reported.
 */
#include "requestlookups.h"

#include <purchasing/records/statementread.h>
#include <purchasing/requestrules/materialcheck.h>
#include <purchasing/requestrules/requesteditorstatements.h>

#include <platform/db/query.h>
#include <session/helperroutines.h>

namespace kovar::purchasing {

namespace {

// Runs a one-parameter look-up for its first row's first column; an unreadable code finds nothing.
std::optional<QVariant> lookUp(const QStringList &sql, const QString &param, const QString &text)
{
    const std::optional<qint64> code = MaterialCheck::code(text);
    if (!code)
        return std::nullopt;
    StatementRead read(sql, {{param, *code}});
    const kovar::db::Query *row = read.firstRow();
    // Only the first row counts. Its first column is returned even when it is null, and a null
    // value in that row still counts as found.
    return row ? std::optional(row->field(0)->value()) : std::nullopt;
}

SaveRefusal refusal(const QString &message, kovar::ui::MessageKind kind, RequestEditorField focus)
{
    return SaveRefusal{message, kind, focus, false};
}

} // namespace

RequestLookups::Verdict RequestLookups::empresa(const QString &codigoEmpresa)
{
    Verdict verdict;
    // Only whether a permitted row exists matters. The company name is then read by the trimmed
    // code, not through the permission query.
    if (!lookUp(RequestEditorStatements::empresaPermitida(), QStringLiteral("p_codigo_empresa"), codigoEmpresa)) {
        verdict.refusal = refusal(QStringLiteral("Usuário não tem Permissão para esta Empresa! - Verifique!"),
                                  kovar::ui::MessageKind::Warning, RequestEditorField::Company);
        return verdict;
    }
    verdict.descricao = kovar::session::BuscaCampo(QStringLiteral("KOVAR_FIS.EMPRESA"), QStringLiteral("Razao_social"),
                                                   QStringLiteral("Codigo_Empresa"), QString(),
                                                   codigoEmpresa.trimmed());
    return verdict;
}

RequestLookups::Verdict RequestLookups::almoxarifado(const QVariant &codigoEmpresa, const QString &codigoAlmoxarifado)
{
    Verdict verdict;
    const std::optional<qint64> code = MaterialCheck::code(codigoAlmoxarifado);
    // The query runs even for an unparseable code, bound as -1. The refusal below then comes from
    // the !code test, whatever the read returned.
    StatementRead read(RequestEditorStatements::almoxarifado(),
                       {{QStringLiteral("CODIGO_EMPRESA"), StatementRead::integer(codigoEmpresa)},
                        {QStringLiteral("CODIGO_ALMOXARIFADO"), code.value_or(-1)}});
    const std::optional<QVariant> nome = read.first(QStringLiteral("NOME"));
    // Both failures give the same message: a code that does not parse, or no NOME for this company
    // and warehouse pair.
    if (!code || !nome) {
        verdict.refusal = refusal(QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!"),
                                  kovar::ui::MessageKind::Warning, RequestEditorField::Warehouse);
        return verdict;
    }
    verdict.descricao = *nome;
    return verdict;
}

RequestLookups::Verdict RequestLookups::funcionario(const QString &codigoFuncionario)
{
    Verdict verdict;
    // The found value is the code the query returns, and the name is looked up by that value
    // rather than by the typed text.
    const std::optional<QVariant> codigo =
        lookUp(RequestEditorStatements::funcionario(), QStringLiteral("funcionario"), codigoFuncionario);
    if (!codigo) {
        verdict.refusal = refusal(QStringLiteral("Funcionário Inexistente !"), kovar::ui::MessageKind::Error,
                                  RequestEditorField::Requester);
        return verdict;
    }
    verdict.descricao = kovar::session::BuscaCampo(QStringLiteral("KOVAR_RH.FUNCIONARIO"), QStringLiteral("nome"),
                                                   QStringLiteral("codigo_funcionario"), QString(), *codigo);
    return verdict;
}

RequestLookups::Verdict RequestLookups::ordemServico(const QString &sequencialOrdemServico)
{
    Verdict verdict;
    // The query's first column is the description itself. A missing row gives an Error-kind
    // refusal, which edtOrdemServicoExit only displays.
    const std::optional<QVariant> descricao = lookUp(RequestEditorStatements::ordemServicoAberta(),
                                                     QStringLiteral("sequencial_ordem_servico"), sequencialOrdemServico);
    if (!descricao) {
        verdict.refusal = refusal(QStringLiteral("Ordem de Serviço Inexistente ou Encerrada!"), kovar::ui::MessageKind::Error,
                                  RequestEditorField::ServiceOrder);
        return verdict;
    }
    verdict.descricao = *descricao;
    return verdict;
}

bool RequestLookups::permissaoEmpenho(const QString &usuario)
{
    StatementRead read(RequestEditorStatements::permissaoEmpenho(), {{QStringLiteral("username"), usuario}});
    const kovar::db::Query *q = read.firstRow();
    // Returns false when no row comes back. Only a first column equal to 1 grants permission, so 2
    // or null deny it.
    return q && q->field(0)->asInteger() == 1;
}

} // namespace kovar::purchasing
