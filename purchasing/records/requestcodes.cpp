#include "requestcodes.h"

namespace kovar::purchasing::codes {

QString origemCaption(const QString &origem, bool belongsToLot)
{
    if (belongsToLot || origem == OrigemLote)
        return QStringLiteral("Lote");
    // Loose requests come from the suite's other screens; anything but "P" is shown as console.
    return origem == OrigemPadrao ? QStringLiteral("Padrão") : QStringLiteral("Console");
}

QString tipoCaption(int tipo)
{
    switch (tipo) {
    case TipoEstoque:
        return QStringLiteral("Estoque");
    case TipoAplicacaoDireta:
        return QStringLiteral("Aplicação Direta");
    default:
        return QString();
    }
}

} // namespace kovar::purchasing::codes
