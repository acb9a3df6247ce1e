#pragma once

namespace kovar::db {

class Database;

// Starts a transaction unless one is active, in which case it joins it. commit() commits the
// transaction that is active (the joined one too: whoever saves finishes the unit of work), and
// leaving the scope without commit() rolls back whatever transaction is active.
class TransactionGuard
{
public:
    explicit TransactionGuard(Database &database);
    ~TransactionGuard();

    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    void commit();
    // True when the guard found a transaction already open.
    bool joined() const { return m_joined; }

private:
    Database &m_database;
    bool m_joined = false;
    bool m_done = false;
};

} // namespace kovar::db
