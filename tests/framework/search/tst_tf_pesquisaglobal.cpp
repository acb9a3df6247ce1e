/*
 * Exercises the TF_PesquisaGlobal pick-list dialog over a query on tst_item, with or without word
 * search. The open helper sets the statement, the word-search flag and the result column, then
 * queues the test body to run once the modal Open call is processing events. Afterwards it rejects
 * the dialog if the body left it open. Open returns the result column of a confirmed row, and
 * GetResults keeps the last confirmed row's columns across later calls. The tests cover the search
 * modes bound through :WordSearch, header clicks that rewrite the ORDER BY, a broken sort that is
 * rolled back, and which keys act depending on focus.
 */
#include "searchsession.h"

#include <framework/search/tf_pesquisaglobal.h>
#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/grid.h>
#include <platform/ui/messagerecorder.h>
#include <tests/support/testdatabase.h>

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <libpq-fe.h>

#include <functional>
#include <memory>

using kovar::framework::TF_PesquisaGlobal;
namespace db = kovar::db;
namespace ui = kovar::ui;

namespace {

// upper(nome) lets lower-case input match; row 5's null name never satisfies like, so the empty
// word shows 7 of the 8 rows.
const QString Searchable = QStringLiteral("select codigo, nome, data from tst_item where upper(nome) like :WordSearch");
// No parameter and no condition, so all 8 rows show.
const QString Plain = QStringLiteral("select codigo, nome from tst_item");

} // namespace

class tst_TF_PesquisaGlobal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void showingOffersTheSearch_data();
    void showingOffersTheSearch();
    void wordSearchModes_data();
    void wordSearchModes();
    void titleClicksAlternateTheSort_data();
    void titleClicksAlternateTheSort();
    void sortKeepsConditionAndParameter();
    void sortByTheWholeOldSortDropsIt();
    void rejectedSortRestoresTheStatement();
    void confirmedRowGivesEveryColumn();
    void cancelKeepsThePreviousResults_data();
    void cancelKeepsThePreviousResults();
    void keysActInTheirArea();
    void rejectedStatementRaisesToTheCaller();

private:
    // Runs `whileShown` inside the dialog's modal loop and closes the dialog if still open.
    QVariant open(TF_PesquisaGlobal &dialog, const QString &sql, bool wordSearch,
                  const std::function<void(TF_PesquisaGlobal &)> &whileShown, int resultField = 1);
    static QList<int> codes(const db::Query &query);
    int itemCount();

    std::unique_ptr<kovar::framework::test::SearchSession> m_session;
};

void tst_TF_PesquisaGlobal::initTestCase()
{
    // Rows 3 and 6 differ only by the percent sign, and rows 7 and 8 only by underscore against X,
    // so a wildcard reading would match both in each pair. Row 4 has a quotation mark and row 5 a
    // null name.
    m_session = std::make_unique<kovar::framework::test::SearchSession>(QStringLiteral(
        "create table tst_item (codigo integer primary key, nome varchar(60), data timestamp(0));"
        "insert into tst_item values (1, 'PARAFUSO SEXTAVADO', '2024-01-15'), (2, 'PARAFUSO ALLEN', '2024-02-01'),"
        " (3, 'PORCA 50% NYLON', '2024-03-10'), (4, 'ARRUELA D''AGUA', null), (5, null, '2024-04-01'),"
        " (6, 'PORCA 50 NYLON', null), (7, 'FITA A_B', null), (8, 'FITA AXB', null)"));
}

void tst_TF_PesquisaGlobal::cleanupTestCase()
{
    m_session.reset();
}

QVariant tst_TF_PesquisaGlobal::open(TF_PesquisaGlobal &dialog, const QString &sql, bool wordSearch,
                                     const std::function<void(TF_PesquisaGlobal &)> &whileShown, int resultField)
{
    dialog.Query().setSql(sql);
    dialog.setWordSearch(wordSearch);
    dialog.setResultField(resultField);
    // The step ends with this call: a search that fails before the dialog shows leaves it (and
    // its references to this call's arguments) to no later event loop.
    QObject step;
    QTimer::singleShot(0, &step, [&] {
        whileShown(dialog);
        // A body that already confirmed or cancelled has closed the dialog, so no second reject is
        // sent.
        if (dialog.isVisible())
            dialog.reject();
    });
    // Null when the dialog is cancelled, as cancelKeepsThePreviousResults shows.
    return dialog.Open();
}

QList<int> tst_TF_PesquisaGlobal::codes(const db::Query &query)
{
    QList<int> result;
    for (int row = 0; row < query.recordCount(); ++row)
        result << query.valueAt(row, 0).toInt();
    return result;
}

int tst_TF_PesquisaGlobal::itemCount()
{
    return kovar::test::scalar(m_session->admin(), QStringLiteral("select count(*) from tst_item")).toInt();
}

void tst_TF_PesquisaGlobal::showingOffersTheSearch_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("wordSearch");
    QTest::addColumn<int>("rows");
    QTest::newRow("word search: the empty word shows every named row") << Searchable << true << 7;
    QTest::newRow("plain pick list") << Plain << false << 8;
}

// Each captured value starts at the opposite of its expectation, so a body that never ran fails
// the comparisons. The stale text in the search edit must be cleared on open.
void tst_TF_PesquisaGlobal::showingOffersTheSearch()
{
    QFETCH(QString, sql);
    QFETCH(bool, wordSearch);
    QFETCH(int, rows);
    TF_PesquisaGlobal dialog;
    dialog.Word_Search()->setText(QStringLiteral("left from before"));
    bool panel = !wordSearch;
    bool searchEnabled = !wordSearch;
    QString word = QStringLiteral("?");
    int count = -1;
    bool focusInEdit = !wordSearch;
    open(dialog, sql, wordSearch, [&](TF_PesquisaGlobal &d) {
        panel = d.Panel1()->isVisible();
        searchEnabled = d.Pesquisar1()->isEnabled();
        word = d.Word_Search()->text();
        count = d.Query().recordCount();
        focusInEdit = d.focusWidget() == d.Word_Search();
    });
    QCOMPARE(panel, wordSearch);
    QCOMPARE(searchEnabled, wordSearch);
    QCOMPARE(focusInEdit, wordSearch);
    QCOMPARE(word, QString());
    QCOMPARE(count, rows);
    // The query is closed again once Open returns.
    QVERIFY(!dialog.Query().active());
}

void tst_TF_PesquisaGlobal::wordSearchModes_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("expected");
    // Mode 1 matches anywhere, 2 at the start and 3 at the end of the name.
    QTest::newRow("content, lower case typed") << "nylon" << 1 << QList<int>{3, 6};
    QTest::newRow("starts with") << "parafuso" << 2 << QList<int>{1, 2};
    QTest::newRow("starts with does not match inside") << "nylon" << 2 << QList<int>{};
    QTest::newRow("ends with") << "allen" << 3 << QList<int>{2};
    QTest::newRow("word trimmed") << "  porca  " << 2 << QList<int>{3, 6};
    QTest::newRow("percent sign is literal") << "50%" << 1 << QList<int>{3};
    QTest::newRow("underscore is literal") << "a_b" << 1 << QList<int>{7};
    QTest::newRow("quotation mark is literal") << "d'agua" << 1 << QList<int>{4};
    QTest::newRow("statement break is literal") << "'; delete from tst_item; --" << 1 << QList<int>{};
    QTest::newRow("comment mark is literal") << "*/ or 1=1 /*" << 1 << QList<int>{};
}

// Checks the mode's radio button, searches, and expects the statement text unchanged, since the
// word is bound and not spliced. The table must still hold 8 rows afterwards.
void tst_TF_PesquisaGlobal::wordSearchModes()
{
    QFETCH(QString, word);
    QFETCH(int, mode);
    QFETCH(QList<int>, expected);
    TF_PesquisaGlobal dialog;
    QList<int> found;
    QStringList lines;
    open(dialog, Searchable, true, [&](TF_PesquisaGlobal &d) {
        QRadioButton *radio[] = {d.RadioButton1(), d.RadioButton2(), d.RadioButton3()};
        radio[mode - 1]->setChecked(true);
        d.Word_Search()->setText(word);
        d.B_Pesquisa()->click();
        found = codes(d.Query());
        lines = d.Query().sql();
    });
    // Sorted because the statement gives no order.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, expected);
    QCOMPARE(lines, QStringList{Searchable});
    QCOMPARE(itemCount(), 8);
}

void tst_TF_PesquisaGlobal::titleClicksAlternateTheSort_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("firstCode");
    // Each click flips the direction, and the statement gains a marker comment naming it;
    // descending puts code 8 first.
    QTest::newRow("one click sorts ascending") << 1 << " ASC /* ORDER ASC */" << 1;
    QTest::newRow("second click sorts descending") << 2 << " DESC /* ORDER DESC */" << 8;
    QTest::newRow("third click ascending again") << 3 << " ASC /* ORDER ASC */" << 1;
}

void tst_TF_PesquisaGlobal::titleClicksAlternateTheSort()
{
    QFETCH(int, clicks);
    QFETCH(QString, direction);
    QFETCH(int, firstCode);
    TF_PesquisaGlobal dialog;
    QString text;
    int first = -1;
    open(dialog, Plain, false, [&](TF_PesquisaGlobal &d) {
        for (int i = 0; i < clicks; ++i)
            emit d.DBGrid1()->horizontalHeader()->sectionClicked(0);
        text = d.Query().sqlText();
        first = d.Query().valueAt(0, 0).toInt();
    });
    // simplified() folds line breaks, so the text is compared as a single line.
    QCOMPARE(text.simplified(), Plain + QStringLiteral(" order by \"codigo\"") + direction);
    QCOMPARE(first, firstCode);
}

void tst_TF_PesquisaGlobal::sortKeepsConditionAndParameter()
{
    TF_PesquisaGlobal dialog;
    QList<int> found;
    QString text;
    // The existing "order by data" is replaced by a sort on codigo, while the where condition and
    // :WordSearch stay in place.
    open(dialog, Searchable + QStringLiteral("\norder by data"), true, [&](TF_PesquisaGlobal &d) {
        d.Word_Search()->setText(QStringLiteral("parafuso"));
        d.B_Pesquisa()->click();
        TF_PesquisaGlobal::OrdenaGrid(d.DBGrid1(), 0);
        TF_PesquisaGlobal::OrdenaGrid(d.DBGrid1(), 0);
        found = codes(d.Query());
        text = d.Query().sqlText();
    });
    // Two calls give descending order, so PARAFUSO ALLEN (2) comes before PARAFUSO SEXTAVADO (1).
    QCOMPARE(found, (QList<int>{2, 1}));
    QCOMPARE(text.simplified(), QStringLiteral("select codigo, nome, data from tst_item where upper(nome) like "
                                               ":WordSearch order by \"codigo\" DESC /* ORDER DESC */"));
}

void tst_TF_PesquisaGlobal::sortByTheWholeOldSortDropsIt()
{
    TF_PesquisaGlobal dialog;
    QString text;
    int rows = -1;
    // When the statement already ends in exactly the order on this column, sorting that column
    // drops the order by entirely, and all 8 rows still load.
    open(dialog, Plain + QStringLiteral(" order by \"codigo\""), false, [&](TF_PesquisaGlobal &d) {
        TF_PesquisaGlobal::OrdenaGrid(d.DBGrid1(), 0);
        text = d.Query().sqlText();
        rows = d.Query().recordCount();
    });
    QVERIFY2(!text.contains(QStringLiteral("order by")), qPrintable(text));
    QCOMPARE(rows, 8);
}

void tst_TF_PesquisaGlobal::rejectedSortRestoresTheStatement()
{
    // The first "where" of the text sits inside a literal: the rebuilt statement is broken.
    const QString sql = QStringLiteral("select codigo, 'somewhere' as lugar from tst_item where codigo < :limite");
    TF_PesquisaGlobal dialog;
    ui::MessageRecorder messages;
    QStringList lines;
    QList<int> found;
    bool active = false;
    dialog.Query().setSql(sql);
    // Set before Open so the restored statement still runs with limit 4, giving codes 1 to 3.
    dialog.Query().paramByName(QStringLiteral("limite")).setValue(4);
    open(dialog, sql, false, [&](TF_PesquisaGlobal &d) {
        TF_PesquisaGlobal::OrdenaGrid(d.DBGrid1(), 0);
        lines = d.Query().sql();
        active = d.Query().active();
        found = codes(d.Query());
    });
    // Expects a single error message, with the statement, its parameter and the open query all as
    // before.
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().first().text, QStringLiteral("Erro no filtro!"));
    QCOMPARE(messages.shown().first().kind, ui::MessageKind::Error);
    QCOMPARE(lines, QStringList{sql});
    QVERIFY(active);
    QCOMPARE(found, (QList<int>{1, 2, 3}));
}

void tst_TF_PesquisaGlobal::confirmedRowGivesEveryColumn()
{
    TF_PesquisaGlobal dialog;
    // Result column 2 is nome, so the confirmed row gives its name.
    const QVariant value = open(dialog, Searchable, true, [&](TF_PesquisaGlobal &d) {
        d.Word_Search()->setText(QStringLiteral("allen"));
        d.B_Pesquisa()->click();
        d.B_OK()->click();
    }, 2);
    QCOMPARE(value.toString(), QStringLiteral("PARAFUSO ALLEN"));
    // GetResults counts columns from 1; index 0 and an index past the last column both give null.
    QCOMPARE(dialog.GetResults(1).toInt(), 2);
    QCOMPARE(dialog.GetResults(2).toString(), QStringLiteral("PARAFUSO ALLEN"));
    QCOMPARE(dialog.GetResults(3).toDateTime().date(), QDate(2024, 2, 1));
    QVERIFY(dialog.GetResults(4).isNull());
    QVERIFY(dialog.GetResults(0).isNull());
    QVERIFY(!dialog.Query().active());
}

void tst_TF_PesquisaGlobal::cancelKeepsThePreviousResults_data()
{
    QTest::addColumn<int>("how");
    // 0 clicks Cancel, 1 presses Escape in the grid, 2 closes the window.
    QTest::newRow("cancel button") << 0;
    QTest::newRow("escape in the grid") << 1;
    QTest::newRow("closing the window") << 2;
}

void tst_TF_PesquisaGlobal::cancelKeepsThePreviousResults()
{
    QFETCH(int, how);
    TF_PesquisaGlobal dialog;
    // Return in the grid confirms the current row, here code 6.
    const QVariant first = open(dialog, Plain, false, [&](TF_PesquisaGlobal &d) {
        d.Query().locate(QStringLiteral("codigo"), 6);
        d.DBGrid1()->setFocus();
        QTest::keyClick(d.DBGrid1(), Qt::Key_Return);
    });
    QCOMPARE(first.toInt(), 6);
    const QVariant second = open(dialog, Plain, false, [&](TF_PesquisaGlobal &d) {
        d.Query().locate(QStringLiteral("codigo"), 7);
        switch (how) {
        case 0: d.B_Cancela()->click(); break;
        case 1: d.DBGrid1()->setFocus(); QTest::keyClick(d.DBGrid1(), Qt::Key_Escape); break;
        case 2: d.close(); break;
        }
    });
    // A cancelled second call returns null but leaves the first call's results in GetResults.
    QVERIFY(second.isNull());
    QCOMPARE(dialog.GetResults(1).toInt(), 6);
    QCOMPARE(dialog.GetResults(2).toString(), QStringLiteral("PORCA 50 NYLON"));
}

// Return in the search edit searches and moves focus to the grid, and Escape there leaves the
// dialog open. F3 in the grid searches again with the edit's text, and Return in the grid
// confirms.
void tst_TF_PesquisaGlobal::keysActInTheirArea()
{
    TF_PesquisaGlobal dialog;
    int afterEnterInEdit = -1;
    bool gridFocused = false;
    bool openAfterEscInEdit = false;
    int afterF3 = -1;
    const QVariant value = open(dialog, Searchable, true, [&](TF_PesquisaGlobal &d) {
        d.Word_Search()->setFocus();
        d.Word_Search()->setText(QStringLiteral("parafuso"));
        QTest::keyClick(d.Word_Search(), Qt::Key_Return);
        afterEnterInEdit = d.Query().recordCount();
        gridFocused = d.focusWidget() == d.DBGrid1();
        d.Word_Search()->setFocus();
        QTest::keyClick(d.Word_Search(), Qt::Key_Escape);
        openAfterEscInEdit = d.isVisible();
        d.Word_Search()->setText(QStringLiteral("porca"));
        d.DBGrid1()->setFocus();
        QTest::keyClick(d.DBGrid1(), Qt::Key_F3);
        afterF3 = d.Query().recordCount();
        QTest::keyClick(d.DBGrid1(), Qt::Key_Return);
    });
    QCOMPARE(afterEnterInEdit, 2);
    QVERIFY(gridFocused);
    QVERIFY(openAfterEscInEdit);
    QCOMPARE(afterF3, 2);
    // "porca" matches codes 3 and 6, and the statement gives no order, so either may be the
    // current row when Return is pressed.
    QVERIFY(value.toInt() == 3 || value.toInt() == 6);
}

// A failing statement makes Open raise DbError before the dialog is ever shown.
void tst_TF_PesquisaGlobal::rejectedStatementRaisesToTheCaller()
{
    TF_PesquisaGlobal dialog;
    bool shown = false;
    dialog.Query().setSql(QStringLiteral("select codigo from no_such_table"));
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.isVisible();
        dialog.reject();
    });
    QVERIFY_THROWS_EXCEPTION(db::DbError, dialog.Open());
    // Runs the queued call, which finds the dialog still hidden.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QVERIFY(!dialog.Query().active());
}

// Provides the QApplication that the dialog and its modal loop need.
QTEST_MAIN(tst_TF_PesquisaGlobal)
#include "tst_tf_pesquisaglobal.moc"
