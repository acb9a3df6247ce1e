#pragma once

#include <QList>

#include <memory>

namespace kovar::db {

class DbError;
class Query;

// Opens several queries of one connection together: their statements travel to the server in one
// round trip (Database::executePipeline) and each query is then open with its rows, exactly as if
// it had been opened on its own. Meant for reads that do not depend on each other's results.
//
// A statement error does not throw from open(): the caller meets it when it asks for that query
// through require(), so reads are used in the caller's own order and an error surfaces at the
// point where opening the query one by one would have raised it.
class QueryBatch
{
public:
    QueryBatch();
    ~QueryBatch();
    QueryBatch(const QueryBatch &) = delete;
    QueryBatch &operator=(const QueryBatch &) = delete;

    // Adds a query that is not open yet; its parameters must be set. The queries of one batch
    // name the same connection. The batch does not own them.
    void add(Query &query);
    // Sends every added query's statement at once and opens each query whose statement succeeded.
    void open();
    // Makes sure `query` is open: nothing when the batch opened it; throws its statement's error
    // when that failed; opens it on its own now when the batch stopped before reaching it because
    // an earlier statement failed (that statement may be one the caller never uses).
    void require(Query &query);

private:
    struct Entry
    {
        Query *query = nullptr;
        std::shared_ptr<const DbError> error;
    };
    Entry *entryOf(const Query &query);

    QList<Entry> m_entries;
};

} // namespace kovar::db
