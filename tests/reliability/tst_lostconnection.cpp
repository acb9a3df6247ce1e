// The server ends the module's session (pg_terminate_backend from an administrator) in the middle
// of the user's work: a lot save that rewrites the lot's requests (from the browser's data and
// from the lot screen), a request save from the request editor, a closing and a reopening, an
// attachment upload, a search in a search dialog, and a re-query of the lot browser. Each time the
// committed data stay as they were, nothing is half-written, the error window says what happened
// (once), and the module works again: the window opens a new session, and the user repeats the
// action, which then succeeds. Two neighbours of these faults are here too: another user changed
// the lot, or closed it, while the user was working on it.

#include <framework/detailoperations.h>
#include <framework/search/searchdialogs.h>
#include <framework/search/tf_pesquisaglobal2.h>
#include <framework/search/tf_pesquisaglobal5.h>
#include <module/lotbrowserfactory.h>
#include <module/moduleapplication.h>
#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/dberror.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/desktopservices.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/messagerecorder.h>
#include <purchasing/requests/tf_detalhe_solicitacao_compra_usuario.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>
#include <purchasing/lots/tf_solicitacaocompralotedetalhe.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>
#include <session/tf_erro.h>

#include <tests/framework/modalscript.h>
#include <tests/framework/modalsteps.h>
#include <tests/reliability/acceptedmaterial.h>
#include <tests/session/hostconnection.h>
#include <tests/support/testdatabase.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimeZone>
#include <QTimer>
#include <QtTest>

#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <thread>

using kovar::db::Query;
using kovar::framework::DetailOperations;
using kovar::framework::test::ModalScript;
using kovar::framework::test::stepsWhileShown;
using kovar::purchasing::TF_Detalhe_Solicitacao_Compra_Usuario;
using kovar::purchasing::TF_SolicitacaoCompraLote;
using kovar::purchasing::TF_SolicitacaoCompraLoteDetalhe;
using kovar::session::F_Erro;
using kovar::session::TF_Erro;
using kovar::test::AcceptedMaterial;
using kovar::test::TestDatabase;

namespace {

struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnCloser>;

ConnPtr adminConnection()
{
    ConnPtr conn(PQconnectdb(TestDatabase::instance().adminConninfo().toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        qFatal("no administrator connection: %s", PQerrorMessage(conn.get()));
    return conn;
}

// Where the session is ended.
enum class Point {
    BeforeRewrite, AfterRewrite, WhileLotIsWritten, WhileListIsRead, // the lot save of the browser's data
    WhileRequestsAreRewritten,                                        // the lot save of the lot screen
    WhileRulesRead, WhileRequestIsWritten,                            // a request save
    WhileReportIsRead, AfterStamp                                     // a closing or reopening
};

kovar::db::Database &database1()
{
    return kovar::session::DataModule_Library->Database1();
}

} // namespace

class tst_LostConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void lotSaveInterrupted_data();
    void lotSaveInterrupted();
    void requeryInterrupted();
    void serverStillAwayThenBack();

    void lotScreenSaveInterrupted_data();
    void lotScreenSaveInterrupted();
    void lotScreenSaveConflictChangesNothing();
    void requestOfALotClosedMeanwhileIsRefused();
    void requestAddedDuringALotSaveTakesTheNewHeader();
    void requestSaveInterrupted_data();
    void requestSaveInterrupted();
    void closingInterrupted_data();
    void closingInterrupted();
    void attachmentUploadInterrupted();
    void searchInterrupted_data();
    void searchInterrupted();

private:
    // Ends the session's server process now and waits until it is gone.
    void terminateSession();
    // Ends the session's server process once it waits for a lock that the administrator holds;
    // the caller joins the returned thread.
    std::thread terminateWhenBlocked(std::atomic<bool> &done);
    void rollbackBlocker();
    // Runs `action` while the blocker holds what `lockSql` takes, and ends the session once the
    // action waits for it; true when the session was ended while it waited.
    bool interruptWhileBlocked(const QString &lockSql, const std::function<void()> &action);
    // Lets the test database take new sessions or refuses them, as a server that is away does.
    void allowConnections(bool allow);
    // Runs a user action as a click runs it; returns what the error window showed ("" if none).
    QString act(const std::function<void()> &action, bool *completed = nullptr);
    void requery();
    bool locateLot();
    // The lot save of the detail screen: post, rules, writes and commit in one transaction; after
    // a failure the record goes back to editing, so that saving again runs the rules again.
    void saveLot();
    void editHeader(int warehouse, const QString &usoInterno);
    QString lotState() const;
    // The number of the lot's requests, then the remark and quantity of each, as committed.
    QString requestsState() const;
    // Whether the lot has a closing user, a closing moment and a stored report, as committed.
    QString closingState() const;
    TF_SolicitacaoCompraLoteDetalhe *lotScreen() const;
    // Opens the lot on the lot screen as the browser's "Altera" does and runs `steps` while it
    // shows; the screen is closed afterwards, leaving what was not saved.
    void onLotScreen(const std::function<void(TF_SolicitacaoCompraLoteDetalhe &)> &steps);
    // Runs `steps` while the request editor that `open` shows from the lot screen is up; the
    // editor is closed afterwards if the steps left it open.
    void onEditor(TF_SolicitacaoCompraLoteDetalhe &screen, const std::function<void()> &open,
                  const std::function<void(TF_Detalhe_Solicitacao_Compra_Usuario &)> &steps);
    QString adminScalar(const QString &sql) const { return kovar::test::scalar(m_admin.get(), sql); }
    void checkSessionPrepared();

    std::unique_ptr<kovar::test::HostConnection> m_host;
    ConnPtr m_admin;
    ConnPtr m_blocker; // holds locks that make the session wait
    std::unique_ptr<TF_SolicitacaoCompraLote> m_screen;
    std::unique_ptr<kovar::ui::MessageRecorder> m_messages;
    QStringList m_shownAll; // every text the error window showed during act(), in order
    QTemporaryDir m_temp;   // the closing report's temporary folder
    QByteArray m_tmpdir;
    int m_lot = 0;
    QList<int> m_warehouses;
    int m_material = 0;     // a material that passes the request save rules in the lot's warehouse
    int m_faults = 0;
};

void tst_LostConnection::initTestCase()
{
    m_admin = adminConnection();
    m_blocker = adminConnection();
    m_host = std::make_unique<kovar::test::HostConnection>(1);
    m_host->addHandOver(QStringLiteral("LANGUAGE"), QStringLiteral("1"), 1);
    m_host->addHandOver(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"), 2);
    kovar::module::ModuleApplication::instance().dbSync(m_host->get());
    QVERIFY(F_Erro);

    // A stock material that the request save rules accept in a warehouse of company 1 (the lot's),
    // and another warehouse of the company (the header edits move the lot there).
    const QStringList pair =
        adminScalar(AcceptedMaterial::materialAndWarehouse(TestDatabase::instance().appUser())).split(QLatin1Char(' '));
    QCOMPARE(pair.size(), 2);
    m_material = pair.first().toInt();
    m_warehouses << pair.last().toInt();
    m_warehouses << adminScalar(AcceptedMaterial::otherWarehouse(m_warehouses.first())).toInt();
    QVERIFY(m_material > 0);

    // The lot screen opens the real request editor and search dialog.
    kovar::module::registerCompanionScreens();
    QVERIFY(m_temp.isValid());
    m_tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_temp.path().toUtf8());
}

void tst_LostConnection::cleanupTestCase()
{
    m_screen.reset();
    kovar::module::ModuleApplication::instance().libExit();
    kovar::module::ModuleApplication::release();
    m_host.reset();
    qputenv("TMPDIR", m_tmpdir);
    qInfo("faults injected: %d", m_faults);
}

// A lot of today with three requests awaiting approval that carry its header.
void tst_LostConnection::init()
{
    m_lot = adminScalar(QStringLiteral("select nextval('kovar_mat.sq_solicitacao_lote')")).toInt();
    const QString employee = adminScalar(QStringLiteral("select codigo_funcionario from kovar_rh.funcionario"
                                                        " where upper(username) = upper('%1')")
                                             .arg(TestDatabase::instance().appUser()));
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao,"
        " data_criacao, usuario_criacao, origem, tipo, codigo_almoxarifado, codigo_funcionario, prioridade, uso_interno)"
        " values (%1, 1, current_date, 'LOTE FALHA', localtimestamp(0), 'joao', 'L', 1, %2, %3, 0, 'ANTES')")
        .arg(m_lot).arg(m_warehouses.first()).arg(employee));
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, id_solicitacao_lote,"
        " codigo_empresa, data, codigo_material, quantidade, tipo, forma, origem, prioridade, codigo_almoxarifado,"
        " codigo_funcionario, aprovado, uso_interno, previsao_entrega)"
        " select extract(year from current_date), nextval('kovar_mat.sq_solicitacao_compra'), %1, 1, current_date,"
        "        %2, 1, 1, 1, 'L', 0, %3, %4, 'P', 'ANTES', current_date + 7 from generate_series(1, 3)")
        .arg(m_lot).arg(m_material).arg(m_warehouses.first()).arg(employee));
    m_messages = std::make_unique<kovar::ui::MessageRecorder>();
    m_shownAll.clear();
    m_screen = std::make_unique<TF_SolicitacaoCompraLote>();
    m_screen->utiliza_baixa = 0;
}

void tst_LostConnection::cleanup()
{
    m_screen.reset();
    m_messages.reset();
    kovar::ui::DesktopServices::setFileDialogHook(nullptr);
    rollbackBlocker();
    allowConnections(true);
    kovar::test::exec(m_admin.get(), QStringLiteral("delete from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1").arg(m_lot));
    kovar::test::exec(m_admin.get(), QStringLiteral("delete from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1").arg(m_lot));
    // A test that failed half-way leaves no lost session to the next one.
    if (database1().connectionLost())
        database1().reconnect();
}

void tst_LostConnection::terminateSession()
{
    const QString pid = QString::number(PQbackendPID(database1().handle()));
    adminScalar(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    QElapsedTimer clock;
    clock.start();
    while (adminScalar(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid)) != QLatin1String("0")
           && clock.elapsed() < 5000)
        QThread::msleep(10);
    ++m_faults;
}

std::thread tst_LostConnection::terminateWhenBlocked(std::atomic<bool> &done)
{
    const int pid = PQbackendPID(database1().handle());
    ++m_faults;
    return std::thread([pid, &done] {
        ConnPtr admin = adminConnection();
        QElapsedTimer clock;
        clock.start();
        const QString waiting = QStringLiteral("select count(*) from pg_stat_activity where pid = %1"
                                               " and wait_event_type = 'Lock'").arg(pid);
        bool blocked = false;
        while (clock.elapsed() < 10000 && !(blocked = kovar::test::scalar(admin.get(), waiting) == QLatin1String("1")))
            QThread::msleep(10);
        // Ended also when it never waited, so that the test goes on; `done` tells the two apart.
        kovar::test::scalar(admin.get(), QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
        done = blocked;
    });
}

void tst_LostConnection::allowConnections(bool allow)
{
    ConnPtr server(PQconnectdb(qgetenv("KOVAR_TEST_CONNINFO").constData()));
    kovar::test::exec(server.get(), QStringLiteral("alter database \"%1\" allow_connections %2")
                                        .arg(TestDatabase::instance().name(), allow ? QStringLiteral("true") : QStringLiteral("false")));
}

void tst_LostConnection::rollbackBlocker()
{
    if (PQtransactionStatus(m_blocker.get()) != PQTRANS_IDLE)
        kovar::test::exec(m_blocker.get(), QStringLiteral("rollback"));
}

bool tst_LostConnection::interruptWhileBlocked(const QString &lockSql, const std::function<void()> &action)
{
    kovar::test::exec(m_blocker.get(), QStringLiteral("begin"));
    kovar::test::exec(m_blocker.get(), lockSql);
    std::atomic<bool> terminated = false;
    std::thread killer = terminateWhenBlocked(terminated);
    action();
    killer.join();
    rollbackBlocker();
    return terminated;
}

QString tst_LostConnection::act(const std::function<void()> &action, bool *completed)
{
    QString shown;
    QTimer watcher;
    QElapsedTimer clock;
    clock.start();
    watcher.setInterval(20);
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (F_Erro->isVisible()) {
            shown = F_Erro->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
            m_shownAll << shown;
            F_Erro->reject();
        } else if (clock.elapsed() > 20000) {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
                    dialog->reject(); // a window that stays open fails the test, never hangs it
        }
    });
    watcher.start();
    const bool ok = kovar::ui::guard(action);
    if (completed)
        *completed = ok;
    return shown;
}

void tst_LostConnection::requery()
{
    Query &main = *m_screen->MainTable();
    main.close();
    main.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
    main.paramByName(QStringLiteral("UTILIZA_BAIXA")).setAsInteger(0);
    main.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(QDate::currentDate().addDays(-1));
    main.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(QDate::currentDate());
    for (const char *flag : {"aguardando", "aprovada", "nao_aprovada", "em_compra", "comprada", "incompleta"})
        main.paramByName(QString::fromLatin1(flag)).setAsString(QStringLiteral("S"));
    main.open();
}

bool tst_LostConnection::locateLot()
{
    return m_screen->MainTable()->locate(QStringLiteral("ID_SOLICITACAO_LOTE"), m_lot);
}

void tst_LostConnection::saveLot()
{
    Query &main = *m_screen->MainTable();
    DetailOperations::save(main, {}, [&main] {
        if (!DetailOperations::isEditing(main))
            main.edit();
    });
}

void tst_LostConnection::editHeader(int warehouse, const QString &usoInterno)
{
    Query &main = *m_screen->MainTable();
    if (!DetailOperations::isEditing(main))
        main.edit();
    main.setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), warehouse);
    main.setFieldValue(QStringLiteral("USO_INTERNO"), usoInterno);
}

// The lot's warehouse and remark, then those of its requests, as committed.
QString tst_LostConnection::lotState() const
{
    return adminScalar(QStringLiteral(
        "select l.codigo_almoxarifado || ' ' || l.uso_interno || ' | '"
        "       || string_agg(s.codigo_almoxarifado || ' ' || s.uso_interno, ', ' order by s.numero_solicitacao)"
        "  from kovar_mat.solicitacao_lote l join kovar_mat.solicitacao_compra s using (id_solicitacao_lote)"
        " where l.id_solicitacao_lote = %1 group by l.codigo_almoxarifado, l.uso_interno").arg(m_lot));
}

QString tst_LostConnection::requestsState() const
{
    return adminScalar(QStringLiteral(
        "select count(*) || ' | ' || coalesce(string_agg(coalesce(observacao, '-') || ' ' || quantidade, ', '"
        "                                                order by numero_solicitacao), '')"
        "  from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1").arg(m_lot));
}

QString tst_LostConnection::closingState() const
{
    return adminScalar(QStringLiteral(
        "select concat_ws(' ', usuario_fechamento is not null, data_fechamento is not null,"
        "                 relatorio_aprovacao is not null)"
        "  from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1").arg(m_lot));
}

TF_SolicitacaoCompraLoteDetalhe *tst_LostConnection::lotScreen() const
{
    return dynamic_cast<TF_SolicitacaoCompraLoteDetalhe *>(m_screen->F_SolicitacaoCompraLoteDetalhe());
}

void tst_LostConnection::onLotScreen(const std::function<void(TF_SolicitacaoCompraLoteDetalhe &)> &steps)
{
    requery();
    QVERIFY(locateLot());
    TF_SolicitacaoCompraLoteDetalhe *screen = lotScreen();
    QVERIFY(screen);
    stepsWhileShown([&] { act([&] { screen->AlteraRegistro(*m_screen->MainTable()); }); },
                    [&] { steps(*screen); }, 60000);
}

void tst_LostConnection::onEditor(TF_SolicitacaoCompraLoteDetalhe &screen, const std::function<void()> &open,
                                  const std::function<void(TF_Detalhe_Solicitacao_Compra_Usuario &)> &steps)
{
    auto *editor = dynamic_cast<TF_Detalhe_Solicitacao_Compra_Usuario *>(screen.F_Detalhe_Solicitacao_Compra_Usuario());
    QVERIFY(editor);
    stepsWhileShown(open, [&] { steps(*editor); }, 50000, editor);
}

// The new session is the module's, prepared as the host prepared the lost one.
void tst_LostConnection::checkSessionPrepared()
{
    QVERIFY(!database1().connectionLost());
    QVERIFY(!database1().inTransaction());
    QCOMPARE(kovar::session::EmpresaAtual().toInt(), 1);
    Query zone(QStringLiteral("Data_Base"));
    zone.setSql(QStringLiteral("select current_setting('TimeZone') zona"));
    zone.open();
    QCOMPARE(zone.field(0)->asString(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
}

void tst_LostConnection::lotSaveInterrupted_data()
{
    QTest::addColumn<Point>("point");
    QTest::newRow("before the header rewrite") << Point::BeforeRewrite;
    QTest::newRow("after the header rewrite, before the lot is written") << Point::AfterRewrite;
    QTest::newRow("while the save waits for the lot row") << Point::WhileLotIsWritten;
}

void tst_LostConnection::lotSaveInterrupted()
{
    QFETCH(Point, point);
    const QString before = QStringLiteral("%1 ANTES | %1 ANTES, %1 ANTES, %1 ANTES").arg(m_warehouses.first());
    QCOMPARE(lotState(), before);

    requery();
    QVERIFY(locateLot());
    editHeader(m_warehouses.last(), QStringLiteral("DEPOIS"));

    Query &main = *m_screen->MainTable();
    const auto rules = main.events().beforePost;
    std::atomic<bool> terminated = false;
    std::thread killer;
    if (point == Point::BeforeRewrite) {
        main.events().beforePost = [&](Query &q) { terminateSession(); rules(q); };
    } else if (point == Point::AfterRewrite) {
        main.events().beforePost = [&](Query &q) { rules(q); terminateSession(); };
    } else {
        kovar::test::exec(m_blocker.get(), QStringLiteral("begin"));
        kovar::test::exec(m_blocker.get(), QStringLiteral("select 1 from kovar_mat.solicitacao_lote"
                                                          " where id_solicitacao_lote = %1 for update").arg(m_lot));
        killer = terminateWhenBlocked(terminated);
    }
    bool completed = true;
    const QString shown = act([&] { saveLot(); }, &completed);
    if (killer.joinable())
        killer.join();
    main.events().beforePost = rules;
    rollbackBlocker();
    if (point == Point::WhileLotIsWritten)
        QVERIFY(terminated);

    // What the user sees: the save did not end, the window says the session was restored.
    QVERIFY(!completed);
    QCOMPARE(shown, TF_Erro::connectionRestoredMessage());
    // Nothing of the interrupted save reached the database.
    QCOMPARE(lotState(), before);
    checkSessionPrepared();

    // The lot is still being edited with the user's values: saving again does the whole save.
    QVERIFY(DetailOperations::isEditing(main));
    QCOMPARE(main.fieldByName(QStringLiteral("USO_INTERNO"))->asString(), QStringLiteral("DEPOIS"));
    QCOMPARE(act([&] { saveLot(); }, &completed), QString());
    QVERIFY(completed);
    QCOMPARE(lotState(), QStringLiteral("%1 DEPOIS | %1 DEPOIS, %1 DEPOIS, %1 DEPOIS").arg(m_warehouses.last()));
}

void tst_LostConnection::requeryInterrupted()
{
    requery();
    const int rows = m_screen->MainTable()->recordCount();
    QVERIFY(rows > 0);

    // The list waits on a table that the administrator locks; the session ends while it waits.
    kovar::test::exec(m_blocker.get(), QStringLiteral("begin"));
    kovar::test::exec(m_blocker.get(), QStringLiteral("lock table kovar_mat.solicitacao_lote in access exclusive mode"));
    std::atomic<bool> terminated = false;
    std::thread killer = terminateWhenBlocked(terminated);
    bool completed = true;
    const QString shown = act([&] { requery(); }, &completed);
    killer.join();
    rollbackBlocker();
    QVERIFY(terminated);
    QVERIFY(!completed);
    QCOMPARE(shown, TF_Erro::connectionRestoredMessage());
    checkSessionPrepared();

    // Searching again lists what it listed before.
    QCOMPARE(act([&] { requery(); }, &completed), QString());
    QVERIFY(completed);
    QCOMPARE(m_screen->MainTable()->recordCount(), rows);
    QVERIFY(locateLot());
}

// While the server refuses new sessions the window says to reopen the module; the next action
// after the server is back opens a session again.
void tst_LostConnection::serverStillAwayThenBack()
{
    requery();
    QVERIFY(locateLot());
    editHeader(m_warehouses.last(), QStringLiteral("DEPOIS"));

    allowConnections(false);
    terminateSession();
    bool completed = true;
    QCOMPARE(act([&] { saveLot(); }, &completed), TF_Erro::connectionLostMessage());
    QVERIFY(!completed);
    QVERIFY(database1().connectionLost());
    // Trying again while the server is still away says the same.
    QCOMPARE(act([&] { saveLot(); }, &completed), TF_Erro::connectionLostMessage());
    QCOMPARE(lotState(), QStringLiteral("%1 ANTES | %1 ANTES, %1 ANTES, %1 ANTES").arg(m_warehouses.first()));

    allowConnections(true);
    QCOMPARE(act([&] { saveLot(); }, &completed), TF_Erro::connectionRestoredMessage());
    QVERIFY(!completed);
    checkSessionPrepared();
    QCOMPARE(act([&] { saveLot(); }, &completed), QString());
    QVERIFY(completed);
    QCOMPARE(lotState(), QStringLiteral("%1 DEPOIS | %1 DEPOIS, %1 DEPOIS, %1 DEPOIS").arg(m_warehouses.last()));
}

void tst_LostConnection::lotScreenSaveInterrupted_data()
{
    QTest::addColumn<Point>("point");
    QTest::newRow("while the requests are rewritten") << Point::WhileRequestsAreRewritten;
    QTest::newRow("while the lot row is written") << Point::WhileLotIsWritten;
}

// The lot screen's save of a changed header: the requests take the header in the same transaction
// that writes the lot row.
void tst_LostConnection::lotScreenSaveInterrupted()
{
    QFETCH(Point, point);
    const QString before = lotState();
    const QString lock = point == Point::WhileLotIsWritten
        ? QStringLiteral("select 1 from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1 for update").arg(m_lot)
        : QStringLiteral("select 1 from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1 for update").arg(m_lot);
    bool interrupted = false;
    bool stillOpen = false;
    bool editing = false;
    bool closedAfterRepeat = false;
    QString shownAtFault, afterFault, kept;
    onLotScreen([&](TF_SolicitacaoCompraLoteDetalhe &screen) {
        screen.lot()->setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), m_warehouses.last());
        screen.lot()->setFieldValue(QStringLiteral("USO_INTERNO"), QStringLiteral("DEPOIS"));
        interrupted = interruptWhileBlocked(lock, [&] { screen.B_Grava()->click(); });
        shownAtFault = m_shownAll.join(QLatin1Char('\n'));
        afterFault = lotState();
        stillOpen = screen.isVisible();
        editing = DetailOperations::isEditing(*screen.lot());
        kept = screen.lot()->fieldByName(QStringLiteral("USO_INTERNO"))->asString();
        // The user saves again.
        screen.B_Grava()->click();
        closedAfterRepeat = !screen.isVisible();
    });
    QVERIFY(interrupted);
    QCOMPARE(shownAtFault, TF_Erro::connectionRestoredMessage());
    QCOMPARE(afterFault, before);
    checkSessionPrepared();
    QVERIFY(stillOpen);
    QVERIFY(editing);
    QCOMPARE(kept, QStringLiteral("DEPOIS"));
    QVERIFY(closedAfterRepeat);
    QCOMPARE(m_shownAll.size(), 1);
    QCOMPARE(lotState(), QStringLiteral("%1 DEPOIS | %1 DEPOIS, %1 DEPOIS, %1 DEPOIS").arg(m_warehouses.last()));
}

// Another user changed the lot after it was read: the save is refused as a whole, the requests
// keep the header they had, and the user repeats the change on the lot read again.
void tst_LostConnection::lotScreenSaveConflictChangesNothing()
{
    const QString before = lotState();
    const QString description = QStringLiteral("select descricao from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1")
                                    .arg(m_lot);
    QString shown, afterConflict;
    bool stillOpen = false;
    onLotScreen([&](TF_SolicitacaoCompraLoteDetalhe &screen) {
        screen.lot()->setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), m_warehouses.last());
        screen.lot()->setFieldValue(QStringLiteral("USO_INTERNO"), QStringLiteral("DEPOIS"));
        kovar::test::exec(m_admin.get(), QStringLiteral("update kovar_mat.solicitacao_lote set descricao = 'OUTRO USUARIO'"
                                                        " where id_solicitacao_lote = %1").arg(m_lot));
        screen.B_Grava()->click();
        shown = m_shownAll.join(QLatin1Char('\n'));
        afterConflict = lotState();
        stillOpen = screen.isVisible();
    });
    QVERIFY2(shown.startsWith(kovar::db::DbError::RecordChangedMessage), qPrintable(shown));
    QCOMPARE(afterConflict, before);
    QCOMPARE(adminScalar(description), QStringLiteral("OUTRO USUARIO"));
    QVERIFY(stillOpen);

    m_shownAll.clear();
    onLotScreen([&](TF_SolicitacaoCompraLoteDetalhe &screen) {
        screen.lot()->setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), m_warehouses.last());
        screen.lot()->setFieldValue(QStringLiteral("USO_INTERNO"), QStringLiteral("DEPOIS"));
        screen.B_Grava()->click();
    });
    QVERIFY2(m_shownAll.isEmpty(), qPrintable(m_shownAll.join(QLatin1Char('\n'))));
    QCOMPARE(lotState(), QStringLiteral("%1 DEPOIS | %1 DEPOIS, %1 DEPOIS, %1 DEPOIS").arg(m_warehouses.last()));
    QCOMPARE(adminScalar(description), QStringLiteral("OUTRO USUARIO"));
}

// Another user closed the lot while the request editor showed one of its requests: the save is
// refused as a change of another user (in a message of its own, before anything is written, the
// lot read again), and the request stays as the closing found it.
void tst_LostConnection::requestOfALotClosedMeanwhileIsRefused()
{
    const QString before = requestsState();
    QString shown, afterRefusal, lotShown;
    bool stillOpen = false;
    onLotScreen([&](TF_SolicitacaoCompraLoteDetalhe &screen) {
        onEditor(screen, [&] { screen.btnModificaSolicitacao()->click(); }, [&](TF_Detalhe_Solicitacao_Compra_Usuario &editor) {
            editor.MainTable->setFieldValue(QStringLiteral("OBSERVACAO"), QStringLiteral("DEPOIS"));
            kovar::test::exec(m_admin.get(), QStringLiteral(
                "update kovar_mat.solicitacao_lote set usuario_fechamento = 'maria', data_fechamento = localtimestamp(0)"
                " where id_solicitacao_lote = %1").arg(m_lot));
            editor.B_Grava()->click();
            shown = m_shownAll.join(QLatin1Char('\n'));
            afterRefusal = requestsState();
            stillOpen = editor.isVisible();
            lotShown = screen.lot()->fieldValue(QStringLiteral("situacao_fechamento")).toString();
        });
    });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QCOMPARE(m_messages->shown().value(0).text, kovar::db::DbError::RecordChangedMessage);
    QCOMPARE(lotShown, QStringLiteral("FECHADA"));
    QCOMPARE(afterRefusal, before);
    QVERIFY(stillOpen);
    QCOMPARE(requestsState(), before);
}

// Another session adds a request to the lot while the user saves a new header: the request
// writer holds the lot's row, the save waits for it before it copies the header onto the
// requests, and so the new request gets the new header too.
void tst_LostConnection::requestAddedDuringALotSaveTakesTheNewHeader()
{
    requery();
    QVERIFY(locateLot());
    editHeader(m_warehouses.last(), QStringLiteral("DEPOIS"));
    kovar::test::exec(m_blocker.get(), QStringLiteral("begin"));
    kovar::test::exec(m_blocker.get(), QStringLiteral("select 1 from kovar_mat.solicitacao_lote"
                                                      " where id_solicitacao_lote = %1 for share").arg(m_lot));
    const int pid = PQbackendPID(database1().handle());
    std::atomic<bool> waited = false;
    std::thread other([&] {
        ConnPtr admin = adminConnection();
        QElapsedTimer clock;
        clock.start();
        const QString waiting = QStringLiteral("select count(*) from pg_stat_activity where pid = %1"
                                               " and wait_event_type = 'Lock'").arg(pid);
        while (clock.elapsed() < 10000 && !(waited = kovar::test::scalar(admin.get(), waiting) == QLatin1String("1")))
            QThread::msleep(10);
        // The other session stores its request with the header it read, and commits.
        kovar::test::exec(m_blocker.get(), QStringLiteral(
            "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, id_solicitacao_lote,"
            " codigo_empresa, data, codigo_material, quantidade, tipo, forma, origem, prioridade, codigo_almoxarifado,"
            " codigo_funcionario, aprovado, uso_interno, previsao_entrega)"
            " select extract(year from current_date), nextval('kovar_mat.sq_solicitacao_compra'), l.id_solicitacao_lote,"
            "        l.codigo_empresa, l.data_solicitacao, %2, 1, l.tipo, 1, 'L', l.prioridade, l.codigo_almoxarifado,"
            "        l.codigo_funcionario, 'P', l.uso_interno, current_date + 7"
            "   from kovar_mat.solicitacao_lote l where l.id_solicitacao_lote = %1").arg(m_lot).arg(m_material));
        kovar::test::exec(m_blocker.get(), QStringLiteral("commit"));
    });
    bool completed = false;
    const QString shown = act([&] { saveLot(); }, &completed);
    other.join();
    QVERIFY(waited);
    QCOMPARE(shown, QString());
    QVERIFY(completed);
    QCOMPARE(lotState(), QStringLiteral("%1 DEPOIS | %1 DEPOIS, %1 DEPOIS, %1 DEPOIS, %1 DEPOIS").arg(m_warehouses.last()));
}

void tst_LostConnection::requestSaveInterrupted_data()
{
    QTest::addColumn<bool>("newRequest");
    QTest::addColumn<Point>("point");
    QTest::newRow("changed request, while the save rules read") << false << Point::WhileRulesRead;
    QTest::newRow("changed request, while its row is written") << false << Point::WhileRequestIsWritten;
    QTest::newRow("new request, while the save rules read") << true << Point::WhileRulesRead;
    QTest::newRow("new request, while its row is written") << true << Point::WhileRequestIsWritten;
}

// A request saved from the request editor that the lot screen opened: the save rules run when the
// editor posts the lot screen's request query, inside the save's transaction.
void tst_LostConnection::requestSaveInterrupted()
{
    QFETCH(bool, newRequest);
    QFETCH(Point, point);
    const QString before = requestsState();
    // The rules' first read, or the write of the request row.
    const QString lock = point == Point::WhileRulesRead
        ? QStringLiteral("lock table kovar_mat.parametro_materiais in access exclusive mode")
        : QStringLiteral("lock table kovar_mat.solicitacao_compra in exclusive mode");
    bool interrupted = false;
    bool stillOpen = false;
    bool editing = false;
    bool closedAfterRepeat = false;
    QString shownAtFault, afterFault, kept;
    int listed = -1;
    onLotScreen([&](TF_SolicitacaoCompraLoteDetalhe &screen) {
        const auto open = [&] {
            (newRequest ? screen.btnAdicionarSolicitacao() : screen.btnModificaSolicitacao())->click();
        };
        onEditor(screen, open, [&](TF_Detalhe_Solicitacao_Compra_Usuario &editor) {
            kovar::db::Query &request = *editor.MainTable;
            if (newRequest) {
                // Leaving the material field checks the material and fills its family and group.
                auto *material = editor.findChild<kovar::ui::DbEdit *>(QStringLiteral("DBEdit2"));
                QVERIFY(material);
                material->setFocus();
                QTest::keyClicks(material, QString::number(m_material));
                editor.findChild<QWidget *>(QStringLiteral("DBEdit3"))->setFocus();
                QCOMPARE(request.fieldValue(QStringLiteral("CODIGO_FAMILIA")).isNull(), false);
                request.setFieldValue(QStringLiteral("QUANTIDADE"), 4);
                request.fieldByName(QStringLiteral("PREVISAO_ENTREGA"))
                    ->setAsDateTime(QDateTime(QDate::currentDate().addDays(7), QTime(0, 0)));
            }
            request.setFieldValue(QStringLiteral("OBSERVACAO"), QStringLiteral("DEPOIS"));
            interrupted = interruptWhileBlocked(lock, [&] { editor.B_Grava()->click(); });
            shownAtFault = m_shownAll.join(QLatin1Char('\n'));
            afterFault = requestsState();
            stillOpen = editor.isVisible();
            editing = DetailOperations::isEditing(request);
            kept = request.fieldByName(QStringLiteral("OBSERVACAO"))->asString();
            // The user saves again; the editor closes once the request is stored.
            editor.B_Grava()->click();
            closedAfterRepeat = !editor.isVisible();
        });
        listed = screen.Q_SolicitacaoCompra()->recordCount();
    });
    QVERIFY(interrupted);
    QCOMPARE(shownAtFault, TF_Erro::connectionRestoredMessage());
    QCOMPARE(afterFault, before);
    checkSessionPrepared();
    QVERIFY(stillOpen);
    QVERIFY(editing);
    QCOMPARE(kept, QStringLiteral("DEPOIS"));
    QStringList refusals;
    for (const kovar::ui::MessageRequest &message : m_messages->shown())
        refusals << message.text;
    QVERIFY2(closedAfterRepeat, qPrintable(refusals.join(QLatin1Char('\n'))));
    QCOMPARE(m_shownAll.size(), 1);
    // One request holds the change, and the lot screen lists what is stored.
    const int requests = newRequest ? 4 : 3;
    QCOMPARE(adminScalar(QStringLiteral("select count(*) || ' ' || count(*) filter (where observacao = 'DEPOIS')"
                                        "  from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1").arg(m_lot)),
             QStringLiteral("%1 1").arg(requests));
    QCOMPARE(listed, requests);
}

void tst_LostConnection::closingInterrupted_data()
{
    QTest::addColumn<bool>("reopening");
    QTest::addColumn<Point>("point");
    QTest::newRow("closing, while the report is read") << false << Point::WhileReportIsRead;
    QTest::newRow("closing, after the stamp, before the report") << false << Point::AfterStamp;
    QTest::newRow("reopening, after the stamp, before the report") << true << Point::AfterStamp;
}

// "Fechar" and "Reabrir" on the lot screen: the stamp and the stored report are committed together
// or not at all.
void tst_LostConnection::closingInterrupted()
{
    QFETCH(bool, reopening);
    QFETCH(Point, point);
    if (reopening)
        kovar::test::exec(m_admin.get(), QStringLiteral(
            "update kovar_mat.solicitacao_lote set usuario_fechamento = 'joao', data_fechamento = localtimestamp(0),"
            " relatorio_aprovacao = '\\x255044462d312e340a' where id_solicitacao_lote = %1").arg(m_lot));
    const QString closed = QStringLiteral("t t t");
    const QString open = QStringLiteral("f f f");
    const QString before = closingState();
    QCOMPARE(before, reopening ? closed : open);
    bool interrupted = false;
    bool stillOpen = false;
    QString shownAtFault, afterFault, captionAtFault, captionAfterRepeat;
    onLotScreen([&](TF_SolicitacaoCompraLoteDetalhe &screen) {
        kovar::db::Query &lot = *screen.lot();
        const auto click = [&] {
            m_messages->answer(kovar::ui::MessageResult::Yes);
            screen.btnFecharReabrir()->click();
        };
        if (point == Point::WhileReportIsRead) {
            interrupted = interruptWhileBlocked(QStringLiteral("lock table kovar_mat.estoque in access exclusive mode"), click);
        } else {
            // Runs inside the save that writes the new stamp, after the lot row and before the report.
            screen.OnCommit = [&](bool) {
                if (lot.fieldValue(QStringLiteral("USUARIO_FECHAMENTO")).isNull() == reopening) {
                    terminateSession();
                    interrupted = true;
                }
            };
            click();
            screen.OnCommit = nullptr;
        }
        shownAtFault = m_shownAll.join(QLatin1Char('\n'));
        afterFault = closingState();
        captionAtFault = screen.btnFecharReabrir()->text();
        stillOpen = screen.isVisible();
        // The user repeats the command.
        click();
        captionAfterRepeat = screen.btnFecharReabrir()->text();
    });
    QVERIFY(interrupted);
    QCOMPARE(shownAtFault, TF_Erro::connectionRestoredMessage());
    QCOMPARE(afterFault, before);
    checkSessionPrepared();
    QVERIFY(stillOpen);
    QCOMPARE(captionAtFault, reopening ? QStringLiteral("&Reabrir") : QStringLiteral("&Fechar"));
    QCOMPARE(m_shownAll.size(), 1);
    QCOMPARE(closingState(), reopening ? open : closed);
    QCOMPARE(captionAfterRepeat, reopening ? QStringLiteral("&Fechar") : QStringLiteral("&Reabrir"));
    if (!reopening)
        QVERIFY(adminScalar(QStringLiteral("select substr(encode(relatorio_aprovacao, 'escape'), 1, 4)"
                                           "  from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1").arg(m_lot))
                == QLatin1String("%PDF"));
}

// An attachment picked in the request editor is stored at once; a lost session stores none of it.
void tst_LostConnection::attachmentUploadInterrupted()
{
    const QString path = m_temp.filePath(QStringLiteral("orcamento.bin"));
    QByteArray bytes(60000, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    kovar::ui::DesktopServices::setFileDialogHook([&](const kovar::ui::FileDialogRequest &) { return path; });
    const QString stored = QStringLiteral(
        "select count(*) || ' ' || coalesce(string_agg(md5(a.anexo), ','), '-')"
        "  from kovar_mat.solicitacao_compra_anexos a"
        "  join kovar_mat.solicitacao_compra s using (ano_solicitacao, numero_solicitacao)"
        " where s.id_solicitacao_lote = %1").arg(m_lot);
    bool interrupted = false;
    bool stillOpen = false;
    QString shownAtFault, afterFault;
    int listedAfterRepeat = -1;
    onLotScreen([&](TF_SolicitacaoCompraLoteDetalhe &screen) {
        onEditor(screen, [&] { screen.btnModificaSolicitacao()->click(); }, [&](TF_Detalhe_Solicitacao_Compra_Usuario &editor) {
            auto *add = editor.findChild<QToolButton *>(QStringLiteral("B_AdicionaAnexo"));
            QVERIFY(add);
            interrupted = interruptWhileBlocked(
                QStringLiteral("lock table kovar_mat.solicitacao_compra_anexos in exclusive mode"), [&] { add->click(); });
            shownAtFault = m_shownAll.join(QLatin1Char('\n'));
            afterFault = adminScalar(stored);
            stillOpen = editor.isVisible();
            add->click();
            listedAfterRepeat = editor.Q_Anexos()->recordCount();
        });
    });
    QVERIFY(interrupted);
    QCOMPARE(shownAtFault, TF_Erro::connectionRestoredMessage());
    QCOMPARE(afterFault, QStringLiteral("0 -"));
    checkSessionPrepared();
    QVERIFY(stillOpen);
    QVERIFY2(m_shownAll.size() == 1, qPrintable(m_shownAll.join(QLatin1Char('\n'))));
    QCOMPARE(listedAfterRepeat, 1);
    QCOMPARE(adminScalar(stored), QStringLiteral("1 ") + QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
}

void tst_LostConnection::searchInterrupted_data()
{
    QTest::addColumn<bool>("fromLotScreen");
    QTest::newRow("the lot screen's warehouse search (a single match is taken)") << true;
    QTest::newRow("the word search of the plain search dialog") << false;
}

// A word search in a search dialog: the lot screen's warehouse search, and the plain dialog that
// shares its word search.
void tst_LostConnection::searchInterrupted()
{
    QFETCH(bool, fromLotScreen);
    const QString name = adminScalar(QStringLiteral("select nome from kovar_mat.almoxarifado where codigo_almoxarifado = %1")
                                         .arg(m_warehouses.last()));
    kovar::framework::WordSearchDialog *dialog = fromLotScreen
        ? static_cast<kovar::framework::WordSearchDialog *>(kovar::framework::F_PesquisaGlobal5)
        : static_cast<kovar::framework::WordSearchDialog *>(kovar::framework::F_PesquisaGlobal2);
    QVERIFY(dialog);
    bool interrupted = false;
    bool stillOpen = false;
    bool searched = false;
    QString shownAtFault;
    QVariant picked;
    const auto steps = [&](QDialog *window) {
        const auto closeAfter = qScopeGuard([window] {
            if (window->isVisible())
                window->reject();
        });
        QCOMPARE(window, static_cast<QDialog *>(dialog));
        dialog->Word_Search()->setFocus();
        dialog->Word_Search()->setText(name);
        interrupted = interruptWhileBlocked(QStringLiteral("lock table kovar_mat.almoxarifado in access exclusive mode"),
                                            [&] { QTest::keyClick(dialog->Word_Search(), Qt::Key_Return); });
        shownAtFault = m_shownAll.join(QLatin1Char('\n'));
        stillOpen = dialog->isVisible();
        // Searching again finds the one warehouse; the user takes it (the lot screen's dialog
        // takes a single match by itself).
        dialog->Word_Search()->setFocus();
        QTest::keyClick(dialog->Word_Search(), Qt::Key_Return);
        if (dialog->isVisible())
            dialog->B_OK()->click();
        searched = true;
    };
    if (fromLotScreen) {
        onLotScreen([&](TF_SolicitacaoCompraLoteDetalhe &screen) {
            ModalScript script(steps, 50000);
            screen.btnPesqAlmoxarifado()->click();
            QVERIFY(script.ran());
            QVERIFY(!script.timedOut());
            picked = screen.lot()->fieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"));
        });
    } else {
        ModalScript script(steps, 50000);
        act([&] {
            picked = kovar::framework::F_PesquisaGlobal2->Open(
                QStringLiteral("SELECT CODIGO_ALMOXARIFADO \"Código\", NOME \"Nome\" FROM KOVAR_MAT.ALMOXARIFADO"), 1, 2, 1,
                kovar::framework::pgStyle::pgWordSearch);
        });
        QVERIFY(script.ran());
        QVERIFY(!script.timedOut());
    }
    QVERIFY(searched);
    QVERIFY(interrupted);
    QCOMPARE(shownAtFault, TF_Erro::connectionRestoredMessage());
    checkSessionPrepared();
    QVERIFY(stillOpen);
    QCOMPARE(m_shownAll.size(), 1);
    QCOMPARE(picked.toInt(), m_warehouses.last());
}

QTEST_MAIN(tst_LostConnection)
#include "tst_lostconnection.moc"
