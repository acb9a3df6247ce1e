// The delaying proxy between libpq and the test cluster: statements come back whole, every one
// costs one round trip and waits the delay each way, a chain of proxies reaches the server over
// TCP, and a server that cannot be reached closes the client's connection.

#include <tests/support/testdatabase.h>
#include <tools/delayproxy/delayingproxy.h>
#include <tools/delayproxy/proxiedconninfo.h>

#include <QElapsedTimer>
#include <QTest>

#include <libpq-fe.h>

#include <chrono>
#include <memory>

using kovar::delayproxy::DelayingProxy;
using kovar::delayproxy::ProxiedConninfo;
using kovar::delayproxy::ProxyTarget;
using namespace std::chrono_literals;

namespace {

// Deleter that lets Connection call PQfinish when it leaves scope, including when a failed
// QCOMPARE returns early. PQconnectdb hands back a PGconn even when connecting fails, and that
// object must still be finished.
struct ConnectionCloser
{
    void operator()(PGconn *conn) const { PQfinish(conn); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;

// Rewrites the test database's conninfo so that libpq dials the proxy's port instead of the
// cluster. PQconnectdb blocks until the connection succeeds or fails, so every caller checks
// PQstatus before using the connection.
Connection connectThrough(const DelayingProxy &proxy)
{
    const QString conninfo = ProxiedConninfo::through(kovar::test::TestDatabase::instance().conninfo(), proxy.port());
    return Connection(PQconnectdb(conninfo.toUtf8().constData()));
}

// Returns the first column of the first row, or the server's error text when the statement
// returned no rows. A failed statement then shows up as a QCOMPARE mismatch that names the error.
// The result is copied into a QString before PQclear frees it.
QString value(PGconn *conn, const char *sql)
{
    PGresult *res = PQexec(conn, sql);
    const QString text = PQresultStatus(res) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(res, 0, 0))
                                                                : QString::fromUtf8(PQresultErrorMessage(res));
    PQclear(res);
    return text;
}

// The address the proxies forward to: the Unix socket or TCP host and port taken from the test
// database's conninfo, parsed as conninfoThroughTheProxy checks.
ProxyTarget testCluster()
{
    return ProxiedConninfo::targetOf(kovar::test::TestDatabase::instance().conninfo());
}

} // namespace

class tst_DelayingProxy : public QObject
{
    Q_OBJECT

private slots:
    void statementsCostOneRoundTripEach_data();
    void statementsCostOneRoundTripEach();
    void everyStatementWaitsTheDelayBothWays();
    void unreachableServerClosesTheClient();
    void conninfoThroughTheProxy_data();
    void conninfoThroughTheProxy();
};

void tst_DelayingProxy::statementsCostOneRoundTripEach_data()
{
    QTest::addColumn<int>("statements");
    QTest::addColumn<bool>("chained"); // through a second proxy that reaches the first over TCP
    QTest::newRow("one statement") << 1 << false;
    QTest::newRow("five statements") << 5 << false;
    QTest::newRow("three statements through two proxies") << 3 << true;
}

void tst_DelayingProxy::statementsCostOneRoundTripEach()
{
    QFETCH(int, statements);
    QFETCH(bool, chained);
    // near talks to the cluster. When chained, far forwards over TCP to near's port on loopback,
    // and the client connects to far, so every count is read from the proxy the client sees.
    DelayingProxy near(testCluster(), 1ms);
    std::unique_ptr<DelayingProxy> far;
    if (chained)
        far = std::make_unique<DelayingProxy>(ProxyTarget::tcp(QStringLiteral("127.0.0.1"), near.port()), 1ms);
    DelayingProxy &first = far ? *far : near;
    Connection conn = connectThrough(first);
    QVERIFY2(PQstatus(conn.get()) == CONNECTION_OK, PQerrorMessage(conn.get()));
    QCOMPARE(first.connections(), 1);
    // Counts are reset after connecting so the startup exchange is not counted, leaving only the
    // statements' round trips.
    first.resetCounts();
    // Statement i answers 10000 'x' followed by i, e.g. 3 gives 10000 x's then "3". Even a
    // 10000-byte answer must count as a single round trip.
    for (int i = 1; i <= statements; ++i)
        QCOMPARE(value(conn.get(), QStringLiteral("select repeat('x', 10000) || %1").arg(i).toUtf8().constData()),
                 QString(10000, QLatin1Char('x')) + QString::number(i));
    QCOMPARE(first.roundTrips(), qint64(statements));
    QVERIFY(first.bytesToServer() > 0);
    // Each answer carries at least 10000 bytes, so five statements must send more than 50000 bytes
    // to the client.
    QVERIFY(first.bytesToClient() > 10000 * statements);
}

// A lower bound only: whatever the machine's speed, no answer comes back before it has waited
// the delay on its way there and on its way back.
void tst_DelayingProxy::everyStatementWaitsTheDelayBothWays()
{
    DelayingProxy proxy(testCluster(), 40ms);
    Connection conn = connectThrough(proxy);
    QVERIFY2(PQstatus(conn.get()) == CONNECTION_OK, PQerrorMessage(conn.get()));
    // The clock starts after connecting, so only the two statements are measured.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(value(conn.get(), "select 1"), QStringLiteral("1"));
    QCOMPARE(value(conn.get(), "select 2"), QStringLiteral("2"));
    // Two statements, each waiting 40 ms going and 40 ms returning: at least 2 × 2 × 40 = 160 ms.
    // On failure the elapsed time is printed.
    QVERIFY2(clock.elapsed() >= 2 * 2 * 40, qPrintable(QString::number(clock.elapsed())));
}

void tst_DelayingProxy::unreachableServerClosesTheClient()
{
    // The target socket path does not exist, so the proxy cannot reach a server: libpq reports
    // CONNECTION_BAD, and the proxy counts no connection.
    DelayingProxy proxy(ProxyTarget::unixSocket(QStringLiteral("/nonexistent/.s.PGSQL.5432")), 1ms);
    Connection conn = connectThrough(proxy);
    QCOMPARE(PQstatus(conn.get()), CONNECTION_BAD);
    QCOMPARE(proxy.connections(), 0);
}

void tst_DelayingProxy::conninfoThroughTheProxy_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<QString>("socket");   // the target's Unix socket, or empty for TCP
    QTest::addColumn<QString>("tcpHost");
    QTest::addColumn<int>("tcpPort");
    QTest::addColumn<QString>("through");
    QTest::newRow("socket folder, default port")
        << "host=/tmp/k/run dbname=kovar user=joao" << "/tmp/k/run/.s.PGSQL.5432" << "" << 0
        << "host=127.0.0.1 port=7000 sslmode=disable gssencmode=disable user='joao' dbname='kovar'";
    QTest::newRow("socket folder and port")
        << "host=/tmp/k/run port=5544 dbname=kovar" << "/tmp/k/run/.s.PGSQL.5544" << "" << 0
        << "host=127.0.0.1 port=7000 sslmode=disable gssencmode=disable dbname='kovar'";
    // For a TCP target the socket path is empty, and the client's own sslmode is replaced by
    // sslmode=disable.
    QTest::newRow("tcp server with tls")
        << "host=db.example port=6432 dbname='a b' sslmode=verify-full" << "" << "db.example" << 6432
        << "host=127.0.0.1 port=7000 sslmode=disable gssencmode=disable dbname='a b'";
}

void tst_DelayingProxy::conninfoThroughTheProxy()
{
    QFETCH(QString, conninfo);
    QFETCH(QString, socket);
    QFETCH(QString, tcpHost);
    QFETCH(int, tcpPort);
    QFETCH(QString, through);
    // Socket rows expect an empty host and port 0. TCP rows expect an empty socket path.
    const ProxyTarget target = ProxiedConninfo::targetOf(conninfo);
    QCOMPARE(target.unixSocketPath, socket);
    QCOMPARE(target.host, tcpHost);
    QCOMPARE(int(target.port), tcpPort);
    QCOMPARE(ProxiedConninfo::through(conninfo, 7000), through);
}

QTEST_GUILESS_MAIN(tst_DelayingProxy)
#include "tst_delayingproxy.moc"
