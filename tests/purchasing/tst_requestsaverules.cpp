/*
 * Runs RequestSaveRules, the checks and fills applied when a request of a purchase lot is saved,
 * against a database the fixture builds once per run through an administrator libpq connection.
 * For each case, newRequest opens the lot's request query with cached updates and inserts a row.
 * It lets applyDefaults fill that row, types the case's values into it and mirrors them into
 * FakeEditor, which stands for the editor's fields. check either returns a refusal or completes
 * the row in place (unit, account, cost object, approval), and the tests read both the refusal and
 * the fields. cleanup resets the fake editor and, through the admin connection, undoes the
 * configuration and schema changes some cases make.
 */
#include "appsession.h"
#include "saverulesfixture.h"

#include <purchasing/requestrules/requesteditorstate.h>
#include <purchasing/requestrules/requestlotvalues.h>
#include <purchasing/requestrules/requestsaverules.h>

#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/messageservice.h>
#include <session/tdatamodule_library.h>
#include <tests/support/testdatabase.h>

#include <QDate>
#include <QTest>
#include <QTimeZone>

#include <libpq-fe.h>

#include <memory>

using namespace kovar::purchasing;
using namespace kovar::purchasing::test;
using kovar::ui::MessageKind;
using Fx = SaveRulesFixture;

namespace {

// The request editor as the rules see it, with the values each case gives.
class FakeEditor : public RequestEditorState
{
public:
    // Defaults are the unified chart, write-off on and requester 1. newRequest and the cases
    // overwrite the fields they test.
    int utilizaBaixa = 1;
    int unified = 1;
    bool visible = true;
    QString account;
    QString requester = QStringLiteral("1");
    QDate delivery;
    // Handed back for any account verificaContaContabil is asked about. Cases replace it to set
    // the number of cost objects the account allows.
    AccountClassification classification{true, 1, 0, QVariant(), QVariant()};
    // When set, checkAccountField returns it unchanged, standing for the account field's own
    // refusal.
    std::optional<SaveRefusal> accountFieldRefusal;
    // Each code verificaContaContabil receives is recorded, so a test can tell whether the account
    // rules ran and with which account.
    QList<QVariant> verifiedAccounts;

    int utilizaBaixaSolicitCompra() const override { return utilizaBaixa; }
    int planoContasUnificado() const override { return unified; }
    bool classificacaoConsumoVisible() const override { return visible; }
    QString accountText() const override { return account; }
    QString requesterText() const override { return requester; }
    QDate deliveryDate() const override { return delivery; }
    // An invalid date stands for an empty field. The empty text then shows in the delivery refusal
    // as empty parentheses.
    QString deliveryDateText() const override { return delivery.isValid() ? delivery.toString("dd/MM/yyyy") : QString(); }
    AccountClassification verificaContaContabil(const QVariant &codigoEmpenho) override
    {
        // Records the code before answering, then returns the canned classification whatever the
        // code.
        verifiedAccounts << codigoEmpenho;
        return classification;
    }
    std::optional<SaveRefusal> checkAccountField() override { return accountFieldRefusal; }
    // Nothing is shown. The tests read the refusal check returns instead.
    void presentRefusal(const SaveRefusal &) override {}
};

// One request being saved: what the user and the editor put into it.
struct Typed
{
    // Defaults: a stock request in the empty lot with MatLevelsA, quantity 1, and no cost object
    // or account.
    int tipo = 1;
    int lote = Fx::LotEmpty;
    int material = Fx::MatLevelsA;
    int costObject = 0; // 0: empty
    int account = 0;    // 0: empty
    double quantity = 1;
};

// Date of every lot in these tests. Delivery dates and the dates in refusal messages are taken
// relative to it.
const QDate LotDay(2026, 3, 10);

} // namespace

// The admin connection, session, fake editor and rules object are shared by all cases. m_request
// is replaced by each newRequest and released in cleanup.
class TestRequestSaveRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void defaultsOfANewRequest();
    void refusals_data();
    void refusals();
    void approvalRulesThatAgreePass_data();
    void approvalRulesThatAgreePass();
    void approvalAuthority_data();
    void approvalAuthority();
    void automaticApproval_data();
    void automaticApproval();
    void stockRequestIsChargedToGroupAndWarehouse_data();
    void stockRequestIsChargedToGroupAndWarehouse();
    void costObjectFromTheAccount_data();
    void costObjectFromTheAccount();
    void boundariesThatPass_data();
    void boundariesThatPass();
    void lotEmptiedByAnotherSessionHasNoReference();
    void statementErrorLeavesTheRequestAsTyped();
    void readsOfOneSaveTravelTogether();
    void materialBloqueado_data();
    void materialBloqueado();

private:
    kovar::db::Query &newRequest(const Typed &typed);
    RequestLotValues lot(int lote) const;
    void admin(const QString &sql) const;
    QDateTime serverNow() const;

    // A separate administrator connection. It builds the fixture, changes configuration and
    // schema, and reads the database outside the module's session.
    PGconn *m_admin = nullptr;
    std::unique_ptr<AppSession> m_session;
    // Owned here, so the reference newRequest returns stays valid until the next newRequest or
    // cleanup.
    std::unique_ptr<kovar::db::Query> m_request;
    FakeEditor m_editor;
    RequestSaveRules m_rules;
};

void TestRequestSaveRules::initTestCase()
{
    auto &db = kovar::test::TestDatabase::instance();
    // The admin connection must be up before the fixture is created. A failed connection stops the
    // run here.
    m_admin = PQconnectdb(db.adminConninfo().toUtf8().constData());
    QCOMPARE(PQstatus(m_admin), CONNECTION_OK);
    // Hides server notices below warning level while the fixture scripts run.
    admin("set client_min_messages = warning");
    // The fixture and the approval authority cases are built once for the whole run. Cases only
    // change configuration, which cleanup restores.
    SaveRulesFixture::create(m_admin, db.appUser());
    SaveRulesFixture::createAuthorityCases(m_admin);
    // The module's session opens after the fixture exists, for the fixture's company.
    m_session = std::make_unique<AppSession>(Fx::Company);
}

void TestRequestSaveRules::cleanupTestCase()
{
    // The request query and the session are released before the admin connection closes.
    m_request.reset();
    m_session.reset();
    PQfinish(m_admin);
}

void TestRequestSaveRules::cleanup()
{
    // The request query is dropped first, so it does not outlive the case. The fake editor then
    // goes back to its defaults, clearing any recorded accounts and canned refusal.
    m_request.reset();
    m_editor = FakeEditor();
    // Restores the unified chart and turns the group account table off, both of which the refusal
    // and group-account cases change.
    admin("update kovar.config_kovar set plano_contas_unificado = 1, utiliza_grupo_contas = 0");
    // Gives employee 1 back cost object 102, which the case of a user without a cost object
    // clears.
    admin("update kovar_rh.funcionario set codigo_objeto_custo = 102 where codigo_funcionario = 1");
    // Brings back the unit conversion table if the statement-error case left it renamed. With IF
    // EXISTS this does nothing when the table was never moved.
    admin("alter table if exists kovar_mat.conversao_unidade_fora rename to conversao_unidade");
    // Turns approval rules back on for company 1 after the cost-object cases switch them off.
    admin("update kovar_mat.parametro_materiais set ativar_alcadas_compras = 1 where codigo_empresa = 1");
}

void TestRequestSaveRules::admin(const QString &sql) const
{
    kovar::test::exec(m_admin, sql);
}

// The server's clock as the module's session reads it (the workstation's zone), to the millisecond.
QDateTime TestRequestSaveRules::serverNow() const
{
    // clock_timestamp moves even inside a transaction, unlike now. The text, cut to milliseconds,
    // is parsed back with ISODateWithMs.
    return QDateTime::fromString(
        kovar::test::scalar(m_admin, QStringLiteral("select to_char(clock_timestamp() at time zone '%1',"
                                                    " 'YYYY-MM-DD\"T\"HH24:MI:SS.MS')")
                                         .arg(QString::fromUtf8(QTimeZone::systemTimeZoneId()))),
        Qt::ISODateWithMs);
}

RequestLotValues TestRequestSaveRules::lot(int lote) const
{
    // The lot as check and applyDefaults see it: midnight of LotDay, the fixture's company,
    // warehouse and employee, origin L, priority 0 and the stock type.
    RequestLotValues values;
    values.idSolicitacaoLote = lote;
    values.codigoEmpresa = Fx::Company;
    values.dataSolicitacao = QDateTime(LotDay, QTime(0, 0));
    values.codigoAlmoxarifado = Fx::Warehouse;
    values.codigoFuncionario = Fx::Employee;
    values.origem = QStringLiteral("L");
    values.prioridade = 0;
    values.tipo = 1;
    return values;
}

// A new request of the lot with its defaults, then what the editor fills while the user types:
// the material with its family and group, the quantity, the cost object with its description,
// the account and a unit other than the default.
kovar::db::Query &TestRequestSaveRules::newRequest(const Typed &typed)
{
    // Each call replaces m_request, so a reference returned by an earlier call no longer refers to
    // a live query.
    m_request = std::make_unique<kovar::db::Query>(kovar::session::TDataModule_Library::databaseAlias());
    m_request->setSql(QStringList{
        "SELECT V.*, OC.DESCRICAO DESC_OBJETO_CUSTO_ORCAMENTO",
        "  FROM KOVAR_MAT.V_SOLICITACAO_COMPRA_USUARIO V",
        "  LEFT JOIN KOVAR_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = V.CODIGO_OBJETO_CUSTO_ORCAMENTO",
        " WHERE V.ID_SOLICITACAO_LOTE = :ID_SOLICITACAO_LOTE"});
    m_request->paramByName("ID_SOLICITACAO_LOTE").setAsInteger(typed.lote);
    m_request->setCachedUpdates(true); // as the lot detail screen's request query
    m_request->open();
    // insert opens a buffered row that nothing sends to the table, so tests can check that the row
    // is still in Insert state after check.
    m_request->insert();
    // Defaults come first and the typed values after, so typed fields such as TIPO override what
    // the defaults set.
    m_rules.applyDefaults(*m_request, lot(typed.lote));

    kovar::db::Query &r = *m_request;
    r.setFieldValue("TIPO", typed.tipo);
    r.setFieldValue("CODIGO_MATERIAL", typed.material);
    // Reads the family and group the editor fills when a material is typed. An unknown material
    // leaves all four fields null.
    kovar::db::Query material(kovar::session::TDataModule_Library::databaseAlias());
    material.setSql("SELECT M.CODIGO_FAMILIA, F.NOME FAMILIA, M.CODIGO_GRUPO, G.NOME GRUPO FROM KOVAR_MAT.MATERIAL M "
                    "JOIN KOVAR_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA JOIN KOVAR_MAT.GRUPO G "
                    "ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO "
                    "WHERE M.CODIGO_MATERIAL = :m");
    material.paramByName("m").setAsInteger(typed.material);
    material.open();
    for (const char *column : {"CODIGO_FAMILIA", "FAMILIA", "CODIGO_GRUPO", "GRUPO"})
        r.setFieldValue(column, material.isEmpty() ? QVariant() : material.fieldValue(column));
    r.setFieldValue("QUANTIDADE", typed.quantity);
    // CX differs from what passing saves are expected to leave (UN), so the cases can see check
    // replace the unit.
    r.setFieldValue("CODIGO_UNIDADE_MEDIDA", "CX");
    // Clears any cost object the defaults filled, so only typed.costObject decides what the row
    // carries.
    r.fieldByName("CODIGO_OBJETO_CUSTO_ORCAMENTO")->clear();
    if (typed.costObject) {
        r.setFieldValue("CODIGO_OBJETO_CUSTO_ORCAMENTO", typed.costObject);
        // The description is read through the admin connection and stored beside the code, as the
        // editor's join would show it.
        r.setFieldValue("DESC_OBJETO_CUSTO_ORCAMENTO",
                        kovar::test::scalar(m_admin, QStringLiteral("select descricao from kovar_ger.objeto_custo "
                                                                    "where codigo_objeto_custo = %1").arg(typed.costObject)));
    }
    if (typed.account)
        r.setFieldValue("CODIGO_EMPENHO", typed.account);
    // Delivery defaults to the lot day, which the boundary case shows is accepted.
    r.setFieldValue("PREVISAO_ENTREGA", QDateTime(LotDay, QTime(0, 0)));

    // The fake hides the classification exactly as the editor would, for a stock request under the
    // unified chart. The account rules then run only where the real editor would run them.
    m_editor.visible = !(m_editor.unified == 1 && typed.tipo == 1);
    // The editor's account text follows the typed account, and 0 gives an empty field.
    m_editor.account = typed.account ? QString::number(typed.account) : QString();
    m_editor.delivery = LotDay;
    return r;
}

void TestRequestSaveRules::defaultsOfANewRequest()
{
    RequestLotValues values = lot(Fx::LotEmpty);
    // These values differ from lot(): no service order, no internal use and priority 1. The
    // assertions can then tell that applyDefaults copied them.
    values.sequencialOrdemServico = QVariant();
    values.usoInterno = QString();
    values.prioridade = 1;
    // The sequence's last value before the call. The new request number must come from a later
    // value.
    const int before = kovar::test::scalar(m_admin, "select last_value from kovar_mat.sq_solicitacao_compra").toInt();

    // The year is the workstation's: read on both sides, a New Year in between leaves two.
    const int yearBefore = QDate::currentDate().year();
    // newRequest already applied lot()'s defaults and cleared the cost object. The second
    // applyDefaults must fill them again from values.
    kovar::db::Query &r = newRequest(Typed());
    m_rules.applyDefaults(r, values);
    const int yearAfter = QDate::currentDate().year();

    // The cost object comes from the employee's record, even though newRequest had cleared it.
    QCOMPARE(r.fieldValue("CODIGO_OBJETO_CUSTO_ORCAMENTO").toInt(), Fx::EmployeeCostObject);
    QCOMPARE(r.fieldValue("CODIGO_EMPRESA").toInt(), Fx::Company);
    QCOMPARE(r.fieldValue("ID_SOLICITACAO_LOTE").toInt(), Fx::LotEmpty);
    QVERIFY(r.fieldValue("NUMERO_SOLICITACAO").toInt() > before);
    const int year = r.fieldValue("ANO_SOLICITACAO").toInt();
    QVERIFY2(year == yearBefore || year == yearAfter, qPrintable(QString::number(year)));
    QCOMPARE(r.fieldValue("FORMA").toInt(), 1);
    // DATA takes only the day of the lot's date.
    QCOMPARE(r.fieldByName("DATA")->asDate(), LotDay);
    QCOMPARE(r.fieldValue("CODIGO_ALMOXARIFADO").toInt(), Fx::Warehouse);
    QCOMPARE(r.fieldValue("CODIGO_FUNCIONARIO").toInt(), Fx::Employee);
    QCOMPARE(r.fieldValue("ORIGEM").toString(), QStringLiteral("L"));
    QCOMPARE(r.fieldValue("PRIORIDADE").toInt(), 1);
    QCOMPARE(r.fieldValue("TIPO").toInt(), 1);
    QVERIFY(r.fieldByName("SEQUENCIAL_ORDEM_SERVICO")->isNull());
    QVERIFY(r.fieldByName("USO_INTERNO")->isNull());
}

void TestRequestSaveRules::refusals_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("lote");
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("costObject");
    QTest::addColumn<int>("account");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<int>("baixa");       // the editor's write-off switch
    QTest::addColumn<int>("unified");     // configuration and editor: unified chart of accounts
    QTest::addColumn<int>("allowedObjects"); // the account's number of allowed cost objects
    QTest::addColumn<QString>("requester");
    QTest::addColumn<int>("deliveryDays"); // from the lot date; -99: empty
    QTest::addColumn<bool>("accountShown");
    QTest::addColumn<bool>("accountFieldRefuses");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("onlyWhenFocusable");

    // Kinds and focus go into int columns, converted from their enums.
    const int W = int(MessageKind::Warning), E = int(MessageKind::Error), I = int(MessageKind::Information);
    const QString cannot = "Este item não pode ser incluído na solicitação de compras porque ";
    const QString diverges = " diverge da regra dos ítens já incluídos!";
    const QString groupOff = "Não será possível comprar este material, pois o grupo do mesmo está desativado! \r(FAMILIA = ";
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    // tipo, lote, material, costObject, account, qty, baixa, unified, allowed, requester, days, shown, fieldRefuses
    row("stock request in a direct-application lot")
        << 1 << int(Fx::LotDirect) << int(Fx::MatLevelsA) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << "Não é permitido misturar itens de \"Aplicação Direta\" e \"Estoque\"  no mesma solicitação de compras"
        << W << int(RequestEditorField::None) << false;
    // A cost object with no approval rules is refused even in the empty lot, with no first item to
    // compare against.
    row("direct application: cost object without rules")
        << 2 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << int(Fx::CostWithoutRules) << 3101 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << cannot + "não possui Regras de Alçada de compras tipo \"Aplicação Direta\" para o \rObjeto de Custo: 9009 - SEM REGRAS"
        << W << int(RequestEditorField::None) << false;
    // LotDirect already holds an item, and that item's rules are the reference for the new cost
    // object's rules.
    row("direct application: levels differ from the first item")
        << 2 << int(Fx::LotDirect) << int(Fx::MatLevelsA) << int(Fx::CostLevelsOther) << 3101 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << cannot + "a Regra de Alçada para o Objeto de Custo 9003 - REGRAS OUTRAS" + diverges
        << W << int(RequestEditorField::None) << false;
    row("direct application: value rules differ from the first item")
        << 2 << int(Fx::LotDirect) << int(Fx::MatLevelsA) << int(Fx::CostByValue) << 3101 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << cannot + "a Regra de Alçada (POR VALOR) para o Objeto de Custo 9004 - REGRAS POR VALOR" + diverges
        << W << int(RequestEditorField::None) << false;
    row("stock: family and group without rules")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatWithoutRules) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << cannot + "não possui Regras de Alçada de compras tipo \"Estoque\" para a Família: 91 - FAMILIA DE TESTE e o Grupo: 5 - SEM REGRAS"
        << W << int(RequestEditorField::None) << false;
    row("stock: levels differ from the first item")
        << 1 << int(Fx::LotStock) << int(Fx::MatLevelsOther) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << cannot + "a Regra de Alçada para a Família 91 - FAMILIA DE TESTE e Grupo 3 - NIVEIS OUTROS" + diverges
        << W << int(RequestEditorField::None) << false;
    row("stock: value rules differ from the first item")
        << 1 << int(Fx::LotStock) << int(Fx::MatByValue) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << cannot + "a Regra de Alçada (POR VALOR) para a Família 91 - FAMILIA DE TESTE e Grupo 4 - POR VALOR" + diverges
        << W << int(RequestEditorField::None) << false;
    row("reference is the first stored by year and number, not the first inserted")
        << 1 << int(Fx::LotOrdered) << int(Fx::MatLevelsOther) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << cannot + "a Regra de Alçada para a Família 91 - FAMILIA DE TESTE e Grupo 3 - NIVEIS OUTROS" + diverges
        << W << int(RequestEditorField::None) << false;
    // Material refusals focus the warehouse field. A wrong warehouse is information, and the other
    // material faults below are errors.
    row("material not in the request's warehouse")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatOtherWarehouse) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << "Material não pertence ao almoxarifado informado, verifique!" << I << int(RequestEditorField::Warehouse) << false;
    row("blocked material")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatBlocked) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << "Não é possível realizar esta operação com um material bloqueado !" << E << int(RequestEditorField::Warehouse) << false;
    // These rows turn the write-off switch off (0), and the group, product and material-kind texts
    // below are expected with it off.
    row("group the user may not request")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatNotPermitted) << 0 << 0 << 1.0 << 0 << 1 << 0 << "1" << 0 << true << false
        << "Material inexistente ou não permitido!" << E << int(RequestEditorField::Warehouse) << false;
    row("inactive group")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatGroupInactive) << 0 << 0 << 1.0 << 0 << 1 << 0 << "1" << 0 << true << false
        << groupOff + "91 - FAMILIA DE TESTE; GRUPO = 6 - DESATIVADO)" << E << int(RequestEditorField::Warehouse) << false;
    row("group without an active flag")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatGroupNull) << 0 << 0 << 1.0 << 0 << 1 << 0 << "1" << 0 << true << false
        << groupOff + "91 - FAMILIA DE TESTE; GRUPO = 7 - SEM SITUACAO)" << E << int(RequestEditorField::Warehouse) << false;
    row("product")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatProduct) << 0 << 0 << 1.0 << 0 << 1 << 0 << "1" << 0 << true << false
        << "ATENÇÃO: Informe um material válido, pois este, é um produto !" << E << int(RequestEditorField::Warehouse) << false;
    row("direct-application material on a stock request")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatDirect) << 0 << 0 << 1.0 << 0 << 1 << 0 << "1" << 0 << true << false
        << "Material imcompatível com o tipo de solicitação\rPara o tipo de soliticação:\r1) ESTOQUE: somente serão aceitos "
           "materiais de estoque\r2) APLICAÇÃO DIRETA: Aceita materiais de estoque e materiais de aplicação direta"
        << E << int(RequestEditorField::Warehouse) << false;
    row("no default unit")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatNoUnit) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << "ATENÇÃO: Este material não possui uma unidade conversão default !" << E << int(RequestEditorField::Warehouse) << false;
    row("not released for purchase")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatNotReleased) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << "ATENÇÃO: Este material não está liberado para compra.\rPor favor entre em contato com o Departamento de Compras."
        << E << int(RequestEditorField::Warehouse) << false;
    row("identification forbids buying")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatNotBuyable) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << "ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! "
        << E << int(RequestEditorField::Warehouse) << false;
    // Cost object 101 is not one of the user's, so the refusal focuses the cost object field.
    row("cost object not one of the user's")
        << 2 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << 101 << 3101 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << "ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !"
        << E << int(RequestEditorField::CostObject) << false;
    row("quantity zero")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << 0 << 0 << 0.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << "A quantidade deve ser maior ZERO !" << E << int(RequestEditorField::Quantity) << false;
    // The column keeps four decimals: the table would hold 0.00004 as 0 and refuse it.
    row("quantity that rounds to zero at the column's four decimals")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << 0 << 0 << 0.00004 << 1 << 1 << 0 << "1" << 0 << true << false
        << "A quantidade deve ser maior ZERO !" << E << int(RequestEditorField::Quantity) << false;
    // Only this row gives the classification a non-zero count of allowed cost objects. With that
    // count, the typed object is refused for account 3101.
    row("cost object not allowed for the account")
        << 2 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << int(Fx::CostLevelsA) << 3101 << 1.0 << 1 << 1 << 2 << "1" << 0 << true << false
        << "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "
        << E << int(RequestEditorField::CostObject) << false;
    // Account 3199 is refused for the company although the fake editor's classification accepts
    // it.
    row("account not valid for the company")
        << 2 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << int(Fx::CostLevelsA) << 3199 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << false
        << "Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "
        << E << int(RequestEditorField::Account) << false;
    // accountFieldRefuses makes the fake editor return its own warning, which check passes on
    // unchanged in message, kind, focus and flag.
    row("the account field's own check refuses")
        << 2 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << int(Fx::CostLevelsA) << 3101 << 1.0 << 1 << 1 << 0 << "1" << 0 << true << true
        << "Empenho Desativado!!" << W << int(RequestEditorField::Account) << false;
    // The delivery rows and the missing stock record row are the only ones whose focus applies
    // only when the field can take it.
    row("delivery one day before the lot date")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << -1 << true << false
        << "A data de solicitação (10/03/2026)\rnão pode ser maior do que a\rdata prevista para entrega (09/03/2026)."
        << W << int(RequestEditorField::DeliveryDate) << true;
    // -99 leaves the editor's date invalid, so the message shows empty parentheses where the
    // delivery date goes.
    row("delivery date empty")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << 0 << 0 << 1.0 << 1 << 1 << 0 << "1" << -99 << true << false
        << "A data de solicitação (10/03/2026)\rnão pode ser maior do que a\rdata prevista para entrega ()."
        << W << int(RequestEditorField::DeliveryDate) << true;
    // accountShown false empties the editor's account text although the row still holds 3101. The
    // missing account is judged by the editor's field.
    row("no account, unified chart of accounts")
        << 2 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << int(Fx::CostLevelsA) << 3101 << 1.0 << 1 << 1 << 0 << "1" << 0 << false << false
        << "É necessário informar a Conta contábil!" << E << int(RequestEditorField::Account) << false;
    // Without the unified chart, the same missing account is worded as a missing commitment.
    row("no commitment, without the unified chart")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << 0 << 0 << 1.0 << 1 << 0 << 0 << "1" << 0 << false << false
        << "É necessário informar o Empenho !" << E << int(RequestEditorField::Account) << false;
    row("no requester")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatLevelsA) << 0 << 0 << 1.0 << 1 << 1 << 0 << "" << 0 << true << false
        << "Precisa digitar Solicitante !" << E << int(RequestEditorField::Requester) << false;
    // Same material as the warehouse row above, but with write-off off the missing stock record is
    // an error with another text.
    row("no stock record, write-off switch off")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatOtherWarehouse) << 0 << 0 << 1.0 << 0 << 1 << 0 << "1" << 0 << true << false
        << "ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!"
        << E << int(RequestEditorField::Warehouse) << true;
}

void TestRequestSaveRules::refusals()
{
    QFETCH(int, tipo);
    QFETCH(int, lote);
    QFETCH(int, material);
    QFETCH(int, costObject);
    QFETCH(int, account);
    QFETCH(double, quantity);
    QFETCH(int, baixa);
    QFETCH(int, unified);
    QFETCH(int, allowedObjects);
    QFETCH(QString, requester);
    QFETCH(int, deliveryDays);
    QFETCH(bool, accountShown);
    QFETCH(bool, accountFieldRefuses);
    QFETCH(QString, message);
    QFETCH(int, kind);
    QFETCH(int, focus);
    QFETCH(bool, onlyWhenFocusable);

    // The configuration and the fake editor must agree on the chart before newRequest, which reads
    // m_editor.unified to set visibility.
    admin(QStringLiteral("update kovar.config_kovar set plano_contas_unificado = %1").arg(unified));
    m_editor.unified = unified;
    kovar::db::Query &r = newRequest({tipo, lote, material, costObject, account, quantity});
    m_editor.utilizaBaixa = baixa;
    m_editor.requester = requester;
    // Set after newRequest, which resets the editor's delivery date and account text.
    m_editor.delivery = deliveryDays == -99 ? QDate() : LotDay.addDays(deliveryDays);
    if (!accountShown)
        m_editor.account.clear();
    // Rebuilt for each row so that only the count of allowed cost objects varies.
    m_editor.classification = AccountClassification{true, 1, allowedObjects, QVariant(), 3};
    if (accountFieldRefuses)
        m_editor.accountFieldRefusal = SaveRefusal{"Empenho Desativado!!", MessageKind::Warning, RequestEditorField::Account, false};

    // A refusal must leave the row in Insert with the typed quantity and material, as the last
    // comparisons confirm.
    const std::optional<SaveRefusal> refusal = m_rules.check(r, lot(lote), m_editor);
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(int(refusal->kind), kind);
    QCOMPARE(int(refusal->focus), focus);
    QCOMPARE(refusal->focusOnlyWhenFocusable, onlyWhenFocusable);
    QCOMPARE(r.state(), kovar::db::DataSetState::Insert);
    QCOMPARE(r.fieldValue("QUANTIDADE").toDouble(), quantity);
    QCOMPARE(r.fieldValue("CODIGO_MATERIAL").toInt(), material);
}

void TestRequestSaveRules::approvalRulesThatAgreePass_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("lote");
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("costObject");
    // Each new item here has the same approval rules as the lot's first item, or is the first item
    // itself, so the save passes.
    QTest::newRow("direct application, same levels as the first item")
        << 2 << int(Fx::LotDirect) << int(Fx::MatLevelsA) << int(Fx::CostLevelsB);
    QTest::newRow("direct application, the same cost object as the first item")
        << 2 << int(Fx::LotDirect) << int(Fx::MatLevelsB) << int(Fx::CostLevelsA);
    QTest::newRow("stock, group with the same levels as the first item")
        << 1 << int(Fx::LotStock) << int(Fx::MatLevelsB) << 0;
    // In the empty lot only the existence of rules is checked, so even rules by value pass.
    QTest::newRow("stock, first request of the lot: only the rules' existence")
        << 1 << int(Fx::LotEmpty) << int(Fx::MatByValue) << 0;
    QTest::newRow("direct application, first request of the lot")
        << 2 << int(Fx::LotEmpty) << int(Fx::MatDirect) << int(Fx::CostByValue);
}

void TestRequestSaveRules::approvalRulesThatAgreePass()
{
    QFETCH(int, tipo);
    QFETCH(int, lote);
    QFETCH(int, material);
    QFETCH(int, costObject);
    // Direct requests carry account 3101. Stock requests carry none, since the classification is
    // hidden for them.
    kovar::db::Query &r = newRequest({tipo, lote, material, costObject, tipo == 2 ? 3101 : 0, 1});
    const std::optional<SaveRefusal> refusal = m_rules.check(r, lot(lote), m_editor);
    QVERIFY2(!refusal, refusal ? qPrintable(refusal->message) : "");
    // A passing save also replaces the typed CX unit with UN.
    QCOMPARE(r.fieldValue("CODIGO_UNIDADE_MEDIDA").toString(), QStringLiteral("UN"));
}

void TestRequestSaveRules::approvalAuthority_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("lote");
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("costObject");
    QTest::addColumn<QString>("message"); // the warning that refuses the save; empty: it passes

    const QString cannot = "Este item não pode ser incluído na solicitação de compras porque ";
    const QString diverges = " diverge da regra dos ítens já incluídos!";
    // Message builders: cost-object texts for direct requests and family-and-group texts for stock
    // requests, each with a levels and a by-value wording.
    const auto costLevels = [&](const char *object) { return cannot + "a Regra de Alçada para o Objeto de Custo " + object + diverges; };
    const auto costValues = [&](const char *object) {
        return cannot + "a Regra de Alçada (POR VALOR) para o Objeto de Custo " + object + diverges;
    };
    const auto groupLevels = [&](const char *group) {
        return cannot + "a Regra de Alçada para a Família 91 - FAMILIA DE TESTE e Grupo " + group + diverges;
    };
    const auto groupValues = [&](const char *group) {
        return cannot + "a Regra de Alçada (POR VALOR) para a Família 91 - FAMILIA DE TESTE e Grupo " + group + diverges;
    };
    // direct always types MatLevelsA, so only the cost object varies. stock types no cost object,
    // so only the material varies.
    const auto direct = [](const char *name, int lote, int costObject, const QString &message) {
        QTest::newRow(name) << 2 << lote << int(Fx::MatLevelsA) << costObject << message;
    };
    const auto stock = [](const char *name, int lote, int material, const QString &message) {
        QTest::newRow(name) << 1 << lote << material << 0 << message;
    };

    // The new item's rules minus the reference item's must leave nothing: a subset passes, a
    // superset does not; value rows compare their ceiling and all four approvers; only the rules
    // of the request's company count, on either side.
    direct("direct: value rows that agree", Fx::LotDirectValue, Fx::CostValueMariaB, QString());
    // A different ceiling or a different approver puts a value row in the new item that the
    // reference lacks. The difference is then not empty and the save is refused.
    direct("direct: value ceiling differs", Fx::LotDirectValue, Fx::CostValueCeiling, costValues("9013 - VALOR DOIS MIL"));
    direct("direct: value approver differs", Fx::LotDirectValue, Fx::CostValueJoana, costValues("9014 - VALOR MIL JOANA"));
    // The wide reference with the narrower item passes. The narrow reference with the wide item
    // keeps its extra row and is refused.
    direct("direct: value rows a subset of the reference's", Fx::LotDirectValueWide, Fx::CostValueMaria, QString());
    direct("direct: value rows a superset of the reference's", Fx::LotDirectValue, Fx::CostValueWide,
           costValues("9015 - VALOR MIL E CINCO MIL"));
    // A levels item against a reference by value is refused with the levels wording, named after
    // the new item's cost object.
    direct("direct: levels against a reference by value", Fx::LotDirectValue, Fx::CostLevelsA, costLevels("9001 - REGRAS A"));
    direct("direct: level 3 differs", Fx::LotDirect, Fx::CostLevel3, costLevels("9016 - NIVEL 3"));
    direct("direct: level 4 differs", Fx::LotDirect, Fx::CostLevel4, costLevels("9017 - NIVEL 4"));
    direct("direct: level sets a subset of the reference's", Fx::LotDirectTwoSets, Fx::CostLevelsA, QString());
    direct("direct: level sets a superset of the reference's", Fx::LotDirect, Fx::CostTwoLevelSets,
           costLevels("9020 - DOIS CONJUNTOS"));
    // Another company's rows beside the company's own are ignored, so the company's rows alone
    // must agree.
    direct("direct: another company's rules beside the company's", Fx::LotDirect, Fx::CostOtherCompanyToo, QString());
    // The reference's rows of another company are ignored as well. What remains of the reference
    // differs from the new item.
    direct("direct: another company's rules of the reference do not count", Fx::LotDirectOtherCompany,
           Fx::CostLevelsOther, costLevels("9003 - REGRAS OUTRAS"));
    // Rules of another company only count as no rules at all, with or without a first item in the
    // lot.
    direct("direct: only another company's rules, first item", Fx::LotEmpty, Fx::CostOtherCompanyOnly,
           cannot + "não possui Regras de Alçada de compras tipo \"Aplicação Direta\" para o \rObjeto de Custo: 9019 - SO OUTRA EMPRESA");
    direct("direct: only another company's rules, with a reference", Fx::LotDirect, Fx::CostOtherCompanyOnly,
           cannot + "não possui Regras de Alçada de compras tipo \"Aplicação Direta\" para o \rObjeto de Custo: 9019 - SO OUTRA EMPRESA");

    stock("stock: value rows that agree", Fx::LotStockValue, Fx::MatValueMariaB, QString());
    stock("stock: value ceiling differs", Fx::LotStockValue, Fx::MatValueCeiling, groupValues("13 - VALOR DOIS MIL"));
    stock("stock: value approver differs", Fx::LotStockValue, Fx::MatValueJoana, groupValues("18 - VALOR MIL JOANA"));
    stock("stock: value rows a subset of the reference's", Fx::LotStockValueWide, Fx::MatValueMaria, QString());
    stock("stock: value rows a superset of the reference's", Fx::LotStockValue, Fx::MatValueWide,
          groupValues("17 - VALOR MIL E CINCO MIL"));
    stock("stock: levels against a reference by value", Fx::LotStockValue, Fx::MatLevelsA, groupLevels("1 - NIVEIS A"));
    stock("stock: level 3 differs", Fx::LotStock, Fx::MatLevel3, groupLevels("14 - NIVEL 3"));
    stock("stock: level 4 differs", Fx::LotStock, Fx::MatLevel4, groupLevels("19 - NIVEL 4"));
    stock("stock: another company's rules beside the company's", Fx::LotStock, Fx::MatOtherCompanyToo, QString());
    stock("stock: another company's rules of the reference do not count", Fx::LotStockOtherCompany, Fx::MatLevelsOther,
          groupLevels("3 - NIVEIS OUTROS"));
    stock("stock: only another company's rules", Fx::LotEmpty, Fx::MatOtherCompanyOnly,
          cannot + "não possui Regras de Alçada de compras tipo \"Estoque\" para a Família: 91 - FAMILIA DE TESTE e o Grupo: 16 - SO OUTRA EMPRESA");
}

// The approval authority of a new item against the lot's first stored item, case by case.
void TestRequestSaveRules::approvalAuthority()
{
    QFETCH(int, tipo);
    QFETCH(int, lote);
    QFETCH(int, material);
    QFETCH(int, costObject);
    QFETCH(QString, message);
    kovar::db::Query &r = newRequest({tipo, lote, material, costObject, tipo == 2 ? 3101 : 0, 1});
    const std::optional<SaveRefusal> refusal = m_rules.check(r, lot(lote), m_editor);
    // An empty message means the save passes and fills the unit. Otherwise the refusal is a
    // warning without focus and the row stays in Insert.
    if (message.isEmpty()) {
        QVERIFY2(!refusal, refusal ? qPrintable(refusal->message) : "");
        QCOMPARE(r.fieldValue("CODIGO_UNIDADE_MEDIDA").toString(), QStringLiteral("UN"));
        return;
    }
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->kind, MessageKind::Warning);
    QCOMPARE(refusal->focus, RequestEditorField::None);
    QCOMPARE(r.state(), kovar::db::DataSetState::Insert);
}

void TestRequestSaveRules::automaticApproval_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<QString>("flag");     // already on the request; empty: none
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("approvedNow"); // date and approver set by this save
    // The rules' confirmation setting decides the flag: 0 or empty approves at once (S), and 1
    // leaves the request pending (P).
    QTest::newRow("no confirmation needed (0): approved") << int(Fx::MatLevelsA) << "" << "S" << true;
    QTest::newRow("confirmation needed (1): awaiting approval") << int(Fx::MatWithoutRules) << "" << "P" << false;
    QTest::newRow("confirmation flag empty counts as 0") << int(Fx::MatConfirmaNull) << "" << "S" << true;
    // A flag already on the request is kept, together with its approval date and approver.
    QTest::newRow("an approved request keeps its flag") << int(Fx::MatWithoutRules) << "S" << "S" << false;
    QTest::newRow("a rejected request keeps its flag") << int(Fx::MatLevelsA) << "N" << "N" << false;
}

void TestRequestSaveRules::automaticApproval()
{
    QFETCH(int, material);
    QFETCH(QString, flag);
    QFETCH(QString, expected);
    QFETCH(bool, approvedNow);
    // Direct application, so that the approval rules are those of the cost object.
    kovar::db::Query &r = newRequest({2, Fx::LotEmpty, material, Fx::CostLevelsA, 3101, 1});
    // A fixed past moment, so a kept date can be told apart from one the save sets.
    const QDateTime earlier(QDate(2020, 1, 2), QTime(8, 0));
    if (!flag.isEmpty()) {
        r.setFieldValue("APROVADO", flag);
        r.setFieldValue("DATA_APROVACAO", earlier);
        r.setFieldValue("AUTORIZANTE", "maria");
    }
    // Server times taken on both sides of the check bound the approval moment.
    const QDateTime before = serverNow();
    const std::optional<SaveRefusal> refusal = m_rules.check(r, lot(Fx::LotEmpty), m_editor);
    const QDateTime after = serverNow();
    QVERIFY2(!refusal, refusal ? qPrintable(refusal->message) : "");
    QCOMPARE(r.fieldValue("APROVADO").toString(), expected);
    if (approvedNow) {
        // The server's moment of the save, in whole seconds.
        const QDateTime approvedAt = r.fieldByName("DATA_APROVACAO")->asDateTime();
        // The save stores whole seconds, so the lower bound drops before's milliseconds: a before
        // at 08:15:20.730 becomes 08:15:20.000.
        QVERIFY2(approvedAt >= before.addMSecs(-before.time().msec()) && approvedAt <= after,
                 qPrintable(approvedAt.toString(Qt::ISODateWithMs)));
        // The approver set by the save is the application user in lower case.
        QCOMPARE(r.fieldValue("AUTORIZANTE").toString(), kovar::test::TestDatabase::instance().appUser().toLower());
    } else if (!flag.isEmpty()) {
        QCOMPARE(r.fieldByName("DATA_APROVACAO")->asDateTime(), earlier);
        QCOMPARE(r.fieldValue("AUTORIZANTE").toString(), QStringLiteral("maria"));
    } else {
        QVERIFY(r.fieldByName("DATA_APROVACAO")->isNull());
        QVERIFY(r.fieldByName("AUTORIZANTE")->isNull());
    }
}

void TestRequestSaveRules::stockRequestIsChargedToGroupAndWarehouse_data()
{
    QTest::addColumn<int>("groupAccounts");
    QTest::addColumn<int>("account");
    // utiliza_grupo_contas 0 charges the group's own stock account, and 1 the stock account of the
    // group account table.
    QTest::newRow("the group's own stock account") << 0 << int(Fx::GroupStockAccount);
    QTest::newRow("the group account table's stock account") << 1 << int(Fx::GroupTableStockAccount);
}

void TestRequestSaveRules::stockRequestIsChargedToGroupAndWarehouse()
{
    QFETCH(int, groupAccounts);
    QFETCH(int, account);
    admin(QStringLiteral("update kovar.config_kovar set utiliza_grupo_contas = %1").arg(groupAccounts));
    // The typed cost object and account are replaced for a stock request: the account comes from
    // the group and the cost object from the warehouse.
    kovar::db::Query &r = newRequest({1, Fx::LotStock, Fx::MatLevelsB, Fx::CostLevelsA, 3101, 2});
    const std::optional<SaveRefusal> refusal = m_rules.check(r, lot(Fx::LotStock), m_editor);
    QVERIFY2(!refusal, refusal ? qPrintable(refusal->message) : "");
    QCOMPARE(r.fieldValue("CODIGO_EMPENHO").toInt(), account);
    QCOMPARE(r.fieldValue("CODIGO_OBJETO_CUSTO_ORCAMENTO").toInt(), int(Fx::WarehouseCostObject));
    QCOMPARE(r.fieldValue("CODIGO_UNIDADE_MEDIDA").toString(), QStringLiteral("UN"));
    QVERIFY(m_editor.verifiedAccounts.isEmpty()); // classification hidden: no account rules
}

void TestRequestSaveRules::costObjectFromTheAccount_data()
{
    QTest::addColumn<bool>("employeeHasCostObject");
    QTest::addColumn<int>("accountNeedsCostObject");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariant>("costObject");
    // An empty cost object on an account that needs one is filled from the user's employee record.
    // With none there, the save is refused with focus on the cost object.
    QTest::newRow("empty cost object takes the user's own")
        << true << 1 << QString() << QVariant(int(Fx::EmployeeCostObject));
    QTest::newRow("user without a cost object")
        << false << 1 << "ATENÇÃO: Objeto de custo não informado para o usuário corrente. Verifique!" << QVariant();
    // An account needing no cost object clears the field, even though the employee has one.
    QTest::newRow("an account without cost objects clears it")
        << true << 0 << QString() << QVariant();
}

void TestRequestSaveRules::costObjectFromTheAccount()
{
    QFETCH(bool, employeeHasCostObject);
    QFETCH(int, accountNeedsCostObject);
    QFETCH(QString, message);
    QFETCH(QVariant, costObject);
    if (!employeeHasCostObject)
        admin("update kovar_rh.funcionario set codigo_objeto_custo = null where codigo_funcionario = 1");
    // Account 3101 of company 1 requires a cost object.
    kovar::db::Query &r = newRequest({2, Fx::LotEmpty, Fx::MatLevelsA, 0, 3101, 1});
    // The row decides only whether the account requires a cost object. The count of allowed
    // objects stays 0.
    m_editor.classification = AccountClassification{true, accountNeedsCostObject, 0, QVariant(), 3};
    // Without a cost object the approval rules of the direct application have nothing to go by.
    admin("update kovar_mat.parametro_materiais set ativar_alcadas_compras = 0 where codigo_empresa = 1");
    const std::optional<SaveRefusal> refusal = m_rules.check(r, lot(Fx::LotEmpty), m_editor);
    if (message.isEmpty()) {
        QVERIFY2(!refusal, refusal ? qPrintable(refusal->message) : "");
    } else {
        QVERIFY(refusal);
        QCOMPARE(refusal->message, message);
        QCOMPARE(refusal->focus, RequestEditorField::CostObject);
    }
    // Nullness is compared first, so a cleared field is not read as code 0.
    QCOMPARE(r.fieldValue("CODIGO_OBJETO_CUSTO_ORCAMENTO").isNull(), costObject.isNull());
    if (!costObject.isNull())
        QCOMPARE(r.fieldValue("CODIGO_OBJETO_CUSTO_ORCAMENTO").toInt(), costObject.toInt());
    // On a pass the account rules ran exactly once, for 3101.
    if (message.isEmpty())
        QCOMPARE(m_editor.verifiedAccounts, (QList<QVariant>{3101}));
}

void TestRequestSaveRules::boundariesThatPass_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<int>("deliveryDays");
    QTest::newRow("quantity 0.001, delivery on the lot date") << 0.001 << 0;
    // At four decimals 0.00005 rounds up to 0.0001, the column's smallest positive value, and
    // passes. 0.00004 rounds to 0 and is refused.
    QTest::newRow("quantity 0.00005, stored as the column's smallest") << 0.00005 << 0;
    QTest::newRow("delivery after the lot date") << 1.0 << 30;
}

void TestRequestSaveRules::boundariesThatPass()
{
    QFETCH(double, quantity);
    QFETCH(int, deliveryDays);
    kovar::db::Query &r = newRequest({1, Fx::LotEmpty, Fx::MatLevelsA, 0, 0, quantity});
    m_editor.delivery = LotDay.addDays(deliveryDays);
    const std::optional<SaveRefusal> refusal = m_rules.check(r, lot(Fx::LotEmpty), m_editor);
    QVERIFY2(!refusal, refusal ? qPrintable(refusal->message) : "");
}

// The lot's only stored request differs by level; another session deletes it before the save.
void TestRequestSaveRules::lotEmptiedByAnotherSessionHasNoReference()
{
    kovar::db::Query &r = newRequest({2, Fx::LotToEmpty, Fx::MatLevelsA, Fx::CostLevelsA, 3101, 1});
    QVERIFY(m_rules.check(r, lot(Fx::LotToEmpty), m_editor)); // still there: refused
    // The admin connection plays the other session. The module's buffered row is not touched.
    admin("delete from kovar_mat.solicitacao_compra where id_solicitacao_lote = 9910004");
    // The same buffered row, checked again, finds no reference item and passes as a first item
    // would.
    const std::optional<SaveRefusal> refusal = m_rules.check(r, lot(Fx::LotToEmpty), m_editor);
    QVERIFY2(!refusal, refusal ? qPrintable(refusal->message) : "");
    QCOMPARE(r.state(), kovar::db::DataSetState::Insert);
    // The passing check sent nothing to the table, so the lot is still empty.
    QCOMPARE(kovar::test::scalar(m_admin, "select count(*) from kovar_mat.solicitacao_compra "
                                          "where id_solicitacao_lote = 9910004"),
             QStringLiteral("0"));
}

void TestRequestSaveRules::statementErrorLeavesTheRequestAsTyped()
{
    kovar::db::Query &r = newRequest({1, Fx::LotEmpty, Fx::MatLevelsA, 0, 0, 7});
    // With the unit conversion table renamed, one of the save's statements fails on the server.
    admin("alter table kovar_mat.conversao_unidade rename to conversao_unidade_fora");
    // check throws DbError instead of returning a refusal, and leaves the quantity, the typed unit
    // and the approval flag as they were typed.
    QVERIFY_THROWS_EXCEPTION(kovar::db::DbError, m_rules.check(r, lot(Fx::LotEmpty), m_editor));
    QCOMPARE(r.state(), kovar::db::DataSetState::Insert);
    QCOMPARE(r.fieldValue("QUANTIDADE").toDouble(), 7.0);
    QCOMPARE(r.fieldValue("CODIGO_UNIDADE_MEDIDA").toString(), QStringLiteral("CX"));
    QVERIFY(r.fieldByName("APROVADO")->isNull());
    // The session goes on.
    admin("alter table kovar_mat.conversao_unidade_fora rename to conversao_unidade");
    // Once the table is back, the same row passes. The failure left nothing behind in the rules
    // object or the session.
    QVERIFY(!m_rules.check(r, lot(Fx::LotEmpty), m_editor));
}

// A direct-application save through every rule: the reads that depend only on the request go in
// one round trip, the two approval comparisons with the first item in a second one.
void TestRequestSaveRules::readsOfOneSaveTravelTogether()
{
    kovar::db::Query &r = newRequest({2, Fx::LotDirect, Fx::MatLevelsA, Fx::CostLevelsB, 3101, 1});
    kovar::db::Database &db = r.database();
    // The counters are zeroed after newRequest, so only the check's own traffic is counted.
    db.resetTraffic();
    const std::optional<SaveRefusal> refusal = m_rules.check(r, lot(Fx::LotDirect), m_editor);
    QVERIFY2(!refusal, refusal ? qPrintable(refusal->message) : "");
    // The number of round trips is pinned exactly, while the number of statements is only bounded,
    // at 30.
    QCOMPARE(db.traffic().roundTrips, 2);
    QVERIFY2(db.traffic().statements <= 30, qPrintable(QString::number(db.traffic().statements)));
}

void TestRequestSaveRules::materialBloqueado_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<bool>("blocked");
    // A material blocked and later released counts as not blocked, and so does an unknown code.
    QTest::newRow("latest history entry blocks") << int(Fx::MatBlocked) << true;
    QTest::newRow("blocked, then released") << int(Fx::MatLevelsA) << false;
    QTest::newRow("no history, active") << int(Fx::MatDirect) << false;
    QTest::newRow("unknown material") << 999999 << false;
}

void TestRequestSaveRules::materialBloqueado()
{
    QFETCH(int, material);
    QFETCH(bool, blocked);
    QCOMPARE(m_rules.materialBloqueado(material), blocked);
}

// QTEST_GUILESS_MAIN runs the slots with a QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestRequestSaveRules)
#include "tst_requestsaverules.moc"
