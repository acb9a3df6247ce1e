#include "materialcheck.h"

#include "requesteditorstatements.h"

#include <platform/db/query.h>
#include <session/helperroutines.h>

#include <limits>

namespace kovar::purchasing {

namespace {

const QString Alias = QStringLiteral("Data_Base");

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
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return value;
}

MaterialCheck::Verdict MaterialCheck::check(const Input &input)
{
    Verdict verdict;
    const std::optional<qint64> material = code(input.codigoMaterial);
    if (material && kovar::session::MaterialBloqueado(double(*material))) {
        verdict.refusal = materialRefusal(QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"));
        return verdict;
    }

    const std::optional<qint64> almoxarifado = code(input.codigoAlmoxarifado);
    const bool comAlmoxarifado = !input.codigoAlmoxarifado.trimmed().isEmpty();
    kovar::db::Query estoque(Alias);
    estoque.setSql(RequestEditorStatements::materialNoEstoque(input.tipo == 1, comAlmoxarifado));
    // An unreadable code finds nothing.
    estoque.paramByName(QStringLiteral("COD_MATERIAL")).setAsInteger(material.value_or(-1));
    if (comAlmoxarifado)
        estoque.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setAsInteger(almoxarifado.value_or(-1));
    estoque.open();
    if (!material || estoque.isEmpty()) {
        verdict.refusal = materialRefusal(input.utilizaBaixaSolicitCompra == 1
                                              ? QStringLiteral("Material não cadastrado para o almoxarifado informado ou não Existente !")
                                              : QStringLiteral("Material não Existente !"));
        return verdict;
    }
    verdict.codigoFamilia = int(estoque.fieldByName(QStringLiteral("CODIGO_FAMILIA"))->asInteger());
    verdict.codigoGrupo = int(estoque.fieldByName(QStringLiteral("CODIGO_GRUPO"))->asInteger());

    kovar::db::Query validacao(Alias);
    validacao.setSql(RequestEditorStatements::validacao());
    validacao.paramByName(QStringLiteral("cod_material")).setAsInteger(*material);
    validacao.open();
    if (validacao.isEmpty())
        verdict.refusal = materialRefusal(
            QStringLiteral("Usuário conectado não tem permissão para solicitar compra deste Material. Verificar permissão "
                           "\"Solicitar Compra\" no cadastro de grupos de Família!"));
    return verdict;
}

MaterialCheck::Description MaterialCheck::describe(qint64 codigoMaterial)
{
    kovar::db::Query q(Alias);
    q.setSql(RequestEditorStatements::pesquisaMaterial());
    q.paramByName(QStringLiteral("material")).setAsInteger(codigoMaterial);
    q.open();
    Description d;
    if (q.isEmpty())
        return d;
    d.found = true;
    d.material = q.fieldValue(QStringLiteral("MATERIAL"));
    d.codigoFamilia = q.fieldValue(QStringLiteral("CODIGO_FAMILIA"));
    d.familia = q.fieldValue(QStringLiteral("FAMILIA"));
    d.codigoGrupo = q.fieldValue(QStringLiteral("CODIGO_GRUPO"));
    d.grupo = q.fieldValue(QStringLiteral("GRUPO"));
    d.unidadeMedida = q.fieldValue(QStringLiteral("UNIDADE_MEDIDA"));
    d.efetuaCompra = q.fieldValue(QStringLiteral("EFETUA_COMPRA"));
    return d;
}

std::optional<SaveRefusal> MaterialCheck::releaseRefusal(const Description &description)
{
    if (!description.efetuaCompra.isNull() && description.efetuaCompra.toInt() != 0)
        return std::nullopt;
    return materialRefusal(
        QStringLiteral("ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! "));
}

std::optional<SaveRefusal> MaterialCheck::typeRefusal(qint64 codigoMaterial, int tipo)
{
    kovar::db::Query q(Alias);
    q.setSql(RequestEditorStatements::tipoMaterial());
    q.paramByName(QStringLiteral("cod_material")).setAsInteger(codigoMaterial);
    q.open();
    if (q.isEmpty() || tipo != 1)
        return std::nullopt;
    // Services may go either way.
    if (q.fieldValue(QStringLiteral("TIPO_MATERIAL")).toString().trimmed() == QStringLiteral("S")
        || q.fieldByName(QStringLiteral("APLICACAO_DIRETA"))->asInteger() != 1)
        return std::nullopt;
    return SaveRefusal{QStringLiteral("Para o material informado, o tipo de Aplicação deve ser Direta."),
                       kovar::ui::MessageKind::Warning, RequestEditorField::RequestType, false};
}

int MaterialCheck::leadTimeDays(qint64 codigoMaterial)
{
    kovar::db::Query q(Alias);
    q.setSql(RequestEditorStatements::leadTime());
    q.paramByName(QStringLiteral("material")).setAsInteger(codigoMaterial);
    q.open();
    return q.isEmpty() ? 0 : int(q.field(0)->asInteger());
}

std::optional<std::pair<int, int>> MaterialCheck::familiaGrupo(qint64 codigoMaterial)
{
    kovar::db::Query q(Alias);
    q.setSql(RequestEditorStatements::familiaGrupoMaterial());
    q.paramByName(QStringLiteral("cod_material")).setAsInteger(codigoMaterial);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return std::make_pair(int(q.field(0)->asInteger()), int(q.field(1)->asInteger()));
}

} // namespace kovar::purchasing
