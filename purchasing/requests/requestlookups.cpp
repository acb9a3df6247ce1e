#include "requestlookups.h"

#include <purchasing/requestrules/materialcheck.h>
#include <purchasing/requestrules/requesteditorstatements.h>

#include <platform/db/query.h>
#include <session/helperroutines.h>

namespace kovar::purchasing {

namespace {

const QString Alias = QStringLiteral("Data_Base");

// Runs a one-parameter look-up; an unreadable code finds nothing.
bool found(const QStringList &sql, const QString &param, const QString &text, QVariant *first = nullptr)
{
    const std::optional<qint64> code = MaterialCheck::code(text);
    if (!code)
        return false;
    kovar::db::Query q(Alias);
    q.setSql(sql);
    q.paramByName(param).setAsInteger(*code);
    q.open();
    if (q.isEmpty())
        return false;
    if (first)
        *first = q.field(0)->value();
    return true;
}

SaveRefusal refusal(const QString &message, kovar::ui::MessageKind kind, RequestEditorField focus)
{
    return SaveRefusal{message, kind, focus, false};
}

} // namespace

RequestLookups::Verdict RequestLookups::empresa(const QString &codigoEmpresa)
{
    Verdict verdict;
    if (!found(RequestEditorStatements::empresaPermitida(), QStringLiteral("p_codigo_empresa"), codigoEmpresa)) {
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
    kovar::db::Query q(Alias);
    q.setSql(RequestEditorStatements::almoxarifado());
    if (codigoEmpresa.isNull())
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setNull(kovar::db::DataType::Integer);
    else
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigoEmpresa.toLongLong());
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setAsInteger(code.value_or(-1));
    q.open();
    if (!code || q.isEmpty()) {
        verdict.refusal = refusal(QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!"),
                                  kovar::ui::MessageKind::Warning, RequestEditorField::Warehouse);
        return verdict;
    }
    verdict.descricao = q.fieldValue(QStringLiteral("NOME"));
    return verdict;
}

RequestLookups::Verdict RequestLookups::funcionario(const QString &codigoFuncionario)
{
    Verdict verdict;
    QVariant codigo;
    if (!found(RequestEditorStatements::funcionario(), QStringLiteral("funcionario"), codigoFuncionario, &codigo)) {
        verdict.refusal = refusal(QStringLiteral("Funcionário Inexistente !"), kovar::ui::MessageKind::Error,
                                  RequestEditorField::Requester);
        return verdict;
    }
    verdict.descricao = kovar::session::BuscaCampo(QStringLiteral("KOVAR_RH.FUNCIONARIO"), QStringLiteral("nome"),
                                                   QStringLiteral("codigo_funcionario"), QString(), codigo);
    return verdict;
}

RequestLookups::Verdict RequestLookups::ordemServico(const QString &sequencialOrdemServico)
{
    Verdict verdict;
    QVariant descricao;
    if (!found(RequestEditorStatements::ordemServicoAberta(), QStringLiteral("sequencial_ordem_servico"),
               sequencialOrdemServico, &descricao)) {
        verdict.refusal = refusal(QStringLiteral("Ordem de Serviço Inexistente ou Encerrada!"), kovar::ui::MessageKind::Error,
                                  RequestEditorField::ServiceOrder);
        return verdict;
    }
    verdict.descricao = descricao;
    return verdict;
}

bool RequestLookups::permissaoEmpenho(const QString &usuario)
{
    kovar::db::Query q(Alias);
    q.setSql(RequestEditorStatements::permissaoEmpenho());
    q.paramByName(QStringLiteral("username")).setAsString(usuario);
    q.open();
    return !q.isEmpty() && q.field(0)->asInteger() == 1;
}

} // namespace kovar::purchasing
