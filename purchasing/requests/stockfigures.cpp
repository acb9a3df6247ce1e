/*
 * Reads the nine stock figures of a material in one query and formats them for display, using zero
 * for every figure that cannot be read.
 */
#include "stockfigures.h"

#include <purchasing/records/statementread.h>
#include <purchasing/requestrules/requesteditorstatements.h>

#include <platform/db/query.h>
#include <platform/db/valueconvert.h>
#include <platform/ui/displayformat.h>

namespace kovar::purchasing {

StockFigures::Values StockFigures::read(const Request &request)
{
    Values values{};
    if (request.codigoMaterial <= 0)
        return values;
    // A null date is bound as a typed null DateTime rather than an empty QVariant, so the
    // parameter keeps a date type.
    const QVariant data = request.data.isNull() ? kovar::db::nullOf(kovar::db::DataType::DateTime)
                                                : QVariant(request.data.toDateTime());
    StatementRead read(RequestEditorStatements::estoque(),
                       {{QStringLiteral("codigo_almoxarifado"), request.codigoAlmoxarifado},
                        {QStringLiteral("codigo_material"), request.codigoMaterial},
                        {QStringLiteral("data_solicitacao"), data},
                        {QStringLiteral("codigo_empresa"), StatementRead::integer(request.codigoEmpresa)},
                        {QStringLiteral("ano_solicitacao"), StatementRead::integer(request.anoSolicitacao)},
                        {QStringLiteral("numero_solicitacao"), StatementRead::integer(request.numeroSolicitacao)}});
    const kovar::db::Query *q = read.firstRow();
    if (!q)
        return values;
    // Columns are taken by position, 0 to 8, in the order the header lists; a null column becomes
    // 0.
    for (int i = 0; i < Count; ++i)
        values[i] = q->field(i)->isNull() ? 0.0 : q->field(i)->asFloat();
    return values;
}

QString StockFigures::format(double value)
{
    return kovar::ui::DisplayFormat::formatValue(value, QStringLiteral("###,##0.00"));
}

bool StockFigures::showsPending(const QString &shown)
{
    // Both separators are accepted, so zero is recognised whichever decimal mark the display
    // format uses; for example, format(0) shows as one of these two.
    return shown != QStringLiteral("0,00") && shown != QStringLiteral("0.00");
}

} // namespace kovar::purchasing
