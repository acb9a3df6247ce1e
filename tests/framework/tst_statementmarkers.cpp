/*
 * Checks the statement-marker helpers on plain string lists, with no database or widgets.
 * sortedForList and sortedForDetail take a statement as lines and are expected to append a WHERE
 * marker, an ORDER BY marker and a quoted sort line when the markers are missing, or otherwise to
 * replace only what follows the last ORDER BY marker. quotedField wraps a name in double quotes
 * and doubles any quote inside it. Each data function builds rows of input lines with the exact
 * expected lines, and its test function compares one call's result with them.
 */
#include <framework/statementmarkers.h>

#include <QTest>

using kovar::framework::StatementMarkers;

namespace {
// QCOMPARE checks whole lists, so every marker line the helpers write must match these texts
// exactly, spacing and case included.
const QString Where = QStringLiteral("/* Clausula WHERE */");
const QString OrderBy = QStringLiteral("/* Clausula ORDER BY */");
} // namespace

class tst_StatementMarkers : public QObject
{
    Q_OBJECT

private slots:
    void listSort_data();
    void listSort();
    void listSortTwiceLeavesOneSortLine();
    void detailSort_data();
    void detailSort();
    void quotedField_data();
    void quotedField();
};

void tst_StatementMarkers::listSort_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QStringList>("expected");

    const QStringList base{QStringLiteral("select * from t"), QStringLiteral("where 1 = 1")};

    // With no markers present, both markers and the sort line go after the last line; an empty
    // direction leaves no trailing blank after the quoted field.
    QTest::newRow("no markers: both markers and the sort appended")
        << base << QStringLiteral("nome") << QString()
        << (base + QStringList{Where, OrderBy, QStringLiteral("ORDER BY \"nome\"")});
    QTest::newRow("direction follows after a blank")
        << base << QStringLiteral("nome") << QStringLiteral("DESC")
        << (base + QStringList{Where, OrderBy, QStringLiteral("ORDER BY \"nome\" DESC")});
    // Only the lines after the ORDER BY marker are replaced, so the condition between the two
    // markers survives while the old "x" sort becomes "y".
    QTest::newRow("condition after the WHERE marker is kept, old sort replaced")
        << QStringList{QStringLiteral("select * from t"), Where, QStringLiteral("and a = :a"), OrderBy,
                       QStringLiteral("ORDER BY \"x\" ASC")}
        << QStringLiteral("y") << QStringLiteral("ASC")
        << QStringList{QStringLiteral("select * from t"), Where, QStringLiteral("and a = :a"), OrderBy,
                       QStringLiteral("ORDER BY \"y\" ASC")};
    // The WHERE marker counts as present even at the end of a longer line, so only the ORDER BY
    // marker and the sort line are appended.
    QTest::newRow("WHERE marker found inside a longer line is not added again")
        << QStringList{QStringLiteral("select * from t where 1=1 ") + Where}
        << QStringLiteral("c") << QString()
        << QStringList{QStringLiteral("select * from t where 1=1 ") + Where, OrderBy, QStringLiteral("ORDER BY \"c\"")};
    // The ORDER BY marker inside the subquery stays; everything after the last marker, including
    // the trailing comment line, is dropped, turning 8 input lines into 7.
    QTest::newRow("last of two ORDER BY markers is the one cut")
        << QStringList{QStringLiteral("select * from ("), QStringLiteral("select 1 c"), OrderBy,
                       QStringLiteral(") t"), Where, OrderBy, QStringLiteral("ORDER BY \"c\""),
                       QStringLiteral("-- trailing")}
        << QStringLiteral("d") << QStringLiteral("DESC")
        << QStringList{QStringLiteral("select * from ("), QStringLiteral("select 1 c"), OrderBy,
                       QStringLiteral(") t"), Where, OrderBy, QStringLiteral("ORDER BY \"d\" DESC")};
    // A marker at index 0 is not taken as the sort marker, so both markers are appended and the
    // result holds two copies of the ORDER BY marker.
    QTest::newRow("marker on the first line is not taken as the sort marker")
        << QStringList{OrderBy, QStringLiteral("select * from t")}
        << QStringLiteral("c") << QString()
        << QStringList{OrderBy, QStringLiteral("select * from t"), Where, OrderBy, QStringLiteral("ORDER BY \"c\"")};
}

void tst_StatementMarkers::listSort()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, field);
    QFETCH(QString, direction);
    QFETCH(QStringList, expected);
    QCOMPARE(StatementMarkers::sortedForList(lines, field, direction), expected);
}

// Feeds one call's output into a second call, which must reuse the markers the first one added
// rather than add them again.
void tst_StatementMarkers::listSortTwiceLeavesOneSortLine()
{
    const QStringList base{QStringLiteral("select a, b from t")};
    const QStringList once = StatementMarkers::sortedForList(base, QStringLiteral("a"), QStringLiteral("ASC"));
    const QStringList twice = StatementMarkers::sortedForList(once, QStringLiteral("b"), QStringLiteral("DESC"));
    // Filtering on the quoted prefix counts only sort lines the helper wrote.
    QCOMPARE(twice.filter(QStringLiteral("ORDER BY \"")).size(), 1);
    QCOMPARE(twice.count(Where), 1);
    QCOMPARE(twice.count(OrderBy), 1);
    QCOMPARE(twice.last(), QStringLiteral("ORDER BY \"b\" DESC"));
}

void tst_StatementMarkers::detailSort_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    const QString sort = QStringLiteral("ORDER BY \"campo\"");
    // sortedForDetail takes no direction, so its sort line never carries ASC or DESC.
    QTest::newRow("first click adds WHERE marker, ORDER BY marker and the sort")
        << QStringList{QStringLiteral("select * from t")}
        << QStringList{QStringLiteral("select * from t"), Where, OrderBy, sort};
    QTest::newRow("second click replaces only the sort")
        << QStringList{QStringLiteral("select * from t"), Where, QStringLiteral("and x = 1"), OrderBy,
                       QStringLiteral("ORDER BY \"outro\"")}
        << QStringList{QStringLiteral("select * from t"), Where, QStringLiteral("and x = 1"), OrderBy, sort};
    // Unlike sortedForList, the detail helper accepts a marker on the first line and replaces the
    // line after it.
    QTest::newRow("marker on the first line counts")
        << QStringList{OrderBy, QStringLiteral("ORDER BY \"x\"")}
        << QStringList{OrderBy, sort};
}

void tst_StatementMarkers::detailSort()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(StatementMarkers::sortedForDetail(lines, QStringLiteral("campo")), expected);
}

void tst_StatementMarkers::quotedField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("nome") << QStringLiteral("\"nome\"");
    QTest::newRow("accented alias kept") << QStringLiteral("Código") << QStringLiteral("\"Código\"");
    QTest::newRow("inner quote doubled") << QStringLiteral("a\"b") << QStringLiteral("\"a\"\"b\"");
    // The quote is doubled, so the semicolon and comment stay inside one quoted identifier.
    QTest::newRow("quote cannot end the identifier early")
        << QStringLiteral("x\"; drop table t; --") << QStringLiteral("\"x\"\"; drop table t; --\"");
}

void tst_StatementMarkers::quotedField()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(StatementMarkers::quotedField(field), expected);
}

// No QApplication is created, since the helpers work on strings only.
QTEST_APPLESS_MAIN(tst_StatementMarkers)
#include "tst_statementmarkers.moc"
