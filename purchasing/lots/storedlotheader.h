#pragma once

#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace kovar::db {
class Query;
}

namespace kovar::purchasing {

// A request lot's row as it is stored now, with the names the lot screen shows beside its codes,
// read for a request about to be stored in it. The lot screen's row was read (or saved) before
// the request editor opened; another session may have saved a new header, or closed the lot,
// since. A request keeps the header its lot held when it was read, and the store of a new
// request refuses a header the lot no longer holds, so the request is checked against the lot as
// stored before it is posted, and the screen reads the lot again when they differ.
class StoredLotHeader
{
public:
    // The lot `idSolicitacaoLote` as stored, its row held until the transaction ends (a lot save
    // then waits, as it waits for the request's own store); nothing when it is gone.
    static std::optional<StoredLotHeader> read(const QVariant &idSolicitacaoLote);

    // Whether the lot screen's row `lot` still holds what a request of the lot is stored against:
    // the header every request carries (company, requester, warehouse, priority, service order,
    // type, internal-use remark) and an open lot. A closed lot is never held.
    bool heldBy(const kovar::db::Query &lot) const;

    // The stored values by the names of the lot row's fields: every column a lot save writes,
    // the warehouse's and requester's names and the closing situation.
    const QVariantMap &values() const { return m_values; }

private:
    QVariantMap m_values;
};

} // namespace kovar::purchasing
