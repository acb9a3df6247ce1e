/*
 * Tests the Database class against a live PostgreSQL server through libpq. It covers alias and
 * parameter lookup, adopting a foreign PGconn versus opening an owned one, the after-connect hook,
 * password-free connection strings, transactions with TransactionGuard, and detecting and
 * recovering from a lost session. One DbFixture is made in initTestCase and deleted in
 * cleanupTestCase; it holds the shared connection and the notes table. Tests that write to notes
 * empty it again so the next one can check exact ids. Tests needing their own session or Database
 * build one locally so the shared one stays undisturbed.
 */
#include "dbfixture.h"

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/transactionguard.h>

#include <tests/support/testdatabase.h>

#include <QtTest>

#include <libpq-fe.h>

using namespace kovar::db;

// Each private slot is one QtTest function; a slot ending in _data supplies rows that QFETCH reads
// in the slot of the same name without the suffix.
class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aliasLookupIgnoresCase_data();
    void aliasLookupIgnoresCase();
    void parameterListLookups_data();
    void parameterListLookups();
    void adoptingIsNoConnectAndNeverCloses();
    void openingRunsTheAfterConnectHookOnce();
    void failingAfterConnectHookFailsTheConnect();
    void connectionStringNeverCarriesAPassword();
    void transactions();
    void commitOfAFailedTransactionIsReported();
    void guardRollsBackUnlessCommitted();
    void failedStatementDoesNotPoisonTheTransaction();
    void lostConnectionIsReported();
    void lostConnectionWaitsForReconnect();
    void serverConnectionStringLosesItsPassword_data();
    void serverConnectionStringLosesItsPassword();

private:
    // Created with new in initTestCase and deleted in cleanupTestCase, so it lives for the whole
    // run.
    kovar::test::DbFixture *m_db = nullptr;
};

void TestDatabase::initTestCase()
{
    m_db = new kovar::test::DbFixture;
    // The notes table lives for the whole run; the tests that insert into it delete their rows
    // afterwards, and lostConnectionIsReported expects it empty.
    m_db->exec("create table notes (id integer primary key, text text)");
}

void TestDatabase::cleanupTestCase()
{
    delete m_db;
}

void TestDatabase::aliasLookupIgnoresCase_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("found");
    QTest::newRow("as declared") << "Data_Base" << true;
    QTest::newRow("lower case") << "data_base" << true;
    QTest::newRow("mixed") << "Data_base" << true;
    // A longer name beginning with the alias must not match, so whole names are compared, not
    // prefixes.
    QTest::newRow("other name") << "Data_Base2" << false;
    // An empty alias matches no database.
    QTest::newRow("empty") << "" << false;
}

void TestDatabase::aliasLookupIgnoresCase()
{
    QFETCH(QString, alias);
    QFETCH(bool, found);
    // A miss shows as findByAlias not returning the fixture's database; for the same alias byAlias
    // must throw DbError instead.
    QCOMPARE(Database::findByAlias(alias) == &m_db->database(), found);
    if (!found)
        QVERIFY_THROWS_EXCEPTION(DbError, Database::byAlias(alias));
}

void TestDatabase::parameterListLookups_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("exact") << "LANGUAGE" << "3";
    // The list holds this name twice in different case; the first entry, 5, wins over the later 7.
    QTest::newRow("any case, first of two") << "default company" << "5";
    QTest::newRow("empty value") << "PASSWORD" << "";
    // Only the first '=' splits name from value, so the rest of the entry, '=' signs included, is
    // the value.
    QTest::newRow("value holding '='") << "SERVER NAME" << "host=/tmp dbname=x";
    // A name absent from the list returns the second argument of paramValue.
    QTest::newRow("missing gives the fallback") << "MAX ROWS" << "fallback";
}

void TestDatabase::parameterListLookups()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    Database db("lookups");
    db.setParams({"LANGUAGE=3", "DEFAULT COMPANY=5", "Default Company=7", "PASSWORD=", "SERVER NAME=host=/tmp dbname=x"});
    QCOMPARE(db.paramValue(name, "fallback"), value);
    // setParamValue finds the first matching entry regardless of case and replaces its value
    // instead of appending, so DEFAULT COMPANY reads 9 and the list keeps five entries.
    db.setParamValue("default COMPANY", "9");
    QCOMPARE(db.paramValue("DEFAULT COMPANY"), QStringLiteral("9"));
    QCOMPARE(db.params().size(), 5);
}

void TestDatabase::adoptingIsNoConnectAndNeverCloses()
{
    // A raw libpq connection made outside Database; the test keeps it and finishes it at the end.
    PGconn *conn = kovar::test::TestDatabase::instance().connect(QStringLiteral("kovar_dba"));
    int hookRuns = 0;
    {
        Database db("adopter");
        // Adopting a handle is not a connect, so this counter must stay at 0.
        db.setAfterConnect([&](Database &) { ++hookRuns; });
        db.adoptHandle(conn);
        QVERIFY(db.connected());
        QVERIFY(!db.ownsHandle());
        // The query resolves its database by alias regardless of case: 'ADOPTER' finds the
        // database named 'adopter'.
        Query q("ADOPTER");
        q.sql() << "select 1 as one";
        q.open();
        // close closes the database's open queries and lets go of the handle without finishing it,
        // since the handle is not owned.
        db.close();
        QVERIFY(!q.active());
        QVERIFY(!db.connected());
        // Adopt again, then detachHandle returns the same pointer and leaves the Database without
        // it, so its destructor cannot touch the connection.
        db.adoptHandle(conn);
        QCOMPARE(db.detachHandle(), conn);
    }
    QCOMPARE(hookRuns, 0);
    // The connection survives close and destruction and still runs statements.
    QCOMPARE(PQstatus(conn), CONNECTION_OK);
    QCOMPARE(kovar::test::scalar(conn, "select 2"), QStringLiteral("2"));
    PQfinish(conn);
}

void TestDatabase::openingRunsTheAfterConnectHookOnce()
{
    Database db("own");
    // SERVER NAME carries a whole libpq conninfo string here.
    db.setParams({"SERVER NAME=" + kovar::test::TestDatabase::instance().adminConninfo()});
    QStringList seen;
    // The hook receives the database being opened and can already run queries on it by alias
    // before open returns.
    db.setAfterConnect([&](Database &sender) {
        Query q("own");
        q.sql() << "select set_config('kovar.company', :empresa, false) as c";
        // With no DEFAULT COMPANY parameter the fallback 1 is bound; set_config with false as its
        // third argument keeps the setting for the session, not just a transaction.
        q.paramByName("empresa").setAsFloat(sender.paramValue("DEFAULT COMPANY", "1").toDouble());
        q.open();
        seen << q.field(0)->asString();
    });
    db.open();
    // A second open on a connected database neither reconnects nor reruns the hook, so seen holds
    // one entry.
    db.open();
    QVERIFY(db.ownsHandle());
    QCOMPARE(seen, QStringList{"1"});
    Query q("OWN");
    q.sql() << "select current_setting('kovar.company') as c";
    q.open();
    // A later query sees the hook's setting, so the hook ran on this same session.
    QCOMPARE(q.field(0)->asString(), QStringLiteral("1"));
    db.close();
    QVERIFY(!db.connected());
}

void TestDatabase::failingAfterConnectHookFailsTheConnect()
{
    Database db("own_failing");
    db.setParams({"SERVER NAME=" + kovar::test::TestDatabase::instance().adminConninfo()});
    // The hook's statement fails with undefined_function, SQLSTATE 42883.
    db.setAfterConnect([](Database &sender) { sender.execSql("select no_such_function()"); });
    try {
        db.open();
        QFAIL("the connect must fail with the hook's error");
    } catch (const DbError &e) {
        // open rethrows the hook's own error.
        QCOMPARE(e.sqlState(), QStringLiteral("42883"));
    }
    // A failed hook leaves the database disconnected.
    QVERIFY(!db.connected());
}

void TestDatabase::connectionStringNeverCarriesAPassword()
{
    Database db("with_password");
    // The password is given as a parameter but must not appear in the conninfo text.
    db.setParams({"SERVER NAME=dbserver", "USER NAME=joao", "PASSWORD=secret", "DATABASE NAME=kovar"});
    // SERVER NAME becomes host, USER NAME becomes user and DATABASE NAME becomes dbname.
    const QString info = db.connectionString();
    QVERIFY(!info.contains("secret"));
    QVERIFY(info.contains("host=dbserver"));
    QVERIFY(info.contains("user=joao"));
    QVERIFY(info.contains("dbname=kovar"));
}

void TestDatabase::transactions()
{
    Database &db = m_db->database();
    QVERIFY(!db.inTransaction());
    db.startTransaction();
    QVERIFY(db.inTransaction());
    // A second startTransaction while one is open throws DbError instead of nesting.
    QVERIFY_THROWS_EXCEPTION(DbError, db.startTransaction());
    db.execSql("insert into notes values (1, 'rolled back')");
    db.rollback();
    QVERIFY(!db.inTransaction());
    db.startTransaction();
    db.execSql("insert into notes values (2, 'kept')");
    db.commit();
    // Only id 2 is left, so the rolled-back insert of id 1 left nothing.
    QCOMPARE(m_db->scalar("select string_agg(id::text, ',') from notes"), QStringLiteral("2"));
    m_db->exec("delete from notes");
}

void TestDatabase::commitOfAFailedTransactionIsReported()
{
    Database &db = m_db->database();
    // The host ran a failing statement of its own, outside our statement guard.
    m_db->exec("begin");
    // Division by zero puts the server-side transaction into the aborted state; the statement goes
    // straight through libpq, so Database sees nothing of the failure.
    PQclear(PQexec(m_db->conn(), "select 1/0"));
    try {
        // The server ends an aborted transaction with a rollback even when asked to commit; commit
        // must turn that into a DbError with SQLSTATE 25P02.
        db.commit();
        QFAIL("a commit that the server turned into a rollback must not look like success");
    } catch (const DbError &e) {
        QCOMPARE(e.sqlState(), QStringLiteral("25P02"));
    }
    // After the failed commit the database reports no open transaction.
    QVERIFY(!db.inTransaction());
}

void TestDatabase::guardRollsBackUnlessCommitted()
{
    Database &db = m_db->database();
    {
        // No transaction is open for the guard to join, so it starts its own and joined() is
        // false.
        TransactionGuard guard(db);
        QVERIFY(!guard.joined());
        db.execSql("insert into notes values (3, 'gone')");
    }
    // Leaving the block without commit rolled back, so id 3 is gone and no transaction remains.
    QVERIFY(!db.inTransaction());
    {
        TransactionGuard guard(db);
        db.execSql("insert into notes values (4, 'kept')");
        // Committing before the guard's destructor runs keeps id 4.
        guard.commit();
    }
    QCOMPARE(m_db->scalar("select string_agg(id::text, ',') from notes"), QStringLiteral("4"));
    m_db->exec("delete from notes");
}

void TestDatabase::failedStatementDoesNotPoisonTheTransaction()
{
    Database &db = m_db->database();
    db.startTransaction();
    db.execSql("insert into notes values (5, 'first')");
    // A second statement on the same database through its alias, bound to the id already inserted,
    // 5.
    Query dup("Data_Base");
    dup.sql() << "insert into notes values (:id, :text)";
    dup.paramByName("id").setAsInteger(5);
    try {
        dup.execSql();
        QFAIL("duplicate key must fail");
    } catch (const DbError &e) {
        // unique_violation, SQLSTATE 23505; the error carries the statement as written, with its
        // :name placeholders.
        QCOMPARE(e.sqlState(), QStringLiteral("23505"));
        QCOMPARE(e.statement(), QStringLiteral("insert into notes values (:id, :text)"));
    }
    // The failed statement did not end the surrounding transaction.
    QVERIFY(db.inTransaction());
    // A parameter whose type the server cannot infer is retried typed, inside the guard too.
    Query untyped("Data_Base");
    // :never_set is never given a value, so it is bound as null.
    untyped.sql() << "select :never_set is null as empty";
    untyped.open();
    QVERIFY(untyped.field(0)->asBoolean());
    dup.paramByName("id").setAsInteger(6);
    // The same Query reused with id 6 inserts one row; execSql returns the number of affected
    // rows.
    QCOMPARE(dup.execSql(), 1);
    db.commit();
    // Both rows commit, so the earlier failure did no harm to the transaction.
    QCOMPARE(m_db->scalar("select string_agg(id::text, ',' order by id) from notes"), QStringLiteral("5,6"));
    m_db->exec("delete from notes");
}

void TestDatabase::lostConnectionIsReported()
{
    // A second fixture gives a session of its own that the shared connection can kill with
    // pg_terminate_backend.
    kovar::test::DbFixture own;
    own.database().setAliasName("doomed");
    own.database().startTransaction();
    kovar::test::exec(m_db->conn(), "select pg_terminate_backend(" + own.scalar("select pg_backend_pid()") + ")");
    try {
        own.database().execSql("insert into notes values (7, 'never')");
        QFAIL("must fail");
    } catch (const DbError &e) {
        // connectionLost tells a dropped session apart from an ordinary SQL error; the SQLSTATE
        // and message are printed when it does not.
        QVERIFY2(e.connectionLost(), qPrintable(e.sqlState() + ": " + e.message()));
    }
    // Commit on the dead session throws as well.
    QVERIFY_THROWS_EXCEPTION(DbError, own.database().commit());
    // The insert never reached the table, as counted through the shared session.
    QCOMPARE(m_db->scalar("select count(*) from notes"), QStringLiteral("0"));
}

// Nothing runs on a new session by itself (the rest of a unit of work would run in autocommit);
// reconnect() resets the same handle and prepares the new session with the after-connect hook.
void TestDatabase::lostConnectionWaitsForReconnect()
{
    // A raw connection adopted below, so reconnect must reset a handle the Database does not own.
    PGconn *conn = kovar::test::TestDatabase::instance().connect(QStringLiteral("kovar_dba"));
    {
        Database db("lost");
        int hookRuns = 0;
        db.setAfterConnect([&](Database &sender) {
            ++hookRuns;
            sender.execSql("select set_config('kovar.prepared', 'yes', false)");
        });
        db.adoptHandle(conn);
        QVERIFY(!db.connectionLost());
        kovar::test::exec(m_db->conn(), "select pg_terminate_backend(" + kovar::test::scalar(conn, "select pg_backend_pid()") + ")");
        // The first statement after termination fails and marks the database as lost.
        QVERIFY_THROWS_EXCEPTION(DbError, db.execSql("select 1"));
        QVERIFY(db.connectionLost());
        // Losing the session also clears the transaction state.
        QVERIFY(!db.inTransaction());
        QVERIFY_THROWS_EXCEPTION(DbError, db.execSql("select 1"));
        QCOMPARE(hookRuns, 0);

        db.reconnect();
        QCOMPARE(hookRuns, 1);
        QVERIFY(!db.connectionLost());
        // Same pointer and still not owned, so the PQfinish at the end stays the only call that
        // ends the connection.
        QCOMPARE(db.handle(), conn);
        QVERIFY(!db.ownsHandle());
        Query q("lost");
        q.sql() << "select current_setting('kovar.prepared') as p";
        q.open();
        // The setting on the new session comes from the hook run by reconnect.
        QCOMPARE(q.field(0)->asString(), QStringLiteral("yes"));
        // Detached before the Database leaves scope.
        db.detachHandle();
    }
    PQfinish(conn);
}

void TestDatabase::serverConnectionStringLosesItsPassword_data()
{
    QTest::addColumn<QString>("server");
    // Made up here, so that no password stands written in the sources.
    const QString made = QStringLiteral("s3cr3t-x");
    // Keyword form: the password key sits between other keys, which must survive its removal.
    QTest::newRow("keywords") << QStringLiteral("host=dbserver dbname=kovar password=") + made + QStringLiteral(" user=joao");
    // URI form: user and password come before '@', yet the result must hold host, dbname and user
    // as keywords.
    QTest::newRow("URI") << QStringLiteral("postgresql://joao:") + made + QStringLiteral("@dbserver/kovar");
}

void TestDatabase::serverConnectionStringLosesItsPassword()
{
    QFETCH(QString, server);
    Database db("with_password_in_server");
    db.setParams({"SERVER NAME=" + server});
    const QString info = db.connectionString();
    // Only a prefix of the made-up password is searched, so any leftover of it fails the check;
    // info is printed on failure.
    QVERIFY2(!info.contains("s3cr3t"), qPrintable(info));
    QVERIFY(info.contains("host=dbserver"));
    QVERIFY(info.contains("dbname=kovar"));
    QVERIFY(info.contains("user=joao"));
}

// Runs every test slot with a QCoreApplication instead of a GUI application.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
