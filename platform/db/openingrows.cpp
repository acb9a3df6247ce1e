/*
 * Collects what an opening statement returns: describe records each column's name, type, modifier
 * and table origin, then receive appends rows one at a time to a record store.
 */
#include "openingrows.h"

#include <libpq-fe.h>

namespace kovar::db {

void OpeningRows::describe(const PGresult *columns)
{
    const int count = PQnfields(columns);
    std::vector<RecordStore::Kind> kinds;
    kinds.reserve(size_t(count));
    m_columns.clear();
    m_columns.reserve(size_t(count));
    m_types.clear();
    m_types.reserve(size_t(count));
    for (int c = 0; c < count; ++c) {
        const unsigned int oid = PQftype(columns, c);
        m_columns.push_back(Column{QString::fromUtf8(PQfname(columns, c)), oid, PQfmod(columns, c),
                                   PQftable(columns, c), PQftablecol(columns, c)});
        m_types.push_back(dataTypeForOid(oid));
        kinds.push_back(RecordStore::kindForOid(oid));
    }
    // describe must come before any receive, because it starts the store with one kind and one
    // data type per column.
    m_store.start(kinds, m_types);
    m_described = true;
}

void OpeningRows::receive(const PGresult *result, int row)
{
    m_store.append(result, row);
}

} // namespace kovar::db
