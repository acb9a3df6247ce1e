#pragma once

#include <QString>
#include <QStringList>

namespace kovar::purchasing {

// The statements of the lot detail screen. The company of the lot is always a bound parameter
// (:codigo_empresa), never part of the text.
class LotDetailStatements
{
public:
    // The requests of one lot (:id_solicitacao_lote) with their descriptions.
    static QStringList solicitacaoCompra();

    // The writes of a request of the lot (insert with its origin, modify and delete by the key).
    static QStringList solicitacaoCompraInsert();
    static QStringList solicitacaoCompraModify();
    static QStringList solicitacaoCompraDelete();

    // The lot :id_solicitacao_lote as stored, with the columns of the lot browser's row that its
    // save writes, the names of its warehouse and requester and its closing situation; its row is
    // held against a lot save (and a closing) until the transaction ends.
    static QStringList loteArmazenado();

    // The pick lists of the header's search buttons: code first, then the name searched by default.
    static QString pesquisaAlmoxarifado();  // warehouses of :codigo_empresa
    static QString pesquisaSolicitante();   // every employee
    static QString pesquisaOrdemServico();  // open service orders of :codigo_empresa, newest first
};

} // namespace kovar::purchasing
