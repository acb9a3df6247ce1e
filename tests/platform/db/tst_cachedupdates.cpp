/*
 * Tests cached updates on kovar::db::Query: edits, appends and deletes stay in memory until
 * applyUpdates runs the update object's insert, modify and delete SQL, and commitUpdates then
 * makes the current values the old ones. init recreates the items table with three rows before
 * every test; items() opens it sorted by id with cached updates and the UpdateSql built in
 * initTestCase, and table() reads the rows straight from the server. The tests cover conflicts
 * shown by statements that change no row, all-or-nothing applies, retrying a failed save, joining
 * a transaction already open on the shared connection, and posting straight to the server with
 * cached updates off.
 */
#include "dbfixture.h"

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/transactionguard.h>
#include <platform/db/updatesql.h>

#include <tests/support/testdatabase.h>

#include <QtTest>

using namespace kovar::db;

// Cached updates written through update objects keyed by the old values, as the screens save.
class TestCachedUpdates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void applyWritesInsertsModifiesAndDeletes();
    void commitMakesCurrentValuesTheOldOnes();
    void cancelRestoresTheRowsAsRead();
    void conflictsRaiseAndApplyNothing_data();
    void conflictsRaiseAndApplyNothing();
    void insertWhoseConditionFailsRaises();
    void failedSaveCanBeRetried();
    void commentOnlyUpdateObjectsKeepRowsInMemory();
    void callersTransactionIsJoinedAndCommitted();
    void applyInsideATransactionKeepsItUsableOnFailure();
    void withoutCachedUpdatesPostWritesAtOnce();
    void insertedThenDeletedNeverReachesTheServer();

private:
    std::unique_ptr<Query> items();
    QString table() const;

    // Created once in initTestCase and shared by every test; init only resets its table.
    kovar::test::DbFixture *m_db = nullptr;
    UpdateSql m_update;
};

void TestCachedUpdates::initTestCase()
{
    m_db = new kovar::test::DbFixture;
    // The parameters are written in mixed case (:ID, :due, :id) and all bind, so parameter names
    // are matched without regard to case.
    m_update.insertSql() << "insert into items (id, name, price, due)" << "values (:ID, :NAME, :PRICE, :due)";
    // Optimistic: the row must still hold what was read, or someone else changed it.
    m_update.modifySql() << "/*PRG# 1*/ update items set id = :id, name = :name, price = :price, due = :due"
                         << "where id = :OLD_ID and name is not distinct from :old_name";
    // Deletes are keyed by the old id only, so a row that another user changed but did not delete
    // is still deleted.
    m_update.deleteSql() << "delete from items where id = :OLD_ID";
}

void TestCachedUpdates::init()
{
    m_db->exec("drop table if exists items");
    m_db->exec("create table items (id integer primary key, name text, price numeric(12,2), due date)");
    // Row 2 has a null due date; prices are numeric(12,2), so they read back with two decimals.
    m_db->exec("insert into items values (1, 'bolt', 1.10, '2024-01-01'), (2, 'nut', 0.35, null),"
               " (3, 'gear', 120.00, '2024-06-30')");
}

std::unique_ptr<Query> TestCachedUpdates::items()
{
    auto q = std::make_unique<Query>("Data_Base");
    q->sql() << "select id, name, price, due from items order by id";
    q->setCachedUpdates(true);
    q->setUpdateObject(&m_update);
    q->open();
    return q;
}

QString TestCachedUpdates::table() const
{
    // Renders the table as "id:name:price" with "-" for nulls, for example "1:bolt:1.10 2:nut:0.35
    // 3:gear:120.00".
    return m_db->scalar("select string_agg(id || ':' || coalesce(name, '-') || ':' || coalesce(price::text, '-'), ' '"
                        " order by id) from items");
}

void TestCachedUpdates::applyWritesInsertsModifiesAndDeletes()
{
    auto q = items();
    q->locate("id", 2);
    q->edit();
    q->fieldByName("price")->setAsFloat(0.4);
    q->post();
    q->locate("id", 3);
    q->deleteRecord();
    q->append();
    q->fieldByName("id")->setAsInteger(4);
    q->fieldByName("name")->setAsString("washer");
    // A decimal comma is accepted: "0,05" is stored as 0.05.
    q->fieldByName("price")->setAsString("0,05");
    q->post();
    QVERIFY(q->updatesPending());
    // Nothing reaches the server before applyUpdates.
    QCOMPARE(table(), QStringLiteral("1:bolt:1.10 2:nut:0.35 3:gear:120.00"));
    q->applyUpdates();
    QCOMPARE(table(), QStringLiteral("1:bolt:1.10 2:nut:0.40 4:washer:0.05"));
    // Applying leaves the changes pending until commitUpdates.
    QVERIFY(q->updatesPending());
    q->commitUpdates();
    QVERIFY(!q->updatesPending());
    // Applying with no transaction of the caller's open leaves none open afterwards.
    QVERIFY(!m_db->database().inTransaction());
}

void TestCachedUpdates::commitMakesCurrentValuesTheOldOnes()
{
    auto q = items();
    q->edit();
    q->fieldByName("name")->setAsString("screw");
    q->post();
    // Until commitUpdates the old value is the one read, which the modify statement uses to find
    // the row.
    QCOMPARE(q->fieldByName("name")->oldValue().toString(), QStringLiteral("bolt"));
    q->applyUpdates();
    q->commitUpdates();
    QCOMPARE(q->fieldByName("name")->oldValue().toString(), QStringLiteral("screw"));
    // A second change is keyed by the new old value and finds the row.
    q->edit();
    q->fieldByName("name")->setAsString("rivet");
    q->post();
    q->applyUpdates();
    q->commitUpdates();
    QCOMPARE(m_db->scalar("select name from items where id = 1"), QStringLiteral("rivet"));
}

void TestCachedUpdates::cancelRestoresTheRowsAsRead()
{
    auto q = items();
    q->edit();
    q->fieldByName("name")->setAsString("changed");
    q->post();
    q->locate("id", 2);
    q->deleteRecord();
    q->append();
    q->fieldByName("id")->setAsInteger(9);
    q->post();
    // One row deleted and one appended: still three records.
    QCOMPARE(q->recordCount(), 3);
    q->cancelUpdates();
    QVERIFY(!q->updatesPending());
    QStringList rows;
    for (q->first(); !q->eof(); q->next())
        rows << q->fieldByName("id")->asString() + ":" + q->fieldByName("name")->asString();
    // cancelUpdates undoes the edit, brings back the deleted row and drops the appended one.
    QCOMPARE(rows, (QStringList{"1:bolt", "2:nut", "3:gear"}));
}

void TestCachedUpdates::conflictsRaiseAndApplyNothing_data()
{
    QTest::addColumn<QString>("otherUser");
    QTest::addColumn<bool>("deleteHere");
    QTest::newRow("modify of a row changed by another user")
        << "update items set name = 'their bolt' where id = 1" << false;
    QTest::newRow("modify of a row deleted by another user") << "delete from items where id = 1" << false;
    QTest::newRow("delete of a row deleted by another user") << "delete from items where id = 1" << true;
}

void TestCachedUpdates::conflictsRaiseAndApplyNothing()
{
    QFETCH(QString, otherUser);
    QFETCH(bool, deleteHere);

    auto q = items();
    // An insert is pending ahead of the conflicting change, so the test can see that the apply
    // undoes it as well.
    q->append();
    q->fieldByName("id")->setAsInteger(5);
    q->post();
    q->first();
    if (deleteHere) {
        q->deleteRecord();
    } else {
        q->edit();
        q->fieldByName("price")->setAsFloat(2);
        q->post();
    }
    // The other session runs in autocommit, so its change is committed before the apply runs.
    kovar::test::exec(m_db->otherSession(), otherUser);
    const QString before = table();
    try {
        q->applyUpdates();
        QFAIL("the change of another user must not be overwritten silently");
    } catch (const DbError &e) {
        // Each conflict, whether a modify or a delete that finds no row, raises the same message,
        // and the error names the statement that found no row.
        QCOMPARE(e.message(), DbError::RecordChangedMessage);
        QVERIFY(e.message().contains("Record changed or deleted by another user"));
        QVERIFY(e.statement().contains(deleteHere ? "delete from items" : "update items"));
    }
    // All or nothing: the insert applied before the conflict is undone too.
    QCOMPARE(table(), before);
    // The failed apply leaves no transaction open and keeps every change pending so the save can
    // be retried.
    QVERIFY(!m_db->database().inTransaction());
    QVERIFY(q->updatesPending());
}

// An insert that depends on another row (an item joins its kit only while the kit is still there)
// writes nothing once that row is gone: the change is reported, never lost as if it were saved.
void TestCachedUpdates::insertWhoseConditionFailsRaises()
{
    UpdateSql conditional;
    // "for share" locks the kit row while the insert runs; if the kit row is gone, the insert
    // selects nothing and writes no row, and that is reported like any other conflict.
    conditional.insertSql() << "insert into items (id, name) select :id, :name"
                            << "where exists (select 1 from items kit where kit.id = 3 for share)";
    auto q = items();
    q->setUpdateObject(&conditional);
    q->append();
    q->fieldByName("id")->setAsInteger(7);
    q->fieldByName("name")->setAsString("spring");
    q->post();
    m_db->exec("delete from items where id = 3");
    const QString before = table();
    try {
        q->applyUpdates();
        QFAIL("an insert that wrote nothing must not pass for saved");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), DbError::RecordChangedMessage);
        QCOMPARE(e.sqlState(), DbError::RecordChangedState);
    }
    QCOMPARE(table(), before);
    QVERIFY(q->updatesPending());

    // With the row back the same save writes the item.
    m_db->exec("insert into items values (3, 'gear', 120.00, null)");
    q->applyUpdates();
    q->commitUpdates();
    QCOMPARE(m_db->scalar("select name from items where id = 7"), QStringLiteral("spring"));
}

void TestCachedUpdates::failedSaveCanBeRetried()
{
    auto q = items();
    q->append();
    // Id 1 is already in the table, so the insert fails with a duplicate key.
    q->fieldByName("id")->setAsInteger(1); // duplicate key
    q->post();
    Database &db = q->database();
    {
        // Leaving the scope without commit rolls the guard's transaction back, which is what makes
        // the retry below possible.
        TransactionGuard guard(db);
        QVERIFY_THROWS_EXCEPTION(DbError, q->applyUpdates());
    }
    QVERIFY(!db.inTransaction());
    q->edit();
    q->fieldByName("id")->setAsInteger(7);
    q->post();
    {
        TransactionGuard guard(db);
        q->applyUpdates();
        guard.commit();
    }
    q->commitUpdates();
    // Three rows as read plus the retried one with id 7.
    QCOMPARE(m_db->scalar("select count(*) from items"), QStringLiteral("4"));
}

void TestCachedUpdates::commentOnlyUpdateObjectsKeepRowsInMemory()
{
    UpdateSql local;
    local.modifySql() << "/* inserido para permitir alterar */";
    local.insertSql() << "/* inserido para permitir inserir */";
    local.deleteSql() << "-- inserido para permitir excluir";
    Query q("Data_Base");
    // "where 1 = 0" returns no rows but gives the query its two fields to fill.
    q.sql() << "select rpad(' ',2) conector, rpad(' ',30) campo" << "where 1 = 0";
    q.setCachedUpdates(true);
    q.setUpdateObject(&local);
    q.open();
    q.append();
    q.fieldByName("campo")->setAsString("NOME");
    q.post();
    q.append();
    q.fieldByName("campo")->setAsString("CIDADE");
    q.post();
    q.first();
    q.deleteRecord();
    q.applyUpdates();
    q.commitUpdates();
    QCOMPARE(q.recordCount(), 1);
    // Field names are looked up without regard to case: "CAMPO" finds "campo".
    QCOMPARE(q.fieldByName("CAMPO")->asString(), QStringLiteral("CIDADE"));
}

void TestCachedUpdates::callersTransactionIsJoinedAndCommitted()
{
    auto q = items();
    Database &db = q->database();
    // The host began a transaction of its own on the shared connection.
    m_db->exec("begin");
    m_db->exec("insert into items values (8, 'host row', 1, null)");
    // inTransaction sees the transaction the host began on the shared connection.
    QVERIFY(db.inTransaction());
    q->edit();
    q->fieldByName("name")->setAsString("joined");
    q->post();
    {
        TransactionGuard guard(db);
        // The guard joins the host's transaction instead of starting its own, and its commit
        // commits the host's row too.
        QVERIFY(guard.joined());
        q->applyUpdates();
        guard.commit();
    }
    q->commitUpdates();
    QVERIFY(!db.inTransaction());
    // Another session sees both the host's row and ours: the joined transaction was committed.
    QCOMPARE(kovar::test::scalar(m_db->otherSession(), "select string_agg(name, ',' order by id) from items where id in (1, 8)"),
             QStringLiteral("joined,host row"));
}

void TestCachedUpdates::applyInsideATransactionKeepsItUsableOnFailure()
{
    auto q = items();
    Database &db = q->database();
    db.startTransaction();
    db.execSql("insert into items values (10, 'before', 1, null)");
    q->append();
    q->fieldByName("id")->setAsInteger(11);
    q->post();
    q->append();
    q->fieldByName("id")->setAsInteger(2); // duplicate: the whole apply fails
    q->post();
    // The failed apply undoes only its own insert of id 11; the caller's transaction stays usable,
    // so rows 10 and 12 are both committed.
    QVERIFY_THROWS_EXCEPTION(DbError, q->applyUpdates());
    db.execSql("insert into items values (12, 'after', 1, null)");
    db.commit();
    QCOMPARE(m_db->scalar("select string_agg(id::text, ',' order by id) from items where id >= 10"), QStringLiteral("10,12"));
}

void TestCachedUpdates::withoutCachedUpdatesPostWritesAtOnce()
{
    auto q = items();
    q->setCachedUpdates(false);
    q->edit();
    q->fieldByName("name")->setAsString("direct");
    q->post();
    // With cached updates off, post writes at once and leaves nothing pending.
    QVERIFY(!q->updatesPending());
    QCOMPARE(m_db->scalar("select name from items where id = 1"), QStringLiteral("direct"));
    // A conflicting post keeps the record in edit with the user's values.
    q->next();
    // Row 2 is now gone on the server, so the next post finds no row to update.
    kovar::test::exec(m_db->otherSession(), "delete from items where id = 2");
    q->edit();
    q->fieldByName("name")->setAsString("lost");
    QVERIFY_THROWS_EXCEPTION(DbError, q->post());
    QCOMPARE(q->state(), DataSetState::Edit);
    QCOMPARE(q->fieldByName("name")->asString(), QStringLiteral("lost"));
    q->cancel();
    q->first();
    // With cached updates off, a delete also reaches the server at once.
    q->deleteRecord();
    QCOMPARE(m_db->scalar("select count(*) from items where id = 1"), QStringLiteral("0"));
}

void TestCachedUpdates::insertedThenDeletedNeverReachesTheServer()
{
    auto q = items();
    q->append();
    q->fieldByName("id")->setAsInteger(1); // would fail if it were sent
    q->post();
    q->deleteRecord();
    // A row that was appended and then deleted before any apply leaves nothing pending, so no
    // statement for it is ever sent.
    QVERIFY(!q->updatesPending());
    q->applyUpdates();
    QCOMPARE(table(), QStringLiteral("1:bolt:1.10 2:nut:0.35 3:gear:120.00"));
}

QTEST_GUILESS_MAIN(TestCachedUpdates)
#include "tst_cachedupdates.moc"
