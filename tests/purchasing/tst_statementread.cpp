/*
 * Exercises StatementRead against a database opened by one shared DbFixture. The statement is a
 * generate_series whose row count and companion value come from bound parameters. Tests either
 * build StatementRead from SQL text and StatementValues, or wrap a Query that is already open.
 * They then read through found, firstRow, first, forEach, column and any. N counts up from 1
 * because the statement orders the series by N.
 */
#include <tests/platform/db/dbfixture.h>

#include <purchasing/records/statementread.h>

#include <platform/db/dberror.h>
#include <platform/db/query.h>

#include <QtTest>

using kovar::purchasing::StatementRead;
using kovar::purchasing::StatementValues;

// A statement read for its rows: no row reads as nothing (never as a null value), a walk sees
// every row in order, a test stops at the first row that passes, and a value for a parameter the
// statement lacks is refused.
class TestStatementRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstRowColumn_data();
    void firstRowColumn();
    void walksEveryRowInOrder();
    void firstRowAfterAWalkIsTheFirstAgain();
    void anyStopsAtTheFirstRowThatPasses_data();
    void anyStopsAtTheFirstRowThatPasses();
    void valueForAMissingParameterIsRefused();

private:
    kovar::test::DbFixture *m_db = nullptr;
};

namespace {

// The numbers from 1 to :LAST, with :VALUE beside each.
const QStringList seriesSql{QStringLiteral("SELECT N, CAST(:VALUE AS integer) V"),
                            QStringLiteral("  FROM generate_series(1, CAST(:LAST AS integer)) N"),
                            QStringLiteral(" ORDER BY N")};

// Builds the two named values seriesSql needs. value defaults to 7, which firstRowColumn expects
// back from column V.
StatementValues series(int last, const QVariant &value = 7)
{
    return {{QStringLiteral("LAST"), last}, {QStringLiteral("VALUE"), value}};
}

} // namespace

void TestStatementRead::initTestCase()
{
    // One fixture serves the whole class; it is created before the first test and deleted after
    // the last.
    m_db = new kovar::test::DbFixture;
}

void TestStatementRead::cleanupTestCase()
{
    delete m_db;
}

void TestStatementRead::firstRowColumn_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("nullValue");

    QTest::newRow("no row: nothing") << 0 << QVariant(7) << false << false;
    QTest::newRow("a row with a value") << 3 << QVariant(7) << true << false;
    // The value StatementRead::integer builds from a null QVariant is bound as VALUE, so V comes
    // back null while the row still exists.
    QTest::newRow("a row with a null value: a null, not nothing")
        << 1 << StatementRead::integer(QVariant()) << true << true;
}

void TestStatementRead::firstRowColumn()
{
    QFETCH(int, rows);
    QFETCH(QVariant, value);
    QFETCH(bool, found);
    QFETCH(bool, nullValue);

    StatementRead read(seriesSql, series(rows, value));
    QCOMPARE(read.found(), found);
    // found, a non-null firstRow and a present first() value must all agree for the same read.
    QCOMPARE(read.firstRow() != nullptr, found);
    const std::optional<QVariant> v = read.first(QStringLiteral("V"));
    QCOMPARE(v.has_value(), found);
    if (!found)
        return;
    QCOMPARE(v->isNull(), nullValue);
    if (!nullValue)
        QCOMPARE(v->toInt(), 7);
    // N of the first row is 1 whatever the row count, since the statement orders by N.
    QCOMPARE(read.first(QStringLiteral("N"))->toInt(), 1);
}

void TestStatementRead::walksEveryRowInOrder()
{
    StatementRead read(seriesSql, series(4));
    QList<int> walked;
    read.forEach([&](const kovar::db::Query &row) { walked << row.fieldValue(QStringLiteral("N")).toInt(); });
    QCOMPARE(walked, (QList<int>{1, 2, 3, 4}));
    // column gathers one column over the same rows in the same order. With no rows it is an empty
    // list.
    QCOMPARE(read.column(QStringLiteral("N")), (QList<QVariant>{1, 2, 3, 4}));
    QVERIFY(StatementRead(seriesSql, series(0)).column(QStringLiteral("N")).isEmpty());
}

void TestStatementRead::firstRowAfterAWalkIsTheFirstAgain()
{
    kovar::db::Query open(QStringLiteral("Data_Base"));
    open.setSql(seriesSql);
    StatementRead::bind(open, series(3));
    open.open();
    // The query is left on its last row before it is wrapped. The checks below show that
    // StatementRead reads from the first row, not the current one.
    open.last();
    StatementRead read(open);
    QCOMPARE(read.first(QStringLiteral("N"))->toInt(), 1);
    // A full walk by column must not leave firstRow pointing past the first row.
    read.column(QStringLiteral("N"));
    QCOMPARE(read.firstRow()->fieldValue(QStringLiteral("N")).toInt(), 1);
}

void TestStatementRead::anyStopsAtTheFirstRowThatPasses_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("passFrom");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("visited");

    // A row passes when N >= passFrom. With 5 rows and passFrom 3, rows 1 and 2 fail and row 3
    // passes, so 3 rows are visited. With passFrom 6 no row passes and all 5 are seen.
    QTest::newRow("no row: none passes") << 0 << 1 << false << 0;
    QTest::newRow("the first passes: one visited") << 5 << 1 << true << 1;
    QTest::newRow("the third passes: three visited") << 5 << 3 << true << 3;
    QTest::newRow("none passes: all visited") << 5 << 6 << false << 5;
}

void TestStatementRead::anyStopsAtTheFirstRowThatPasses()
{
    QFETCH(int, rows);
    QFETCH(int, passFrom);
    QFETCH(bool, expected);
    QFETCH(int, visited);

    int seen = 0;
    const bool passed = StatementRead(seriesSql, series(rows)).any([&](const kovar::db::Query &row) {
        ++seen;
        return row.fieldValue(QStringLiteral("N")).toInt() >= passFrom;
    });
    QCOMPARE(passed, expected);
    QCOMPARE(seen, visited);
}

void TestStatementRead::valueForAMissingParameterIsRefused()
{
    StatementValues values = series(1);
    // seriesSql has no parameter named LSAT, so the constructor must throw DbError rather than
    // ignore the value.
    values.append({QStringLiteral("LSAT"), 2});
    QVERIFY_THROWS_EXCEPTION(kovar::db::DbError, StatementRead(seriesSql, values));
}

QTEST_GUILESS_MAIN(TestStatementRead)
#include "tst_statementread.moc"
