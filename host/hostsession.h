#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

typedef struct pg_conn PGconn;

namespace kovar::host {

// Prepares the host's database session as the suite's host application does, and writes the
// hand-over rows that the module reads in DBSync. Failures throw std::runtime_error with the
// server's message.
class HostSession
{
public:
    explicit HostSession(PGconn *conn) : m_conn(conn) {}

    // Enables the suite role with the deployment's password, sets the session's language and
    // format parameters, its company, and the workstation's time zone for the server clock.
    void prepare(int company);

    // The hand-over parameters in the order they are written ("LANGUAGE" first). No password
    // is ever handed over: the login's comes from libpq's own sources.
    QList<QPair<QString, QString>> handOverParameters(const QString &language, int company) const;
    // Inserts one "*BDE*" row per parameter, numbered in order, in one transaction.
    void writeHandOver(const QList<QPair<QString, QString>> &parameters);

    // The role password: KOVAR_ROLE_PASSWORD, or the user-only file of the deployment.
    static QString rolePassword();

private:
    void exec(const char *statement, const QStringList &values = {});

    PGconn *m_conn;
};

} // namespace kovar::host
