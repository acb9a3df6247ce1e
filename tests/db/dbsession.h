#pragma once

#include <QString>
#include <QVariant>

typedef struct pg_conn PGconn;

namespace kovar::test {

// One connection to the test database for the database tests: a login of the suite (with the
// suite role enabled, as the host does) or the database owner for building fixtures.
class DbSession
{
public:
    // A login session; enables KOVAR_USER with the deployment password unless told not to.
    static DbSession login(const QString &user, bool enableRole = true);
    static DbSession owner();

    DbSession(DbSession &&other) noexcept;
    DbSession &operator=(DbSession &&) = delete;
    ~DbSession();

    // Runs a statement with text parameters ($1, $2, ...); throws with the server's message.
    void exec(const QString &sql, const QStringList &params = {}) const;
    // Runs several statements separated by semicolons (no parameters).
    void script(const QString &sql) const;
    // First column of the first row; an invalid QVariant for SQL null or no row.
    QVariant value(const QString &sql, const QStringList &params = {}) const;
    // The server's message of a statement that must fail; empty when it succeeded.
    QString error(const QString &sql, const QStringList &params = {}) const;
    // The SQLSTATE of the last failure seen by error().
    QString lastSqlState() const { return m_sqlState; }

    PGconn *handle() const { return m_conn; }

private:
    explicit DbSession(PGconn *conn) : m_conn(conn) {}
    PGconn *m_conn = nullptr;
    mutable QString m_sqlState;
};

QString rolePassword();

} // namespace kovar::test
