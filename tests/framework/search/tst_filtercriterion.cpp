/*
 * Tests FilterCriterion::compose, which turns rows of connector, field, operator and one or two
 * values into WHERE lines plus bound parameters. Each case builds rows with row() and gives every
 * field a single kind through kinds(). It then compares the lines, and the parameter values in
 * order, against the expected ones. Other cases expect InvalidDate or UnknownOperator, or the kind
 * callback's own exception passing through compose.
 */
#include <framework/search/filtercriterion.h>

#include <QDate>
#include <QTest>

using kovar::framework::FilterCriterion;
using Kind = FilterCriterion::FieldKind;

// Registers the enum so QTest can hold it in a data column and QFETCH can read it back.
Q_DECLARE_METATYPE(FilterCriterion::FieldKind)

namespace {

// Builds a row in the member order of FilterCriterion::Row: connector, field, operator, first
// value, second value. The connector defaults to E.
FilterCriterion::Row row(const QString &campo, const QString &op, const QString &v1 = QString(),
                         const QString &v2 = QString(), const QString &conector = QStringLiteral("E"))
{
    return {conector, campo, op, v1, v2};
}

// A kind callback that answers the same kind whatever field name it is asked about.
FilterCriterion::KindOf kinds(Kind kind)
{
    return [kind](const QString &) { return kind; };
}

} // namespace

class tst_FilterCriterion : public QObject
{
    Q_OBJECT

private slots:
    void noRowsNoLines();
    void operators_data();
    void operators();
    void connectors();
    void invalidDate_data();
    void invalidDate();
    void unknownOperatorRefused();
    void unknownFieldPropagates();
    void hostileValuesStayBound_data();
    void hostileValuesStayBound();
};

void tst_FilterCriterion::noRowsNoLines()
{
    // No rows give no lines at all, not even the WHERE comment or keyword, and no parameters.
    const auto result = FilterCriterion::compose({}, kinds(Kind::Text));
    QVERIFY(result.lines.isEmpty());
    QVERIFY(result.parameters.isEmpty());
}

void tst_FilterCriterion::operators_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("v1");
    QTest::addColumn<QString>("v2");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QVariantList>("values");

    // Each case has a single row, so its parameters are named :FILTRO_1_n, with n counting from 1.
    // Values are trimmed, so " abc " binds abc.
    const QString p1 = QStringLiteral(":FILTRO_1_1");
    QTest::newRow("text igual") << Kind::Text << "IGUAL" << " abc " << "" << "  \"C\" = " + p1 << QVariantList{"abc"};
    QTest::newRow("text diferente") << Kind::Text << "DIFERENTE" << "abc" << "" << "  \"C\" <> " + p1 << QVariantList{"abc"};
    QTest::newRow("text maior") << Kind::Text << "MAIOR" << "b" << "" << "  \"C\" > " + p1 << QVariantList{"b"};
    QTest::newRow("text maior igual") << Kind::Text << "MAIOR IGUAL" << "b" << "" << "  \"C\" >= " + p1 << QVariantList{"b"};
    QTest::newRow("text menor") << Kind::Text << "MENOR" << "b" << "" << "  \"C\" < " + p1 << QVariantList{"b"};
    QTest::newRow("text menor igual") << Kind::Text << "MENOR IGUAL" << "b" << "" << "  \"C\" <= " + p1 << QVariantList{"b"};
    // The LIKE operators place percent signs by position: CONTENDO on both sides, INICIADO after,
    // FINALIZADO before. A literal percent is escaped with a backslash, so 5% binds %5\%%.
    QTest::newRow("text contendo") << Kind::Text << "CONTENDO" << "ab" << "" << "  \"C\" LIKE " + p1 << QVariantList{"%ab%"};
    QTest::newRow("text iniciado") << Kind::Text << "INICIADO" << "ab" << "" << "  \"C\" LIKE " + p1 << QVariantList{"ab%"};
    QTest::newRow("text finalizado") << Kind::Text << "FINALIZADO" << "ab" << "" << "  \"C\" LIKE " + p1 << QVariantList{"%ab"};
    QTest::newRow("text contendo percent literal") << Kind::Text << "CONTENDO" << "5%" << "" << "  \"C\" LIKE " + p1 << QVariantList{"%5\\%%"};
    // ENTRE binds both values as two parameters, trimming the second as well: " z " binds z.
    QTest::newRow("text entre") << Kind::Text << "ENTRE" << "a" << " z " << "  \"C\" BETWEEN " + p1 + " AND :FILTRO_1_2" << QVariantList{"a", "z"};
    // DENTRO splits the first value on commas and trims each item, giving one parameter per item:
    // "a, b ,c" binds a, b and c.
    QTest::newRow("text dentro") << Kind::Text << "DENTRO" << "a, b ,c" << ""
                                 << "  \"C\" IN (:FILTRO_1_1, :FILTRO_1_2, :FILTRO_1_3)" << QVariantList{"a", "b", "c"};
    // NULO ignores any value it is given and binds no parameter. Its line ends in a space.
    QTest::newRow("text nulo binds nothing") << Kind::Text << "NULO" << "ignored" << "" << "  \"C\" IS NULL " << QVariantList{};
    QTest::newRow("number igual as text") << Kind::Other << "IGUAL" << "10" << "" << "  \"C\" = " + p1 << QVariantList{"10"};
    // For a column of another kind, a LIKE operator casts the column to text, while comparisons
    // and DENTRO leave it as it is and bind the text.
    QTest::newRow("number contendo reads the column as text")
        << Kind::Other << "CONTENDO" << "1" << "" << "  CAST(\"C\" AS text) LIKE " + p1 << QVariantList{"%1%"};
    QTest::newRow("number dentro") << Kind::Other << "DENTRO" << "1,2" << ""
                                   << "  \"C\" IN (:FILTRO_1_1, :FILTRO_1_2)" << QVariantList{"1", "2"};
    // Dates are read day first as dd/MM/yyyy and bound as QDate values, not as text.
    QTest::newRow("date igual") << Kind::DateTime << "IGUAL" << "15/01/2024" << "" << "  \"C\" = " + p1
                                << QVariantList{QDate(2024, 1, 15)};
    QTest::newRow("date entre") << Kind::DateTime << "ENTRE" << "01/01/2024" << "31/01/2024"
                                << "  \"C\" BETWEEN " + p1 + " AND :FILTRO_1_2"
                                << QVariantList{QDate(2024, 1, 1), QDate(2024, 1, 31)};
    QTest::newRow("date dentro") << Kind::DateTime << "DENTRO" << "01/01/2024,02/01/2024" << ""
                                 << "  \"C\" IN (:FILTRO_1_1, :FILTRO_1_2)"
                                 << QVariantList{QDate(2024, 1, 1), QDate(2024, 1, 2)};
    QTest::newRow("date nulo") << Kind::DateTime << "NULO" << "" << "" << "  \"C\" IS NULL " << QVariantList{};
}

void tst_FilterCriterion::operators()
{
    QFETCH(Kind, kind);
    QFETCH(QString, op);
    QFETCH(QString, v1);
    QFETCH(QString, v2);
    QFETCH(QString, line);
    QFETCH(QVariantList, values);

    const auto result = FilterCriterion::compose({row(QStringLiteral("C"), op, v1, v2)}, kinds(kind));
    // The row's line has no connector word, only two leading spaces before the quoted field.
    const QStringList expected{"/* Clausula WHERE */", "WHERE ", line};
    QCOMPARE(result.lines, expected);
    QVariantList bound;
    for (const auto &parameter : result.parameters)
        bound << parameter.value;
    QCOMPARE(bound, values);
}

void tst_FilterCriterion::connectors()
{
    // The first row's OU is dropped. Each later row's own connector prefixes its line, E as AND
    // and OU as OR, and the row's position names its parameters.
    const auto result = FilterCriterion::compose(
        {row("A", "IGUAL", "1", "", "OU"), row("B", "IGUAL", "2", "", "E"), row("C", "IGUAL", "3", "", "OU")},
        kinds(Kind::Text));
    const QStringList expected{"/* Clausula WHERE */", "WHERE ", "  \"A\" = :FILTRO_1_1",
                               "AND  \"B\" = :FILTRO_2_1", "OR  \"C\" = :FILTRO_3_1"};
    QCOMPARE(result.lines, expected);
    QCOMPARE(result.parameters.size(), 3);
}

void tst_FilterCriterion::invalidDate_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::newRow("contendo cannot be a date") << "CONTENDO" << "15/01/2024";
    QTest::newRow("iniciado cannot be a date") << "INICIADO" << "15/01/2024";
    QTest::newRow("finalizado cannot be a date") << "FINALIZADO" << "15/01/2024";
    // Besides the LIKE operators on dates, each of these throws InvalidDate: month 13, the ISO
    // order, an empty value, and a single bad item in a DENTRO list.
    QTest::newRow("month out of range") << "IGUAL" << "15/13/2024";
    QTest::newRow("iso order") << "IGUAL" << "2024-01-15";
    QTest::newRow("empty") << "MAIOR" << "";
    QTest::newRow("one bad item of dentro") << "DENTRO" << "01/01/2024, x";
}

void tst_FilterCriterion::invalidDate()
{
    QFETCH(QString, op);
    QFETCH(QString, value);
    QVERIFY_THROWS_EXCEPTION(FilterCriterion::InvalidDate,
                             FilterCriterion::compose({row("D", op, value)}, kinds(Kind::DateTime)));
}

void tst_FilterCriterion::unknownOperatorRefused()
{
    // An operator outside the known names is refused with UnknownOperator instead of being copied
    // into the line.
    QVERIFY_THROWS_EXCEPTION(FilterCriterion::UnknownOperator,
                             FilterCriterion::compose({row("A", "= 1 OR 1 =", "1")}, kinds(Kind::Text)));
}

void tst_FilterCriterion::unknownFieldPropagates()
{
    // The callback's error is expected to leave compose as the same std::runtime_error type.
    auto failing = [](const QString &) -> Kind { throw std::runtime_error("Field 'X' not found"); };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FilterCriterion::compose({row("X", "IGUAL", "1")}, failing));
}

void tst_FilterCriterion::hostileValuesStayBound_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << "O'Brien";
    QTest::newRow("statement break") << "1; delete from t; --";
    QTest::newRow("comment") << "a /* b */ c";
    QTest::newRow("colon parameter") << ":EMPRESA";
}

void tst_FilterCriterion::hostileValuesStayBound()
{
    QFETCH(QString, value);
    // The second field name holds a double quote, which the expected last line shows doubled
    // inside the identifier quotes.
    const auto result = FilterCriterion::compose({row("C", "IGUAL", value), row("a\"b", "CONTENDO", value)},
                                                 kinds(Kind::Text));
    // No line may contain the value, so the value reaches the statement only through a parameter.
    for (const QString &line : result.lines)
        QVERIFY2(!line.contains(value), qPrintable(line));
    QCOMPARE(result.lines.last(), QStringLiteral("AND  \"a\"\"b\" LIKE :FILTRO_2_1"));
    // The first parameter carries the value exactly as typed.
    QCOMPARE(result.parameters.first().value.toString(), value);
}

QTEST_GUILESS_MAIN(tst_FilterCriterion)
#include "tst_filtercriterion.moc"
