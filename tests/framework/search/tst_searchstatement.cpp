/*
 * Tests the text building behind the search dialog. SearchStatement wraps a query as SELECT * FROM
 * ( … ) T, with marker comments for WHERE and ORDER BY, and swaps the lines after each marker. It
 * also quotes identifiers and toggles a sort clause in raw statement text. WordSearch turns an
 * operator and a word into a predicate and a condition line. Each case compares the produced lines
 * or strings with the exact expected text.
 */
#include <framework/search/searchstatement.h>
#include <framework/search/wordsearch.h>

#include <QTest>

using kovar::framework::SearchStatement;
using kovar::framework::WordSearch;

class tst_SearchStatement : public QObject
{
    Q_OBJECT

private slots:
    void wrapped_data();
    void wrapped();
    void successiveConditionsLeaveOne();
    void conditionKeepsSort();
    void sortKeepsCondition();
    void quoted_data();
    void quoted();
    void predicado_data();
    void predicado();
    void condition_data();
    void condition();
    void toggledSort_data();
    void toggledSort();
    void toggledSortAlternates();
};

void tst_SearchStatement::wrapped_data()
{
    QTest::addColumn<QString>("orderField");
    QTest::addColumn<QStringList>("expected");
    // The marker comments are always present, even with no condition or sort, so later calls can
    // find where those lines go.
    const QStringList base{"SELECT * FROM (", "select 1 as \"Código\"", ") T", "/* Clausula WHERE */",
                           "/* Clausula ORDER BY */"};
    QTest::newRow("no order field") << QString() << base;
    // A blank order field adds no ORDER BY line. A real one is trimmed and then quoted.
    QTest::newRow("blank order field") << QStringLiteral("   ") << base;
    QTest::newRow("order field trimmed and quoted")
        << QStringLiteral(" Código ") << base + QStringList{"ORDER BY \"Código\""};
}

void tst_SearchStatement::wrapped()
{
    QFETCH(QString, orderField);
    QFETCH(QStringList, expected);
    QCOMPARE(SearchStatement::wrapped(QStringLiteral("select 1 as \"Código\""), orderField), expected);
}

void tst_SearchStatement::successiveConditionsLeaveOne()
{
    // Each withCondition replaces the lines after the WHERE marker, so only the second condition
    // remains.
    QStringList lines = SearchStatement::wrapped(QStringLiteral("select 1"));
    lines = SearchStatement::withCondition(lines, {QStringLiteral("WHERE first")});
    lines = SearchStatement::withCondition(lines, {QStringLiteral("WHERE second")});
    const QStringList expected{"SELECT * FROM (", "select 1", ") T", "/* Clausula WHERE */", "WHERE second",
                               "/* Clausula ORDER BY */"};
    QCOMPARE(lines, expected);
}

void tst_SearchStatement::conditionKeepsSort()
{
    QStringList lines = SearchStatement::wrapped(QStringLiteral("select 1"), QStringLiteral("Nome"));
    // withSort replaces the order given to wrapped, and the later withCondition leaves that sort
    // line untouched.
    lines = SearchStatement::withSort(lines, QStringLiteral("Código"));
    lines = SearchStatement::withCondition(lines, {QStringLiteral("WHERE x")});
    const QStringList expected{"SELECT * FROM (", "select 1", ") T", "/* Clausula WHERE */", "WHERE x",
                               "/* Clausula ORDER BY */", "ORDER BY \"Código\""};
    QCOMPARE(lines, expected);
}

void tst_SearchStatement::sortKeepsCondition()
{
    QStringList lines = SearchStatement::wrapped(QStringLiteral("select 1"));
    lines = SearchStatement::withCondition(lines, {QStringLiteral("WHERE x")});
    // Two sorts in a row leave only the last one, and the condition between the markers stays.
    lines = SearchStatement::withSort(lines, QStringLiteral("A"));
    lines = SearchStatement::withSort(lines, QStringLiteral("B"));
    const QStringList expected{"SELECT * FROM (", "select 1", ") T", "/* Clausula WHERE */", "WHERE x",
                               "/* Clausula ORDER BY */", "ORDER BY \"B\""};
    QCOMPARE(lines, expected);
}

void tst_SearchStatement::quoted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Código" << "\"Código\"";
    // Inner double quotes are doubled, so a name cannot end its identifier early. A trailing
    // statement stays inside the quotes.
    QTest::newRow("inner quote doubled") << "a\"b" << "\"a\"\"b\"";
    QTest::newRow("attempt to close the identifier") << "x\"; drop table t; --" << "\"x\"\"; drop table t; --\"";
}

void tst_SearchStatement::quoted()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(SearchStatement::quoted(name), expected);
}

void tst_SearchStatement::predicado_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bound");
    // The three LIKE operators trim the word and place percent signs as their names say.
    // Comparison operators keep their own symbol and bind the trimmed word.
    QTest::newRow("contendo") << "Contendo" << " abc " << "LIKE :PALAVRA_PESQUISA" << "%abc%";
    QTest::newRow("iniciado") << "Iniciado" << "abc" << "LIKE :PALAVRA_PESQUISA" << "abc%";
    QTest::newRow("finalizado") << "Finalizado" << "abc" << "LIKE :PALAVRA_PESQUISA" << "%abc";
    QTest::newRow("equal") << "=" << " 10 " << "= :PALAVRA_PESQUISA" << "10";
    QTest::newRow("less or equal") << "<=" << "10" << "<= :PALAVRA_PESQUISA" << "10";
    QTest::newRow("different") << "<>" << "10" << "<> :PALAVRA_PESQUISA" << "10";
    // Percent, underscore and backslash are each escaped with a backslash so they match only
    // themselves: the word 50%_a\b binds %50\%\_a\\b%.
    QTest::newRow("wildcards searched literally") << "Contendo" << "50%_a\\b" << "LIKE :PALAVRA_PESQUISA"
                                                  << "%50\\%\\_a\\\\b%";
    // An apostrophe is left in the bound value as it is, since the value never enters the text.
    QTest::newRow("quote stays in the value") << "Iniciado" << "d'água" << "LIKE :PALAVRA_PESQUISA"
                                              << "d'água%";
    // An operator outside the list falls back to = and never appears in the predicate text.
    QTest::newRow("unknown operator never reaches the text") << "; drop table x" << "1"
                                                             << "= :PALAVRA_PESQUISA" << "1";
}

void tst_SearchStatement::predicado()
{
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QString, bound);
    const WordSearch::Predicate predicate = WordSearch::Predicado(op, value);
    QCOMPARE(predicate.text, text);
    QCOMPARE(predicate.value, bound);
}

void tst_SearchStatement::condition_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("expected");
    // Upper and Lower wrap both sides in the case function: the column cast to text, and the
    // parameter.
    QTest::newRow("upper like")
        << int(WordSearch::CaseMode::Upper) << "Contendo"
        << "WHERE Upper(CAST(\"Descrição\" AS text)) LIKE Upper(:PALAVRA_PESQUISA)";
    QTest::newRow("lower equal")
        << int(WordSearch::CaseMode::Lower) << "="
        << "WHERE Lower(CAST(\"Descrição\" AS text)) = Lower(:PALAVRA_PESQUISA)";
    // Identical casts the column to text only for LIKE. A comparison keeps the column's own type,
    // so the server compares values of that type.
    QTest::newRow("identical like reads the column as text")
        << int(WordSearch::CaseMode::Identical) << "Iniciado"
        << "WHERE CAST(\"Descrição\" AS text) LIKE :PALAVRA_PESQUISA";
    QTest::newRow("identical comparison keeps the column type")
        << int(WordSearch::CaseMode::Identical) << ">" << "WHERE \"Descrição\" > :PALAVRA_PESQUISA";
}

void tst_SearchStatement::condition()
{
    QFETCH(int, mode);
    QFETCH(QString, op);
    QFETCH(QString, expected);
    QCOMPARE(WordSearch::condition(QStringLiteral("Descrição"), op, QStringLiteral("x"),
                                   WordSearch::CaseMode(mode)).line,
             expected);
}

void tst_SearchStatement::toggledSort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // toggledSort appends an ascending order by on the quoted field, tagged with a comment that
    // names the direction.
    QTest::newRow("plain statement sorted ascending")
        << "select a from t\n" << "select a from t\n order by \"A\" ASC /* ORDER ASC */";
    QTest::newRow("condition kept and trimmed")
        << "select a from t\nwhere a > 1 \n" << "select a from t\n where a > 1 order by \"A\" ASC /* ORDER ASC */";
    // A where condition is kept and an order by on another column is removed before the new sort
    // is added. The exact spacing follows the expected strings.
    QTest::newRow("condition and other sort")
        << "select a from t where a > 1\norder by b\n"
        << "select a from t  where a > 1 order by \"A\" ASC /* ORDER ASC */";
    // An untagged order by on exactly this field is removed, and no new sort takes its place.
    QTest::newRow("sort exactly the field is dropped")
        << "select a from t\norder by \"A\"\n" << "select a from t\n";
    // Keywords are found in upper case too, and the WHERE comes back written in lower case.
    QTest::newRow("upper-case keywords are found")
        << "SELECT a FROM t WHERE a = :WordSearch\n"
        << "SELECT a FROM t  where a = :WordSearch order by \"A\" ASC /* ORDER ASC */";
}

void tst_SearchStatement::toggledSort()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SearchStatement::toggledSort(text, QStringLiteral("A")), expected);
}

void tst_SearchStatement::toggledSortAlternates()
{
    QString text = QStringLiteral("select a from t\n");
    // A newline is appended after each toggle, so every call gets text that ends like the first
    // input.
    text = SearchStatement::toggledSort(text, QStringLiteral("A")) + QLatin1Char('\n');
    QVERIFY(text.contains(QStringLiteral("\"A\" ASC /* ORDER ASC */")));
    // Toggling the same field again turns ASC into DESC and leaves no ASC tag behind. A third
    // toggle goes back to ASC.
    text = SearchStatement::toggledSort(text, QStringLiteral("A")) + QLatin1Char('\n');
    QVERIFY(text.contains(QStringLiteral("\"A\" DESC /* ORDER DESC */")));
    QVERIFY(!text.contains(QStringLiteral("ASC /*")));
    text = SearchStatement::toggledSort(text, QStringLiteral("A")) + QLatin1Char('\n');
    QVERIFY(text.contains(QStringLiteral("\"A\" ASC /* ORDER ASC */")));
    // A different field replaces the sort, leaving a single order by, ascending on B.
    text = SearchStatement::toggledSort(text, QStringLiteral("B")) + QLatin1Char('\n');
    QCOMPARE(text.count(QStringLiteral("order by")), 1);
    QVERIFY(text.contains(QStringLiteral("\"B\" ASC /* ORDER ASC */")));
}

QTEST_GUILESS_MAIN(tst_SearchStatement)
#include "tst_searchstatement.moc"
