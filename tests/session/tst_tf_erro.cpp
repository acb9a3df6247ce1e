/*
 * Tests the error window TF_Erro against a live test database. Each test builds a fresh global
 * F_Erro, calls Translate with a raw server message, and inspects the window while it is up.
 * Translate stays inside the window's loop until the window closes, so each check is queued on a
 * zero-delay QTimer; the check runs inside that loop and then closes the window. For the whole
 * run, the library data module's Database1 adopts one shared host connection, and a hook stands in
 * for the desktop clipboard, recording into m_clipboard. Accounting tests install a screen
 * callback, and cleanup clears it after every test.
 */
#include <session/tdatamodule_library.h>
#include <session/tf_erro.h>

#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/desktopservices.h>
#include <platform/ui/exceptionguard.h>

#include <tests/session/hostconnection.h>
#include <tests/support/testdatabase.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

#include <libpq-fe.h>

#include <functional>
#include <memory>

using kovar::session::F_Erro;
using kovar::session::TF_Erro;

// A Qt Test suite: the private slots run as test functions in declaration order, init and cleanup
// wrap each one, and each _data slot supplies the rows of the test of the same name.
class tst_TF_Erro : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void layout();
    void translateShowsTheServersText_data();
    void translateShowsTheServersText();
    void closingKeys_data();
    void closingKeys();
    void copyPutsBothMessagesWithCrLf_data();
    void copyPutsBothMessagesWithCrLf();
    void accountingPostingGoesToItsScreen_data();
    void accountingPostingGoesToItsScreen();
    void failingAccountingScreenStillClears();
    void failingClearOutKeepsTheScreensError();
    void lostSessionPropagatesWithoutTheWindow();
    void realViolationReachesTheUserTranslated_data();
    void realViolationReachesTheUserTranslated();
    void unknownFailureShowsItsMessageWithoutTheStatement();

private:
    // Runs `whileShown` once the window is up (it must close it), and records whether it showed.
    bool translateWhile(const QString &message, const std::function<void()> &whileShown);
    // Looks the read-only text box up by object name on each call, so it always targets the
    // current F_Erro.
    QPlainTextEdit *memo() const { return F_Erro->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")); }
    // Asks the server for the user-facing text of a raw message, so tests compare against the
    // server's own translation instead of hard-coded text.
    QString serverText(const QString &message) const;

    // Database1 adopts this connection's handle in initTestCase. cleanupTestCase therefore
    // releases the module first, while this connection still exists.
    std::unique_ptr<kovar::test::HostConnection> m_host;
    std::unique_ptr<kovar::session::TDataModule_Library> m_module;
    // Collects whatever the window copies, through the clipboard hook installed in initTestCase;
    // init empties it before each test.
    QString m_clipboard;
    // The hook that was in place before this suite installed its own; cleanupTestCase puts it
    // back.
    kovar::ui::DesktopServices::ClipboardHook m_previousClipboard;
};

void tst_TF_Erro::initTestCase()
{
    m_host = std::make_unique<kovar::test::HostConnection>();
    m_module = std::make_unique<kovar::session::TDataModule_Library>();
    // The window's code reaches the database through this global, so it must point at the module
    // before any Translate call.
    kovar::session::DataModule_Library = m_module.get();
    // The module's database runs on the test's own session, so rows the tests write through m_host
    // are visible to the window's queries.
    m_module->Database1().adoptHandle(m_host->get());
    // The lambda captures this, so the hook must be swapped back before the test object goes away;
    // cleanupTestCase does that.
    m_previousClipboard = kovar::ui::DesktopServices::setClipboardHook([this](const QString &text) { m_clipboard = text; });
}

void tst_TF_Erro::cleanupTestCase()
{
    kovar::ui::DesktopServices::setClipboardHook(m_previousClipboard);
    kovar::session::DataModule_Library = nullptr;
    m_module.reset();
}

void tst_TF_Erro::init()
{
    // A new window per test, so state such as sMensagemTecnica does not carry from one test into
    // the next.
    F_Erro = new TF_Erro;
    m_clipboard.clear();
}

void tst_TF_Erro::cleanup()
{
    // Tests install callbacks that capture their locals by reference; clearing the callback here
    // keeps a later test from reaching them.
    TF_Erro::setAccountingInconsistencyScreen({});
    delete F_Erro;
    F_Erro = nullptr;
}

QString tst_TF_Erro::serverText(const QString &message) const
{
    kovar::db::Query q(QStringLiteral("Data_Base"));
    // The server function pkg_erro_mensagem_erro yields the text the window is expected to show
    // for a raw message, as one value in field 0.
    q.setSql(QStringLiteral("select kovar.pkg_erro_mensagem_erro(:m)"));
    q.paramByName(QStringLiteral("m")).setAsString(message);
    q.open();
    return q.field(0)->asString();
}

bool tst_TF_Erro::translateWhile(const QString &message, const std::function<void()> &whileShown)
{
    bool shown = false;
    // A zero-delay timer fires only when an event loop runs, here the window's loop started by
    // Translate. The captured references rely on that happening before translateWhile returns.
    QTimer::singleShot(0, F_Erro, [&] {
        shown = F_Erro->isVisible();
        whileShown();
        // This reject only acts if whileShown did not close the window itself.
        if (F_Erro->isVisible())
            F_Erro->reject(); // never leave the test hanging in the window's loop
    });
    F_Erro->Translate(nullptr, message);
    return shown;
}

void tst_TF_Erro::layout()
{
    QCOMPARE(F_Erro->objectName(), QStringLiteral("F_Erro"));
    QCOMPARE(F_Erro->windowTitle(), QStringLiteral("Mensagem"));
    QVERIFY(F_Erro->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(F_Erro->size(), QSize(479, 208));
    QVERIFY(memo()->isReadOnly());
    QCOMPARE(F_Erro->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->text(), QStringLiteral("&OK"));
    QCOMPARE(F_Erro->findChild<QLabel *>(QStringLiteral("Image2"))->size(), QSize(53, 57));
    auto *menu = F_Erro->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Copiar informações técnicas"));
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Fechar"));
    QCOMPARE(menu->actions().at(1)->shortcut(), QKeySequence(Qt::Key_Return));
}

void tst_TF_Erro::translateShowsTheServersText_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("unique violation")
        << "duplicate key value violates unique constraint \"empresa_pkey\"\nDETAIL:  Key (codigo_empresa)=(1) already exists.";
    QTest::newRow("plain text") << "Algo deu errado";
    QTest::newRow("empty message") << "";
}

void tst_TF_Erro::translateShowsTheServersText()
{
    QFETCH(QString, message);
    // The expected text is fetched before the window opens, so this query does not run inside the
    // modal loop.
    const QString expected = serverText(message);
    QString memoText;
    const bool shown = translateWhile(message, [&] { memoText = memo()->toPlainText(); });
    QVERIFY(shown);
    QCOMPARE(memoText, expected);
    // The raw message is kept unchanged as the technical message, whatever the memo shows.
    QCOMPARE(F_Erro->sMensagemTecnica(), message);
}

void tst_TF_Erro::closingKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter in the memo") << int(Qt::Key_Return);
    QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter);
    // Zero means no key: the row clicks the OK button instead.
    QTest::newRow("OK button") << 0;
}

void tst_TF_Erro::closingKeys()
{
    QFETCH(int, key);
    bool closedByUs = false;
    translateWhile(QStringLiteral("x"), [&] {
        if (key)
            QTest::keyClick(memo(), Qt::Key(key));
        else
            F_Erro->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->click();
        // Visibility is read right after the key or click, inside the loop. This proves that
        // action closed the window, not the fallback reject in translateWhile.
        closedByUs = !F_Erro->isVisible();
    });
    QVERIFY(closedByUs);
    // All three ways must close with Accepted; the fallback reject would have left Rejected.
    QCOMPARE(F_Erro->result(), int(QDialog::Accepted));
}

void tst_TF_Erro::copyPutsBothMessagesWithCrLf_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("one line") << "Algo deu errado";
    QTest::newRow("several lines") << "ERRO: primeira linha\nsegunda linha";
}

void tst_TF_Erro::copyPutsBothMessagesWithCrLf()
{
    QFETCH(QString, message);
    // A translation of several lines: the server returns the raw message of unknown failures.
    translateWhile(message, [&] {
        F_Erro->findChild<QAction *>(QStringLiteral("Copiarinformaestcnicas1"))->trigger();
    });
    QString shown = serverText(message);
    // Only the shown text has its line breaks turned into CR LF; the technical part is expected
    // exactly as passed. For the several-lines row, that part keeps its bare "\n".
    shown.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // For "Algo deu errado", which the server returns as is, the expected text is "****** Mensagem
    // Exibida ******\r\nAlgo deu errado\r\n\r\n****** Mensagem Técnica ******\r\nAlgo deu
    // errado\r\n".
    const QString expected = QStringLiteral("****** Mensagem Exibida ******\r\n") + shown + QStringLiteral("\r\n\r\n")
        + QStringLiteral("****** Mensagem Técnica ******\r\n") + message + QStringLiteral("\r\n");
    QCOMPARE(m_clipboard, expected);
}

void tst_TF_Erro::accountingPostingGoesToItsScreen_data()
{
    QTest::addColumn<int>("pending");
    QTest::newRow("inconsistencies found") << 2;
    QTest::newRow("none found") << 0;
}

void tst_TF_Erro::accountingPostingGoesToItsScreen()
{
    QFETCH(int, pending);
    for (int i = 0; i < pending; ++i) {
        // Records pending inconsistencies numbered 1 to pending, on the same session the window's
        // clear-out uses.
        m_host->exec(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_registra(1, localtimestamp(0), %1, "
                                    "'NF', '123', 'Conta sem centro de custo')").arg(i + 1));
    }
    // Leave something shown before, which the accounting path must not touch.
    translateWhile(QStringLiteral("anterior"), [] {});
    const QString memoBefore = memo()->toPlainText();

    int recordedSeen = -1;
    // Counts the recorded rows at the moment the screen runs. This proves the screen is reached
    // before the clear-out, and with zero pending it still runs and sees 0.
    TF_Erro::setAccountingInconsistencyScreen([&] {
        recordedSeen = m_host->scalar(QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabilizacao")).toInt();
    });
    bool windowShown = false;
    // If the window showed, this would fire inside its loop. With no loop, the processEvents below
    // fires it only after Translate has returned and the window is hidden.
    QTimer::singleShot(0, F_Erro, [&] { windowShown = F_Erro->isVisible(); });
    // A message containing CTB_ONLINE takes the accounting path, as in the two failing-screen
    // tests below.
    F_Erro->Translate(nullptr, QStringLiteral("ORA-20001: CTB_ONLINE falha ao contabilizar"));
    QCoreApplication::processEvents();

    QVERIFY(!windowShown);
    QCOMPARE(recordedSeen, pending);
    QCOMPARE(m_host->scalar(QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabilizacao")), QStringLiteral("0"));
    // The pending table is checked over an admin connection rather than the login's.
    kovar::test::AdminConnection admin;
    QCOMPARE(admin.scalar(QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabil_pendente")), QStringLiteral("0"));
    // The accounting path leaves the previous technical message and memo text untouched.
    QCOMPARE(F_Erro->sMensagemTecnica(), QStringLiteral("anterior"));
    QCOMPARE(memo()->toPlainText(), memoBefore);
}

void tst_TF_Erro::failingAccountingScreenStillClears()
{
    m_host->exec(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_registra(1, localtimestamp(0), 9, 'NF', '9', 'x')"));
    TF_Erro::setAccountingInconsistencyScreen([] { throw std::runtime_error("tela falhou"); });
    // The screen's exception leaves Translate, yet the next check shows the clear-out still ran.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, F_Erro->Translate(nullptr, QStringLiteral("CTB_ONLINE")));
    QCOMPARE(m_host->scalar(QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabilizacao")), QStringLiteral("0"));
}

// The screen fails, and so does the clear-out after it: the screen's error is the one that goes
// on, the clear-out's is not put in its place.
void tst_TF_Erro::failingClearOutKeepsTheScreensError()
{
    kovar::test::AdminConnection admin;
    // Taking execute on the clear-out function away from kovar_user makes the clear-out fail after
    // the screen fails.
    admin.exec(QStringLiteral("revoke execute on function kovar_fis.pkg_inconsistencia_contabil_zera_inconsistencia()"
                              " from kovar_user"));
    // Restores the grant and deletes the leftover rows even when a check ends the test early, so
    // later tests start from the usual state.
    const auto restore = qScopeGuard([&] {
        admin.exec(QStringLiteral("grant execute on function kovar_fis.pkg_inconsistencia_contabil_zera_inconsistencia()"
                                  " to kovar_user"));
        admin.exec(QStringLiteral("delete from kovar_fis.inconsistencia_contabilizacao_dados"));
    });
    m_host->exec(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_registra(1, localtimestamp(0), 9, 'NF', '9', 'x')"));
    TF_Erro::setAccountingInconsistencyScreen([] { throw std::runtime_error("tela falhou"); });
    QString reported;
    try {
        F_Erro->Translate(nullptr, QStringLiteral("CTB_ONLINE"));
    } catch (const std::exception &error) {
        reported = QString::fromUtf8(error.what());
    }
    QCOMPARE(reported, QStringLiteral("tela falhou"));
    // The clear-out did fail: the recorded row is still there.
    QCOMPARE(m_host->scalar(QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabilizacao")), QStringLiteral("1"));
}

void tst_TF_Erro::lostSessionPropagatesWithoutTheWindow()
{
    // A second session, whose server backend is terminated below.
    kovar::test::HostConnection doomed;
    kovar::db::Database &database = m_module->Database1();
    // Database1 is moved onto the doomed session, so the window's server lookup runs on a
    // connection that is gone.
    database.detachHandle();
    database.adoptHandle(doomed.get());
    kovar::test::AdminConnection admin;
    admin.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(doomed.get())));

    bool shown = false;
    QTimer::singleShot(0, F_Erro, [&] { shown = F_Erro->isVisible(); if (shown) F_Erro->reject(); });
    // The failed lookup leaves Translate as an exception instead of opening the window.
    QVERIFY_THROWS_EXCEPTION(std::exception, F_Erro->Translate(nullptr, QStringLiteral("mensagem original")));
    QCoreApplication::processEvents();
    // Database1 goes back to m_host before the checks, so a failing check does not leave it on the
    // dead session.
    database.detachHandle();
    database.adoptHandle(m_host->get());

    QVERIFY(!shown);
    // The technical message was stored before the lookup failed.
    QCOMPARE(F_Erro->sMensagemTecnica(), QStringLiteral("mensagem original"));
}

void tst_TF_Erro::realViolationReachesTheUserTranslated_data()
{
    // Statements the server refuses, so nothing is left to undo; the lot and request rows are
    // the demo data's.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("sqlState");
    // The lots have row-level security: the server leaves the key's values out of a login's
    // message, and a lot of a company the login lacks is refused before its reference is looked at.
    QTest::newRow("unique key")
        << "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao)"
           " select id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao from kovar_mat.solicitacao_lote"
           " where id_solicitacao_lote = (select min(id_solicitacao_lote) from kovar_mat.solicitacao_lote)"
        << "Registro já cadastrado! Já existe um registro com os mesmos dados. Verifique!"
        << "23505";
    // Names a codigo_almoxarifado with no matching row, so the foreign key refuses the insert.
    QTest::newRow("missing reference")
        << "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao,"
           " codigo_almoxarifado) values (-1, 1, localtimestamp, 'x', 987654)"
        << "O código informado não está cadastrado. Verifique!"
        << "23503";
    // Deletes the lot used by the lowest request, so a reference from solicitacao_compra refuses
    // it.
    QTest::newRow("still referenced")
        << "delete from kovar_mat.solicitacao_lote where id_solicitacao_lote ="
           " (select min(id_solicitacao_lote) from kovar_mat.solicitacao_compra)"
        << "Este registro não pode ser excluído nem ter sua chave alterada, pois está sendo utilizado em SOLICITACAO_COMPRA."
        << "23503";
}

void tst_TF_Erro::realViolationReachesTheUserTranslated()
{
    QFETCH(QString, statement);
    QFETCH(QString, shown);
    QFETCH(QString, sqlState);
    shown = shown.arg(m_host->scalar(QStringLiteral("select min(id_solicitacao_lote) from kovar_mat.solicitacao_lote")));
    // The way every failure of a screen goes: out of a guarded handler into the error window.
    kovar::ui::setUnhandledExceptionHandler([](const QString &message) { F_Erro->Translate(nullptr, message); });
    QString memoText;
    QTimer::singleShot(0, F_Erro, [&] {
        memoText = memo()->toPlainText();
        F_Erro->reject();
    });
    // The query's exception is caught by guard and handed to the handler, which opens the window;
    // the timer above reads the memo and closes it.
    kovar::ui::guard([&] {
        kovar::db::Query q(QStringLiteral("Data_Base"));
        q.setSql(statement);
        q.execSql();
    });
    // Cleared so the handler does not carry into other tests.
    kovar::ui::setUnhandledExceptionHandler({});
    QCOMPARE(memoText, shown);
    // The copied technical text carries every part of the server's message.
    const QString technical = F_Erro->sMensagemTecnica();
    // (No "DETAIL: Key (...)" line: under row-level security the server gives a login none.)
    QVERIFY2(technical.contains(QStringLiteral("violates")), qPrintable(technical));
    QVERIFY2(!technical.contains(QStringLiteral("DETAIL: Key (")), qPrintable(technical));
    // The technical text carries the SQLSTATE and the full statement.
    QVERIFY2(technical.contains(QStringLiteral("SQLSTATE: ") + sqlState), qPrintable(technical));
    QVERIFY2(technical.contains(QStringLiteral("STATEMENT: ") + statement), qPrintable(technical));
}

// A failure the translation does not know: the window shows the server's message, and the
// statement with its SQLSTATE only travel in the copied technical information.
void tst_TF_Erro::unknownFailureShowsItsMessageWithoutTheStatement()
{
    // Dividing by zero makes the server fail with an error the translation has no text for.
    const QString statement = QStringLiteral(
        "INSERT INTO kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao)\n"
        "VALUES (1 / 0, 1, localtimestamp, 'x')");
    kovar::ui::setUnhandledExceptionHandler([](const QString &message) { F_Erro->Translate(nullptr, message); });
    QString memoText;
    QString copied;
    QTimer::singleShot(0, F_Erro, [&] {
        memoText = memo()->toPlainText();
        // Copies from inside the loop and reads the hook's capture at once, before the window
        // closes.
        F_Erro->findChild<QAction *>(QStringLiteral("Copiarinformaestcnicas1"))->trigger();
        copied = m_clipboard;
        F_Erro->reject();
    });
    kovar::ui::guard([&] {
        kovar::db::Query q(QStringLiteral("Data_Base"));
        q.setSql(statement);
        q.execSql();
    });
    kovar::ui::setUnhandledExceptionHandler({});
    // The memo shows the server's bare message.
    QCOMPARE(memoText, QStringLiteral("division by zero"));
    QVERIFY2(copied.startsWith(QStringLiteral("****** Mensagem Exibida ******\r\ndivision by zero\r\n")), qPrintable(copied));
    QVERIFY2(copied.contains(QStringLiteral("SQLSTATE: 22012")), qPrintable(copied));
    QVERIFY2(copied.contains(QStringLiteral("STATEMENT: INSERT INTO kovar_mat.solicitacao_lote")), qPrintable(copied));
}

// QTEST_MAIN builds a full application object, which the widgets need.
QTEST_MAIN(tst_TF_Erro)
#include "tst_tf_erro.moc"
