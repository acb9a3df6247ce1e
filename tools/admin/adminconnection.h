#pragma once

#include <QList>
#include <QString>
#include <QStringList>

typedef struct pg_conn PGconn;

namespace kovar::admin {

// The admin command's session on a server: a libpq connection string whose password comes from
// libpq's usual places (~/.pgpass, PGPASSFILE, PGPASSWORD), never from the command line. Values
// always travel as bound parameters. Failures throw AdminError with the server's first line.
class AdminConnection
{
public:
    // Opens `conninfo`; a non-empty `database` replaces the database it names.
    explicit AdminConnection(const QString &conninfo, const QString &database = QString());
    ~AdminConnection();
    AdminConnection(const AdminConnection &) = delete;
    AdminConnection &operator=(const AdminConnection &) = delete;

    // Refuses a connection string that carries a password (it would show in the process list).
    static void refusePasswordIn(const QString &conninfo);

    void exec(const QString &sql, const QStringList &values = {});
    // First column of the first row; a null QString for no row or a null value.
    QString scalar(const QString &sql, const QStringList &values = {});
    // Every row, null values as null QStrings.
    QList<QStringList> rows(const QString &sql, const QStringList &values = {});
    // Runs a file of several statements as one simple query; `what` names it in the error.
    void execScript(const QString &text, const QString &what);

    QString quoteIdentifier(const QString &name) const;
    // The SCRAM verifier of a login's password, computed here so that the password itself never
    // reaches the server in a statement.
    QString passwordVerifier(const QString &password, const QString &login) const;

    QString database() const;
    QString user() const;

private:
    PGconn *m_conn = nullptr;
};

// Begins a transaction; rolls it back unless commit() ran.
class AdminTransaction
{
public:
    explicit AdminTransaction(AdminConnection &connection);
    ~AdminTransaction();
    AdminTransaction(const AdminTransaction &) = delete;
    AdminTransaction &operator=(const AdminTransaction &) = delete;
    void commit();

private:
    AdminConnection &m_connection;
    bool m_done = false;
};

} // namespace kovar::admin
