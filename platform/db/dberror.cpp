#include "dberror.h"

#include <libpq-fe.h>

namespace kovar::db {

const QString DbError::RecordChangedState = QStringLiteral("KV001");
const QString DbError::RecordChangedMessage =
    QStringLiteral("Registro alterado ou excluído por outro usuário (Record changed or deleted by another user)");

DbError::DbError(const QString &message, const QString &sqlState, const QString &statement,
                 const QString &detail)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_sqlState(sqlState)
    , m_statement(statement)
    , m_detail(detail)
{
}

DbError DbError::fromResult(const PGresult *result, PGconn *conn, const QString &statement)
{
    QString message;
    QString state;
    QString detail;
    if (result) {
        message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        state = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        detail = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL));
        if (message.isEmpty())
            message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    }
    if (message.isEmpty() && conn)
        message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("unknown database error");
    // libpq reports a lost socket without a SQLSTATE; give it the server's class for it.
    if (state.isEmpty() && conn && PQstatus(conn) == CONNECTION_BAD)
        state = QStringLiteral("08006");
    return DbError(message, state, statement, detail);
}

bool DbError::connectionLost() const
{
    return m_sqlState.startsWith(QLatin1String("08")) || m_sqlState == QLatin1String("57P01");
}

} // namespace kovar::db
