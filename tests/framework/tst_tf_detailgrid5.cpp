/*
 * Exercises the TF_DetailGrid5 detail screen, wrapped as ItemEditor, against the item table that
 * the DetailScreenTest fixture opens. Most tests pass a ModalScript callback that runs while
 * NovoRegistro, AlteraRegistro or ConsultaRegistro shows the screen modally. The callback clicks,
 * types and copies states into locals, and the assertions run after the call returns. Answers to
 * questions are set on m_messages before the action that asks, and the shown messages and m_errors
 * are read afterwards. committed(id, column) is compared with what must have reached the table,
 * apart from the screen's own query.
 */
#include "detailfixture.h"
#include "frameworksession.h"
#include "modalscript.h"

#include <framework/tf_detailgrid5.h>
#include <platform/db/database.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/messagerecorder.h>
#include <platform/ui/translationtable.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>

using namespace kovar::framework::test;

using ItemDetail = ItemEditor<kovar::framework::TF_DetailGrid5>;

// QTest runs the private slots in declaration order. Each slot ending in _data supplies the rows
// for the slot of the same name, which reads them with QFETCH.
class tst_TF_DetailGrid5 : public DetailScreenTest
{
    Q_OBJECT

private slots:
    void readOnlyViewLocksUntilNextNewRecord();
    void saveJoinsCallersTransaction_data();
    void saveJoinsCallersTransaction();
    void failingSaveRollsBackAndKeepsEditing_data();
    void failingSaveRollsBackAndKeepsEditing();
    void newButtonSavesAndStartsAnother();
    void deleteAsksOrTakesTheAnswer_data();
    void deleteAsksOrTakesTheAnswer();
    void failingDeleteRollsBackAndRestores();
    void closeAsksAboutChanges_data();
    void closeAsksAboutChanges();
    void refusingExitCheckStopsSaveAndClose();
    void consultationRestoresEarlierStates();
    void enterKey_data();
    void enterKey();
    void escapeCloses();
    void languageSwitchRetranslates();

    void screenshotShowsWhiteToolBar();
};

// A login without update rights opens the record twice through AlteraRegistro. Each time, save and
// new are locked and the grid is read-only, while exit and the name edit stay usable. The
// NovoRegistro that follows must bring back the states from before the first lock, including the
// disabled Exclui1 item and the writable grid set here.
void tst_TF_DetailGrid5::readOnlyViewLocksUntilNextNewRecord()
{
    // The query stands on the row named ITEM 2, which each showing must leave unchanged.
    ItemTable &items = openItems(2, QStringLiteral("carlos")); // may not update
    ItemDetail screen(items.query());
    // States from before any lock, which the next new record must show again.
    screen.menuItem(QStringLiteral("Exclui1"))->setEnabled(false);
    screen.grid->setReadOnly(false);

    // The second lock is taken after the first has been released. The final new record must still
    // restore the earlier states, not the locked ones.
    for (int showing = 0; showing < 2; ++showing) {
        QMap<QString, bool> locked;
        bool gridReadOnly = false;
        bool showHandlerDetached = false;
        int count = 0;
        // States are read before anything is typed; then the name is retyped and exit is clicked.
        // The window is rejected only if that click left it open, so the modal run ends either
        // way.
        ModalScript script([&](QDialog *window) {
            for (const char *name : {"B_Novo", "B_Grava", "B_Sair", "Novo1", "Grava1", "Sair1", "Adiciona1",
                                        "Modifica1", "dbedtNome"})
                locked[name] = enabled(screen, name);
            gridReadOnly = screen.grid->isReadOnly();
            // An empty OnShow means the screen's show handler is detached during the locked view.
            showHandlerDetached = !screen.OnShow;
            // SavedObjectsCount is how many control states the lock stored for the later restore.
            count = screen.SavedObjectsCount();
            // Typing is possible but nothing can be saved; closing asks nothing.
            retype(screen.dbedtNome, QStringLiteral("ALTERADO"));
            screen.B_Sair()->click();
            if (window->isVisible())
                window->reject();
        });
        screen.AlteraRegistro(items.query());

        QVERIFY(!script.timedOut());
        QVERIFY(!locked.value("B_Novo") && !locked.value("B_Grava") && !locked.value("Novo1")
                && !locked.value("Grava1") && !locked.value("Adiciona1") && !locked.value("Modifica1"));
        QVERIFY(locked.value("B_Sair") && locked.value("Sair1") && locked.value("dbedtNome"));
        QVERIFY(gridReadOnly);
        QVERIFY(showHandlerDetached);
        QVERIFY(count > 7);
        // The first stored entry keeps the show handler, so the later NovoRegistro can attach it
        // again.
        QCOMPARE(screen.SavedObjects()[0].OnShow ? 1 : 0, 1);
        // Nothing was asked on exit, although the name was retyped.
        QVERIFY(m_messages->shown().isEmpty());
        QCOMPARE(items.query().state(), DataSetState::Browse);
        // The retyped ALTERADO never reached the query, which stays in Browse on ITEM 2.
        QCOMPARE(items.query().fieldValue(QStringLiteral("nome")).toString(), QStringLiteral("ITEM 2"));
    }

    // Each flag starts at the opposite of its expected value, and count starts at -1, so a script
    // that never ran cannot pass.
    bool novo = false, grava = false, exclui = true, gridReadOnly = true, nomeFocused = false;
    int count = -1;
    ModalScript script([&](QDialog *window) {
        novo = enabled(screen, "B_Novo") && enabled(screen, "Novo1");
        grava = enabled(screen, "B_Grava") && enabled(screen, "Grava1");
        exclui = enabled(screen, "Exclui1");
        gridReadOnly = screen.grid->isReadOnly();
        count = screen.SavedObjectsCount();
        nomeFocused = screen.dbedtNome->hasFocus();
        window->reject();
    });
    // A new record on the same screen must lift the lock.
    screen.NovoRegistro(items.query());

    QVERIFY(!script.timedOut());
    QVERIFY(novo);
    QVERIFY(grava);
    // Exclui1 comes back disabled, as it was set before the first lock, instead of enabled.
    QVERIFY(!exclui);
    QVERIFY(!gridReadOnly);
    // No saved states are left once they have been restored.
    QCOMPARE(count, 0);
    QVERIFY(nomeFocused); // the show handler is back
    QCOMPARE(items.query().state(), DataSetState::Browse);
    // The rejected new record added no row, so the query keeps the three rows it opened with.
    QCOMPARE(items.query().recordCount(), 3);
}

// In one row the screen opens its own transaction; in the other the caller's transaction is
// started first.
void tst_TF_DetailGrid5::saveJoinsCallersTransaction_data()
{
    QTest::addColumn<bool>("callerTransaction");
    QTest::newRow("own transaction") << false;
    QTest::newRow("caller's transaction") << true;
}

// The save must commit inside one transaction, whether the screen opens it or joins the one
// startCallerTransaction opened, and OnCommit must run inside it exactly once, with false. The
// caller's own uncommitted change, DO CHAMADOR on row 1, must be committed together with the
// record.
void tst_TF_DetailGrid5::saveJoinsCallersTransaction()
{
    QFETCH(bool, callerTransaction);
    ItemTable &items = openItems(1);
    kovar::db::Database &database = items.query().database();
    if (callerTransaction)
        startCallerTransaction();
    ItemDetail screen(items.query());
    QList<bool> commits;
    bool commitInTransaction = false;
    // OnCommit receives true for a delete and false for a save. Here it also records whether a
    // transaction is open at that moment.
    screen.OnCommit = [&](bool deleting) {
        commits << deleting;
        commitInTransaction = database.inTransaction();
    };

    // The script types a valid record and saves it. A successful save closes the modal screen, so
    // the script needs no reject.
    ModalScript script([&](QDialog *) {
        retype(screen.dbedtNome, QStringLiteral("NOVO ITEM"));
        retype(screen.dbedtValor, QStringLiteral("12"));
        screen.B_Grava()->click();
    });
    screen.NovoRegistro(items.query());

    QVERIFY(!script.timedOut());
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(commits, QList<bool>{false});
    QVERIFY(commitInTransaction);
    // No transaction is left open afterwards, in either row.
    QVERIFY(!database.inTransaction());
    QVERIFY(!items.query().updatesPending());
    QCOMPARE(committed(4, QStringLiteral("nome")), QStringLiteral("NOVO ITEM"));
    // The valor typed as 12 is stored with two decimals.
    QCOMPARE(committed(4, QStringLiteral("valor")), QStringLiteral("12.00"));
    // The caller's own work was committed with the record.
    QCOMPARE(committed(1, QStringLiteral("nome")), callerTransaction ? QStringLiteral("DO CHAMADOR")
                                                                     : QStringLiteral("ITEM 1"));
}

// The rows cover a refused new record, a refused change, and a refused change inside the caller's
// transaction.
void tst_TF_DetailGrid5::failingSaveRollsBackAndKeepsEditing_data()
{
    QTest::addColumn<bool>("newRecord");
    QTest::addColumn<bool>("callerTransaction");
    QTest::newRow("new record") << true << false;
    QTest::newRow("changed record") << false << false;
    QTest::newRow("changed record in the caller's transaction") << false << true;
}

// A save the server refuses must report exactly one error and roll back. It must leave the screen
// open in Edit or Insert, with the typed name in both the query and the edit. Correcting valor and
// saving again must then store that same record.
void tst_TF_DetailGrid5::failingSaveRollsBackAndKeepsEditing()
{
    QFETCH(bool, newRecord);
    QFETCH(bool, callerTransaction);
    ItemTable &items = openItems(2);
    kovar::db::Database &database = items.query().database();
    if (callerTransaction)
        startCallerTransaction();
    ItemDetail screen(items.query());
    // A new record becomes id 4; a change edits row 2, which holds ITEM 2.
    const int id = newRecord ? 4 : 2;

    bool open = false, inTransaction = true, editing = false;
    QString nomeField, nomeShown, committedMeanwhile;
    int errors = 0;
    ModalScript script([&](QDialog *window) {
        retype(screen.dbedtNome, QStringLiteral("RECUSADO"));
        retype(screen.dbedtValor, QStringLiteral("-5")); // the server refuses negative values
        screen.B_Grava()->click();
        // States are copied right after the refused click, before the correction.
        errors = m_errors.size();
        open = window->isVisible();
        inTransaction = database.inTransaction();
        editing = items.query().state() == DataSetState::Edit || items.query().state() == DataSetState::Insert;
        nomeField = items.query().fieldValue(QStringLiteral("nome")).toString();
        nomeShown = screen.dbedtNome->text();
        // This is what the table holds between the two saves: nothing for a new record, and the
        // old name for a change.
        committedMeanwhile = committed(id, QStringLiteral("nome"));
        // Corrected, the same record saves.
        retype(screen.dbedtValor, QStringLiteral("5"));
        screen.B_Grava()->click();
    });
    if (newRecord)
        screen.NovoRegistro(items.query());
    else
        screen.AlteraRegistro(items.query());

    QVERIFY(!script.timedOut());
    QCOMPARE(errors, 1);
    // The error text must name the check constraint that refused the value; the message is printed
    // if it does not.
    QVERIFY2(m_errors.first().contains(QStringLiteral("fw_item_valor_check")), qPrintable(m_errors.first()));
    QVERIFY(open);
    // The rollback also ends a transaction that the caller had opened.
    QVERIFY(!inTransaction);
    QVERIFY(editing);
    QCOMPARE(nomeField, QStringLiteral("RECUSADO"));
    QCOMPARE(nomeShown, QStringLiteral("RECUSADO"));
    QCOMPARE(committedMeanwhile, newRecord ? QString() : QStringLiteral("ITEM 2"));
    // The corrected save added no error.
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(committed(id, QStringLiteral("nome")), QStringLiteral("RECUSADO"));
    QCOMPARE(committed(id, QStringLiteral("valor")), QStringLiteral("5.00"));
    // The failure rolled back the caller's transaction too.
    QCOMPARE(committed(1, QStringLiteral("nome")), QStringLiteral("ITEM 1"));
}

// B_Novo and the Novo1 item both save the current record first, and only a successful save starts
// another. Valor -1 is refused, so shows stays at 1 and the record stays in Edit. After valor 1,
// the Novo1 trigger saves, shows the screen again (shows becomes 2) and leaves focus on the name
// with the query in Insert.
void tst_TF_DetailGrid5::newButtonSavesAndStartsAnother()
{
    ItemTable &items = openItems(1);
    ItemDetail screen(items.query());

    int showsAfterRefusal = 0, showsAfterSave = 0;
    DataSetState stateAfterRefusal = DataSetState::Inactive, stateAfterSave = DataSetState::Inactive;
    bool nomeFocused = false;
    ModalScript script([&](QDialog *window) {
        retype(screen.dbedtNome, QStringLiteral("PRIMEIRO"));
        retype(screen.dbedtValor, QStringLiteral("-1"));
        screen.B_Novo()->click(); // refused by the server: no new record
        showsAfterRefusal = screen.shows;
        stateAfterRefusal = items.query().state();
        retype(screen.dbedtValor, QStringLiteral("1"));
        screen.menuItem(QStringLiteral("Novo1"))->trigger();
        showsAfterSave = screen.shows;
        stateAfterSave = items.query().state();
        nomeFocused = screen.dbedtNome->hasFocus();
        window->reject();
    });
    screen.NovoRegistro(items.query());

    QVERIFY(!script.timedOut());
    // Only the refused save reported an error.
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(showsAfterRefusal, 1);
    QCOMPARE(stateAfterRefusal, DataSetState::Edit);
    QCOMPARE(showsAfterSave, 2);
    QCOMPARE(stateAfterSave, DataSetState::Insert);
    QVERIFY(nomeFocused);
    QCOMPARE(committed(4, QStringLiteral("nome")), QStringLiteral("PRIMEIRO"));
    // The second, untouched record is dropped when the screen closes.
    QCOMPARE(items.query().state(), DataSetState::Browse);
    // The three rows plus PRIMEIRO make four, and the count comes back as text.
    QCOMPARE(FrameworkSession::adminScalar(QStringLiteral("select count(*) from kovar.fw_item")), QStringLiteral("4"));
}

// pergunta says whether to ask, and retorno is the answer taken when not asking. When asking, the
// recorded answer decides and retorno is ignored, as the No row with 6 shows. When not asking,
// only 6 deletes, while 7 and 0 keep the row.
void tst_TF_DetailGrid5::deleteAsksOrTakesTheAnswer_data()
{
    QTest::addColumn<bool>("pergunta");
    QTest::addColumn<int>("retorno");
    QTest::addColumn<MessageResult>("answer");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("asked, yes") << true << 0 << MessageResult::Yes << true;
    QTest::newRow("asked, no") << true << 6 << MessageResult::No << false;
    QTest::newRow("not asked, 6 assumed") << false << 6 << MessageResult::None << true;
    QTest::newRow("not asked, 7 assumed") << false << 7 << MessageResult::None << false;
    QTest::newRow("not asked, nothing assumed") << false << 0 << MessageResult::None << false;
}

void tst_TF_DetailGrid5::deleteAsksOrTakesTheAnswer()
{
    QFETCH(bool, pergunta);
    QFETCH(int, retorno);
    QFETCH(MessageResult, answer);
    QFETCH(bool, deleted);
    ItemTable &items = openItems(2);
    // Default-constructed: ExcluiRegistro receives the query itself and deletes without showing
    // the screen.
    ItemDetail screen;
    QList<bool> commits;
    screen.OnCommit = [&](bool deleting) { commits << deleting; };
    // An answer is set only when a question will be shown.
    if (pergunta)
        m_messages->answer(answer);

    screen.ExcluiRegistro(items.query(), pergunta, retorno);

    // There is one question when asking and none otherwise.
    QCOMPARE(m_messages->shown().size(), pergunta ? 1 : 0);
    if (pergunta) {
        QCOMPARE(m_messages->shown().first().text, QStringLiteral("Deseja excluir registro?"));
        QCOMPARE(m_messages->shown().first().buttons, MessageButtons::YesNo);
    }
    QVERIFY(!screen.isVisible());
    // A deleted row has no stored id left, and the query drops from three rows to two.
    QCOMPARE(committed(2, QStringLiteral("id")), deleted ? QString() : QStringLiteral("2"));
    QCOMPARE(items.query().recordCount(), deleted ? 2 : 3);
    // OnCommit runs once with true on a delete, and never when the row is kept.
    QCOMPARE(commits, deleted ? QList<bool>{true} : QList<bool>{});
    // Either way, no cached change and no transaction is left behind.
    QVERIFY(!items.query().updatesPending());
    QVERIFY(!items.query().database().inTransaction());
}

// With the row gone from the table, the delete must throw and leave no transaction and no pending
// change. It must also put the row back into the query the caller passed.
void tst_TF_DetailGrid5::failingDeleteRollsBackAndRestores()
{
    ItemTable &items = openItems(2);
    // Another user deleted the row meanwhile: the delete touches nothing and must not pass silently.
    FrameworkSession::adminExec(QStringLiteral("delete from kovar.fw_item where id = 2"));
    ItemDetail screen;

    // pergunta false with 6 deletes without a question, as in the data rows above.
    QVERIFY_THROWS_EXCEPTION(std::exception, screen.ExcluiRegistro(items.query(), false, 6));

    QVERIFY(!items.query().database().inTransaction());
    QVERIFY(!items.query().updatesPending());
    QCOMPARE(items.query().recordCount(), 3); // the row is back in the caller's query
}

// An empty typed means the name is not retyped. Retyping ITEM 2, the value it already had, also
// asks nothing, so the question follows the value rather than the editing.
void tst_TF_DetailGrid5::closeAsksAboutChanges_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<MessageResult>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stayedOpen");
    QTest::addColumn<QString>("committedNome");

    QTest::newRow("unchanged asks nothing") << QString() << MessageResult::None << false << false << "ITEM 2";
    QTest::newRow("changed back asks nothing") << "ITEM 2" << MessageResult::None << false << false << "ITEM 2";
    QTest::newRow("yes saves") << "TROCADO" << MessageResult::Yes << true << false << "TROCADO";
    QTest::newRow("no discards") << "TROCADO" << MessageResult::No << true << false << "ITEM 2";
    QTest::newRow("cancel keeps the window and the change")
        << "TROCADO" << MessageResult::Cancel << true << true << "ITEM 2";
}

// Exit on a changed record asks with Yes, No and Cancel. Yes saves and closes, No discards and
// closes, and Cancel keeps the screen and the typed text. Unchanged data closes without asking.
void tst_TF_DetailGrid5::closeAsksAboutChanges()
{
    QFETCH(QString, typed);
    QFETCH(MessageResult, answer);
    QFETCH(bool, asked);
    QFETCH(bool, stayedOpen);
    QFETCH(QString, committedNome);
    ItemTable &items = openItems(2);
    ItemDetail screen(items.query());
    // None means that no answer is set, because no question is expected.
    if (answer != MessageResult::None)
        m_messages->answer(answer);

    bool open = false;
    QString shownAfter;
    ModalScript script([&](QDialog *window) {
        if (!typed.isEmpty())
            retype(screen.dbedtNome, typed);
        screen.B_Sair()->click();
        open = window->isVisible();
        shownAfter = screen.dbedtNome->text();
        // After Cancel, the script answers No and exits again so the modal run ends. That is why
        // the cancel row still expects ITEM 2 stored.
        if (open) {
            m_messages->answer(MessageResult::No);
            screen.B_Sair()->click();
        }
    });
    screen.AlteraRegistro(items.query());

    QVERIFY(!script.timedOut());
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(!m_messages->shown().isEmpty(), asked);
    // Only the first question is checked; the cancel row also shows a second one, answered No.
    if (asked) {
        QCOMPARE(m_messages->shown().first().text, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        QCOMPARE(m_messages->shown().first().buttons, MessageButtons::YesNoCancel);
    }
    QCOMPARE(open, stayedOpen);
    // Cancel must leave the typed text in the edit.
    if (stayedOpen)
        QCOMPARE(shownAfter, typed);
    QCOMPARE(committed(2, QStringLiteral("nome")), committedNome);
    QCOMPARE(items.query().state(), DataSetState::Browse);
    // In every row the query ends in Browse, holding the stored name.
    QCOMPARE(items.query().fieldValue(QStringLiteral("nome")).toString(), committedNome);
}

// refuseValuesAbove100 gives the valor edit an exit check, which refuses 500 and accepts 50 here.
// Save, new and exit each run that check before anything else. Each refusal keeps the screen open
// with focus in the edit, nothing posted, no transaction, and the record still in Insert.
void tst_TF_DetailGrid5::refusingExitCheckStopsSaveAndClose()
{
    ItemTable &items = openItems(1);
    ItemDetail screen(items.query());
    screen.refuseValuesAbove100();

    // The defaults are the opposite of what is expected, so a missing note fails.
    struct Outcome
    {
        bool open = false;
        bool focusKept = false;
        bool inTransaction = true;
        bool pending = true;
        DataSetState state = DataSetState::Inactive;
    };
    QList<Outcome> outcomes;
    // Copies the screen's state after each refused click.
    const auto note = [&](QDialog *window) {
        outcomes << Outcome{window->isVisible(), screen.dbedtValor->hasFocus(),
                            items.query().database().inTransaction(), items.query().updatesPending(),
                            items.query().state()};
    };
    bool handlerAttached = false;
    ModalScript script([&](QDialog *window) {
        retype(screen.dbedtNome, QStringLiteral("CARO"));
        retype(screen.dbedtValor, QStringLiteral("500"));
        screen.B_Grava()->click();
        note(window);
        screen.B_Novo()->click();
        note(window);
        screen.B_Sair()->click(); // the close runs the check too, before asking anything
        note(window);
        // The check is still attached after three refusals.
        handlerAttached = screen.dbedtValor->hasExitHandler();
        retype(screen.dbedtValor, QStringLiteral("50"));
        screen.B_Grava()->click();
    });
    screen.NovoRegistro(items.query());

    QVERIFY(!script.timedOut());
    QCOMPARE(outcomes.size(), 3);
    for (const Outcome &outcome : outcomes) {
        QVERIFY(outcome.open);
        QVERIFY(outcome.focusKept);
        QVERIFY(!outcome.inTransaction);
        QVERIFY(!outcome.pending); // nothing was posted
        QCOMPARE(outcome.state, DataSetState::Insert);
    }
    QVERIFY(handlerAttached);
    QCOMPARE(m_messages->shown().size(), 3); // the check's own message, no save question
    QVERIFY(m_errors.isEmpty());
    // There are four checks: the three refused clicks and the accepted save.
    QCOMPARE(screen.valueChecks, 4);
    // The corrected value saved the new record as id 4.
    QCOMPARE(committed(4, QStringLiteral("valor")), QStringLiteral("50.00"));
}

// ConsultaRegistro shows the record with only exit enabled, then puts every command back as it
// was. So Novo1, disabled here, stays disabled, while the others return enabled.
void tst_TF_DetailGrid5::consultationRestoresEarlierStates()
{
    ItemTable &items = openItems(1);
    ItemDetail screen(items.query());
    screen.menuItem(QStringLiteral("Novo1"))->setEnabled(false);

    QStringList enabledWhileShown;
    ModalScript script([&](QDialog *window) {
        // Enabled names are collected in order, so a failure shows which ones were left enabled.
        for (const char *name : {"B_Grava", "B_Novo", "Grava1", "Novo1", "B_Sair"}) {
            if (enabled(screen, name))
                enabledWhileShown << name;
        }
        window->reject();
    });
    screen.ConsultaRegistro(items.query());

    QVERIFY(!script.timedOut());
    QCOMPARE(enabledWhileShown, QStringList{QStringLiteral("B_Sair")});
    QVERIFY(enabled(screen, "B_Grava") && enabled(screen, "B_Novo") && enabled(screen, "Grava1"));
    QVERIFY(!enabled(screen, "Novo1"));
}

// startColumn and expectedColumn are -1 when the start is not the grid. The grid rows treat column
// 2 as the last, wrapping to 0.
void tst_TF_DetailGrid5::enterKey_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<QString>("expectedFocus");
    QTest::addColumn<int>("expectedColumn");
    QTest::addColumn<QString>("memoText");

    QTest::newRow("edit moves to the next control") << "dbedtNome" << -1 << "dbedtValor" << -1 << "";
    // The memo takes Enter as a line break and keeps the focus.
    QTest::newRow("memo gets a line break") << "dbmemObs" << -1 << "dbmemObs" << -1 << "\n";
    QTest::newRow("grid moves its column") << "cxGridItem" << 1 << "cxGridItem" << 2 << "";
    QTest::newRow("grid wraps from the last column") << "cxGridItem" << 2 << "cxGridItem" << 0 << "";
}

void tst_TF_DetailGrid5::enterKey()
{
    QFETCH(QString, start);
    QFETCH(int, startColumn);
    QFETCH(QString, expectedFocus);
    QFETCH(int, expectedColumn);
    QFETCH(QString, memoText);
    ItemTable &items = openItems(1);
    ItemDetail screen(items.query());
    // The screen is shown without exec and awaited until active, so setFocus and key events reach
    // real widgets.
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto *focused = screen.findChild<QWidget *>(start);
    focused->setFocus();
    if (startColumn >= 0)
        screen.grid->setCurrentIndex(screen.grid->model()->index(0, startColumn));

    // The key goes to whichever widget holds focus after setFocus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget()->objectName(), expectedFocus);
    if (expectedColumn >= 0)
        QCOMPARE(screen.grid->currentIndex().column(), expectedColumn);
    QCOMPARE(screen.dbmemObs->toPlainText(), memoText);
    // Enter never closes the screen; reject ends it.
    QVERIFY(screen.isVisible());
    screen.reject();
}

// Escape in the unchanged name edit closes the screen without a question.
void tst_TF_DetailGrid5::escapeCloses()
{
    ItemTable &items = openItems(1);
    ItemDetail screen(items.query());

    bool closed = false;
    ModalScript script([&](QDialog *window) {
        screen.dbedtNome->setFocus();
        QTest::keyClick(screen.dbedtNome, Qt::Key_Escape);
        closed = !window->isVisible();
    });
    screen.AlteraRegistro(items.query());

    QVERIFY(!script.timedOut());
    QVERIFY(closed);
    QVERIFY(m_messages->shown().isEmpty());
}

// After setLanguage(3), the captions and both questions read in English, and B_Grava, which has no
// English text, keeps its own caption. setLanguage(2) then switches the captions and the IDS_1
// string-table entry to Spanish.
void tst_TF_DetailGrid5::languageSwitchRetranslates()
{
    ItemTable &items = openItems(2);
    ItemDetail screen(items.query());
    m_session->setLanguage(3);

    QCOMPARE(screen.B_Novo()->text(), QStringLiteral("&New"));
    QCOMPARE(screen.menuItem(QStringLiteral("Sair1"))->text(), QStringLiteral("E&xit"));
    QCOMPARE(screen.menuItem(QStringLiteral("Adiciona1"))->text(), QStringLiteral("&Adds"));
    QCOMPARE(screen.B_Grava()->text(), QStringLiteral("&Grava")); // no English text: stays

    // Answering No to the close question discards OUTRO, so the screen closes.
    m_messages->answer(MessageResult::No);
    ModalScript script([&](QDialog *) {
        retype(screen.dbedtNome, QStringLiteral("OUTRO"));
        screen.B_Sair()->click();
    });
    screen.AlteraRegistro(items.query());
    m_messages->answer(MessageResult::No);
    // Asking is on and the answer is No, so nothing is deleted; only the question text matters
    // here.
    screen.ExcluiRegistro(items.query(), true);

    QVERIFY(!script.timedOut());
    // Exactly the two questions were shown, in order.
    QCOMPARE(m_messages->shown().size(), 2);
    QCOMPARE(m_messages->shown().at(0).text, QStringLiteral("Do you save record?"));
    QCOMPARE(m_messages->shown().at(1).text, QStringLiteral("Do you delete record?"));

    m_session->setLanguage(2);
    QCOMPARE(screen.B_Sair()->text(), QStringLiteral("&Salir"));
    QCOMPARE(screen.siLang_F_DetailGrid5()->string(QStringLiteral("IDS_1")), QStringLiteral("Desea gravar el registro?"));
}

// The image from shownPicture must not be null. Two points five pixels from the right edge, at
// heights 3 and 20, must be white.
void tst_TF_DetailGrid5::screenshotShowsWhiteToolBar()
{
    ItemTable &items = openItems(1);
    ItemDetail screen(items.query());
    const QImage image = shownPicture(screen, QStringLiteral("F_DetailGrid5.png"));
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixelColor(screen.width() - 5, 3), QColor(Qt::white));
    QCOMPARE(image.pixelColor(screen.width() - 5, 20), QColor(Qt::white));
    screen.reject();
}

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_MAIN(tst_TF_DetailGrid5)
#include "tst_tf_detailgrid5.moc"
