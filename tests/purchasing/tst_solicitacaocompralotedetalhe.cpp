/*
 * Tests the purchase-request lot browser and its detail screen against a test PostgreSQL database,
 * using simulated keys and clicks on the real widgets. Each test registers factories with
 * LotBrowserCompanions: the real detail screen, and where needed a FakeEditor that only logs. It
 * then opens the browser and runs its steps inside the modal detail dialog through ModalScript.
 * Results are checked by reading rows over a separate admin libpq connection. initTestCase adds
 * warehouses and service orders for companies 91 and 92 on top of LotFixture. init resets the
 * configuration switches and creates a fresh session, message recorder and EditorCalls, and
 * cleanup clears the factories and puts the fixture lots back as they were.
 */
#include "appsession.h"
#include "lotfixture.h"

#include <purchasing/records/lotbrowsercompanions.h>
#include <purchasing/closing/lotclosingstate.h>
#include <purchasing/lots/lotheaderlookup.h>
#include <purchasing/requestrules/requesteditorstate.h>
#include <purchasing/records/situationcolours.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>
#include <purchasing/lots/tf_solicitacaocompralotedetalhe.h>

#include <framework/search/tf_pesquisaglobal5.h>

#include <platform/db/query.h>
#include <platform/ui/abort.h>
#include <platform/ui/dbdateedit.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/dbradiogroup.h>
#include <platform/ui/dbtext.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/languagedispatcher.h>
#include <platform/ui/messagerecorder.h>
#include <session/tdatamodule_library.h>
#include <tests/framework/modalscript.h>
#include <tests/support/testdatabase.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>

#include <libpq-fe.h>

using namespace kovar::purchasing;
using namespace kovar::purchasing::test;
using kovar::framework::test::ModalScript;
using kovar::test::TestDatabase;

namespace {

// Deleter for the admin connection's std::unique_ptr. It runs PQfinish when m_admin is reset in
// cleanupTestCase or destroyed with the test object.
struct ConnCloser
{
    // PQfinish frees the connection object whether or not connecting succeeded. unique_ptr only
    // calls this for a non-null pointer.
    void operator()(PGconn *c) const { PQfinish(c); }
};

// What the save rules read of the stand-in editor: a request with account, requester and delivery
// date filled in; the refusals it was asked to show.
class FakeEditorState : public RequestEditorState
{
public:
    // Every refusal passed to presentRefusal, in order. refusedRequestStaysInEdit expects exactly
    // one, with its message and its focus field.
    QList<SaveRefusal> presented;
    // The save rules read both configuration switches from this object as 0, regardless of what
    // init wrote to kovar.config_kovar.
    int utilizaBaixaSolicitCompra() const override { return 0; }
    int planoContasUnificado() const override { return 0; }
    bool classificacaoConsumoVisible() const override { return true; }
    QString accountText() const override { return QStringLiteral("3101"); }
    QString requesterText() const override { return QStringLiteral("910001"); }
    // deliveryDate and deliveryDateText describe the same day, in the day/month/year text form. A
    // rule that reads either one gets a consistent date.
    QDate deliveryDate() const override { return QDate(2001, 3, 20); }
    QString deliveryDateText() const override { return QStringLiteral("20/03/2001"); }
    // A default classification and no account refusal, so the account field never causes a refusal
    // here.
    AccountClassification verificaContaContabil(const QVariant &) override { return AccountClassification(); }
    std::optional<SaveRefusal> checkAccountField() override { return std::nullopt; }
    // Keeps the refusal instead of showing it, so the test can inspect the message and the focus
    // field once the dialog has closed.
    void presentRefusal(const SaveRefusal &refusal) override { presented << refusal; }
};

// Stands in for the single request editor and records what the lot screen asks of it.
struct EditorCalls
{
    // One entry per editor call, in call order, with the argument formatted into the text. Tests
    // compare the whole list, so both extra calls and reordered calls fail.
    QStringList log;
    // Editors constructed and not yet destroyed. The tests expect 0 after the detail dialog has
    // closed.
    int alive = 0;
    // Total number of editors built. It shows whether the screen built a second editor besides its
    // own, as closedLotRequestsOpenInViewMode checks.
    int created = 0;
    // Optional hook that NovoRegistro runs with the request query. It lets a test insert, fill and
    // post a request inside the screen's add call.
    std::function<void(kovar::db::Query &)> onNew;
    // One state shared by every FakeEditor built from this record, so refusals from any of them
    // collect in the same list.
    FakeEditorState state;
};

// Request editor that only records what it is asked. It keeps a reference to an EditorCalls, so
// that record must outlive every editor; m_editor lives as long as the test object.
class FakeEditor : public SingleRequestEditor
{
public:
    // Each construction bumps both counters. created only grows, while alive falls again in the
    // destructor.
    explicit FakeEditor(EditorCalls &calls) : m_calls(calls)
    {
        ++m_calls.alive;
        ++m_calls.created;
    }
    // Undoing the count here makes an editor that is never released show up as alive != 0 after
    // the dialog closes.
    ~FakeEditor() override { --m_calls.alive; }
    // Origin "L" is logged as "vOrigem L", which is the first entry of every expected log that
    // opens a request.
    void setOrigem(const QString &o) override { m_calls.log << QStringLiteral("vOrigem %1").arg(o); }
    void setModoOperacao(tModoOperacao modo) override
    {
        // Only view mode gets its own name; any other mode is logged as tmInsertUpdate.
        m_calls.log << (modo == tModoOperacao::tmVisualizacao ? QStringLiteral("tmVisualizacao")
                                                              : QStringLiteral("tmInsertUpdate"));
    }
    void NovoRegistro(kovar::db::Query &q) override
    {
        // Logs the query's object name; requestButtons expects "NovoRegistro Q_SolicitacaoCompra".
        // The hook runs afterwards, so the log entry exists even if the hook throws.
        m_calls.log << QStringLiteral("NovoRegistro %1").arg(q.objectName());
        if (m_calls.onNew)
            m_calls.onNew(q);
    }
    void AlteraRegistro(kovar::db::Query &q) override
    {
        // Logs the request number of the query's current row, for example "AlteraRegistro 3001".
        // This shows which grid row the screen positioned before calling.
        m_calls.log << QStringLiteral("AlteraRegistro %1").arg(q.fieldValue("numero_solicitacao").toInt());
    }
    void ExcluiRegistro(kovar::db::Query &q) override
    {
        // Same form as AlteraRegistro, so a delete logs the number of the row it acted on.
        m_calls.log << QStringLiteral("ExcluiRegistro %1").arg(q.fieldValue("numero_solicitacao").toInt());
    }
    // Hands out the shared state, so the save rules see the fixed account, requester and date
    // values.
    RequestEditorState &editorState() override { return m_calls.state; }

private:
    EditorCalls &m_calls;
};

constexpr int TestLot = 8099100;       // a lot a test creates and cleanup() removes
constexpr int OtherWarehouse = 9102;   // of the fixture's company
constexpr int ForeignWarehouse = 9201; // of the other company
constexpr int OpenOrder = 91001;       // service order of the fixture's company
constexpr int ForeignOrder = 92001;    // of the other company

} // namespace

// QtTest runs each private slot as a test: initTestCase once first, init and cleanup around every
// test, and a slot's _data twin supplying its rows.
class tst_SolicitacaoCompraLoteDetalhe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void closingState_data();
    void closingState();
    void newLotFromBrowser();
    void lotWithoutDescriptionStaysOpen();
    void saveRewritesRequestsOnlyForHeaderValues_data();
    void saveRewritesRequestsOnlyForHeaderValues();
    void deleteAsks_data();
    void deleteAsks();
    void lookupRefusals_data();
    void lookupRefusals();
    void lookupsAcceptCompanyCodes();
    void searchListsTheLotsCompany();
    void closedLot();
    void closedLotRequestsOpenInViewMode_data();
    void closedLotRequestsOpenInViewMode();
    void viewerMode();
    void gridColours_data();
    void gridColours();
    void requestButtons();
    void refusedRequestStaysInEdit();
    void requestButtonsWithoutEditor();
    void deleteWithoutRequestsWarns();
    void spanishCaptions();
    void browserCommandsFollowTheRow();

private:
    // Shows a new browser with every check box ticked. The caller owns the browser, and with it
    // the detail screen the browser creates.
    std::unique_ptr<TF_SolicitacaoCompraLote> openBrowser();
    // Returns the browser's detail screen as the concrete class, or null when it is some other
    // LotDetailScreen.
    TF_SolicitacaoCompraLoteDetalhe *detailOf(TF_SolicitacaoCompraLote &browser);
    // Opens lot `lote` in the detail screen from the browser and runs `steps` while it shows.
    void changeLot(TF_SolicitacaoCompraLote &browser, int lote, const std::function<void(TF_SolicitacaoCompraLoteDetalhe &)> &steps);
    // Makes the browser build the real TF_SolicitacaoCompraLoteDetalhe. Every test that opens the
    // detail calls this first, because cleanup clears the factory.
    void registerRealDetail();
    // Without this the editor factory stays null, and requestButtonsWithoutEditor shows what the
    // screen does then.
    void registerFakeEditor();
    // Runs a query on the admin connection and returns a single value as text, so counts compare
    // as "0" or "1".
    QString admin(const QString &sql) const;
    void adminExec(const QString &sql) const;
    // Inserts TestLot and then, if given, the request SQL, so the requests can refer to the lot.
    void createTestLot(const QString &requests = QString());

    // Opened once in initTestCase and outside the application's session. It sets up rows and reads
    // what the screens stored.
    std::unique_ptr<PGconn, ConnCloser> m_admin;
    // Recreated for each test in init, so per-session state such as the active language does not
    // carry over.
    std::unique_ptr<AppSession> m_session;
    // Records every message box and gives the queued answer; deleteAsks queues Yes or No before
    // clicking delete.
    std::unique_ptr<kovar::ui::MessageRecorder> m_messages;
    // Replaced with a fresh record in init; FakeEditor instances refer to it by reference.
    EditorCalls m_editor;
};

void tst_SolicitacaoCompraLoteDetalhe::initTestCase()
{
    TestDatabase &db = TestDatabase::instance();
    // PQconnectdb returns an object even when connecting fails. The status check stops the whole
    // test case before any fixture SQL runs on a dead connection.
    m_admin.reset(PQconnectdb(db.adminConninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    // Builds the shared lot fixture on the admin connection for the application's database user.
    LotFixture::create(m_admin.get(), db.appUser());
    // Company 92's warehouse and order let the lookup and search tests show that codes of another
    // company are refused or left out. Warehouse 9102 and order 91001 give company 91 a second
    // valid choice.
    adminExec(QStringLiteral(
        "insert into kovar_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values"
        " (%1, 'ALMOX SEGUNDO', 91), (%2, 'ALMOX OUTRA EMPRESA', 92);"
        "insert into kovar_man.ordem_servico (sequencial_ordem_servico, codigo_empresa, data_abertura,"
        " descricao_ordem_servico) values (%3, 91, '2001-03-01', 'OS FIXTURE'), (%4, 92, '2001-03-01', 'OS OUTRA')")
                  .arg(OtherWarehouse).arg(ForeignWarehouse).arg(OpenOrder).arg(ForeignOrder));
}

void tst_SolicitacaoCompraLoteDetalhe::cleanupTestCase()
{
    // Resetting the pointer calls PQfinish through ConnCloser.
    m_admin.reset();
}

void tst_SolicitacaoCompraLoteDetalhe::init()
{
    // Each test starts with the write-off switch on and the unified chart of accounts off.
    // gridColours changes the first switch, so it has to be restored here.
    adminExec(QStringLiteral("update kovar.config_kovar set utiliza_baixa_solicit_compra = 1, plano_contas_unificado = 0"));
    // A fresh session for the fixture's company. The detail screen reads the company, such as "91
    // - LOTE FIXTURE LTDA", from it.
    m_session = std::make_unique<AppSession>(LotFixture::Company);
    m_messages = std::make_unique<kovar::ui::MessageRecorder>();
    // A fresh record zeroes the counters and the log and drops any onNew hook. A hook from a
    // previous test captures that test's locals, which no longer exist.
    m_editor = EditorCalls();
}

// Clears both factories, drops the recorder and the session, then restores the database. The SQL
// deletes TestLot and every lot whose description starts with 'TST ' (new lots are stored
// upper-cased), requests first and then lots. It then resets BigLot and EmptyLot's warehouse,
// employee, description, order and closing fields, and BigLot's request warehouses, to the fixture
// values.
void tst_SolicitacaoCompraLoteDetalhe::cleanup()
{
    // Without this, a later test would build the real detail or a FakeEditor without registering
    // it, and the editor lambda captures this.
    LotBrowserCompanions::lotDetailFactory() = nullptr;
    LotBrowserCompanions::requestEditorFactory() = nullptr;
    m_messages.reset();
    m_session.reset();
    // Lots the tests made, and the fixture's big lot as it was.
    adminExec(QStringLiteral(
        "delete from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1"
        "   or id_solicitacao_lote in (select id_solicitacao_lote from kovar_mat.solicitacao_lote where descricao like 'TST %');"
        "delete from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1 or descricao like 'TST %';"
        "update kovar_mat.solicitacao_lote set codigo_almoxarifado = 9101, codigo_funcionario = 910001,"
        " descricao = 'LOTE ' || id_solicitacao_lote, sequencial_ordem_servico = null, usuario_fechamento = null,"
        " data_fechamento = null where id_solicitacao_lote in (%2, %3);"
        "update kovar_mat.solicitacao_compra set codigo_almoxarifado = 9101 where id_solicitacao_lote = %2")
                  .arg(TestLot).arg(LotFixture::BigLot).arg(LotFixture::EmptyLot));
}

QString tst_SolicitacaoCompraLoteDetalhe::admin(const QString &sql) const
{
    // Compares stored values as plain text, so the expected values in the tests are strings.
    return kovar::test::scalar(m_admin.get(), sql);
}

void tst_SolicitacaoCompraLoteDetalhe::adminExec(const QString &sql) const
{
    kovar::test::exec(m_admin.get(), sql);
}

void tst_SolicitacaoCompraLoteDetalhe::createTestLot(const QString &requests)
{
    // Company 91, dated 2001-03-15, which is inside the March 2001 range that changeLot and
    // deleteAsks filter on. Its description does not start with 'TST ', so cleanup removes it by
    // id.
    adminExec(QStringLiteral("insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa,"
                             " data_solicitacao, descricao, origem, tipo, codigo_almoxarifado, codigo_funcionario)"
                             " values (%1, 91, '2001-03-15', 'LOTE DE TESTE', 'L', 1, 9101, 910001)").arg(TestLot));
    if (!requests.isEmpty())
        adminExec(requests);
}

void tst_SolicitacaoCompraLoteDetalhe::registerRealDetail()
{
    // The browser passes itself as the widget, and ownership of the screen passes to whoever
    // called the factory.
    LotBrowserCompanions::lotDetailFactory() = [](QWidget *browser) -> std::unique_ptr<LotDetailScreen> {
        return std::make_unique<TF_SolicitacaoCompraLoteDetalhe>(browser);
    };
}

void tst_SolicitacaoCompraLoteDetalhe::registerFakeEditor()
{
    // Every call builds a new editor bound to m_editor, which is how created counts the screen's
    // own editor separately from per-request editors.
    LotBrowserCompanions::requestEditorFactory() = [this] { return std::make_unique<FakeEditor>(m_editor); };
}

std::unique_ptr<TF_SolicitacaoCompraLote> tst_SolicitacaoCompraLoteDetalhe::openBrowser()
{
    auto browser = std::make_unique<TF_SolicitacaoCompraLote>();
    // Shown before the check boxes are ticked, so the filters act on a visible browser.
    browser->show();
    // Every situation and the fixture's period, so every fixture lot is listed.
    for (QCheckBox *box : browser->findChildren<QCheckBox *>())
        box->setChecked(true);
    return browser;
}

TF_SolicitacaoCompraLoteDetalhe *tst_SolicitacaoCompraLoteDetalhe::detailOf(TF_SolicitacaoCompraLote &browser)
{
    // A null result makes the callers' QVERIFY fail instead of letting them dereference a wrong
    // type.
    return dynamic_cast<TF_SolicitacaoCompraLoteDetalhe *>(browser.F_SolicitacaoCompraLoteDetalhe());
}

void tst_SolicitacaoCompraLoteDetalhe::changeLot(TF_SolicitacaoCompraLote &browser, int lote,
                                                 const std::function<void(TF_SolicitacaoCompraLoteDetalhe &)> &steps)
{
    // March 2001 covers the fixture and test lots' dates. B_Localiza then re-queries with this
    // range.
    browser.edtDataInicial()->setDate(QDate(2001, 3, 1));
    browser.edtDataFinal()->setDate(QDate(2001, 3, 31));
    browser.B_Localiza()->click();
    // locate makes the lot the browser's current row, and B_Altera opens whatever row is current.
    QVERIFY(browser.MainTable()->locate("NUMERO_SOLICITACAO", lote));
    TF_SolicitacaoCompraLoteDetalhe *detail = detailOf(browser);
    QVERIFY(detail);
    // Created before the click because B_Altera does not return while the dialog is modal. The
    // steps run inside that dialog, and a dialog still visible afterwards is rejected so the click
    // can return.
    ModalScript script([&](QDialog *window) {
        steps(*detail);
        if (window->isVisible())
            window->reject();
    });
    // Altera is off on rows that are not lots (see browserCommandsFollowTheRow). An enabled check
    // here keeps a dead click from passing as "nothing happened".
    QVERIFY(browser.B_Altera()->isEnabled());
    browser.B_Altera()->click();
    // ran shows the dialog actually opened; timedOut would mean the steps never finished.
    QVERIFY(script.ran());
    QVERIFY(!script.timedOut());
}

void tst_SolicitacaoCompraLoteDetalhe::closingState_data()
{
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("date");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("dateEnabled");
    QTest::addColumn<bool>("type");
    QTest::addColumn<bool>("requests");
    QTest::addColumn<bool>("viewOnly"); // requests opened only to be looked at
    // Kept as int so the test column needs no metatype registration for LotRecordMode.
    const int browse = int(LotRecordMode::Browse), edit = int(LotRecordMode::Edit), insert = int(LotRecordMode::Insert);
    // An open lot enables the header and request buttons in every mode, but enables date and type
    // only when inserting. Any closing value, whether user or date, means closed: caption
    // "&Reabrir", everything off, and requests opened view-only.
    QTest::newRow("open, inserting: everything") << false << false << insert << "&Fechar" << true << true << true << true << false;
    QTest::newRow("open, editing: not date nor type") << false << false << edit << "&Fechar" << true << false << false << true << false;
    QTest::newRow("open, browsing") << false << false << browse << "&Fechar" << true << false << false << true << false;
    QTest::newRow("closed by user and date") << true << true << edit << "&Reabrir" << false << false << false << false << true;
    QTest::newRow("closing user alone counts as closed") << true << false << edit << "&Reabrir" << false << false << false << false << true;
    QTest::newRow("closing date alone counts as closed") << false << true << edit << "&Reabrir" << false << false << false << false << true;
}

void tst_SolicitacaoCompraLoteDetalhe::closingState()
{
    QFETCH(bool, user);
    QFETCH(bool, date);
    QFETCH(int, mode);
    // decide takes the closing user, the closing date and the record mode; a null QVariant
    // represents an empty column. In the row "closing user alone" only the first argument is
    // non-null, and the lot still counts as closed.
    const LotClosingVerdict verdict = LotClosingState::decide(
        user ? QVariant(QStringLiteral("joao")) : QVariant(), date ? QVariant(QDateTime(QDate(2001, 3, 20), QTime(17, 0))) : QVariant(),
        LotRecordMode(mode));
    QTEST(verdict.caption, "caption");
    QTEST(verdict.headerEnabled, "header");
    QTEST(verdict.dateEnabled, "dateEnabled");
    QTEST(verdict.typeEnabled, "type");
    QTEST(verdict.requestButtonsEnabled, "requests");
    QTEST(verdict.requestsViewOnly, "viewOnly");
    // closed must be true exactly when either closing value is present.
    QCOMPARE(verdict.closed, user || date);
}

void tst_SolicitacaoCompraLoteDetalhe::newLotFromBrowser()
{
    registerRealDetail();
    auto browser = openBrowser();
    TF_SolicitacaoCompraLoteDetalhe *detail = detailOf(*browser);
    QVERIFY(detail);
    // The sequence's last value before the insert. The new lot's id must be above it.
    const qint64 lastLot = admin("select last_value from kovar_mat.sq_solicitacao_lote").toLongLong();
    QVariant id;
    QString empresa, caption;
    bool typeEnabled = false, dateEnabled = false;
    int typeIndex = -1, height = 0;
    // Reads the initial state of the new record first, then types and saves. Saving closes the
    // dialog, so the script does not reject it.
    ModalScript script([&](QDialog *) {
        id = detail->lot()->fieldValue("ID_SOLICITACAO_LOTE");
        empresa = detail->txtEmpresa()->text();
        caption = detail->btnFecharReabrir()->text();
        typeEnabled = detail->rdgTipoSolicitacao()->isEnabled();
        dateEnabled = detail->edtData()->isEnabled();
        typeIndex = detail->rdgTipoSolicitacao()->itemIndex();
        height = detail->height();
        // button(1) is the second type option, which is stored as tipo 2 in the row checked below.
        detail->rdgTipoSolicitacao()->button(1)->click();
        detail->edtDescricao()->setFocus();
        // Typed in lower case and stored as "TST LOTE NOVO". The 'TST ' prefix lets cleanup delete
        // this lot.
        QTest::keyClicks(detail->edtDescricao(), QStringLiteral("tst lote novo"));
        detail->dbedtAlmoxarifado()->setFocus();
        // Keys "91x02" leave 9102: the x is not accepted, so the stored warehouse is the fixture's
        // second one.
        QTest::keyClicks(detail->dbedtAlmoxarifado(), QStringLiteral("91x02"));
        detail->B_Grava()->click();
    });
    browser->B_Novo()->click();
    QVERIFY(!script.timedOut());
    QVERIFY(id.toLongLong() > lastLot);
    QCOMPARE(empresa, QStringLiteral("91 - LOTE FIXTURE LTDA"));
    QCOMPARE(caption, QStringLiteral("&Fechar"));
    QVERIFY(typeEnabled && dateEnabled);
    QCOMPARE(typeIndex, 0);
    QCOMPARE(height, 660);
    // No message may have been shown; on failure, the first message's text is printed.
    QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->shown().value(0).text));
    // Typed codes take digits only.
    QCOMPARE(admin(QStringLiteral("select concat_ws('|', descricao, tipo, codigo_almoxarifado, origem, prioridade,"
                                  " to_char(data_solicitacao, 'HH24:MI')) from kovar_mat.solicitacao_lote"
                                  " where id_solicitacao_lote = %1").arg(id.toLongLong())),
             QStringLiteral("TST LOTE NOVO|2|9102|L|0|00:00"));
    // The browser lists it after the re-query.
    QVERIFY(browser->MainTable()->locate("NUMERO_SOLICITACAO", id));
    // The re-queried row carries the warehouse name, which confirms the browser joined the new
    // code 9102.
    QCOMPARE(browser->MainTable()->fieldValue("DESCRICAO_ALMOXARIFADO").toString(), QStringLiteral("ALMOX SEGUNDO"));
}

void tst_SolicitacaoCompraLoteDetalhe::lotWithoutDescriptionStaysOpen()
{
    registerRealDetail();
    auto browser = openBrowser();
    TF_SolicitacaoCompraLoteDetalhe *detail = detailOf(*browser);
    const QString lots = QStringLiteral("select count(*) from kovar_mat.solicitacao_lote");
    // Row count before the attempt. An equal count afterwards shows the refused save inserted
    // nothing.
    const QString before = admin(lots);
    bool stillShown = false;
    kovar::db::DataSetState state = kovar::db::DataSetState::Browse;
    ModalScript script([&](QDialog *window) {
        // Saving with the description empty is refused, and the dialog stays open.
        detail->B_Grava()->click();
        stillShown = window->isVisible();
        state = detail->lot()->state();
        // The dialog is still open after the refused save, so the script has to close it for
        // B_Novo's click to return.
        window->reject();
    });
    browser->B_Novo()->click();
    QVERIFY(!script.timedOut());
    QVERIFY(stillShown);
    // The record stays in Insert, so what was typed is kept for another try.
    QCOMPARE(state, kovar::db::DataSetState::Insert);
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().text, TF_SolicitacaoCompraLote::descricaoObrigatoriaMessage());
    QCOMPARE(admin(lots), before);
}

void tst_SolicitacaoCompraLoteDetalhe::saveRewritesRequestsOnlyForHeaderValues_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rewritten");
    // Changing the warehouse is the case that rewrites every request of the lot; the description
    // is not copied to the requests.
    QTest::newRow("warehouse: every request rewritten") << "dbedtAlmoxarifado" << QString::number(OtherWarehouse) << true;
    QTest::newRow("description only: requests untouched") << "edtDescricao" << "OUTRA DESCRICAO" << false;
}

void tst_SolicitacaoCompraLoteDetalhe::saveRewritesRequestsOnlyForHeaderValues()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(bool, rewritten);
    registerRealDetail();
    // md5 over every request row's full text, in number order, so a change to any column of any
    // request alters the digest.
    const QString digest = QStringLiteral("select md5(string_agg(s::text, '|' order by numero_solicitacao))"
                                          " from kovar_mat.solicitacao_compra s where id_solicitacao_lote = %1")
                               .arg(LotFixture::BigLot);
    const QString before = admin(digest);
    auto browser = openBrowser();
    changeLot(*browser, LotFixture::BigLot, [&](TF_SolicitacaoCompraLoteDetalhe &detail) {
        // Looked up by the object name from the data row.
        auto *field = detail.findChild<kovar::ui::DbEdit *>(edit);
        field->setFocus();
        // Select all first so that the typed text replaces the field's value rather than adding to
        // it.
        field->selectAll();
        QTest::keyClicks(field, text);
        detail.B_Grava()->click();
    });
    QVERIFY(m_messages->shown().isEmpty());
    const QString warehouses = admin(QStringLiteral("select string_agg(distinct codigo_almoxarifado::text, ',') from"
                                                    " kovar_mat.solicitacao_compra where id_solicitacao_lote = %1")
                                         .arg(LotFixture::BigLot));
    // With the rewrite, string_agg over distinct warehouses yields the single value "9102".
    if (rewritten) {
        QCOMPARE(warehouses, QString::number(OtherWarehouse));
    } else {
        // Without the rewrite the requests are byte-for-byte unchanged. "OUTRA DESCRICAO" is
        // already upper case, so it must be stored exactly as typed.
        QCOMPARE(admin(digest), before);
        QCOMPARE(admin(QStringLiteral("select descricao from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1")
                           .arg(LotFixture::BigLot)),
                 text);
    }
}

void tst_SolicitacaoCompraLoteDetalhe::deleteAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes deletes") << int(kovar::ui::MessageResult::Yes) << true;
    QTest::newRow("no keeps the lot") << int(kovar::ui::MessageResult::No) << false;
}

void tst_SolicitacaoCompraLoteDetalhe::deleteAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    registerRealDetail();
    createTestLot();
    auto browser = openBrowser();
    browser->edtDataInicial()->setDate(QDate(2001, 3, 1));
    browser->edtDataFinal()->setDate(QDate(2001, 3, 31));
    browser->B_Localiza()->click();
    QVERIFY(browser->MainTable()->locate("NUMERO_SOLICITACAO", TestLot));
    // Queued before the click, so the confirmation gets this answer without any dialog to drive.
    m_messages->answer(kovar::ui::MessageResult(answer));
    browser->B_Exclui()->click();
    // Exactly one question: the lot is deleted or kept without any further prompt.
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().text, QStringLiteral("Deseja excluir registro?"));
    QCOMPARE(admin(QStringLiteral("select count(*) from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1").arg(TestLot)),
             deleted ? QStringLiteral("0") : QStringLiteral("1"));
    // The browser row disappears only when the answer was Yes, which shows the browser re-queried
    // after deleting.
    QCOMPARE(browser->MainTable()->locate("NUMERO_SOLICITACAO", TestLot), !deleted);
}

void tst_SolicitacaoCompraLoteDetalhe::lookupRefusals_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("column");
    // What the refused code is shown with, emptied: the description beside it, or the code itself.
    QTest::addColumn<QString>("shownField");
    QTest::addColumn<QString>("shownControl");
    // 99999 matches no code at all. The foreign warehouse and order exist but belong to company
    // 92, so the lookup has to filter by the lot's company. For a service order, the control that
    // shows the code is the edit field itself.
    QTest::newRow("unknown warehouse") << "dbedtAlmoxarifado" << "99999" << LotHeaderLookup::almoxarifadoMessage()
                                       << "codigo_almoxarifado" << "DESCRICAO_ALMOXARIFADO" << "lblDescAlmoxarifado";
    QTest::newRow("warehouse of another company") << "dbedtAlmoxarifado" << QString::number(ForeignWarehouse)
                                                  << LotHeaderLookup::almoxarifadoMessage() << "codigo_almoxarifado"
                                                  << "DESCRICAO_ALMOXARIFADO" << "lblDescAlmoxarifado";
    QTest::newRow("unknown requester") << "dbedtSolicitante" << "99999" << LotHeaderLookup::funcionarioMessage()
                                       << "codigo_funcionario" << "NOME_FUNCIONARIO" << "cxdblblNome_solicitante";
    QTest::newRow("unknown service order") << "dbedtOrdemSErvico" << "99999" << LotHeaderLookup::ordemServicoMessage()
                                           << "sequencial_ordem_servico" << "SEQUENCIAL_ORDEM_SERVICO"
                                           << "dbedtOrdemSErvico";
    QTest::newRow("service order of another company") << "dbedtOrdemSErvico" << QString::number(ForeignOrder)
                                                      << LotHeaderLookup::ordemServicoMessage()
                                                      << "sequencial_ordem_servico" << "SEQUENCIAL_ORDEM_SERVICO"
                                                      << "dbedtOrdemSErvico";
}

void tst_SolicitacaoCompraLoteDetalhe::lookupRefusals()
{
    QFETCH(QString, edit);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, column);
    QFETCH(QString, shownField);
    QFETCH(QString, shownControl);
    registerRealDetail();
    // coalesce turns a null column into '-', so "nothing stored" still compares as text before and
    // after.
    const QString stored = QStringLiteral("select coalesce(%1::text, '-') from kovar_mat.solicitacao_lote"
                                          " where id_solicitacao_lote = %2").arg(column).arg(LotFixture::EmptyLot);
    const QString before = admin(stored);
    auto browser = openBrowser();
    bool focusKept = false, saveStopped = false;
    QString shownAfterExit, shownBefore, shownAfter;
    kovar::ui::MessageKind kind = kovar::ui::MessageKind::Information;
    QVariant shownValueAfter;
    // The refused code is shown either in a label or in the line edit itself; this reads whichever
    // it is.
    const auto textOf = [](QWidget *control) {
        if (auto *label = qobject_cast<QLabel *>(control))
            return label->text();
        return qobject_cast<QLineEdit *>(control)->text();
    };
    changeLot(*browser, LotFixture::EmptyLot, [&](TF_SolicitacaoCompraLoteDetalhe &detail) {
        auto *field = detail.findChild<kovar::ui::DbEdit *>(edit);
        QWidget *shown = detail.findChild<QWidget *>(shownControl);
        QVERIFY(shown);
        // A known code first, so that its name is on the screen when the refused one is typed.
        if (edit == QLatin1String("dbedtOrdemSErvico")) {
            // EmptyLot stores no order, so a valid one is typed first. That gives shownBefore
            // something to lose when the refused code is typed.
            field->setFocus();
            QTest::keyClicks(field, QString::number(OpenOrder));
            QTest::keyClick(field, Qt::Key_Tab);
        }
        shownBefore = textOf(shown);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, code);
        // Tab leaves the field, which runs the field's exit lookup and raises the refusal.
        QTest::keyClick(field, Qt::Key_Tab);
        shownAfterExit = m_messages->shown().value(0).text;
        kind = m_messages->shown().value(0).kind;
        // After a refusal, focus must stay in the field so the user can correct the code.
        focusKept = field->hasFocus();
        shownValueAfter = detail.lot()->fieldValue(shownField);
        shownAfter = textOf(shown);
        // A refused service order is emptied, so only the other codes are checked again on saving.
        if (edit != QLatin1String("dbedtOrdemSErvico")) {
            // Saving checks the codes again, so a second message appears and the dialog stays
            // visible.
            detail.B_Grava()->click();
            saveStopped = detail.isVisible() && m_messages->shown().size() == 2;
        } else {
            saveStopped = true;
        }
    });
    QCOMPARE(shownAfterExit, message);
    QCOMPARE(kind, kovar::ui::MessageKind::Warning);
    QVERIFY(focusKept);
    QVERIFY(saveStopped);
    QVERIFY2(!shownBefore.isEmpty(), "the fixture's lot shows a name (or an order) before the refused code");
    // The look-up found nothing for the refused code: no name of the code before it stays.
    QVERIFY2(shownValueAfter.isNull(), qPrintable(shownValueAfter.toString()));
    QCOMPARE(shownAfter, QString());
    // The refused code never reached the database.
    QCOMPARE(admin(stored), before);
}

void tst_SolicitacaoCompraLoteDetalhe::lookupsAcceptCompanyCodes()
{
    registerRealDetail();
    auto browser = openBrowser();
    QString warehouse, requester;
    QVariant order;
    changeLot(*browser, LotFixture::EmptyLot, [&](TF_SolicitacaoCompraLoteDetalhe &detail) {
        // Types a code into a field and tabs out, so each field's exit lookup runs before the next
        // field is touched.
        const auto type = [](kovar::ui::DbEdit *field, const QString &text) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Tab);
        };
        type(detail.dbedtAlmoxarifado(), QString::number(OtherWarehouse));
        type(detail.dbedtSolicitante(), QString::number(LotFixture::Employee));
        type(detail.dbedtOrdemSErvico(), QString::number(OpenOrder));
        warehouse = detail.lblDescAlmoxarifado()->text();
        requester = detail.cxdblblNome_solicitante()->text();
        order = detail.lot()->fieldValue("SEQUENCIAL_ORDEM_SERVICO");
        detail.B_Grava()->click();
    });
    QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->shown().value(0).text));
    QCOMPARE(warehouse, QStringLiteral("ALMOX SEGUNDO"));
    QCOMPARE(requester, QStringLiteral("FUNCIONARIO FIXTURE"));
    QCOMPARE(order.toInt(), OpenOrder);
    // Both typed codes are stored as "9102|91001"; the requester is only checked on screen.
    QCOMPARE(admin(QStringLiteral("select concat_ws('|', codigo_almoxarifado, sequencial_ordem_servico) from"
                                  " kovar_mat.solicitacao_lote where id_solicitacao_lote = %1").arg(LotFixture::EmptyLot)),
             QStringLiteral("%1|%2").arg(OtherWarehouse).arg(OpenOrder));
}

void tst_SolicitacaoCompraLoteDetalhe::searchListsTheLotsCompany()
{
    registerRealDetail();
    auto browser = openBrowser();
    QStringList listed;
    QString description;
    bool searched = false;
    changeLot(*browser, LotFixture::EmptyLot, [&](TF_SolicitacaoCompraLoteDetalhe &detail) {
        // A nested script for the search dialog that F3 opens. It runs inside the detail dialog's
        // steps.
        ModalScript pick([&](QDialog *window) {
            auto *search = qobject_cast<kovar::framework::TF_PesquisaGlobal5 *>(window);
            QVERIFY(search);
            kovar::db::Query &rows = search->Query();
            // Collects the first column of every row the search lists, as text.
            for (rows.first(); !rows.eof(); rows.next())
                listed << rows.field(0)->asString();
            // Picks warehouse 9102 by the "Código" column, then OK copies it into the edit, which
            // is why the name label shows "ALMOX SEGUNDO" afterwards.
            QVERIFY(rows.locate(QStringLiteral("Código"), OtherWarehouse));
            search->B_OK()->click();
        });
        detail.dbedtAlmoxarifado()->setFocus();
        QTest::keyClick(detail.dbedtAlmoxarifado(), Qt::Key_F3);
        searched = pick.ran() && !pick.timedOut();
        description = detail.lblDescAlmoxarifado()->text();
    });
    QVERIFY(searched);
    // Sorted because only the set of codes listed matters, not their order.
    listed.sort();
    // Only the warehouses of the lot's company, though another company's is there too.
    QCOMPARE(listed, QStringList({"9101", "9102"}));
    QCOMPARE(description, QStringLiteral("ALMOX SEGUNDO"));
}

void tst_SolicitacaoCompraLoteDetalhe::closedLot()
{
    registerRealDetail();
    registerFakeEditor();
    // Sets both closing columns; either one alone would also count as closed (see closingState).
    adminExec(QStringLiteral("update kovar_mat.solicitacao_lote set usuario_fechamento = 'joao',"
                             " data_fechamento = '2001-03-20 17:00' where id_solicitacao_lote = %1").arg(LotFixture::BigLot));
    auto browser = openBrowser();
    QMap<QString, bool> enabledState;
    QString caption, situacao;
    changeLot(*browser, LotFixture::BigLot, [&](TF_SolicitacaoCompraLoteDetalhe &detail) {
        caption = detail.btnFecharReabrir()->text();
        situacao = detail.findChild<QLabel *>("txtSituacaoFechamento")->text();
        // Collects only direct children of the header panel that have a name and are not labels or
        // text displays, so every input control is included.
        for (QWidget *w : detail.pnlCabecalho()->findChildren<QWidget *>()) {
            if (!w->objectName().isEmpty() && !w->objectName().startsWith("lbl") && !w->objectName().startsWith("txt")
                && !w->objectName().startsWith("cxdblbl") && w->parentWidget() == detail.pnlCabecalho())
                enabledState[w->objectName()] = w->isEnabled();
        }
        // The three request buttons are outside the header panel, so they are read by name.
        for (const char *name : {"btnAdicionarSolicitacao", "btnModificaSolicitacao", "btnExcluiSolicitacao"})
            enabledState[name] = detail.findChild<QWidget *>(name)->isEnabled();
        // The grid menu's entries are actions, so they are read through menuItem.
        for (const char *name : {"Adiciona1", "Modifica1", "Exclui1"})
            enabledState[name] = detail.menuItem(name)->isEnabled();
    });
    QCOMPARE(caption, QStringLiteral("&Reabrir"));
    QCOMPARE(situacao, QStringLiteral("FECHADA"));
    // Every header input and every add or delete command must be off. Modifica1 is left out
    // because it stays on.
    for (const char *name : {"edtData", "edtDescricao", "rdgTipoSolicitacao", "dbedtAlmoxarifado", "btnPesqAlmoxarifado",
                             "dbedtSolicitante", "btnPesquisaSolicitante", "dbedtOrdemSErvico", "btnPesquisaOrdemServico",
                             "dbchkPrioridadeCompra", "dbmmUsoInterno", "btnAdicionarSolicitacao",
                             "btnModificaSolicitacao", "btnExcluiSolicitacao", "Adiciona1", "Exclui1"}) {
        // Checking contains first makes a renamed or missing control fail by name instead of
        // passing as "disabled".
        QVERIFY2(enabledState.contains(name), name);
        QVERIFY2(!enabledState.value(name), name);
    }
    // Its requests can still be looked at (closedLotRequestsOpenInViewMode).
    QVERIFY(enabledState.value("Modifica1"));
    // The screen released its editor when the dialog closed.
    QCOMPARE(m_editor.alive, 0);
}

void tst_SolicitacaoCompraLoteDetalhe::closedLotRequestsOpenInViewMode_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("opens");
    QTest::newRow("double click") << "double click" << true;
    QTest::newRow("menu entry Modifica1") << "Modifica1" << true;
    QTest::newRow("Enter in the grid") << "Enter" << true;
    QTest::newRow("Ins in the grid does not add") << "Ins" << false;
    QTest::newRow("Ctrl+Del in the grid does not delete") << "Ctrl+Del" << false;
    QTest::newRow("menu entry Adiciona1 is off") << "Adiciona1" << false;
    QTest::newRow("menu entry Exclui1 is off") << "Exclui1" << false;
}

// The requests of a closed lot open in the editor in view mode, from the grid's double click and
// its menu's change entry (also Enter); adding and deleting stay off. The lot is not saved for it.
void tst_SolicitacaoCompraLoteDetalhe::closedLotRequestsOpenInViewMode()
{
    QFETCH(QString, how);
    QFETCH(bool, opens);
    registerRealDetail();
    registerFakeEditor();
    adminExec(QStringLiteral("update kovar_mat.solicitacao_lote set usuario_fechamento = 'joao',"
                             " data_fechamento = '2001-03-20 17:00' where id_solicitacao_lote = %1").arg(LotFixture::BigLot));
    auto browser = openBrowser();
    kovar::db::DataSetState lotState = kovar::db::DataSetState::Inactive;
    changeLot(*browser, LotFixture::BigLot, [&](TF_SolicitacaoCompraLoteDetalhe &d) {
        kovar::db::Query &requests = *d.Q_SolicitacaoCompra();
        // 3001 is the request whose number the editor must receive.
        QVERIFY(requests.locate("NUMERO_SOLICITACAO", 3001));
        kovar::ui::Grid *grid = d.cxGridSolicitacao();
        grid->setFocus();
        if (how == QLatin1String("double click")) {
            int row = 0;
            // Searches the grid's model for the row of 3001, because the grid's row order is not
            // assumed to match the query's.
            while (row < grid->model()->rowCount()
                   && grid->dataSetModel()->value(row, QStringLiteral("NUMERO_SOLICITACAO")).toInt() != 3001)
                ++row;
            // Column 1 is used for the click; an invalid index means 3001 is not in the grid.
            const QModelIndex cell = grid->model()->index(row, 1);
            QVERIFY(cell.isValid());
            grid->scrollTo(cell);
            // A double click as the system delivers it: press, release, then the double click.
            const QPoint at = grid->visualRect(cell).center();
            // The press and release before the double click copy the sequence real input delivers,
            // so handlers that react to the first click also run.
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        } else if (how == QLatin1String("Enter")) {
            QTest::keyClick(grid, Qt::Key_Return);
        } else if (how == QLatin1String("Ins")) {
            QTest::keyClick(grid, Qt::Key_Insert);
        } else if (how == QLatin1String("Ctrl+Del")) {
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        } else {
            d.menuItem(how)->trigger();
        }
        lotState = d.lot()->state();
    });
    if (opens) {
        // Origin, then view mode, then the change call on 3001: the request was opened read-only.
        QCOMPARE(m_editor.log, QStringList({"vOrigem L", "tmVisualizacao", "AlteraRegistro 3001"}));
        // In an editor of its own: the screen's editor keeps its mode should the lot be reopened.
        QCOMPARE(m_editor.created, 2);
    } else {
        QCOMPARE(m_editor.log, QStringList());
        // Only the screen's own editor was built, and it received no calls at all.
        QCOMPARE(m_editor.created, 1);
    }
    QVERIFY(m_messages->shown().isEmpty());
    // Opening a request must not put the lot into insert for saving.
    QVERIFY(lotState != kovar::db::DataSetState::Insert);
    QCOMPARE(m_editor.alive, 0);
    // The lot is still closed in the database, so nothing saved or reopened it.
    QCOMPARE(admin(QStringLiteral("select usuario_fechamento from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1")
                       .arg(LotFixture::BigLot)),
             QStringLiteral("joao"));
}

void tst_SolicitacaoCompraLoteDetalhe::viewerMode()
{
    registerRealDetail();
    registerFakeEditor();
    auto browser = openBrowser();
    // Set before the lot is opened, so the detail screen starts up in view mode.
    detailOf(*browser)->setModoOperacao(tModoOperacao::tmVisualizacao);
    // Each flag starts at the opposite of its expected value, so a flag left unset by the steps
    // fails the check.
    bool novo = true, grava = true, fechar = true, adiciona = true, modifica = false, exitHandler = true, header = true;
    kovar::db::DataSetState state = kovar::db::DataSetState::Edit;
    changeLot(*browser, LotFixture::BigLot, [&](TF_SolicitacaoCompraLoteDetalhe &detail) {
        novo = detail.B_Novo()->isEnabled() || detail.menuItem("Novo1")->isEnabled();
        grava = detail.B_Grava()->isEnabled() || detail.menuItem("Grava1")->isEnabled();
        fechar = detail.btnFecharReabrir()->isEnabled();
        adiciona = detail.btnAdicionarSolicitacao()->isEnabled();
        modifica = detail.btnModificaSolicitacao()->isEnabled();
        exitHandler = detail.dbedtAlmoxarifado()->hasExitHandler();
        header = detail.edtDescricao()->isEnabled();
        state = detail.lot()->state();
        // The request editor is asked to show the request read-only too.
        detail.btnModificaSolicitacao()->click();
        // Insert (the menu of "Novo") does nothing.
        detail.menuItem("Novo1")->trigger();
    });
    QVERIFY(!novo && !grava && !fechar && !adiciona && modifica && !exitHandler && !header);
    // A viewer never moves the lot out of Browse.
    QCOMPARE(state, kovar::db::DataSetState::Browse);
    QVERIFY(m_editor.log.contains(QStringLiteral("tmVisualizacao")));
    // Neither did the browser's own table leave Browse.
    QCOMPARE(browser->MainTable()->state(), kovar::db::DataSetState::Browse);
}

void tst_SolicitacaoCompraLoteDetalhe::gridColours_data()
{
    QTest::addColumn<QString>("aprovado");
    QTest::addColumn<QString>("processo");
    QTest::addColumn<int>("ordem");
    QTest::addColumn<bool>("baixa");
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<QColor>("colour");
    // Expected colours come from SituationColours, so the rows compare situations and not colour
    // values.
    const QColor purple = SituationColours::purple(), green = SituationColours::green(), red = SituationColours::red(),
                 blue = SituationColours::blue(), black = SituationColours::black(), gray = SituationColours::gray();
    // P is awaiting approval and is purple even when a process number is set.
    QTest::newRow("awaiting approval") << "P" << "null" << 0 << false << 1 << purple;
    QTest::newRow("awaiting approval already in a process: awaiting wins") << "P" << "7" << 0 << false << 1 << purple;
    QTest::newRow("approved, no process") << "S" << "null" << 0 << false << 1 << green;
    // A process number of 0 is treated like no process, so the row is still green.
    QTest::newRow("approved, process 0") << "S" << "0" << 0 << false << 1 << green;
    QTest::newRow("rejected") << "N" << "null" << 0 << false << 1 << red;
    QTest::newRow("in purchasing") << "S" << "7" << 0 << false << 1 << blue;
    // A non-zero order number on an approved request in a process makes the row black.
    QTest::newRow("bought") << "S" << "7" << 55 << false << 1 << black;
    // (The browser lists a lot whose first request is written off only as incomplete.)
    QTest::newRow("written off, switch on") << "" << "null" << 0 << true << 1 << gray;
    // With the switch off, a write-off date is ignored and the colour follows the approval, green
    // here.
    QTest::newRow("written off, switch off: by approval") << "S" << "null" << 0 << true << 0 << green;
    QTest::newRow("incomplete: purple") << "" << "null" << 0 << false << 1 << purple;
    QTest::newRow("incomplete in a process: purple") << "" << "7" << 0 << false << 1 << purple;
}

void tst_SolicitacaoCompraLoteDetalhe::gridColours()
{
    QFETCH(QString, aprovado);
    QFETCH(QString, processo);
    QFETCH(int, ordem);
    QFETCH(bool, baixa);
    QFETCH(int, utilizaBaixa);
    QFETCH(QColor, colour);
    // One request, number 9100, in TestLot. An empty aprovado is inserted as SQL null, and
    // processo is inserted raw, so "null" stays null. arg with two strings fills %2 and %3 in one
    // call. For example, "S" and "7" give 'S', 7, then ordem fills %4 and the write-off date or
    // null fills %5.
    createTestLot(QStringLiteral(
        "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, id_solicitacao_lote,"
        " codigo_empresa, data, codigo_material, quantidade, tipo, origem, codigo_funcionario, codigo_almoxarifado,"
        " aprovado, numero_processo, ordem_compra, data_baixa) values (2001, 9100, %1, 91, '2001-03-15', 910001, 1, 1,"
        " 'L', 910001, 9101, %2, %3, %4, %5)")
                      .arg(TestLot)
                      .arg(aprovado.isEmpty() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(aprovado), processo)
                      .arg(ordem)
                      .arg(baixa ? QStringLiteral("'2001-03-20'") : QStringLiteral("null")));
    // Runs after init's reset, so this row's switch value is the one in force while the screen is
    // open.
    adminExec(QStringLiteral("update kovar.config_kovar set utiliza_baixa_solicit_compra = %1").arg(utilizaBaixa));
    registerRealDetail();
    auto browser = openBrowser();
    QColor drawn;
    bool legend = false;
    changeLot(*browser, TestLot, [&](TF_SolicitacaoCompraLoteDetalhe &detail) {
        // Returns the colour the grid would draw for row 0, the lot's only request.
        drawn = detail.cxGridSolicitacaoDBTableView1CustomDrawCell(0);
        // isVisibleTo measures against the detail itself, so the result does not depend on whether
        // the dialog is still showing.
        legend = detail.lblBaixadas()->isVisibleTo(&detail);
    });
    QCOMPARE(drawn.name(), colour.name());
    // The write-off legend is shown exactly when the switch is 1.
    QCOMPARE(legend, utilizaBaixa == 1);
}

// The request query's handlers: a new request takes the lot's values, and a request the save
// rules refuse is not posted: the editor shows the refusal and the request keeps what was typed.
void tst_SolicitacaoCompraLoteDetalhe::refusedRequestStaysInEdit()
{
    createTestLot();
    registerRealDetail();
    registerFakeEditor();
    auto browser = openBrowser();
    bool aborted = false;
    kovar::db::DataSetState stateAfterPost = kovar::db::DataSetState::Inactive;
    QVariantMap values;
    // Runs inside the screen's NovoRegistro call, while the lot's request query is in use.
    m_editor.onNew = [&](kovar::db::Query &request) {
        // insert triggers the query's new-record handler, which copies the lot's company, id,
        // origin and requester into the new request.
        request.insert();
        for (const char *column : {"CODIGO_EMPRESA", "ID_SOLICITACAO_LOTE", "ORIGEM", "CODIGO_FUNCIONARIO", "FORMA"})
            values[column] = request.fieldValue(column);
        request.setFieldValue("CODIGO_MATERIAL", 999999); // no such material
        request.setFieldValue("QUANTIDADE", 4);
        try {
            // A refused post throws kovar::ui::Abort instead of storing the request.
            request.post();
        } catch (const kovar::ui::Abort &) {
            aborted = true;
        }
        stateAfterPost = request.state();
        values["QUANTIDADE"] = request.fieldValue("QUANTIDADE");
        values["CODIGO_MATERIAL"] = request.fieldValue("CODIGO_MATERIAL");
        // Cancels the pending insert so the dialog can close with nothing left open.
        request.cancel();
    };
    changeLot(*browser, TestLot, [](TF_SolicitacaoCompraLoteDetalhe &d) { d.btnAdicionarSolicitacao()->click(); });

    QCOMPARE(values.value("CODIGO_EMPRESA").toInt(), LotFixture::Company);
    QCOMPARE(values.value("ID_SOLICITACAO_LOTE").toInt(), TestLot);
    QCOMPARE(values.value("ORIGEM").toString(), QStringLiteral("L"));
    QCOMPARE(values.value("CODIGO_FUNCIONARIO").toInt(), LotFixture::Employee);
    QCOMPARE(values.value("FORMA").toInt(), 1);
    QVERIFY(aborted);
    QCOMPARE(stateAfterPost, kovar::db::DataSetState::Insert);
    QCOMPARE(values.value("QUANTIDADE").toInt(), 4);
    QCOMPARE(values.value("CODIGO_MATERIAL").toInt(), 999999);
    QCOMPARE(m_editor.state.presented.size(), 1);
    QCOMPARE(m_editor.state.presented.first().message, QStringLiteral("Material inexistente ou não permitido!"));
    // The refusal sends the focus to the warehouse field of the editor.
    QCOMPARE(m_editor.state.presented.first().focus, RequestEditorField::Warehouse);
    QCOMPARE(admin(QStringLiteral("select count(*) from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1")
                       .arg(TestLot)),
             QStringLiteral("0"));
}

void tst_SolicitacaoCompraLoteDetalhe::requestButtons()
{
    registerRealDetail();
    registerFakeEditor();
    auto browser = openBrowser();
    TF_SolicitacaoCompraLoteDetalhe *detail = detailOf(*browser);
    QString lotStoredWhenAdding;
    // Reads the stored description while the request is being added. The lot was therefore written
    // before the editor ran.
    m_editor.onNew = [&](kovar::db::Query &) {
        lotStoredWhenAdding = admin(QStringLiteral("select descricao from kovar_mat.solicitacao_lote where"
                                                   " id_solicitacao_lote = %1")
                                        .arg(detail->lot()->fieldValue("ID_SOLICITACAO_LOTE").toLongLong()));
    };
    int aliveWhileShown = 0;
    kovar::db::DataSetState stateAfterAdd = kovar::db::DataSetState::Inactive;
    // Runs on a brand-new lot; the add button must already be enabled once a description is typed.
    ModalScript script([&](QDialog *window) {
        aliveWhileShown = m_editor.alive;
        detail->edtDescricao()->setFocus();
        QTest::keyClicks(detail->edtDescricao(), QStringLiteral("tst com solicitacao"));
        QVERIFY(detail->btnAdicionarSolicitacao()->isEnabled());
        detail->btnAdicionarSolicitacao()->click();
        // After adding, the lot is back in Edit and no longer in Insert.
        stateAfterAdd = detail->lot()->state();
        window->reject();
    });
    browser->B_Novo()->click();
    QVERIFY(!script.timedOut());
    // One editor was alive while the dialog showed, and none remain after it closed.
    QCOMPARE(aliveWhileShown, 1);
    QCOMPARE(m_editor.alive, 0);
    QCOMPARE(lotStoredWhenAdding, QStringLiteral("TST COM SOLICITACAO"));
    QCOMPARE(stateAfterAdd, kovar::db::DataSetState::Edit);
    // Adding a request logs no mode entry, only the origin and the new-record call.
    QCOMPARE(m_editor.log, QStringList({"vOrigem L", "NovoRegistro Q_SolicitacaoCompra"}));

    // Change and delete act on the request of the grid's current row, by the buttons and the
    // grid's keys.
    m_editor.log.clear();
    // BigLot has more than two requests, so acting on the wrong row would show up in the numbers.
    changeLot(*browser, LotFixture::BigLot, [&](TF_SolicitacaoCompraLoteDetalhe &d) {
        kovar::db::Query &requests = *d.Q_SolicitacaoCompra();
        QVERIFY(requests.recordCount() > 2);
        QVERIFY(requests.locate("NUMERO_SOLICITACAO", 3001));
        d.btnModificaSolicitacao()->click();
        QCOMPARE(requests.fieldValue("NUMERO_SOLICITACAO").toInt(), 3001);
        d.cxGridSolicitacao()->setFocus();
        // Ctrl+Del in the grid deletes the current request, still 3001, and Insert adds a new one.
        QTest::keyClick(d.cxGridSolicitacao(), Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(d.cxGridSolicitacao(), Qt::Key_Insert);
    });
    // Change logs origin, mode and number; delete logs only the number; insert logs origin and the
    // new-record call.
    QCOMPARE(m_editor.log, QStringList({"vOrigem L", "tmInsertUpdate", "AlteraRegistro 3001", "ExcluiRegistro 3001",
                                        "vOrigem L", "NovoRegistro Q_SolicitacaoCompra"}));
}

void tst_SolicitacaoCompraLoteDetalhe::requestButtonsWithoutEditor()
{
    registerRealDetail();
    auto browser = openBrowser();
    QStringList enabledNames;
    // With no editor factory registered, every request button must be off while the header stays
    // editable.
    changeLot(*browser, LotFixture::BigLot, [&](TF_SolicitacaoCompraLoteDetalhe &detail) {
        for (const char *name : {"btnAdicionarSolicitacao", "btnModificaSolicitacao", "btnExcluiSolicitacao"}) {
            if (detail.findChild<QWidget *>(name)->isEnabled())
                enabledNames << name;
        }
        // The screen built no request editor.
        QVERIFY(!detail.F_Detalhe_Solicitacao_Compra_Usuario());
        QVERIFY(detail.edtDescricao()->isEnabled());
    });
    QVERIFY2(enabledNames.isEmpty(), qPrintable(enabledNames.join(',')));
}

void tst_SolicitacaoCompraLoteDetalhe::deleteWithoutRequestsWarns()
{
    registerRealDetail();
    registerFakeEditor();
    auto browser = openBrowser();
    changeLot(*browser, LotFixture::EmptyLot, [&](TF_SolicitacaoCompraLoteDetalhe &detail) {
        // EmptyLot has no requests, so delete only warns and never reaches the editor.
        detail.btnExcluiSolicitacao()->click();
    });
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().text, TF_SolicitacaoCompraLoteDetalhe::semSolicitacoesMessage());
    QCOMPARE(m_messages->shown().first().kind, kovar::ui::MessageKind::Warning);
    QVERIFY(m_editor.log.isEmpty());
}

void tst_SolicitacaoCompraLoteDetalhe::spanishCaptions()
{
    registerRealDetail();
    auto browser = openBrowser();
    // Switched to Spanish before the lot opens, so the detail screen is built with Spanish
    // captions.
    m_session->dataModule().siLangDispatcher_Main().setActiveLanguage(kovar::ui::LanguageDispatcher::Spanish);
    QMap<QString, QString> captions;
    changeLot(*browser, LotFixture::BigLot, [&](TF_SolicitacaoCompraLoteDetalhe &detail) {
        captions["B_Novo"] = detail.B_Novo()->text();
        captions["B_Sair"] = detail.B_Sair()->text();
        captions["Adiciona1"] = detail.menuItem("Adiciona1")->text();
        captions["Exclui1"] = detail.menuItem("Exclui1")->text();
        captions["B_Grava"] = detail.B_Grava()->text();
        captions["btnFecharReabrir"] = detail.btnFecharReabrir()->text();
        captions["title"] = detail.windowTitle();
    });
    // Switched back before any check, because a failed QCOMPARE returns from the test at once.
    m_session->dataModule().siLangDispatcher_Main().setActiveLanguage(kovar::ui::LanguageDispatcher::Portuguese);
    QCOMPARE(captions["B_Novo"], QStringLiteral("&Nuevo"));
    QCOMPARE(captions["B_Sair"], QStringLiteral("&Salir"));
    QCOMPARE(captions["Adiciona1"], QStringLiteral("&Añade"));
    QCOMPARE(captions["Exclui1"], QStringLiteral("&Borra"));
    // Captions without a Spanish text keep their Portuguese one.
    QCOMPARE(captions["B_Grava"], QStringLiteral("&Grava"));
    // "&Fechar" is the open-lot caption, kept in Portuguese like Grava.
    QCOMPARE(captions["btnFecharReabrir"], QStringLiteral("&Fechar"));
    // The title keeps its trailing space.
    QCOMPARE(captions["title"], QStringLiteral("Detalhe Solicitação de Compra "));
}

void tst_SolicitacaoCompraLoteDetalhe::browserCommandsFollowTheRow()
{
    // Only the lot screen: a lot row can be changed and deleted, a loose request cannot.
    registerRealDetail();
    // Only the detail factory is registered; these checks need no editor.
    auto browser = openBrowser();
    browser->edtDataInicial()->setDate(QDate(2001, 3, 1));
    browser->edtDataFinal()->setDate(QDate(2001, 3, 31));
    browser->B_Localiza()->click();
    // The browser's current row drives which commands are enabled.
    kovar::db::Query &q = *browser->MainTable();
    QVERIFY(browser->B_Novo()->isEnabled());
    QVERIFY(q.locate("NUMERO_SOLICITACAO", LotFixture::BigLot));
    QVERIFY(browser->B_Altera()->isEnabled() && browser->B_Exclui()->isEnabled());
    QVERIFY(browser->menuItem("Altera1")->isEnabled());
    // Row 1000 is a request that belongs to no lot, so changing and deleting it are both off.
    QVERIFY(q.locate("NUMERO_SOLICITACAO", 1000));
    QVERIFY(!browser->B_Altera()->isEnabled() && !browser->B_Exclui()->isEnabled());
    QVERIFY(!browser->menuItem("Altera1")->isEnabled());
    // A lot with no requests can still be changed.
    QVERIFY(q.locate("NUMERO_SOLICITACAO", LotFixture::EmptyLot));
    QVERIFY(browser->B_Altera()->isEnabled());
}

// Creates the QApplication and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_SolicitacaoCompraLoteDetalhe)
#include "tst_solicitacaocompralotedetalhe.moc"
