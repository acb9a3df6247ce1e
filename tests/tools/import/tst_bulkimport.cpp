/*
 * Tests the bulk import of purchase requests from semicolon-separated files into a stock request
 * lot, against the test database. initTestCase builds the approval rules fixture and two lots of
 * its own through an admin connection. cleanup runs after every test: it deletes what imports
 * stored and resets the approval-rule, chart and lead-time settings, so each test starts from the
 * same state. The import helper parses bytes with ImportFile, runs BulkImport with the given
 * options, and returns the summary and the refusals. Tests then read the stored rows back through
 * the admin connection. Whenever a line is refused, the tests expect nothing from the file to be
 * stored, and they check this through summary.stored and through row counts.
 */
#include <tests/purchasing/appsession.h>
#include <tests/purchasing/saverulesfixture.h>
#include <tests/support/testdatabase.h>
#include <tools/import/bulkimport.h>
#include <tools/import/importfile.h>

#include <QTest>

#include <libpq-fe.h>

#include <memory>

using kovar::purchasing::test::AppSession;
using kovar::tools::BulkImport;
using kovar::tools::ImportFile;
using kovar::tools::ImportOptions;
using kovar::tools::LineRefusal;
using Fx = kovar::purchasing::test::SaveRulesFixture;

namespace {

// The import's own lots, apart from the rules fixture's.
constexpr int OpenLot = 9920001;   // an empty open stock lot of company 1, dated 10/03/2026
constexpr int ClosedLot = 9920002; // the same, closed

QByteArray csv(const QStringList &lines)
{
    return (QStringLiteral("material;quantidade;previsao_entrega;observacao\n") + lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// e.g. line(5) gives "5;1;20/03/2026;importado". The two-argument arg fills %2 with quantity and
// %3 with date.
QString line(int material, const QString &quantity = QStringLiteral("1"), const QString &date = QStringLiteral("20/03/2026"))
{
    return QStringLiteral("%1;%2;%3;importado").arg(material).arg(quantity, date);
}

} // namespace

class tst_BulkImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void refusesEveryLineWithItsNumberAndStoresNothing_data();
    void refusesEveryLineWithItsNumberAndStoresNothing();
    void storesAPassingFileWithItsCompletions();
    void approvalRulesAcrossTheLinesOfOneFile_data();
    void approvalRulesAcrossTheLinesOfOneFile();
    void dryRunChecksWithoutStoring();
    void createsANewLotWithTheBrowserDefaults();
    void refusesANewLotWithAnUnknownWarehouse();
    void refusesAClosedLot();
    void refusesAnUnknownLotAsAUsageError();
    void deliveryDateFollowsTheLeadTime_data();
    void deliveryDateFollowsTheLeadTime();
    void deliveryDateRequiredWithoutTheLeadTime_data();
    void deliveryDateRequiredWithoutTheLeadTime();
    void approvalRefusalsNameTheCostObject_data();
    void approvalRefusalsNameTheCostObject();

private:
    BulkImport::Summary import(const QByteArray &bytes, ImportOptions options, QList<LineRefusal> *refusals = nullptr);
    int count(const QString &sql) const;
    void admin(const QString &sql) const { kovar::test::exec(m_admin, sql); }

    // Owned by the test case: opened in initTestCase and finished in cleanupTestCase, which reuse
    // it for fixture setup and for reading stored rows back.
    PGconn *m_admin = nullptr;
    // Created for Fx::Company only after the fixture and lots exist, and kept for the whole test
    // case.
    std::unique_ptr<AppSession> m_session;
};

void tst_BulkImport::initTestCase()
{
    auto &db = kovar::test::TestDatabase::instance();
    m_admin = PQconnectdb(db.adminConninfo().toUtf8().constData());
    QCOMPARE(PQstatus(m_admin), CONNECTION_OK);
    // Suppresses PostgreSQL notices below warning level during the fixture statements.
    admin("set client_min_messages = warning");
    Fx::create(m_admin, db.appUser());
    // Cleared before the lots are inserted, so rows an earlier run may have left do not disturb
    // the counts.
    cleanup();
    // The ids equal OpenLot and ClosedLot. The closed lot differs only in its closing user and
    // closing date.
    admin("insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao, tipo,"
          " codigo_almoxarifado, codigo_funcionario, prioridade, origem, usuario_fechamento, data_fechamento) values"
          " (9920001, 1, '2026-03-10', 'LOTE DA IMPORTACAO', 1, 1, 1, 0, 'L', null, null),"
          " (9920002, 1, '2026-03-10', 'LOTE FECHADO', 1, 1, 1, 0, 'L', 'joao', '2026-03-11')");
    m_session = std::make_unique<AppSession>(Fx::Company);
}

void tst_BulkImport::cleanupTestCase()
{
    // The session goes first, while the admin connection is still open.
    m_session.reset();
    PQfinish(m_admin);
}

void tst_BulkImport::cleanup()
{
    // Requests are deleted before the new lots they belong to. New lots are found by the
    // description the import stores in upper case.
    admin("delete from kovar_mat.solicitacao_compra where id_solicitacao_lote = 9920001"
          " or id_solicitacao_lote in (select id_solicitacao_lote from kovar_mat.solicitacao_lote where descricao = 'LOTE NOVO IMPORTADO')");
    admin("delete from kovar_mat.solicitacao_lote where descricao = 'LOTE NOVO IMPORTADO'");
    // Approval rules off, the unified chart and the groups' own stock accounts, as the rules'
    // own tests leave them.
    admin("update kovar_mat.parametro_materiais set ativar_alcadas_compras = 0 where codigo_empresa = 1");
    admin("update kovar.config_kovar set plano_contas_unificado = 1, utiliza_grupo_contas = 0, utiliza_baixa_solicit_compra = 0,"
          " utiliza_lead_time = 0");
    // deliveryDateFollowsTheLeadTime gives this material a lead time, so it is cleared here.
    admin(QStringLiteral("update kovar_mat.material set lead_time = null where codigo_material = %1").arg(Fx::MatLevelsA));
}

BulkImport::Summary tst_BulkImport::import(const QByteArray &bytes, ImportOptions options, QList<LineRefusal> *refusals)
{
    const ImportFile file = ImportFile::read(bytes);
    // A fixture that fails to parse aborts the run with qFatal, because it is an error in the test
    // rather than behaviour of BulkImport under test.
    if (!file.ok())
        qFatal("fixture file refused: %s", qPrintable(file.refusals().first().text()));
    BulkImport bulk(options);
    const BulkImport::Summary summary = bulk.run(file.lines());
    // Refusals are copied only when the caller asks for them.
    if (refusals)
        *refusals = bulk.refusals();
    return summary;
}

int tst_BulkImport::count(const QString &sql) const
{
    // The first value of the query's result, read as an int.
    return kovar::test::scalar(m_admin, sql).toInt();
}

void tst_BulkImport::refusesEveryLineWithItsNumberAndStoresNothing_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");

    const QString groupOff = "Não será possível comprar este material, pois o grupo do mesmo está desativado! \r(FAMILIA = ";
    QTest::newRow("blocked") << int(Fx::MatBlocked) << "1" << "20/03/2026"
                             << "Não é possível realizar esta operação com um material bloqueado !";
    QTest::newRow("not permitted") << int(Fx::MatNotPermitted) << "1" << "20/03/2026" << "Material inexistente ou não permitido!";
    QTest::newRow("inactive group") << int(Fx::MatGroupInactive) << "1" << "20/03/2026"
                                    << groupOff + "91 - FAMILIA DE TESTE; GRUPO = 6 - DESATIVADO)";
    QTest::newRow("product") << int(Fx::MatProduct) << "1" << "20/03/2026"
                             << "ATENÇÃO: Informe um material válido, pois este, é um produto !";
    QTest::newRow("no default unit") << int(Fx::MatNoUnit) << "1" << "20/03/2026"
                                     << "ATENÇÃO: Este material não possui uma unidade conversão default !";
    QTest::newRow("not released") << int(Fx::MatNotReleased) << "1" << "20/03/2026"
                                  << "ATENÇÃO: Este material não está liberado para compra.\rPor favor entre em contato com o Departamento de Compras.";
    QTest::newRow("quantity 0") << int(Fx::MatLevelsA) << "0" << "20/03/2026" << "A quantidade deve ser maior ZERO !";
    QTest::newRow("delivery before the lot date") << int(Fx::MatLevelsA) << "1" << "09/03/2026"
                                                  << "A data de solicitação (10/03/2026)\rnão pode ser maior do que a\rdata prevista para entrega (09/03/2026).";
    QTest::newRow("no stock record in the lot's warehouse") << int(Fx::MatOtherWarehouse) << "1" << "20/03/2026"
        << "ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!";
}

void tst_BulkImport::refusesEveryLineWithItsNumberAndStoresNothing()
{
    QFETCH(int, material);
    QFETCH(QString, quantity);
    QFETCH(QString, date);
    QFETCH(QString, message);

    // A good line before and after the refused one: the refusal keeps its own line number and the
    // good lines are not stored either.
    ImportOptions options;
    options.lot = OpenLot;
    QList<LineRefusal> refusals;
    const auto summary = import(csv({line(Fx::MatLevelsA), line(material, quantity, date), line(Fx::MatWithoutRules)}),
                                options, &refusals);
    // If more than one line is refused, the second refusal is shown.
    QVERIFY2(refusals.size() == 1, qPrintable(refusals.value(1).text()));
    QCOMPARE(refusals.first().line, 3);
    QCOMPARE(refusals.first().message, message);
    // One refused line keeps the good lines out as well: nothing is stored and the lot stays
    // empty.
    QCOMPARE(summary.stored, 0);
    QCOMPARE(count("select count(*) from kovar_mat.solicitacao_compra where id_solicitacao_lote = 9920001"), 0);
}

void tst_BulkImport::storesAPassingFileWithItsCompletions()
{
    ImportOptions options;
    options.lot = OpenLot;
    QList<LineRefusal> refusals;
    // "2,5" uses a decimal comma and is stored as 2.5000, and "0.001" as 0.0010. A delivery date
    // equal to the lot's date 10/03/2026 is accepted.
    const auto summary = import(csv({line(Fx::MatLevelsA, "2,5"), line(Fx::MatWithoutRules, "0.001", "10/03/2026")}),
                                options, &refusals);
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.value(0).text()));
    QCOMPARE(summary.lines, 2);
    QCOMPARE(summary.stored, 2);
    // Only the first line's material comes out approved ('S', with approval date and approver),
    // while the other stays 'P' with neither.
    QCOMPARE(summary.approved, 1);
    QCOMPARE(summary.lot, OpenLot);
    QVERIFY(!summary.newLot);

    // Unit, approval flag, the group's stock account and the warehouse's cost object, as the rules
    // complete a stock request; the lot's header on every request.
    const QString rows = kovar::test::scalar(m_admin,
        "select string_agg(concat_ws('|', codigo_material, quantidade, codigo_unidade_medida, aprovado,"
        " (data_aprovacao is not null), coalesce(autorizante, ''), codigo_empenho, codigo_objeto_custo_orcamento, codigo_almoxarifado,"
        " codigo_funcionario, tipo, origem, observacao), ',' order by codigo_material)"
        " from kovar_mat.solicitacao_compra where id_solicitacao_lote = 9920001");
    // The approver expected on the approved row is the application user.
    const QString user = m_session ? kovar::test::TestDatabase::instance().appUser() : QString();
    // Rows are ordered by material code, and both rows share the group's stock account, the
    // warehouse's cost object and the lot's header values.
    QCOMPARE(rows, QStringLiteral("%1|2.5000|UN|S|t|%2|%3|%4|1|1|1|L|importado,%5|0.0010|UN|P|f||%3|%4|1|1|1|L|importado")
                       .arg(Fx::MatLevelsA).arg(user).arg(Fx::GroupStockAccount).arg(Fx::WarehouseCostObject).arg(Fx::MatWithoutRules));
}

void tst_BulkImport::approvalRulesAcrossTheLinesOfOneFile_data()
{
    QTest::addColumn<QList<int>>("materials");  // one line each, from line 2 on
    QTest::addColumn<QStringList>("refusals");  // "line: message", in order; none: the file is stored

    const QString cannot = "Este item não pode ser incluído na solicitação de compras porque ";
    // %1 takes the group's code and name, e.g. "3 - NIVEIS OUTROS".
    const QString levels = cannot + "a Regra de Alçada para a Família 91 - FAMILIA DE TESTE e Grupo %1" + " diverge da regra dos ítens já incluídos!";
    const QString values = cannot + "a Regra de Alçada (POR VALOR) para a Família 91 - FAMILIA DE TESTE e Grupo %1"
        + " diverge da regra dos ítens já incluídos!";
    const QString none = cannot + "não possui Regras de Alçada de compras tipo \"Estoque\" para a Família: 91 - FAMILIA DE TESTE e o Grupo: %1";
    QTest::newRow("lines whose rules agree") << QList<int>{Fx::MatLevelsA, Fx::MatLevelsB} << QStringList();
    QTest::newRow("second line's levels differ")
        << QList<int>{Fx::MatLevelsA, Fx::MatLevelsOther} << QStringList{"3: " + levels.arg("3 - NIVEIS OUTROS")};
    QTest::newRow("second line goes by value")
        << QList<int>{Fx::MatLevelsA, Fx::MatByValue} << QStringList{"3: " + values.arg("4 - POR VALOR")};
    // The first line of the file is the reference of every later line, not the line before.
    QTest::newRow("every later line against the first")
        << QList<int>{Fx::MatLevelsOther, Fx::MatLevelsA, Fx::MatLevelsB}
        << QStringList{"3: " + levels.arg("1 - NIVEIS A"), "4: " + levels.arg("2 - NIVEIS B")};
    // A refused line is no reference: the next line is the lot's first item.
    QTest::newRow("a refused first line is no reference")
        << QList<int>{Fx::MatWithoutRules, Fx::MatLevelsOther, Fx::MatLevelsA}
        << QStringList{"2: " + none.arg("5 - SEM REGRAS"), "4: " + levels.arg("1 - NIVEIS A")};
}

// With the approval rules on, each line of a file is checked against the lot's first stored
// request, which may be an earlier line of the same file: a file never mixes rules.
void tst_BulkImport::approvalRulesAcrossTheLinesOfOneFile()
{
    QFETCH(QList<int>, materials);
    QFETCH(QStringList, refusals);
    // cleanup turns the rules off again after each row.
    admin("update kovar_mat.parametro_materiais set ativar_alcadas_compras = 1 where codigo_empresa = 1");
    QStringList lines;
    for (const int material : materials)
        lines << line(material);
    ImportOptions options;
    options.lot = OpenLot;
    QList<LineRefusal> refused;
    const auto summary = import(csv(lines), options, &refused);
    QStringList said;
    for (const LineRefusal &refusal : refused)
        said << QStringLiteral("%1: %2").arg(refusal.line).arg(refusal.message);
    QCOMPARE(said, refusals);
    // All lines or none: with any refusal the stored count must be zero.
    const int stored = refusals.isEmpty() ? int(materials.size()) : 0;
    QCOMPARE(summary.stored, stored);
    QCOMPARE(count("select count(*) from kovar_mat.solicitacao_compra where id_solicitacao_lote = 9920001"), stored);
}

void tst_BulkImport::dryRunChecksWithoutStoring()
{
    ImportOptions options;
    options.lot = OpenLot;
    // A dry run still checks every line and counts approvals, e.g. 1 here, but stores no request.
    options.dryRun = true;
    QList<LineRefusal> refusals;
    const auto summary = import(csv({line(Fx::MatLevelsA), line(Fx::MatWithoutRules)}), options, &refusals);
    QVERIFY(refusals.isEmpty());
    QCOMPARE(summary.stored, 0);
    QCOMPARE(summary.approved, 1);
    QCOMPARE(count("select count(*) from kovar_mat.solicitacao_compra where id_solicitacao_lote = 9920001"), 0);
}

void tst_BulkImport::createsANewLotWithTheBrowserDefaults()
{
    ImportOptions options;
    // No lot is given, so BulkImport creates one from company, warehouse, requester, description
    // and date.
    options.company = 1;
    options.warehouse = 1;
    options.requester = 1;
    options.description = QStringLiteral("lote novo importado");
    options.date = QDate(2026, 3, 10);
    QList<LineRefusal> refusals;
    const auto summary = import(csv({line(Fx::MatLevelsA)}), options, &refusals);
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.value(0).text()));
    QVERIFY(summary.newLot);
    QCOMPARE(summary.stored, 1);
    // The new lot's header is expected as company 1, the given date, type 1, origin L, priority 0,
    // warehouse 1, requester 1, the application user as creator, and one request.
    QCOMPARE(kovar::test::scalar(m_admin, QStringLiteral(
                 "select concat_ws('|', l.codigo_empresa, l.data_solicitacao::date, l.tipo, l.origem, l.prioridade,"
                 " l.codigo_almoxarifado, l.codigo_funcionario, l.usuario_criacao, count(s.*))"
                 " from kovar_mat.solicitacao_lote l left join kovar_mat.solicitacao_compra s using (id_solicitacao_lote)"
                 " where l.id_solicitacao_lote = %1 group by l.id_solicitacao_lote").arg(summary.lot)),
             QStringLiteral("1|2026-03-10|1|L|0|1|1|%1|1").arg(kovar::test::TestDatabase::instance().appUser()));
}

void tst_BulkImport::refusesANewLotWithAnUnknownWarehouse()
{
    ImportOptions options;
    options.company = 1;
    options.warehouse = 999;
    options.description = QStringLiteral("lote novo importado");
    QList<LineRefusal> refusals;
    const auto summary = import(csv({line(Fx::MatLevelsA)}), options, &refusals);
    QCOMPARE(refusals.size(), 1);
    // The refusal names the command-line option and the warehouse code, and no lot is created.
    QCOMPARE(refusals.first().text(), QStringLiteral("--warehouse 999: Almoxarifado não cadastrado!"));
    QCOMPARE(summary.stored, 0);
    QCOMPARE(count("select count(*) from kovar_mat.solicitacao_lote where descricao = 'LOTE NOVO IMPORTADO'"), 0);

    // Without a description, the browser's message.
    options.warehouse = 1;
    // The refusals list is reassigned by the second import, so its size counts only this run.
    options.description.clear();
    import(csv({line(Fx::MatLevelsA)}), options, &refusals);
    QCOMPARE(refusals.size(), 1);
    QCOMPARE(refusals.first().text(), QStringLiteral("ATENÇÃO! Não foi informada a descrição da Solicitação."));
}

void tst_BulkImport::refusesAClosedLot()
{
    ImportOptions options;
    options.lot = ClosedLot;
    QList<LineRefusal> refusals;
    const auto summary = import(csv({line(Fx::MatLevelsA)}), options, &refusals);
    QCOMPARE(refusals.size(), 1);
    // A closed lot is refused as a whole before any line is checked, and nothing is stored in it.
    QCOMPARE(refusals.first().text(), QStringLiteral("lot 9920002 is closed: reopen it before adding requests"));
    QCOMPARE(summary.stored, 0);
    QCOMPARE(count("select count(*) from kovar_mat.solicitacao_compra where id_solicitacao_lote = 9920002"), 0);
}

void tst_BulkImport::refusesAnUnknownLotAsAUsageError()
{
    ImportOptions options;
    options.lot = 9929999;
    BulkImport bulk(options);
    // A lot that does not exist makes run throw UsageError instead of returning a refusal.
    QVERIFY_THROWS_EXCEPTION(kovar::tools::UsageError, bulk.run(ImportFile::read(csv({line(Fx::MatLevelsA)})).lines()));
}

void tst_BulkImport::deliveryDateFollowsTheLeadTime_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("refusal"); // empty: stored
    // The lot's date 10/03/2026 plus the material's 7 days.
    QTest::newRow("left empty: the lead time's date") << "" << "";
    // 10/03/2026 plus 7 days gives 17/03/2026, the only date accepted besides an empty one.
    QTest::newRow("the lead time's own date") << "17/03/2026" << "";
    QTest::newRow("another date")
        << "20/03/2026"
        << "previsao_entrega 20/03/2026 differs from the delivery date that the lead time sets, 17/03/2026 "
           "(the request date 10/03/2026 plus 7 days of the material's lead time): leave it empty";
}

// With the lead time in use the editor sets the delivery date and lets nobody type it.
void tst_BulkImport::deliveryDateFollowsTheLeadTime()
{
    QFETCH(QString, date);
    QFETCH(QString, refusal);
    // cleanup resets both settings after each row.
    admin("update kovar.config_kovar set utiliza_lead_time = 1");
    admin(QStringLiteral("update kovar_mat.material set lead_time = 7 where codigo_material = %1").arg(Fx::MatLevelsA));
    ImportOptions options;
    options.lot = OpenLot;
    QList<LineRefusal> refusals;
    const auto summary = import(csv({line(Fx::MatLevelsA, QStringLiteral("1"), date)}), options, &refusals);
    if (refusal.isEmpty()) {
        QVERIFY2(refusals.isEmpty(), qPrintable(refusals.value(0).text()));
        QCOMPARE(summary.stored, 1);
        // The stored value comes back as a timestamp at midnight of the derived date.
        QCOMPARE(kovar::test::scalar(m_admin, "select previsao_entrega from kovar_mat.solicitacao_compra"
                                              " where id_solicitacao_lote = 9920001"),
                 QStringLiteral("2026-03-17 00:00:00"));
    } else {
        QCOMPARE(refusals.size(), 1);
        // The refusal text is prefixed with the data line's number, here 2.
        QCOMPARE(refusals.first().text(), QStringLiteral("line 2: ") + refusal);
        QCOMPARE(summary.stored, 0);
    }
}

void tst_BulkImport::deliveryDateRequiredWithoutTheLeadTime_data()
{
    const QString rule = QStringLiteral("the lead time is not in use (UTILIZA_LEAD_TIME = 0), so every line gives its "
                                        "delivery date as dd/mm/yyyy");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the column is missing")
        << QStringLiteral("material;quantidade\n%1;1\n").arg(Fx::MatLevelsA)
        << QStringLiteral("line 1: the column \"previsao_entrega\" is required: ") + rule;
    QTest::newRow("a line leaves it empty")
        << QStringLiteral("material;quantidade;previsao_entrega\n%1;1;20/03/2026\n%1;1;\n").arg(Fx::MatLevelsA)
        << QStringLiteral("line 3: previsao_entrega is empty: ") + rule;
}

void tst_BulkImport::deliveryDateRequiredWithoutTheLeadTime()
{
    QFETCH(QString, file);
    QFETCH(QString, refusal);
    ImportOptions options;
    options.lot = OpenLot;
    const ImportFile read = ImportFile::read(file.toUtf8());
    QVERIFY2(read.ok(), qPrintable(read.refusals().value(0).text()));
    BulkImport bulk(options);
    // This overload takes the ImportFile itself instead of its lines.
    const auto summary = bulk.run(read);
    QCOMPARE(bulk.refusals().size(), 1);
    QCOMPARE(bulk.refusals().first().text(), refusal);
    QCOMPARE(summary.stored, 0);
    QCOMPARE(count("select count(*) from kovar_mat.solicitacao_compra where id_solicitacao_lote = 9920001"), 0);
}

void tst_BulkImport::approvalRefusalsNameTheCostObject_data()
{
    const QString cannot = QStringLiteral("Este item não pode ser incluído na solicitação de compras porque ");
    const QString diverges = QStringLiteral(" diverge da regra dos ítens já incluídos!");
    QTest::addColumn<int>("costObject");
    QTest::addColumn<QString>("message");
    QTest::newRow("no rules for the cost object")
        << int(Fx::CostWithoutRules)
        << cannot + "não possui Regras de Alçada de compras tipo \"Aplicação Direta\" para o \rObjeto de Custo: 9009 - SEM REGRAS";
    QTest::newRow("levels differ from the first line's")
        << int(Fx::CostLevelsOther) << cannot + "a Regra de Alçada para o Objeto de Custo 9003 - REGRAS OUTRAS" + diverges;
    QTest::newRow("value rules differ from the first line's")
        << int(Fx::CostByValue) << cannot + "a Regra de Alçada (POR VALOR) para o Objeto de Custo 9004 - REGRAS POR VALOR" + diverges;
}

// The rules fixture's direct-application lot, whose stored request is charged to a cost object
// with rules: the imported line is refused with the cost object's code and name, as the editor
// shows them.
void tst_BulkImport::approvalRefusalsNameTheCostObject()
{
    QFETCH(int, costObject);
    QFETCH(QString, message);
    admin("update kovar_mat.parametro_materiais set ativar_alcadas_compras = 1 where codigo_empresa = 1");
    ImportOptions options;
    // The fixture's direct-application lot already holds a request charged to a cost object with
    // rules, and that request is the reference for the imported line.
    options.lot = Fx::LotDirect;
    // Account 3101 and the row's cost object are given per line through the extra conta and
    // objeto_custo columns.
    const QString file = QStringLiteral("material;quantidade;previsao_entrega;conta;objeto_custo\n%1;1;20/03/2026;3101;%2\n")
                             .arg(Fx::MatLevelsA).arg(costObject);
    QList<LineRefusal> refusals;
    import(file.toUtf8(), options, &refusals);
    // On failure both the first and second refusals are shown.
    QVERIFY2(refusals.size() == 1, qPrintable(refusals.value(0).text() + QLatin1Char('\n') + refusals.value(1).text()));
    QCOMPARE(refusals.first().text(), QStringLiteral("line 2: ") + message);
}

QTEST_GUILESS_MAIN(tst_BulkImport)
#include "tst_bulkimport.moc"
