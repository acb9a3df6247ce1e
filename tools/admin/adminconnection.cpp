/*
 * Wraps one libpq connection for the admin tool. The constructor refuses a connection string
 * carrying a password, connects with UTF8 client encoding, silences notices and, for a superuser,
 * keeps bound parameters out of the server log. Statements go through rows, which sends each value
 * as a UTF-8 text parameter and returns each cell as a string, with exec and scalar built on it;
 * execScript runs a whole script in one simple-protocol call. Failures become an AdminError with
 * the server's message on one line. AdminTransaction begins on construction and rolls back on
 * destruction unless commit ran, so it must not outlive its connection.
 */
#include "adminconnection.h"

#include "adminerror.h"

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace kovar::admin {

namespace {

// The server's own words, on one line: the primary message (the detail, hint and context lines of
// a failed statement would break the one-line report).
QString oneLine(const QString &text)
{
    // simplified() turns every newline and run of whitespace into one space and trims the ends.
    return text.simplified();
}

// Prefers the result's primary message; falls back to the connection's message when there is no
// result or the primary field is empty.
QString resultError(PGresult *result, PGconn *conn)
{
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary && *primary)
        return oneLine(QString::fromUtf8(primary));
    return oneLine(QString::fromUtf8(PQerrorMessage(conn)));
}

// Clears each PGresult on every path out of a method, including when AdminError is thrown.
struct ResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

struct ConninfoDeleter
{
    void operator()(PQconninfoOption *options) const { PQconninfoFree(options); }
};

} // namespace

// Uses libpq's own parser, so keyword strings and URIs are both covered; it throws before any
// connection is made. The parser's error text is freed before the throw.
void AdminConnection::refusePasswordIn(const QString &conninfo)
{
    char *error = nullptr;
    std::unique_ptr<PQconninfoOption, ConninfoDeleter> options(PQconninfoParse(conninfo.toUtf8().constData(), &error));
    if (!options) {
        const QString said = error ? oneLine(QString::fromUtf8(error)) : QStringLiteral("cannot be read");
        PQfreemem(error);
        throw AdminError(QStringLiteral("the connection string is not valid: %1").arg(said));
    }
    // The option array ends at the entry whose keyword is null.
    for (PQconninfoOption *option = options.get(); option->keyword; ++option) {
        // Only a non-empty value counts, so password='' passes. The message never includes the
        // value itself.
        if (QByteArray(option->keyword) == "password" && option->val && *option->val)
            throw AdminError(QStringLiteral("the connection string holds a password, which would show in the process "
                                            "list; keep it in ~/.pgpass (or PGPASSFILE) instead"));
    }
}

AdminConnection::AdminConnection(const QString &conninfo, const QString &database)
{
    refusePasswordIn(conninfo);
    const QByteArray info = conninfo.toUtf8();
    const QByteArray name = database.toUtf8();
    // The connection string first (expanded), then the database that replaces its own.
    const char *keywords[] = {"dbname", "client_encoding", database.isEmpty() ? nullptr : "dbname", nullptr};
    const char *values[] = {info.constData(), "UTF8", name.constData(), nullptr};
    m_conn = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The message is read before PQfinish, which frees the connection that holds it.
        const QString said = oneLine(QString::fromUtf8(PQerrorMessage(m_conn)));
        PQfinish(m_conn);
        m_conn = nullptr;
        throw AdminError(QStringLiteral("cannot connect to the database: %1").arg(said));
    }
    // The server's notices (an extension already there, an object skipped) are no news for the
    // administrator; the command reports in its own lines.
    PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
    // Whatever this command binds (the role password among them) stays out of the server's log.
    // Only a superuser may say so; the checks refuse every other user before anything is bound.
    if (QByteArray(PQparameterStatus(m_conn, "is_superuser")) == "on") {
        // Runs through rows, so a failure here throws AdminError out of the constructor.
        exec(QStringLiteral("set log_parameter_max_length = 0"));
        exec(QStringLiteral("set log_parameter_max_length_on_error = 0"));
    }
}

AdminConnection::~AdminConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

// Each value's UTF-8 bytes are kept in bytes; reserve stops push_back from reallocating, which
// would leave the earlier pointers dangling. A null QString is sent as SQL NULL, an empty one as
// an empty string. Results come back in text format.
QList<QStringList> AdminConnection::rows(const QString &sql, const QStringList &values)
{
    std::vector<QByteArray> bytes;
    std::vector<const char *> pointers;
    bytes.reserve(values.size());
    for (const QString &value : values) {
        bytes.push_back(value.toUtf8());
        pointers.push_back(value.isNull() ? nullptr : bytes.back().constData());
    }
    Result result(PQexecParams(m_conn, sql.toUtf8().constData(), int(pointers.size()), nullptr, pointers.data(),
                               nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw AdminError(resultError(result.get(), m_conn));
    QList<QStringList> table;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        QStringList line;
        for (int column = 0; column < PQnfields(result.get()); ++column) {
            // A NULL cell becomes a null QString, kept apart from an empty string.
            line << (PQgetisnull(result.get(), row, column)
                         ? QString()
                         : QString::fromUtf8(PQgetvalue(result.get(), row, column)));
        }
        table << line;
    }
    return table;
}

void AdminConnection::exec(const QString &sql, const QStringList &values)
{
    rows(sql, values);
}

// Returns a null QString both when there is no row or column and when the first cell is NULL.
QString AdminConnection::scalar(const QString &sql, const QStringList &values)
{
    const QList<QStringList> table = rows(sql, values);
    if (table.isEmpty() || table.first().isEmpty())
        return QString();
    return table.first().first();
}

// Only the last statement's status is returned; an empty script gives PGRES_EMPTY_QUERY, which is
// accepted. what prefixes the error message.
void AdminConnection::execScript(const QString &text, const QString &what)
{
    // The simple query protocol runs every statement of the file and stops at the first error.
    Result result(PQexec(m_conn, text.toUtf8().constData()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        throw AdminError(QStringLiteral("%1: %2").arg(what, resultError(result.get(), m_conn)));
}

QString AdminConnection::quoteIdentifier(const QString &name) const
{
    const QByteArray bytes = name.toUtf8();
    // Wraps the name in double quotes and doubles any inside it; libpq returns null on failure,
    // such as bytes invalid in the connection's encoding.
    char *quoted = PQescapeIdentifier(m_conn, bytes.constData(), size_t(bytes.size()));
    if (!quoted)
        throw AdminError(oneLine(QString::fromUtf8(PQerrorMessage(m_conn))));
    const QString text = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return text;
}

// Builds the scram-sha-256 verifier on the client through libpq; the text is copied and libpq's
// buffer freed.
QString AdminConnection::passwordVerifier(const QString &password, const QString &login) const
{
    char *verifier = PQencryptPasswordConn(m_conn, password.toUtf8().constData(), login.toUtf8().constData(),
                                           "scram-sha-256");
    if (!verifier)
        throw AdminError(QStringLiteral("cannot encrypt the password: %1")
                             .arg(oneLine(QString::fromUtf8(PQerrorMessage(m_conn)))));
    const QString text = QString::fromUtf8(verifier);
    PQfreemem(verifier);
    return text;
}

QString AdminConnection::database() const
{
    return QString::fromUtf8(PQdb(m_conn));
}

QString AdminConnection::user() const
{
    return QString::fromUtf8(PQuser(m_conn));
}

// If begin fails the constructor throws, so no destructor runs and no rollback is sent.
AdminTransaction::AdminTransaction(AdminConnection &connection) : m_connection(connection)
{
    m_connection.exec(QStringLiteral("begin"));
}

AdminTransaction::~AdminTransaction()
{
    // After a successful commit the destructor sends nothing.
    if (m_done)
        return;
    try {
        // AdminError is swallowed so that a destructor running during unwinding does not throw.
        m_connection.exec(QStringLiteral("rollback"));
    } catch (const AdminError &) {
        // A lost connection has rolled the transaction back by itself.
    }
}

void AdminTransaction::commit()
{
    m_connection.exec(QStringLiteral("commit"));
    // m_done is set only after commit succeeds; if commit throws, the destructor still sends
    // rollback.
    m_done = true;
}

} // namespace kovar::admin
