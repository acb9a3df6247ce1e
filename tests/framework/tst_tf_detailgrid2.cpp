/*
 * Tests TF_DetailGrid2, the second detail-screen layout, using the DetailScreenTest fixture for
 * the session, the item table, recorded messages and collected errors. Most tests open an
 * ItemEditor2 over the item query with NovoRegistro, AlteraRegistro or ConsultaRegistro; a
 * ModalScript callback runs while the screen is shown, edits or inspects controls and closes it,
 * and checks on the database follow once the call returns. They cover the fixed layout, the update
 * lock for a user without permission, exit checks on every save, the caller's transaction, the
 * delete and close questions, the Enter key, menu languages and a screenshot.
 */
#include "detailfixture.h"
#include "frameworksession.h"
#include "modalscript.h"

#include <framework/gridkind.h>
#include <framework/tf_detailgrid2.h>
#include <platform/db/database.h>
#include <platform/ui/abort.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/messagerecorder.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <memory>

using namespace kovar::framework::test;
using kovar::framework::TF_DetailGrid2;

using ItemEditor2 = ItemEditor<TF_DetailGrid2>;

class tst_TF_DetailGrid2 : public DetailScreenTest
{
    Q_OBJECT

private slots:
    void looksAsLayoutTwo();
    void lockStaysUntilNextNewRecord();
    void everySaveRunsTheExitCheck();
    void saveJoinsCallersTransactionAndFailureRollsBack();
    void deleteAsksInPortugueseOnly_data();
    void deleteAsksInPortugueseOnly();
    void closeAsksAboutChanges_data();
    void closeAsksAboutChanges();
    void consultationEnablesSavingAfterwards();
    void enterKey_data();
    void enterKey();
    void onlyMenuEntriesChangeLanguage();

    void screenshotShowsWhiteToolBar();
};

void tst_TF_DetailGrid2::looksAsLayoutTwo()
{
    // This test creates its own session instead of calling openItems.
    m_session = std::make_unique<FrameworkSession>();
    TF_DetailGrid2 screen;
    QCOMPARE(screen.windowTitle(), QStringLiteral("F_DetailGrid2"));
    // Fixed 535 by 245 size, no maximize button, a size grip, and three 76 by 26 buttons without
    // icons.
    QCOMPARE(screen.size(), QSize(535, 245));
    QVERIFY(!(screen.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(screen.isSizeGripEnabled());
    for (kovar::ui::FlatButton *button : {screen.B_Novo(), screen.B_Grava(), screen.B_Sair()}) {
        QCOMPARE(button->size(), QSize(76, 26));
        QVERIFY(button->icon().isNull());
    }
    QCOMPARE(screen.B_Novo()->hint(), QStringLiteral("Grava e insere um novo registro"));
    QCOMPARE(screen.B_Grava()->hint(), QStringLiteral("Grava e fecha a tela"));
    QCOMPARE(screen.B_Sair()->hint(), QStringLiteral("Fechar a tela"));
    QCOMPARE(screen.menuItem(QStringLiteral("Modifica1"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
    QCOMPARE(screen.menuItem(QStringLiteral("Grava1"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // Both handlers are set by default, no objects are saved yet and no first tab field is chosen.
    QVERIFY(screen.OnCommit && screen.OnCancel);
    QCOMPARE(screen.SavedObjectsCount(), 0);
    QCOMPARE(screen.FirstTabField, nullptr);
}

void tst_TF_DetailGrid2::lockStaysUntilNextNewRecord()
{
    ItemTable &items = openItems(2, QStringLiteral("carlos")); // may not update
    ItemEditor2 screen(items.query());
    screen.menuItem(QStringLiteral("Exclui1"))->setEnabled(false);

    struct Seen
    {
        bool grava = true;
        bool gridReadOnly = false;
        bool nomeFocused = false;
        bool sair = false;
    };
    // Runs one entry call while the script snapshots the controls and then rejects the screen;
    // saving counts as enabled if either the button or the menu item is, exit only if both are.
    const auto showWith = [&](auto entry) {
        Seen seen;
        ModalScript script([&](QDialog *window) {
            seen = Seen{enabled(screen, "B_Grava") || enabled(screen, "Grava1"), screen.grid->isReadOnly(),
                        screen.dbedtNome->hasFocus(), enabled(screen, "B_Sair") && enabled(screen, "Sair1")};
            window->reject();
        });
        entry();
        return seen;
    };

    // For carlos the first change shows saving disabled, the grid read-only and exit available.
    const Seen first = showWith([&] { screen.AlteraRegistro(items.query()); });
    QVERIFY(!first.grava);
    QVERIFY(first.gridReadOnly);
    QVERIFY(first.sair);
    QVERIFY(!screen.OnShow); // the lock detached the show handler

    // Updating is allowed again, but the next change still shows the locked controls.
    // The site lifts carlos's flag (a session may not free itself of it).
    kovar::framework::test::FrameworkSession::adminExec(
        QStringLiteral("update kovar.usuario_permissao set no_update = 0 where usuario = 'carlos'"));
    // Though the flag is lifted in the database, the next change still shows the locked controls;
    // only nomeFocused shows the show handler returned.
    const Seen second = showWith([&] { screen.AlteraRegistro(items.query()); });
    QVERIFY(!second.grava);
    QVERIFY(second.gridReadOnly);
    QVERIFY(second.nomeFocused); // its show handler is back for the showing

    // A new record ends the lock, while Exclui1, disabled at the start of the test, stays
    // disabled.
    const Seen fresh = showWith([&] { screen.NovoRegistro(items.query()); });
    QVERIFY(fresh.grava);
    QVERIFY(!fresh.gridReadOnly);
    QVERIFY(fresh.nomeFocused);
    QVERIFY(!enabled(screen, "Exclui1"));
    QCOMPARE(screen.SavedObjectsCount(), 0);
    QCOMPARE(items.query().state(), DataSetState::Browse);
    // Restores carlos's flag, since the change lives in the database rather than in this test's
    // objects.
    kovar::framework::test::FrameworkSession::adminExec(
        QStringLiteral("update kovar.usuario_permissao set no_update = 1 where usuario = 'carlos'"));
}

void tst_TF_DetailGrid2::everySaveRunsTheExitCheck()
{
    ItemTable &items = openItems(1);
    ItemEditor2 screen(items.query());
    // From the expectations: a valor of 500 is refused and 50 accepted, each check counted in
    // valueChecks.
    screen.refuseValuesAbove100();

    bool refused = false, focusKept = false, pending = true, inTransaction = true;
    ModalScript script([&](QDialog *window) {
        retype(screen.dbedtNome, QStringLiteral("CARO"));
        retype(screen.dbedtValor, QStringLiteral("500"));
        try {
            // A direct call must still run dbedtValor's exit check; the refusal arrives as
            // kovar::ui::Abort.
            screen.Grava(); // called directly, not through a button
        } catch (const kovar::ui::Abort &) {
            refused = true;
        }
        // After the refusal the focus stays on valor, nothing is pending and no transaction is
        // left open.
        focusKept = screen.dbedtValor->hasFocus();
        pending = items.query().updatesPending();
        inTransaction = items.query().database().inTransaction();
        retype(screen.dbedtValor, QStringLiteral("50"));
        screen.Grava();
        window->reject();
    });
    screen.NovoRegistro(items.query());

    QVERIFY(!script.timedOut());
    QVERIFY(refused);
    QVERIFY(focusKept);
    QVERIFY(!pending);
    QVERIFY(!inTransaction);
    // One check per Grava call, and the exit handler is still attached afterwards.
    QCOMPARE(screen.valueChecks, 2);
    QVERIFY(screen.dbedtValor->hasExitHandler());
    QCOMPARE(committed(4, QStringLiteral("valor")), QStringLiteral("50.00"));
}

void tst_TF_DetailGrid2::saveJoinsCallersTransactionAndFailureRollsBack()
{
    ItemTable &items = openItems(2);
    kovar::db::Database &database = items.query().database();
    // The screen is opened while the caller already has a transaction running.
    startCallerTransaction();
    ItemEditor2 screen(items.query());
    QList<bool> commits;
    screen.OnCommit = [&](bool deleting) { commits << deleting; };

    bool open = false, editing = false, inTransaction = true;
    ModalScript script([&](QDialog *window) {
        // A negative value makes the first save fail; the screen stays open in Edit state, the one
        // error is collected and the caller's transaction is gone.
        retype(screen.dbedtValor, QStringLiteral("-3"));
        screen.B_Grava()->click();
        open = window->isVisible();
        editing = items.query().state() == DataSetState::Edit;
        inTransaction = database.inTransaction();
        // Once more inside a new transaction of the caller's kind, corrected.
        database.startTransaction();
        database.execSql(QStringLiteral("update kovar.fw_item set nome = 'DE NOVO' where id = 1"));
        retype(screen.dbedtValor, QStringLiteral("3"));
        screen.menuItem(QStringLiteral("Grava1"))->trigger();
    });
    screen.AlteraRegistro(items.query());

    QVERIFY(!script.timedOut());
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(open);
    QVERIFY(editing);
    QVERIFY(!inTransaction);
    // OnCommit runs once with false, only for the successful non-deleting save.
    QCOMPARE(commits, QList<bool>{false});
    QVERIFY(!database.inTransaction());
    QCOMPARE(committed(2, QStringLiteral("valor")), QStringLiteral("3.00"));
    // The caller's own update in the second transaction is committed together with the save,
    // showing the save joins that transaction.
    QCOMPARE(committed(1, QStringLiteral("nome")), QStringLiteral("DE NOVO"));
}

void tst_TF_DetailGrid2::deleteAsksInPortugueseOnly_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<MessageResult>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes deletes") << 1 << MessageResult::Yes << true;
    QTest::newRow("no keeps") << 1 << MessageResult::No << false;
    // Language 3 gets the same Portuguese question as language 1.
    QTest::newRow("english session, same question") << 3 << MessageResult::Yes << true;
}

void tst_TF_DetailGrid2::deleteAsksInPortugueseOnly()
{
    QFETCH(int, language);
    QFETCH(MessageResult, answer);
    QFETCH(bool, deleted);
    ItemTable &items = openItems(3);
    TF_DetailGrid2 screen;
    // Set after the screen is built.
    m_session->setLanguage(language);
    QList<bool> commits;
    screen.OnCommit = [&](bool deleting) { commits << deleting; };
    m_messages->answer(answer);

    screen.ExcluiRegistro(items.query());

    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().text, QStringLiteral("Deseja excluir registro?"));
    QCOMPARE(m_messages->shown().first().buttons, MessageButtons::YesNo);
    QCOMPARE(committed(3, QStringLiteral("id")), deleted ? QString() : QStringLiteral("3"));
    QCOMPARE(commits, deleted ? QList<bool>{true} : QList<bool>{});
    // MainTable points at the query only when the delete was confirmed.
    QCOMPARE(screen.MainTable.data(), deleted ? &items.query() : nullptr);
}

void tst_TF_DetailGrid2::closeAsksAboutChanges_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<MessageResult>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("committedNome");

    QTest::newRow("yes saves") << QString() << MessageResult::Yes << true << "TROCADO";
    QTest::newRow("no discards") << QString() << MessageResult::No << true << "ITEM 2";
    // carlos may not update, so closing asks nothing and the change is discarded.
    QTest::newRow("without update permission nothing is asked")
        << "carlos" << MessageResult::None << false << "ITEM 2";
}

void tst_TF_DetailGrid2::closeAsksAboutChanges()
{
    QFETCH(QString, login);
    QFETCH(MessageResult, answer);
    QFETCH(bool, asked);
    QFETCH(QString, committedNome);
    ItemTable &items = openItems(2, login);
    ItemEditor2 screen(items.query());
    m_session->setLanguage(3); // the question has no other language
    if (answer != MessageResult::None)
        m_messages->answer(answer);

    bool closed = false;
    ModalScript script([&](QDialog *window) {
        retype(screen.dbedtNome, QStringLiteral("TROCADO"));
        // Escape in the edit closes the screen, which is what raises the question.
        QTest::keyClick(screen.dbedtNome, Qt::Key_Escape);
        closed = !window->isVisible();
    });
    screen.AlteraRegistro(items.query());

    QVERIFY(!script.timedOut());
    QVERIFY(closed);
    QCOMPARE(m_messages->shown().size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(m_messages->shown().first().text, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        // Cancel is offered, though the rows answer only Yes or No.
        QCOMPARE(m_messages->shown().first().buttons, MessageButtons::YesNoCancel);
    }
    QCOMPARE(committed(2, QStringLiteral("nome")), committedNome);
    QCOMPARE(items.query().state(), DataSetState::Browse);
    // Either way the query is back in Browse and shows the committed name.
    QCOMPARE(items.query().fieldValue(QStringLiteral("nome")).toString(), committedNome);
}

void tst_TF_DetailGrid2::consultationEnablesSavingAfterwards()
{
    ItemTable &items = openItems(1);
    ItemEditor2 screen(items.query());
    screen.menuItem(QStringLiteral("Novo1"))->setEnabled(false);

    bool anyEnabled = true;
    ModalScript script([&](QDialog *window) {
        anyEnabled = enabled(screen, "B_Grava") || enabled(screen, "B_Novo") || enabled(screen, "Grava1")
            || enabled(screen, "Novo1");
        window->reject();
    });
    screen.ConsultaRegistro(items.query());

    QVERIFY(!script.timedOut());
    QVERIFY(!anyEnabled);
    QVERIFY(enabled(screen, "B_Grava") && enabled(screen, "B_Novo") && enabled(screen, "Grava1")
            && enabled(screen, "Novo1"));
}

void tst_TF_DetailGrid2::enterKey_data()
{
    QTest::addColumn<bool>("tableView");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<QString>("expectedFocus");
    QTest::addColumn<int>("expectedColumn");
    QTest::addColumn<QString>("memoText");

    // Enter in an edit moves to the next control and leaves the memo empty.
    QTest::newRow("edit moves to the next control") << false << "dbedtNome" << -1 << "dbedtValor" << -1 << "";
    QTest::newRow("memo gets a line break") << false << "dbmemObs" << -1 << "dbmemObs" << -1 << "\n";
    // On the classic grid, Enter from the last column, index 2, wraps to column 0.
    QTest::newRow("classic grid wraps from the last column") << false << "cxGridItem" << 2 << "cxGridItem" << 0 << "";
    // A grid marked as a table view gives the focus away to dbedtNome on Enter, and its column
    // stays 0.
    QTest::newRow("table view loses the focus") << true << "cxGridItem" << 0 << "dbedtNome" << 0 << "";
}

void tst_TF_DetailGrid2::enterKey()
{
    QFETCH(bool, tableView);
    QFETCH(QString, start);
    QFETCH(int, startColumn);
    QFETCH(QString, expectedFocus);
    QFETCH(int, expectedColumn);
    QFETCH(QString, memoText);
    ItemTable &items = openItems(1);
    ItemEditor2 screen(items.query());
    // GridKind::mark tags the grid so the template handles Enter as for a table view.
    if (tableView)
        kovar::framework::GridKind::mark(screen.grid, kovar::framework::GridKind::TableView);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.findChild<QWidget *>(start)->setFocus();
    if (startColumn >= 0)
        screen.grid->setCurrentIndex(screen.grid->model()->index(0, startColumn));

    // The key goes to whichever widget holds the focus, as a user's key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget()->objectName(), expectedFocus);
    if (expectedColumn >= 0)
        QCOMPARE(screen.grid->currentIndex().column(), expectedColumn);
    QCOMPARE(screen.dbmemObs->toPlainText(), memoText);
    // The screen was shown without an entry call, so it is closed here.
    screen.reject();
}

// Only menu entries follow the session language; the button captions and Grava1 keep their
// Portuguese texts under language 2.
void tst_TF_DetailGrid2::onlyMenuEntriesChangeLanguage()
{
    m_session = std::make_unique<FrameworkSession>();
    TF_DetailGrid2 screen;
    m_session->setLanguage(2);
    QCOMPARE(screen.menuItem(QStringLiteral("Novo1"))->text(), QStringLiteral("&Nuevo"));
    QCOMPARE(screen.menuItem(QStringLiteral("Adiciona1"))->text(), QStringLiteral("&Añade"));
    QCOMPARE(screen.menuItem(QStringLiteral("Sair1"))->text(), QStringLiteral("&Salir"));
    QCOMPARE(screen.B_Novo()->text(), QStringLiteral("&Novo"));
    QCOMPARE(screen.B_Sair()->text(), QStringLiteral("&Sair"));
    QCOMPARE(screen.menuItem(QStringLiteral("Grava1"))->text(), QStringLiteral("&Grava"));
    m_session->setLanguage(3);
    QCOMPARE(screen.menuItem(QStringLiteral("Exclui1"))->text(), QStringLiteral("&Delete"));
    m_session->setLanguage(1);
    QCOMPARE(screen.menuItem(QStringLiteral("Novo1"))->text(), QStringLiteral("&Novo"));
}

void tst_TF_DetailGrid2::screenshotShowsWhiteToolBar()
{
    ItemTable &items = openItems(1);
    ItemEditor2 screen(items.query());
    // The pixel 5 from the right edge and 20 from the top must be white, which the test takes as
    // the tool bar's background.
    const QImage image = shownPicture(screen, QStringLiteral("F_DetailGrid2.png"));
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixelColor(screen.width() - 5, 20), QColor(Qt::white));
    screen.reject();
}

QTEST_MAIN(tst_TF_DetailGrid2)
#include "tst_tf_detailgrid2.moc"
