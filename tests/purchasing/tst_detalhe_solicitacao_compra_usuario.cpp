/*
 * Qt Test cases for the purchase request detail editor. Each case stores fixture requests, then
 * opens the editor on them through alter, insertNew, alterInLot or insertInLot. The case drives
 * the editor's controls from a ModalScript callback whose scope guard closes the editor after
 * cancelling any pending edit. Results are read from the controls, from the MessageRecorder's
 * captured messages and answers, and from queries on the stored rows. init builds a fresh fixture,
 * session and recorder for every case. cleanup drops the desktop hooks and the fixture's data
 * before freeing all three.
 */
#include "appsession.h"
#include "editorfixture.h"

#include <purchasing/requestrules/requestlotvalues.h>
#include <purchasing/requestrules/requestsaverules.h>
#include <purchasing/requests/stockfigures.h>
#include <purchasing/requests/tf_detalhe_solicitacao_compra_usuario.h>

#include <framework/search/searchdialogs.h>
#include <framework/search/tf_pesquisaglobal5.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/dbdateedit.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/dbmemo.h>
#include <platform/ui/dbradiogroup.h>
#include <platform/ui/abort.h>
#include <platform/ui/desktopservices.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/grid.h>
#include <platform/ui/messagerecorder.h>
#include <tests/framework/modalscript.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kovar::purchasing;
using namespace kovar::purchasing::test;
using kovar::framework::test::ModalScript;
using Editor = TF_Detalhe_Solicitacao_Compra_Usuario;

// Each private slot is one test function; a slot named x_data supplies the rows that x runs once
// each.
class tst_Detalhe_Solicitacao_Compra_Usuario : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row, so no row sees another's
    // session, recorder or stored requests.
    void init();
    void cleanup();

    void components();
    void accountingLayout_data();
    void accountingLayout();
    void typeSwitchForcedBack_data();
    void typeSwitchForcedBack();
    void leadTime_data();
    void leadTime();
    void stockPanel_data();
    void stockPanel();
    void refusalKeepsValueAndPostsNothing();
    void accountRulesOnTheScreen();
    void attachmentRoundTrip();
    void viewModeIsInert();
    void approvedRequestIsReadOnly();
    void inPurchasingKeepsMaterialAndQuantity();
    void lotRequestTakesItsHeaderFromTheLot();
    void materialSearchBindsTheTypedWarehouse();
    void attachmentGridKeys_data();
    void attachmentGridKeys();
    void attachmentDescriptionStoredOnMovingOn_data();
    void attachmentDescriptionStoredOnMovingOn();
    void brandStoredAsTyped();
    void approvalOfTheRefusedSaveLeavesCostObjectOpen();
    void unchangedLotRequestClosesWithoutQuestion_data();
    void unchangedLotRequestClosesWithoutQuestion();
    void lotRequestStoresTheLotsServiceOrder_data();
    void lotRequestStoresTheLotsServiceOrder();

private:
    // Opens the editor on stored fixture request `id` and runs `steps` while it shows; the
    // editor is closed afterwards discarding what is left.
    void alter(int id, const std::function<void(Editor &)> &steps, tModoOperacao modo = tModoOperacao::tmInsertUpdate,
               const QString &origem = QStringLiteral("P"));
    // The same on a new row of the loose-request query (nothing stored).
    void insertNew(const std::function<void(Editor &)> &steps);
    // Stores `request` (of a lot) and opens it as the lot detail screen does: in its request
    // query, whose posts run the save rules of a request of a lot against the editor.
    void alterInLot(const EditorFixture::Request &request, const std::function<void(Editor &)> &steps);
    // The same on a new request of the lot of `request` (stored without the request itself), with
    // the lot screen's defaults of a new request.
    void insertInLot(const EditorFixture::Request &request, const std::function<void(Editor &)> &steps);
    // The lot of `request` as the lot screen holds it.
    static RequestLotValues lotOf(const EditorFixture::Request &request);
    // Runs `steps` in an editor showing `q` (a request query of a lot) through `open`, with the
    // save rules of a request of `lot` on the query's posts.
    void inLot(kovar::db::Query &q, const RequestLotValues &lot, const std::function<void(Editor &)> &open,
               const std::function<void(Editor &)> &steps);
    void closeDiscarding(Editor &editor);
    template <typename T>
    static T *child(Editor &editor, const char *name)
    {
        // A missing control stops the whole run with qFatal rather than failing one case, because
        // every caller dereferences the result at once.
        T *found = editor.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // These are created in init in this order and freed in reverse in cleanup, the fixture last,
    // after it has removed its rows.
    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<kovar::ui::MessageRecorder> m_messages;
};

void tst_Detalhe_Solicitacao_Compra_Usuario::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    m_session = std::make_unique<AppSession>(EditorFixture::Company);
    m_messages = std::make_unique<kovar::ui::MessageRecorder>();
}

void tst_Detalhe_Solicitacao_Compra_Usuario::cleanup()
{
    // The attachment cases install hooks that capture their own locals by reference; resetting the
    // hooks keeps later cases from calling into captures that no longer exist.
    kovar::ui::DesktopServices::setFileDialogHook(nullptr);
    kovar::ui::DesktopServices::setOpenUrlHook(nullptr);
    // The fixture's stored rows go first, while the session and the fixture are still alive.
    m_fixture->clean();
    m_messages.reset();
    m_session.reset();
    m_fixture.reset();
}

// Only a main query in Edit or Insert is cancelled, and a null MainTable is skipped, so the close
// is never handed an unposted record.
void tst_Detalhe_Solicitacao_Compra_Usuario::closeDiscarding(Editor &editor)
{
    if (editor.MainTable && (editor.MainTable->state() == kovar::db::DataSetState::Edit
                             || editor.MainTable->state() == kovar::db::DataSetState::Insert))
        editor.MainTable->cancel();
    editor.close();
}

void tst_Detalhe_Solicitacao_Compra_Usuario::alter(int id, const std::function<void(Editor &)> &steps, tModoOperacao modo,
                                                   const QString &origem)
{
    // The query is a reference held by the fixture, so it outlives the editor declared below.
    kovar::db::Query &q = m_fixture->openLoose(id);
    Editor editor;
    // Origin and mode are set before AlteraRegistro opens the editor, so they already apply while
    // it shows; callers pass "L" or tmVisualizacao to test those screens.
    editor.setOrigem(origem);
    editor.setModoOperacao(modo);
    // A QVERIFY or QCOMPARE that fails inside the callback only returns from the lambda. done then
    // stays false, and the check after the editor closes turns that into a failure of this case.
    bool done = false;
    ModalScript script([&](QDialog *) {
        // A failed comparison leaves the steps early; the editor closes all the same.
        const auto closeAfter = qScopeGuard([&] { closeDiscarding(editor); });
        steps(editor);
        done = true;
    });
    // The steps run from the script's callback while the editor shows; the checks below read the
    // script and done only after this call has returned.
    editor.AlteraRegistro(q);
    // A timed-out script and an unset done are checked separately, which tells a callback that
    // never finished in time apart from steps that stopped at a failed check.
    QVERIFY(!script.timedOut());
    QVERIFY(done);
}

void tst_Detalhe_Solicitacao_Compra_Usuario::insertNew(const std::function<void(Editor &)> &steps)
{
    // Unlike alter, origin and mode keep the editor's defaults, which components checks to be "P"
    // and insert/update.
    kovar::db::Query &q = m_fixture->openLoose(-1);
    Editor editor;
    bool done = false;
    ModalScript script([&](QDialog *) {
        // A failed comparison leaves the steps early; the editor closes all the same.
        const auto closeAfter = qScopeGuard([&] { closeDiscarding(editor); });
        steps(editor);
        done = true;
    });
    editor.NovoRegistro(q);
    QVERIFY(!script.timedOut());
    QVERIFY(done);
}

RequestLotValues tst_Detalhe_Solicitacao_Compra_Usuario::lotOf(const EditorFixture::Request &r)
{
    // Builds the lot header from the request's own lot, date and type, plus the fixture's company,
    // warehouse and employee, origin "L" and priority 0. r.data is read as an ISO date at
    // midnight, so "2002-03-01" becomes 2002-03-01 00:00.
    RequestLotValues lot;
    lot.idSolicitacaoLote = r.lote;
    lot.codigoEmpresa = EditorFixture::Company;
    lot.dataSolicitacao = QDateTime(QDate::fromString(r.data, Qt::ISODate), QTime(0, 0));
    lot.codigoAlmoxarifado = EditorFixture::Warehouse;
    lot.codigoFuncionario = EditorFixture::Employee;
    lot.origem = QStringLiteral("L");
    lot.prioridade = 0;
    lot.tipo = r.tipo;
    // A zero order leaves sequencialOrdemServico unset; lotRequestStoresTheLotsServiceOrder relies
    // on this for a lot without an order.
    if (r.ordemServico)
        lot.sequencialOrdemServico = r.ordemServico;
    return lot;
}

void tst_Detalhe_Solicitacao_Compra_Usuario::inLot(kovar::db::Query &q, const RequestLotValues &lot,
                                                   const std::function<void(Editor &)> &open,
                                                   const std::function<void(Editor &)> &steps)
{
    // The editor and rules are declared before the handlers that capture them by reference. The
    // scope guard below, declared after them, is destroyed first, so the handlers are detached
    // from the query before either goes away.
    Editor editor;
    RequestSaveRules rules;
    // The lot screen's handlers: the defaults of a new request, and the before-post rules, which
    // read the editor that shows the request.
    q.events().afterInsert = [&](kovar::db::Query &request) { rules.applyDefaults(request, lot); };
    q.events().beforePost = [&](kovar::db::Query &request) {
        if (const std::optional<SaveRefusal> refusal = rules.check(request, lot, editor)) {
            editor.presentRefusal(*refusal);
            // Throwing Abort from beforePost stops the post. A refused save therefore stores
            // nothing and leaves the query in Edit, as
            // approvalOfTheRefusedSaveLeavesCostObjectOpen checks.
            throw kovar::ui::Abort();
        }
    };
    const auto detach = qScopeGuard([&] {
        q.events().afterInsert = nullptr;
        q.events().beforePost = nullptr;
    });
    // Origin "L" is set here for both lot paths; the mode stays at the editor's default.
    editor.setOrigem(QStringLiteral("L"));
    bool done = false;
    ModalScript script([&](QDialog *) {
        const auto closeAfter = qScopeGuard([&] { closeDiscarding(editor); });
        steps(editor);
        done = true;
    });
    // open is AlteraRegistro or NovoRegistro on the lot query, as chosen by alterInLot or
    // insertInLot.
    open(editor);
    QVERIFY(!script.timedOut());
    QVERIFY(done);
}

void tst_Detalhe_Solicitacao_Compra_Usuario::alterInLot(const EditorFixture::Request &r,
                                                        const std::function<void(Editor &)> &steps)
{
    // A zero lot fails the case before anything is stored, since lotOf and openLot both need the
    // lot.
    QVERIFY(r.lote != 0);
    const int id = m_fixture->insert(r);
    kovar::db::Query &q = m_fixture->openLot(r.lote);
    // locate moves the lot's query onto the row just stored, so AlteraRegistro opens that request
    // and not another of the lot.
    QVERIFY(q.locate(QStringLiteral("ID_SOLICITACAO_COMPRA"), id));
    inLot(q, lotOf(r), [&](Editor &editor) { editor.AlteraRegistro(q); }, steps);
}

void tst_Detalhe_Solicitacao_Compra_Usuario::insertInLot(const EditorFixture::Request &r,
                                                         const std::function<void(Editor &)> &steps)
{
    QVERIFY(r.lote != 0);
    // Only the copy's number is cleared. lotOf below still reads the lot, date, type and order
    // from r itself.
    EditorFixture::Request lotOnly = r;
    lotOnly.numero = 0;
    m_fixture->insert(lotOnly);
    kovar::db::Query &q = m_fixture->openLot(r.lote);
    inLot(q, lotOf(r), [&](Editor &editor) { editor.NovoRegistro(q); }, steps);
}

// Checks the editor's static make-up with no data loaded: object name, title, default origin and
// mode, control names, memo limits, tab captions and which edits accept digits only.
void tst_Detalhe_Solicitacao_Compra_Usuario::components()
{
    Editor editor;
    QCOMPARE(editor.objectName(), QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"));
    QCOMPARE(editor.windowTitle(), QStringLiteral("Detalhe Solicitação de Compra"));
    QCOMPARE(editor.origem(), QStringLiteral("P"));
    QCOMPARE(editor.modoOperacao(), tModoOperacao::tmInsertUpdate);
    // Every listed object must exist under exactly this name; QVERIFY2 reports the missing name.
    for (const char *name :
         {"ZuzoveDBRadioGroup1", "DBEdit1", "b_Empresa", "DBTxtEmpresa", "DBEdit8", "DBEdit7", "ZuzoveDBDateTimeEdit1",
          "DBEdit13", "B_Almoxarifado", "DBTxtAlmoxarifado", "DBEdit2", "SpeedButton6", "DBTxtMaterial", "DBText2",
          "DBText3", "DBEdit5", "DBEdit3", "DBTxtQuantidade", "ZuzoveDBDateTimeEdit2", "DBEdit11", "b_usuario",
          "DBTxtSolicitante", "edtOrdemServico", "btnOrdemServico", "txtOrdemServico", "DBCheckBox1", "DBMemo1", "DBMemo2",
          "GroupBox1", "DBEdit14", "SpeedButton5", "DBText1", "Label15", "DBEdit12", "SpeedButton4", "DBText4",
          "GrupoEstoque", "B_SolicitacoesPendentes", "stEstoqueInicial", "stEstoqueMinimo", "stEstoqueMaximo",
          "stConsumoAtual", "stConsumoAnterior", "stConsumoTrimestral", "stSolicitacoesPendentes", "stOrdensPendentes",
          "stPrecoUltimaCompra", "PageControl1", "TabSheet1", "Anexos", "cxGrid5", "cxGrid5DBTableView1",
          "B_AdicionaAnexo", "B_ExcluiAnexo", "B_VisualizaAnexo", "Q_Anexos", "DS_Anexos", "UPD_Anexos",
          "dsSolicitacaoCompra"})
        QVERIFY2(editor.findChild<QObject *>(QLatin1String(name)), name);
    QCOMPARE(child<kovar::ui::DbMemo>(editor, "DBMemo1")->maxLength(), 1024);
    QCOMPARE(child<kovar::ui::DbMemo>(editor, "DBMemo2")->maxLength(), 250);
    auto *pages = child<QTabWidget>(editor, "PageControl1");
    QCOMPARE(pages->tabText(0), QStringLiteral("Geral"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Anexos"));
    QCOMPARE(child<QToolButton>(editor, "B_VisualizaAnexo")->toolTip(), QStringLiteral("Visualizar Anexo"));
    for (const char *code : {"DBEdit1", "DBEdit13", "DBEdit2", "DBEdit11", "DBEdit14", "DBEdit12", "edtOrdemServico"})
        QVERIFY2(child<kovar::ui::DbEdit>(editor, code)->digitsOnly(), code);
    // The Modifica1 entry is dereferenced, so it must exist and be hidden.
    QVERIFY(!editor.menuItem(QStringLiteral("Modifica1"))->isVisible());
    QVERIFY(editor.menuItem(QStringLiteral("Visualiza1")));
}

void tst_Detalhe_Solicitacao_Compra_Usuario::accountingLayout_data()
{
    // plano is the plano_contas_unificado setting and tipo the request type. Only the unified
    // stock row hides GroupBox1. height is the expected form height with the group shown, 685 or
    // 660.
    QTest::addColumn<int>("plano");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("groupVisible");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("caption");
    QTest::newRow("unified, stock") << 1 << 1 << false << 685 << "Conta Contábil";
    QTest::newRow("unified, direct application") << 1 << 2 << true << 685 << "Conta Contábil";
    QTest::newRow("commitments, stock") << 0 << 1 << true << 660 << "Empenho";
}

void tst_Detalhe_Solicitacao_Compra_Usuario::accountingLayout()
{
    QFETCH(int, plano);
    QFETCH(int, tipo);
    QFETCH(bool, groupVisible);
    QFETCH(int, height);
    QFETCH(QString, caption);
    m_fixture->setConfig(QStringLiteral("plano_contas_unificado"), plano);
    EditorFixture::Request r;
    r.numero = 8810101;
    r.tipo = tipo;
    r.material = tipo == 2 ? EditorFixture::ServiceMaterial : EditorFixture::StockMaterial;
    alter(m_fixture->insert(r), [&](Editor &e) {
        auto *group = child<QGroupBox>(e, "GroupBox1");
        QCOMPARE(group->isVisible(), groupVisible);
        // With the group hidden the form shrinks by the group's height. For the unified stock row
        // that is 685 minus the group's height; QTRY_COMPARE waits for the resize to settle.
        QTRY_COMPARE(e.height(), groupVisible ? height : height - group->height());
        QCOMPARE(child<QLabel>(e, "Label15")->text(), caption);
        QCOMPARE(e.classificacaoConsumoVisible(), groupVisible);
        QCOMPARE(e.planoContasUnificado(), plano);
        // A stored request keeps its type and number and starts on the date.
        QVERIFY(!child<kovar::ui::DbRadioGroup>(e, "ZuzoveDBRadioGroup1")->isEnabled());
        QVERIFY(child<kovar::ui::DbEdit>(e, "DBEdit7")->isReadOnly());
        QCOMPARE(e.focusWidget(), child<QWidget>(e, "ZuzoveDBDateTimeEdit1"));
    });
}

void tst_Detalhe_Solicitacao_Compra_Usuario::typeSwitchForcedBack_data()
{
    // Each row gives a material on a direct-application request (TIPO 2) and whether switching it
    // to the first option is refused and reverted.
    QTest::addColumn<int>("material");
    QTest::addColumn<bool>("forced");
    QTest::newRow("direct-application material") << 1069 << true;
    QTest::newRow("service") << EditorFixture::ServiceMaterial << false;
}

void tst_Detalhe_Solicitacao_Compra_Usuario::typeSwitchForcedBack()
{
    QFETCH(int, material);
    QFETCH(bool, forced);
    insertNew([&](Editor &e) {
        kovar::db::Query &q = *e.MainTable;
        q.setFieldValue(QStringLiteral("CODIGO_EMPRESA"), 1);
        q.setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), EditorFixture::Warehouse);
        q.setFieldValue(QStringLiteral("TIPO"), 2);
        q.setFieldValue(QStringLiteral("CODIGO_MATERIAL"), material);
        auto *radio = child<kovar::ui::DbRadioGroup>(e, "ZuzoveDBRadioGroup1");
        QVERIFY(radio->isEnabled());
        m_messages->clear();
        // A permitted switch sets TIPO to 1. A refused one leaves TIPO at 2 and shows exactly the
        // warning checked below.
        radio->button(0)->click();
        QCOMPARE(q.fieldValue(QStringLiteral("TIPO")).toInt(), forced ? 2 : 1);
        // warned is false whenever nothing was shown, so the service row passes with an empty
        // recorder.
        const bool warned = !m_messages->shown().isEmpty()
            && m_messages->shown().first().text == QStringLiteral("Para o material informado, o tipo de Aplicação deve ser Direta.");
        QCOMPARE(warned, forced);
        if (forced)
            QCOMPARE(m_messages->shown().first().kind, kovar::ui::MessageKind::Warning);
        // On "Estoque" the service order is closed; on "Aplicação Direta" it is open.
        QCOMPARE(child<QWidget>(e, "edtOrdemServico")->isEnabled(), forced);
    });
}

void tst_Detalhe_Solicitacao_Compra_Usuario::leadTime_data()
{
    QTest::addColumn<int>("useLeadTime");
    QTest::newRow("lead time in use") << 1;
    QTest::newRow("lead time not in use") << 0;
}

void tst_Detalhe_Solicitacao_Compra_Usuario::leadTime()
{
    QFETCH(int, useLeadTime);
    m_fixture->setConfig(QStringLiteral("utiliza_lead_time"), useLeadTime);
    // The expected lead time is read from the material's own row, so the check holds whatever days
    // the fixture stores.
    const int days = m_fixture->scalar(QStringLiteral("select lead_time from kovar_mat.material where codigo_material = %1")
                                           .arg(EditorFixture::ServiceMaterial))
                         .toInt();
    insertNew([&](Editor &e) {
        kovar::db::Query &q = *e.MainTable;
        q.setFieldValue(QStringLiteral("CODIGO_EMPRESA"), 1);
        q.setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), EditorFixture::Warehouse);
        q.setFieldValue(QStringLiteral("TIPO"), 2);
        // The preset delivery date of 2002-04-01 is replaced in both rows. With lead time in use
        // it becomes 2002-03-10 plus lead_time days and the date edit locks. Without it the field
        // is cleared and the edit stays open.
        q.fieldByName(QStringLiteral("DATA"))->setAsDateTime(QDateTime(QDate(2002, 3, 10), QTime(0, 0)));
        q.fieldByName(QStringLiteral("PREVISAO_ENTREGA"))->setAsDateTime(QDateTime(QDate(2002, 4, 1), QTime(0, 0)));
        auto *material = child<kovar::ui::DbEdit>(e, "DBEdit2");
        // The edit's text and the field are both set, and the exit handler is called by hand,
        // because no real focus change happens here.
        material->setText(QString::number(EditorFixture::ServiceMaterial));
        q.setFieldValue(QStringLiteral("CODIGO_MATERIAL"), EditorFixture::ServiceMaterial);
        e.DBEdit2Exit(material);
        auto *delivery = child<kovar::ui::DbDateEdit>(e, "ZuzoveDBDateTimeEdit2");
        if (useLeadTime) {
            QCOMPARE(q.fieldByName(QStringLiteral("PREVISAO_ENTREGA"))->asDate(), QDate(2002, 3, 10).addDays(days));
            QVERIFY(!delivery->isEnabled());
        } else {
            QVERIFY(q.fieldByName(QStringLiteral("PREVISAO_ENTREGA"))->isNull());
            QVERIFY(delivery->isEnabled());
        }
        QCOMPARE(q.fieldValue(QStringLiteral("MATERIAL")).toString(), QStringLiteral("SERVIÇO DE USINAGEM EXTERNO"));
    });
}

void tst_Detalhe_Solicitacao_Compra_Usuario::stockPanel_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<bool>("otherPending");
    QTest::addColumn<int>("warehouse"); // the request's warehouse; 0: the fixture's, the material's own
    QTest::newRow("material with movements and another pending request") << int(EditorFixture::StockMaterial) << true << 0;
    QTest::newRow("material with movements, nothing pending") << int(EditorFixture::StockMaterial) << false << 0;
    QTest::newRow("material without movements") << int(EditorFixture::ServiceMaterial) << false << 0;
    // Stocked in a second warehouse as well: the figures are those of the request's warehouse.
    QTest::newRow("request of the material's second warehouse") << int(EditorFixture::StockMaterial) << false << 1;
}

void tst_Detalhe_Solicitacao_Compra_Usuario::stockPanel()
{
    QFETCH(int, material);
    QFETCH(bool, otherPending);
    QFETCH(int, warehouse);
    EditorFixture::Request r;
    r.numero = 8810201;
    r.material = material;
    r.tipo = material == EditorFixture::ServiceMaterial ? 2 : 1;
    const int id = m_fixture->insert(r);
    // For the second-warehouse row, one exec adds an active stock row and one entry movement of 3
    // there, then moves the stored request (id) to that warehouse.
    if (warehouse) {
        m_fixture->exec(QStringLiteral("insert into kovar_mat.estoque (codigo_material, codigo_almoxarifado, ativo)"
                                       " values (%1, %2, 1); insert into kovar_mat.movimento_estoque (codigo_material,"
                                       " codigo_almoxarifado, codigo_empresa, data_movimento, tipo_movimento, quantidade)"
                                       " values (%1, %2, %3, timestamp '2002-01-02', 'E', 3);"
                                       " update kovar_mat.solicitacao_compra set codigo_almoxarifado = %2"
                                       " where id_solicitacao_compra = %4")
                            .arg(material)
                            .arg(warehouse)
                            .arg(EditorFixture::Company)
                            .arg(id));
    }
    // The second warehouse's stock goes again whatever the checks below find.
    const auto secondStock = qScopeGuard([&] {
        if (warehouse)
            m_fixture->exec(QStringLiteral("delete from kovar_mat.movimento_estoque where codigo_material = %1 and"
                                           " codigo_almoxarifado = %2; delete from kovar_mat.estoque where"
                                           " codigo_material = %1 and codigo_almoxarifado = %2")
                                .arg(material)
                                .arg(warehouse));
    });
    // The other request is a copy of r with its own number, approved ("S") with quantity 7, so the
    // pending figure reads "7,00" and its button shows.
    if (otherPending) {
        EditorFixture::Request other = r;
        other.numero = 8810202;
        other.aprovado = QStringLiteral("S");
        other.quantidade = 7;
        other.data = QStringLiteral("2002-03-01");
        m_fixture->insert(other);
    }
    // The expected current stock comes from the database function for the request's actual
    // warehouse and the module's current time. It is formatted with StockFigures::format, as the
    // panel shows it.
    const QString current =
        StockFigures::format(m_fixture
                                 ->scalar(QStringLiteral("select kovar_mat.estoque_atual_almoxarifado(%1, %2, %3)")
                                              .arg(material)
                                              .arg(warehouse ? warehouse : EditorFixture::Warehouse)
                                              .arg(EditorFixture::moduleNow()))
                                 .toDouble());
    alter(id, [&](Editor &e) {
        QCOMPARE(child<QLabel>(e, "stEstoqueInicial")->text(), current);
        QCOMPARE(child<QLabel>(e, "stSolicitacoesPendentes")->text(),
                 otherPending ? QStringLiteral("7,00") : QStringLiteral("0,00"));
        QCOMPARE(child<QToolButton>(e, "B_SolicitacoesPendentes")->isVisible(), otherPending);
        if (material == EditorFixture::ServiceMaterial)
            QCOMPARE(child<QLabel>(e, "stConsumoAtual")->text(), QStringLiteral("0,00"));
        // No material: every figure reads zero with the session's decimal separator, as the
        // figures of a material do, and the button goes.
        e.MostraEstoque(0);
        for (const char *figure : {"stEstoqueInicial", "stSolicitacoesPendentes", "stPrecoUltimaCompra"})
            QCOMPARE(child<QLabel>(e, figure)->text(), QStringLiteral("0,00"));
        QVERIFY(!child<QToolButton>(e, "B_SolicitacoesPendentes")->isVisible());
    });
}

void tst_Detalhe_Solicitacao_Compra_Usuario::refusalKeepsValueAndPostsNothing()
{
    EditorFixture::Request r;
    r.numero = 8810301;
    const int id = m_fixture->insert(r);
    alter(id, [&](Editor &e) {
        auto *warehouse = child<kovar::ui::DbEdit>(e, "DBEdit13");
        auto *brand = child<kovar::ui::DbEdit>(e, "DBEdit5");
        // End and Backspace remove the last character of the stored code. "4x" is then typed, and
        // the x is rejected by the digits-only edit.
        warehouse->setFocus();
        QTest::keyClick(warehouse, Qt::Key_End);
        QTest::keyClick(warehouse, Qt::Key_Backspace);
        QTest::keyClicks(warehouse, QStringLiteral("4x"));
        QCOMPARE(warehouse->text(), QStringLiteral("4")); // digits only
        // Moving the focus to the brand runs the warehouse check; the refusal sends the focus
        // back, and QTRY_COMPARE waits for that.
        brand->setFocus();
        QTRY_COMPARE(e.focusWidget(), static_cast<QWidget *>(warehouse));
        QCOMPARE(m_messages->shown().size(), 1);
        QCOMPARE(m_messages->shown().first().text,
                 QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!"));
        QCOMPARE(m_messages->shown().first().kind, kovar::ui::MessageKind::Warning);
        // The refused value stays in the edit for the user to correct; it is not reset to the
        // stored code.
        QCOMPARE(warehouse->text(), QStringLiteral("4"));
        // Saving stops at the same check, before anything is posted.
        m_messages->clear();
        e.B_Grava()->click();
        QCOMPARE(m_messages->shown().size(), 1);
        QVERIFY(e.isVisible());
        // The stored row still has the fixture's warehouse, so the refused save reached no post.
        QCOMPARE(m_fixture->scalar(QStringLiteral("select codigo_almoxarifado from kovar_mat.solicitacao_compra"
                                                  " where numero_solicitacao = %1").arg(r.numero)),
                 QString::number(EditorFixture::Warehouse));

        // A long remark stops at the memo's limit; the request then saves.
        child<kovar::ui::DbEdit>(e, "DBEdit13")->setText(QString::number(EditorFixture::Warehouse));
        // Both the edit text and the field are restored, so the bad "4" is present in neither when
        // saving again.
        e.MainTable->setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), EditorFixture::Warehouse);
        auto *memo = child<kovar::ui::DbMemo>(e, "DBMemo1");
        memo->setFocus();
        // 2000 characters are inserted, but the memo keeps 1024, its maxLength from components.
        // The query after the editor closes checks that the stored length is 1024 too.
        memo->insertPlainText(QString(2000, QLatin1Char('a')));
        QCOMPARE(memo->toPlainText().size(), 1024);
        m_messages->clear();
        e.B_Grava()->click();
        QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->shown().value(0).text));
    });
    QCOMPARE(m_fixture->scalar(QStringLiteral("select length(observacao) from kovar_mat.solicitacao_compra"
                                              " where numero_solicitacao = %1").arg(r.numero)),
             QStringLiteral("1024"));
}

void tst_Detalhe_Solicitacao_Compra_Usuario::accountRulesOnTheScreen()
{
    EditorFixture::Request r;
    r.numero = 8810401;
    r.material = EditorFixture::ServiceMaterial;
    r.tipo = 2;
    r.empenho = 3103;
    r.objetoCusto = 104;
    alter(m_fixture->insert(r), [&](Editor &e) {
        kovar::db::Query &q = *e.MainTable;
        auto *costObject = child<kovar::ui::DbEdit>(e, "DBEdit12");
        auto *search = child<QToolButton>(e, "SpeedButton4");
        // 3103 needs a cost object and allows any: the user picks it.
        QVERIFY(!costObject->isReadOnly());
        QVERIFY(search->isEnabled());
        QCOMPARE(q.fieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).toInt(), 104);

        // 3105 allows exactly one: it fills and locks (checked as the save rules do, without a box).
        q.setFieldValue(QStringLiteral("CODIGO_EMPENHO"), 3105);
        // verificaContaContabil returns the account's classification. For 3105, possuiObjetoCusto
        // is 1, and the cost object is filled with 107 and locked, with its search disabled.
        const AccountClassification c = e.verificaContaContabil(3105);
        QCOMPARE(c.possuiObjetoCusto, 1);
        QCOMPARE(q.fieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).toInt(), 107);
        QVERIFY(costObject->isReadOnly());
        QVERIFY(!search->isEnabled());

        // 3104 takes none: it clears.
        e.verifica_conta_contabil(3104);
        QVERIFY(q.fieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).isNull());
        QVERIFY(costObject->isReadOnly());

        // The account field's check answers instead of showing.
        child<kovar::ui::DbEdit>(e, "DBEdit14")->setText(QStringLiteral("3102"));
        m_messages->clear();
        const std::optional<SaveRefusal> refusal = e.checkAccountField();
        QVERIFY(refusal.has_value());
        QVERIFY(refusal->message.startsWith(QStringLiteral("Conta contábil inválida para o material informado")));
        QVERIFY(m_messages->shown().isEmpty());
        // Showing the refusal is a separate step. It adds exactly one message and moves the focus
        // to the account edit, which QTRY_COMPARE waits for.
        e.presentRefusal(*refusal);
        QCOMPARE(m_messages->shown().size(), 1);
        QTRY_COMPARE(e.focusWidget(), child<QWidget>(e, "DBEdit14"));
    });
}

void tst_Detalhe_Solicitacao_Compra_Usuario::attachmentRoundTrip()
{
    EditorFixture::Request r;
    r.numero = 8810501;
    const int id = m_fixture->insert(r);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A non-ASCII file name checks that NOME_ARQUIVO keeps the accents exactly.
    const QString path = dir.filePath(QStringLiteral("cotação técnica.bin"));
    // 70000 random bytes give a binary payload whose opened copy must match byte for byte.
    QByteArray bytes(70000, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The hook answers every file request with path, so Adiciona takes that file without showing a
    // dialog.
    kovar::ui::DesktopServices::setFileDialogHook([&](const kovar::ui::FileDialogRequest &) { return path; });
    QList<QUrl> opened;
    // Opened URLs are recorded instead of launched, and returning true reports success to the
    // editor.
    kovar::ui::DesktopServices::setOpenUrlHook([&](const QUrl &url) {
        opened << url;
        return true;
    });
    alter(id, [&](Editor &e) {
        child<QToolButton>(e, "B_AdicionaAnexo")->click();
        kovar::db::Query *anexos = e.Q_Anexos();
        // Adding leaves the new row in Edit with its file name and ENVIAR_FORNECEDOR 1, waiting
        // for a description.
        QCOMPARE(anexos->recordCount(), 1);
        QCOMPARE(anexos->fieldValue(QStringLiteral("NOME_ARQUIVO")).toString(), QStringLiteral("cotação técnica.bin"));
        QCOMPARE(anexos->fieldValue(QStringLiteral("ENVIAR_FORNECEDOR")).toInt(), 1);
        QCOMPARE(anexos->state(), kovar::db::DataSetState::Edit);

        // The description is written at once.
        anexos->setFieldValue(QStringLiteral("OBSERVACAO"), QStringLiteral("COTAÇÃO"));
        // post writes the description, and the database is queried while the editor is still open.
        anexos->post();
        QCOMPARE(m_fixture->scalar(QStringLiteral("select observacao from kovar_mat.solicitacao_compra_anexos"
                                                  " where numero_solicitacao = %1").arg(r.numero)),
                 QStringLiteral("COTAÇÃO"));

        // Viewing twice must open the same URL both times. That URL is a local copy whose contents
        // equal the original bytes, and the copy is removed after the check.
        child<QToolButton>(e, "B_VisualizaAnexo")->click();
        child<QToolButton>(e, "B_VisualizaAnexo")->click();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0], opened[1]);
        QFile copy(opened[0].toLocalFile());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
        copy.remove();

        // The first delete is answered No and keeps the row. The second, answered Yes, asks
        // "Deseja excluir o arquivo?" and removes it.
        m_messages->answer(kovar::ui::MessageResult::No);
        child<QToolButton>(e, "B_ExcluiAnexo")->click();
        QCOMPARE(anexos->recordCount(), 1);
        m_messages->answer(kovar::ui::MessageResult::Yes);
        child<QToolButton>(e, "B_ExcluiAnexo")->click();
        QCOMPARE(m_messages->shown().last().text, QStringLiteral("Deseja excluir o arquivo?"));
        QCOMPARE(anexos->recordCount(), 0);
    });
    // After the editor closes, no attachment row is left stored for the request.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from kovar_mat.solicitacao_compra_anexos"
                                              " where numero_solicitacao = %1").arg(r.numero)),
             QStringLiteral("0"));
}

void tst_Detalhe_Solicitacao_Compra_Usuario::viewModeIsInert()
{
    EditorFixture::Request r;
    r.numero = 8810601;
    const int id = m_fixture->insert(r);
    alter(id, [&](Editor &e) {
        QVERIFY(!e.B_Grava()->isEnabled());
        QVERIFY(!e.B_Novo()->isEnabled());
        QVERIFY(!e.menuItem(QStringLiteral("Grava1"))->isEnabled());
        QVERIFY(child<kovar::ui::DbEdit>(e, "DBEdit2")->isReadOnly());
        // With no exit handler, leaving these edits in view mode runs no lookup or check.
        for (const char *name : {"DBEdit13", "DBEdit2", "DBEdit11", "edtOrdemServico"})
            QVERIFY2(!child<kovar::ui::DbEdit>(e, name)->hasExitHandler(), name);
        // Nothing can be done with the attachments, and nothing looks as if it could.
        for (const char *name : {"B_AdicionaAnexo", "B_ExcluiAnexo", "B_VisualizaAnexo"})
            QVERIFY2(!child<QToolButton>(e, name)->isEnabled(), name);
        QVERIFY(!child<kovar::ui::Grid>(e, "cxGrid5DBTableView1")->isEnabled());
        // Edits that cannot be typed in do not look open (the brand and the quantity included).
        for (const kovar::ui::DbEdit *edit : e.findChildren<kovar::ui::DbEdit *>()) {
            if (edit->isEnabled() && edit->isVisibleTo(&e))
                QVERIFY2(edit->isReadOnly() && edit->palette().color(QPalette::Base) != QColor(Qt::white),
                         qPrintable(edit->objectName()));
        }
        QCOMPARE(e.MainTable->state(), kovar::db::DataSetState::Browse);
        // The menu entries stand for the buttons: nothing happens.
        e.B_Novo()->performClick();
        e.B_Grava()->performClick();
        // Neither click left Browse, closed the editor or showed a message.
        QCOMPARE(e.MainTable->state(), kovar::db::DataSetState::Browse);
        QVERIFY(e.isVisible());
        QVERIFY(m_messages->shown().isEmpty());
    }, tModoOperacao::tmVisualizacao);
}

void tst_Detalhe_Solicitacao_Compra_Usuario::approvedRequestIsReadOnly()
{
    // An approved request ("S") keeps Novo enabled but disables saving, and closes the quantity,
    // warehouse, remark, attachments and type.
    EditorFixture::Request r;
    r.numero = 8810701;
    r.aprovado = QStringLiteral("S");
    alter(m_fixture->insert(r), [&](Editor &e) {
        QVERIFY(!e.B_Grava()->isEnabled());
        QVERIFY(e.B_Novo()->isEnabled());
        QVERIFY(child<kovar::ui::DbEdit>(e, "DBEdit3")->isReadOnly());
        QVERIFY(child<kovar::ui::DbEdit>(e, "DBEdit13")->isReadOnly());
        QVERIFY(!child<QWidget>(e, "DBMemo1")->isEnabled());
        QVERIFY(!child<QToolButton>(e, "B_AdicionaAnexo")->isEnabled());
        QVERIFY(!child<QWidget>(e, "ZuzoveDBRadioGroup1")->isEnabled());
    });
}

void tst_Detalhe_Solicitacao_Compra_Usuario::inPurchasingKeepsMaterialAndQuantity()
{
    // APROVADO "P" with process 77 closes the material, the quantity and the material search,
    // while saving stays enabled.
    EditorFixture::Request r;
    r.numero = 8810801;
    r.aprovado = QStringLiteral("P");
    r.processo = 77;
    alter(m_fixture->insert(r), [&](Editor &e) {
        QVERIFY(!child<QWidget>(e, "DBEdit2")->isEnabled());
        QVERIFY(!child<QWidget>(e, "DBEdit3")->isEnabled());
        QVERIFY(!child<QWidget>(e, "SpeedButton6")->isEnabled());
        QVERIFY(e.B_Grava()->isEnabled());
    });
}

void tst_Detalhe_Solicitacao_Compra_Usuario::lotRequestTakesItsHeaderFromTheLot()
{
    // Opened through plain alter with origin "L" rather than the lot query, so no lot save rules
    // are attached; only the screen's own handling of a lot request is checked.
    EditorFixture::Request r;
    r.numero = 8810901;
    r.lote = 8810001;
    r.processo = 77;
    r.empenho = 1302;
    alter(m_fixture->insert(r), [&](Editor &e) {
        // Every header control that comes from the lot is disabled, search buttons included.
        for (const char *name : {"DBEdit1", "b_Empresa", "DBEdit11", "b_usuario", "DBEdit13", "B_Almoxarifado",
                                 "edtOrdemServico", "btnOrdemServico", "ZuzoveDBDateTimeEdit1", "ZuzoveDBRadioGroup1",
                                 "DBCheckBox1", "DBMemo2", "DBEdit2", "SpeedButton6", "ZuzoveDBDateTimeEdit2"})
            QVERIFY2(!child<QWidget>(e, name)->isEnabled(), name);
        // In purchasing, but a request of a lot may still change its quantity and brand.
        QVERIFY(child<QWidget>(e, "DBEdit3")->isEnabled());
        QVERIFY(child<QWidget>(e, "DBEdit5")->isEnabled());
        // Every stored value was looked up again.
        QCOMPARE(e.MainTable->fieldValue(QStringLiteral("NOME_FUNCIONARIO")).toString(), QStringLiteral("JOÃO DA SILVA"));
        QCOMPARE(e.MainTable->fieldValue(QStringLiteral("NOME_ALMOXARIFADO")).toString(),
                 QStringLiteral("ALMOXARIFADO DA MANUTENÇÃO"));
        QVERIFY(m_messages->shown().isEmpty());
    }, tModoOperacao::tmInsertUpdate, QStringLiteral("L"));
}

void tst_Detalhe_Solicitacao_Compra_Usuario::materialSearchBindsTheTypedWarehouse()
{
    // The search dialogs are created for this case only. The guard destroys them, and the one with
    // report, even when a check fails.
    kovar::framework::createSearchDialogs();
    const auto destroy = qScopeGuard([] {
        kovar::framework::destroySearchDialogs();
        kovar::framework::destroySearchDialogWithReport();
    });
    insertNew([&](Editor &e) {
        kovar::db::Query &q = *e.MainTable;
        q.setFieldValue(QStringLiteral("CODIGO_EMPRESA"), 1);
        q.setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), EditorFixture::Warehouse);
        q.setFieldValue(QStringLiteral("TIPO"), 1);
        auto *material = child<kovar::ui::DbEdit>(e, "DBEdit2");
        material->setFocus();
        QString statement;
        QVariant bound;
        int rows = 0;
        // pick runs on the dialog the F3 search opens. It records the SQL text, the bound
        // codigo_almoxarifado and the row count, then accepts with OK.
        ModalScript pick([&](QDialog *dialog) {
            auto *search = qobject_cast<kovar::framework::TF_PesquisaGlobal5 *>(dialog);
            QVERIFY(search);
            statement = search->Query().sqlText();
            bound = search->Query().paramByName(QStringLiteral("codigo_almoxarifado")).value();
            rows = search->Query().recordCount();
            search->B_OK()->click();
        });
        // F3 in the material field opens its search.
        QTest::keyClick(material, Qt::Key_F3);
        QVERIFY(pick.ran());
        QVERIFY(!pick.timedOut());
        // The typed warehouse reaches the search as a bound parameter, and the literal '2' must
        // not appear in the SQL text.
        QCOMPARE(bound.toInt(), int(EditorFixture::Warehouse));
        QVERIFY2(!statement.contains(QStringLiteral("'2'")), qPrintable(statement));
        QVERIFY(rows > 0);
        // The pick is written and checked as if typed.
        QVERIFY(!q.fieldValue(QStringLiteral("CODIGO_MATERIAL")).isNull());
        QVERIFY(!q.fieldValue(QStringLiteral("MATERIAL")).isNull());
    });
}


void tst_Detalhe_Solicitacao_Compra_Usuario::attachmentGridKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("outcome"); // added, deleted or moved
    QTest::newRow("Ins adds") << int(Qt::Key_Insert) << int(Qt::NoModifier) << "added";
    QTest::newRow("Ctrl+Del deletes, asking") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << "deleted";
    QTest::newRow("Enter moves to the next cell") << int(Qt::Key_Return) << int(Qt::NoModifier) << "moved";
    QTest::newRow("Enter of the keypad moves to the next cell") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "moved";
}

// While the attachments grid has the focus the keys of its menu act on the attachments; Ins never
// reaches the window's "Novo" (which would save the request and start another).
void tst_Detalhe_Solicitacao_Compra_Usuario::attachmentGridKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, outcome);
    EditorFixture::Request r;
    r.numero = 8811001;
    const int id = m_fixture->insert(r);
    // One stored attachment, orcamento.txt, so the grid starts with exactly one row.
    m_fixture->exec(QStringLiteral("insert into kovar_mat.solicitacao_compra_anexos (id_solicitacao_compra_anexos,"
                                   " ano_solicitacao, numero_solicitacao, nome_arquivo, anexo, enviar_fornecedor, usuario, data)"
                                   " values (nextval('kovar_mat.sq_solicitacao_compra_anexos'), %1, %2, 'orcamento.txt',"
                                   " convert_to('orçamento', 'UTF8'), 1, 'joao', timestamp '2002-03-10')")
                        .arg(EditorFixture::Year)
                        .arg(r.numero));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("desenho.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("desenho");
    }
    int dialogs = 0;
    // dialogs counts file requests; only the Ins row should make one.
    kovar::ui::DesktopServices::setFileDialogHook([&](const kovar::ui::FileDialogRequest &) {
        ++dialogs;
        return path;
    });
    QList<QUrl> opened;
    kovar::ui::DesktopServices::setOpenUrlHook([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // Every question is answered Yes, so the Ctrl+Del confirmation goes through.
    m_messages->answer(kovar::ui::MessageResult::Yes);
    QVariant numeroShown;
    // These are captured inside the callback because the editor is closed and gone when the checks
    // below run.
    kovar::db::DataSetState stateAfter = kovar::db::DataSetState::Inactive;
    int columnAfter = -1;
    alter(id, [&](Editor &e) {
        child<QTabWidget>(e, "PageControl1")->setCurrentIndex(1);
        auto *grid = child<kovar::ui::Grid>(e, "cxGrid5DBTableView1");
        QCOMPARE(e.Q_Anexos()->recordCount(), 1);
        grid->setFocus();
        // The key must reach the grid itself, so QTRY_COMPARE waits until it holds the application
        // focus.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
        // Starting on column 0 gives Enter a next cell to move to; the moved rows expect column 1.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        columnAfter = grid->currentIndex().column();
        numeroShown = e.MainTable->fieldValue(QStringLiteral("NUMERO_SOLICITACAO"));
        stateAfter = e.MainTable->state();
    });
    const QString stored = m_fixture->scalar(QStringLiteral("select string_agg(nome_arquivo, ',' order by nome_arquivo)"
                                                            " from kovar_mat.solicitacao_compra_anexos"
                                                            " where numero_solicitacao = %1")
                                                 .arg(r.numero));
    // The request shown is still the same one, not a new one started by "Novo".
    QCOMPARE(numeroShown.toInt(), r.numero);
    QVERIFY(stateAfter != kovar::db::DataSetState::Insert);
    // Only one request is stored at numbers from 8810000 up, so the key started no second request.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from kovar_mat.solicitacao_compra"
                                              " where numero_solicitacao >= 8810000")),
             QStringLiteral("1"));
    // Ins asked for a file once and stored desenho.txt beside the existing attachment; the names
    // come back sorted by string_agg.
    if (outcome == QLatin1String("added")) {
        QCOMPARE(dialogs, 1);
        QCOMPARE(stored, QStringLiteral("desenho.txt,orcamento.txt"));
        QVERIFY(opened.isEmpty());
    } else if (outcome == QLatin1String("deleted")) {
        QCOMPARE(m_messages->shown().size(), 1);
        QCOMPARE(m_messages->shown().first().text, QStringLiteral("Deseja excluir o arquivo?"));
        QCOMPARE(stored, QString());
        QCOMPARE(dialogs, 0);
    } else {
        // Enter opens nothing: the attachment is opened by its button and the menu only.
        for (const QUrl &url : std::as_const(opened))
            QFile::remove(url.toLocalFile());
        QVERIFY(opened.isEmpty());
        QCOMPARE(columnAfter, 1);
        QCOMPARE(stored, QStringLiteral("orcamento.txt"));
        QCOMPARE(dialogs, 0);
        QVERIFY(m_messages->shown().isEmpty());
    }
}

void tst_Detalhe_Solicitacao_Compra_Usuario::attachmentDescriptionStoredOnMovingOn_data()
{
    QTest::addColumn<QString>("leave"); // how the user leaves the description's cell
    QTest::newRow("Tab to the next cell: stored") << "tab";
    QTest::newRow("Enter to the next cell: stored") << "enter";
    QTest::newRow("another page: stored") << "page";
    QTest::newRow("Adiciona, then no file picked: stored") << "add";
}

// A description typed in the attachments grid is written to the attachment as soon as the user
// moves on from its cell, while the request editor is still open.
void tst_Detalhe_Solicitacao_Compra_Usuario::attachmentDescriptionStoredOnMovingOn()
{
    QFETCH(QString, leave);
    EditorFixture::Request r;
    r.numero = 8811501;
    const int id = m_fixture->insert(r);
    m_fixture->exec(QStringLiteral("insert into kovar_mat.solicitacao_compra_anexos (id_solicitacao_compra_anexos,"
                                   " ano_solicitacao, numero_solicitacao, nome_arquivo, anexo, enviar_fornecedor, usuario, data)"
                                   " values (nextval('kovar_mat.sq_solicitacao_compra_anexos'), %1, %2, 'orcamento.txt',"
                                   " convert_to('orçamento', 'UTF8'), 1, 'joao', timestamp '2002-03-10')")
                        .arg(EditorFixture::Year)
                        .arg(r.numero));
    // The dialog answers with an empty name, so the "add" row leaves the cell without adding a
    // file.
    kovar::ui::DesktopServices::setFileDialogHook([](const kovar::ui::FileDialogRequest &) { return QString(); });
    // coalesce turns a missing description into "-", which keeps it apart from a stored empty one.
    const QString storedDescription = QStringLiteral("select coalesce(observacao, '-') from kovar_mat.solicitacao_compra_anexos"
                                                     " where numero_solicitacao = %1").arg(r.numero);
    QString whileOpen;
    alter(id, [&](Editor &e) {
        auto *pages = child<QTabWidget>(e, "PageControl1");
        pages->setCurrentIndex(1);
        auto *grid = child<kovar::ui::Grid>(e, "cxGrid5DBTableView1");
        grid->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Typing starts the cell's editor with the first letter.
        QTest::keyClicks(grid, QStringLiteral("C"));
        // The cell editor now holds the focus, and the rest of the word is typed into it.
        QWidget *cell = QApplication::focusWidget();
        QVERIFY(cell && cell != grid);
        QTest::keyClicks(cell, QStringLiteral("OTAÇÃO"));
        if (leave == QLatin1String("tab"))
            QTest::keyClick(cell, Qt::Key_Tab);
        else if (leave == QLatin1String("enter"))
            QTest::keyClick(cell, Qt::Key_Return);
        else if (leave == QLatin1String("page"))
            pages->setCurrentIndex(0);
        else
            child<QToolButton>(e, "B_AdicionaAnexo")->click();
        // Pending events are handled before the database is read, so a store triggered by leaving
        // the cell has taken place.
        QCoreApplication::processEvents();
        whileOpen = m_fixture->scalar(storedDescription);
    });
    QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->shown().value(0).text));
    // The description must be stored while the editor is open and still be stored after the
    // closing cancel.
    QCOMPARE(whileOpen, QStringLiteral("COTAÇÃO"));
    QCOMPARE(m_fixture->scalar(storedDescription), QStringLiteral("COTAÇÃO"));
}

// The brand is stored as typed, in the case it was typed.
void tst_Detalhe_Solicitacao_Compra_Usuario::brandStoredAsTyped()
{
    // Mixed-case text must show and store unchanged, and Grava must close the editor without a
    // message.
    EditorFixture::Request r;
    r.numero = 8811101;
    const int id = m_fixture->insert(r);
    QString shown;
    bool closed = false;
    alter(id, [&](Editor &e) {
        auto *brand = child<kovar::ui::DbEdit>(e, "DBEdit5");
        brand->setFocus();
        QTest::keyClicks(brand, QStringLiteral("Tramontina Pro"));
        shown = brand->text();
        e.B_Grava()->click();
        closed = !e.isVisible();
    });
    QCOMPARE(shown, QStringLiteral("Tramontina Pro"));
    QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->shown().value(0).text));
    QVERIFY(closed);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select marca from kovar_mat.solicitacao_compra where numero_solicitacao = %1")
                                   .arg(r.numero)),
             QStringLiteral("Tramontina Pro"));
}

// A save that approves the request (its material asks no confirmation) and is then refused
// because the account does not allow the cost object leaves the cost object editable, with the
// focus on it, so the user can correct it: the lock of an approved request follows the approval
// as stored.
void tst_Detalhe_Solicitacao_Compra_Usuario::approvalOfTheRefusedSaveLeavesCostObjectOpen()
{
    m_fixture->setConfig(QStringLiteral("plano_contas_unificado"), 1);
    EditorFixture::Request r;
    r.numero = 8811201;
    r.lote = 8811201;
    r.material = EditorFixture::StockMaterial; // its identification asks no confirmation
    r.tipo = 2;
    r.empenho = 3101;     // needs a cost object, allows 102 and 103
    r.objetoCusto = 104;  // one of the user's, not allowed for 3101
    // An empty APROVADO leaves the approval to the save itself.
    r.aprovado.clear();
    QStringList messages;
    bool readOnly = true, searchEnabled = false;
    QWidget *focused = nullptr;
    QString aprovado;
    kovar::db::DataSetState state = kovar::db::DataSetState::Inactive;
    alterInLot(r, [&](Editor &e) {
        auto *costObject = child<kovar::ui::DbEdit>(e, "DBEdit12");
        QVERIFY(!costObject->isReadOnly());
        // The save approves the request, then the lot's beforePost rules refuse the cost object
        // and throw, so nothing is posted.
        e.B_Grava()->click();
        for (const auto &shown : m_messages->shown())
            messages << shown.text;
        readOnly = costObject->isReadOnly();
        searchEnabled = child<QToolButton>(e, "SpeedButton4")->isEnabled();
        // After the refusal the focus lands on the cost object edit; QTRY_COMPARE waits for it.
        QTRY_COMPARE(e.focusWidget(), static_cast<QWidget *>(costObject));
        focused = e.focusWidget();
        aprovado = e.MainTable->fieldValue(QStringLiteral("APROVADO")).toString();
        state = e.MainTable->state();
    });
    QCOMPARE(messages, QStringList{QStringLiteral(
                           "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ")});
    // The save had approved the request before the refusal; nothing was stored.
    QCOMPARE(aprovado, QStringLiteral("S"));
    QCOMPARE(state, kovar::db::DataSetState::Edit);
    QVERIFY(!readOnly);
    QVERIFY(searchEnabled);
    QVERIFY(focused);
    // The stored approval is still empty, shown as "-", so the refused save wrote nothing.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select coalesce(aprovado, '-') from kovar_mat.solicitacao_compra"
                                              " where numero_solicitacao = %1").arg(r.numero)),
             QStringLiteral("-"));
}

void tst_Detalhe_Solicitacao_Compra_Usuario::unchangedLotRequestClosesWithoutQuestion_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("empenho");
    QTest::addColumn<int>("objetoCusto");
    QTest::addColumn<int>("unified");
    QTest::addColumn<QString>("changed"); // the columns the showing writes with another value, in column order
    // An empty changed string means showing the request alters no field, so leaving must ask
    // nothing and close.
    QTest::newRow("direct-application request")
        << 2 << int(EditorFixture::StockMaterial) << 3101 << 103 << 1 << QString();
    QTest::newRow("direct-application service")
        << 2 << int(EditorFixture::ServiceMaterial) << 3103 << 104 << 1 << QString();
    QTest::newRow("direct-application request, commitments")
        << 2 << int(EditorFixture::StockMaterial) << 3101 << 103 << 0 << QString();
    // A stored stock request carries its group's stock account and its warehouse's cost object
    // (the save rules put them there). Looking the material up again proposes the group's first
    // allowed account for a stock request, and with the unified chart the stock account, which
    // takes no cost object, clears it: the showing changes the request, and leaving asks.
    QTest::newRow("stock request: account proposed, cost object cleared")
        << 1 << int(EditorFixture::StockMaterial) << 1302 << 201 << 1
        << "codigo_objeto_custo_orcamento,codigo_empenho,desc_objeto_custo_orcamento";
    QTest::newRow("stock request, commitments: account proposed")
        << 1 << int(EditorFixture::StockMaterial) << 1302 << 201 << 0 << "codigo_empenho";
}

// A stored request of a lot opened and left at once: every value is looked up again, and where
// nothing is written with another value the window closes without asking to save.
void tst_Detalhe_Solicitacao_Compra_Usuario::unchangedLotRequestClosesWithoutQuestion()
{
    QFETCH(int, tipo);
    QFETCH(int, material);
    QFETCH(int, empenho);
    QFETCH(int, objetoCusto);
    QFETCH(int, unified);
    QFETCH(QString, changed);
    m_fixture->setConfig(QStringLiteral("plano_contas_unificado"), unified);
    EditorFixture::Request r;
    r.numero = 8811301;
    r.lote = 8811301;
    r.tipo = tipo;
    r.material = material;
    r.empenho = empenho;
    r.objetoCusto = objetoCusto;
    QStringList columns, values;
    bool closed = false;
    alterInLot(r, [&](Editor &e) {
        // Each field's value is compared with its old value as text. Lower-case names are
        // collected in field order, with a "from -> to" line for the failure message.
        for (const kovar::db::Field *field : e.MainTable->fields()) {
            if (field->value().toString() == field->oldValue().toString())
                continue;
            columns << field->fieldName().toLower();
            values << QStringLiteral("%1: %2 -> %3")
                          .arg(field->fieldName(), field->oldValue().toString(), field->value().toString());
        }
        // Sair asks to save only when something changed; in that case the editor must still be
        // visible afterwards.
        e.B_Sair()->click();
        closed = !e.isVisible();
    });
    // The joined names must equal changed exactly, so both which fields changed and their order
    // count.
    QVERIFY2(columns.join(QLatin1Char(',')) == changed, qPrintable(values.join(QLatin1String("; "))));
    if (changed.isEmpty()) {
        QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->shown().value(0).text));
        QVERIFY(closed);
    } else {
        QCOMPARE(m_messages->shown().size(), 1);
        QCOMPARE(m_messages->shown().first().text, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        QVERIFY(!closed); // answered Cancel
    }
}

void tst_Detalhe_Solicitacao_Compra_Usuario::lotRequestStoresTheLotsServiceOrder_data()
{
    QTest::addColumn<bool>("inserted"); // a new request, or a stored one whose quantity changes
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("empenho");
    QTest::addColumn<int>("objetoCusto");
    QTest::addColumn<int>("ordem");     // the lot's service order, 0: none
    QTest::addColumn<QString>("stored"); // the request's order as stored, "-": none
    // Four lot setups each run twice, once as a new request and once as a stored one with its
    // quantity changed, giving eight rows named through addRow's format.
    for (const bool inserted : {true, false}) {
        const char *what = inserted ? "new request" : "changed quantity";
        QTest::addRow("stock lot with an order, %s: stored with the lot's order", what)
            << inserted << 1 << 1302 << 201 << 5001 << "5001";
        QTest::addRow("stock lot without an order, %s: stored without", what)
            << inserted << 1 << 1302 << 201 << 0 << "-";
        QTest::addRow("direct-application lot with an order, %s: stored with the lot's order", what)
            << inserted << 2 << 3101 << 103 << 5002 << "5002";
        QTest::addRow("direct-application lot without an order, %s: stored without", what)
            << inserted << 2 << 3101 << 103 << 0 << "-";
    }
}

// A request of a lot carries the lot's header, its service order included, whatever its type:
// the editor keeps the order the request took from its lot, and the store takes the request.
void tst_Detalhe_Solicitacao_Compra_Usuario::lotRequestStoresTheLotsServiceOrder()
{
    QFETCH(bool, inserted);
    QFETCH(int, tipo);
    QFETCH(int, empenho);
    QFETCH(int, objetoCusto);
    QFETCH(int, ordem);
    QFETCH(QString, stored);
    EditorFixture::Request r;
    r.numero = 8811401;
    r.lote = 8811401;
    r.tipo = tipo;
    r.empenho = empenho;
    r.objetoCusto = objetoCusto;
    r.ordemServico = ordem;
    QVariant shownOrder;
    bool closed = false;
    // Shared by both paths. It records the order the editor shows, sets quantity 7 and a delivery
    // date of 2002-03-20, saves, and notes whether the save closed the editor.
    const auto save = [&](Editor &e) {
        kovar::db::Query &q = *e.MainTable;
        shownOrder = q.fieldValue(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"));
        q.setFieldValue(QStringLiteral("QUANTIDADE"), 7);
        q.fieldByName(QStringLiteral("PREVISAO_ENTREGA"))->setAsDateTime(QDateTime(QDate(2002, 3, 20), QTime(0, 0)));
        e.B_Grava()->click();
        closed = !e.isVisible();
    };
    // Both paths leave exactly one request in the lot. insertInLot stores only the lot, and
    // alterInLot stores r itself.
    if (inserted) {
        insertInLot(r, [&](Editor &e) {
            QCOMPARE(e.MainTable->state(), kovar::db::DataSetState::Insert);
            // Leaving the material field checks it and fills its family and group.
            auto *material = child<kovar::ui::DbEdit>(e, "DBEdit2");
            material->setFocus();
            QTest::keyClicks(material, QString::number(EditorFixture::StockMaterial));
            child<QWidget>(e, "DBEdit3")->setFocus();
            e.MainTable->setFieldValue(QStringLiteral("CODIGO_EMPENHO"), empenho);
            e.MainTable->setFieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), objetoCusto);
            save(e);
        });
    } else {
        alterInLot(r, save);
    }
    QStringList refusals;
    for (const kovar::ui::MessageRequest &message : m_messages->shown())
        refusals << message.text;
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(QLatin1Char('\n'))));
    // A lot without an order (0) must show a null order, not zero; with an order, the same number
    // must show.
    QCOMPARE(shownOrder.isNull(), ordem == 0);
    QCOMPARE(shownOrder.toInt(), ordem);
    QVERIFY(closed);
    // With one request in the lot, the aggregate is a single "order quantity" pair, such as "5001
    // 7", or "- 7" without an order; 'none' would mean no row was stored.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select coalesce(string_agg(coalesce(sequencial_ordem_servico::text, '-')"
                                              "  || ' ' || quantidade::int, ','), 'none')"
                                              " from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1")
                                   .arg(r.lote)),
             stored + QStringLiteral(" 7"));
}

// QTEST_MAIN creates the application and runs every private slot as a test; the moc include
// supplies the Q_OBJECT code for this class, which is defined in the .cpp file.
QTEST_MAIN(tst_Detalhe_Solicitacao_Compra_Usuario)
#include "tst_detalhe_solicitacao_compra_usuario.moc"
