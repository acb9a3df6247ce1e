/*
 * Runs the purchase request editor's field-exit rules against a test database. It covers material,
 * account and cost-object checks, the company, warehouse, employee and work-order lookups, stock
 * figures, attachment storage and the headless editor state. Each test function gets a fresh
 * EditorFixture and an AppSession for the fixture's company in init. cleanup cleans the fixture
 * while the session is still open, then releases them in the reverse of the order they were made.
 * Data-driven tests pass codes and expected messages through QTest columns, with an empty expected
 * message standing for acceptance. The checks return verdicts whose optional refusal carries the
 * message, its kind and the field to focus, and the tests compare these directly.
 */
#include "appsession.h"
#include "editorfixture.h"

#include <purchasing/requestrules/accountcheck.h>
#include <purchasing/requestrules/accountrules.h>
#include <purchasing/requests/attachmentstore.h>
#include <purchasing/requestrules/costobjectcheck.h>
#include <purchasing/requestrules/headlessrequesteditorstate.h>
#include <purchasing/requestrules/materialcheck.h>
#include <purchasing/requests/requestlookups.h>
#include <purchasing/requests/stockfigures.h>

#include <platform/db/field.h>
#include <platform/db/query.h>
#include <session/userfilefolder.h>
#include <tests/support/testdatabase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace kovar::purchasing;
using namespace kovar::purchasing::test;

namespace {

// The material exit as the editor runs it: the checks, then the release of the identification.
// An empty text means the material was accepted.
QString materialVerdict(int material, int tipo, const QString &almoxarifado, int utilizaBaixa)
{
    // MaterialCheck::check gets the code as text, while describe below takes the integer. A
    // refusal from check returns at once, so a material that check refuses never reaches the
    // identification release.
    const MaterialCheck::Verdict verdict =
        MaterialCheck::check({QString::number(material), tipo, almoxarifado, utilizaBaixa});
    if (verdict.refusal)
        return verdict.refusal->message;
    // The release step runs only after check accepted. Its refusal message becomes the result, and
    // with no release refusal the function falls through to the empty string.
    const std::optional<SaveRefusal> release = MaterialCheck::releaseRefusal(MaterialCheck::describe(material));
    return release ? release->message : QString();
}

} // namespace

// Each _data slot builds QTest rows that its paired slot reads back with QFETCH by column name.
// The names and types in addColumn must match the QFETCH lines exactly, or the fetch fails at run
// time.
class tst_RequestEditorRules : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void materialExit_data();
    void materialExit();
    void typeAgainstMaterial_data();
    void typeAgainstMaterial();
    void accountExit_data();
    void accountExit();
    void proposedAccount();
    void costObjectRules_data();
    void costObjectRules();
    void costObjectExit();
    void lookups();
    void stockFigures();
    void attachmentRefusals();
    void attachmentNames_data();
    void attachmentNames();
    void temporaryCopyIsReplaced();
    void headlessStateFromConfiguration();

private:
    // Recreated in init for every test function. cleanup calls clean() on it before it is
    // destroyed, so rows inserted by one test are handed to the fixture's clean-up before the next
    // test starts.
    std::unique_ptr<EditorFixture> m_fixture;
    // Opened for EditorFixture::Company after the fixture exists, and reset before the fixture is.
    std::unique_ptr<AppSession> m_session;
};

void tst_RequestEditorRules::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    m_session = std::make_unique<AppSession>(EditorFixture::Company);
}

void tst_RequestEditorRules::cleanup()
{
    // clean runs while the session is still alive. The session is then released before the
    // fixture, the reverse of the order init built them.
    m_fixture->clean();
    m_session.reset();
    m_fixture.reset();
}

void tst_RequestEditorRules::materialExit_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("almoxarifado");
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<QString>("message");

    // Different causes inside MaterialCheck can end in the same text: the inactive group and the
    // direct-application material on a stock request both expect notInWarehouse. The message alone
    // therefore does not tell which rule fired.
    const QString blocked = QStringLiteral("Não é possível realizar esta operação com um material bloqueado !");
    const QString notInWarehouse =
        QStringLiteral("Material não cadastrado para o almoxarifado informado ou não Existente !");
    const QString notFound = QStringLiteral("Material não Existente !");
    // Columns in order: material code, request type, warehouse text, write-off switch, and the
    // expected refusal (empty when accepted).
    QTest::newRow("blocked by its latest history entry") << 1025 << 1 << "2" << 1 << blocked;
    QTest::newRow("blocked by its situation, without history") << 1036 << 1 << "2" << 1 << blocked;
    QTest::newRow("blocked once, released since") << 1023 << 1 << "2" << 1 << QString();
    QTest::newRow("not in the typed warehouse") << 1044 << 1 << "3" << 1 << notInWarehouse;
    // Same material and warehouse as the row above. With the write-off switch at 0 the refusal
    // turns into the not-found text instead of the warehouse text.
    QTest::newRow("not in the typed warehouse, no write-off") << 1044 << 1 << "3" << 0 << notFound;
    // An empty warehouse text lifts the warehouse restriction, so the material refused for
    // warehouse 3 two rows up is accepted here.
    QTest::newRow("any warehouse when none is typed") << 1044 << 1 << "" << 1 << QString();
    QTest::newRow("group not permitted to the user")
        << 1141 << 1 << "3" << 1
        << QStringLiteral("Usuário conectado não tem permissão para solicitar compra deste Material. Verificar "
                          "permissão \"Solicitar Compra\" no cadastro de grupos de Família!");
    QTest::newRow("inactive group") << 1085 << 1 << "2" << 1 << notInWarehouse;
    QTest::newRow("not purchasable by its identification")
        << 1034 << 1 << "2" << 1
        << QStringLiteral("ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! ");
    // Only the request type differs between this row and the next. Type 1 refuses the
    // direct-application material with the warehouse text, and type 2 accepts it.
    QTest::newRow("direct-application material on a stock request") << 1069 << 1 << "2" << 1 << notInWarehouse;
    QTest::newRow("direct-application material on a direct request") << 1069 << 2 << "2" << 1 << QString();
    QTest::newRow("service on a direct request") << EditorFixture::ServiceMaterial << 2 << "2" << 1 << QString();
    // A code with no material behind it gives the not-found text even with no warehouse typed and
    // the write-off switch off.
    QTest::newRow("unknown code") << 999999 << 2 << "" << 0 << notFound;
}

void tst_RequestEditorRules::materialExit()
{
    QFETCH(int, material);
    QFETCH(int, tipo);
    QFETCH(QString, almoxarifado);
    QFETCH(int, utilizaBaixa);
    QFETCH(QString, message);
    // The checks and the release are compared as one string. A row expecting acceptance fails on a
    // refusal from either stage.
    QCOMPARE(materialVerdict(material, tipo, almoxarifado, utilizaBaixa), message);
}

void tst_RequestEditorRules::typeAgainstMaterial_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("refused");
    // typeRefusal stands apart from the exit check. In these rows only the direct-application
    // material on type 1 is refused; the stock material and the service pass on a stock request.
    QTest::newRow("direct-application material to stock") << 1069 << 1 << true;
    QTest::newRow("direct-application material to direct") << 1069 << 2 << false;
    QTest::newRow("stock material to stock") << 1044 << 1 << false;
    QTest::newRow("service to stock") << EditorFixture::ServiceMaterial << 1 << false;
}

void tst_RequestEditorRules::typeAgainstMaterial()
{
    QFETCH(int, material);
    QFETCH(int, tipo);
    QFETCH(bool, refused);
    const std::optional<SaveRefusal> refusal = MaterialCheck::typeRefusal(material, tipo);
    QCOMPARE(refusal.has_value(), refused);
    if (refused) {
        // Every refusal of this check must be a warning that sends focus back to the request type
        // field.
        QCOMPARE(refusal->message, QStringLiteral("Para o material informado, o tipo de Aplicação deve ser Direta."));
        QCOMPARE(refusal->kind, kovar::ui::MessageKind::Warning);
        QCOMPARE(refusal->focus, RequestEditorField::RequestType);
    }
}

void tst_RequestEditorRules::accountExit_data()
{
    QTest::addColumn<int>("plano");
    QTest::addColumn<int>("empresa");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("emptyAccount");

    // Focus is kept in an int column. Rows without a refusal put 0 there, and the slot compares
    // focus only when a refusal exists.
    const int account = int(RequestEditorField::Account);
    const int material = int(RequestEditorField::Material);
    const QString service = QString::number(EditorFixture::ServiceMaterial);
    // plano 1 rows use the unified chart wording, plano 0 rows the commitments wording. With no
    // material typed, both refuse with focus on the material field and ask for the account to be
    // emptied.
    QTest::newRow("unified: material missing") << 1 << 1 << "" << "3103"
        << "Material deve ser informado antes de selecionar  a Conta contábil !" << material << true;
    QTest::newRow("commitments: material missing") << 0 << 1 << "" << "3103"
        << "Material deve ser informado antes de selecionar o empenho !" << material << true;
    QTest::newRow("unified: unknown") << 1 << 1 << service << "7777" << "Conta contábil inexistente !" << account << false;
    QTest::newRow("commitments: unknown") << 0 << 1 << service << "7777" << "Empenho Inexistente !" << account << false;
    // An inactive account gives the same text under both charts, unlike the unknown account rows
    // above.
    QTest::newRow("unified: inactive") << 1 << 1 << service << "3199" << "Empenho Desativado!!" << account << false;
    QTest::newRow("commitments: inactive") << 0 << 1 << service << "3199" << "Empenho Desativado!!" << account << false;
    QTest::newRow("unified: not allowed for the group")
        << 1 << 1 << service << "3102"
        << QStringLiteral("Conta contábil inválida para o material informado (Material: SERVIÇO DE USINAGEM EXTERNO).\r"
                          "Só serão permitidas o uso das contas contábeis configuradas na aba \"Consumo\" do cadastro do "
                          "grupo deste material(Grupo: SERVIÇOS DE MANUTENÇÃO).")
        << account << false;
    // Company 3 with material 1223: account 3102 is refused for the company, not for the
    // material's group.
    QTest::newRow("unified: not of the company")
        << 1 << 3 << "1223" << "3102" << "Conta contábil inválida para esta empresa" << account << false;
    QTest::newRow("unified: configured for the group") << 1 << 1 << service << "3103" << QString() << 0 << false;
    // Without the unified chart, the group restriction does not apply. 3102, refused for the group
    // under the unified chart, passes here.
    QTest::newRow("commitments: any active commitment") << 0 << 1 << service << "3102" << QString() << 0 << false;
}

void tst_RequestEditorRules::accountExit()
{
    QFETCH(int, plano);
    QFETCH(int, empresa);
    QFETCH(QString, material);
    QFETCH(QString, account);
    QFETCH(QString, message);
    QFETCH(int, focus);
    QFETCH(bool, emptyAccount);

    AccountCheck::Input input;
    input.codigoEmpenho = account;
    input.codigoMaterial = material;
    // Type 2 is a direct request. The check applies only to it, as the switch to type 1 at the end
    // of this test shows.
    input.tipo = 2;
    input.planoContasUnificado = plano;
    input.codigoEmpresa = empresa;
    // The material and group names come from the caller and appear verbatim in the group refusal
    // text of the row above.
    input.material = QStringLiteral("SERVIÇO DE USINAGEM EXTERNO");
    input.grupo = QStringLiteral("SERVIÇOS DE MANUTENÇÃO");
    const AccountCheck::Verdict verdict = AccountCheck::check(input);
    // applies is asserted first. Every row is a direct request, so a verdict that does not apply
    // would hide the real outcome.
    QVERIFY(verdict.applies);
    QCOMPARE(verdict.refusal ? verdict.refusal->message : QString(), message);
    if (verdict.refusal)
        QCOMPARE(int(verdict.refusal->focus), focus);
    QCOMPARE(verdict.emptyAccount, emptyAccount);

    // A stock request's account is not checked by the editor.
    input.tipo = 1;
    QVERIFY(!AccountCheck::check(input).applies);
}

void tst_RequestEditorRules::proposedAccount()
{
    // The maintenance services group configures 3101 and 3103 per cost object: a direct request
    // gets no proposal, a stock request the first allowed account.
    QVERIFY(!AccountCheck::proposedAccount(60, 1, 1, false).has_value());
    // The test accepts either configured account, so the order in which the allowed accounts are
    // read does not matter here.
    const std::optional<QVariant> stock = AccountCheck::proposedAccount(60, 1, 1, true);
    QVERIFY(stock.has_value());
    QVERIFY(QList<int>({3101, 3103}).contains(stock->toInt()));
    // Cleaning services configure nothing per cost object and allow exactly their own account.
    const std::optional<QVariant> direct = AccountCheck::proposedAccount(60, 2, 1, false);
    QVERIFY(direct.has_value());
    QCOMPARE(direct->toInt(), 3103);
    // Without the unified chart, the group's cost object comes with the account.
    AccountCheck::Input input;
    input.codigoEmpenho = QStringLiteral("3101");
    input.codigoMaterial = QString::number(EditorFixture::ServiceMaterial);
    input.tipo = 2;
    input.planoContasUnificado = 0;
    input.codigoEmpresa = 1;
    // check reports the group's cost object alongside its verdict. Only that value is read here,
    // not the refusal.
    QCOMPARE(AccountCheck::check(input).groupCostObject.toInt(), 102);
}

void tst_RequestEditorRules::costObjectRules_data()
{
    QTest::addColumn<int>("account");
    QTest::addColumn<bool>("approved");
    QTest::addColumn<QString>("flagOfTheSave"); // APROVADO as a save under way set it; empty: untouched
    QTest::addColumn<int>("access");
    QTest::addColumn<QVariant>("costObject");
    using A = AccountRules::CostObjectAccess;
    // Each row gives the account typed, whether the stored request is approved, the flag a save in
    // progress set, the expected access, and the cost object afterwards. Every request is stored
    // with cost object 104.
    QTest::newRow("one allowed object fills and locks") << 3102 << false << "" << int(A::FillAndLock) << QVariant(101);
    QTest::newRow("several allowed objects: the user picks") << 3101 << false << "" << int(A::Open) << QVariant(104);
    QTest::newRow("approved request stays locked") << 3101 << true << "" << int(A::Locked) << QVariant(104);
    // The lock follows the approval as stored: a save that approves the request and is then
    // refused leaves the cost object open to correction.
    QTest::newRow("approved by the save under way: the user picks")
        << 3101 << false << "S" << int(A::Open) << QVariant(104);
    QTest::newRow("stored approved, flag cleared in the record: locked")
        << 3101 << true << "P" << int(A::Locked) << QVariant(104);
    // Clearing overrides the stored 104: both an account without a cost object and an unknown
    // account leave the field null and locked.
    QTest::newRow("account without cost object clears") << 3104 << false << "" << int(A::ClearAndLock) << QVariant();
    QTest::newRow("unknown account clears") << 7777 << false << "" << int(A::ClearAndLock) << QVariant();
}

void tst_RequestEditorRules::costObjectRules()
{
    QFETCH(int, account);
    QFETCH(bool, approved);
    QFETCH(QString, flagOfTheSave);
    QFETCH(int, access);
    QFETCH(QVariant, costObject);
    EditorFixture::Request r;
    r.numero = 8810001;
    r.material = EditorFixture::ServiceMaterial;
    r.tipo = 2;
    r.objetoCusto = 104;
    r.aprovado = approved ? QStringLiteral("S") : QString();
    // openLoose leaves the query on the inserted row. Editing it and setting APROVADO changes only
    // the buffer, while the lock must follow the approval as stored.
    kovar::db::Query &q = m_fixture->openLoose(m_fixture->insert(r));
    if (!flagOfTheSave.isEmpty()) {
        q.edit();
        q.setFieldValue(QStringLiteral("APROVADO"), flagOfTheSave);
    }

    // read gathers the account's rules for company 1. complete then applies them to the open row,
    // writes the cost object fields and returns the access mode the editor should give that field.
    const AccountRules::Result result = AccountRules::read(account, 1);
    QCOMPARE(int(AccountRules::complete(q, result)), access);
    // Nullness is compared first, so a cleared field is not mistaken for code 0 by toInt.
    QCOMPARE(q.fieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).isNull(), costObject.isNull());
    if (!costObject.isNull())
        QCOMPARE(q.fieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).toInt(), costObject.toInt());
    // Only the fill case writes the description from the single allowed object, so only there is
    // it checked.
    if (access == int(AccountRules::CostObjectAccess::FillAndLock))
        QCOMPARE(q.fieldValue(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO")).toString(), QStringLiteral("ADMINISTRAÇÃO"));
}

void tst_RequestEditorRules::costObjectExit()
{
    // An accepted code yields its description. An unknown one yields a refusal and asks for the
    // description field to be emptied.
    QCOMPARE(CostObjectCheck::check(QStringLiteral("102")).descricao.toString(), QStringLiteral("MANUTENÇÃO MECÂNICA"));
    const CostObjectCheck::Verdict unknown = CostObjectCheck::check(QStringLiteral("999"));
    QCOMPARE(unknown.refusal->message, QStringLiteral("Objeto de Custo Inexistente !"));
    QVERIFY(unknown.emptyDescription);
    // The inactive object is refused as a warning. The unknown object's refusal kind is not
    // compared.
    const CostObjectCheck::Verdict inactive = CostObjectCheck::check(QStringLiteral("109"));
    QCOMPARE(inactive.refusal->message, QStringLiteral("Objeto de Custo não esta Ativo!!"));
    QCOMPARE(inactive.refusal->kind, kovar::ui::MessageKind::Warning);
}

void tst_RequestEditorRules::lookups()
{
    // Each lookup returns either a description or a refusal. Each line reads the part that code is
    // expected to produce.
    QCOMPARE(RequestLookups::empresa(QStringLiteral("1")).descricao.toString(),
             QStringLiteral("Kovar Indústria e Comércio Ltda"));
    QCOMPARE(RequestLookups::empresa(QStringLiteral("3")).refusal->message,
             QStringLiteral("Usuário não tem Permissão para esta Empresa! - Verifique!"));
    // The company comes first. Warehouse 4 is refused for company 1 because it is missing or
    // belongs to another company, and both cases share one text.
    QCOMPARE(RequestLookups::almoxarifado(1, QStringLiteral("2")).descricao.toString(),
             QStringLiteral("ALMOXARIFADO DA MANUTENÇÃO"));
    QCOMPARE(RequestLookups::almoxarifado(1, QStringLiteral("4")).refusal->message,
             QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!"));
    QCOMPARE(RequestLookups::funcionario(QStringLiteral("999")).refusal->message, QStringLiteral("Funcionário Inexistente !"));
    QCOMPARE(RequestLookups::ordemServico(QStringLiteral("5008")).refusal->message,
             QStringLiteral("Ordem de Serviço Inexistente ou Encerrada!"));
    QCOMPARE(RequestLookups::ordemServico(QStringLiteral("5001")).descricao.toString(),
             QStringLiteral("TROCA DE ROLAMENTOS DA PRENSA 02"));
    // The demo user may change accounts; ana may not.
    QVERIFY(RequestLookups::permissaoEmpenho(kovar::test::TestDatabase::instance().appUser().toUpper()));
    QVERIFY(!RequestLookups::permissaoEmpenho(QStringLiteral("ana")));
}

void tst_RequestEditorRules::stockFigures()
{
    StockFigures::Request request;
    request.codigoMaterial = EditorFixture::StockMaterial;
    request.codigoAlmoxarifado = EditorFixture::Warehouse;
    // The figures are read for the present moment. The comparison below asks the database function
    // for the module's own now.
    request.data = QDateTime::currentDateTime();
    request.codigoEmpresa = 1;
    const StockFigures::Values values = StockFigures::read(request);
    // The current stock is recomputed straight from the database function, so values[0] must match
    // it exactly. The non-zero assertion keeps the test from passing with both sides at zero.
    const double current = m_fixture
                               ->scalar(QStringLiteral("select kovar_mat.estoque_atual_almoxarifado(%1, %2, %3)")
                                            .arg(EditorFixture::StockMaterial)
                                            .arg(EditorFixture::Warehouse)
                                            .arg(EditorFixture::moduleNow()))
                               .toDouble();
    QVERIFY(current != 0);
    QCOMPARE(values[0], current);
    // The minimum prefers the warehouse's own value and falls back to the material's through
    // coalesce. values[1] must follow the same rule.
    const double minimo = m_fixture
                              ->scalar(QStringLiteral("select coalesce(e.estoque_minimo, m.estoque_minimo) from kovar_mat.material m"
                                                      " join kovar_mat.estoque e using (codigo_material)"
                                                      " where m.codigo_material = %1 and e.codigo_almoxarifado = %2")
                                           .arg(EditorFixture::StockMaterial)
                                           .arg(EditorFixture::Warehouse))
                              .toDouble();
    QCOMPARE(values[1], minimo);

    // A service has a stock record but no movement: only its limits show.
    request.codigoMaterial = EditorFixture::ServiceMaterial;
    // The service is read at the same warehouse and moment. Only slots 0 and 3 are required to be
    // zero for it.
    const StockFigures::Values service = StockFigures::read(request);
    QCOMPARE(service[0], 0.0);
    QCOMPARE(service[3], 0.0);
    // No material: nothing is read.
    request.codigoMaterial = 0;
    // Code 0 must give zero in every slot of Values, whatever its length.
    for (double v : StockFigures::read(request))
        QCOMPARE(v, 0.0);

    // format groups thousands with a dot and keeps two decimals after a comma: 1234.5 becomes
    // 1.234,50.
    QCOMPARE(StockFigures::format(1234.5), QStringLiteral("1.234,50"));
    // Zero counts as nothing pending in both decimal notations. Any other value makes the pending
    // figure show.
    QVERIFY(!StockFigures::showsPending(QStringLiteral("0,00")));
    QVERIFY(!StockFigures::showsPending(QStringLiteral("0.00")));
    QVERIFY(StockFigures::showsPending(QStringLiteral("3,00")));
}

void tst_RequestEditorRules::attachmentRefusals()
{
    EditorFixture::Request r;
    r.numero = 8810002;
    m_fixture->insert(r);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Adding a path that does not exist is refused, and the message contains "não existe".
    const AttachmentStore::Outcome missing =
        AttachmentStore::add(EditorFixture::Year, r.numero, dir.filePath(QStringLiteral("nada.pdf")));
    QVERIFY(!missing.ok);
    QVERIFY(missing.message.contains(QStringLiteral("não existe")));

    // One byte over the limit is refused before anything is read (the file is sparse).
    QFile big(dir.filePath(QStringLiteral("grande.bin")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // resize sets the size to MaxBytes + 1 without writing the contents, so the size check alone
    // must refuse it.
    QVERIFY(big.resize(AttachmentStore::MaxBytes + 1));
    big.close();
    const AttachmentStore::Outcome tooBig = AttachmentStore::add(EditorFixture::Year, r.numero, big.fileName());
    QVERIFY(!tooBig.ok);
    // The refusal text is expected to name the 20 MB limit.
    QVERIFY(tooBig.message.contains(QStringLiteral("20 MB")));

    QFile unreadable(dir.filePath(QStringLiteral("fechado.txt")));
    QVERIFY(unreadable.open(QIODevice::WriteOnly));
    unreadable.write("x");
    unreadable.close();
    // Only the owner write bit is left, so opening for reading is expected to fail.
    unreadable.setPermissions(QFileDevice::WriteOwner);
    // Where the process can still read the file anyway, the unreadable case is skipped instead of
    // failing.
    if (!QFile(unreadable.fileName()).open(QIODevice::ReadOnly)) {
        const AttachmentStore::Outcome closed = AttachmentStore::add(EditorFixture::Year, r.numero, unreadable.fileName());
        QVERIFY(!closed.ok);
        QVERIFY(closed.message.contains(QStringLiteral("Não foi possível ler")));
    }
    // None of the refused adds may leave an attachment row for this request number.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from kovar_mat.solicitacao_compra_anexos"
                                              " where numero_solicitacao = %1").arg(r.numero)),
             QStringLiteral("0"));
}

void tst_RequestEditorRules::attachmentNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("base");
    // safeBaseName keeps only the last path component with either separator and drops control
    // characters. It falls back to anexo when nothing usable is left, as with .. or a trailing
    // slash.
    QTest::newRow("plain") << "orcamento.pdf" << "orcamento.pdf";
    QTest::newRow("climbing out") << "../../etc/passwd" << "passwd";
    QTest::newRow("windows folders") << "C:\\Users\\joao\\desenho.dwg" << "desenho.dwg";
    QTest::newRow("only dots") << ".." << "anexo";
    QTest::newRow("folder only") << "pasta/" << "anexo";
    QTest::newRow("control characters") << "a\nb\tc.txt" << "abc.txt";
}

void tst_RequestEditorRules::attachmentNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, base);
    QCOMPARE(AttachmentStore::safeBaseName(stored), base);
}

// The copy goes to the user's own folder, owner-only, under the attachment's name; a file of that
// name that someone left in the shared temporary folder is neither read nor replaced.
void tst_RequestEditorRules::temporaryCopyIsReplaced()
{
    // The process id makes the file name particular to this run.
    const QString name = QStringLiteral("kovar_tst_%1.txt").arg(QCoreApplication::applicationPid());
    // A file planted in the shared temp folder stands for one left there by another user.
    const QString foreign = QDir(QDir::tempPath()).filePath(name);
    {
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("de outro usuário");
    }
    // The scope guard removes the planted file on every exit from the test, including a failed
    // check that returns early.
    const auto removeForeign = qScopeGuard([&] { QFile::remove(foreign); });
    // The leading ../ must be stripped: the copy lands in the user's folder under the bare name,
    // not next to the planted file.
    const AttachmentStore::Outcome first = AttachmentStore::writeTemporaryCopy(QStringLiteral("../") + name, "primeiro");
    QVERIFY2(first.ok, qPrintable(first.message));
    QCOMPARE(first.path, QDir(kovar::session::UserFileFolder::path()).filePath(name));
    QVERIFY(first.path != foreign);
    // Masking with 0x0777 keeps Qt's user, group and other bits and drops the owner bits. Only
    // user read and write may remain.
    QCOMPARE(QFileInfo(first.path).permissions() & QFileDevice::Permissions(0x0777),
             QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser));
    // A second copy under the same name replaces the first in the user's folder. Its contents
    // prove the file was rewritten.
    const AttachmentStore::Outcome second = AttachmentStore::writeTemporaryCopy(name, "segundo");
    QVERIFY(second.ok);
    QFile copy(second.path);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("segundo"));
    // The copy is removed here, and the planted file is left to the scope guard.
    copy.remove();
    QFile left(foreign);
    // The planted file still holds what was written at the start, so it was neither read into the
    // copy nor overwritten.
    QVERIFY(left.open(QIODevice::ReadOnly));
    QCOMPARE(left.readAll(), QByteArray("de outro usuário"));
}

void tst_RequestEditorRules::headlessStateFromConfiguration()
{
    EditorFixture::Request r;
    r.numero = 8810003;
    r.material = EditorFixture::ServiceMaterial;
    r.tipo = 2;
    r.empenho = 3102;
    kovar::db::Query &q = m_fixture->openLoose(m_fixture->insert(r));
    // fromConfiguration reads the company configuration and works on q itself. Later changes to
    // q's fields are seen by the state's checks, as the last steps show.
    auto state = HeadlessRequestEditorState::fromConfiguration(q);
    QCOMPARE(state->planoContasUnificado(), 1);
    QCOMPARE(state->utilizaBaixaSolicitCompra(), 1);
    QVERIFY(state->classificacaoConsumoVisible());
    QCOMPARE(state->accountText(), QStringLiteral("3102"));
    QCOMPARE(state->requesterText(), QString::number(EditorFixture::Employee));

    // 3102 is not among the maintenance services' accounts.
    const std::optional<SaveRefusal> refusal = state->checkAccountField();
    QVERIFY(refusal.has_value());
    QCOMPARE(refusal->focus, RequestEditorField::Account);
    QVERIFY(q.fieldValue(QStringLiteral("DESCRICAO_EMPENHO")).isNull());
    // The headless state records a presented refusal instead of showing it, one entry per call.
    state->presentRefusal(*refusal);
    QCOMPARE(state->refusals().size(), 1);

    // An allowed account with one cost object completes the request.
    q.setFieldValue(QStringLiteral("CODIGO_EMPENHO"), 3103);
    QVERIFY(!state->checkAccountField().has_value());
    QCOMPARE(q.fieldValue(QStringLiteral("DESCRICAO_EMPENHO")).toString(), QStringLiteral("SERVIÇOS DE TERCEIROS"));

    // A stock request under the unified chart hides the classification.
    q.setFieldValue(QStringLiteral("TIPO"), 1);
    QVERIFY(!state->classificacaoConsumoVisible());
}

// QTEST_MAIN creates the application object and runs the private slots in declaration order, with
// init before and cleanup after each.
QTEST_MAIN(tst_RequestEditorRules)
#include "tst_requesteditorrules.moc"
