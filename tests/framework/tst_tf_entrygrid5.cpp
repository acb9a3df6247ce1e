/*
 * Tests the TF_EntryGrid5 list screen through ItemList, a subclass that sets the main query's
 * statement and adds a grid, two edits and a memo. Each test creates its own FrameworkSession,
 * whose login decides the permissions. init refills the item table and routes unhandled exceptions
 * into m_errors, and cleanup drops the session. FakeFilterDialog replaces the criterion filter
 * dialog through its factory, to show how the screen keeps criterion rows across confirmed,
 * cancelled and failing runs. ModalScript handles the modal runs of exec and of the print preview.
 */
#include "frameworksession.h"
#include "modalscript.h"

#include <framework/criterionfilterdialog.h>
#include <framework/tf_entrygrid5.h>
#include <framework/tf_listagem5.h>
#include <framework/reportitem.h>
#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <platform/ui/abort.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/lineedit.h>
#include <platform/ui/translationtable.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using kovar::framework::TF_EntryGrid5;
using kovar::framework::test::FrameworkSession;
using kovar::framework::test::ModalScript;

namespace {

// A list screen as a descendant writes one: the statement with its marker lines, a classic grid
// on DS_MainTable that the print command lists, two edits and a memo for the Enter rule.
class ItemList : public TF_EntryGrid5
{
public:
    // The marker lines must survive sorting. A sort replaces the ordering below the ORDER BY
    // marker and leaves the WHERE marker exactly once, as the title-click test checks.
    ItemList()
    {
        setWindowTitle(QStringLiteral("Itens"));
        MainTable()->setSql(QStringList{
            QStringLiteral("select id, nome, valor"),
            QStringLiteral("from kovar.fw_item"),
            QStringLiteral("/* Clausula WHERE */"),
            QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral("order by id"),
        });
        auto *layout = static_cast<QVBoxLayout *>(clientArea()->layout());
        edtPrimeiro = new kovar::ui::LineEdit(clientArea());
        edtPrimeiro->setObjectName(QStringLiteral("edtPrimeiro"));
        edtSegundo = new QLineEdit(clientArea());
        edtSegundo->setObjectName(QStringLiteral("edtSegundo"));
        memo = new QPlainTextEdit(clientArea());
        memo->setObjectName(QStringLiteral("memo"));
        // Three columns with lower-case field names give the grid the columns 0 to 2 that the
        // Enter rows move across.
        grid = new kovar::ui::Grid(clientArea());
        grid->setObjectName(QStringLiteral("cxGridItens"));
        grid->setDataSource(DS_MainTable());
        grid->addColumn(QStringLiteral("colId"), QStringLiteral("Código"), QStringLiteral("id"), 60);
        grid->addColumn(QStringLiteral("colNome"), QStringLiteral("Nome"), QStringLiteral("nome"), 200);
        grid->addColumn(QStringLiteral("colValor"), QStringLiteral("Valor"), QStringLiteral("valor"), 90);
        for (QWidget *w : QList<QWidget *>{edtPrimeiro, edtSegundo, memo, grid})
            layout->addWidget(w);
        // Grid is what the print command lists; with Grid null, print does nothing.
        Grid = grid;
    }

    // Counts clicks instead of opening an editor, so tests can see when the button was clicked.
    void B_NovoClick() override { ++novoClicks; }

    kovar::ui::LineEdit *edtPrimeiro;
    QLineEdit *edtSegundo;
    QPlainTextEdit *memo;
    kovar::ui::Grid *grid;
    int novoClicks = 0;
};

// The filter dialog as the list screen sees it: it records the criterion it was handed, adds one
// row of its own and confirms or cancels, or fails.
class FakeFilterDialog : public kovar::framework::CriterionFilterDialog
{
public:
    // Confirm makes OK true, and Cancel makes it false. Fail throws from Filtro after the row has
    // been added.
    enum Outcome { Confirm, Cancel, Fail };

    FakeFilterDialog(Outcome outcome, QStringList *seen, TF_EntryGrid5 *screen)
        : m_outcome(outcome)
        , m_seen(seen)
        , m_screen(screen)
    {
        // The query has five fixed-width columns and, because of where 1 = 0, starts with no rows.
        m_criterio.setSql(QStringList{QStringLiteral("select rpad(' ',2) conector, rpad(' ',30) campo,"),
                                      QStringLiteral("rpad(' ',15) operador, rpad(' ',40) valor1,"),
                                      QStringLiteral("rpad(' ',40) valor2 where 1 = 0")});
        // Every update statement is only a comment. With cached updates on, appended rows stay in
        // this query.
        m_memoryOnly.setSql(kovar::db::UpdateKind::Insert, {QStringLiteral("/* memory only */")});
        m_memoryOnly.setSql(kovar::db::UpdateKind::Modify, {QStringLiteral("/* memory only */")});
        m_memoryOnly.setSql(kovar::db::UpdateKind::Delete, {QStringLiteral("/* memory only */")});
        m_criterio.setCachedUpdates(true);
        m_criterio.setUpdateObject(&m_memoryOnly);
    }

    kovar::db::Query &Q_Criterio() override { return m_criterio; }

    // Throws unless it is handed the screen's main query while F_FiltroGlobal2 holds this dialog.
    // It records the campo of every criterion row it starts with, then appends NOME n, where n is
    // how many names m_seen holds. For example, the first run adds NOME 0, and a run that found
    // NOME 0 adds NOME 1.
    void Filtro(kovar::db::Query &table) override
    {
        if (&table != m_screen->MainTable() || m_screen->F_FiltroGlobal2 != this)
            throw std::logic_error("the filter runs on the screen's main query, with the dialog stored");
        for (m_criterio.first(); !m_criterio.eof(); m_criterio.next())
            m_seen->append(m_criterio.fieldByName(QStringLiteral("campo"))->asString());
        m_criterio.append();
        m_criterio.fieldByName(QStringLiteral("campo"))->setValue(QStringLiteral("NOME %1").arg(m_seen->size()));
        m_criterio.post();
        // The row is already posted when Fail throws, so the screen must not keep it.
        if (m_outcome == Fail)
            throw std::runtime_error("filter failed");
    }

    bool OK() const override { return m_outcome == Confirm; }

private:
    Outcome m_outcome;
    QStringList *m_seen;
    TF_EntryGrid5 *m_screen;
    kovar::db::UpdateSql m_memoryOnly;
    // Declared after m_memoryOnly, so it is destroyed first and never outlives its update object.
    kovar::db::Query m_criterio{QStringLiteral("Data_Base")};
};

// Reads campo from the first row to the last. It leaves the cursor at the end, and returns an
// empty list for an empty query.
QStringList criterionFields(kovar::db::Query &criterion)
{
    QStringList fields;
    for (criterion.first(); !criterion.eof(); criterion.next())
        fields << criterion.fieldByName(QStringLiteral("campo"))->asString();
    return fields;
}

} // namespace

// Each test creates m_session with the login it needs. m_errors collects the exceptions that the
// screen does not handle.
class tst_TF_EntryGrid5 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandsFollowPermissionsAndRows_data();
    void commandsFollowPermissionsAndRows();
    void hiddenButtonKeepsItsState_data();
    void hiddenButtonKeepsItsState();
    void requeryAndDeleteSwitchCommands();
    void menuItemClicksItsButtonUnlessDisabled();
    void titleClickSortsOnceByColumn();
    void titleClickTakesTheDataSetsFieldName();
    void escClosesThroughTheCloseHandler();
    void filterKeepsConfirmedCriterionOnly();
    void printListsTheGridWithTranslatedTitle();
    void printWithoutGridDoesNothing();
    void enterKey_data();
    void enterKey();
    void locateRunsExitCheckFirst();
    void languageSwitchRetranslates();

    void screenshotShowsWhiteToolBar();

private:
    std::unique_ptr<FrameworkSession> m_session;
    QStringList m_errors;
};

void tst_TF_EntryGrid5::init()
{
    // Three rows are loaded before each test; tests that need another count reset again before
    // creating their session.
    FrameworkSession::resetItems(3);
    m_errors.clear();
    // The handler appends each message text, so tests can compare m_errors with the expected
    // messages.
    kovar::ui::setUnhandledExceptionHandler([this](const QString &message) { m_errors << message; });
}

void tst_TF_EntryGrid5::cleanup()
{
    // The handler is removed and the session dropped, so the next test starts with neither.
    kovar::ui::setUnhandledExceptionHandler({});
    m_session.reset();
}

// novo follows only the insert permission, while altera, exclui and print also need at least one
// row. noUpdate is the expected NO_Update flag.
void tst_TF_EntryGrid5::commandsFollowPermissionsAndRows_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("novo");
    QTest::addColumn<bool>("altera");
    QTest::addColumn<bool>("exclui");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("noUpdate");

    QTest::newRow("all allowed, rows") << QString() << 3 << true << true << true << true << false;
    QTest::newRow("all allowed, empty list") << QString() << 0 << true << false << false << false << false;
    QTest::newRow("ana may not insert") << "ana" << 3 << false << true << true << true << false;
    QTest::newRow("ana may not insert, empty list") << "ana" << 0 << false << false << false << false << false;
    QTest::newRow("pedro may not delete") << "pedro" << 3 << true << true << false << true << false;
    QTest::newRow("pedro may not delete, empty list") << "pedro" << 0 << true << false << false << false << false;
    // The list template reads the update flag but does not act on it.
    QTest::newRow("carlos may not update") << "carlos" << 3 << true << true << true << true << true;
}

void tst_TF_EntryGrid5::commandsFollowPermissionsAndRows()
{
    QFETCH(QString, login);
    QFETCH(int, rows);
    QFETCH(bool, novo);
    QFETCH(bool, altera);
    QFETCH(bool, exclui);
    QFETCH(bool, print);
    QFETCH(bool, noUpdate);

    FrameworkSession::resetItems(rows);
    // The session is created after the reset, with the row's login; in these rows, an empty login
    // has every permission.
    m_session = std::make_unique<FrameworkSession>(login);
    ItemList screen;
    screen.show();
    QVERIFY(m_errors.isEmpty());

    QCOMPARE(screen.MainTable()->recordCount(), rows);
    QCOMPARE(screen.NO_Update, noUpdate);
    QCOMPARE(screen.B_Novo()->isEnabled(), novo);
    QCOMPARE(screen.B_Altera()->isEnabled(), altera);
    QCOMPARE(screen.B_Exclui()->isEnabled(), exclui);
    QCOMPARE(screen.B_Print()->isEnabled(), print);
    // Each menu item mirrors its button, and filter, exit and locate always stay enabled.
    QCOMPARE(screen.menuItem(QStringLiteral("Novo1"))->isEnabled(), novo);
    QCOMPARE(screen.menuItem(QStringLiteral("Altera1"))->isEnabled(), altera);
    QCOMPARE(screen.menuItem(QStringLiteral("Exclui1"))->isEnabled(), exclui);
    QCOMPARE(screen.menuItem(QStringLiteral("Imprime1"))->isEnabled(), print);
    QVERIFY(screen.menuItem(QStringLiteral("Filtro1"))->isEnabled());
    QVERIFY(screen.menuItem(QStringLiteral("Sair1"))->isEnabled());
    QVERIFY(screen.B_Localiza()->isEnabled());
    QVERIFY(screen.B_Filtro()->isEnabled());
}

// A hidden button keeps whatever enabled state it was given, even where the rows or the
// permissions would set the opposite, and its menu item follows it.
void tst_TF_EntryGrid5::hiddenButtonKeepsItsState_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("designEnabled");

    QTest::newRow("hidden print stays enabled on an empty list")
        << QString() << 0 << "B_Print" << "Imprime1" << true;
    QTest::newRow("hidden print stays disabled with rows") << QString() << 3 << "B_Print" << "Imprime1" << false;
    QTest::newRow("hidden delete stays enabled for pedro") << "pedro" << 3 << "B_Exclui" << "Exclui1" << true;
    QTest::newRow("hidden change stays enabled on an empty list")
        << QString() << 0 << "B_Altera" << "Altera1" << true;
}

void tst_TF_EntryGrid5::hiddenButtonKeepsItsState()
{
    QFETCH(QString, login);
    QFETCH(int, rows);
    QFETCH(QString, button);
    QFETCH(QString, item);
    QFETCH(bool, designEnabled);

    FrameworkSession::resetItems(rows);
    m_session = std::make_unique<FrameworkSession>(login);
    ItemList screen;
    auto *hidden = screen.findChild<kovar::ui::FlatButton *>(button);
    QVERIFY(hidden);
    // Hidden and set before show, which is when the other tests see the command states applied.
    hidden->setVisible(false);
    hidden->setEnabled(designEnabled);
    screen.show();

    QCOMPARE(hidden->isEnabled(), designEnabled);
    QCOMPARE(screen.menuItem(item)->isEnabled(), designEnabled);
}

// The commands follow the rows when the query reopens or loses its last row.
void tst_TF_EntryGrid5::requeryAndDeleteSwitchCommands()
{
    FrameworkSession::resetItems(0);
    m_session = std::make_unique<FrameworkSession>();
    ItemList screen;
    screen.show();
    QVERIFY(!screen.B_Altera()->isEnabled());

    // A row appears and the screen re-queries: the commands come back with the first row.
    FrameworkSession::adminExec(QStringLiteral("insert into kovar.fw_item (id, nome, valor) values (7, 'NOVO', 1)"));
    // Closing and opening the query runs it again, so it picks up the inserted row.
    screen.MainTable()->close();
    screen.MainTable()->open();
    QVERIFY(screen.B_Altera()->isEnabled());
    QVERIFY(screen.B_Exclui()->isEnabled());
    QVERIFY(screen.B_Print()->isEnabled());
    QVERIFY(screen.menuItem(QStringLiteral("Imprime1"))->isEnabled());

    // Deleting the last row switches them off again.
    screen.MainTable()->deleteRecord();
    QVERIFY(!screen.B_Altera()->isEnabled());
    QVERIFY(!screen.B_Exclui()->isEnabled());
    QVERIFY(!screen.menuItem(QStringLiteral("Altera1"))->isEnabled());
}

// Novo1 triggers B_NovoClick even with the button hidden. After NO_Insert and
// Ativa_Desativa_Botoes the item is disabled, and a disabled QAction ignores trigger, so
// novoClicks stays at 1.
void tst_TF_EntryGrid5::menuItemClicksItsButtonUnlessDisabled()
{
    m_session = std::make_unique<FrameworkSession>();
    ItemList screen;
    screen.B_Novo()->setVisible(false);
    screen.show();

    // A hidden button is still clicked through its menu item.
    screen.menuItem(QStringLiteral("Novo1"))->trigger();
    QCOMPARE(screen.novoClicks, 1);

    // The item's own state is what stops it.
    screen.NO_Insert = true;
    screen.Ativa_Desativa_Botoes();
    screen.menuItem(QStringLiteral("Novo1"))->trigger();
    QCOMPARE(screen.novoClicks, 1);
}

// Two title clicks in a row leave only one sort clause, the last one, and the query active.
// Descending valor puts id 3 first, and ascending puts id 1 first.
void tst_TF_EntryGrid5::titleClickSortsOnceByColumn()
{
    m_session = std::make_unique<FrameworkSession>();
    ItemList screen;
    screen.show();
    kovar::db::Query *table = screen.MainTable();
    kovar::ui::GridColumn *nome = screen.grid->columnByName(QStringLiteral("colNome"));
    kovar::ui::GridColumn *valor = screen.grid->columnByName(QStringLiteral("colValor"));

    screen.CliqueTitulo(screen.grid, nome);
    screen.CliqueTituloCxGrid(screen.grid, valor, Qt::DescendingOrder);

    QVERIFY(table->active());
    // Only the marker and the new clause match, so the statement's own order by id was replaced.
    QCOMPARE(table->sql().filter(QStringLiteral("ORDER BY"), Qt::CaseInsensitive).size(), 2); // marker + sort
    QCOMPARE(table->sql().last(), QStringLiteral("ORDER BY \"valor\" DESC"));
    // The WHERE marker is still present exactly once.
    QCOMPARE(table->sql().count(QStringLiteral("/* Clausula WHERE */")), 1);
    table->first();
    QCOMPARE(table->fieldByName(QStringLiteral("id"))->asInteger(), 3);
    QVERIFY(screen.B_Altera()->isEnabled());

    screen.CliqueTituloCxGrid(screen.grid, valor, Qt::AscendingOrder);
    table->first();
    QCOMPARE(table->fieldByName(QStringLiteral("id"))->asInteger(), 1);
    // No busy cursor is left after sorting.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// The sort clause uses the query's field name nome, not the column's NOME, and neither click
// reports an error.
void tst_TF_EntryGrid5::titleClickTakesTheDataSetsFieldName()
{
    // Columns declared in capitals, as the screens write them, over lower-case table columns.
    m_session = std::make_unique<FrameworkSession>();
    ItemList screen;
    kovar::ui::GridColumn *nome = screen.grid->addColumn(QStringLiteral("colNomeDeclarado"), QStringLiteral("Nome"),
                                                         QStringLiteral("NOME"), 200);
    screen.show();
    kovar::db::Query *table = screen.MainTable();

    screen.CliqueTituloCxGrid(screen.grid, nome, Qt::DescendingOrder);
    QCOMPARE(m_errors, QStringList());
    QVERIFY(table->active());
    QCOMPARE(table->sql().last(), QStringLiteral("ORDER BY \"nome\" DESC"));
    screen.CliqueTitulo(screen.grid, nome);
    QCOMPARE(m_errors, QStringList());
    QVERIFY(table->active());
}

// Escape during exec must close the screen as rejected, passing through FormClose exactly once.
// The template's close must leave the criterion query inactive.
void tst_TF_EntryGrid5::escClosesThroughTheCloseHandler()
{
    // A descendant's close handling, and the template's own (the criterion rows are discarded).
    class ClosingList : public ItemList
    {
    public:
        int closes = 0;

    protected:
        void FormClose() override
        {
            ++closes;
            ItemList::FormClose();
        }
    };
    m_session = std::make_unique<FrameworkSession>();
    ClosingList screen;
    int result = -1;
    // Escape goes to the focused widget or, if there is none, to the window.
    ModalScript script([&](QDialog *window) { QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape); });
    result = screen.exec();
    QVERIFY(script.ran());
    QVERIFY(!script.timedOut());
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(screen.closes, 1);
    QVERIFY(!screen.Q_Criterio_Filtro2()->active());
}

// Only a confirmed filter replaces the screen's criterion rows; a cancelled or failing one keeps
// them. Each run starts from the rows that were kept.
void tst_TF_EntryGrid5::filterKeepsConfirmedCriterionOnly()
{
    m_session = std::make_unique<FrameworkSession>();
    ItemList screen;
    screen.show();
    QStringList seen;
    FakeFilterDialog::Outcome outcome = FakeFilterDialog::Confirm;
    // setFactory returns the factory it replaced, which is put back at the end.
    const auto previous = kovar::framework::CriterionFilterDialog::setFactory(
        [&](QWidget *) { return std::make_unique<FakeFilterDialog>(outcome, &seen, &screen); });

    screen.B_Filtro()->click();
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(criterionFields(*screen.Q_Criterio_Filtro2()), QStringList{QStringLiteral("NOME 0")});
    // F_FiltroGlobal2 is null again once the run is over.
    QCOMPARE(screen.F_FiltroGlobal2, nullptr);

    // The next use starts from the kept rows; a cancelled filter leaves them as they were.
    outcome = FakeFilterDialog::Cancel;
    seen.clear();
    screen.B_Filtro()->click();
    QCOMPARE(seen, QStringList{QStringLiteral("NOME 0")});
    QCOMPARE(criterionFields(*screen.Q_Criterio_Filtro2()), QStringList{QStringLiteral("NOME 0")});

    outcome = FakeFilterDialog::Confirm;
    seen.clear();
    screen.menuItem(QStringLiteral("Filtro1"))->trigger();
    // Confirmed after finding NOME 0, the dialog added NOME 1, and both rows are kept.
    QCOMPARE(criterionFields(*screen.Q_Criterio_Filtro2()), (QStringList{QStringLiteral("NOME 0"), QStringLiteral("NOME 1")}));

    // A failing filter is reported and keeps the rows.
    outcome = FakeFilterDialog::Fail;
    screen.B_Filtro()->click();
    // The exception reaches the unhandled-exception handler with its own message.
    QCOMPARE(m_errors, QStringList{QStringLiteral("filter failed")});
    QCOMPARE(criterionFields(*screen.Q_Criterio_Filtro2()).size(), 2);
    QCOMPARE(screen.F_FiltroGlobal2, nullptr);

    // Closing the screen discards the rows.
    screen.close();
    QVERIFY(!screen.Q_Criterio_Filtro2()->active());
    kovar::framework::CriterionFilterDialog::setFactory(previous);
}

// Print opens a QPrintPreviewDialog over a TF_Listagem5 report for the grid, whose title label
// uses the language set before the click.
void tst_TF_EntryGrid5::printListsTheGridWithTranslatedTitle()
{
    m_session = std::make_unique<FrameworkSession>();
    ItemList screen;
    screen.show();
    m_session->setLanguage(3);

    QString title;
    QString previewKind;
    ModalScript script([&](QDialog *window) {
        previewKind = QString::fromLatin1(window->metaObject()->className());
        const auto reports = qApp->findChildren<kovar::framework::TF_Listagem5 *>();
        // The title is read only if exactly one report exists, so a leftover report leaves it
        // empty and the check fails.
        if (reports.size() == 1)
            title = reports.first()->item(QStringLiteral("QRLabel1"))->caption();
        window->reject();
    });
    screen.B_Print()->click();

    QVERIFY(!script.timedOut());
    QCOMPARE(previewKind, QStringLiteral("QPrintPreviewDialog"));
    QCOMPARE(title, QStringLiteral("ReportItens"));
    QVERIFY(m_errors.isEmpty());
    // The report lives for one preview.
    QTRY_VERIFY(qApp->findChildren<kovar::framework::TF_Listagem5 *>().isEmpty());
}

// With Grid null, print must not open a preview, so the script must never run.
void tst_TF_EntryGrid5::printWithoutGridDoesNothing()
{
    m_session = std::make_unique<FrameworkSession>();
    ItemList screen;
    screen.Grid = nullptr;
    screen.show();
    ModalScript script([](QDialog *window) { window->reject(); }, 500);
    screen.B_Print()->click();
    QVERIFY(!script.ran());
    QVERIFY(qApp->findChildren<kovar::framework::TF_Listagem5 *>().isEmpty());
}

// With key preview on, Enter moves focus on from the edits and also from the memo, and moves the
// grid across its three columns, wrapping from 2 to 0. Without key preview, the edit keeps the
// focus.
void tst_TF_EntryGrid5::enterKey_data()
{
    QTest::addColumn<bool>("keyPreview");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<QString>("expectedFocus");
    QTest::addColumn<int>("expectedColumn");

    QTest::newRow("edit moves to the next control") << true << "edtPrimeiro" << -1 << "edtSegundo" << -1;
    QTest::newRow("memo moves on too") << true << "memo" << -1 << "cxGridItens" << -1;
    QTest::newRow("grid moves its column") << true << "cxGridItens" << 0 << "cxGridItens" << 1;
    QTest::newRow("grid wraps from the last column") << true << "cxGridItens" << 2 << "cxGridItens" << 0;
    QTest::newRow("without key preview the edit keeps the focus")
        << false << "edtPrimeiro" << -1 << "edtPrimeiro" << -1;
}

void tst_TF_EntryGrid5::enterKey()
{
    QFETCH(bool, keyPreview);
    QFETCH(QString, start);
    QFETCH(int, startColumn);
    QFETCH(QString, expectedFocus);
    QFETCH(int, expectedColumn);

    m_session = std::make_unique<FrameworkSession>();
    ItemList screen;
    screen.setKeyPreview(keyPreview);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto *focused = screen.findChild<QWidget *>(start);
    focused->setFocus();
    if (startColumn >= 0)
        screen.grid->setCurrentIndex(screen.grid->model()->index(0, startColumn));
    const QString memoBefore = screen.memo->toPlainText();

    // The key is sent straight to the widget that was given focus.
    QTest::keyClick(focused, Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget()->objectName(), expectedFocus);
    if (expectedColumn >= 0)
        QCOMPARE(screen.grid->currentIndex().column(), expectedColumn);
    // Enter never adds text to the memo.
    QCOMPARE(screen.memo->toPlainText(), memoBefore);
}

// B_LocalizaClick runs the focused edit's exit check first. A refusal throws Abort and keeps the
// focus; an accepted check lets the search go on, and focus leaves the edit.
void tst_TF_EntryGrid5::locateRunsExitCheckFirst()
{
    m_session = std::make_unique<FrameworkSession>();
    ItemList screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    int checks = 0;
    bool accept = false;
    // The exit handler counts its calls and returns accept.
    screen.edtPrimeiro->setExitHandler([&] {
        ++checks;
        return accept;
    });

    // A refusing check keeps the focus and stops the search.
    screen.edtPrimeiro->setFocus();
    QVERIFY_THROWS_EXCEPTION(kovar::ui::Abort, screen.B_LocalizaClick());
    QCOMPARE(checks, 1);
    QVERIFY(screen.edtPrimeiro->hasFocus());

    accept = true;
    screen.B_LocalizaClick();
    QCOMPARE(checks, 2);
    QVERIFY(!screen.edtPrimeiro->hasFocus());
}

// Language 2 gives Spanish captions and language 3 English ones, and language 1 brings back the
// original texts, including the IDS_0 entry.
void tst_TF_EntryGrid5::languageSwitchRetranslates()
{
    m_session = std::make_unique<FrameworkSession>();
    ItemList screen;
    screen.show();

    m_session->setLanguage(2);
    QCOMPARE(screen.B_Novo()->text(), QStringLiteral("&Nuevo"));
    QCOMPARE(screen.B_Localiza()->text(), QStringLiteral("En&contra"));
    QCOMPARE(screen.menuItem(QStringLiteral("Exclui1"))->text(), QStringLiteral("&Borra"));
    QCOMPARE(screen.siLang_F_EntryGrid5()->string(QStringLiteral("IDS_0")), QStringLiteral("Listado"));

    m_session->setLanguage(3);
    QCOMPARE(screen.B_Sair()->text(), QStringLiteral("E&xit"));
    QCOMPARE(screen.menuItem(QStringLiteral("Sair1"))->text(), QStringLiteral("E&xit"));
    QCOMPARE(screen.B_Print()->text(), QStringLiteral("&Print"));
    // Hints are the same in every language.
    QCOMPARE(screen.B_Print()->hint(), QStringLiteral("Imprime relatório de conferência"));

    m_session->setLanguage(1);
    QCOMPARE(screen.B_Novo()->text(), QStringLiteral("&Novo"));
    // The trailing space is part of the IDS_0 entry.
    QCOMPARE(screen.siLang_F_EntryGrid5()->string(QStringLiteral("IDS_0")), QStringLiteral("Listagem "));
    // The title that ItemList sets does not change with the language.
    QCOMPARE(screen.windowTitle(), QStringLiteral("Itens"));
}

// The grab is saved as F_EntryGrid5.png in the temp directory. Then two points five pixels from
// the right edge, at heights 3 and 20, must be white.
void tst_TF_EntryGrid5::screenshotShowsWhiteToolBar()
{
    m_session = std::make_unique<FrameworkSession>();
    ItemList screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    const QImage image = screen.grab().toImage();
    QVERIFY(image.save(QDir::temp().filePath(QStringLiteral("F_EntryGrid5.png"))));
    // White behind the buttons and at the right end of the tool bar.
    QCOMPARE(image.pixelColor(screen.width() - 5, 3), QColor(Qt::white));
    QCOMPARE(image.pixelColor(screen.width() - 5, 20), QColor(Qt::white));
}

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_MAIN(tst_TF_EntryGrid5)
#include "tst_tf_entrygrid5.moc"
