/*
 * Tests SqlStatement::parse, which turns SQL with :name parameters into server text with $n
 * placeholders plus a list of parameter names. It also tests name lookup in Params and
 * quoteIdentifier. Each parse row gives an input, the expected server text and the names in
 * first-seen order. A name repeated in any letter case maps to the same $n and is listed once,
 * under its first spelling. Colons inside literals, quoted identifiers, comments, dollar-quoted
 * bodies, casts and := are left untouched.
 */
#include <platform/db/dberror.h>
#include <platform/db/params.h>
#include <platform/db/sqlstatement.h>

#include <QtTest>

using kovar::db::DbError;
using kovar::db::Params;
using kovar::db::SqlStatement;

class TestSqlStatement : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void emptyStatements_data();
    void emptyStatements();
    void paramsByNameIgnoreCase();
    void unknownParamThrows();
    void quoteIdentifierDoublesQuotes();
};

void TestSqlStatement::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("no parameters") << "select 1" << "select 1" << QStringList();
    QTest::newRow("one parameter")
        << "select * from t where a = :a" << "select * from t where a = $1" << QStringList{"a"};
    QTest::newRow("repeated name, any case, one value")
        << "where x = :CODIGO_MATERIAL or y = :codigo_material or z = :Codigo_Material"
        << "where x = $1 or y = $1 or z = $1" << QStringList{"CODIGO_MATERIAL"};
    QTest::newRow("first-seen order")
        << "values (:b, :a, :b, :c)" << "values ($1, $2, $1, $3)" << QStringList{"b", "a", "c"};
    QTest::newRow("numeric name")
        << "SELECT x FROM t WHERE k = :1" << "SELECT x FROM t WHERE k = $1" << QStringList{"1"};
    QTest::newRow("colon inside string")
        << "select ':a', 'it''s :b' from t where c = :c" << "select ':a', 'it''s :b' from t where c = $1"
        << QStringList{"c"};
    QTest::newRow("escape string with backslash quote")
        << "select E'\\' :x', :y" << "select E'\\' :x', $1" << QStringList{"y"};
    QTest::newRow("quoted identifier with colon")
        << "select 1 \"a:b\", \"say \"\":q\"\"\" from t where d = :d"
        << "select 1 \"a:b\", \"say \"\":q\"\"\" from t where d = $1" << QStringList{"d"};
    QTest::newRow("line comment")
        << "select 1 -- :not_a_param\nfrom t where e = :e" << "select 1 -- :not_a_param\nfrom t where e = $1"
        << QStringList{"e"};
    QTest::newRow("block comment, nested")
        << "/*PRG# 2076 :x /* :y */ :z */ select :w" << "/*PRG# 2076 :x /* :y */ :z */ select $1"
        << QStringList{"w"};
    QTest::newRow("cast is no parameter")
        << "select :v::numeric, now()::date" << "select $1::numeric, now()::date" << QStringList{"v"};
    QTest::newRow("assignment is no parameter")
        << "do $$ begin x := 1; end $$" << "do $$ begin x := 1; end $$" << QStringList();
    QTest::newRow("dollar-quoted body")
        << "select $f$ :inside $f$, :outside" << "select $f$ :inside $f$, $1" << QStringList{"outside"};
    QTest::newRow("lone colon")
        << "select a[1 : 2], ': ' || :t" << "select a[1 : 2], ': ' || $1" << QStringList{"t"};
    QTest::newRow("old values of update objects")
        << "update t set a = :A where a = :OLD_A and b = :old_b" << "update t set a = $1 where a = $2 and b = $3"
        << QStringList{"A", "OLD_A", "old_b"};
    QTest::newRow("accented names")
        << "select :situação, :situacao" << "select $1, $2" << QStringList{"situação", "situacao"};
    QTest::newRow("unterminated string keeps the rest")
        << "select ':a" << "select ':a" << QStringList();
}

void TestSqlStatement::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, server);
    QFETCH(QStringList, names);

    const SqlStatement statement = SqlStatement::parse(text);
    QCOMPARE(statement.serverText(), server);
    QCOMPARE(statement.paramNames(), names);
}

void TestSqlStatement::emptyStatements_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");

    QTest::newRow("nothing") << "" << true;
    QTest::newRow("blanks") << "  \n\t " << true;
    // Text made only of blanks and comments counts as empty; a string literal, even an empty one,
    // does not.
    QTest::newRow("block comment") << "/* inserido para permitir alterar */" << true;
    QTest::newRow("empty block comment") << "/* */" << true;
    QTest::newRow("line comment") << "-- local" << true;
    QTest::newRow("comments on lines") << "/* a */\n-- b\n" << true;
    QTest::newRow("statement after comment") << "/* a */ delete from t" << false;
    QTest::newRow("string only") << "''" << false;
}

void TestSqlStatement::emptyStatements()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    QCOMPARE(SqlStatement::parse(text).isEmpty(), empty);
}

void TestSqlStatement::paramsByNameIgnoreCase()
{
    // Params is built from the parsed names in order, so index 0 is Empresa and index 1 is
    // data_inicial; lookups by name ignore case.
    Params params(SqlStatement::parse("select :Empresa, :data_inicial").paramNames());
    params.paramByName("EMPRESA").setAsInteger(7);
    params.paramByName("DATA_INICIAL").setAsDate(QDate(2024, 1, 31));
    QCOMPARE(params[0].asInteger(), 7);
    QCOMPARE(params[1].asDate(), QDate(2024, 1, 31));
    QVERIFY(params.findParam("empresa"));
    // findParam returns null for an unknown name, whereas paramByName throws, as the next test
    // shows.
    QVERIFY(!params.findParam("empresa2"));
}

void TestSqlStatement::unknownParamThrows()
{
    Params params(QStringList{"a"});
    try {
        params.paramByName("b");
        QFAIL("an unknown parameter must throw");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), QStringLiteral("Parameter 'b' not found"));
    }
}

void TestSqlStatement::quoteIdentifierDoublesQuotes()
{
    QCOMPARE(kovar::db::quoteIdentifier("Código"), QStringLiteral("\"Código\""));
    // An embedded double quote is doubled and the whole name is wrapped in quotes.
    QCOMPARE(kovar::db::quoteIdentifier("a\"b"), QStringLiteral("\"a\"\"b\""));
}

QTEST_GUILESS_MAIN(TestSqlStatement)
#include "tst_sqlstatement.moc"
