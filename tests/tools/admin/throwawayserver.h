#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kovar::admin::test {

// A PostgreSQL cluster of its own, made as a site's shared server is: it listens on TCP on the
// loopback only (no Unix socket), takes TLS connections only, with a certificate made here and
// checked by the clients (sslmode=verify-full), authenticates with scram-sha-256, and logs every
// statement. Its superuser's password and every login's password live in a password file of
// this fixture only, as libpq reads it. The cluster goes away with the fixture.
class ThrowawayServer
{
public:
    static const QString Superuser;

    ThrowawayServer();
    ~ThrowawayServer();
    ThrowawayServer(const ThrowawayServer &) = delete;
    ThrowawayServer &operator=(const ThrowawayServer &) = delete;

    // Makes and starts the cluster; returns an error text, empty when it runs. `settings` are
    // postgresql.conf lines added after the fixture's own.
    QString start(const QString &settings = QString());

    // A connection string for `user` on `database`, verified TLS, no password in it.
    QString conninfo(const QString &database, const QString &user = Superuser) const;
    // Adds a login's password to the password file that the environment() names.
    void rememberPassword(const QString &user, const QString &password);
    QString superuserPassword() const { return m_superuserPassword; }
    // The environment for the clients: the password file, nothing else of this fixture's.
    QProcessEnvironment environment() const;
    QString logText() const;
    QString folder() const { return m_folder.path(); }

    // Runs `sql` as the superuser on `database` through psql; returns its output (throws on failure).
    QString psql(const QString &database, const QString &sql) const;
    // The same, but a failure gives psql's error text as the result instead of throwing, so that a
    // test can compare it with what it expects.
    QString psqlOrError(const QString &database, const QString &sql) const;
    // The number of rows of every table of the suite's schemas ("kovar_mat.lote" -> "12"), read in
    // one statement, to show that a command kept every row.
    QMap<QString, QString> suiteRowCounts(const QString &database) const;

private:
    QString run(const QString &program, const QStringList &arguments, bool asServer) const;
    QString makeCertificates();
    void writeConfiguration(const QString &settings);
    static QString serverBinaries();

    QTemporaryDir m_folder;
    QString m_bin;
    QString m_superuserPassword;
    int m_port = 0;
    bool m_started = false;
};

} // namespace kovar::admin::test
