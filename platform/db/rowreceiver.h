#pragma once

typedef struct pg_result PGresult;

namespace kovar::db {

// Takes the rows of a statement as the server sends them (Database::executeRows), so that a
// large result is read into its final form while it arrives and never held twice.
class RowReceiver
{
public:
    virtual ~RowReceiver() = default;

    // Once, before the first row (also for a statement that returns none): a result whose
    // columns (names, types) are the statement's.
    virtual void describe(const PGresult *columns) = 0;
    // Every row in order: row `row` of `result`, which is valid only during the call.
    virtual void receive(const PGresult *result, int row) = 0;
};

} // namespace kovar::db
