/*
 * Tests the TF_PesquisaGlobal2 search dialog against a tst_item table that a SearchSession creates
 * once for the whole case and drops at cleanup. Every test goes through open, which queues a
 * callback on a zero-delay timer so it runs while Open is showing the dialog, then rejects the
 * dialog if it is still visible so Open can return. The callback drives the widgets and copies
 * what it sees into locals captured by reference, which are checked, with Open's return value,
 * only after Open has returned.
 */
#include "searchsession.h"

#include <framework/search/tf_pesquisaglobal2.h>
#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <tests/support/testdatabase.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <libpq-fe.h>

#include <functional>
#include <memory>

using kovar::framework::pgStyle;
using kovar::framework::TF_PesquisaGlobal2;
namespace db = kovar::db;

namespace {

// PostgreSQL folds the unquoted alias ROWID to rowid, which is why that title is listed in
// lowercase.
const QString Items = QStringLiteral(
    "select codigo as \"Código\", nome as \"Descrição\", ctid as ROWID from tst_item");

} // namespace

class tst_TF_PesquisaGlobal2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wrappedStatementHasFiveLines();
    void operatorListInItsOrder();
    void rowIdShownAndListed();
    void searchResults_data();
    void searchResults();
    void sortThenSearchKeepsSort();
    void enterInSearchAreaSearchesThenGoesToGrid();
    void plainStyleHidesTheSearch();

private:
    // With resultField 1 a confirmed row returns its Código, and defaultOperator 1 selects the
    // first operator, Contendo.
    QVariant open(const std::function<void(TF_PesquisaGlobal2 &)> &whileShown, int resultField = 1,
                  int defaultField = 2, int defaultOperator = 1, pgStyle style = pgStyle::pgWordSearch);

    std::unique_ptr<kovar::framework::test::SearchSession> m_session;
};

void tst_TF_PesquisaGlobal2::initTestCase()
{
    // The doubled quote stores ARRUELA D'AGUA, the row the quotation-mark case must find.
    m_session = std::make_unique<kovar::framework::test::SearchSession>(QStringLiteral(
        "create table tst_item (codigo integer primary key, nome varchar(60));"
        "insert into tst_item values (1, 'PARAFUSO SEXTAVADO'), (2, 'PARAFUSO ALLEN'), (3, 'PORCA NYLON'),"
        " (4, 'ARRUELA D''AGUA')"));
}

void tst_TF_PesquisaGlobal2::cleanupTestCase()
{
    m_session.reset();
}

QVariant tst_TF_PesquisaGlobal2::open(const std::function<void(TF_PesquisaGlobal2 &)> &whileShown, int resultField,
                                      int defaultField, int defaultOperator, pgStyle style)
{
    TF_PesquisaGlobal2 dialog;
    // The dialog is the timer's context, so the callback is dropped if the dialog goes first; the
    // zero delay defers it until Open's event loop runs.
    QTimer::singleShot(0, &dialog, [&] {
        whileShown(dialog);
        // A callback that confirmed with B_OK has already closed the dialog; for the others this
        // reject is what lets Open stop waiting.
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.Open(Items, resultField, defaultField, defaultOperator, style);
}

void tst_TF_PesquisaGlobal2::wrappedStatementHasFiveLines()
{
    QStringList lines;
    open([&](TF_PesquisaGlobal2 &d) { lines = d.Query().sql(); });
    // With no search yet, the caller's statement sits inside derived table T, followed by the two
    // marker lines where WHERE and ORDER BY are later added.
    QCOMPARE(lines, (QStringList{"SELECT * FROM (", Items, ") T", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
}

void tst_TF_PesquisaGlobal2::operatorListInItsOrder()
{
    QStringList items;
    QString selected;
    open([&](TF_PesquisaGlobal2 &d) {
        for (int i = 0; i < d.ComboBox2()->count(); ++i)
            items << d.ComboBox2()->itemText(i);
        selected = d.ComboBox2()->currentText();
    });
    QCOMPARE(items, (QStringList{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
    QCOMPARE(selected, QStringLiteral("Contendo"));
}

void tst_TF_PesquisaGlobal2::rowIdShownAndListed()
{
    QStringList listed;
    bool hidden = true;
    int rows = -1;
    open([&](TF_PesquisaGlobal2 &d) {
        for (int i = 0; i < d.ComboBox1()->count(); ++i)
            listed << d.ComboBox1()->itemText(i);
        // The row identifier can even be searched for.
        d.ComboBox1()->setCurrentText(QStringLiteral("rowid"));
        d.ComboBox2()->setCurrentText(QStringLiteral("Contendo"));
        // PostgreSQL prints a ctid as (page,item); the four rows of this small, freshly filled
        // table all sit on page 0, so every row is expected to match.
        d.Word_Search()->setText(QStringLiteral("(0,"));
        d.B_Pesquisa()->click();
        // Column 2 is the rowid column, which this dialog keeps visible.
        hidden = d.DBGrid1()->isColumnHidden(2);
        rows = d.Query().recordCount();
    });
    QCOMPARE(listed, (QStringList{"Código", "Descrição", "rowid"}));
    QVERIFY(!hidden);
    QCOMPARE(rows, 4);
}

void tst_TF_PesquisaGlobal2::searchResults_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVariant>("result");
    // searchResults confirms every case with B_OK, so result is the Código of the current row, or
    // null when the grid is empty.
    QTest::newRow("a single match waits for confirmation") << "allen" << "Contendo" << 1 << QVariant(2);
    // Both PARAFUSO rows match and the current row is code 1.
    QTest::newRow("many matches") << "parafuso" << "Iniciado" << 2 << QVariant(1);
    QTest::newRow("no match returns null") << "martelo" << "Contendo" << 0 << QVariant();
    QTest::newRow("quotation mark searched literally") << "d'agua" << "Finalizado" << 1 << QVariant(4);
    // The text is matched as a plain value, finds nothing, and the final count still sees all four
    // rows.
    QTest::newRow("statement break searched literally") << "'; drop table tst_item; --" << "=" << 0 << QVariant();
}

void tst_TF_PesquisaGlobal2::searchResults()
{
    QFETCH(QString, word);
    QFETCH(QString, op);
    QFETCH(int, rows);
    QFETCH(QVariant, result);
    bool stillOpen = false;
    int count = -1;
    const QVariant value = open([&](TF_PesquisaGlobal2 &d) {
        d.Word_Search()->setText(word);
        d.ComboBox2()->setCurrentText(op);
        d.B_Pesquisa()->click();
        // Sampled before B_OK, so even a single match must leave the dialog open.
        stillOpen = d.isVisible();
        count = d.Query().recordCount();
        d.B_OK()->click();
    });
    QVERIFY(stillOpen);
    QCOMPARE(count, rows);
    QCOMPARE(value.isNull(), result.isNull());
    if (!result.isNull())
        QCOMPARE(value.toInt(), result.toInt());
    // Counted through the admin connection after the dialog closed, showing no search changed the
    // table.
    QCOMPARE(kovar::test::scalar(m_session->admin(), QStringLiteral("select count(*) from tst_item")).toInt(), 4);
}

void tst_TF_PesquisaGlobal2::sortThenSearchKeepsSort()
{
    QStringList lines;
    QList<int> codes;
    open([&](TF_PesquisaGlobal2 &d) {
        d.DBGrid1TitleClick(QStringLiteral("Descrição"));
        d.Word_Search()->setText(QStringLiteral("a"));
        d.B_Pesquisa()->click();
        // The second search replaces the first condition, so only one WHERE line is expected.
        d.Word_Search()->setText(QStringLiteral("p"));
        d.B_Pesquisa()->click();
        lines = d.Query().sql();
        for (int row = 0; row < d.Query().recordCount(); ++row)
            codes << d.Query().valueAt(row, 0).toInt();
    });
    // mid(3) skips the three wrapping lines; the condition compares the upper-cased column text
    // with a bound word.
    QCOMPARE(lines.mid(3), (QStringList{"/* Clausula WHERE */",
                                        "WHERE Upper(CAST(\"Descrição\" AS text)) LIKE Upper(:PALAVRA_PESQUISA)",
                                        "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}));
    // Worked: p matches PARAFUSO SEXTAVADO (1), PARAFUSO ALLEN (2) and PORCA NYLON (3) but not
    // ARRUELA D'AGUA; sorted by Descrição that gives 2, 1, 3.
    QCOMPARE(codes, (QList<int>{2, 1, 3}));
}

void tst_TF_PesquisaGlobal2::enterInSearchAreaSearchesThenGoesToGrid()
{
    int rows = -1;
    bool gridFocused = false;
    const QVariant value = open([&](TF_PesquisaGlobal2 &d) {
        d.Word_Search()->setFocus();
        d.Word_Search()->setText(QStringLiteral("porca"));
        // Return in the search edit searches and must move focus to the grid, where a second
        // Return confirms the single PORCA NYLON row, code 3.
        QTest::keyClick(d.Word_Search(), Qt::Key_Return);
        rows = d.Query().recordCount();
        gridFocused = d.focusWidget() == d.DBGrid1();
        QTest::keyClick(d.DBGrid1(), Qt::Key_Return);
    });
    QCOMPARE(rows, 1);
    QVERIFY(gridFocused);
    QCOMPARE(value.toInt(), 3);
}

void tst_TF_PesquisaGlobal2::plainStyleHidesTheSearch()
{
    bool panel = true;
    bool button = true;
    bool action = true;
    open([&](TF_PesquisaGlobal2 &d) {
        panel = d.Panel1()->isVisible();
        button = d.B_Pesquisa()->isVisible();
        action = d.Pesquisar1()->isEnabled();
    }, 1, 2, 1, pgStyle::pgSingle);
    QVERIFY(!panel);
    QVERIFY(!button);
    QVERIFY(!action);
}

QTEST_MAIN(tst_TF_PesquisaGlobal2)
#include "tst_tf_pesquisaglobal2.moc"
