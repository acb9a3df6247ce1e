/*
 * Drives the search dialog through its public widgets inside its own modal loop, then checks what
 * Open returns and the state it leaves. The areas covered are how the grid binds and sizes
 * columns, the active/inactive filter, multiple selection, cancelling, and how bad statements and
 * search words are handled. A SearchSession, built once in initTestCase, creates and fills
 * tst_cadastro: seven rows, of which codes 3 and 5 have ativo 0. rowCount reads that table back to
 * show that no search changed it. Each test builds its own dialog and calls open with settings and
 * an optional callback. It compares what the callback captured only after open has returned,
 * because failing checks inside the callback only leave the callback.
 */
#include "searchsession.h"

#include <framework/search/tf_pesquisaglobal5report.h>
#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/messagerecorder.h>
#include <tests/support/testdatabase.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <libpq-fe.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>

using kovar::framework::TF_PesquisaGlobal5Report;
using kovar::framework::TParametrosPesquisa;
namespace db = kovar::db;
namespace ui = kovar::ui;

namespace {

// Single-selection statement: codigo and nome are listed in the grid, while ativo is bound to a
// hidden column, as columnsBoundByPosition shows.
const QString Cadastro = QStringLiteral("select codigo, nome, ativo from tst_cadastro order by codigo");
// Same rows with a leading constant column sel, which multiple selection binds to the mark column
// 0; marks set in the grid are never written back, as multipleSelection checks by counting the
// table's rows afterwards.
const QString Marcavel = QStringLiteral("select 0 as sel, codigo, nome, ativo from tst_cadastro order by codigo");

using Texts = QStringList;

// Joins numbers with commas for failure texts, e.g. {10, 20} gives "10,20".
QString toText(const QList<int> &numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(QLatin1Char(','));
}

// Captures what would reach the error window.
struct UnhandledMessages
{
    // Appends every text given to the unhandled-exception handler to messages while this object
    // lives; the destructor clears the handler, since the lambda captures this and would otherwise
    // outlive it.
    UnhandledMessages()
    {
        ui::setUnhandledExceptionHandler([this](const QString &message) { messages << message; });
    }
    ~UnhandledMessages() { ui::setUnhandledExceptionHandler({}); }
    QStringList messages;
};

} // namespace

// Every slot builds its own dialog; only m_session is shared across slots, created in initTestCase
// and released in cleanupTestCase.
class tst_TF_PesquisaGlobal5Report : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void columnsBoundByPosition_data();
    void columnsBoundByPosition();
    void columnWidthsFollowTheColumnCount_data();
    void columnWidthsFollowTheColumnCount();
    void tooManyFieldsResetsAndReturnsNone_data();
    void tooManyFieldsResetsAndReturnsNone();
    void activeFilter_data();
    void activeFilter();
    void noSituationChosenShowsTheMessage();
    void wordAnywhereInTheStatementTurnsTheFilterOn();
    void inactiveRowsDrawnRed();
    void singleActiveRecordConfirmsItself();
    void multipleSelection_data();
    void multipleSelection();
    void doubleClickMarksAndConfirms();
    void markButtonsKeepTheCurrentRow();
    void cancelReturnsNoneAndResets_data();
    void cancelReturnsNoneAndResets();
    void rejectedStatementSwallowedIntoAReset();
    void hostileWordsSearchedLiterally_data();
    void hostileWordsSearchedLiterally();
    void enterSearchesOnlyInTheSearchEdit_data();
    void enterSearchesOnlyInTheSearchEdit();

private:
    // Fills the settings, opens the dialog and runs `whileShown` inside its modal loop. A dialog
    // still open afterwards is cancelled, after anything the showing itself queued.
    std::optional<QStringList> open(TF_PesquisaGlobal5Report &dialog, const TParametrosPesquisa &settings,
                                    const std::function<void(TF_PesquisaGlobal5Report &)> &whileShown = {});
    // Settings with only the statement and the multiple-selection flag filled; every other field
    // keeps TParametrosPesquisa's defaults.
    static TParametrosPesquisa settings(const QString &sql, bool multiple = false);
    // Values of column codigo, one per record in record order; the query must have a column named
    // codigo.
    static QList<int> codes(const db::Query &query);
    // Counts tst_cadastro through the session's admin connection rather than the dialog's query,
    // so the count doesn't depend on what the dialog left open.
    int rowCount();

    // Owns the test table for the whole run.
    std::unique_ptr<kovar::framework::test::SearchSession> m_session;
};

// Fills the table once for all slots; code 7's name holds a quote, written doubled in the SQL
// literal, and a percent sign for hostileWordsSearchedLiterally.
void tst_TF_PesquisaGlobal5Report::initTestCase()
{
    m_session = std::make_unique<kovar::framework::test::SearchSession>(QStringLiteral(
        "create table tst_cadastro (codigo integer primary key, nome varchar(60), ativo integer);"
        "insert into tst_cadastro values (1, 'CIMENTO CP2', 1), (2, 'CIMENTO BRANCO', 1), (3, 'CAL HIDRATADA', 0),"
        " (4, 'AREIA FINA', 1), (5, 'AREIA GROSSA', 0), (6, 'BRITA 1', 1), (7, 'TINTA D''AGUA 50%', 1)"));
}

void tst_TF_PesquisaGlobal5Report::cleanupTestCase()
{
    m_session.reset();
}

TParametrosPesquisa tst_TF_PesquisaGlobal5Report::settings(const QString &sql, bool multiple)
{
    TParametrosPesquisa p;
    p.Sql = sql;
    p.utilizaMultiplasSelecao = multiple;
    return p;
}

// Two zero-delay timers do the work: the first runs inside Open's modal loop once it starts, the
// second is queued only from the first.
std::optional<QStringList> tst_TF_PesquisaGlobal5Report::open(
    TF_PesquisaGlobal5Report &dialog, const TParametrosPesquisa &settings,
    const std::function<void(TF_PesquisaGlobal5Report &)> &whileShown)
{
    // Several tests read this field after open returns to see whether the dialog reset it.
    dialog.parametrosPesquisa = settings;
    // The steps end with this call: a search that fails before the dialog shows leaves none of
    // them (nor their references to this call's arguments) to the next call's event loop.
    QObject steps;
    // Fires on the first event-loop pass, which comes from Open's modal loop; when Open returns
    // without showing, steps is destroyed with this call and the timer never fires.
    QTimer::singleShot(0, &steps, [&] {
        // A dialog that already closed itself, such as one confirming a single active record, gets
        // no callback.
        if (whileShown && dialog.isVisible())
            whileShown(dialog);
        // Queued after whileShown returns, so events the callback or the showing posted run first;
        // a dialog they already closed is left alone.
        QTimer::singleShot(0, &steps, [&] {
            if (dialog.isVisible())
                dialog.reject();
        });
    });
    // Returns the selected values, or nothing when the dialog was cancelled or the search failed,
    // as the tests below compare.
    return dialog.Open();
}

QList<int> tst_TF_PesquisaGlobal5Report::codes(const db::Query &query)
{
    QList<int> result;
    // Finds the column once, then reads each record by row and column index through valueAt.
    const int column = query.fieldByName(QStringLiteral("codigo"))->index();
    for (int row = 0; row < query.recordCount(); ++row)
        result << query.valueAt(row, column).toInt();
    return result;
}

int tst_TF_PesquisaGlobal5Report::rowCount()
{
    // Counted here so that a delete slipped through a search word would show as fewer than seven
    // rows.
    return kovar::test::scalar(m_session->admin(), QStringLiteral("select count(*) from tst_cadastro")).toInt();
}

void tst_TF_PesquisaGlobal5Report::columnsBoundByPosition_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QStringList>("bound");   // field of grid columns 0 to 10
    QTest::addColumn<QString>("visible");     // one mark per grid column
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("fitToContent");

    // Without multiple selection column 0 is unbound and hidden, fields fill from column 1, and
    // column 10 is bound to ATIVO and hidden; ativo's column 3 is hidden too, so only codigo and
    // nome are shown and listed.
    QTest::newRow("single selection: fields from column 1, active column hidden")
        << Cadastro << false
        << QStringList{"", "codigo", "nome", "ativo", "", "", "", "", "", "", "ATIVO"} << "-xx--------"
        << QStringList{"codigo", "nome"} << false;
    // With multiple selection sel takes column 0 and is shown as the mark column; the column list
    // still offers only codigo and nome.
    QTest::newRow("multiple selection: the mark in column 0")
        << Marcavel << true
        << QStringList{"sel", "codigo", "nome", "ativo", "", "", "", "", "", "", "ATIVO"} << "xxx--------"
        << QStringList{"codigo", "nome"} << false;
    // Ten fields: c1 to c9 fill columns 1 to 9 and nome lands on column 10, which stays hidden
    // though the column list offers it; with this many shown columns the header switches from
    // Stretch to Interactive.
    const QString ten = QStringLiteral("select codigo as c1, codigo as c2, codigo as c3, codigo as c4, codigo as c5,"
                                       " codigo as c6, codigo as c7, codigo as c8, codigo as c9, nome from tst_cadastro");
    QTest::newRow("a tenth field takes the hidden active column")
        << ten << false
        << QStringList{"", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "nome"} << "-xxxxxxxxx-"
        << QStringList{"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "nome"} << true;
}

void tst_TF_PesquisaGlobal5Report::columnsBoundByPosition()
{
    QFETCH(QString, sql);
    QFETCH(bool, multiple);
    QFETCH(QStringList, bound);
    QFETCH(QString, visible);
    QFETCH(QStringList, listed);
    QFETCH(bool, fitToContent);
    TF_PesquisaGlobal5Report dialog;
    QStringList fields;
    QString shown;
    QStringList items;
    // Starts as "?" so that a callback that never ran can't pass the empty-title comparison.
    QString markTitle = QStringLiteral("?");
    // Fixed is neither expected mode, so a callback that never ran fails the final comparison.
    QHeaderView::ResizeMode mode = QHeaderView::Fixed;
    open(dialog, settings(sql, multiple), [&](TF_PesquisaGlobal5Report &d) {
        // Reads columns 0 to 10, one mark per column, matching the eleven characters of visible.
        for (int i = 0; i < 11; ++i) {
            fields << d.gridColumn(i)->fieldName();
            shown += d.gridColumn(i)->isVisible() ? QLatin1Char('x') : QLatin1Char('-');
        }
        for (int i = 0; i < d.ComboBox1()->count(); ++i)
            items << d.ComboBox1()->itemText(i);
        // Header text of column 0, which must be empty when it is the mark column.
        markTitle = d.cxGrid1()->model()->headerData(0, Qt::Horizontal).toString();
        // Only section 1, the first data column, is read: Stretch when columns share the width,
        // Interactive when they take their content's width.
        mode = d.cxGrid1()->horizontalHeader()->sectionResizeMode(1);
    });
    QCOMPARE(fields, bound);
    QCOMPARE(shown, visible);
    QCOMPARE(items, listed);
    // Without multiple selection column 0 is unbound, so its header isn't checked.
    if (multiple)
        QCOMPARE(markTitle, QString());
    QCOMPARE(mode, fitToContent ? QHeaderView::Interactive : QHeaderView::Stretch);
}

void tst_TF_PesquisaGlobal5Report::columnWidthsFollowTheColumnCount_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<bool>("fitToContent");
    // Counting the mark, up to three shown columns share the grid's width; four shown columns,
    // with or without the mark, each take their content's width.
    QTest::newRow("two listed columns share the grid's width") << Cadastro << false << false;
    QTest::newRow("the mark and two columns share the grid's width") << Marcavel << true << false;
    QTest::newRow("three listed columns share the grid's width")
        << QStringLiteral("select codigo, nome, lower(nome) as minusculo from tst_cadastro") << false << false;
    QTest::newRow("four listed columns each take their content's width")
        << QStringLiteral("select codigo, nome, codigo * 10 as dezena, lower(nome) as minusculo from tst_cadastro")
        << false << true;
    QTest::newRow("the mark and three columns each take their content's width")
        << QStringLiteral("select 0 as sel, codigo, nome, lower(nome) as minusculo from tst_cadastro") << true << true;
}

void tst_TF_PesquisaGlobal5Report::columnWidthsFollowTheColumnCount()
{
    QFETCH(QString, sql);
    QFETCH(bool, multiple);
    QFETCH(bool, fitToContent);
    TF_PesquisaGlobal5Report dialog;
    QStringList problems;
    QList<int> dialogWidths;
    // The widths of the columns shown, those the content asks for, and the grid's inner width.
    struct Widths
    {
        QList<int> columns;
        QList<int> content;
        int viewport = 0;
    };
    // Visits only the shown columns, recording each width and the width its content asks for: the
    // larger of the cells' and the header's size hints.
    const auto measure = [](TF_PesquisaGlobal5Report &d) {
        Widths w;
        ui::Grid *grid = d.cxGrid1();
        for (int i = 0; i < grid->model()->columnCount(); ++i) {
            if (grid->isColumnHidden(i))
                continue;
            w.columns << grid->columnWidth(i);
            const QAbstractItemView *view = grid;
            int content = std::max(view->sizeHintForColumn(i), grid->horizontalHeader()->sectionSizeHint(i));
            if (i == 1)
                content = std::max(content, 50); // the first data column is never narrower
            w.content << content;
        }
        w.viewport = grid->viewport()->width();
        return w;
    };
    // Two showings of the same dialog object; each must lay its columns out afresh, and
    // dialogWidths gets the dialog's width once per showing.
    for (int showing = 0; showing < 2; ++showing) {
        open(dialog, settings(sql, multiple), [&](TF_PesquisaGlobal5Report &d) {
            dialogWidths << d.width();
            const Widths opened = measure(d);
            // Widening the window gives the grid more room.
            d.resize(d.width() + 200, d.height());
            // Waits in the event loop until the resize has reached the viewport; measuring at once
            // would still see the old layout.
            QTRY_VERIFY(d.cxGrid1()->viewport()->width() > opened.viewport);
            const Widths widened = measure(d);
            // The rule must hold both right after opening and after widening, so the columns must
            // also follow later resizes.
            for (const Widths &w : {opened, widened}) {
                const int total = std::accumulate(w.columns.cbegin(), w.columns.cend(), 0);
                if (fitToContent && w.columns != w.content)
                    problems << QStringLiteral("widths %1 for contents %2").arg(toText(w.columns), toText(w.content));
                // Shared: the columns fill the grid in equal parts.
                const auto [narrowest, widest] = std::minmax_element(w.columns.cbegin(), w.columns.cend());
                // Shared widths must add up to the viewport exactly and differ by at most one
                // pixel, allowing for a width that doesn't divide evenly, e.g. three columns in
                // 100 pixels as 33, 33 and 34.
                if (!fitToContent && (total != w.viewport || *widest - *narrowest > 1))
                    problems << QStringLiteral("widths %1 in a grid %2 wide").arg(toText(w.columns)).arg(w.viewport);
            }
        });
    }
    // Collected in the callback and compared here, since a failing compare inside the callback
    // would only leave the callback.
    QCOMPARE(problems, QStringList());
    // The shared dialog opens as wide the second time as the first.
    QCOMPARE(dialogWidths.size(), 2);
    QCOMPARE(dialogWidths.at(1), dialogWidths.at(0));
}

void tst_TF_PesquisaGlobal5Report::tooManyFieldsResetsAndReturnsNone_data()
{
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<int>("fields");
    // Without the mark, fields go to columns 1 to 10, so eleven is one too many; with it, sel
    // takes column 0 and twelve is one too many.
    QTest::newRow("eleven fields without multiple selection") << false << 11;
    QTest::newRow("twelve fields with multiple selection") << true << 12;
}

void tst_TF_PesquisaGlobal5Report::tooManyFieldsResetsAndReturnsNone()
{
    QFETCH(bool, multiple);
    QFETCH(int, fields);
    // Under multiple selection the first field is sel, so fields counts the mark column too.
    QStringList columns{multiple ? QStringLiteral("0 as sel") : QStringLiteral("codigo as c0")};
    for (int i = 1; i < fields; ++i)
        columns << QStringLiteral("codigo as c%1").arg(i);
    TF_PesquisaGlobal5Report dialog;
    bool shown = false;
    ui::MessageRecorder messages;
    UnhandledMessages unhandled;
    // E.g. eleven fields without the mark build "select codigo as c0, codigo as c1, ..., codigo as
    // c10 from tst_cadastro".
    const auto result = open(dialog, settings(QStringLiteral("select %1 from tst_cadastro").arg(columns.join(", ")),
                                              multiple),
                             [&](TF_PesquisaGlobal5Report &) { shown = true; });
    // Too many fields end without a result and without showing, with no message box and nothing
    // passed to the error window, only a reset of the settings.
    QVERIFY(!result.has_value());
    QVERIFY(!shown);
    QVERIFY(dialog.parametrosPesquisa.Sql.isEmpty());
    QCOMPARE(dialog.parametrosPesquisa.utilizaMultiplasSelecao, false);
    // The reset also leaves the dialog's query closed.
    QVERIFY(!dialog.Query().active());
    QVERIFY(messages.shown().isEmpty());
    QVERIFY(unhandled.messages.isEmpty());
}

void tst_TF_PesquisaGlobal5Report::activeFilter_data()
{
    QTest::addColumn<QString>("clicks"); // "i" clicks Inativos, "a" clicks Ativos, in order
    QTest::addColumn<bool>("hideChecks");
    QTest::addColumn<QList<int>>("expected");
    // Opening checks Ativos only, which leaves out codes 3 and 5; clicking Inativos adds them,
    // then clicking Ativos off leaves only them.
    QTest::newRow("showing lists the active records") << "" << false << QList<int>{1, 2, 4, 6, 7};
    QTest::newRow("both situations") << "i" << false << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("only the inactive ones") << "ia" << false << QList<int>{3, 5};
    // Hiding the boxes hides only them: the panel stays visible and the active-only filter still
    // applies.
    QTest::newRow("hidden check boxes still filter") << "" << true << QList<int>{1, 2, 4, 6, 7};
}

void tst_TF_PesquisaGlobal5Report::activeFilter()
{
    QFETCH(QString, clicks);
    QFETCH(bool, hideChecks);
    QFETCH(QList<int>, expected);
    TF_PesquisaGlobal5Report dialog;
    TParametrosPesquisa p = settings(Cadastro);
    // Given in capitals while the statement's column is ativo; the expected codes show that the
    // filter still finds the column.
    p.nomeCampoAtivo = QStringLiteral("ATIVO");
    p.EscondeCheckAtivoInativo = hideChecks;
    QList<int> found;
    bool panel = false;
    bool checks = false;
    bool activeChecked = false;
    open(dialog, p, [&](TF_PesquisaGlobal5Report &d) {
        panel = d.pnlAtivo()->isVisible();
        // Both boxes must be visible for checks to be true, and the dialog must open with only
        // Ativos checked.
        checks = d.chkAtivos()->isVisible() && d.chkInativos()->isVisible();
        activeChecked = d.chkAtivos()->isChecked() && !d.chkInativos()->isChecked();
        for (const QChar c : clicks)
            (c == QLatin1Char('i') ? d.chkInativos() : d.chkAtivos())->click();
        // Read after the last click, from the query the dialog holds at that point.
        found = codes(d.Query());
    });
    QVERIFY(panel);
    QCOMPARE(checks, !hideChecks);
    QVERIFY(activeChecked);
    QCOMPARE(found, expected);
}

void tst_TF_PesquisaGlobal5Report::noSituationChosenShowsTheMessage()
{
    TF_PesquisaGlobal5Report dialog;
    ui::MessageRecorder messages;
    QStringList linesBefore;
    QStringList linesAfter;
    QList<int> found;
    // No active column is named in these settings, yet the expected codes show the active-only
    // filter is applied to Cadastro.
    open(dialog, settings(Cadastro), [&](TF_PesquisaGlobal5Report &d) {
        linesBefore = d.Query().sql();
        // Unchecking Ativos while Inativos is unchecked leaves no situation chosen, which shows
        // exactly one information message.
        d.chkAtivos()->click();
        linesAfter = d.Query().sql();
        found = codes(d.Query());
    });
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().first().text, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    QCOMPARE(messages.shown().first().kind, ui::MessageKind::Information);
    // The statement is unchanged and the active rows remain, so the search was not run again with
    // no situation chosen.
    QCOMPARE(linesAfter, linesBefore);
    QCOMPARE(found, (QList<int>{1, 2, 4, 6, 7}));
}

void tst_TF_PesquisaGlobal5Report::wordAnywhereInTheStatementTurnsTheFilterOn()
{
    // "INATIVO" in a condition is enough: the filter then looks for a column ATIVO, which this
    // statement does not have, so the search fails and the error window reports it.
    TF_PesquisaGlobal5Report dialog;
    UnhandledMessages unhandled;
    bool panel = false;
    bool stillOpen = false;
    open(dialog, settings(QStringLiteral("select codigo, nome from tst_cadastro where nome <> 'INATIVO'")),
         [&](TF_PesquisaGlobal5Report &d) {
             panel = d.pnlAtivo()->isVisible();
             stillOpen = d.isVisible();
         });
    QVERIFY(panel);
    QVERIFY(stillOpen);
    // Exactly one report reached the error window, yet the dialog stayed open.
    QCOMPARE(unhandled.messages.size(), 1);
}

void tst_TF_PesquisaGlobal5Report::inactiveRowsDrawnRed()
{
    TF_PesquisaGlobal5Report dialog;
    QList<QColor> colours;
    open(dialog, settings(Cadastro), [&](TF_PesquisaGlobal5Report &d) {
        // Inativos adds codes 3 and 5, so all seven rows are listed in code order.
        d.chkInativos()->click();
        const QAbstractItemModel *model = d.cxGrid1()->model();
        // Reads the foreground of column 2, nome; rows follow code order, so the third and fifth
        // rows, codes 3 and 5, are the red ones.
        for (int row = 0; row < model->rowCount(); ++row)
            colours << model->data(model->index(row, 2), Qt::ForegroundRole).value<QColor>();
    });
    const QColor red(Qt::red);
    const QColor black(Qt::black);
    QCOMPARE(colours, (QList<QColor>{black, black, red, black, red, black, black}));
}

void tst_TF_PesquisaGlobal5Report::singleActiveRecordConfirmsItself()
{
    TF_PesquisaGlobal5Report dialog;
    // No callback: three records match but only code 4 is active, so the dialog returns that row
    // without any interaction, all three of its fields as text, and resets its statement.
    const auto result = open(dialog, settings(QStringLiteral("select codigo, nome, ativo from tst_cadastro"
                                                             " where codigo in (3, 4, 5)")));
    QVERIFY(result.has_value());
    QCOMPARE(*result, (Texts{"4", "AREIA FINA", "1"}));
    QVERIFY(dialog.parametrosPesquisa.Sql.isEmpty());
}

void tst_TF_PesquisaGlobal5Report::multipleSelection_data()
{
    QTest::addColumn<QString>("actions"); // S select all, D unmark all, I invert, digits check that row
    QTest::addColumn<int>("resultField");
    QTest::addColumn<Texts>("expected");
    // ResultField picks the grid column whose values come back: 1 is codigo and 2 is nome, since
    // sel sits in column 0.
    QTest::newRow("select all gives the first data column") << "S" << 1 << Texts{"1", "2", "4", "6", "7"};
    QTest::newRow("result field 2 gives the names")
        << "S" << 2 << Texts{"CIMENTO CP2", "CIMENTO BRANCO", "AREIA FINA", "BRITA 1", "TINTA D'AGUA 50%"};
    QTest::newRow("select all then invert marks nothing") << "SI" << 1 << Texts{};
    QTest::newRow("select all then unmark all") << "SD" << 1 << Texts{};
    // Digits are row numbers among the listed active rows, so rows 0 and 2 are codes 1 and 4;
    // inverting then marks rows 1, 3 and 4, codes 2, 6 and 7.
    QTest::newRow("rows checked in the grid") << "02" << 1 << Texts{"1", "4"};
    QTest::newRow("checked rows inverted") << "02I" << 1 << Texts{"2", "6", "7"};
}

void tst_TF_PesquisaGlobal5Report::multipleSelection()
{
    QFETCH(QString, actions);
    QFETCH(int, resultField);
    QFETCH(Texts, expected);
    TF_PesquisaGlobal5Report dialog;
    // Marcavel with multiple selection, so grid column 0 carries the check marks.
    TParametrosPesquisa p = settings(Marcavel, true);
    p.ResultField = resultField;
    bool panel = false;
    const auto result = open(dialog, p, [&](TF_PesquisaGlobal5Report &d) {
        panel = d.pnlMultiplasSelecao()->isVisible();
        QAbstractItemModel *model = d.cxGrid1()->model();
        // Actions run in order; a digit writes Qt::Checked into the CheckStateRole of column 0 for
        // that row.
        for (const QChar action : actions) {
            if (action == QLatin1Char('S'))
                d.b_SelecionarTodos()->click();
            else if (action == QLatin1Char('D'))
                d.b_DesmarcarTodos()->click();
            else if (action == QLatin1Char('I'))
                d.b_InverterSelecao()->click();
            else
                model->setData(model->index(action.digitValue(), 0), Qt::Checked, Qt::CheckStateRole);
        }
        // OK returns the marked rows' values in row order; with no marks it still returns a value,
        // an empty list, rather than nothing.
        d.B_OK()->click();
    });
    QVERIFY(panel);
    QVERIFY(result.has_value());
    QCOMPARE(*result, expected);
    // The marks never reached the database.
    QCOMPARE(rowCount(), 7);
}

void tst_TF_PesquisaGlobal5Report::doubleClickMarksAndConfirms()
{
    TF_PesquisaGlobal5Report dialog;
    const auto result = open(dialog, settings(Marcavel, true), [&](TF_PesquisaGlobal5Report &d) {
        // Makes code 4 the current record; recNo counts from 1, hence the minus one for the
        // model's row.
        d.Query().locate(QStringLiteral("codigo"), 4);
        const QModelIndex cell = d.cxGrid1()->model()->index(d.Query().recNo() - 1, 2);
        // Double-clicking a data cell marks its row and confirms at once, so exactly "4" comes
        // back.
        emit d.cxGrid1()->doubleClicked(cell);
    });
    QVERIFY(result.has_value());
    QCOMPARE(*result, Texts{"4"});
}

void tst_TF_PesquisaGlobal5Report::markButtonsKeepTheCurrentRow()
{
    TF_PesquisaGlobal5Report dialog;
    int before = -1;
    int after = -1;
    open(dialog, settings(Marcavel, true), [&](TF_PesquisaGlobal5Report &d) {
        d.Query().locate(QStringLiteral("codigo"), 6);
        before = d.Query().recNo();
        // Code 6 is record 4 among the active rows; inverting every mark must leave the current
        // record there.
        d.b_InverterSelecao()->click();
        after = d.Query().recNo();
    });
    QCOMPARE(after, before);
}

void tst_TF_PesquisaGlobal5Report::cancelReturnsNoneAndResets_data()
{
    QTest::addColumn<int>("how");
    // Three ways of closing without OK, each expected to give no result and the same reset.
    QTest::newRow("cancel button") << 0;
    QTest::newRow("escape key") << 1;
    QTest::newRow("closing the window") << 2;
}

void tst_TF_PesquisaGlobal5Report::cancelReturnsNoneAndResets()
{
    QFETCH(int, how);
    TF_PesquisaGlobal5Report dialog;
    TParametrosPesquisa p = settings(Marcavel, true);
    // Non-default DefaultField and EscondeCheckAtivoInativo values, so the reset can be seen
    // overwriting them.
    p.DefaultField = 1;
    p.EscondeCheckAtivoInativo = true;
    const auto result = open(dialog, p, [&](TF_PesquisaGlobal5Report &d) {
        switch (how) {
        case 0: d.B_Cancela()->click(); break;
        // Escape is sent to the grid widget, not to the dialog itself.
        case 1: QTest::keyClick(d.cxGrid1(), Qt::Key_Escape); break;
        case 2: d.close(); break;
        }
    });
    QVERIFY(!result.has_value());
    // After cancelling, the settings hold result field 1, default field 2, default operator 3, no
    // active column, single selection and visible boxes.
    const TParametrosPesquisa &reset = dialog.parametrosPesquisa;
    QVERIFY(reset.Sql.isEmpty());
    QCOMPARE(reset.ResultField.toInt(), 1);
    QCOMPARE(reset.DefaultField.toInt(), 2);
    QCOMPARE(reset.DefaultOperator.toInt(), 3);
    QVERIFY(reset.nomeCampoAtivo.isEmpty());
    QCOMPARE(reset.utilizaMultiplasSelecao, false);
    QCOMPARE(reset.EscondeCheckAtivoInativo, false);
    QVERIFY(!dialog.Query().active());
}

void tst_TF_PesquisaGlobal5Report::rejectedStatementSwallowedIntoAReset()
{
    TF_PesquisaGlobal5Report dialog;
    ui::MessageRecorder messages;
    UnhandledMessages unhandled;
    // The failing statement ends Open with no result, no message box and nothing in the error
    // window.
    const auto result = open(dialog, settings(QStringLiteral("select codigo from no_such_table")));
    QVERIFY(!result.has_value());
    QVERIFY(dialog.parametrosPesquisa.Sql.isEmpty());
    QVERIFY(messages.shown().isEmpty());
    QVERIFY(unhandled.messages.isEmpty());
    // The dialog serves the next caller.
    const auto next = open(dialog, settings(Cadastro), [](TF_PesquisaGlobal5Report &d) {
        d.Word_Search()->setText(QStringLiteral("brita"));
        // The search handler is called directly rather than through its button.
        d.B_LocalizaClick();
    });
    QVERIFY(next.has_value());
    QCOMPARE(*next, (Texts{"6", "BRITA 1", "1"}));
}

void tst_TF_PesquisaGlobal5Report::hostileWordsSearchedLiterally_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QList<int>>("expected");
    // Each word must be searched as a value, not run as statement text: the quote and the percent
    // sign find only code 7, whose name holds them literally, and the other two words match
    // nothing.
    QTest::newRow("quotation mark") << "d'agua" << QList<int>{7};
    QTest::newRow("percent sign") << "50%" << QList<int>{7};
    QTest::newRow("statement break") << "'; delete from tst_cadastro; --" << QList<int>{};
    QTest::newRow("comment mark") << "*/ or 1=1 /*" << QList<int>{};
}

void tst_TF_PesquisaGlobal5Report::hostileWordsSearchedLiterally()
{
    QFETCH(QString, word);
    QFETCH(QList<int>, expected);
    TF_PesquisaGlobal5Report dialog;
    QList<int> found;
    QString text;
    std::optional<QStringList> result = open(dialog, settings(Cadastro), [&](TF_PesquisaGlobal5Report &d) {
        // Inativos is clicked so the inactive rows are searched too.
        d.chkInativos()->click();
        d.Word_Search()->setText(word);
        ui::guard([&] { d.B_LocalizaClick(); });
        found = codes(d.Query());
        text = d.Query().sqlText();
    });
    // A single match closes the dialog with its row, so only the result can be checked; otherwise
    // the query's rows are compared.
    if (expected.size() == 1) {
        QVERIFY(result.has_value()); // a single match confirms itself
        QCOMPARE(result->value(0).toInt(), expected.first());
    } else {
        QCOMPARE(found, expected);
    }
    // The word never appears in the statement text that was run.
    QVERIFY(!text.contains(word));
    // All seven rows remain, so the delete inside the third word never ran.
    QCOMPARE(rowCount(), 7);
}

void tst_TF_PesquisaGlobal5Report::enterSearchesOnlyInTheSearchEdit_data()
{
    QTest::addColumn<QString>("control"); // where the focus is when Enter is pressed
    QTest::addColumn<bool>("searched");
    // Enter searches only in Word_Search; in the column list and the case choice it confirms the
    // current row instead.
    QTest::newRow("search edit") << "Word_Search" << true;
    QTest::newRow("column list of the search panel") << "ComboBox1" << false;
    QTest::newRow("case choice of the search panel") << "RadioMinuscula" << false;
}

void tst_TF_PesquisaGlobal5Report::enterSearchesOnlyInTheSearchEdit()
{
    QFETCH(QString, control);
    QFETCH(bool, searched);
    TF_PesquisaGlobal5Report dialog;
    int rows = -1;
    bool stillOpen = true;
    const auto result = open(dialog, settings(Cadastro), [&](TF_PesquisaGlobal5Report &d) {
        d.Word_Search()->setText(QStringLiteral("cimento"));
        // Looked up by object name; a failed QVERIFY here leaves only the callback, but the
        // failure is still recorded.
        QWidget *target = d.findChild<QWidget *>(control);
        QVERIFY(target);
        // The window is activated before focusing so that the focus and the key press go to
        // target.
        d.activateWindow();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        rows = d.Query().recordCount();
        stillOpen = d.isVisible();
    });
    // The search leaves the two cements; otherwise every row is still there.
    QCOMPARE(rows == 2, searched);
    // Elsewhere Enter confirms the current row.
    QCOMPARE(stillOpen, searched);
    QCOMPARE(result.has_value(), !searched);
}

QTEST_MAIN(tst_TF_PesquisaGlobal5Report)
#include "tst_tf_pesquisaglobal5report.moc"
