#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace kovar::bench {

// The libpq sessions of the benchmarks and the statements they run bare. Every failure throws
// std::runtime_error with libpq's or the server's message; a benchmark ends on the first one.
class BenchSession
{
public:
    // A new connection; throws "cannot connect: ..." when it cannot be opened.
    static PGconn *connect(const QString &conninfo);
    // A new connection prepared as the application's user prepares its session: the suite's role
    // enabled with the deployment's role password, the NLS settings, `company` as the company.
    static PGconn *connectAsUser(const QString &conninfo, int company);
    // Enables the suite's role with the deployment's role password.
    static void enableRole(PGconn *conn);

    // `result` when its statement succeeded; otherwise clears it and throws the server's message.
    static PGresult *checked(PGresult *result);
    // Runs `sql` with `values` bound as text ($1, $2, ...; a null QByteArray binds SQL null) and
    // returns the checked result, which the caller clears.
    static PGresult *run(PGconn *conn, const QByteArray &sql, const std::vector<QByteArray> &values = {});
    // Runs `sql` as run() does, for its effect.
    static void exec(PGconn *conn, const QByteArray &sql, const std::vector<QByteArray> &values = {});
    // The first value of the first row; empty when there is no row.
    static QString scalar(PGconn *conn, const QByteArray &sql, const std::vector<QByteArray> &values = {});
};

} // namespace kovar::bench
