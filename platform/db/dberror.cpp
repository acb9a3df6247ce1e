/*
 * Builds and formats the layer's database errors. fromResult collects the server's diagnostic
 * fields from a failed result. When those are missing it falls back to the result's error text,
 * then the connection's, then a fixed message, and it tags a broken connection with SQLSTATE
 * 08006. fullMessage joins the parts into the multi-line text that reportText returns for a
 * DbError, and connectionLost classifies the SQLSTATE.
 */
#include "dberror.h"

#include <QStringList>

#include <libpq-fe.h>

namespace kovar::db {

const QString DbError::RecordChangedState = QStringLiteral("KV001");
const QString DbError::RecordChangedMessage =
    QStringLiteral("Registro alterado ou excluído por outro usuário (Record changed or deleted by another user)");

DbError::DbError(const QString &message, const QString &sqlState, const QString &statement,
                 const QString &detail, const QString &hint)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_sqlState(sqlState)
    , m_statement(statement)
    , m_detail(detail)
    , m_hint(hint)
{
}

DbError DbError::fromResult(const PGresult *result, PGconn *conn, const QString &statement)
{
    QString message;
    QString state;
    QString detail;
    QString hint;
    if (result) {
        message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        state = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        detail = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL));
        hint = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_HINT));
        // A result may lack a primary message field; its whole error message, trimmed, stands in.
        if (message.isEmpty())
            message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    }
    // With a null result, or one with no text, the connection's last error is the next source.
    if (message.isEmpty() && conn)
        message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("unknown database error");
    // libpq reports a lost socket without a SQLSTATE; give it the server's class for it.
    if (state.isEmpty() && conn && PQstatus(conn) == CONNECTION_BAD)
        state = QStringLiteral("08006");
    return DbError(message, state, statement, detail, hint);
}

QString DbError::fullMessage() const
{
    QStringList lines{m_message};
    // Empty parts add no line: an error with only a message and SQLSTATE 23505 gives two lines,
    // the message and "SQLSTATE: 23505".
    const auto add = [&lines](const char *label, const QString &part) {
        if (!part.isEmpty())
            lines.append(QLatin1String(label) + part);
    };
    add("DETAIL: ", m_detail);
    add("HINT: ", m_hint);
    add("SQLSTATE: ", m_sqlState);
    add("STATEMENT: ", m_statement);
    return lines.join(QLatin1Char('\n'));
}

QString DbError::reportText(const std::exception &error)
{
    // The dynamic_cast matches DbError and its subclasses; any other exception gives only what().
    if (const auto *dbError = dynamic_cast<const DbError *>(&error))
        return dbError->fullMessage();
    return QString::fromUtf8(error.what());
}

bool DbError::connectionLost() const
{
    // Class 08 covers the connection exceptions; 57P01 is the server's admin shutdown, which also
    // ends the session.
    return m_sqlState.startsWith(QLatin1String("08")) || m_sqlState == QLatin1String("57P01");
}

} // namespace kovar::db
