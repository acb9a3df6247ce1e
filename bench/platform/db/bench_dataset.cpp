// Opening and walking a large dataset against a bare libpq fetch of the same statement, the
// memory the dataset keeps for its rows, and the cost of the per-statement savepoint.
//
//   bench_dataset [--db CONNINFO] [--rows N] [--runs N] [--only NAME]
//
// Every side is timed in wall time and in CPU time of this process (the client's share, which
// other programs on a busy machine disturb much less); each figure is the best of --runs runs,
// the sides taking turns so that none enjoys a warmer cache. --only runs one side alone (for a
// profiler).
//
// The sides:
//   bare-touch   PQexec, then PQgetisnull, PQgetvalue and PQgetlength of every value, and one
//                byte read: what libpq alone costs.
//   bare-parse   the reference. PQexec, then for every value PQgetisnull, PQgetvalue and
//                PQgetlength, and a parse into the C++ type an application would hold, chosen
//                by the column's type OID: int2/int4/int8 -> int64 (std::from_chars),
//                float8/numeric -> double (std::from_chars), date -> days since 1970
//                (std::chrono::year_month_day), timestamp -> microseconds since 1970, text ->
//                pointer and length into libpq's buffer (std::string_view, not copied).
//   bare-binary  the same parse from binary values (PQexecParams with binary results):
//                big-endian integers and doubles, numeric digits to double, days and
//                microseconds shifted to 1970, text as a view.
//   dataset      Query::open(), then each record (next()) and each field read with the
//                accessor of its type after an isNull() check: asInteger, asFloat, asDate,
//                asDateTime, asString (a QString: decoded and copied, unlike the view above).
//   dataset-variant  Query::open() and Field::value() of every field of every record (QVariant).
//   dataset-grid     Query::open() and Query::valueAt(row, column) of every cell, as the table
//                    model behind a grid reads it.

#include <bench/benchoptions.h>
#include <bench/benchsession.h>
#include <bench/benchtarget.h>
#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/query.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

using namespace kovar::db;

namespace {

const char DefaultDb[] = "host=/var/lib/kovar/cluster/run dbname=kovar_demo user=kovar_dba";
const char Statement[] = "select * from bench_dataset_rows";

using kovar::bench::BenchSession;

// 40 columns: 8 int4, 4 int8, 6 numeric(14,2), 4 float8, 4 date, 6 timestamp(0), 6 varchar, 2 short codes.
void createData(PGconn *conn, int rows)
{
    // Each group of columns: the first letter of their names, their count and type, and the value
    // of column i of row g.
    struct Group
    {
        char letter;
        int count;
        const char *type;
        QString (*value)(int i);
    };
    static const Group groups[] = {
        {'i', 8, "integer", [](int i) { return QString("(g * %1) % 100000").arg(i + 3); }},
        {'b', 4, "bigint", [](int i) { return QString("g::bigint * 1000003 + %1").arg(i); }},
        {'n', 6, "numeric(14,2)", [](int i) { return QString("round(((g * %1) % 1000000) / 100.0, 2)").arg(i + 7); }},
        {'f', 4, "float8", [](int i) { return QString("g / %1.0::float8").arg(i + 3); }},
        {'d', 4, "date", [](int i) { return QString("date '2020-01-01' + (g % 2000) + %1").arg(i); }},
        {'t', 6, "timestamp(0)",
         [](int i) { return QString("timestamp '2020-01-01' + (g * %1) * interval '1 minute'").arg(i + 1); }},
        {'s', 6, "varchar(60)",
         [](int i) {
             return QString("case when g % 7 = %1 then null else 'Material número ' || (g * %2) end").arg(i).arg(i + 1);
         }},
        {'c', 2, "varchar(1)", [](int) { return QString("substr('PSNI', (g % 4) + 1, 1)"); }},
    };
    QStringList columns;
    QStringList values;
    for (const Group &group : groups) {
        for (int i = 0; i < group.count; ++i) {
            columns << QString("%1%2 %3").arg(QLatin1Char(group.letter)).arg(i).arg(QLatin1String(group.type));
            values << group.value(i);
        }
    }
    BenchSession::exec(conn, "drop table if exists bench_dataset_rows");
    BenchSession::exec(conn, QString("create temp table bench_dataset_rows (%1)").arg(columns.join(", ")).toUtf8());
    BenchSession::exec(conn, QString("insert into bench_dataset_rows select %1 from generate_series(1, %2) g")
                                 .arg(values.join(", ")).arg(rows).toUtf8());
    BenchSession::exec(conn, "create index on bench_dataset_rows (i0)");
    BenchSession::exec(conn, "analyze bench_dataset_rows");
}

// CPU time of this process only: the client's share of a fetch, free of the server's and of
// other programs competing for the machine.
qint64 cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// What every side folds its values into, so that no read can be optimised away.
struct Sink
{
    qint64 integers = 0;
    double floats = 0;
    qint64 texts = 0;

    void add(qint64 v) { integers += v; }
    void add(double v) { floats += v; }
    void addText(qsizetype length) { texts += length; }
};

enum class Kind { Integer, Float, Date, Timestamp, Text };

Kind kindOf(Oid oid)
{
    switch (oid) {
    case 20: case 21: case 23: return Kind::Integer;
    case 700: case 701: case 1700: return Kind::Float;
    case 1082: return Kind::Date;
    case 1114: return Kind::Timestamp;
    default: return Kind::Text;
    }
}

std::vector<Kind> kindsOf(const PGresult *res)
{
    std::vector<Kind> kinds;
    for (int c = 0; c < PQnfields(res); ++c)
        kinds.push_back(kindOf(PQftype(res, c)));
    return kinds;
}

int digits(const char *p, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (p[i] - '0');
    return value;
}

qint64 daysOf(const char *text)
{
    using namespace std::chrono;
    const year_month_day ymd{year(digits(text, 4)), month(unsigned(digits(text + 5, 2))),
                             day(unsigned(digits(text + 8, 2)))};
    return sys_days(ymd).time_since_epoch().count();
}

qint64 microsecondsOf(const char *text, int length)
{
    qint64 us = (daysOf(text) * 86400 + digits(text + 11, 2) * 3600 + digits(text + 14, 2) * 60
                 + digits(text + 17, 2)) * 1000000;
    if (length > 20 && text[19] == '.') {
        qint64 scale = 100000;
        for (int i = 20; i < length && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            us += (text[i] - '0') * scale;
    }
    return us;
}

void parseText(const PGresult *res, const std::vector<Kind> &kinds, Sink &sink)
{
    const int rows = PQntuples(res);
    const int columns = PQnfields(res);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(res, r, c))
                continue;
            const char *text = PQgetvalue(res, r, c);
            const int length = PQgetlength(res, r, c);
            switch (kinds[size_t(c)]) {
            case Kind::Integer: {
                qint64 v = 0;
                std::from_chars(text, text + length, v);
                sink.add(v);
                break;
            }
            case Kind::Float: {
                double v = 0;
                std::from_chars(text, text + length, v);
                sink.add(v);
                break;
            }
            case Kind::Date: sink.add(daysOf(text)); break;
            case Kind::Timestamp: sink.add(microsecondsOf(text, length)); break;
            case Kind::Text: sink.addText(std::string_view(text, size_t(length)).size()); break;
            }
        }
    }
}

template <typename T>
T bigEndian(const char *p)
{
    std::make_unsigned_t<T> raw = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        raw = (raw << 8) | uchar(p[i]);
    return T(raw);
}

// The binary numeric: digit count, weight, sign, display scale, then base-10000 digits.
double numericOf(const char *p)
{
    const int count = bigEndian<qint16>(p);
    const int weight = bigEndian<qint16>(p + 2);
    const int sign = quint16(bigEndian<qint16>(p + 4));
    qint64 mantissa = 0;
    for (int i = 0; i < count; ++i)
        mantissa = mantissa * 10000 + bigEndian<qint16>(p + 8 + 2 * i);
    const int exponent = weight - count + 1;
    const double value = exponent >= 0 ? double(mantissa) * std::pow(10000.0, exponent)
                                       : double(mantissa) / std::pow(10000.0, -exponent);
    return sign == 0x4000 ? -value : value;
}

void parseBinary(const PGresult *res, const std::vector<Kind> &kinds, Sink &sink)
{
    constexpr qint64 DaysFrom1970To2000 = 10957;
    const int rows = PQntuples(res);
    const int columns = PQnfields(res);
    std::vector<Oid> oids;
    for (int c = 0; c < columns; ++c)
        oids.push_back(PQftype(res, c));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(res, r, c))
                continue;
            const char *data = PQgetvalue(res, r, c);
            const int length = PQgetlength(res, r, c);
            const Oid oid = oids[size_t(c)];
            switch (kinds[size_t(c)]) {
            case Kind::Integer:
                sink.add(oid == 20 ? bigEndian<qint64>(data) : oid == 23 ? qint64(bigEndian<qint32>(data))
                                                                         : qint64(bigEndian<qint16>(data)));
                break;
            case Kind::Float:
                if (oid == 1700) {
                    sink.add(numericOf(data));
                } else {
                    const quint64 bits = quint64(bigEndian<qint64>(data));
                    double v;
                    std::memcpy(&v, &bits, sizeof v);
                    sink.add(v);
                }
                break;
            case Kind::Date: sink.add(qint64(bigEndian<qint32>(data)) + DaysFrom1970To2000); break;
            case Kind::Timestamp: sink.add(bigEndian<qint64>(data) + DaysFrom1970To2000 * 86400000000); break;
            case Kind::Text: sink.addText(std::string_view(data, size_t(length)).size()); break;
            }
        }
    }
}

void bareTouch(PGconn *conn, Sink &sink)
{
    PGresult *res = PQexec(conn, Statement);
    const int rows = PQntuples(res);
    const int columns = PQnfields(res);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(res, r, c))
                continue;
            const int length = PQgetlength(res, r, c);
            sink.addText(length + PQgetvalue(res, r, c)[0]);
        }
    }
    PQclear(res);
}

void bareParse(PGconn *conn, Sink &sink)
{
    PGresult *res = PQexec(conn, Statement);
    parseText(res, kindsOf(res), sink);
    PQclear(res);
}

void bareBinary(PGconn *conn, Sink &sink)
{
    PGresult *res = PQexecParams(conn, Statement, 0, nullptr, nullptr, nullptr, nullptr, 1);
    parseBinary(res, kindsOf(res), sink);
    PQclear(res);
}

void walkTyped(Query &q, Sink &sink)
{
    const QList<Field *> &fields = q.fields();
    for (; !q.eof(); q.next()) {
        for (const Field *field : fields) {
            if (field->isNull())
                continue;
            switch (field->dataType()) {
            case DataType::Integer: sink.add(field->asInteger()); break;
            case DataType::Float: case DataType::Numeric: sink.add(field->asFloat()); break;
            case DataType::Date: sink.add(field->asDate().toJulianDay()); break;
            case DataType::DateTime: sink.add(qint64(field->asDateTime().time().msecsSinceStartOfDay())); break;
            default: sink.addText(field->asString().size()); break;
            }
        }
    }
}

void walkVariant(Query &q, Sink &sink)
{
    const QList<Field *> &fields = q.fields();
    for (; !q.eof(); q.next()) {
        for (const Field *field : fields) {
            const QVariant v = field->value();
            if (!v.isNull())
                sink.add(qint64(v.metaType().id()));
        }
    }
}

void walkGrid(Query &q, Sink &sink)
{
    const int rows = q.recordCount();
    const int columns = q.fieldCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QVariant v = q.valueAt(r, c);
            if (!v.isNull())
                sink.add(qint64(v.metaType().id()));
        }
    }
}

struct Side
{
    const char *name;
    std::function<void(Sink &)> once;
    qint64 wall = std::numeric_limits<qint64>::max();
    qint64 cpu = std::numeric_limits<qint64>::max();

    void measure()
    {
        Sink sink;
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = cpuNow();
        once(sink);
        cpu = std::min(cpu, cpuNow() - cpuStart);
        wall = std::min(wall, timer.nsecsElapsed());
        if (sink.integers == 42 && sink.floats == 42 && sink.texts == 42)
            std::printf(" ");
    }
};

// Binary size of the values as the types hold them (int4 and date 4 bytes; int8, float8,
// timestamp and numeric as a double 8; text its bytes).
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

qint64 textBytes(PGconn *conn)
{
    PGresult *res = PQexec(conn, Statement);
    qint64 bytes = 0;
    for (int r = 0; r < PQntuples(res); ++r)
        for (int c = 0; c < PQnfields(res); ++c)
            bytes += PQgetlength(res, r, c);
    PQclear(res);
    return bytes;
}

qint64 bestOf(int runs, const std::function<qint64()> &once)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i)
        best = std::min(best, once());
    return best;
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
    BenchSession::exec(conn, "begin");
    const qint64 inside = bestOf(3, loop);
    BenchSession::exec(conn, "rollback");
    std::printf("statement guard: %d statements outside a transaction %.1f ms, inside (savepoint each) %.1f ms, "
                "ratio %.2f\n", count, outside / 1e6, inside / 1e6, double(inside) / double(outside));
}

// A small statement opened many times: what a screen's lookups and re-queries pay.
void smallOpenCost(int count)
{
    Query q("bench");
    q.sql() << "select i0, n0, d0, s0 from bench_dataset_rows where i0 = :k";
    const qint64 best = bestOf(3, [&] {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            q.close();
            q.paramByName("k").setAsInteger(i * 3);
            q.open();
        }
        q.close();
        return timer.nsecsElapsed();
    });
    std::printf("small opens: %d opens of a one-row statement %.1f ms (%.1f us each)\n", count, best / 1e6,
                best / 1e3 / count);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const kovar::bench::BenchOptions options(app.arguments());
    const int rows = options.number("--rows", 50000);
    const int runs = options.number("--runs", 5);
    const QString only = options.text("--only");
    PGconn *conn = nullptr;
    try {
        conn = BenchSession::connect(options.text("--db", DefaultDb));
        PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
        createData(conn, rows);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    Database db("bench");
    db.adoptHandle(conn);
    Query q("bench");
    q.sql() << Statement;
    qint64 storage = 0;
    auto openDataset = [&] {
        q.close();
        q.open();
        storage = q.storageBytes();
    };

    std::vector<Side> sides = {
        {"bare-touch", [&](Sink &s) { bareTouch(conn, s); }},
        {"bare-parse", [&](Sink &s) { bareParse(conn, s); }},
        {"bare-binary", [&](Sink &s) { bareBinary(conn, s); }},
        {"dataset-open", [&](Sink &) { openDataset(); }},
        {"dataset", [&](Sink &s) { openDataset(); walkTyped(q, s); }},
        {"dataset-variant", [&](Sink &s) { openDataset(); walkVariant(q, s); }},
        {"dataset-grid", [&](Sink &s) { openDataset(); walkGrid(q, s); }},
    };
    if (!only.isEmpty()) {
        for (Side &side : sides) {
            if (only == QLatin1String(side.name)) {
                for (int i = 0; i < runs; ++i)
                    side.measure();
                std::printf("%-16s wall %8.1f ms  client CPU %8.1f ms\n", side.name, side.wall / 1e6, side.cpu / 1e6);
            }
        }
        db.detachHandle();
        PQfinish(conn);
        return 0;
    }

    // One warm-up round, then the sides take turns.
    for (Side &side : sides) {
        side.measure();
        side.wall = side.cpu = std::numeric_limits<qint64>::max();
    }
    for (int i = 0; i < runs; ++i)
        for (Side &side : sides)
            side.measure();

    const Side &reference = sides[1];
    const Side &touch = sides[0];
    std::printf("rows %d x %d columns, best of %d runs (wall time and this process's CPU time)\n",
                q.recordCount(), q.fieldCount(), runs);
    std::printf("%-16s %10s %10s   %s\n", "side", "wall ms", "CPU ms", "ratio to bare-parse (wall, CPU); to bare-touch (wall, CPU)");
    for (const Side &side : sides) {
        std::printf("%-16s %10.1f %10.1f   %5.2f %5.2f;  %5.2f %5.2f\n", side.name, side.wall / 1e6, side.cpu / 1e6,
                    double(side.wall) / double(reference.wall), double(side.cpu) / double(reference.cpu),
                    double(side.wall) / double(touch.wall), double(side.cpu) / double(touch.cpu));
    }
    std::printf("time ratio, dataset (open + typed walk) to bare-parse (target <= 1.3): wall %.2f, client CPU %.2f\n",
                double(sides[4].wall) / double(reference.wall), double(sides[4].cpu) / double(reference.cpu));
    const qint64 natural = naturalBytes(conn);
    const qint64 text = textBytes(conn);
    std::printf("row storage %.1f MB; values as text %.1f MB (ratio %.2f), values in binary form %.1f MB (ratio %.2f; target <= 2)\n",
                storage / 1048576.0, text / 1048576.0, double(storage) / double(text), natural / 1048576.0,
                double(storage) / double(natural));
    kovar::bench::printTarget("dataset.wall_ratio", double(sides[4].wall) / double(reference.wall), "<=", 1.3,
                              "open + typed walk of the dataset / bare libpq fetch parsed to native types, wall time");
    kovar::bench::printTarget("dataset.storage_ratio", double(storage) / double(natural), "<=", 2,
                              "memory of the open dataset's rows / the values' binary size");
    q.close();
    smallOpenCost(2000);
    statementGuardCost(conn, 2000);
    db.detachHandle();
    PQfinish(conn);
    return 0;
}
