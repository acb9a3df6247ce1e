#pragma once

#include "requesteditorstate.h"

#include <QVariant>

namespace kovar::db {
class Query;
}

namespace kovar::purchasing {

// What a ledger account asks of a request's cost object (the request editor's account routine):
// whether postings need one, how many the account allows, the one it allows. It reads the
// database and leaves applying the answer to the caller, a screen or a program without one.
class AccountRules
{
public:
    // How the cost object of the request is to be held after the account was read.
    enum class CostObjectAccess {
        FillAndLock, // the account needs one and allows exactly one: it is filled in, not editable
        Open,        // the account needs one: the user picks it
        Locked,      // as Open, but the request is stored approved: nothing may change
        ClearAndLock // the account needs none (or is unknown): it is cleared, not editable
    };

    struct Result
    {
        AccountClassification classification;
        QVariant descricaoObjetoCusto; // description of the one allowed cost object
    };

    // The account `codigoEmpenho` of the company `codigoEmpresa` or of its head office; no row
    // reads as zeros and nulls.
    static Result read(const QVariant &codigoEmpenho, const QVariant &codigoEmpresa);

    static CostObjectAccess access(const AccountClassification &classification, bool approved);

    // Completes the request's cost object (CODIGO_OBJETO_CUSTO_ORCAMENTO and its description) as
    // the account asks: the one allowed object, or none when the account takes none. Puts the
    // request into edit state first when it is browsing. Whether it is approved is read from the
    // request as stored (APROVADO as read).
    static CostObjectAccess complete(kovar::db::Query &request, const Result &result);
};

} // namespace kovar::purchasing
