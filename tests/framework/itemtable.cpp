/*
 * Sets up the caller's query over kovar.fw_item with cached updates, and the insert, modify and
 * delete statements its update object runs for those updates.
 */
#include "itemtable.h"

namespace kovar::framework::test {

ItemTable::ItemTable()
    : m_query(QStringLiteral("Data_Base"))
{
    m_query.setObjectName(QStringLiteral("Q_Item"));
    m_query.setSql(QStringList{QStringLiteral("select id, nome, obs, valor"), QStringLiteral("from kovar.fw_item"),
                               QStringLiteral("order by id")});
    // When :id is null the server picks the id as max(id) + 1, or 1 on an empty table. With rows 1
    // to 5, a new row gets 6.
    m_update.setSql(kovar::db::UpdateKind::Insert,
                    {QStringLiteral("insert into kovar.fw_item (id, nome, obs, valor)"),
                     QStringLiteral("values (coalesce(cast(:id as integer),"
                                    " (select coalesce(max(id), 0) + 1 from kovar.fw_item)),"),
                     QStringLiteral(" :nome, :obs, :valor)")});
    // Modify and delete find the row by :old_id, the id as it was read, so an edited id still
    // reaches the right row.
    m_update.setSql(kovar::db::UpdateKind::Modify,
                    {QStringLiteral("update kovar.fw_item set nome = :nome, obs = :obs, valor = :valor"),
                     QStringLiteral("where id = :old_id")});
    m_update.setSql(kovar::db::UpdateKind::Delete, {QStringLiteral("delete from kovar.fw_item where id = :old_id")});
    m_query.setCachedUpdates(true);
    m_query.setUpdateObject(&m_update);
}

void ItemTable::openAt(int id)
{
    // Closing first lets openAt run on a query that is already open and start again from a new
    // open.
    m_query.close();
    m_query.open();
    m_query.locate(QStringLiteral("id"), id);
}

} // namespace kovar::framework::test
