/*
 * Exercises the TF_FiltroGlobal2 filter dialog against a real table, tst_produto, which a
 * SearchSession creates once for the whole run. Each test gets a fresh query whose caller
 * parameter :grupo limits it to codes 1 to 5. The filter helper then drives the dialog through its
 * own controls from a zero-delay timer that fires inside the modal Filtro call. After the dialog
 * closes, the tests check the rewritten statement lines, the reopened rows and any messages shown.
 * They expect every typed value to reach the statement only as a :FILTRO_ parameter, and a
 * rejected criterion or a cancel to leave the statement, the rows and the current record as they
 * were. The last tests measure where the dialog's titles sit relative to its columns.
 */
#include "searchsession.h"

#include <framework/search/searchstatement.h>
#include <framework/search/tf_filtroglobal2.h>
#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/messagerecorder.h>
#include <tests/support/testdatabase.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <libpq-fe.h>

#include <functional>
#include <memory>

using kovar::framework::TF_FiltroGlobal2;
namespace db = kovar::db;
namespace ui = kovar::ui;

namespace {

// One criterion row as typed into the dialog; filter leaves an empty conector or valor2 unset, so
// the dialog's own defaults stay in place.
struct Criterion
{
    QString campo;
    QString operador;
    QString valor1;
    QString valor2;
    QString conector;
};

// Compared exactly with the shown message, so the accents and the \n\r pair must match character
// for character.
const QString InvalidDate = QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA");
// Expected message when a value for a numeric column is not a number.
const QString RejectedCriterion = QStringLiteral("Erro no Critério de Seleção!");

// The list screen's statement: the caller's own parameter inside, the markers, its sort.
QStringList listStatement(const QString &sort = QStringLiteral("ORDER BY codigo"))
{
    // Index 2 is the WHERE marker, 3 the ORDER BY marker and 4 the sort; once a filter is applied,
    // lines "WHERE " and the condition are inserted after index 2, which puts the condition at
    // index 4. The grupo test sits in the inner select, so filter conditions apply to the outer
    // alias p.
    return {QStringLiteral("select codigo, nome, preco, data"),
            QStringLiteral("from (select * from tst_produto where grupo = :grupo) p"),
            QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"), sort};
}

} // namespace

// Needed so QList<Criterion> can be a QTest data column in connectors_data.
Q_DECLARE_METATYPE(QList<Criterion>)

class tst_TF_FiltroGlobal2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyOperator_data();
    void everyOperator();
    void connectors_data();
    void connectors();
    void unreadableDate_data();
    void unreadableDate();
    void filteringTwiceKeepsTheSort();
    void emptyCriterionRemovesTheFilter();
    void cancelLeavesEverythingUnchanged();
    void callerParametersKept();
    void hostileValues_data();
    void hostileValues();
    void unknownFieldRaisesAndLeavesTheStatement();
    void rowRules();
    void typingInsideAValueKeepsTheCursor_data();
    void typingInsideAValueKeepsTheCursor();
    void titlesStandOverTheirColumns_data();
    void titlesStandOverTheirColumns();
    void titlesDoNotRunTogether();

private:
    // Fills the criterion rows through the dialog's own controls and confirms (or cancels).
    bool filter(const QList<Criterion> &rows, bool confirm = true,
                const std::function<void(TF_FiltroGlobal2 &)> &inspect = {});
    QList<int> codes() const;
    int rowCount();

    // Owns the database session for the whole run; released in cleanupTestCase.
    std::unique_ptr<kovar::framework::test::SearchSession> m_session;
    // Owned by the test and rebuilt in init, so no filter carries over from one test to the next.
    db::Query *m_table = nullptr;
};

void tst_TF_FiltroGlobal2::initTestCase()
{
    // Row 6 is in grupo 2 and so stays hidden while grupo is 1. Row 4 has a null price and date
    // for the NULO cases. Row 5 has a quotation mark in its name and shares row 1's date. Row 3
    // carries a time of day.
    m_session = std::make_unique<kovar::framework::test::SearchSession>(QStringLiteral(
        "create table tst_produto (codigo integer primary key, nome varchar(40), preco numeric(10,2),"
        " data timestamp(0), grupo integer);"
        "insert into tst_produto values (1, 'PARAFUSO', 10.50, '2024-01-10', 1), (2, 'PORCA', 2.00, '2024-02-15', 1),"
        " (3, 'ARRUELA', 0.75, '2024-03-20 14:30', 1), (4, 'PREGO', null, null, 1),"
        " (5, 'TINTA D''AGUA', 30.00, '2024-01-10', 1), (6, 'OUTRO GRUPO', 5.00, '2024-01-01', 2)"));
}

void tst_TF_FiltroGlobal2::cleanupTestCase()
{
    m_session.reset();
}

void tst_TF_FiltroGlobal2::init()
{
    m_table = new db::Query(QStringLiteral("Data_Base"));
    m_table->setSql(listStatement());
    // Group 1 keeps row 6 out; callerParametersKept reopens with 2.
    m_table->paramByName(QStringLiteral("grupo")).setValue(1);
    m_table->open();
}

void tst_TF_FiltroGlobal2::cleanup()
{
    delete m_table;
    m_table = nullptr;
}

// Filtro runs the dialog modally, so the single-shot lambda fires inside that call. It inserts a
// row and sets the values for each criterion, runs inspect, then clicks OK or Cancel, which ends
// the modal loop. The result is whatever the dialog's OK() reports.
bool tst_TF_FiltroGlobal2::filter(const QList<Criterion> &rows, bool confirm,
                                  const std::function<void(TF_FiltroGlobal2 &)> &inspect)
{
    TF_FiltroGlobal2 dialog;
    // The dialog is the timer's context, so if the dialog is destroyed before the call fires, the
    // pending call is dropped.
    QTimer::singleShot(0, &dialog, [&] {
        for (int r = 0; r < rows.size(); ++r) {
            const Criterion &c = rows.at(r);
            dialog.insertRow();
            // An empty connector is not written, so the row keeps the "E" that rowRules shows a
            // new row gets.
            if (!c.conector.isEmpty())
                dialog.setRowValue(r, TF_FiltroGlobal2::Conector, c.conector);
            dialog.setRowValue(r, TF_FiltroGlobal2::Campo, c.campo);
            dialog.setRowValue(r, TF_FiltroGlobal2::Operador, c.operador);
            dialog.setRowValue(r, TF_FiltroGlobal2::Valor1, c.valor1);
            if (!c.valor2.isEmpty())
                dialog.setRowValue(r, TF_FiltroGlobal2::Valor2, c.valor2);
        }
        if (inspect)
            inspect(dialog);
        // Looked up by object name; the click is what makes Filtro return.
        dialog.findChild<QToolButton *>(confirm ? QStringLiteral("B_OK") : QStringLiteral("B_Cancela"))->click();
    });
    dialog.Filtro(*m_table);
    // False both on cancel and when the dialog rejects a value after OK was clicked, as
    // unreadableDate shows.
    return dialog.OK();
}

// Reads column 0 of each loaded record in the query's own order; a closed query gives an empty
// list instead of failing.
QList<int> tst_TF_FiltroGlobal2::codes() const
{
    QList<int> result;
    if (!m_table->active())
        return result;
    for (int row = 0; row < m_table->recordCount(); ++row)
        result << m_table->valueAt(row, 0).toInt();
    return result;
}

// Counts through the admin connection, independent of m_table's filter, so hostileValues can prove
// no row of either group was deleted.
int tst_TF_FiltroGlobal2::rowCount()
{
    return kovar::test::scalar(m_session->admin(), QStringLiteral("select count(*) from tst_produto")).toInt();
}

void tst_TF_FiltroGlobal2::everyOperator_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("valor1");
    QTest::addColumn<QString>("valor2");
    QTest::addColumn<QList<int>>("expected");
    // Turns UTF-8 literals into QStrings so each case fits on one row.
    auto row = [](const char *name, const char *campo, const char *op, const char *v1, const char *v2,
                  const QList<int> &expected) {
        QTest::newRow(name) << QString::fromUtf8(campo) << QString::fromUtf8(op) << QString::fromUtf8(v1)
                            << QString::fromUtf8(v2) << expected;
    };
    row("text IGUAL", "nome", "IGUAL", "PORCA", "", {2});
    // Surrounding spaces are trimmed, so "  PORCA  " still matches only code 2.
    row("text IGUAL trims the value", "nome", "IGUAL", "  PORCA  ", "", {2});
    row("text DIFERENTE", "nome", "DIFERENTE", "PORCA", "", {1, 3, 4, 5});
    // Text comparison: "PREGO" and "TINTA D'AGUA" sort after "PP", while "PORCA" ("PO") and
    // "PARAFUSO" sort before it.
    row("text MAIOR", "nome", "MAIOR", "PP", "", {4, 5});
    row("text MAIOR IGUAL", "nome", "MAIOR IGUAL", "PREGO", "", {4, 5});
    row("text MENOR", "nome", "MENOR", "B", "", {3});
    row("text MENOR IGUAL", "nome", "MENOR IGUAL", "ARRUELA", "", {3});
    row("text CONTENDO", "nome", "CONTENDO", "AR", "", {1, 3});
    row("text INICIADO", "nome", "INICIADO", "P", "", {1, 2, 4});
    row("text FINALIZADO", "nome", "FINALIZADO", "A", "", {2, 3, 5});
    row("text ENTRE", "nome", "ENTRE", "A", "P", {3});
    row("text DENTRO", "nome", "DENTRO", "PORCA, PREGO", "", {2, 4});
    // No name in group 1 is null, so nothing matches.
    row("text NULO", "nome", "NULO", "", "", {});
    // Compared as a number, so "2" matches the stored 2.00.
    row("number IGUAL", "preco", "IGUAL", "2", "", {2});
    // Row 4's null price is not different from 2, so it is left out along with code 2.
    row("number DIFERENTE", "preco", "DIFERENTE", "2.00", "", {1, 3, 5});
    row("number MAIOR", "preco", "MAIOR", "5", "", {1, 5});
    row("number MAIOR IGUAL", "preco", "MAIOR IGUAL", "10.5", "", {1, 5});
    row("number MENOR", "preco", "MENOR", "1", "", {3});
    row("number MENOR IGUAL", "preco", "MENOR IGUAL", "2", "", {2, 3});
    // Matches the text form of the price: "10.50" contains ".5", while "0.75" and "30.00" do not.
    row("number CONTENDO reads the text form", "preco", "CONTENDO", ".5", "", {1});
    row("number INICIADO", "preco", "INICIADO", "3", "", {5});
    // Only "0.75" ends in "75".
    row("number FINALIZADO", "preco", "FINALIZADO", "75", "", {3});
    row("number ENTRE", "preco", "ENTRE", "1", "11", {1, 2});
    // Items are split on the comma, so the list is 2 and 30, which selects codes 2 and 5.
    row("number DENTRO", "preco", "DENTRO", "2,30", "", {2, 5});
    row("number NULO", "preco", "NULO", "", "", {4});
    // Dates are typed as DD/MM/AAAA; codes 1 and 5 both fall on 10/01/2024.
    row("date IGUAL", "data", "IGUAL", "10/01/2024", "", {1, 5});
    // Row 4's null date is left out, as are rows 1 and 5 on the given day, which leaves 2 and 3.
    row("date DIFERENTE", "data", "DIFERENTE", "10/01/2024", "", {2, 3});
    row("date MAIOR", "data", "MAIOR", "15/02/2024", "", {3});
    row("date MAIOR IGUAL", "data", "MAIOR IGUAL", "15/02/2024", "", {2, 3});
    row("date MENOR", "data", "MENOR", "15/02/2024", "", {1, 5});
    row("date MENOR IGUAL", "data", "MENOR IGUAL", "10/01/2024", "", {1, 5});
    // Both ends are included: 15/02 (code 2) and 20/03 14:30 (code 3) fall inside the range.
    row("date ENTRE", "data", "ENTRE", "01/02/2024", "31/03/2024", {2, 3});
    row("date DENTRO", "data", "DENTRO", "10/01/2024, 15/02/2024", "", {1, 2, 5});
    row("date NULO", "data", "NULO", "", "", {4});
}

// Runs a single criterion and expects no message, a confirmed dialog and an open query with
// exactly the expected codes in ORDER BY codigo order. It then inspects the condition line at
// index 4.
void tst_TF_FiltroGlobal2::everyOperator()
{
    QFETCH(QString, campo);
    QFETCH(QString, operador);
    QFETCH(QString, valor1);
    QFETCH(QString, valor2);
    QFETCH(QList<int>, expected);
    ui::MessageRecorder messages;
    const bool ok = filter({{campo, operador, valor1, valor2}});
    QCOMPARE(messages.shown().size(), 0);
    QVERIFY(ok);
    QVERIFY(m_table->active());
    QCOMPARE(codes(), expected);
    // No value is ever part of the statement: without its parameters the condition line holds
    // no digit, date or quotation mark, and no typed text.
    QString condition = m_table->sql().value(4);
    // Parameter names contain digits of their own, so they are removed before looking for literal
    // values.
    condition.remove(QRegularExpression(QStringLiteral(":FILTRO_\\d+_\\d+")));
    // With no digit, slash or apostrophe left on the line, neither numbers, dates nor quoted text
    // were spliced into it.
    QVERIFY2(!condition.contains(QRegularExpression(QStringLiteral("[0-9/']"))), qPrintable(condition));
    // Only values of three or more characters are checked, since shorter ones such as "A" or "P"
    // could turn up by chance in column names or operator words.
    if (valor1.trimmed().size() >= 3)
        QVERIFY2(!condition.contains(valor1.trimmed()), qPrintable(condition));
}

void tst_TF_FiltroGlobal2::connectors_data()
{
    QTest::addColumn<QList<Criterion>>("rows");
    QTest::addColumn<QList<int>>("expected");
    // Names starting with P are 1, 2 and 4; of these only PORCA costs under 5, since PREGO's null
    // price fails the AND.
    QTest::newRow("E joins with AND")
        << QList<Criterion>{{"nome", "INICIADO", "P", "", ""}, {"preco", "MENOR", "5", "", "E"}} << QList<int>{2};
    // Starts with PA gives code 1; price under 1 gives code 3; OR joins them into {1, 3}.
    QTest::newRow("OU joins with OR")
        << QList<Criterion>{{"nome", "INICIADO", "PA", "", ""}, {"preco", "MENOR", "1", "", "OU"}}
        << QList<int>{1, 3};
    // With a single row, the "OU" connector adds nothing and the plain condition still returns
    // code 2.
    QTest::newRow("the first row's connector is ignored")
        << QList<Criterion>{{"nome", "IGUAL", "PORCA", "", "OU"}} << QList<int>{2};
}

void tst_TF_FiltroGlobal2::connectors()
{
    QFETCH(QList<Criterion>, rows);
    QFETCH(QList<int>, expected);
    QVERIFY(filter(rows));
    QCOMPARE(codes(), expected);
}

// Text-match operators cannot be applied to dates, 31/02 is not a real day, the ISO form is not
// accepted, and one bad item rejects the whole list.
void tst_TF_FiltroGlobal2::unreadableDate_data()
{
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("valor");
    QTest::newRow("CONTENDO on a date") << "CONTENDO" << "01/2024";
    QTest::newRow("INICIADO on a date") << "INICIADO" << "10/01";
    QTest::newRow("FINALIZADO on a date") << "FINALIZADO" << "2024";
    QTest::newRow("no such day") << "IGUAL" << "31/02/2024";
    QTest::newRow("another format") << "IGUAL" << "2024-01-10";
    QTest::newRow("one bad item in a list") << "DENTRO" << "10/01/2024, x";
}

// Expects a single error message, a false result and the statement and rows exactly as before,
// with the query still open.
void tst_TF_FiltroGlobal2::unreadableDate()
{
    QFETCH(QString, operador);
    QFETCH(QString, valor);
    ui::MessageRecorder messages;
    const QStringList before = m_table->sql();
    const bool ok = filter({{QStringLiteral("data"), operador, valor, QString()}});
    QVERIFY(!ok);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().first().text, InvalidDate);
    QCOMPARE(messages.shown().first().kind, ui::MessageKind::Error);
    QCOMPARE(m_table->sql(), before);
    QVERIFY(m_table->active());
    QCOMPARE(codes(), (QList<int>{1, 2, 3, 4, 5}));
}

// Reopens with a descending sort to show that a second filter replaces the first condition and
// keeps the sort.
void tst_TF_FiltroGlobal2::filteringTwiceKeepsTheSort()
{
    m_table->close();
    m_table->setSql(listStatement(QStringLiteral("ORDER BY codigo DESC")));
    m_table->open();
    QVERIFY(filter({{QStringLiteral("nome"), QStringLiteral("INICIADO"), QStringLiteral("P"), QString()}}));
    // Names starting with P are 1, 2 and 4, listed in descending order.
    QCOMPARE(codes(), (QList<int>{4, 2, 1}));
    QVERIFY(filter({{QStringLiteral("preco"), QStringLiteral("MENOR"), QStringLiteral("5"), QString()}}));
    // The first condition is gone: prices under 5 are 2.00 (code 2) and 0.75 (code 3), listed
    // descending. Row 4's null price is not included.
    QCOMPARE(codes(), (QList<int>{3, 2}));
    const QStringList lines = m_table->sql();
    // A second filter does not add a second marker.
    QCOMPARE(lines.count(QStringLiteral("/* Clausula WHERE */")), 1);
    // The column is quoted and the value is bound as :FILTRO_1_1.
    QCOMPARE(lines.mid(2), (QStringList{"/* Clausula WHERE */", "WHERE ", "  \"preco\" < :FILTRO_1_1",
                                        "/* Clausula ORDER BY */", "ORDER BY codigo DESC"}));
}

void tst_TF_FiltroGlobal2::emptyCriterionRemovesTheFilter()
{
    QVERIFY(filter({{QStringLiteral("nome"), QStringLiteral("IGUAL"), QStringLiteral("PORCA"), QString()}}));
    QCOMPARE(codes(), QList<int>{2});
    // No criterion rows at all, confirmed, removes the filter.
    QVERIFY(filter({}));
    // The condition goes with its marker; the sort stays.
    QStringList unfiltered = listStatement();
    unfiltered.removeAt(2);
    QCOMPARE(m_table->sql(), unfiltered);
    QCOMPARE(codes(), (QList<int>{1, 2, 3, 4, 5}));
    // A later criterion finds its place again in front of the sort.
    QVERIFY(filter({{QStringLiteral("nome"), QStringLiteral("IGUAL"), QStringLiteral("PREGO"), QString()}}));
    QCOMPARE(codes(), QList<int>{4});
    // The sort is still the last line after the condition is put back.
    QCOMPARE(m_table->sql().last(), QStringLiteral("ORDER BY codigo"));
}

void tst_TF_FiltroGlobal2::cancelLeavesEverythingUnchanged()
{
    QVERIFY(filter({{QStringLiteral("nome"), QStringLiteral("INICIADO"), QStringLiteral("P"), QString()}}));
    const QStringList filtered = m_table->sql();
    // Moves to code 2 so the test can check that a cancel keeps the current record.
    m_table->locate(QStringLiteral("codigo"), 2);
    const int recNo = m_table->recNo();
    ui::MessageRecorder messages;
    const bool ok = filter({{QStringLiteral("preco"), QStringLiteral("MAIOR"), QStringLiteral("1"), QString()}}, false);
    QVERIFY(!ok);
    QCOMPARE(m_table->sql(), filtered);
    QVERIFY(m_table->active());
    // Still the rows from the first filter: the names starting with P.
    QCOMPARE(codes(), (QList<int>{1, 2, 4}));
    QCOMPARE(m_table->recNo(), recNo);
    QVERIFY(messages.shown().isEmpty());
}

// Switches the caller's parameter to group 2, where only code 6 exists.
void tst_TF_FiltroGlobal2::callerParametersKept()
{
    m_table->close();
    m_table->paramByName(QStringLiteral("grupo")).setValue(2);
    m_table->open();
    // "OUTRO GRUPO" contains an O, so code 6 is returned.
    QVERIFY(filter({{QStringLiteral("nome"), QStringLiteral("CONTENDO"), QStringLiteral("O"), QString()}}));
    QCOMPARE(codes(), QList<int>{6});
    QCOMPARE(m_table->paramByName(QStringLiteral("grupo")).value().toInt(), 2);
    // A second criterion with more parameters than the first leaves the caller's value alone.
    QVERIFY(filter({{QStringLiteral("codigo"), QStringLiteral("DENTRO"), QStringLiteral("1, 2, 6"), QString()},
                    {QStringLiteral("nome"), QStringLiteral("NULO"), QString(), QString(), QStringLiteral("OU")}}));
    QCOMPARE(codes(), QList<int>{6});
    QCOMPARE(m_table->paramByName(QStringLiteral("grupo")).value().toInt(), 2);
}

// Text values are bound, so they match only literally: row 5 matches through its real quotation
// mark. Since % and _ are not wildcards, "P_" finds nothing even though several names start with
// P. Numbers carrying extra text are rejected with the criterion error.
void tst_TF_FiltroGlobal2::hostileValues_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("rejected");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("quotation mark compared literally") << "nome" << "IGUAL" << "TINTA D'AGUA" << false << QList<int>{5};
    QTest::newRow("statement break") << "nome" << "IGUAL" << "x'; delete from tst_produto; --" << false
                                     << QList<int>{};
    QTest::newRow("comment marks") << "nome" << "CONTENDO" << "*/ or 1=1 /*" << false << QList<int>{};
    QTest::newRow("percent sign looked for literally") << "nome" << "CONTENDO" << "%" << false << QList<int>{};
    QTest::newRow("underscore looked for literally") << "nome" << "INICIADO" << "P_" << false << QList<int>{};
    QTest::newRow("list item breaking out") << "nome" << "DENTRO" << "PORCA') or ('1'='1" << false << QList<int>{};
    QTest::newRow("number with a condition of its own") << "preco" << "IGUAL" << "1 or 1=1" << true << QList<int>{};
    QTest::newRow("semicolon in a number") << "codigo" << "MAIOR" << "0; delete from tst_produto" << true
                                           << QList<int>{};
}

// Whether the value is accepted or rejected, the raw value never appears in the statement text and
// the table still holds all six rows.
void tst_TF_FiltroGlobal2::hostileValues()
{
    QFETCH(QString, campo);
    QFETCH(QString, operador);
    QFETCH(QString, valor);
    QFETCH(bool, rejected);
    QFETCH(QList<int>, expected);
    ui::MessageRecorder messages;
    const QStringList before = m_table->sql();
    const bool ok = filter({{campo, operador, valor, QString()}});
    QCOMPARE(ok, !rejected);
    if (rejected) {
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown().first().text, RejectedCriterion);
        QCOMPARE(m_table->sql(), before);
        QCOMPARE(codes(), (QList<int>{1, 2, 3, 4, 5}));
    } else {
        QCOMPARE(codes(), expected);
    }
    QVERIFY(!m_table->sqlText().contains(valor));
    QCOMPARE(rowCount(), 6);
}

void tst_TF_FiltroGlobal2::unknownFieldRaisesAndLeavesTheStatement()
{
    // Rows copied in by the list screen may name a column the statement no longer has.
    const QStringList before = m_table->sql();
    // A quoted column name carrying a condition makes the DbError pass out of filter, and the
    // statement is left as it was.
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             filter({{QStringLiteral("nome\" = nome or \"x"), QStringLiteral("NULO"), QString(),
                                      QString()}}));
    QCOMPARE(m_table->sql(), before);
    QCOMPARE(codes(), (QList<int>{1, 2, 3, 4, 5}));
}

// Collects what it needs inside the dialog, since the dialog is gone once filter returns.
void tst_TF_FiltroGlobal2::rowRules()
{
    QString conector;
    QString campo;
    QString operador;
    QString afterNotEntre;
    QString afterNulo1;
    QString afterNulo2;
    bool firstReadOnlyForNulo = false;
    bool secondEditableForEntre = false;
    bool secondReadOnlyOtherwise = false;
    // No rows are passed and the dialog is cancelled, so only inspect works on the dialog.
    filter({}, false, [&](TF_FiltroGlobal2 &d) {
        d.insertRow();
        db::Query &rows = d.Q_Criterio();
        conector = rows.valueAt(0, TF_FiltroGlobal2::Conector).toString();
        campo = rows.valueAt(0, TF_FiltroGlobal2::Campo).toString();
        operador = rows.valueAt(0, TF_FiltroGlobal2::Operador).toString();

        d.setRowValue(0, TF_FiltroGlobal2::Operador, QStringLiteral("ENTRE"));
        d.setRowValue(0, TF_FiltroGlobal2::Valor1, QStringLiteral("1"));
        d.setRowValue(0, TF_FiltroGlobal2::Valor2, QStringLiteral("9"));
        auto *second = d.findChild<QLineEdit *>(QStringLiteral("DBEdit2"));
        auto *first = d.findChild<QLineEdit *>(QStringLiteral("DBEdit1"));
        secondEditableForEntre = !second->isReadOnly();
        d.setRowValue(0, TF_FiltroGlobal2::Operador, QStringLiteral("MAIOR"));
        // Joined with '|', so "|1" means Valor2 was cleared and Valor1 kept "1".
        afterNotEntre = rows.valueAt(0, TF_FiltroGlobal2::Valor2).toString() + QLatin1Char('|')
            + rows.valueAt(0, TF_FiltroGlobal2::Valor1).toString();
        // Outside ENTRE, the second value edit is expected to be read-only with a forbidden
        // cursor.
        secondReadOnlyOtherwise = second->isReadOnly() && second->cursor().shape() == Qt::ForbiddenCursor;
        d.setRowValue(0, TF_FiltroGlobal2::Operador, QStringLiteral("NULO"));
        afterNulo1 = rows.valueAt(0, TF_FiltroGlobal2::Valor1).toString();
        afterNulo2 = rows.valueAt(0, TF_FiltroGlobal2::Valor2).toString();
        firstReadOnlyForNulo = first->isReadOnly() && first->cursor().shape() == Qt::ForbiddenCursor;
    });
    QCOMPARE(conector, QStringLiteral("E"));
    QCOMPARE(campo, QStringLiteral("codigo"));
    QCOMPARE(operador, QStringLiteral("IGUAL"));
    QVERIFY(secondEditableForEntre);
    QCOMPARE(afterNotEntre, QStringLiteral("|1"));
    QVERIFY(secondReadOnlyOtherwise);
    QCOMPARE(afterNulo1, QString());
    QCOMPARE(afterNulo2, QString());
    QVERIFY(firstReadOnlyForNulo);
}

void tst_TF_FiltroGlobal2::typingInsideAValueKeepsTheCursor_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("column");
    QTest::newRow("first value") << "DBEdit1" << int(TF_FiltroGlobal2::Valor1);
    QTest::newRow("second value") << "DBEdit2" << int(TF_FiltroGlobal2::Valor2);
}

// In "1200" with the cursor at 2, typing "34" should give "123400" with the cursor at 4, and the
// row should hold the same text.
void tst_TF_FiltroGlobal2::typingInsideAValueKeepsTheCursor()
{
    QFETCH(QString, edit);
    QFETCH(int, column);
    QString shown;
    QString stored;
    int cursor = -1;
    filter({}, false, [&](TF_FiltroGlobal2 &d) {
        d.insertRow();
        d.setRowValue(0, TF_FiltroGlobal2::Operador, QStringLiteral("ENTRE"));
        d.setRowValue(0, column, QStringLiteral("1200"));
        auto *value = d.findChild<QLineEdit *>(edit);
        value->setCursorPosition(2);
        QTest::keyClicks(value, QStringLiteral("34"));
        shown = value->text();
        cursor = value->cursorPosition();
        stored = d.Q_Criterio().valueAt(0, column).toString();
    });
    QCOMPARE(shown, QStringLiteral("123400"));
    QCOMPARE(cursor, 4);
    QCOMPARE(stored, QStringLiteral("123400"));
}


void tst_TF_FiltroGlobal2::titlesStandOverTheirColumns_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("column");
    QTest::newRow("criterion over the connectors")
        << QStringLiteral("lblCriterioSelecao") << QStringLiteral("Critério de Seleção") << QStringLiteral("DBComboBox3");
    QTest::newRow("field over the fields") << QStringLiteral("lblCampo") << QStringLiteral("Campo")
                                           << QStringLiteral("DBComboBox1");
    QTest::newRow("operator over the operators") << QStringLiteral("lblOperador") << QStringLiteral("Operador")
                                                 << QStringLiteral("DBComboBox2");
    QTest::newRow("value over the first values") << QStringLiteral("lblValor") << QStringLiteral("Valor")
                                                 << QStringLiteral("DBEdit1");
}

// Each title's left edge must lie within one pixel of its column's widget, with room for the whole
// caption.
void tst_TF_FiltroGlobal2::titlesStandOverTheirColumns()
{
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QFETCH(QString, column);
    QString text;
    int titleLeft = -1;
    int columnLeft = -2;
    bool whole = false;
    filter({{QStringLiteral("nome"), QStringLiteral("IGUAL"), QStringLiteral("PORCA"), QString(), QString()}}, false,
           [&](TF_FiltroGlobal2 &d) {
               // Lets pending layout run before any position is measured.
               QApplication::processEvents();
               const auto *label = d.findChild<QLabel *>(title);
               const auto *cell = d.findChild<QWidget *>(column);
               // A missing widget leaves text empty, so the caption comparison fails.
               if (!label || !cell)
                   return;
               text = label->text();
               // Both positions are mapped into dialog coordinates so widgets with different
               // parents can be compared.
               titleLeft = label->mapTo(&d, QPoint(0, 0)).x();
               columnLeft = cell->mapTo(&d, QPoint(0, 0)).x();
               whole = label->width() >= label->fontMetrics().horizontalAdvance(label->text());
           });
    QCOMPARE(text, caption);
    QVERIFY2(qAbs(titleLeft - columnLeft) <= 1, qPrintable(QStringLiteral("title at %1, column at %2")
                                                               .arg(titleLeft).arg(columnLeft)));
    QVERIFY(whole);
}

// Takes the six header widgets' rectangles in dialog coordinates and checks every pair for
// overlap. found makes an absent widget fail the count.
void tst_TF_FiltroGlobal2::titlesDoNotRunTogether()
{
    QStringList overlaps;
    int found = 0;
    filter({}, false, [&](TF_FiltroGlobal2 &d) {
        QApplication::processEvents();
        QList<QPair<QString, QRect>> items;
        for (const QString &name : {QStringLiteral("lblCriterioSelecao"), QStringLiteral("lblCampo"),
                                    QStringLiteral("lblOperador"), QStringLiteral("lblValor"),
                                    QStringLiteral("nbInsert"), QStringLiteral("nbDelete")}) {
            const auto *widget = d.findChild<QWidget *>(name);
            if (!widget)
                continue;
            ++found;
            QRect shown(widget->mapTo(&d, QPoint(0, 0)), widget->size());
            // What a label's text needs, not the room the layout gave it.
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                shown.setWidth(label->fontMetrics().horizontalAdvance(label->text()));
            items.append({name, shown});
        }
        // Visits each unordered pair once, naming the overlapping pairs.
        for (int i = 0; i < items.size(); ++i) {
            for (int j = i + 1; j < items.size(); ++j) {
                if (items.at(i).second.intersects(items.at(j).second))
                    overlaps << items.at(i).first + QLatin1Char('/') + items.at(j).first;
            }
        }
    });
    QCOMPARE(found, 6);
    QCOMPARE(overlaps, QStringList());
}

// Provides the QApplication that the widgets and the modal loops need.
QTEST_MAIN(tst_TF_FiltroGlobal2)
#include "tst_tf_filtroglobal2.moc"
