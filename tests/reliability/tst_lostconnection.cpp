// The server ends the module's session (pg_terminate_backend from an administrator) in the middle
// of a lot save that rewrites the lot's requests, and during a re-query of the lot browser. Each
// time the committed data stay as they were, nothing is half-written, the error window says what
// happened, and the module works again: the window opens a new session, and the user repeats the
// action.

#include <framework/detailoperations.h>
#include <module/moduleapplication.h>
#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/messagerecorder.h>
#include <purchasing/tf_solicitacaocompralote.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>
#include <session/tf_erro.h>

#include <tests/session/hostconnection.h>
#include <tests/support/testdatabase.h>

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QThread>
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
using kovar::purchasing::TF_SolicitacaoCompraLote;
using kovar::session::F_Erro;
using kovar::session::TF_Erro;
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
enum class Point { BeforeRewrite, AfterRewrite, WhileLotIsWritten, WhileListIsRead };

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

private:
    // Ends the session's server process now and waits until it is gone.
    void terminateSession();
    // Ends the session's server process once it waits for a lock that the administrator holds;
    // the caller joins the returned thread.
    std::thread terminateWhenBlocked(std::atomic<bool> &done);
    void rollbackBlocker();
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
    QString adminScalar(const QString &sql) const { return kovar::test::scalar(m_admin.get(), sql); }
    void checkSessionPrepared();

    std::unique_ptr<kovar::test::HostConnection> m_host;
    ConnPtr m_admin;
    ConnPtr m_blocker; // holds locks that make the session wait
    std::unique_ptr<TF_SolicitacaoCompraLote> m_screen;
    int m_lot = 0;
    QList<int> m_warehouses;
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

    const QString list = adminScalar(QStringLiteral("select string_agg(codigo_almoxarifado::text, ',' order by 1)"
                                                    " from (select codigo_almoxarifado from kovar_mat.almoxarifado"
                                                    " where codigo_empresa = 1 order by 1 limit 2) a"));
    for (const QString &code : list.split(QLatin1Char(',')))
        m_warehouses << code.toInt();
    QCOMPARE(m_warehouses.size(), 2);
}

void tst_LostConnection::cleanupTestCase()
{
    m_screen.reset();
    kovar::module::ModuleApplication::instance().libExit();
    kovar::module::ModuleApplication::release();
    m_host.reset();
    qInfo("faults injected: %d", m_faults);
}

// A lot of today with three requests that carry its header.
void tst_LostConnection::init()
{
    m_lot = adminScalar(QStringLiteral("select nextval('kovar_mat.sq_solicitacao_lote')")).toInt();
    const QString employee = adminScalar(QStringLiteral("select codigo_funcionario from kovar_rh.funcionario"
                                                        " where upper(username) = upper('%1')")
                                             .arg(TestDatabase::instance().appUser()));
    const QString material = adminScalar(QStringLiteral("select min(codigo_material) from kovar_mat.material"
                                                        " where coalesce(situacao, ' ') <> 'B'"));
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao,"
        " data_criacao, usuario_criacao, origem, tipo, codigo_almoxarifado, codigo_funcionario, prioridade, uso_interno)"
        " values (%1, 1, current_date, 'LOTE FALHA', localtimestamp(0), 'joao', 'L', 1, %2, %3, 0, 'ANTES')")
        .arg(m_lot).arg(m_warehouses.first()).arg(employee));
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, id_solicitacao_lote,"
        " codigo_empresa, data, codigo_material, quantidade, tipo, forma, origem, prioridade, codigo_almoxarifado,"
        " codigo_funcionario, aprovado, uso_interno)"
        " select extract(year from current_date), nextval('kovar_mat.sq_solicitacao_compra'), %1, 1, current_date,"
        "        %2, 1, 1, 1, 'L', 0, %3, %4, 'P', 'ANTES' from generate_series(1, 3)")
        .arg(m_lot).arg(material).arg(m_warehouses.first()).arg(employee));
    m_screen = std::make_unique<TF_SolicitacaoCompraLote>();
    m_screen->utiliza_baixa = 0;
}

void tst_LostConnection::cleanup()
{
    m_screen.reset();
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
        while (clock.elapsed() < 10000 && kovar::test::scalar(admin.get(), waiting) != QLatin1String("1"))
            QThread::msleep(10);
        kovar::test::scalar(admin.get(), QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
        done = true;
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

QTEST_MAIN(tst_LostConnection)
#include "tst_lostconnection.moc"
