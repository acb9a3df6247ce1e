#pragma once

#include <QString>

#include <stdexcept>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace kovar::db {

// A failure of the data-access layer. what() is the server's own message (UTF-8), unchanged,
// so that the error window can hand it to the server's translation; the SQLSTATE and the
// statement that failed travel with it for the technical details.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, const QString &sqlState = QString(),
                     const QString &statement = QString(), const QString &detail = QString());

    // Builds the error of a failed result (or of a connection that returned no result).
    static DbError fromResult(const PGresult *result, PGconn *conn, const QString &statement);

    QString message() const { return m_message; }
    QString sqlState() const { return m_sqlState; }
    QString statement() const { return m_statement; }
    QString detail() const { return m_detail; }

    // True when the connection to the server is gone (SQLSTATE class 08 or a broken socket).
    bool connectionLost() const;

    // SQLSTATE of a modify or delete of cached updates that touched no row.
    static const QString RecordChangedState;
    // The message of that error; it names the situation in Portuguese and English.
    static const QString RecordChangedMessage;

private:
    QString m_message;
    QString m_sqlState;
    QString m_statement;
    QString m_detail;
};

} // namespace kovar::db
