// Opening and walking a large dataset against a bare libpq fetch of the same statement, the
// memory the dataset keeps for its rows, and the cost of the per-statement savepoint.
//
//   bench_dataset [--db CONNINFO] [--rows N] [--runs N]

#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/query.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace kovar::db;

namespace {

const char DefaultDb[] = "host=/var/lib/kovar/cluster/run dbname=kovar_demo user=kovar_dba";

QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

void run(PGconn *conn, const char *sql)
{
    PGresult *res = PQexec(conn, sql);
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n%s", sql, PQresultErrorMessage(res));
        std::exit(1);
    }
    PQclear(res);
}

// 40 columns: 8 int4, 4 int8, 6 numeric(14,2), 4 float8, 4 date, 6 timestamp(0), 6 varchar, 2 short codes.
void createData(PGconn *conn, int rows)
{
    QStringList columns;
    QStringList values;
    for (int i = 0; i < 8; ++i) {
        columns << QString("i%1 integer").arg(i);
        values << QString("(g * %1) % 100000").arg(i + 3);
    }
    for (int i = 0; i < 4; ++i) {
        columns << QString("b%1 bigint").arg(i);
        values << QString("g::bigint * 1000003 + %1").arg(i);
    }
    for (int i = 0; i < 6; ++i) {
        columns << QString("n%1 numeric(14,2)").arg(i);
        values << QString("round(((g * %1) % 1000000) / 100.0, 2)").arg(i + 7);
    }
    for (int i = 0; i < 4; ++i) {
        columns << QString("f%1 float8").arg(i);
        values << QString("g / %1.0::float8").arg(i + 3);
    }
    for (int i = 0; i < 4; ++i) {
        columns << QString("d%1 date").arg(i);
        values << QString("date '2020-01-01' + (g % 2000) + %1").arg(i);
    }
    for (int i = 0; i < 6; ++i) {
        columns << QString("t%1 timestamp(0)").arg(i);
        values << QString("timestamp '2020-01-01' + (g * %1) * interval '1 minute'").arg(i + 1);
    }
    for (int i = 0; i < 6; ++i) {
        columns << QString("s%1 varchar(60)").arg(i);
        values << QString("case when g % 7 = %1 then null else 'Material número ' || (g * %2) end").arg(i).arg(i + 1);
    }
    for (int i = 0; i < 2; ++i) {
        columns << QString("c%1 varchar(1)").arg(i);
        values << QString("substr('PSNI', (g % 4) + 1, 1)");
    }
    run(conn, "drop table if exists bench_dataset_rows");
    run(conn, QString("create temp table bench_dataset_rows (%1)").arg(columns.join(", ")).toUtf8().constData());
    run(conn, QString("insert into bench_dataset_rows select %1 from generate_series(1, %2) g")
                  .arg(values.join(", ")).arg(rows).toUtf8().constData());
    run(conn, "analyze bench_dataset_rows");
}

const char Statement[] = "select * from bench_dataset_rows";

// The bare fetch: PQexec and one look at every value.
qint64 bareFetch(PGconn *conn, qint64 &checksum, qint64 &textBytes)
{
    QElapsedTimer timer;
    timer.start();
    PGresult *res = PQexec(conn, Statement);
    const int rows = PQntuples(res);
    const int columns = PQnfields(res);
    checksum = 0;
    textBytes = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(res, r, c))
                continue;
            const int length = PQgetlength(res, r, c);
            checksum += length + PQgetvalue(res, r, c)[0];
            textBytes += length;
        }
    }
    PQclear(res);
    return timer.nsecsElapsed();
}

// The dataset: open, then walk every record and read every field's value, as a grid would.
qint64 openOnly = 0;
qint64 openCpu = 0;
qint64 cpuNow();

// CPU time of this process only: the client's share of a fetch, free of the server's and of
// other programs competing for the machine.
qint64 cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The same fetch asking for binary values (what the server spends on formatting text).
qint64 bareBinaryFetch(PGconn *conn)
{
    QElapsedTimer timer;
    timer.start();
    PGresult *res = PQexecParams(conn, Statement, 0, nullptr, nullptr, nullptr, nullptr, 1);
    qint64 sum = 0;
    for (int r = 0; r < PQntuples(res); ++r)
        for (int c = 0; c < PQnfields(res); ++c)
            sum += PQgetisnull(res, r, c) ? 0 : PQgetlength(res, r, c);
    PQclear(res);
    return timer.nsecsElapsed() + (sum & 1);
}

qint64 datasetFetch(Query &q, qint64 &checksum, qint64 &storage)
{
    QElapsedTimer timer;
    timer.start();
    q.close();
    const qint64 cpu = cpuNow();
    q.open();
    openCpu = cpuNow() - cpu;
    openOnly = timer.nsecsElapsed();
    const QList<Field *> &fields = q.fields();
    checksum = 0;
    for (; !q.eof(); q.next()) {
        for (Field *field : fields) {
            const QVariant v = field->value();
            if (!v.isNull())
                checksum += v.metaType().id();
        }
    }
    const qint64 elapsed = timer.nsecsElapsed();
    storage = q.storageBytes();
    return elapsed;
}

qint64 bestOf(int runs, const std::function<qint64()> &once)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i)
        best = std::min(best, once());
    return best;
}

// Binary size of the values as the types hold them (int4 4, int8/float8/timestamp/numeric-as-double 8, date 4, text bytes).
qint64 naturalBytes(PGconn *conn)
{
    PGresult *res = PQexec(conn, Statement);
    qint64 bytes = 0;
    for (int r = 0; r < PQntuples(res); ++r) {
        for (int c = 0; c < PQnfields(res); ++c) {
            if (PQgetisnull(res, r, c))
                continue;
            switch (PQftype(res, c)) {
            case 23: case 1082: bytes += 4; break;
            case 20: case 701: case 1114: case 1700: bytes += 8; break;
            default: bytes += PQgetlength(res, r, c); break;
            }
        }
    }
    PQclear(res);
    return bytes;
}

void statementGuardCost(PGconn *conn, int count)
{
    Query q("bench");
    q.sql() << "select :n::int + 1";
    auto loop = [&] {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            q.paramByName("n").setAsInteger(i);
            q.execSql();
        }
        return timer.nsecsElapsed();
    };
    const qint64 outside = bestOf(3, loop);
    run(conn, "begin");
    const qint64 inside = bestOf(3, loop);
    run(conn, "rollback");
    std::printf("statement guard: %d statements outside a transaction %.1f ms, inside (savepoint each) %.1f ms, "
                "ratio %.2f\n", count, outside / 1e6, inside / 1e6, double(inside) / double(outside));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString conninfo = option(args, "--db", DefaultDb);
    const int rows = option(args, "--rows", "50000").toInt();
    const int runs = option(args, "--runs", "5").toInt();

    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(conn));
        return 1;
    }
    createData(conn, rows);
    Database db("bench");
    db.adoptHandle(conn);
    Query q("bench");
    q.sql() << Statement;

    qint64 bareSum = 0, textBytes = 0, oursSum = 0, storage = 0;
    // Warm both paths once, then alternate so that neither enjoys a warmer cache.
    bareFetch(conn, bareSum, textBytes);
    datasetFetch(q, oursSum, storage);
    qint64 bare = std::numeric_limits<qint64>::max();
    qint64 ours = bare;
    qint64 bareCpu = bare;
    qint64 oursCpu = bare;
    for (int i = 0; i < runs; ++i) {
        qint64 cpu = cpuNow();
        bare = std::min(bare, bareFetch(conn, bareSum, textBytes));
        bareCpu = std::min(bareCpu, cpuNow() - cpu);
        cpu = cpuNow();
        ours = std::min(ours, datasetFetch(q, oursSum, storage));
        oursCpu = std::min(oursCpu, cpuNow() - cpu);
    }
    const qint64 natural = naturalBytes(conn);
    const qint64 binary = bestOf(runs, [&] { return bareBinaryFetch(conn); });
    std::printf("rows %d x %d columns, best of %d\n", q.recordCount(), q.fieldCount(), runs);
    std::printf("bare libpq PQexec + walk:      %8.1f ms\n", bare / 1e6);
    std::printf("Query::open + walk all fields: %8.1f ms\n", ours / 1e6);
    std::printf("bare libpq, binary values:     %8.1f ms\n", binary / 1e6);
    std::printf("  of which the last open:      %8.1f ms (client CPU %.1f ms)\n", openOnly / 1e6, openCpu / 1e6);
    std::printf("time ratio (target <= 1.3):    %8.2f\n", double(ours) / double(bare));
    std::printf("client CPU: bare %.1f ms, dataset %.1f ms; bare wall time plus the dataset's extra CPU: ratio %.2f\n",
                bareCpu / 1e6, oursCpu / 1e6, double(bare + oursCpu - bareCpu) / double(bare));
    std::printf("row storage %.1f MB; values as text %.1f MB (ratio %.2f), values in binary form %.1f MB (ratio %.2f; target <= 2)\n",
                storage / 1048576.0, textBytes / 1048576.0, double(storage) / double(textBytes),
                natural / 1048576.0, double(storage) / double(natural));
    statementGuardCost(conn, 2000);
    db.detachHandle();
    PQfinish(conn);
    return 0;
}
