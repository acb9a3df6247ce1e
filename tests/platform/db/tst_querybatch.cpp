/*
 * Checks QueryBatch against a live database supplied by DbFixture. Queries are added to a batch
 * and opened together by open(). Each query is then claimed with require(), which either leaves
 * its rows in place or raises the error its statement met. The fixture creates the items table
 * once, with ids 1 to 5. cleanup() rolls back any transaction and clears the statement observer,
 * so every test starts outside a transaction with no observer. The database's traffic counters are
 * reset just before open(), so the round-trip and statement counts cover only the batch.
 */
#include "dbfixture.h"

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/querybatch.h>

#include <QtTest>

#include <memory>
#include <vector>

using namespace kovar::db;

// Queries opened together in one round trip: every query gets the rows it would get alone, a
// failure surfaces only where the failing query is asked for, and the session's transaction
// stays usable.
class TestQueryBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void opensEveryQueryInOneRoundTrip_data();
    void opensEveryQueryInOneRoundTrip();
    void failureSurfacesWhereItsQueryIsAsked_data();
    void failureSurfacesWhereItsQueryIsAsked();
    void untypedNullParameterIsTypedAgain();
    void observerSeesEveryStatementOnce();
    void batchAfterAStreamedOpenGetsEveryRow();

private:
    // Builds a query on the Data_Base connection and binds value only when the SQL has an :id
    // parameter; the default invalid QVariant leaves that parameter null.
    std::unique_ptr<Query> query(const QString &sql, const QVariant &value = QVariant());
    // Created in initTestCase and deleted in cleanupTestCase, so every test shares one connection
    // and one items table.
    kovar::test::DbFixture *m_db = nullptr;
};

void TestQueryBatch::initTestCase()
{
    m_db = new kovar::test::DbFixture;
    m_db->exec("create table items (id integer primary key, name text)");
    // Five rows, ids 1 to 5, named 'item 1' to 'item 5'; every expected name and count below rests
    // on them.
    m_db->exec("insert into items select n, 'item ' || n from generate_series(1, 5) n");
}

void TestQueryBatch::cleanupTestCase()
{
    delete m_db;
}

void TestQueryBatch::cleanup()
{
    // Undoes any transaction a test started, including the id 10 row inserted by the failure test,
    // so the next test sees only the five seed rows and no open transaction.
    m_db->database().rollback();
    m_db->database().setStatementObserver({});
}

std::unique_ptr<Query> TestQueryBatch::query(const QString &sql, const QVariant &value)
{
    auto q = std::make_unique<Query>(QStringLiteral("Data_Base"));
    q->setSql(sql);
    if (Param *param = q->params().findParam(QStringLiteral("id")))
        param->setValue(value);
    return q;
}

void TestQueryBatch::opensEveryQueryInOneRoundTrip_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("outside a transaction") << false;
    QTest::newRow("inside a transaction (guarded by a savepoint)") << true;
}

void TestQueryBatch::opensEveryQueryInOneRoundTrip()
{
    QFETCH(bool, inTransaction);
    Database &db = m_db->database();
    if (inTransaction)
        db.startTransaction();
    auto one = query("select name from items where id = :id", 2);
    auto none = query("select name from items where id = :id", 99);
    auto all = query("select id from items order by id");
    QueryBatch batch;
    for (Query *q : {one.get(), none.get(), all.get()})
        batch.add(*q);
    // Reset after the adds, so only open() and the require calls are counted.
    db.resetTraffic();
    batch.open();
    // One round trip carrying three statements, one per added query.
    QCOMPARE(db.traffic().roundTrips, 1);
    QCOMPARE(db.traffic().statements, 3);
    for (Query *q : {one.get(), none.get(), all.get()})
        batch.require(*q);
    // require only hands over results already received, so the round-trip count stays at 1.
    QCOMPARE(db.traffic().roundTrips, 1);
    QCOMPARE(one->fieldByName("name")->asString(), QStringLiteral("item 2"));
    // No row has id 99, yet the query is still open, just empty.
    QVERIFY(none->active());
    QVERIFY(none->isEmpty());
    QCOMPARE(all->recordCount(), 5);
    // The batch neither ends a transaction it runs inside nor leaves one open when it starts
    // outside.
    QCOMPARE(db.inTransaction(), inTransaction);
}

// A dataset opened on its own reads its rows one at a time; the batch that follows must still
// get each of its results whole (libpq keeps the row-at-a-time mode for a following pipeline).
void TestQueryBatch::batchAfterAStreamedOpenGetsEveryRow()
{
    auto before = query("select id from items order by id");
    // Opened alone, this query reads its rows one at a time on the same connection the batch then
    // uses.
    before->open();
    QCOMPARE(before->recordCount(), 5);
    auto all = query("select id, name from items order by id");
    auto one = query("select name from items where id = :id", 3);
    QueryBatch batch;
    batch.add(*all);
    batch.add(*one);
    batch.open();
    batch.require(*all);
    batch.require(*one);
    QCOMPARE(all->recordCount(), 5);
    // The last row's name is checked as well as the count, showing the whole result arrived and
    // not only its first row.
    all->last();
    QCOMPARE(all->fieldByName("name")->asString(), QStringLiteral("item 5"));
    QCOMPARE(one->fieldByName("name")->asString(), QStringLiteral("item 3"));
}

void TestQueryBatch::failureSurfacesWhereItsQueryIsAsked_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("outside a transaction") << false;
    QTest::newRow("inside a transaction") << true;
}

void TestQueryBatch::failureSurfacesWhereItsQueryIsAsked()
{
    QFETCH(bool, inTransaction);
    Database &db = m_db->database();
    if (inTransaction) {
        db.startTransaction();
        // Row written before the failure; finding it afterwards shows the batch's error did not
        // abort the transaction.
        db.execSql("insert into items values (10, 'kept')");
    }
    auto before = query("select name from items where id = :id", 1);
    auto failing = query("select 1 / 0 as broken");
    auto after = query("select name from items where id = :id", 3);
    QueryBatch batch;
    for (Query *q : {before.get(), failing.get(), after.get()})
        batch.add(*q);
    batch.open(); // never throws for a statement's failure

    batch.require(*before);
    QCOMPARE(before->fieldByName("name")->asString(), QStringLiteral("item 1"));
    try {
        batch.require(*failing);
        QFAIL("the failing statement's error must surface when its query is asked for");
    } catch (const DbError &error) {
        // 22012 is the SQLSTATE for division by zero, raised by the select 1 / 0.
        QCOMPARE(error.sqlState(), QStringLiteral("22012"));
    }
    // A query whose statement failed is left closed.
    QVERIFY(!failing->active());
    // Stopped by the failure, the later query runs on its own when asked for.
    QVERIFY(!after->active());
    // Here require runs the stopped query by itself, so it still gets its row.
    batch.require(*after);
    QCOMPARE(after->fieldByName("name")->asString(), QStringLiteral("item 3"));

    if (inTransaction) {
        QVERIFY(db.inTransaction());
        QCOMPARE(m_db->scalar("select name from items where id = 10"), QStringLiteral("kept"));
    }
}

void TestQueryBatch::untypedNullParameterIsTypedAgain()
{
    auto known = query("select name from items where id = :id", 4);
    // Bound to an invalid QVariant, :id goes as a null with no type; the batch must still run this
    // statement beside a typed one and report the comparison as true.
    auto untyped = query("select :id is null as missing", QVariant());
    QueryBatch batch;
    batch.add(*known);
    batch.add(*untyped);
    batch.open();
    batch.require(*known);
    batch.require(*untyped);
    QCOMPARE(known->fieldByName("name")->asString(), QStringLiteral("item 4"));
    QVERIFY(untyped->fieldByName("missing")->asBoolean());
}

void TestQueryBatch::observerSeesEveryStatementOnce()
{
    Database &db = m_db->database();
    QStringList seen;
    // Records the text of each statement handed to the observer and ignores its parameters.
    db.setStatementObserver([&](const QByteArray &text, const Params *) { seen << QString::fromUtf8(text); });
    auto a = query("select name from items where id = :id", 1);
    auto b = query("select count(*) from items");
    QueryBatch batch;
    batch.add(*a);
    batch.add(*b);
    batch.open();
    Query single(QStringLiteral("Data_Base"));
    single.setSql("select 1");
    single.open();
    // Parameters appear as $1 in the recorded text. Each statement shows once, in the order it
    // ran, whether it was batched or opened alone.
    QCOMPARE(seen, (QStringList{"select name from items where id = $1", "select count(*) from items", "select 1"}));
}

QTEST_GUILESS_MAIN(TestQueryBatch)
#include "tst_querybatch.moc"
