/*
 * Runs a request's material checks against the database and hands back their outcome as values,
 * showing nothing. check() parses the typed codes with code(), then stops at the first failure
 * among the blocked test, the stock query and the permission query. The other methods are
 * single-query lookups by material code. Each query is built by RequestEditorStatements and read
 * through StatementRead.
 */
#include "materialcheck.h"

#include "requesteditorstatements.h"

#include <purchasing/records/statementread.h>
#include <platform/db/query.h>
#include <session/helperroutines.h>

#include <limits>

namespace kovar::purchasing {

namespace {

SaveRefusal materialRefusal(const QString &message, kovar::ui::MessageKind kind = kovar::ui::MessageKind::Error)
{
    return SaveRefusal{message, kind, RequestEditorField::Material, false};
}

} // namespace

std::optional<qint64> MaterialCheck::code(const QString &text)
{
    // The suite's codes are integer columns: a number past their range is no code either, and
    // sent to the server it would fail there instead of finding nothing.
    bool ok = false;
    // " 42 " gives 42. "4a" and empty text fail toLongLong. "3000000000" parses but exceeds
    // qint32's 2147483647. All three of those give nothing.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return value;
}

MaterialCheck::Verdict MaterialCheck::check(const Input &input)
{
    Verdict verdict;
    const std::optional<qint64> material = code(input.codigoMaterial);
    // Only a readable code reaches the blocked test; an unreadable one falls through and is
    // refused below as not existing.
    if (material && kovar::session::MaterialBloqueado(double(*material))) {
        verdict.refusal = materialRefusal(QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"));
        return verdict;
    }

    const std::optional<qint64> almoxarifado = code(input.codigoAlmoxarifado);
    // The filter follows the raw text, not its parse: "x" still adds it, bound to -1, so nothing
    // matches.
    const bool comAlmoxarifado = !input.codigoAlmoxarifado.trimmed().isEmpty();
    // An unreadable code finds nothing.
    StatementValues values{{QStringLiteral("COD_MATERIAL"), material.value_or(-1)}};
    if (comAlmoxarifado)
        values.append({QStringLiteral("CODIGO_ALMOXARIFADO"), almoxarifado.value_or(-1)});
    // tipo 1 keeps direct-application materials out. Any returned row serves, as every row is the
    // same material and so carries the same family and group.
    StatementRead read(RequestEditorStatements::materialNoEstoque(input.tipo == 1, comAlmoxarifado), values);
    const kovar::db::Query *estoque = read.firstRow();
    // A missing code and a missing stock row share one refusal, whose wording names the warehouse
    // only when utilizaBaixaSolicitCompra is 1.
    if (!material || !estoque) {
        verdict.refusal = materialRefusal(input.utilizaBaixaSolicitCompra == 1
                                              ? QStringLiteral("Material não cadastrado para o almoxarifado informado ou não Existente !")
                                              : QStringLiteral("Material não Existente !"));
        return verdict;
    }
    // These are set before the permission query, so a permission refusal still carries family and
    // group; the two earlier refusals leave both at 0.
    verdict.codigoFamilia = int(estoque->fieldByName(QStringLiteral("CODIGO_FAMILIA"))->asInteger());
    verdict.codigoGrupo = int(estoque->fieldByName(QStringLiteral("CODIGO_GRUPO"))->asInteger());

    if (!StatementRead(RequestEditorStatements::validacao(), {{QStringLiteral("cod_material"), *material}}).found())
        verdict.refusal = materialRefusal(
            QStringLiteral("Usuário conectado não tem permissão para solicitar compra deste Material. Verificar permissão "
                           "\"Solicitar Compra\" no cadastro de grupos de Família!"));
    return verdict;
}

MaterialCheck::Description MaterialCheck::describe(qint64 codigoMaterial)
{
    StatementRead read(RequestEditorStatements::pesquisaMaterial(), {{QStringLiteral("material"), codigoMaterial}});
    const kovar::db::Query *q = read.firstRow();
    Description d;
    if (!q)
        return d;
    d.found = true;
    d.material = q->fieldValue(QStringLiteral("MATERIAL"));
    d.codigoFamilia = q->fieldValue(QStringLiteral("CODIGO_FAMILIA"));
    d.familia = q->fieldValue(QStringLiteral("FAMILIA"));
    d.codigoGrupo = q->fieldValue(QStringLiteral("CODIGO_GRUPO"));
    d.grupo = q->fieldValue(QStringLiteral("GRUPO"));
    d.unidadeMedida = q->fieldValue(QStringLiteral("UNIDADE_MEDIDA"));
    d.efetuaCompra = q->fieldValue(QStringLiteral("EFETUA_COMPRA"));
    return d;
}

std::optional<SaveRefusal> MaterialCheck::releaseRefusal(const Description &description)
{
    // A null EFETUA_COMPRA, from a material without identification, refuses exactly as 0 does.
    if (!description.efetuaCompra.isNull() && description.efetuaCompra.toInt() != 0)
        return std::nullopt;
    return materialRefusal(
        QStringLiteral("ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! "));
}

std::optional<SaveRefusal> MaterialCheck::typeRefusal(qint64 codigoMaterial, int tipo)
{
    StatementRead read(RequestEditorStatements::tipoMaterial(), {{QStringLiteral("cod_material"), codigoMaterial}});
    const kovar::db::Query *q = read.firstRow();
    // Only tipo 1 with an existing material is judged; any other type, or an unknown code, refuses
    // nothing.
    if (!q || tipo != 1)
        return std::nullopt;
    // Services may go either way.
    if (q->fieldValue(QStringLiteral("TIPO_MATERIAL")).toString().trimmed() == QStringLiteral("S")
        || q->fieldByName(QStringLiteral("APLICACAO_DIRETA"))->asInteger() != 1)
        return std::nullopt;
    // Reached for a non-service material with APLICACAO_DIRETA 1. Unlike the other refusals here,
    // this one is a warning aimed at the request type field.
    return SaveRefusal{QStringLiteral("Para o material informado, o tipo de Aplicação deve ser Direta."),
                       kovar::ui::MessageKind::Warning, RequestEditorField::RequestType, false};
}

int MaterialCheck::leadTimeDays(qint64 codigoMaterial)
{
    StatementRead read(RequestEditorStatements::leadTime(), {{QStringLiteral("material"), codigoMaterial}});
    const kovar::db::Query *q = read.firstRow();
    // A missing material and a null lead time, which the statement turns into 0, both give 0 days.
    return q ? int(q->field(0)->asInteger()) : 0;
}

std::optional<std::pair<int, int>> MaterialCheck::familiaGrupo(qint64 codigoMaterial)
{
    StatementRead read(RequestEditorStatements::familiaGrupoMaterial(), {{QStringLiteral("cod_material"), codigoMaterial}});
    const kovar::db::Query *q = read.firstRow();
    if (!q)
        return std::nullopt;
    // The indexes follow the statement's column order: family first, then group.
    return std::make_pair(int(q->field(0)->asInteger()), int(q->field(1)->asInteger()));
}

} // namespace kovar::purchasing
