/*
 * Sends the statements of several queries that are not yet open to one connection in a single
 * pipeline, then loads each successful result into its query. Failures are stored per entry
 * instead of thrown, and require() rethrows them. Call open() before require(), or stored errors
 * never surface.
 */
#include "querybatch.h"

#include "database.h"
#include "dberror.h"
#include "query.h"
#include "sqlstatement.h"

#include <vector>

namespace kovar::db {

QueryBatch::QueryBatch() = default;
QueryBatch::~QueryBatch() = default;

void QueryBatch::add(Query &query)
{
    m_entries.append(Entry{&query, nullptr});
}

QueryBatch::Entry *QueryBatch::entryOf(const Query &query)
{
    for (Entry &entry : m_entries) {
        if (entry.query == &query)
            return &entry;
    }
    return nullptr;
}

void QueryBatch::open()
{
    if (m_entries.isEmpty())
        return;
    // Each query gets ready as its own open() would (text and parameters synchronised, its
    // before-open event fired); the texts are kept alive until the results are read.
    std::vector<PipelineStatement> statements;
    std::vector<Query *> sent;
    for (const Entry &entry : std::as_const(m_entries)) {
        Query &query = *entry.query;
        query.syncSql();
        // An already open query is skipped: no before-open event, no statement, and its rows stay.
        if (query.active())
            continue;
        query.fireEvent(query.m_events.beforeOpen);
        const QString text = query.sqlText();
        statements.push_back(PipelineStatement{SqlStatement::parse(text).serverText().toUtf8(), &query.m_params, text});
        sent.push_back(&query);
    }
    if (statements.empty())
        return;
    // The connection check runs before anything is sent, so a mismatch throws with no statement
    // run.
    Database &database = sent.front()->database();
    for (const Query *query : sent) {
        if (&query->database() != &database)
            throw DbError(QStringLiteral("The queries of a batch must use one connection"));
    }
    std::vector<PipelineOutcome> outcomes = database.executePipeline(statements);
    // Outcomes are indexed like `sent`, not like m_entries, hence the lookup through entryOf().
    for (size_t i = 0; i < sent.size(); ++i) {
        Entry *entry = entryOf(*sent[i]);
        if (outcomes[i].error) {
            entry->error = outcomes[i].error;
            continue;
        }
        if (!outcomes[i].result)
            continue; // not run: require() opens it on its own
        try {
            // A load failure, such as an unreadable date, is stored like a statement error.
            sent[i]->load(std::move(outcomes[i].result));
        } catch (const DbError &error) {
            entry->error = std::make_shared<DbError>(error);
        }
    }
}

void QueryBatch::require(Query &query)
{
    const Entry *entry = entryOf(query);
    // The stored error stays, so every later call throws it again.
    if (entry && entry->error)
        throw *entry->error;
    // Also covers a query never added to the batch, whose entry is null.
    if (!query.active())
        query.open();
}

} // namespace kovar::db
