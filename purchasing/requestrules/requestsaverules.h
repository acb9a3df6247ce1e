#pragma once

#include "requestlotvalues.h"
#include <purchasing/records/saverefusal.h>

#include <optional>

namespace kovar::db {
class Query;
}

namespace kovar::purchasing {

class RequestEditorState;

// The save rules of a request of a lot: the defaults of a new request, the purchasing policy that
// every save of it passes (approval-authority rules, material permission, release and type,
// default unit, automatic approval, cost object and account, delivery date, requester, stock
// record) and the blocked-material test.
//
// The request R is a row of a request query in insert or edit state; the rules read it and write
// their completions into it (unit, approval flag with date and approver, cost object, account).
// The lot L is given by its values, the request editor E through RequestEditorState. The rules
// show nothing: a refusal comes back as data for whoever shows it (the lot detail screen through
// its editor, or a program without a screen). Statements run on the shared session's connection
// with every value bound; their errors (DbError) reach the caller.
class RequestSaveRules
{
public:
    // Fills the defaults of a new request of the lot, in this order: the current user's cost
    // object, company and lot, the next request number, the year of the workstation's date, form
    // 1, the lot's date, and the lot's warehouse, requester, origin, priority, service order, type
    // and internal-use remark.
    void applyDefaults(kovar::db::Query &request, const RequestLotValues &lot) const;
    // Gives the request the values its lot decides again (company, date, warehouse, requester,
    // priority, service order, type, internal-use remark): after the lot was read again.
    void takeLotHeader(kovar::db::Query &request, const RequestLotValues &lot) const;

    // Runs every save rule on the request in its order. Returns the refusal of the first rule that
    // fails, with the completions of the rules before it already made; nothing when the request
    // may be posted, completed.
    std::optional<SaveRefusal> check(kovar::db::Query &request, const RequestLotValues &lot,
                                     RequestEditorState &editor) const;

    // True when the material is blocked (its latest block-history entry, or without history its
    // own situation, is "B").
    bool materialBloqueado(double codigoMaterial) const;
};

} // namespace kovar::purchasing
