/*
 * Tests the TF_PesquisaGlobal5 search dialog with the same timer-driven open as the
 * TF_PesquisaGlobal2 tests, here also passing an order field to Open. Searches go through the
 * search helper, which sets word and operator and runs B_LocalizaClick under kovar::ui::guard;
 * tests that expect an exception call B_LocalizaClick directly and catch it themselves. The cases
 * cover the wrapped statement, replaced conditions, kept sorting, confirming and cancelling,
 * literal matching of special characters, refused input, where Enter goes, matching dates and
 * numbers as shown, and column widths and tooltips in the grid.
 */
#include "searchsession.h"

#include <framework/search/searchstatement.h>
#include <framework/search/tf_pesquisaglobal5.h>
#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/query.h>
#include <platform/ui/abort.h>
#include <platform/ui/columnwidth.h>
#include <platform/ui/grid.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/messagerecorder.h>
#include <tests/support/testdatabase.h>

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <libpq-fe.h>

#include <algorithm>
#include <functional>
#include <memory>

using kovar::framework::pgStyle;
using kovar::framework::TF_PesquisaGlobal5;
namespace db = kovar::db;

namespace {

// Data holds timestamps, and ROWID is the row's ctid, which this dialog must keep out of both the
// grid and the column list.
const QString Materials = QStringLiteral(
    "select codigo as \"Código\", nome as \"Descrição\", data as \"Data\", ctid as ROWID from tst_item");

} // namespace

class tst_TF_PesquisaGlobal5 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wrappedStatementLines();
    void successiveSearchesLeaveOneCondition();
    void sortThenSearchKeepsSort();
    void searchResults_data();
    void searchResults();
    void cancelReturnsNull_data();
    void cancelReturnsNull();
    void emptyResultCellReturnsNull();
    void callerOrderByWorks();
    void rowIdHiddenAndUnlisted();
    void defaultFieldBeyondColumns();
    void hostileWordsSearchedLiterally_data();
    void hostileWordsSearchedLiterally();
    void rejectedStatementLeavesDialogUsable();
    void enterSearchesOnlyInTheSearchEdit_data();
    void enterSearchesOnlyInTheSearchEdit();
    void wordSearchReadsValuesAsShown_data();
    void wordSearchReadsValuesAsShown();
    void lookUpColumnsShowValuesWhole_data();
    void lookUpColumnsShowValuesWhole();

private:
    // Opens the dialog and runs `whileShown` inside its modal loop; closes it if still open.
    QVariant open(const std::function<void(TF_PesquisaGlobal5 &)> &whileShown, int resultField = 1,
                  int defaultField = 2, int defaultOperator = 3, const QString &sql = Materials,
                  const QString &orderField = QString());
    // Defaults to Contendo, so most searches test containment whatever defaultOperator selected.
    void search(TF_PesquisaGlobal5 &dialog, const QString &word, const QString &op = QStringLiteral("Contendo"));
    // The eight rows inserted in initTestCase must survive every search.
    int itemCount();

    std::unique_ptr<kovar::framework::test::SearchSession> m_session;
};

void tst_TF_PesquisaGlobal5::initTestCase()
{
    // Rows are shaped for cases: 3 and 6 differ only by a percent sign, 7 and 8 only by underscore
    // against X, 5 has no name and 4 holds a quote. In tst_lookup the repeat makes a 255-character
    // note, the one value expected to be wider than a column may start.
    m_session = std::make_unique<kovar::framework::test::SearchSession>(QStringLiteral(
        "create table tst_item (codigo integer primary key, nome varchar(60), data timestamp(0));"
        "insert into tst_item values (1, 'PARAFUSO SEXTAVADO', '2024-01-15'), (2, 'PARAFUSO ALLEN', '2024-02-01'),"
        " (3, 'PORCA 50% NYLON', '2024-03-10'), (4, 'ARRUELA D''AGUA', null), (5, null, '2024-04-01'),"
        " (6, 'PORCA 50 NYLON', null), (7, 'FITA A_B', null), (8, 'FITA AXB', null);"
        "create table tst_lookup (codigo varchar(8), nome varchar(120), unidade varchar(6), valor numeric(15,2),"
        " visto date, momento timestamp(0), observacao varchar(400));"
        "insert into tst_lookup values"
        " ('01', 'ALMOXARIFADO CENTRAL', 'UN', 1234567.89, '2026-12-01', '2026-12-15 15:00:00', 'curta'),"
        " ('0002', 'LUVA DE VAQUETA TAMANHO GG', 'PAR', 12.5, null, null, repeat('OBSERVACAO LONGA ', 15)),"
        " ('03', 'LUVA DE VAQUETA TAMANHO P', 'PAR', -0.5, '2026-01-31', '2026-01-31 00:00:00', null)"));
}

void tst_TF_PesquisaGlobal5::cleanupTestCase()
{
    m_session.reset();
}

QVariant tst_TF_PesquisaGlobal5::open(const std::function<void(TF_PesquisaGlobal5 &)> &whileShown, int resultField,
                                      int defaultField, int defaultOperator, const QString &sql,
                                      const QString &orderField)
{
    TF_PesquisaGlobal5 dialog;
    QTimer::singleShot(0, &dialog, [&] {
        whileShown(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
    // The style is fixed to pgWordSearch, so the search panel is always present.
    return dialog.Open(sql, resultField, defaultField, defaultOperator, pgStyle::pgWordSearch, orderField);
}

void tst_TF_PesquisaGlobal5::search(TF_PesquisaGlobal5 &dialog, const QString &word, const QString &op)
{
    dialog.Word_Search()->setText(word);
    dialog.ComboBox2()->setCurrentText(op);
    kovar::ui::guard([&] { dialog.B_LocalizaClick(); });
}

int tst_TF_PesquisaGlobal5::itemCount()
{
    return kovar::test::scalar(m_session->admin(), QStringLiteral("select count(*) from tst_item")).toInt();
}

void tst_TF_PesquisaGlobal5::wrappedStatementLines()
{
    QStringList lines;
    // The order field is passed with spaces around it; the expected last line shows it trimmed and
    // quoted.
    open([&](TF_PesquisaGlobal5 &d) { lines = d.Query().sql(); }, 1, 2, 3, Materials, QStringLiteral(" Descrição "));
    const QStringList expected{"SELECT * FROM (", Materials, ") T", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                               "ORDER BY \"Descrição\""};
    QCOMPARE(lines, expected);
}

void tst_TF_PesquisaGlobal5::successiveSearchesLeaveOneCondition()
{
    QStringList lines;
    int rows = -1;
    open([&](TF_PesquisaGlobal5 &d) {
        search(d, QStringLiteral("PARAFUSO"));
        search(d, QStringLiteral("PORCA"));
        lines = d.Query().sql();
        rows = d.Query().recordCount();
    });
    // Worked: had the second search appended its condition, a second WHERE line would push the
    // ORDER BY marker past where + 2.
    const qsizetype where = lines.indexOf(QStringLiteral("/* Clausula WHERE */"));
    QCOMPARE(lines.indexOf(QStringLiteral("/* Clausula ORDER BY */")), where + 2);
    QCOMPARE(lines.count(QStringLiteral("/* Clausula WHERE */")), 1);
    // PORCA matches rows 3 and 6 only.
    QCOMPARE(rows, 2);
}

void tst_TF_PesquisaGlobal5::sortThenSearchKeepsSort()
{
    QStringList lines;
    QVariant first;
    open([&](TF_PesquisaGlobal5 &d) {
        d.DBGrid1TitleClick(QStringLiteral("Descrição"));
        search(d, QStringLiteral("PARAFUSO"));
        lines = d.Query().sql();
        first = d.Query().field(1)->value();
    });
    // The sort chosen before the search must survive it as the last line, putting PARAFUSO ALLEN
    // before PARAFUSO SEXTAVADO.
    QCOMPARE(lines.last(), QStringLiteral("ORDER BY \"Descrição\""));
    QCOMPARE(first.toString(), QStringLiteral("PARAFUSO ALLEN"));
}

void tst_TF_PesquisaGlobal5::searchResults_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVariant>("result");
    // staysOpen false means the dialog closed itself and Open returns the row's code; when it
    // stays open, the callback's reject makes Open return null.
    QTest::newRow("single match confirms itself") << "allen" << "Contendo" << false << 1 << QVariant(2);
    QTest::newRow("many matches stay on the first row") << "parafuso" << "Iniciado" << true << 2 << QVariant();
    QTest::newRow("zero matches leave an empty grid") << "martelo" << "Contendo" << true << 0 << QVariant();
    QTest::newRow("ends with") << "nylon" << "Finalizado" << true << 2 << QVariant();
    // Upper-casing both sides makes the word equal PORCA 50 NYLON (6) but not PORCA 50% NYLON (3).
    QTest::newRow("equal in upper case") << "porca 50 nylon" << "=" << false << 1 << QVariant(6);
    // An empty word with Contendo matches every named row: eight rows less row 5, whose name is
    // null.
    QTest::newRow("empty word matches every non-empty name") << "" << "Contendo" << true << 7 << QVariant();
}

void tst_TF_PesquisaGlobal5::searchResults()
{
    QFETCH(QString, word);
    QFETCH(QString, op);
    QFETCH(bool, staysOpen);
    QFETCH(int, rows);
    QFETCH(QVariant, result);
    bool open_ = false;
    int count = -1;
    int recNo = -1;
    const QVariant value = open([&](TF_PesquisaGlobal5 &d) {
        search(d, word, op);
        open_ = d.isVisible();
        count = d.Query().recordCount();
        recNo = d.Query().recNo();
    });
    QCOMPARE(open_, staysOpen);
    QCOMPARE(count, rows);
    // With several rows the current record must be the first, recNo counting from 1.
    if (rows > 1)
        QCOMPARE(recNo, 1);
    QCOMPARE(value.isNull(), result.isNull());
    if (!result.isNull())
        QCOMPARE(value.toInt(), result.toInt());
}

void tst_TF_PesquisaGlobal5::cancelReturnsNull_data()
{
    // Each way of leaving the dialog must make Open return null.
    QTest::addColumn<int>("how");
    QTest::newRow("cancel button") << 0;
    QTest::newRow("escape key") << 1;
    QTest::newRow("closing the window") << 2;
    QTest::newRow("confirming an empty grid") << 3;
}

void tst_TF_PesquisaGlobal5::cancelReturnsNull()
{
    QFETCH(int, how);
    const QVariant value = open([&](TF_PesquisaGlobal5 &d) {
        switch (how) {
        case 0: d.B_Cancela()->click(); break;
        case 1: QTest::keyClick(d.DBGrid1(), Qt::Key_Escape); break;
        case 2: d.close(); break;
        case 3:
            // martelo matches nothing, so Return in the grid confirms an empty grid.
            search(d, QStringLiteral("martelo"));
            QTest::keyClick(d.DBGrid1(), Qt::Key_Return);
            break;
        }
    });
    QVERIFY(value.isNull());
}

void tst_TF_PesquisaGlobal5::emptyResultCellReturnsNull()
{
    const QVariant value = open([&](TF_PesquisaGlobal5 &d) {
        // resultField 2 is the Descrição column and row 5's name is null, so confirming it must
        // give a null value.
        d.Query().locate(QStringLiteral("Código"), 5);
        QTest::keyClick(d.DBGrid1(), Qt::Key_Return);
    }, 2);
    QVERIFY(value.isNull());
}

void tst_TF_PesquisaGlobal5::callerOrderByWorks()
{
    // The caller's own order by codigo desc stays inside the wrapping; parafuso matches codes 1
    // and 2, code 2 comes first, and resultField 2 returns its Descrição.
    const QVariant value = open([&](TF_PesquisaGlobal5 &d) {
        search(d, QStringLiteral("parafuso"));
        d.B_OK()->click();
    }, 2, 2, 3, QStringLiteral("select codigo as \"Código\", nome as \"Descrição\" from tst_item order by codigo desc"));
    QCOMPARE(value.toString(), QStringLiteral("PARAFUSO ALLEN"));
}

void tst_TF_PesquisaGlobal5::rowIdHiddenAndUnlisted()
{
    QStringList listed;
    bool hidden = false;
    int selected = -2;
    open([&](TF_PesquisaGlobal5 &d) {
        for (int i = 0; i < d.ComboBox1()->count(); ++i)
            listed << d.ComboBox1()->itemText(i);
        // Column 3 is the ROWID column; it must be hidden before the search and still hidden once
        // the grid is refilled.
        hidden = d.DBGrid1()->isColumnHidden(3);
        // defaultField 2 selects index 1, Descrição: field numbers count from 1, list indexes from
        // 0.
        selected = d.ComboBox1()->currentIndex();
        search(d, QStringLiteral("parafuso"));
        hidden = hidden && d.DBGrid1()->isColumnHidden(3);
    });
    QCOMPARE(listed, (QStringList{"Código", "Descrição", "Data"}));
    QVERIFY(hidden);
    QCOMPARE(selected, 1);
}

void tst_TF_PesquisaGlobal5::defaultFieldBeyondColumns()
{
    int selected = 0;
    bool failed = false;
    open([&](TF_PesquisaGlobal5 &d) {
        // defaultField 9 is past the three listed columns, so nothing is selected and the search
        // is expected to fail with db::DbError, caught here to be checked.
        selected = d.ComboBox1()->currentIndex();
        d.Word_Search()->setText(QStringLiteral("x"));
        try {
            d.B_LocalizaClick();
        } catch (const db::DbError &) {
            failed = true;
        }
    }, 1, 9);
    QCOMPARE(selected, -1);
    QVERIFY(failed);
}

void tst_TF_PesquisaGlobal5::hostileWordsSearchedLiterally_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("rows");
    // Each word must match only as literal text: d'agua finds row 4, 50% finds row 3 but not 6,
    // a_b finds row 7 but not 8; the rest find nothing.
    QTest::newRow("quotation mark") << "d'agua" << 1;
    QTest::newRow("percent sign") << "50%" << 1;
    QTest::newRow("underscore") << "a_b" << 1;
    QTest::newRow("statement break") << "'; delete from tst_item; --" << 0;
    QTest::newRow("comment mark") << "*/ or 1=1 /*" << 0;
    QTest::newRow("double quotation mark") << "\" or \"x\" = \"x" << 0;
    QTest::newRow("backslash") << "\\" << 0;
}

void tst_TF_PesquisaGlobal5::hostileWordsSearchedLiterally()
{
    QFETCH(QString, word);
    QFETCH(int, rows);
    int count = -1;
    QStringList lines;
    open([&](TF_PesquisaGlobal5 &d) {
        d.Word_Search()->setText(word);
        d.ComboBox2()->setCurrentText(QStringLiteral("Contendo"));
        try {
            d.B_LocalizaClick();
        } catch (const kovar::ui::Abort &) {
        }
        count = d.Query().recordCount();
        lines = d.Query().sql();
    });
    QCOMPARE(count, rows);
    // Checked against all statement lines joined, so the word may not appear on any of them.
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(word));
    // Eight rows must remain, so the delete inside the statement-break word never ran.
    QCOMPARE(itemCount(), 8);
}

void tst_TF_PesquisaGlobal5::rejectedStatementLeavesDialogUsable()
{
    int count = -1;
    open([&](TF_PesquisaGlobal5 &d) {
        d.RadioIdentico()->setChecked(true);
        d.ComboBox1()->setCurrentText(QStringLiteral("Código"));
        d.Word_Search()->setText(QStringLiteral("not a number"));
        d.ComboBox2()->setCurrentText(QStringLiteral("="));
        // A word the code column cannot hold is refused before it reaches the server.
        kovar::ui::MessageRecorder messages;
        // The recorder is created just before the click, so only the message from this search is
        // counted.
        QVERIFY_THROWS_EXCEPTION(kovar::ui::Abort, d.B_LocalizaClick());
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown().first().text, QStringLiteral("Número Inválido!"));
        // The refused search must leave the dialog open; with RadioMaiuscula and Descrição
        // restored, a normal search then finds the two PARAFUSO rows.
        QVERIFY(d.isVisible());
        d.RadioMaiuscula()->setChecked(true);
        d.ComboBox1()->setCurrentText(QStringLiteral("Descrição"));
        search(d, QStringLiteral("parafuso"), QStringLiteral("Contendo"));
        count = d.Query().recordCount();
    });
    QCOMPARE(count, 2);
}

void tst_TF_PesquisaGlobal5::enterSearchesOnlyInTheSearchEdit_data()
{
    QTest::addColumn<QString>("control"); // where the focus is when Enter is pressed
    QTest::addColumn<bool>("searched");
    QTest::addColumn<bool>("confirmed");
    // Only Enter in the search edit searches; in the other search-panel controls or the grid it
    // confirms the current row, closing the dialog with a non-null value.
    QTest::newRow("search edit") << "Word_Search" << true << false;
    QTest::newRow("column list of the search panel") << "ComboBox1" << false << true;
    QTest::newRow("operator list of the search panel") << "ComboBox2" << false << true;
    QTest::newRow("case choice of the search panel") << "RadioMaiuscula" << false << true;
    QTest::newRow("grid") << "DBGrid1" << false << true;
}

void tst_TF_PesquisaGlobal5::enterSearchesOnlyInTheSearchEdit()
{
    QFETCH(QString, control);
    QFETCH(bool, searched);
    QFETCH(bool, confirmed);
    bool conditionAdded = false;
    bool stillOpen = true;
    const QVariant value = open([&](TF_PesquisaGlobal5 &d) {
        d.Word_Search()->setText(QStringLiteral("P"));
        // Controls are looked up by object name, so these strings must match the widgets' object
        // names; a failed QVERIFY returns only from the callback.
        QWidget *target = d.findChild<QWidget *>(control);
        QVERIFY(target);
        // The window is activated so setFocus takes effect and the key goes to the focused
        // control.
        d.activateWindow();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // A statement line starting with WHERE shows that a search ran.
        conditionAdded = !d.Query().sql().filter(QRegularExpression(QStringLiteral("^WHERE "))).isEmpty();
        stillOpen = d.isVisible();
    });
    QCOMPARE(conditionAdded, searched);
    QCOMPARE(!stillOpen, confirmed);
    QCOMPARE(!value.isNull(), confirmed);
}

void tst_TF_PesquisaGlobal5::wordSearchReadsValuesAsShown_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("codes"); // rows found, in code order
    // Words are written as the grid shows values, with day/month/year dates and a decimal comma:
    // 15/01 is 2024-01-15, row 1.
    QTest::newRow("day and month of a date") << "Data" << "15/01" << "Contendo" << "1";
    QTest::newRow("whole date") << "Data" << "10/03/2024" << "Iniciado" << "3";
    // Finalizado with /2024 finds every row that has a date; rows 4, 6, 7 and 8 have none.
    QTest::newRow("month and year") << "Data" << "/2024" << "Finalizado" << "1,2,3,5";
    // Valor is codigo times 1.5: 1.5, 3, 4.5, 6, 7.5, 9, 10.5, 12; those containing ,5 belong to
    // codes 1, 3, 5 and 7.
    QTest::newRow("decimal comma") << "Valor" << ",5" << "Contendo" << "1,3,5,7";
    // Only code 2's value, 3, starts with 3.
    QTest::newRow("whole number without decimals") << "Valor" << "3" << "Iniciado" << "2";
}

void tst_TF_PesquisaGlobal5::wordSearchReadsValuesAsShown()
{
    QFETCH(QString, column);
    QFETCH(QString, word);
    QFETCH(QString, op);
    QFETCH(QString, codes);
    const QString sql = QStringLiteral("select codigo as \"Código\", nome as \"Descrição\", data as \"Data\","
                                       " codigo * 1.5 as \"Valor\" from tst_item");
    QStringList found;
    open([&](TF_PesquisaGlobal5 &d) {
        d.ComboBox1()->setCurrentText(column);
        // Sorting by Código makes found come out in code order, as the expected strings are
        // written.
        d.DBGrid1TitleClick(QStringLiteral("Código"));
        search(d, word, op);
        for (int row = 0; row < d.Query().recordCount(); ++row)
            found << d.Query().valueAt(row, 0).toString();
    }, 1, 2, 3, sql);
    QCOMPARE(found.join(QLatin1Char(',')), codes);
}

void tst_TF_PesquisaGlobal5::lookUpColumnsShowValuesWhole_data()
{
    QTest::addColumn<QString>("sql");
    // The titles of the columns whose longest value is wider than a column may start.
    QTest::addColumn<QStringList>("cut");
    // The first three cases expect no cut column; only the 255-character note in the last one
    // exceeds the widest a column may start.
    QTest::newRow("warehouse code and name")
        << QStringLiteral("select codigo as \"Código\", nome as \"Descrição\" from tst_lookup") << QStringList();
    QTest::newRow("material with unit, amount and dates")
        << QStringLiteral("select codigo as \"Código\", nome as \"Descrição\", unidade as \"Unidade\","
                          " valor as \"Valor\", visto as \"Visto\", momento as \"Momento\" from tst_lookup")
        << QStringList();
    QTest::newRow("a name made by an expression, of no declared length")
        << QStringLiteral("select codigo || ' - ' || nome as \"Material\", valor from tst_lookup") << QStringList();
    QTest::newRow("notes longer than a column may start")
        << QStringLiteral("select codigo as \"Código\", observacao as \"Observação\", nome as \"Descrição\""
                          " from tst_lookup")
        << QStringList{QStringLiteral("Observação")};
}

void tst_TF_PesquisaGlobal5::lookUpColumnsShowValuesWhole()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, cut);
    QStringList problems;
    QStringList cutColumns;
    int rows = 0;
    open([&](TF_PesquisaGlobal5 &d) {
        kovar::ui::Grid *grid = d.grid();
        const QAbstractItemModel *model = grid->model();
        rows = model->rowCount();
        const QFontMetrics cells(grid->font());
        // The room around a cell's text, taken as the focus-frame margin plus one pixel on each
        // side.
        const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        // A column must be at least as wide as its longest value plus margins, but never more than
        // this bound.
        const int bound = kovar::ui::ColumnWidth::bound(cells);
        if (grid->wordWrap())
            problems << QStringLiteral("the grid wraps its texts");
        for (int row = 0; row < rows; ++row) {
            // A row two lines high or more would mean text wrapped onto a second line.
            if (grid->rowHeight(row) >= 2 * cells.lineSpacing())
                problems << QStringLiteral("row %1 is %2 pixels high").arg(row).arg(grid->rowHeight(row));
        }
        for (int column = 0; column < model->columnCount(); ++column) {
            const QString title = model->headerData(column, Qt::Horizontal).toString();
            int longest = 0;
            for (int row = 0; row < rows; ++row) {
                const QModelIndex cell = model->index(row, column);
                const QString text = cell.data().toString();
                longest = std::max(longest, cells.horizontalAdvance(text));
                // A value that fits its column must not be reported as cut.
                if (cells.horizontalAdvance(text) + margins <= grid->columnWidth(column)) {
                    if (!grid->cutText(cell).isEmpty())
                        problems << QStringLiteral("%1 fits but is reported cut").arg(text);
                    continue;
                }
                if (!cutColumns.contains(title))
                    cutColumns << title;
                // The cut value shows whole in the cell's tooltip.
                const QPoint at = grid->visualRect(cell).center();
                // A synthetic tooltip event at the cell's centre, sent to the viewport, makes the
                // grid show its tooltip, whose text is then read back.
                QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
                QApplication::sendEvent(grid->viewport(), &help);
                if (QToolTip::text() != text)
                    problems << QStringLiteral("the tooltip of %1 holds \"%2\"").arg(title, QToolTip::text());
                // Hidden again so each cell's check starts without a tooltip left over.
                QToolTip::hideText();
            }
            // Worked: with a longest value of 100 pixels and margins of 6, the column must be at
            // least 106 pixels wide, or the bound if that is smaller.
            if (grid->columnWidth(column) < std::min(longest + margins, bound))
                problems << QStringLiteral("%1 is %2 pixels wide for a value of %3").arg(title).arg(grid->columnWidth(column)).arg(longest);
        }
        // Even with wide columns the dialog must fit the screen's available width.
        if (d.width() > d.screen()->availableGeometry().width())
            problems << QStringLiteral("the dialog is wider than the screen");
    }, 1, 2, 3, sql);
    // Every case reads the three tst_lookup rows.
    QCOMPARE(rows, 3);
    QCOMPARE(problems, QStringList());
    QCOMPARE(cutColumns, cut);
}

QTEST_MAIN(tst_TF_PesquisaGlobal5)
#include "tst_tf_pesquisaglobal5.moc"
