#pragma once

#include <QString>

typedef struct pg_conn PGconn;

namespace kovar::test {

// A database session opened and prepared the way the host prepares its own: the application
// login, the suite role enabled with the deployment's password, the NLS parameters and the
// company set, and the server clock in the test process's time zone. The test owns it.
class HostConnection
{
public:
    explicit HostConnection(int company = 1);
    ~HostConnection();
    HostConnection(const HostConnection &) = delete;
    HostConnection &operator=(const HostConnection &) = delete;

    PGconn *get() const { return m_conn; }
    bool isOpen() const;
    // Runs `sql` on this session (throws with the server's message).
    void exec(const QString &sql) const;
    QString scalar(const QString &sql) const;

    // A hand-over row as the host writes it: "*BDE*" + name.
    void addHandOver(const QString &name, const QString &value, double position) const;

private:
    PGconn *m_conn = nullptr;
};

// A connection of the cluster's superuser on the test database, for fixtures that the
// application role may not write.
class AdminConnection
{
public:
    AdminConnection();
    ~AdminConnection();
    AdminConnection(const AdminConnection &) = delete;
    AdminConnection &operator=(const AdminConnection &) = delete;

    PGconn *get() const { return m_conn; }
    void exec(const QString &sql) const;
    QString scalar(const QString &sql) const;

private:
    PGconn *m_conn = nullptr;
};

} // namespace kovar::test
