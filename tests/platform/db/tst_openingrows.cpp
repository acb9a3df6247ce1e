// A dataset's opening reads the rows into their stored form while the server still sends them
// (one row at a time) into blocks that later openings reuse. These tests walk values across the
// block boundaries, long values that get storage of their own, a statement that fails half-way
// through its rows, and a receiver that gives up, inside and outside a transaction.

#include "dbfixture.h"

#include <platform/db/blockpool.h>
#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/rowreceiver.h>

#include <QtTest>

#include <libpq-fe.h>

#include <stdexcept>

using namespace kovar::db;

namespace {

// Gives up at a given row, as a receiver that runs out of memory would.
class GivingUp final : public RowReceiver
{
public:
    explicit GivingUp(int at) : m_at(at) {}
    void describe(const PGresult *) override {}
    void receive(const PGresult *, int) override
    {
        if (++m_rows == m_at)
            throw std::runtime_error("given up");
    }
    int rows() const { return m_rows; }

private:
    int m_at;
    int m_rows = 0;
};

QString wideStatement(int columns, int rows)
{
    QStringList list;
    for (int c = 0; c < columns; ++c)
        list << QStringLiteral("g * %1 + %2 as c%2").arg(columns).arg(c);
    return QStringLiteral("select %1 from generate_series(0, %2) g").arg(list.join(QStringLiteral(", "))).arg(rows - 1);
}

} // namespace

class TestOpeningRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void valuesAcrossBlocks_data();
    void valuesAcrossBlocks();
    void wideRecordsAcrossBlocks();
    void longValuesBesideShortOnes();
    void statementWithoutColumns();
    void failureHalfWayLeavesTheDataSetAsItWas_data();
    void failureHalfWayLeavesTheDataSetAsItWas();
    void receiverGivingUpLeavesTheConnectionReady_data();
    void receiverGivingUpLeavesTheConnectionReady();
    void reopeningTakesBackFreedBlocks();

private:
    kovar::test::DbFixture *m_db = nullptr;
};

void TestOpeningRows::initTestCase()
{
    m_db = new kovar::test::DbFixture;
}

void TestOpeningRows::cleanupTestCase()
{
    delete m_db;
}

void TestOpeningRows::cleanup()
{
    m_db->database().rollback();
}

void TestOpeningRows::valuesAcrossBlocks_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("outside a transaction") << false;
    QTest::newRow("inside a transaction (statement guard)") << true;
}

// 30,000 rows: several blocks of records and of texts; every value read back in order and
// again from the end, through the field readers and the grid's random access.
void TestOpeningRows::valuesAcrossBlocks()
{
    QFETCH(bool, inTransaction);
    if (inTransaction)
        m_db->database().startTransaction();
    const int rows = 30000;
    Query q("Data_Base");
    q.setSql(QStringLiteral("select g, 'linha ' || g || repeat('ç', g % 40) t, g * 0.25::float8 f,"
                            " date '2024-01-01' + g d, case when g % 5 = 0 then null else g::bigint * 3 end n"
                            " from generate_series(1, %1) g order by g").arg(rows));
    q.open();
    QCOMPARE(q.recordCount(), rows);
    int g = 0;
    for (q.first(); !q.eof(); q.next()) {
        ++g;
        QCOMPARE(q.field(0)->asInteger(), qint64(g));
        QCOMPARE(q.field(1)->asString(), QStringLiteral("linha %1").arg(g) + QString(QChar(0xE7)).repeated(g % 40));
        QCOMPARE(q.field(2)->asFloat(), g * 0.25);
        QCOMPARE(q.field(3)->asDate(), QDate(2024, 1, 1).addDays(g));
        QCOMPARE(q.field(4)->isNull(), g % 5 == 0);
        if (g % 5 != 0)
            QCOMPARE(q.field(4)->asInteger(), qint64(g) * 3);
    }
    QCOMPARE(g, rows);
    for (int row = rows - 1; row >= 0; row -= 997) {
        QCOMPARE(q.valueAt(row, 0), QVariant(qint64(row + 1)));
        QCOMPARE(q.valueAt(row, 1).toString().left(6 + QString::number(row + 1).size()),
                 QStringLiteral("linha %1").arg(row + 1));
    }
    if (inTransaction) {
        QVERIFY(m_db->database().inTransaction());
        m_db->database().rollback();
    }
}

// Wide records leave room for few of them in a block.
void TestOpeningRows::wideRecordsAcrossBlocks()
{
    const int columns = 300;
    const int rows = 2000;
    Query q("Data_Base");
    q.setSql(wideStatement(columns, rows));
    q.open();
    QCOMPARE(q.fieldCount(), columns);
    QCOMPARE(q.recordCount(), rows);
    for (int row = 0; row < rows; row += 7) {
        for (int c = 0; c < columns; c += 13)
            QCOMPARE(q.valueAt(row, c).toLongLong(), qint64(row) * columns + c);
    }
    q.last();
    QCOMPARE(q.field(columns - 1)->asInteger(), qint64(rows - 1) * columns + columns - 1);
}

// Values far longer than a block's share sit beside short ones, texts and bytes alike.
void TestOpeningRows::longValuesBesideShortOnes()
{
    Query q("Data_Base");
    q.setSql(QStringLiteral("select g, case when g % 3 = 0 then repeat('ação ', 20000 + g) else 'curto ' || g end t,"
                            " case when g % 4 = 0 then decode(repeat('00ff41', 30000 + g), 'hex') else '\\x0a'::bytea end b"
                            " from generate_series(1, 40) g order by g"));
    q.open();
    QCOMPARE(q.recordCount(), 40);
    for (int g = 1; !q.eof(); q.next(), ++g) {
        const QString text = g % 3 == 0 ? QStringLiteral("ação ").repeated(20000 + g) : QStringLiteral("curto %1").arg(g);
        QCOMPARE(q.field(1)->asString(), text);
        const QByteArray bytes = g % 4 == 0 ? QByteArray("\x00\xff" "A", 3).repeated(30000 + g) : QByteArray("\n");
        QCOMPARE(q.field(2)->value().toByteArray(), bytes);
    }
}

void TestOpeningRows::statementWithoutColumns()
{
    Query q("Data_Base");
    q.setSql(QStringLiteral("select from generate_series(1, 3)"));
    q.open();
    QCOMPARE(q.fieldCount(), 0);
    QCOMPARE(q.recordCount(), 3);
    q.last();
    QCOMPARE(q.recNo(), 3);
}

void TestOpeningRows::failureHalfWayLeavesTheDataSetAsItWas_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("outside a transaction") << false;
    QTest::newRow("inside a transaction (statement guard)") << true;
}

// The server sends thousands of rows before the division by zero: the dataset stays closed
// with the fields of its last opening, and the session (and its transaction) stays usable.
void TestOpeningRows::failureHalfWayLeavesTheDataSetAsItWas()
{
    QFETCH(bool, inTransaction);
    Database &db = m_db->database();
    if (inTransaction)
        db.startTransaction();
    Query q("Data_Base");
    q.setSql(QStringLiteral("select 1 as first_name, 'a' as second_name"));
    q.open();
    q.setSql(QStringLiteral("select g, 100 / (g - 20000) as x from generate_series(1, 30000) g"));
    try {
        q.open();
        QFAIL("a statement failing half-way must not open");
    } catch (const DbError &error) {
        QCOMPARE(error.sqlState(), QStringLiteral("22012"));
    }
    QVERIFY(!q.active());
    QCOMPARE(q.recordCount(), 0);
    QCOMPARE(q.fieldNames(), QStringList({QStringLiteral("first_name"), QStringLiteral("second_name")}));
    QCOMPARE(db.inTransaction(), inTransaction);
    q.setSql(QStringLiteral("select g from generate_series(1, 5) g"));
    q.open();
    QCOMPARE(q.recordCount(), 5);
    QCOMPARE(q.fieldNames(), QStringList({QStringLiteral("g")}));
    if (inTransaction)
        db.commit();
}

void TestOpeningRows::receiverGivingUpLeavesTheConnectionReady_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("outside a transaction") << false;
    QTest::newRow("inside a transaction (statement guard)") << true;
}

void TestOpeningRows::receiverGivingUpLeavesTheConnectionReady()
{
    QFETCH(bool, inTransaction);
    Database &db = m_db->database();
    if (inTransaction)
        db.startTransaction();
    GivingUp receiver(100);
    const QString text = QStringLiteral("select g from generate_series(1, 10000) g");
    try {
        db.executeRows(text, nullptr, text, receiver);
        QFAIL("the receiver's exception must come through");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QByteArray(error.what()), QByteArray("given up"));
    }
    QCOMPARE(receiver.rows(), 100);
    QCOMPARE(db.inTransaction(), inTransaction);
    QCOMPARE(db.execSql(QStringLiteral("select 1")), 1);
    if (inTransaction) {
        QCOMPARE(PQtransactionStatus(m_db->conn()), PQTRANS_INTRANS);
        db.commit();
    }
}

// Closing gives the blocks back; the next opening, of another statement, takes them and must
// show its own values only.
void TestOpeningRows::reopeningTakesBackFreedBlocks()
{
    Query q("Data_Base");
    q.setSql(QStringLiteral("select g, repeat('x', 50) t from generate_series(1, 20000) g"));
    q.open();
    q.close();
    const size_t kept = BlockPool::keptBlocks();
    QVERIFY(kept > 2);
    q.setSql(QStringLiteral("select g * 2 as h, 'y' || g as t from generate_series(1, 20000) g"));
    q.open();
    QVERIFY(BlockPool::keptBlocks() < kept);
    for (int row = 0; row < 20000; row += 101) {
        QCOMPARE(q.valueAt(row, 0).toLongLong(), qint64(row + 1) * 2);
        QCOMPARE(q.valueAt(row, 1).toString(), QStringLiteral("y%1").arg(row + 1));
    }
}

QTEST_GUILESS_MAIN(TestOpeningRows)
#include "tst_openingrows.moc"
