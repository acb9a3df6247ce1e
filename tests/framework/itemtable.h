#pragma once

#include <platform/db/query.h>
#include <platform/db/updatesql.h>

namespace kovar::framework::test {

// The caller's side of a detail screen: a query over kovar.fw_item with cached updates and its
// update object, as a list screen hands it to its detail screen. A new row gets the next id
// from the server when it is written.
class ItemTable
{
public:
    ItemTable();

    kovar::db::Query &query() { return m_query; }
    // Opens the rows ordered by id and makes the row with `id` current.
    void openAt(int id);

private:
    kovar::db::UpdateSql m_update;
    kovar::db::Query m_query;
};

} // namespace kovar::framework::test
