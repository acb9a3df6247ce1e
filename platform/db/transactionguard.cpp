#include "transactionguard.h"

#include "database.h"

namespace kovar::db {

TransactionGuard::TransactionGuard(Database &database)
    : m_database(database)
    , m_joined(database.inTransaction())
{
    if (!m_joined)
        m_database.startTransaction();
}

TransactionGuard::~TransactionGuard()
{
    if (m_done)
        return;
    try {
        m_database.rollback();
    } catch (...) {
        // A lost connection has already ended the transaction on the server.
    }
}

void TransactionGuard::commit()
{
    m_done = true;
    if (m_database.inTransaction())
        m_database.commit();
}

} // namespace kovar::db
