#pragma once

#include <QString>

#include <stdexcept>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace kovar::db {

// A failure of the data-access layer. what() is the server's primary message (UTF-8), unchanged;
// the detail, hint, SQLSTATE and the statement that failed travel with it, and fullMessage()
// puts them all together as the error window hands them to the server's translation (whose
// branches look for the key and "still referenced" texts of the detail) and keeps them as the
// technical information a user copies.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, const QString &sqlState = QString(),
                     const QString &statement = QString(), const QString &detail = QString(),
                     const QString &hint = QString());

    // Builds the error of a failed result (or of a connection that returned no result).
    static DbError fromResult(const PGresult *result, PGconn *conn, const QString &statement);

    QString message() const { return m_message; }
    QString sqlState() const { return m_sqlState; }
    QString statement() const { return m_statement; }
    QString detail() const { return m_detail; }
    QString hint() const { return m_hint; }

    // The whole message, one part a line: the primary message, then "DETAIL:", "HINT:",
    // "SQLSTATE:" and "STATEMENT:" lines for the parts present.
    QString fullMessage() const;
    // What to report of any exception: the whole message of a DbError, what() of the others.
    static QString reportText(const std::exception &error);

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
    QString m_hint;
};

} // namespace kovar::db
