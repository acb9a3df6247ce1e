#pragma once

#include <QVariant>

namespace kovar::db {
class Query;
}

namespace kovar::purchasing {

// The header values of a request lot that its requests take and that their save rules read: the
// current row of the lot query (the lot browser's list), or a lot that a program reads itself.
// A null value is an empty column.
struct RequestLotValues
{
    QVariant idSolicitacaoLote;
    QVariant codigoEmpresa;
    QVariant dataSolicitacao;
    QVariant codigoAlmoxarifado;
    QVariant codigoFuncionario;
    QVariant origem;
    QVariant prioridade;
    QVariant sequencialOrdemServico;
    QVariant tipo;
    QVariant usoInterno;

    // The values of the lot query's current row (columns looked up by name).
    static RequestLotValues fromRow(const kovar::db::Query &lot);
};

} // namespace kovar::purchasing
