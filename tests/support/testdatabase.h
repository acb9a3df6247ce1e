#pragma once

#include <QString>

typedef struct pg_conn PGconn;

namespace kovar::test {

// A fresh database for one test program, cloned from the template that the test command loads
// (schema, server routines and demo data). The test command exports where the cluster is; a test
// program that needs the database fails, never skips, when it is not there.
class TestDatabase
{
public:
    // The database of this test program, created on first use and dropped when the program ends.
    static TestDatabase &instance();

    QString name() const { return m_name; }
    // Connection string for the application login (the demo user by default) or any other login.
    QString conninfo(const QString &user = QString()) const;
    QString adminConninfo() const;
    QString appUser() const;

    // A new connection of the application login (or `user`); the caller closes it with PQfinish.
    // Throws std::runtime_error with the server's message when the connection fails.
    PGconn *connect(const QString &user = QString()) const;

    // Recreates the database from the template, for tests that must start over.
    void recreate();

    ~TestDatabase();

private:
    TestDatabase();
    void create();
    void drop();

    QString m_server;   // conninfo of the cluster's maintenance database
    QString m_template;
    QString m_name;
};

// Runs `sql` on `conn` and throws std::runtime_error with the server's message on failure.
void exec(PGconn *conn, const QString &sql);
// First column of the first row as text (empty when there is no row).
QString scalar(PGconn *conn, const QString &sql);
// Enables the suite role on a connection of the application login with the role password of the
// deployment settings (KOVAR_ROLE_PASSWORD); the server's message when it fails, else empty.
QString enableSuiteRole(PGconn *conn);

} // namespace kovar::test
