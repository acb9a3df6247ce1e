// Collisions of two sessions forced in a fixed order: each session is a process of its own that
// does one step when the test tells it to, so one session's save commits exactly between the
// other's read and its save, every time, without any waiting on the clock. One of the two sides
// is often the user in this process, on the lot screen and the request editor. The collisions
// are those the module claims to handle: two changes of one request, a new request against a
// lot save that changes the header, a closing against a request save, and a reopening against
// an approval (made before the reopening and while it runs).

#include "steppedsession.h"

#include <framework/detailoperations.h>
#include <module/lotbrowserfactory.h>
#include <module/moduleapplication.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/messagerecorder.h>
#include <purchasing/closing/lotclosingaction.h>
#include <purchasing/closing/lotdetailclosingseam.h>
#include <purchasing/requests/tf_detalhe_solicitacao_compra_usuario.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>
#include <purchasing/lots/tf_solicitacaocompralotedetalhe.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>
#include <session/tf_erro.h>

#include <tests/framework/modalsteps.h>
#include <tests/reliability/acceptedmaterial.h>
#include <tests/session/hostconnection.h>
#include <tests/support/testdatabase.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <libpq-fe.h>

#include <memory>

using kovar::db::Query;
using kovar::framework::test::stepsWhileShown;
using kovar::purchasing::LotClosingAction;
using kovar::purchasing::TF_Detalhe_Solicitacao_Compra_Usuario;
using kovar::purchasing::TF_SolicitacaoCompraLote;
using kovar::purchasing::TF_SolicitacaoCompraLoteDetalhe;
using kovar::session::F_Erro;
using kovar::test::AcceptedMaterial;
using kovar::test::TestDatabase;

namespace {

struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnCloser>;

const QString Ok = QStringLiteral("ok\t");

// The test's side of a stepped session: one command, one answer.
class Session
{
public:
    void start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--session"), TestDatabase::instance().conninfo()});
        m_started = m_process.waitForStarted() && answer() == QLatin1String("ready");
    }

    bool started() const { return m_started; }

    QString run(const QStringList &command)
    {
        m_process.write((command.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        return answer();
    }

    void stop()
    {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill(), m_process.waitForFinished(5000);
    }

private:
    // A session that never answers fails the test after a minute instead of hanging it.
    QString answer()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return QStringLiteral("error\tthe session did not answer");
        }
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }

    QProcess m_process;
    bool m_started = false;
};

// The lot screen as the closing action sees it, with one more step inside the closing's
// transaction, after the closing's own writes and before the commit.
class SeamWithStep : public kovar::purchasing::LotClosingScreen
{
public:
    SeamWithStep(kovar::purchasing::LotClosingScreen &screen, std::function<void()> step)
        : m_screen(screen), m_step(std::move(step))
    {
    }

    Query &lot() override { return m_screen.lot(); }
    Query &requests() override { return m_screen.requests(); }
    void saveLot(const std::function<void()> &insideTransaction) override
    {
        m_screen.saveLot([&] {
            if (insideTransaction)
                insideTransaction();
            if (insideTransaction && m_step)
                m_step();
        });
    }
    void setRequestGridRepaint(bool enabled) override { m_screen.setRequestGridRepaint(enabled); }
    void applyClosingState() override { m_screen.applyClosingState(); }
    QWidget *window() override { return m_screen.window(); }

private:
    kovar::purchasing::LotClosingScreen &m_screen;
    std::function<void()> m_step;
};

} // namespace

class tst_SessionCollisions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void twoChangesOfOneRequest();
    void newRequestAgainstALotSave_data();
    void newRequestAgainstALotSave();
    void closingAgainstARequestSave_data();
    void closingAgainstARequestSave();
    void reopeningAfterAnApproval();
    void approvalDuringAReopening();

private:
    QString adminScalar(const QString &sql) const { return kovar::test::scalar(m_admin.get(), sql); }
    // Runs a user action as a click runs it; returns what the error window showed ("" if none).
    QString act(const std::function<void()> &action);
    void onLotScreen(const std::function<void(TF_SolicitacaoCompraLoteDetalhe &)> &steps);
    void onEditor(TF_SolicitacaoCompraLoteDetalhe &screen, const std::function<void()> &open,
                  const std::function<void(TF_Detalhe_Solicitacao_Compra_Usuario &)> &steps);
    void closeThroughOtherSession();
    // The lot's warehouse and remark, then those of its requests, as committed.
    QString lotState() const;
    // The number of the lot's requests, then the remark, quantity and approval of each.
    QString requestsState() const;
    // Whether the lot has a closing user, a closing moment and a stored report, as committed.
    QString closingState() const;
    QString lot() const { return QString::number(m_lot); }

    std::unique_ptr<kovar::test::HostConnection> m_host;
    ConnPtr m_admin;
    Session m_one;
    Session m_other;
    std::unique_ptr<TF_SolicitacaoCompraLote> m_screen;
    std::unique_ptr<kovar::ui::MessageRecorder> m_messages;
    QStringList m_shownAll;
    QTemporaryDir m_temp;
    QByteArray m_tmpdir;
    int m_lot = 0;
    QStringList m_request; // year and number of the lot's first request
    QList<int> m_warehouses;
    int m_material = 0;
};

void tst_SessionCollisions::initTestCase()
{
    m_admin.reset(PQconnectdb(TestDatabase::instance().adminConninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    m_host = std::make_unique<kovar::test::HostConnection>(1);
    m_host->addHandOver(QStringLiteral("LANGUAGE"), QStringLiteral("1"), 1);
    m_host->addHandOver(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"), 2);
    kovar::module::ModuleApplication::instance().dbSync(m_host->get());
    QVERIFY(F_Erro);
    kovar::module::registerCompanionScreens();

    // A stock material that the request save rules accept in a warehouse of company 1, and
    // another warehouse of the company, where the other session moves the lot.
    const QStringList pair =
        adminScalar(AcceptedMaterial::materialAndWarehouse(TestDatabase::instance().appUser())).split(QLatin1Char(' '));
    QCOMPARE(pair.size(), 2);
    m_material = pair.first().toInt();
    m_warehouses << pair.last().toInt();
    m_warehouses << adminScalar(AcceptedMaterial::otherWarehouse(m_warehouses.first())).toInt();
    QVERIFY(m_material > 0 && m_warehouses.last() > 0);

    // The closing report goes to a temporary folder of the test's own.
    QVERIFY(m_temp.isValid());
    m_tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_temp.path().toUtf8());
    m_one.start();
    m_other.start();
    QVERIFY(m_one.started());
    QVERIFY(m_other.started());
}

void tst_SessionCollisions::cleanupTestCase()
{
    m_one.stop();
    m_other.stop();
    m_screen.reset();
    kovar::module::ModuleApplication::instance().libExit();
    kovar::module::ModuleApplication::release();
    m_host.reset();
    qputenv("TMPDIR", m_tmpdir);
}

// A lot of the server's day with three requests awaiting approval that carry its header.
void tst_SessionCollisions::init()
{
    m_lot = adminScalar(QStringLiteral("select nextval('kovar_mat.sq_solicitacao_lote')")).toInt();
    const QString employee = adminScalar(QStringLiteral("select codigo_funcionario from kovar_rh.funcionario"
                                                        " where upper(username) = upper('%1')")
                                             .arg(TestDatabase::instance().appUser()));
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao,"
        " data_criacao, usuario_criacao, origem, tipo, codigo_almoxarifado, codigo_funcionario, prioridade, uso_interno)"
        " values (%1, 1, current_date, 'LOTE COLISAO', localtimestamp(0), 'joao', 'L', 1, %2, %3, 0, 'ANTES')")
        .arg(m_lot).arg(m_warehouses.first()).arg(employee));
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, id_solicitacao_lote,"
        " codigo_empresa, data, codigo_material, quantidade, tipo, forma, origem, prioridade, codigo_almoxarifado,"
        " codigo_funcionario, aprovado, uso_interno, previsao_entrega, observacao)"
        " select extract(year from current_date), nextval('kovar_mat.sq_solicitacao_compra'), %1, 1, current_date,"
        "        %2, 1, 1, 1, 'L', 0, %3, %4, 'P', 'ANTES', current_date + 7, 'ANTES' from generate_series(1, 3)")
        .arg(m_lot).arg(m_material).arg(m_warehouses.first()).arg(employee));
    m_request = adminScalar(QStringLiteral("select ano_solicitacao || ' ' || min(numero_solicitacao)"
                                           "  from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1"
                                           " group by ano_solicitacao").arg(m_lot)).split(QLatin1Char(' '));
    QCOMPARE(m_request.size(), 2);
    m_messages = std::make_unique<kovar::ui::MessageRecorder>();
    m_shownAll.clear();
    m_screen = std::make_unique<TF_SolicitacaoCompraLote>();
    m_screen->utiliza_baixa = 0;
}

void tst_SessionCollisions::cleanup()
{
    m_screen.reset();
    m_messages.reset();
    kovar::test::exec(m_admin.get(), QStringLiteral("delete from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1").arg(m_lot));
    kovar::test::exec(m_admin.get(), QStringLiteral("delete from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1").arg(m_lot));
}

QString tst_SessionCollisions::act(const std::function<void()> &action)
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
        } else if (clock.elapsed() > 60000) {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
                    dialog->reject(); // a window that stays open fails the test, never hangs it
        }
    });
    watcher.start();
    kovar::ui::guard(action);
    return shown;
}

// Opens the lot on the lot screen as the browser's "Altera" does and runs `steps` while it
// shows; the screen is closed afterwards, leaving what was not saved.
void tst_SessionCollisions::onLotScreen(const std::function<void(TF_SolicitacaoCompraLoteDetalhe &)> &steps)
{
    Query &main = *m_screen->MainTable();
    main.close();
    const QDate today = kovar::session::DataHoraServidor().date();
    main.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
    main.paramByName(QStringLiteral("UTILIZA_BAIXA")).setAsInteger(0);
    main.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(today.addDays(-1));
    main.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(today.addDays(1));
    for (const char *flag : {"aguardando", "aprovada", "nao_aprovada", "em_compra", "comprada", "incompleta"})
        main.paramByName(QString::fromLatin1(flag)).setAsString(QStringLiteral("S"));
    main.open();
    QVERIFY(main.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), m_lot));
    auto *screen = dynamic_cast<TF_SolicitacaoCompraLoteDetalhe *>(m_screen->F_SolicitacaoCompraLoteDetalhe());
    QVERIFY(screen);
    stepsWhileShown([&] { act([&] { screen->AlteraRegistro(main); }); }, [&] { steps(*screen); }, 120000);
}

void tst_SessionCollisions::onEditor(TF_SolicitacaoCompraLoteDetalhe &screen, const std::function<void()> &open,
                                     const std::function<void(TF_Detalhe_Solicitacao_Compra_Usuario &)> &steps)
{
    auto *editor = dynamic_cast<TF_Detalhe_Solicitacao_Compra_Usuario *>(screen.F_Detalhe_Solicitacao_Compra_Usuario());
    QVERIFY(editor);
    stepsWhileShown(open, [&] { steps(*editor); }, 100000, editor);
}

void tst_SessionCollisions::closeThroughOtherSession()
{
    QCOMPARE(m_other.run({QStringLiteral("lot"), lot()}), Ok);
    QCOMPARE(m_other.run({QStringLiteral("close")}), Ok);
    QCOMPARE(closingState(), QStringLiteral("t t t"));
}

QString tst_SessionCollisions::lotState() const
{
    return adminScalar(QStringLiteral(
        "select l.codigo_almoxarifado || ' ' || l.uso_interno || ' | '"
        "       || string_agg(s.codigo_almoxarifado || ' ' || s.uso_interno, ', ' order by s.numero_solicitacao)"
        "  from kovar_mat.solicitacao_lote l join kovar_mat.solicitacao_compra s using (id_solicitacao_lote)"
        " where l.id_solicitacao_lote = %1 group by l.codigo_almoxarifado, l.uso_interno").arg(m_lot));
}

QString tst_SessionCollisions::requestsState() const
{
    return adminScalar(QStringLiteral(
        "select count(*) || ' | ' || coalesce(string_agg(coalesce(observacao, '-') || ' ' || quantidade || ' ' || aprovado,"
        "                                                ', ' order by numero_solicitacao), '')"
        "  from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1").arg(m_lot));
}

QString tst_SessionCollisions::closingState() const
{
    return adminScalar(QStringLiteral(
        "select concat_ws(' ', usuario_fechamento is not null, data_fechamento is not null,"
        "                 relatorio_aprovacao is not null)"
        "  from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1").arg(m_lot));
}

// Both sessions read the request; the first saves; the second's save finds the request changed
// and is refused: the first change stays, whole.
void tst_SessionCollisions::twoChangesOfOneRequest()
{
    for (Session *session : {&m_one, &m_other}) {
        QCOMPARE(session->run({QStringLiteral("lot"), lot()}), Ok);
        QCOMPARE(session->run({QStringLiteral("request"), m_request.at(0), m_request.at(1)}), Ok);
    }
    QCOMPARE(m_one.run({QStringLiteral("save-request"), QStringLiteral("PRIMEIRO"), QStringLiteral("2")}), Ok);
    const QString second = m_other.run({QStringLiteral("save-request"), QStringLiteral("SEGUNDO"), QStringLiteral("3")});
    QVERIFY2(second.startsWith(QStringLiteral("conflict\t") + kovar::db::DbError::RecordChangedState), qPrintable(second));
    QCOMPARE(requestsState(), QStringLiteral("3 | PRIMEIRO 2.0000 P, ANTES 1.0000 P, ANTES 1.0000 P"));
}

void tst_SessionCollisions::newRequestAgainstALotSave_data()
{
    QTest::addColumn<bool>("lotSavedFirst");
    QTest::addColumn<bool>("warehouseChanged"); // the other session moves the lot, or changes its remark only
    QTest::newRow("the lot saved while the editor shows the new request") << true << false;
    QTest::newRow("the new request saved before the lot") << false << true;
}

// The user adds a request on the lot screen; the new request takes the lot's header as the screen
// read it. Another session saves the lot with a new header before or after the request is saved.
// Before: the save is refused as another user's change, nothing is stored, and the screen reads
// the lot again: the typed request stays, with the new header, and the next save stores it. After:
// the lot save copies the new header onto the new request too. Either way every request of the
// lot carries the lot's header.
void tst_SessionCollisions::newRequestAgainstALotSave()
{
    QFETCH(bool, lotSavedFirst);
    QFETCH(bool, warehouseChanged);
    const int warehouse = warehouseChanged ? m_warehouses.last() : m_warehouses.first();
    QString shown, other, firstRefusal, remarkAfterRefusal, lotRemarkAfterRefusal, typedAfterRefusal, lotSaveShown;
    int storedAfterRefusal = -1;
    bool stillOpen = false, closedAtLast = false;
    onLotScreen([&](TF_SolicitacaoCompraLoteDetalhe &screen) {
        onEditor(screen, [&] { screen.btnAdicionarSolicitacao()->click(); }, [&](TF_Detalhe_Solicitacao_Compra_Usuario &editor) {
            Query &request = *editor.MainTable;
            QCOMPARE(request.fieldValue(QStringLiteral("CODIGO_ALMOXARIFADO")).toInt(), m_warehouses.first());
            // Leaving the material field checks the material and fills its family and group.
            auto *material = editor.findChild<kovar::ui::DbEdit *>(QStringLiteral("DBEdit2"));
            QVERIFY(material);
            material->setFocus();
            QTest::keyClicks(material, QString::number(m_material));
            editor.findChild<QWidget *>(QStringLiteral("DBEdit3"))->setFocus();
            request.setFieldValue(QStringLiteral("QUANTIDADE"), 4);
            request.fieldByName(QStringLiteral("PREVISAO_ENTREGA"))
                ->setAsDateTime(kovar::session::DataHoraServidor().addDays(7));
            request.setFieldValue(QStringLiteral("OBSERVACAO"), QStringLiteral("NOVA"));
            QCOMPARE(m_other.run({QStringLiteral("lot"), lot()}), Ok);
            if (lotSavedFirst)
                other = m_other.run({QStringLiteral("header"), QString::number(warehouse), QStringLiteral("DEPOIS")});
            editor.B_Grava()->click();
            shown = m_shownAll.join(QLatin1Char('\n'));
            stillOpen = editor.isVisible();
            if (!lotSavedFirst)
                return;
            firstRefusal = m_messages->shown().value(0).text;
            storedAfterRefusal = adminScalar(QStringLiteral("select count(*) from kovar_mat.solicitacao_compra"
                                                            " where id_solicitacao_lote = %1").arg(m_lot)).toInt();
            remarkAfterRefusal = request.fieldValue(QStringLiteral("USO_INTERNO")).toString();
            lotRemarkAfterRefusal = screen.lot()->fieldValue(QStringLiteral("USO_INTERNO")).toString();
            typedAfterRefusal = QStringLiteral("%1 %2").arg(request.fieldValue(QStringLiteral("OBSERVACAO")).toString())
                                    .arg(request.fieldValue(QStringLiteral("QUANTIDADE")).toInt());
            // The user saves again: the request is checked and stored against the lot as it now stands.
            editor.B_Grava()->click();
            closedAtLast = !editor.isVisible();
        });
        // The lot read again is what the store holds: its own save finds it unchanged.
        if (lotSavedFirst)
            lotSaveShown = act([&] { screen.B_Grava()->click(); });
    });
    const QString added = QStringLiteral("select count(*) from kovar_mat.solicitacao_compra"
                                         " where id_solicitacao_lote = %1 and observacao = 'NOVA'").arg(m_lot);
    QStringList messages;
    for (const kovar::ui::MessageRequest &message : m_messages->shown())
        messages << message.text;
    if (lotSavedFirst) {
        QCOMPARE(other, Ok);
        // Refused in a message of its own, as a rule refuses, without the error window.
        QCOMPARE(shown, QString());
        QCOMPARE(firstRefusal, kovar::db::DbError::RecordChangedMessage);
        QCOMPARE(m_messages->shown().value(0).kind, kovar::ui::MessageKind::Warning);
        QVERIFY(stillOpen);
        QCOMPARE(storedAfterRefusal, 3);
        QCOMPARE(remarkAfterRefusal, QStringLiteral("DEPOIS"));
        QCOMPARE(lotRemarkAfterRefusal, QStringLiteral("DEPOIS"));
        QCOMPARE(typedAfterRefusal, QStringLiteral("NOVA 4"));
        QVERIFY2(closedAtLast, qPrintable(messages.join(QLatin1Char('\n'))));
        QCOMPARE(lotSaveShown, QString());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(adminScalar(added), QStringLiteral("1"));
    } else {
        QCOMPARE(shown, QString());
        QVERIFY2(!stillOpen, qPrintable(messages.join(QLatin1Char('\n'))));
        QCOMPARE(m_other.run({QStringLiteral("header"), QString::number(warehouse), QStringLiteral("DEPOIS")}), Ok);
        QCOMPARE(adminScalar(added), QStringLiteral("1"));
    }
    const QString carried = QStringLiteral("%1 DEPOIS").arg(warehouse);
    QStringList requests(4, carried);
    QCOMPARE(lotState(), carried + QStringLiteral(" | ") + requests.join(QStringLiteral(", ")));
}

void tst_SessionCollisions::closingAgainstARequestSave_data()
{
    QTest::addColumn<bool>("closedFirst");
    QTest::newRow("the lot closed while the request is being changed") << true;
    QTest::newRow("the request saved while the lot is being closed") << false;
}

// One session changes a request while the other closes the lot. A closing that commits first
// leaves the request as it found it and the change is refused; a change that commits first is
// what the closing stamps and reports.
void tst_SessionCollisions::closingAgainstARequestSave()
{
    QFETCH(bool, closedFirst);
    const QString before = requestsState();
    QCOMPARE(m_other.run({QStringLiteral("lot"), lot()}), Ok);
    QCOMPARE(m_one.run({QStringLiteral("lot"), lot()}), Ok);
    QCOMPARE(m_one.run({QStringLiteral("request"), m_request.at(0), m_request.at(1)}), Ok);
    const QStringList change{QStringLiteral("save-request"), QStringLiteral("DEPOIS"), QStringLiteral("5")};
    if (closedFirst) {
        QCOMPARE(m_other.run({QStringLiteral("close")}), Ok);
        const QString refused = m_one.run(change);
        QVERIFY2(refused.startsWith(QStringLiteral("conflict\t") + kovar::db::DbError::RecordChangedState), qPrintable(refused));
        QCOMPARE(requestsState(), before);
    } else {
        QCOMPARE(m_one.run(change), Ok);
        QCOMPARE(m_other.run({QStringLiteral("close")}), Ok);
        QCOMPARE(requestsState(), QStringLiteral("3 | DEPOIS 5.0000 P, ANTES 1.0000 P, ANTES 1.0000 P"));
    }
    QCOMPARE(closingState(), QStringLiteral("t t t"));
}

// An approver approves a request of the closed lot after the lot screen read its requests: the
// reopening, asked on that screen, is refused with the message of a lot whose requests are not
// all awaiting approval, and the lot stays closed with its report.
void tst_SessionCollisions::reopeningAfterAnApproval()
{
    closeThroughOtherSession();
    QString caption;
    onLotScreen([&](TF_SolicitacaoCompraLoteDetalhe &screen) {
        QCOMPARE(m_one.run({QStringLiteral("approve"), m_request.at(0), m_request.at(1)}), Ok);
        m_messages->answer(kovar::ui::MessageResult::Yes);
        act([&] { screen.btnFecharReabrir()->click(); });
        caption = screen.btnFecharReabrir()->text();
    });
    QStringList texts;
    for (const kovar::ui::MessageRequest &message : m_messages->shown())
        texts << message.text;
    QCOMPARE(texts.value(texts.size() - 1), LotClosingAction::reabrirRecusadoMessage());
    QCOMPARE(m_shownAll, QStringList());
    QCOMPARE(caption, QStringLiteral("&Reabrir"));
    QCOMPARE(closingState(), QStringLiteral("t t t"));
}

// An approver tries to approve a request while the reopening's transaction runs, after it checked
// the stored requests: the approval waits for the reopening (here: is refused at once, as it does
// not wait), and the lot is reopened with every request still awaiting approval.
void tst_SessionCollisions::approvalDuringAReopening()
{
    closeThroughOtherSession();
    QString approval;
    LotClosingAction::Outcome outcome = LotClosingAction::Outcome::Declined;
    onLotScreen([&](TF_SolicitacaoCompraLoteDetalhe &screen) {
        kovar::purchasing::LotDetailClosingSeam own(screen, *screen.Q_SolicitacaoCompra(), nullptr,
                                                    [&screen] { screen.applyClosingState(); });
        SeamWithStep seam(own, [&] {
            approval = m_one.run({QStringLiteral("approve-nowait"), m_request.at(0), m_request.at(1)});
        });
        m_messages->answer(kovar::ui::MessageResult::Yes);
        act([&] { outcome = LotClosingAction(seam).run(); });
    });
    QVERIFY2(approval.startsWith(QStringLiteral("refused\t55P03")), qPrintable(approval));
    QCOMPARE(int(outcome), int(LotClosingAction::Outcome::Reopened));
    QCOMPARE(closingState(), QStringLiteral("f f f"));
    QCOMPARE(requestsState(), QStringLiteral("3 | ANTES 1.0000 P, ANTES 1.0000 P, ANTES 1.0000 P"));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--session") == 0) {
        QApplication app(argc, argv);
        return kovar::reliability::test::SteppedSession::run(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    tst_SessionCollisions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessioncollisions.moc"
