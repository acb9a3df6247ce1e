/*
 * Tests Query as a navigable, editable dataset over a people table created in the shared
 * DbFixture. It covers case-insensitive field and parameter lookup, cursor movement, SQL lines
 * edited in place, NUL in parameters, before and after event hooks, insert, append, locate,
 * bookmarks, required fields, the edit buffer seen through valueAt, DataSource and disableControls
 * notifications, and connection loss. Most tests start from people(), which opens the four rows by
 * id with cached updates and an update object whose statements are only SQL comments. Every test
 * can thus edit freely while relying on the same four rows. Each such Query is held by a
 * unique_ptr and freed when its test ends.
 */
#include "dbfixture.h"

#include <tests/support/testdatabase.h>

#include <platform/db/database.h>
#include <platform/db/datasource.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>

#include <QSignalSpy>
#include <QtTest>

#include <libpq-fe.h>

using namespace kovar::db;

namespace {

// Thrown by event hooks to refuse an operation; its own type lets QVERIFY_THROWS_EXCEPTION tell it
// apart from DbError.
struct Refused : std::runtime_error
{
    Refused() : std::runtime_error("refused") {}
};

} // namespace

class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fieldsAreFoundWithoutRegardToCase();
    void navigation();
    void moveByStopsAtTheEnds_data();
    void moveByStopsAtTheEnds();
    void editedTextIsNoticed();
    void textHoldingNulIsRefusedNotCut();
    void beforeEventExceptionLeavesStateUnchanged_data();
    void beforeEventExceptionLeavesStateUnchanged();
    void eventOrder();
    void editOfEmptyDataSetInserts();
    void leavingAModifiedRecordPostsIt();
    void insertAndAppendPositions();
    void locate_data();
    void locate();
    void bookmarks();
    void readOnlyDataSetRefusesEdits();
    void requiredFieldStopsThePost();
    void valueAtShowsTheEditBuffer();
    void dataSourceForwardsAndCanBeSwitchedOff();
    void disableControlsDefersNotifications();
    void closingTheDatabaseClosesItsDataSets();
    void lostConnectionDuringQuery();

private:
    // Opens a new Query over people ordered by id; the caller owns it unless a parent is given.
    Query *people(QObject *parent = nullptr);

    kovar::test::DbFixture *m_db = nullptr;
    // Update object for people(), its modify, insert and delete texts set to comments in
    // initTestCase.
    UpdateSql m_memoryOnly;
};

void TestQuery::initTestCase()
{
    m_db = new kovar::test::DbFixture;
    // "Nome" is quoted so the column keeps its mixed case, which the case-insensitive lookups rely
    // on.
    m_db->exec("create table people (id integer primary key, \"Nome\" text, city text)");
    // Two rows share a city, and the last name is lower-case, which the locate rows depend on.
    m_db->exec("insert into people values (1, 'Ana', 'Recife'), (2, 'Bruno', 'Natal'), (3, 'Carla', 'Recife'),"
               " (4, 'davi', 'Belém')");
    // Each update statement is only a comment, line or block style.
    m_memoryOnly.modifySql() << "/* local */";
    m_memoryOnly.insertSql() << "-- local";
    m_memoryOnly.deleteSql() << "/* */";
}

void TestQuery::cleanupTestCase()
{
    delete m_db;
}

Query *TestQuery::people(QObject *parent)
{
    auto *q = new Query("data_base", parent);
    // Two lines of sql(), run as one statement.
    q->sql() << "select id, \"Nome\", city from people" << "order by id";
    // Posted changes are held in the dataset, as updatesPending and updateStatus show in later
    // tests.
    q->setCachedUpdates(true);
    q->setUpdateObject(&m_memoryOnly);
    q->open();
    return q;
}

void TestQuery::fieldsAreFoundWithoutRegardToCase()
{
    std::unique_ptr<Query> q(people());
    QCOMPARE(q->fieldCount(), 3);
    // The field keeps the server's spelling even when found by another case.
    QCOMPARE(q->fieldByName("NOME")->fieldName(), QStringLiteral("Nome"));
    QCOMPARE(q->fieldByName("Id")->index(), 0);
    // findField returns null on a miss, while fieldByName throws with the message checked below.
    QVERIFY(!q->findField("missing"));
    try {
        q->fieldByName("missing");
        QFAIL("unknown field must throw");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("Field 'missing' not found"));
    }
}

void TestQuery::navigation()
{
    std::unique_ptr<Query> q(people());
    // Right after open the cursor is on record 1 with bof set.
    QVERIFY(q->bof());
    QVERIFY(!q->eof());
    QCOMPARE(q->recNo(), 1);
    QCOMPARE(q->recordCount(), 4);
    QStringList names;
    for (q->first(); !q->eof(); q->next())
        names << q->fieldByName("nome")->asString();
    QCOMPARE(names, (QStringList{"Ana", "Bruno", "Carla", "davi"}));
    // next past the last record leaves recNo at 4 with eof set, not 5.
    QCOMPARE(q->recNo(), 4);
    q->prior();
    // prior from the eof state moves to record 3 and clears eof.
    QCOMPARE(q->recNo(), 3);
    QVERIFY(!q->eof());
    q->last();
    // last sets eof as well as moving to record 4.
    QVERIFY(q->eof());
    q->setRecNo(2);
    QCOMPARE(q->fieldByName("id")->asInteger(), 2);
    q->close();
    QVERIFY(!q->active());
    // A closed dataset reports no records.
    QCOMPARE(q->recordCount(), 0);
}

void TestQuery::moveByStopsAtTheEnds_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("eof");
    QTest::addColumn<bool>("bof");

    QTest::newRow("forward inside") << 1 << 2 << 2 << 3 << false << false;
    // From record 3 only one step forward is possible; moveBy returns the steps actually taken and
    // sets eof.
    QTest::newRow("forward past the end") << 3 << 5 << 1 << 4 << true << false;
    // From record 2 backwards, one step reaches record 1; the return is negative and bof is set.
    QTest::newRow("back past the start") << 2 << -5 << -1 << 1 << false << true;
    // Zero moves nothing and sets neither flag.
    QTest::newRow("zero") << 2 << 0 << 0 << 2 << false << false;
}

void TestQuery::moveByStopsAtTheEnds()
{
    QFETCH(int, from);
    QFETCH(int, distance);
    QFETCH(int, moved);
    QFETCH(int, recNo);
    QFETCH(bool, eof);
    QFETCH(bool, bof);

    std::unique_ptr<Query> q(people());
    q->setRecNo(from);
    QCOMPARE(q->moveBy(distance), moved);
    QCOMPARE(q->recNo(), recNo);
    QCOMPARE(q->eof(), eof);
    QCOMPARE(q->bof(), bof);
}

void TestQuery::editedTextIsNoticed()
{
    Query q("Data_Base");
    // Lines by index: 0 the select, 1 and 2 comments, 3 the order by; the edits below use these
    // indexes.
    q.sql() << "select id from people where city = :city" << "/* Clausula WHERE */" << "/* Clausula ORDER BY */"
            << "order by id";
    // Parameters match regardless of case: 'CITY' finds :city.
    q.paramByName("CITY").setAsString("Recife");
    q.open();
    QCOMPARE(q.recordCount(), 2);
    // A screen edits the lines in place and opens again: the new text runs, the value stays.
    q.sql()[3] = "order by id desc";
    // The inserted condition sits between the two comment lines and adds a second parameter.
    q.sql().insert(2, "and id > :minimo");
    q.paramByName("minimo").setAsInteger(0);
    // Editing the lines closed the query.
    QVERIFY(!q.active());
    q.open();
    QCOMPARE(q.recordCount(), 2);
    // Both rows of that city have id above 0, and the descending order puts id 3 first.
    QCOMPARE(q.field(0)->asInteger(), 3);
    QCOMPARE(q.paramByName("city").asString(), QStringLiteral("Recife"));
    q.sql().removeAt(2);
    q.open();
    // Removing the condition drops :minimo from the parameter list again, leaving one.
    QCOMPARE(q.params().count(), 1);
}

void TestQuery::textHoldingNulIsRefusedNotCut()
{
    // libpq ends a text value at its first NUL: "Recife\0x" would be looked up as "Recife".
    Query q("Data_Base");
    q.sql() << "select id from people where city = :city";
    q.paramByName("city").setAsString(QStringLiteral("Recife") + QChar(u'\0') + QStringLiteral("x"));
    try {
        q.open();
        QFAIL("a text holding NUL was sent");
    } catch (const DbError &error) {
        // The query fails with SQLSTATE 22021 instead of running with the value cut at the NUL.
        QCOMPARE(error.sqlState(), QStringLiteral("22021"));
    }
    QVERIFY(!q.active());
    // Bytes travel in binary form, NUL included.
    Query bytes("Data_Base");
    bytes.sql() << "select length(:b) n";
    bytes.paramByName("b").setAsBytes(QByteArray("a\0b", 3));
    bytes.open();
    // length of a bytea counts bytes, so 3 shows the NUL arrived.
    QCOMPARE(bytes.field(0)->asInteger(), 3);
}

void TestQuery::beforeEventExceptionLeavesStateUnchanged_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("beforeOpen") << "open";
    QTest::newRow("beforeEdit") << "edit";
    QTest::newRow("beforeInsert") << "insert";
    // onNewRecord fires inside append, so refusing it must undo the whole append.
    QTest::newRow("onNewRecord") << "newrecord";
    QTest::newRow("beforePost") << "post";
    QTest::newRow("beforeCancel") << "cancel";
    QTest::newRow("beforeDelete") << "delete";
    QTest::newRow("beforeClose") << "close";
    // Scrolling is tried through next.
    QTest::newRow("beforeScroll") << "scroll";
}

void TestQuery::beforeEventExceptionLeavesStateUnchanged()
{
    QFETCH(QString, operation);
    std::unique_ptr<Query> q(people());
    // Record 2 is current so any change of position shows in recNo.
    q->setRecNo(2);
    auto refuse = [](Query &) { throw Refused(); };
    DataSetEvents &ev = q->events();
    std::function<void()> run;
    if (operation == "open") {
        // open can only be refused on a closed dataset.
        q->close();
        ev.beforeOpen = refuse;
        run = [&] { q->open(); };
    } else if (operation == "edit") {
        ev.beforeEdit = refuse;
        run = [&] { q->edit(); };
    } else if (operation == "insert") {
        ev.beforeInsert = refuse;
        run = [&] { q->insert(); };
    } else if (operation == "newrecord") {
        ev.onNewRecord = refuse;
        run = [&] { q->append(); };
    } else if (operation == "post") {
        // The edit is made before the hook is set, so only post is refused.
        q->edit();
        q->fieldByName("city")->setAsString("Olinda");
        ev.beforePost = refuse;
        run = [&] { q->post(); };
    } else if (operation == "cancel") {
        q->edit();
        q->fieldByName("city")->setAsString("Olinda");
        ev.beforeCancel = refuse;
        run = [&] { q->cancel(); };
    } else if (operation == "delete") {
        ev.beforeDelete = refuse;
        run = [&] { q->deleteRecord(); };
    } else if (operation == "close") {
        ev.beforeClose = refuse;
        run = [&] { q->close(); };
    } else if (operation == "scroll") {
        ev.beforeScroll = refuse;
        run = [&] { q->next(); };
    }
    const DataSetState state = q->state();
    const int count = q->recordCount();
    const int recNo = q->recNo();
    // Only an active dataset has a city field to read; the open case starts closed.
    const QString city = q->active() ? q->fieldByName("city")->asString() : QString();
    QVERIFY_THROWS_EXCEPTION(Refused, run());
    QCOMPARE(q->state(), state);
    QCOMPARE(q->recordCount(), count);
    QCOMPARE(q->recNo(), recNo);
    if (q->active())
        QCOMPARE(q->fieldByName("city")->asString(), city);
    // No refused operation may leave a cached change behind.
    QVERIFY(!q->updatesPending());
}

void TestQuery::eventOrder()
{
    std::unique_ptr<Query> q(people());
    QStringList log;
    DataSetEvents &ev = q->events();
    ev.beforeInsert = [&](Query &) { log << "beforeInsert"; };
    // onNewRecord can fill defaults; beforePost then sees the id 99 it set.
    ev.onNewRecord = [&](Query &d) { log << "onNewRecord"; d.fieldByName("id")->setAsInteger(99); };
    ev.afterInsert = [&](Query &) { log << "afterInsert"; };
    ev.beforePost = [&](Query &d) { log << "beforePost:" + d.fieldByName("id")->asString(); };
    ev.afterPost = [&](Query &) { log << "afterPost"; };
    ev.afterScroll = [&](Query &) { log << "afterScroll"; };
    q->insert();
    QCOMPARE(q->state(), DataSetState::Insert);
    // Values set by onNewRecord do not mark the record modified.
    QVERIFY(!q->modified());
    q->fieldByName("nome")->setAsString("Eva");
    q->post();
    // afterScroll comes between afterInsert and beforePost because inserting moves to a new
    // record.
    QCOMPARE(log, (QStringList{"beforeInsert", "onNewRecord", "afterInsert", "afterScroll", "beforePost:99", "afterPost"}));
    // With cached updates the posted row is marked Inserted.
    QCOMPARE(q->updateStatus(), UpdateStatus::Inserted);
}

void TestQuery::editOfEmptyDataSetInserts()
{
    Query q("Data_Base");
    q.sql() << "select id, \"Nome\" from people where 1 = 0";
    q.setCachedUpdates(true);
    q.open();
    QVERIFY(q.isEmpty());
    // An empty dataset has recNo 0.
    QCOMPARE(q.recNo(), 0);
    // edit on an empty dataset becomes an insert and adds a record, which cancel removes again.
    q.edit();
    QCOMPARE(q.state(), DataSetState::Insert);
    QCOMPARE(q.recordCount(), 1);
    q.cancel();
    QVERIFY(q.isEmpty());
    QCOMPARE(q.state(), DataSetState::Browse);
}

void TestQuery::leavingAModifiedRecordPostsIt()
{
    std::unique_ptr<Query> q(people());
    q->edit();
    q->fieldByName("city")->setAsString("Olinda");
    // Moving off a modified record posts it and returns to Browse.
    q->next();
    QCOMPARE(q->state(), DataSetState::Browse);
    q->first();
    QCOMPARE(q->fieldByName("city")->asString(), QStringLiteral("Olinda"));
    // oldValue keeps the value as fetched, since the change is only cached.
    QCOMPARE(q->fieldByName("city")->oldValue().toString(), QStringLiteral("Recife"));
    // An insert left untouched is dropped, not posted.
    q->insert();
    q->last();
    // Still four records: the edit changed a row in place and the untouched insert added none.
    QCOMPARE(q->recordCount(), 4);
}

void TestQuery::insertAndAppendPositions()
{
    std::unique_ptr<Query> q(people());
    q->setRecNo(2);
    // insert puts the new record before the current one, taking its recNo 2.
    q->insert();
    QCOMPARE(q->recNo(), 2);
    q->fieldByName("id")->setAsInteger(10);
    q->post();
    // append adds after the last record whatever the current position.
    q->append();
    q->fieldByName("id")->setAsInteger(11);
    q->post();
    QList<qint64> ids;
    for (q->first(); !q->eof(); q->next())
        ids << q->fieldByName("id")->asInteger();
    // Id 10 lands before the old record 2, and 11 at the end.
    QCOMPARE(ids, (QList<qint64>{1, 10, 2, 3, 4, 11}));
}

void TestQuery::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("recNo");

    QTest::newRow("integer key") << "id" << QVariant(3) << 0 << 3;
    // A text value is converted to the field's type before comparing.
    QTest::newRow("integer key as text") << "ID" << QVariant("4") << 0 << 4;
    // Field names are separated by ';', with values in a list of the same order.
    QTest::newRow("two fields") << "city;Nome" << QVariant(QVariantList{"Recife", "Carla"}) << 0 << 3;
    // Comparison is case-sensitive unless asked otherwise.
    QTest::newRow("case differs: no match") << "nome" << QVariant("DAVI") << 0 << 0;
    QTest::newRow("case-insensitive") << "nome" << QVariant("DAVI") << int(LocateOption::CaseInsensitive) << 4;
    // PartialKey matches the start of the field's text.
    QTest::newRow("partial key") << "nome" << QVariant("Br") << int(LocateOption::PartialKey) << 2;
    QTest::newRow("not found") << "id" << QVariant(42) << 0 << 0;
}

void TestQuery::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, recNo);

    std::unique_ptr<Query> q(people());
    q->setRecNo(2);
    const bool found = q->locate(fields, values, LocateOptions(options));
    QCOMPARE(found, recNo != 0);
    // A failed locate leaves the cursor on record 2.
    QCOMPARE(q->recNo(), found ? recNo : 2);
}

void TestQuery::bookmarks()
{
    std::unique_ptr<Query> q(people());
    q->setRecNo(3);
    const Bookmark mark = q->bookmark();
    q->first();
    q->insert();
    q->fieldByName("id")->setAsInteger(20);
    q->post();
    // The bookmark still finds its record after an insert shifted positions.
    QVERIFY(q->gotoBookmark(mark));
    QCOMPARE(q->fieldByName("Nome")->asString(), QStringLiteral("Carla"));
    q->deleteRecord();
    // Deleting the marked record invalidates the bookmark, and gotoBookmark then returns false
    // instead of moving.
    QVERIFY(!q->bookmarkValid(mark));
    QVERIFY(!q->gotoBookmark(mark));
}

void TestQuery::readOnlyDataSetRefusesEdits()
{
    Query q("Data_Base");
    q.sql() << "select id from people";
    q.open();
    // Opened without cached updates or an update object, this dataset refuses edit and stays in
    // Browse.
    QVERIFY_THROWS_EXCEPTION(DbError, q.edit());
    QCOMPARE(q.state(), DataSetState::Browse);
    // Setting a field value is refused too, not only edit().
    QVERIFY_THROWS_EXCEPTION(DbError, q.field(0)->setAsInteger(5));
}

void TestQuery::requiredFieldStopsThePost()
{
    std::unique_ptr<Query> q(people());
    q->fieldByName("city")->setRequired(true);
    q->edit();
    q->fieldByName("city")->clear();
    // Post with the required field empty throws, keeping Edit state and caching nothing.
    QVERIFY_THROWS_EXCEPTION(DbError, q->post());
    QCOMPARE(q->state(), DataSetState::Edit);
    QVERIFY(!q->updatesPending());
    // Settings of a field survive a re-open of the same statement.
    q->cancel();
    q->close();
    q->open();
    QVERIFY(q->fieldByName("city")->isRequired());
}

void TestQuery::valueAtShowsTheEditBuffer()
{
    std::unique_ptr<Query> q(people());
    q->setRecNo(2);
    q->edit();
    q->fieldByName("city")->setAsString("Caruaru");
    // valueAt shows the unposted edit buffer for the current row and stored values for the others.
    QCOMPARE(q->valueAt(1, 2).toString(), QStringLiteral("Caruaru"));
    QCOMPARE(q->valueAt(0, 2).toString(), QStringLiteral("Recife"));
    q->cancel();
    // After cancel the stored value shows again.
    QCOMPARE(q->valueAt(1, 2).toString(), QStringLiteral("Natal"));
    QVERIFY(!q->isNullAt(1, 2));
}

void TestQuery::dataSourceForwardsAndCanBeSwitchedOff()
{
    std::unique_ptr<Query> q(people());
    // DataSource passes the dataset's notifications on as its own signals.
    DataSource source(q.get());
    QSignalSpy scrolled(&source, &DataSource::recordChanged);
    QSignalSpy data(&source, &DataSource::dataChanged);
    QSignalSpy state(&source, &DataSource::stateChanged);
    q->next();
    QCOMPARE(scrolled.count(), 1);
    q->edit();
    QCOMPARE(state.count(), 1);
    q->fieldByName("city")->setAsString("x");
    QCOMPARE(data.count(), 2); // the whole record on edit, then the field
    QCOMPARE(data.last().at(0).value<Field *>(), q->fieldByName("city"));
    // While disabled nothing is passed on, so cancel's state change is not counted.
    source.setEnabled(false);
    q->cancel();
    q->next();
    QCOMPARE(state.count(), 1);
    source.setEnabled(true);
    // Re-enabling sends one recordChanged for the move made while disabled.
    QCOMPARE(scrolled.count(), 2);
}

void TestQuery::disableControlsDefersNotifications()
{
    std::unique_ptr<Query> q(people());
    QSignalSpy scrolled(q.get(), &Query::scrolled);
    QSignalSpy reset(q.get(), &Query::dataSetChanged);
    // Calls nest: controls stay disabled until enableControls has been called as many times.
    q->disableControls();
    q->disableControls();
    for (q->first(); !q->eof(); q->next()) {
    }
    q->enableControls();
    // One enable of two leaves controls disabled, so nothing is sent yet.
    QCOMPARE(scrolled.count(), 0);
    q->enableControls();
    QCOMPARE(scrolled.count(), 1);
    // The last enable sends one scrolled and one dataSetChanged for all moves made meanwhile.
    QCOMPARE(reset.count(), 1);
}

void TestQuery::closingTheDatabaseClosesItsDataSets()
{
    std::unique_ptr<Query> q(people());
    // An open query registers with its database.
    QVERIFY(m_db->database().dataSets().contains(q.get()));
    // closeDataSets closes the registered queries but keeps the connection.
    m_db->database().closeDataSets();
    QVERIFY(!q->active());
    QVERIFY(m_db->database().connected());
}

void TestQuery::lostConnectionDuringQuery()
{
    kovar::test::DbFixture own;
    Database &db = own.database();
    db.setAliasName("lost_base");
    const QString pid = own.scalar("select pg_backend_pid()");
    kovar::test::exec(m_db->conn(), "select pg_terminate_backend(" + pid + ")");
    // The query finds the second database by its alias in another case.
    Query q("LOST_BASE");
    q.sql() << "select 1";
    try {
        q.open();
        QFAIL("a query on a lost connection must fail");
    } catch (const DbError &e) {
        QVERIFY2(e.connectionLost(), qPrintable(e.sqlState() + " " + e.message()));
        // The error carries the statement text.
        QCOMPARE(e.statement(), QStringLiteral("select 1"));
    }
    QVERIFY(!q.active());
}

// Runs every test slot with a QCoreApplication instead of a GUI application.
QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
