#include "stockfigures.h"

#include <purchasing/requestrules/requesteditorstatements.h>

#include <platform/db/query.h>
#include <platform/ui/displayformat.h>

namespace kovar::purchasing {

namespace {

void bindInteger(kovar::db::Param &param, const QVariant &value)
{
    if (value.isNull())
        param.setNull(kovar::db::DataType::Integer);
    else
        param.setAsInteger(value.toLongLong());
}

} // namespace

StockFigures::Values StockFigures::read(const Request &request)
{
    Values values{};
    if (request.codigoMaterial <= 0)
        return values;
    kovar::db::Query q(QStringLiteral("Data_Base"));
    q.setSql(RequestEditorStatements::estoque());
    q.paramByName(QStringLiteral("codigo_almoxarifado")).setAsInteger(request.codigoAlmoxarifado);
    q.paramByName(QStringLiteral("codigo_material")).setAsInteger(request.codigoMaterial);
    kovar::db::Param &data = q.paramByName(QStringLiteral("data_solicitacao"));
    if (request.data.isNull())
        data.setNull(kovar::db::DataType::DateTime);
    else
        data.setAsDateTime(request.data.toDateTime());
    bindInteger(q.paramByName(QStringLiteral("codigo_empresa")), request.codigoEmpresa);
    bindInteger(q.paramByName(QStringLiteral("ano_solicitacao")), request.anoSolicitacao);
    bindInteger(q.paramByName(QStringLiteral("numero_solicitacao")), request.numeroSolicitacao);
    q.open();
    if (q.isEmpty())
        return values;
    for (int i = 0; i < Count; ++i)
        values[i] = q.field(i)->isNull() ? 0.0 : q.field(i)->asFloat();
    return values;
}

QString StockFigures::format(double value)
{
    return kovar::ui::DisplayFormat::formatValue(value, QStringLiteral("###,##0.00"));
}

bool StockFigures::showsPending(const QString &shown)
{
    return shown != QStringLiteral("0,00") && shown != QStringLiteral("0.00");
}

} // namespace kovar::purchasing
