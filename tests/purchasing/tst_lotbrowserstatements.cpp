/*
 * Checks the lot browser's SQL statements against a PostgreSQL database seeded by LotFixture. It
 * covers the main list's columns, which rows each combination of situation boxes and write-off
 * switch lets through, their counters and texts, the period, company and order rules, and the
 * statements that write lots and requests. Most tests run a statement through StatementRunner on
 * the app session (m_app), while m_admin seeds rows and reads results directly. Expected rows and
 * counters come from the fixture's own requests passed through SituationFilter and LotCounters, so
 * the SQL and the C++ rules are checked against each other. initTestCase must run first: it builds
 * the fixture, enables the suite role and loads the request write statements into m_requestWrites,
 * which requestQuery gives to every Query it opens.
 */
#include "lotfixture.h"
#include "statementrunner.h"

#include <purchasing/lots/lotbrowserstatements.h>
#include <purchasing/lots/lotcounters.h>
#include <purchasing/records/requestsituation.h>
#include <purchasing/records/situationfilter.h>

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>

#include <tests/support/testdatabase.h>

#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <libpq-fe.h>

using namespace kovar::purchasing;
using namespace kovar::purchasing::test;
using kovar::test::TestDatabase;

// Registers the situation flag set with Qt's metatype system, so situationsAgainstCode_data can
// use it as a column type of its data table.
Q_DECLARE_METATYPE(kovar::purchasing::Situations)

namespace {

// Deleter for unique_ptr that closes a libpq connection with PQfinish when the owning pointer is
// reset or destroyed.
struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};

// Every situation box except Incompletas, which the list takes as a separate parameter rather than
// a Situation flag. FiveBoxes with incompletas = true is the "all six" case.
const Situations FiveBoxes = Situation::AwaitingApproval | Situation::Approved | Situation::Rejected
                             | Situation::InPurchasing | Situation::Bought;

// Builds the list statement's parameters: the company (0 means every company, per company_data),
// the period bounds as text, the write-off switch, and one value per box turned into the
// statement's form by SituationFilter::parameterValue. Example: boxes = Approved with incompletas
// = false sets aprovada from true and the other five from false.
QMap<QString, QVariant> listParams(int empresa, const QString &from, const QString &to, int utilizaBaixa,
                                   Situations boxes, bool incompletas)
{
    // Turns one flag of boxes into its parameter value. It captures by reference, so it is used
    // only within this call.
    auto box = [&](Situation s) { return SituationFilter::parameterValue(boxes.testFlag(s)); };
    return {{QStringLiteral("codigo_empresa"), empresa},
            {QStringLiteral("data_inicial"), from},
            {QStringLiteral("data_final"), to},
            {QStringLiteral("utiliza_baixa"), utilizaBaixa},
            {QStringLiteral("aguardando"), box(Situation::AwaitingApproval)},
            {QStringLiteral("aprovada"), box(Situation::Approved)},
            {QStringLiteral("nao_aprovada"), box(Situation::Rejected)},
            {QStringLiteral("em_compra"), box(Situation::InPurchasing)},
            {QStringLiteral("comprada"), box(Situation::Bought)},
            {QStringLiteral("incompleta"), SituationFilter::parameterValue(incompletas)}};
}

// The list marks lot rows by a non-null id_solicitacao_lote. Rows with null there are treated as
// loose requests.
bool isLot(const StatementRunner::Row &row)
{
    return !row.value(QStringLiteral("id_solicitacao_lote")).isNull();
}

} // namespace

// QTest runs these slots in declaration order. Writes one slot leaves in the shared database stay
// visible to later ones, such as the lots and requests orderedByNumberLotsAndLooseMixed inserts.
class tst_LotBrowserStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void columns();
    void situationsAgainstCode_data();
    void situationsAgainstCode();
    void rowTexts();
    void period_data();
    void period();
    void company_data();
    void company();
    void orderedByNumberLotsAndLooseMixed();
    void empresaList();
    void solicitacaoRelacionada_data();
    void solicitacaoRelacionada();
    void loteDateIsTruncated();
    void headerRewrite();
    void requestWritesLeaveClosedLotsAlone_data();
    void requestWritesLeaveClosedLotsAlone();
    void requestSavedTwiceInOneShowing();

private:
    // Runs the main list statement with the given parameters on the app session and returns all
    // its rows.
    QList<StatementRunner::Row> list(const QMap<QString, QVariant> &params);

    // The request query of the browser (one request, by id; -1: none) with its update object, on
    // the app session, as the screens write requests.
    std::unique_ptr<kovar::db::Query> requestQuery(int id);
    // Runs one query on the admin connection and returns its single value as text. It is used to
    // read back what the app session wrote.
    QString admin(const QString &sql) const { return kovar::test::scalar(m_admin.get(), sql); }

    // Admin connection: it seeds and changes fixture rows and reads results outside the app user's
    // role.
    std::unique_ptr<PGconn, ConnCloser> m_admin;
    // The app user's connection with the suite role enabled. Every statement under test runs on
    // it.
    std::unique_ptr<PGconn, ConnCloser> m_app;
    // Database named Data_Base that adopts m_app's handle, so Query objects opened by that name
    // (requestQuery) run on the same session as StatementRunner.
    std::unique_ptr<kovar::db::Database> m_database;
    // Holds the insert, modify and delete statements that requestQuery's queries send on
    // applyUpdates.
    kovar::db::UpdateSql m_requestWrites;
};

void tst_LotBrowserStatements::initTestCase()
{
    TestDatabase &db = TestDatabase::instance();
    m_admin.reset(PQconnectdb(db.adminConninfo().toUtf8().constData()));
    // Aborts the test case if the admin connection failed, because the fixture and every later
    // check need it.
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    LotFixture::create(m_admin.get(), db.appUser());

    m_app.reset(db.connect());
    // enableSuiteRole returns an error text that is empty on success. Any other text fails the
    // case with that message.
    const QString error = kovar::test::enableSuiteRole(m_app.get());
    QVERIFY2(error.isEmpty(), qPrintable(error));

    m_database = std::make_unique<kovar::db::Database>(QStringLiteral("Data_Base"));
    // The Database takes the existing handle instead of opening its own connection, so Query
    // writes and StatementRunner reads see the same session.
    m_database->adoptHandle(m_app.get());
    // The insert comes from the lot insert statement, while modify and delete come from the
    // standard request statements.
    m_requestWrites.setSql(kovar::db::UpdateKind::Insert, LotBrowserStatements::solicitacaoCompraLoteInsert());
    m_requestWrites.setSql(kovar::db::UpdateKind::Modify, LotBrowserStatements::solicitacaoCompraPadraoModify());
    m_requestWrites.setSql(kovar::db::UpdateKind::Delete, LotBrowserStatements::solicitacaoCompraPadraoDelete());
}

void tst_LotBrowserStatements::cleanupTestCase()
{
    // The handle is detached while m_app still owns it, so the Database holds no pointer to the
    // connection that m_app's reset then closes.
    if (m_database)
        m_database->detachHandle();
    // Teardown order: the Database goes before the connection it used, then the app connection,
    // then the admin one.
    m_database.reset();
    m_app.reset();
    m_admin.reset();
}

QList<StatementRunner::Row> tst_LotBrowserStatements::list(const QMap<QString, QVariant> &params)
{
    StatementRunner runner(m_app.get());
    return runner.run(LotBrowserStatements::mainTable(), params);
}

// Pins the list's column names and their order exactly, so any added, removed or reordered column
// fails. It also checks the statement's first and last lines and where the markers sit.
void tst_LotBrowserStatements::columns()
{
    StatementRunner runner(m_app.get());
    // The rows are not used. The run is needed only so lastColumns reports the statement's result
    // columns.
    runner.run(LotBrowserStatements::mainTable(),
               listParams(LotFixture::Company, "2001-03-01", "2001-03-31", 1, FiveBoxes, true));
    const QStringList expected = {
        "id_solicitacao_lote", "codigo_empresa", "chave_solicitacao", "ano_solicitacao", "numero_solicitacao",
        "data_solicitacao", "descricao", "origem", "desc_origem", "tipo", "desc_tipo", "materiais",
        "data_fechamento", "usuario_fechamento", "data_aprovacao", "usuario_aprovacao", "data_criacao",
        "usuario_criacao", "ordem_compra", "aprovado", "data_baixa", "numero_processo", "razao_social",
        "codigo_almoxarifado", "descricao_almoxarifado", "codigo_funcionario", "nome_funcionario",
        "sequencial_ordem_servico", "uso_interno", "quantidade_solicitacao", "aguardando_aprovacao", "aprovadas",
        "reprovadas", "em_compras", "compradas", "baixadas", "descricao_empresa", "prioridade",
        "id_solicitacao_compra", "situacao_fechamento"};
    QCOMPARE(runner.lastColumns(), expected);
    const QStringList sql = LotBrowserStatements::mainTable();
    QCOMPARE(sql.first(), QStringLiteral("/*prg# 2073*/"));
    QCOMPARE(sql.last(), QStringLiteral("ORDER BY 5 desc"));
    // This check is needed because a missing WHERE marker gives -1, which would pass the next
    // comparison. A missing ORDER BY marker gives -1 and fails it.
    QVERIFY(sql.indexOf("/* Clausula WHERE */") >= 0);
    QVERIFY(sql.indexOf("/* Clausula WHERE */") < sql.indexOf("/* Clausula ORDER BY */"));
}

// Each of the nine filters runs with the switch off and on, giving 18 data rows. The switch is
// passed to every flag and counter computation, so the same boxes can list different rows.
void tst_LotBrowserStatements::situationsAgainstCode_data()
{
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<Situations>("boxes");
    QTest::addColumn<bool>("incompletas");

    const struct {
        const char *name;
        Situations boxes;
        bool incompletas;
    } filters[] = {
        {"Aguardando alone", Situation::AwaitingApproval, false},
        {"Aprovadas alone", Situation::Approved, false},
        {"Nao Aprovadas alone", Situation::Rejected, false},
        {"Em Compras alone", Situation::InPurchasing, false},
        {"Compradas alone", Situation::Bought, false},
        {"Incompletas alone", {}, true},
        {"screen defaults", Situation::AwaitingApproval | Situation::Approved | Situation::InPurchasing, false},
        {"all six", FiveBoxes, true},
        {"none", {}, false},
    };
    for (int u : {0, 1}) {
        for (const auto &f : filters)
            QTest::addRow("switch %d, %s", u, f.name) << u << f.boxes << f.incompletas;
    }
}

// The list statement and RequestSituation/SituationFilter/LotCounters must agree on every
// combination of the fixture: which rows are listed, their flags and counters, and the
// representative request's columns that the grid colours read.
void tst_LotBrowserStatements::situationsAgainstCode()
{
    QFETCH(int, utilizaBaixa);
    QFETCH(Situations, boxes);
    QFETCH(bool, incompletas);

    // The C++ filter built from the same boxes and Incompletas choice the statement receives. It
    // decides the expected rows.
    const SituationFilter filter(boxes, incompletas);
    const QList<StatementRunner::Row> rows =
        list(listParams(LotFixture::Company, "2001-03-01", "2001-03-31", utilizaBaixa, boxes, incompletas));

    QSet<int> expectedLoose, expectedLots, listedLoose, listedLots;
    // Loose requests are judged one by one by their own situation and the switch.
    for (const FixtureRequest &r : LotFixture::looseRequests()) {
        if (filter.acceptsLooseRequest(r.situation(), utilizaBaixa))
            expectedLoose << r.numero;
    }
    for (int lote : LotFixture::lots()) {
        const QList<FixtureRequest> requests = LotFixture::requestsOf(lote);
        // A lot is judged by its first request as its representative. An empty lot gets a default
        // RequestSituation, so whether it is listed depends on how acceptsLot treats that default.
        const RequestSituation representative = requests.isEmpty() ? RequestSituation() : requests.first().situation();
        if (filter.acceptsLot(representative, utilizaBaixa))
            expectedLots << lote;
    }

    // Each listed row is then checked against the fixture. Loose rows are checked by their own
    // flags, lot rows by counters summed over all the lot's requests.
    for (const StatementRunner::Row &row : rows) {
        const int numero = row.value("numero_solicitacao").toInt();
        if (!isLot(row)) {
            listedLoose << numero;
            // Finds the loose fixture request with this number. In the fixture, lote == 0 marks a
            // loose request.
            const auto it = std::find_if(LotFixture::requests().begin(), LotFixture::requests().end(),
                                         [&](const FixtureRequest &r) { return r.lote == 0 && r.numero == numero; });
            QVERIFY2(it != LotFixture::requests().end(), "a loose request that is not the fixture's");
            // A loose row's counter columns are 0 or 1, one per flag. Example: if looseSituations
            // returns only Approved, the Approved column must be 1 and all others 0.
            const Situations flags = it->situation().looseSituations(utilizaBaixa);
            for (Situation s : AllSituations) {
                QCOMPARE(row.value(counterColumn(s)).toInt(), flags.testFlag(s) ? 1 : 0);
            }
            QCOMPARE(row.value("quantidade_solicitacao").toInt(), 1);
            // An empty aprovado in the fixture must come out as "I" in the row.
            QCOMPARE(row.value("aprovado").toString(), it->aprovado.isEmpty() ? QStringLiteral("I") : it->aprovado);
            continue;
        }
        listedLots << numero;
        // Counters accumulate over every request of the lot with the same switch.
        // quantidadeSolicitacao must equal the row's request count.
        LotCounters counters;
        const QList<FixtureRequest> requests = LotFixture::requestsOf(numero);
        for (const FixtureRequest &r : requests)
            counters.add(r.situation(), utilizaBaixa);
        QCOMPARE(row.value("quantidade_solicitacao").toInt(), counters.quantidadeSolicitacao());
        for (Situation s : AllSituations) {
            QCOMPARE(row.value(counterColumn(s)).toInt(), counters.count(s));
        }
        // A lot row's aprovado, data_baixa and ordem_compra come from its first request. For an
        // empty lot only aprovado is checked, and it must be "I".
        const QString aprovado = requests.isEmpty() ? QString() : requests.first().aprovado;
        QCOMPARE(row.value("aprovado").toString(), aprovado.isEmpty() ? QStringLiteral("I") : aprovado);
        if (!requests.isEmpty()) {
            QCOMPARE(row.value("data_baixa").isNull(), !requests.first().baixa);
            QCOMPARE(row.value("ordem_compra").toInt(), requests.first().ordem);
        }
    }
    // These are set comparisons, so order and duplicates are not checked here.
    // orderedByNumberLotsAndLooseMixed covers the order.
    QCOMPARE(listedLoose, expectedLoose);
    QCOMPARE(listedLots, expectedLots);
    // Incompletas with no other box must list no loose request, whatever the switch.
    if (incompletas && boxes == Situations())
        QVERIFY2(listedLoose.isEmpty(), "Incompletas alone never lists a loose request");
}

void tst_LotBrowserStatements::rowTexts()
{
    // All six boxes with the switch on. Rows are indexed by number, with loose and lot numbers
    // sharing one key space, so a later row with the same number replaces an earlier one.
    const QList<StatementRunner::Row> rows =
        list(listParams(LotFixture::Company, "2001-03-01", "2001-03-31", 1, FiveBoxes, true));
    QHash<int, StatementRunner::Row> byNumber;
    for (const StatementRunner::Row &row : rows)
        byNumber.insert(row.value("numero_solicitacao").toInt(), row);

    // A lot: "Lote", its number as key and number, the year of its date, the materials of its requests.
    QVERIFY(byNumber.contains(LotFixture::BigLot));
    // The big lot's texts: its origin caption, its number as key, the fixture year, its type
    // caption, its generated description, its open state and the joined company, warehouse and
    // employee names.
    const StatementRunner::Row lot = byNumber.value(LotFixture::BigLot);
    QCOMPARE(lot.value("desc_origem").toString(), QStringLiteral("Lote"));
    QCOMPARE(lot.value("chave_solicitacao").toInt(), LotFixture::BigLot);
    QCOMPARE(lot.value("ano_solicitacao").toInt(), LotFixture::FixtureYear);
    QCOMPARE(lot.value("desc_tipo").toString(), QStringLiteral("Estoque"));
    QCOMPARE(lot.value("descricao").toString(), QStringLiteral("LOTE %1").arg(LotFixture::BigLot));
    QCOMPARE(lot.value("situacao_fechamento").toString(), QStringLiteral("ABERTA"));
    QCOMPARE(lot.value("descricao_empresa").toString(), QStringLiteral("91 - LOTE FIXTURE LTDA"));
    QCOMPARE(lot.value("descricao_almoxarifado").toString(), QStringLiteral("ALMOX FIXTURE"));
    QCOMPARE(lot.value("nome_funcionario").toString(), QStringLiteral("FUNCIONARIO FIXTURE"));
    QVERIFY(lot.value("id_solicitacao_compra").isNull());
    // Each material as code-name;CR, commas removed (also from the names), cut at 2000 characters.
    const QString materiais = lot.value("materiais").toString();
    // Only the start is compared because the whole text is cut. It shows the code-name form, the
    // ";\r" separator and names kept whole.
    QVERIFY2(materiais.startsWith(QStringLiteral("910001-PARAFUSO SEXTAVADO ZINCADO M8;\r910002-PORCA;\r")), qPrintable(materiais));
    QVERIFY(!materiais.contains(QLatin1Char(',')));
    QVERIFY2(materiais.size() <= 2000, qPrintable(QString::number(materiais.size())));
    // The cut shows as fewer ";\r" separators than the lot has requests.
    QVERIFY2(materiais.count(QStringLiteral(";\r")) < LotFixture::requestsOf(LotFixture::BigLot).size(),
             "the list of 96 materials is longer than 2000 characters and is cut");

    // Loose requests: origin caption by code, one material, no lot columns.
    const auto loose = [&](int numero) { return byNumber.value(numero); };
    // The origin caption follows the request's origin code. The single material carries no
    // trailing separator.
    QCOMPARE(loose(1000).value("desc_origem").toString(), QStringLiteral("Padrão"));
    QCOMPARE(loose(1001).value("desc_origem").toString(), QStringLiteral("Console"));
    QCOMPARE(loose(1001).value("materiais").toString(), QStringLiteral("910002-PORCA"));
    QVERIFY(loose(1000).value("situacao_fechamento").isNull());
    QVERIFY(!loose(1000).value("chave_solicitacao").isNull());
    // A loose request's key column holds its own request id. A lot's key is its lot number.
    QCOMPARE(loose(1000).value("chave_solicitacao"), loose(1000).value("id_solicitacao_compra"));

    // Closing state: both columns set make the lot closed; one alone does not.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "update kovar_mat.solicitacao_lote set usuario_fechamento = 'joao', data_fechamento = '2001-03-20'"
        " where id_solicitacao_lote = 8000000;"
        "update kovar_mat.solicitacao_lote set usuario_fechamento = 'joao' where id_solicitacao_lote = 8000001"));
    // Lot 8000000 got both closing columns and 8000001 only the user, so the list must show
    // FECHADA for the first and ABERTA for the second.
    const QList<StatementRunner::Row> again =
        list(listParams(LotFixture::Company, "2001-03-01", "2001-03-31", 1, FiveBoxes, true));
    for (const StatementRunner::Row &row : again) {
        const int numero = row.value("numero_solicitacao").toInt();
        if (numero == 8000000)
            QCOMPARE(row.value("situacao_fechamento").toString(), QStringLiteral("FECHADA"));
        if (numero == 8000001)
            QCOMPARE(row.value("situacao_fechamento").toString(), QStringLiteral("ABERTA"));
    }
    // Reopens both lots so later slots see the fixture's closing state again.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "update kovar_mat.solicitacao_lote set usuario_fechamento = null, data_fechamento = null"
        " where id_solicitacao_lote in (8000000, 8000001)"));
}

// Each row places one loose request and one lot at a timestamp and sets a period, and the list
// must take both or neither. The bounds are whole days: 23:59:59 on the final day counts, while
// midnight of the next day does not.
void tst_LotBrowserStatements::period_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("listed");

    QTest::newRow("late on the final day") << "2003-05-31 23:59:59" << "2003-05-01" << "2003-05-31" << true;
    QTest::newRow("first second of the day after") << "2003-06-01 00:00:00" << "2003-05-01" << "2003-05-31" << false;
    QTest::newRow("midnight of the first day") << "2003-05-01 00:00:00" << "2003-05-01" << "2003-05-31" << true;
    QTest::newRow("the day before") << "2003-04-30 23:59:59" << "2003-05-01" << "2003-05-31" << false;
    QTest::newRow("one-day period, noon") << "2003-05-10 12:00:00" << "2003-05-10" << "2003-05-10" << true;
}

void tst_LotBrowserStatements::period()
{
    QFETCH(QString, moment);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, listed);

    // Deletes the year 2003 requests and lot 8099100 first, because each data row inserts them
    // again. The request and the lot share the moment.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "delete from kovar_mat.solicitacao_compra where ano_solicitacao = 2003;"
        "delete from kovar_mat.solicitacao_lote where id_solicitacao_lote = 8099100;"
        "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, data,"
        " codigo_material, quantidade, origem, codigo_funcionario, aprovado) values"
        " (2003, 1, 91, '%1', 910001, 1, 'P', 910001, 'P');"
        "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao)"
        " values (8099100, 91, '%1', 'LOTE DO PERIODO')").arg(moment));

    const QList<StatementRunner::Row> rows = list(listParams(LotFixture::Company, from, to, 1, FiveBoxes, true));
    // Expects exactly the two inserted rows, or none.
    QCOMPARE(int(rows.size()), listed ? 2 : 0);
}

// Empresa 0 lists every company the app user may see. Naming 93, which the user may not see, lists
// nothing.
void tst_LotBrowserStatements::company_data()
{
    QTest::addColumn<int>("empresa");
    QTest::addColumn<QList<int>>("companies");

    QTest::newRow("0 means every company the user may see") << 0 << QList<int>{91, 92};
    QTest::newRow("one company") << 92 << QList<int>{92};
    QTest::newRow("a company the user may not see") << 93 << QList<int>{};
}

void tst_LotBrowserStatements::company()
{
    QFETCH(int, empresa);
    QFETCH(QList<int>, companies);

    // Each data row starts from one February 2004 request per company 91, 92 and 93, after
    // deleting the year's rows.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "delete from kovar_mat.solicitacao_compra where ano_solicitacao = 2004;"
        "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, data,"
        " codigo_material, quantidade, origem, codigo_funcionario, aprovado) values"
        " (2004, 1, 91, '2004-02-10', 910001, 1, 'P', 910001, 'P'),"
        " (2004, 2, 92, '2004-02-10', 910001, 1, 'P', 910001, 'P'),"
        " (2004, 3, 93, '2004-02-10', 910001, 1, 'P', 910001, 'P')"));

    QList<int> listed;
    for (const StatementRunner::Row &row : list(listParams(empresa, "2004-02-01", "2004-02-28", 1, FiveBoxes, true)))
        listed << row.value("codigo_empresa").toInt();
    // Sorted because the list is ordered by number, not by company.
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, companies);
}

// Lots and loose requests interleave in one descending order of numero_solicitacao (ORDER BY 5
// desc, the fifth column), whatever their dates: 7000004 down to 7000000. Origin 'C' shows as
// Console and 'P' as Padrão.
void tst_LotBrowserStatements::orderedByNumberLotsAndLooseMixed()
{
    // These rows are not deleted afterwards, so they stay for the later slots.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao)"
        " values (7000001, 91, '2002-07-01', 'LOTE A'), (7000003, 91, '2002-07-02', 'LOTE B');"
        "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, data,"
        " codigo_material, quantidade, origem, codigo_funcionario, aprovado) values"
        " (2002, 7000000, 91, '2002-07-03', 910001, 1, 'P', 910001, 'P'),"
        " (2002, 7000002, 91, '2002-07-01', 910001, 1, 'C', 910001, 'P'),"
        " (2002, 7000004, 91, '2002-07-02', 910001, 1, 'P', 910001, 'P')"));

    QStringList order;
    for (const StatementRunner::Row &row : list(listParams(LotFixture::Company, "2002-07-01", "2002-07-31", 1, FiveBoxes, true)))
        order << QStringLiteral("%1 %2").arg(row.value("numero_solicitacao").toString(), row.value("desc_origem").toString());
    QCOMPARE(order, QStringList({"7000004 Padrão", "7000003 Lote", "7000002 Console", "7000001 Lote", "7000000 Padrão"}));
}

// The company list gives razao_social prefixed with the bracketed code, as in "( 91) LOTE FIXTURE
// LTDA", and leaves out the company the user may not work with.
void tst_LotBrowserStatements::empresaList()
{
    StatementRunner runner(m_app.get());
    const QList<StatementRunner::Row> rows = runner.run(LotBrowserStatements::empresa(), {});
    QStringList texts;
    for (const StatementRunner::Row &row : rows)
        texts << row.value("codigo_empresa").toString() + QLatin1Char('=') + row.value("razao_social").toString();
    QVERIFY2(texts.contains(QStringLiteral("91=( 91) LOTE FIXTURE LTDA")), qPrintable(texts.join(" | ")));
    QVERIFY(texts.contains(QStringLiteral("92=( 92) OUTRA FIXTURE SA")));
    QVERIFY2(!texts.join(QLatin1Char('|')).contains(QStringLiteral("OCULTA")), "a company the user may not work with");
    QStringList sorted = texts;
    // Sorting by the text after '=' checks that rows arrive ordered by the returned razao_social,
    // not by code.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char('='), 1) < b.section(QLatin1Char('='), 1);
    });
    QCOMPARE(texts, sorted);
}

// Covers the big lot, the empty lot and lot 8000003 with both switch values.
void tst_LotBrowserStatements::solicitacaoRelacionada_data()
{
    QTest::addColumn<int>("lote");
    QTest::addColumn<int>("utilizaBaixa");
    for (int u : {0, 1}) {
        QTest::addRow("big lot, switch %d", u) << int(LotFixture::BigLot) << u;
        QTest::addRow("empty lot, switch %d", u) << int(LotFixture::EmptyLot) << u;
        QTest::addRow("one written-off request, switch %d", u) << 8000003 << u;
    }
}

void tst_LotBrowserStatements::solicitacaoRelacionada()
{
    QFETCH(int, lote);
    QFETCH(int, utilizaBaixa);

    StatementRunner runner(m_app.get());
    const QList<StatementRunner::Row> rows = runner.run(
        LotBrowserStatements::solicitacaoRelacionada(),
        {{QStringLiteral("id_solicitacao_lote"), lote}, {QStringLiteral("utiliza_baixa"), utilizaBaixa}});
    // One summary row per lot, also for the empty lot. Its counters must equal LotCounters summed
    // over the fixture's requests.
    QCOMPARE(rows.size(), 1);
    LotCounters counters;
    for (const FixtureRequest &r : LotFixture::requestsOf(lote))
        counters.add(r.situation(), utilizaBaixa);
    QCOMPARE(rows.first().value("quantidade_solicitacao").toInt(), counters.quantidadeSolicitacao());
    for (Situation s : AllSituations)
        QCOMPARE(rows.first().value(counterColumn(s)).toInt(), counters.count(s));
}

// Both insert and modify store only the day of data_solicitacao: 17:45:10 on the 2nd becomes
// 00:00:00 on the 2nd, and 08:00 on the 3rd becomes 00:00:00 on the 3rd.
void tst_LotBrowserStatements::loteDateIsTruncated()
{
    StatementRunner runner(m_app.get());
    runner.run(LotBrowserStatements::loteInsert(),
               {{"id_solicitacao_lote", 8099200}, {"codigo_empresa", 91}, {"data_solicitacao", "2005-01-02 17:45:10"},
                {"descricao", "LOTE COM HORA"}, {"data_criacao", "2005-01-02 17:45:10"}, {"usuario_criacao", "joao"},
                {"origem", "L"}, {"tipo", 1}, {"prioridade", 0}});
    QCOMPARE(kovar::test::scalar(m_admin.get(), "select data_solicitacao from kovar_mat.solicitacao_lote"
                                                " where id_solicitacao_lote = 8099200"),
             QStringLiteral("2005-01-02 00:00:00"));
    // The modify finds the row by its old values. old_data_solicitacao still carries the screen's
    // time while the stored date has none, and the row must still be found and updated.
    runner.run(LotBrowserStatements::loteModify(),
               {{"old_id_solicitacao_lote", 8099200}, {"codigo_empresa", 91}, {"data_solicitacao", "2005-01-03 08:00:00"},
                {"descricao", "LOTE COM HORA"}, {"origem", "L"}, {"tipo", 1}, {"prioridade", 0},
                // The row as it was read, the date with the time the screen held.
                {"old_codigo_empresa", 91}, {"old_data_solicitacao", "2005-01-02 17:45:10"},
                {"old_descricao", "LOTE COM HORA"}, {"old_data_criacao", "2005-01-02 17:45:10"},
                {"old_usuario_criacao", "joao"}, {"old_origem", "L"}, {"old_tipo", 1}, {"old_prioridade", 0}});
    QCOMPARE(kovar::test::scalar(m_admin.get(), "select data_solicitacao from kovar_mat.solicitacao_lote"
                                                " where id_solicitacao_lote = 8099200"),
             QStringLiteral("2005-01-03 00:00:00"));
}

// Copies the header fields onto lot 8000005's requests. All of them then share one
// prioridade/tipo/uso_interno, and the table-wide count of 1 shows no other request got the new
// use text.
void tst_LotBrowserStatements::headerRewrite()
{
    StatementRunner runner(m_app.get());
    runner.run(LotBrowserStatements::cabecalhoDoLoteNasSolicitacoes(),
               {{"id_solicitacao_lote", 8000005}, {"codigo_funcionario", LotFixture::Employee},
                {"codigo_almoxarifado", LotFixture::Warehouse}, {"prioridade", 1}, {"sequencial_ordem_servico", QVariant()},
                {"tipo", 2}, {"uso_interno", "NOVO USO"}});
    QCOMPARE(kovar::test::scalar(m_admin.get(),
                                 "select string_agg(distinct prioridade || '/' || tipo || '/' || uso_interno, ';')"
                                 " from kovar_mat.solicitacao_compra where id_solicitacao_lote = 8000005"),
             QStringLiteral("1/2/NOVO USO"));
    QCOMPARE(kovar::test::scalar(m_admin.get(), "select count(*) from kovar_mat.solicitacao_compra"
                                                " where uso_interno = 'NOVO USO'"),
             QStringLiteral("1"));
}

std::unique_ptr<kovar::db::Query> tst_LotBrowserStatements::requestQuery(int id)
{
    auto q = std::make_unique<kovar::db::Query>(QStringLiteral("Data_Base"));
    q->setSql(LotBrowserStatements::solicitacaoCompraPadrao());
    // Cached updates keep posted rows in the query until the tests send them with applyUpdates and
    // confirm them with commitUpdates.
    q->setCachedUpdates(true);
    q->setUpdateObject(&m_requestWrites);
    // With -1 no request matches, so the query opens empty and ready for append.
    q->paramByName(QStringLiteral("id_solicitacao_compra")).setAsInteger(id);
    q->open();
    return q;
}

// lot picks the setup. open stays open; closed gets user and date after the read; moved gets a
// changed header after the read; blank has an empty uso_interno; dated gets only data_fechamento;
// loose has no lot. written says whether the write must land or be refused.
void tst_LotBrowserStatements::requestWritesLeaveClosedLotsAlone_data()
{
    QTest::addColumn<QString>("lot");
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("written");
    QTest::newRow("a request added to an open lot") << "open" << "insert" << true;
    QTest::newRow("a request added to a closed lot") << "closed" << "insert" << false;
    QTest::newRow("a request added to a lot whose header changed") << "moved" << "insert" << false;
    QTest::newRow("a request added to a lot with an empty remark") << "blank" << "insert" << true;
    QTest::newRow("a request of an open lot changed") << "open" << "modify" << true;
    QTest::newRow("a request of a closed lot changed") << "closed" << "modify" << false;
    QTest::newRow("a request of a closed lot deleted") << "closed" << "delete" << false;
    QTest::newRow("a request closed only by its date") << "dated" << "modify" << false;
    QTest::newRow("a loose request changed") << "loose" << "modify" << true;
}

// The requests of a closed lot are the approvers': the module's request writes add, change or
// remove none of them, also when the lot was closed by another session after they were read. A
// new request joins its lot only with the header the lot holds (an empty remark is none).
void tst_LotBrowserStatements::requestWritesLeaveClosedLotsAlone()
{
    QFETCH(QString, lot);
    QFETCH(QString, write);
    QFETCH(bool, written);
    // Lot and request share 8099601. An inserted request takes 8099602, which the count query and
    // the cleanup also cover.
    const int lotId = 8099601;
    const int numero = 8099601;
    // Counts both possible requests and lists their remark and quantity, or "-" if there are none,
    // so before and after can be compared as one text.
    const QString requests = QStringLiteral("select count(*) || ' ' || coalesce(string_agg(observacao || ' ' || quantidade, ','), '-')"
                                            "  from kovar_mat.solicitacao_compra where numero_solicitacao between 8099601 and 8099602");
    // Runs on every return, also after a failed check, so each data row starts without these rows.
    const auto cleanUp = qScopeGuard([this] {
        kovar::test::exec(m_admin.get(), "delete from kovar_mat.solicitacao_compra where numero_solicitacao between 8099601 and 8099602;"
                                         "delete from kovar_mat.solicitacao_lote where id_solicitacao_lote = 8099601");
    });
    // blank stores '' as the lot's uso_interno and the others store null. The new request sets
    // none, and blank still expects the insert to pass.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao, origem,"
        " tipo, codigo_almoxarifado, codigo_funcionario, uso_interno) values (%1, %2, '2001-04-02', 'LOTE FECHAMENTO',"
        " 'L', 1, %3, %4, %5)")
        .arg(lotId).arg(LotFixture::Company).arg(LotFixture::Warehouse).arg(LotFixture::Employee)
        .arg(lot == QLatin1String("blank") ? QStringLiteral("''") : QStringLiteral("null")));
    // The loose case gives the request no lot and origin 'P'. The others tie it to the lot with
    // origin 'L'.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, id_solicitacao_lote, codigo_empresa,"
        " data, codigo_material, quantidade, tipo, forma, origem, codigo_almoxarifado, codigo_funcionario, aprovado, observacao)"
        " values (%1, %2, %3, %4, '2001-04-02', %5, 1, 1, 1, %6, %7, %8, 'P', 'LIDA')")
        .arg(LotFixture::FixtureYear).arg(numero).arg(lot == QLatin1String("loose") ? QStringLiteral("null") : QString::number(lotId))
        .arg(LotFixture::Company).arg(LotFixture::MaterialA).arg(lot == QLatin1String("loose") ? "'P'" : "'L'")
        .arg(LotFixture::Warehouse).arg(LotFixture::Employee));
    const int id = admin(QStringLiteral("select id_solicitacao_compra from kovar_mat.solicitacao_compra"
                                        " where numero_solicitacao = %1").arg(numero)).toInt();
    // Insert opens the query empty (-1). Modify and delete open the existing request.
    std::unique_ptr<kovar::db::Query> q = requestQuery(write == QLatin1String("insert") ? -1 : id);
    if (write == QLatin1String("insert")) {
        q->append();
        const QList<QPair<QString, QVariant>> values = {
            {"ano_solicitacao", LotFixture::FixtureYear}, {"numero_solicitacao", numero + 1}, {"id_solicitacao_lote", lotId},
            {"codigo_empresa", LotFixture::Company}, {"data", QDateTime(QDate(2001, 4, 2), QTime(0, 0))},
            {"codigo_material", LotFixture::MaterialA}, {"quantidade", 2}, {"tipo", 1}, {"forma", 1}, {"origem", "L"},
            {"codigo_almoxarifado", LotFixture::Warehouse}, {"codigo_funcionario", LotFixture::Employee},
            {"prioridade", 0},
            {"aprovado", "P"}, {"observacao", "NOVA"}};
        for (const auto &value : values)
            q->setFieldValue(value.first, value.second);
        // With cached updates, post only keeps the row in the query; nothing reaches the table
        // until applyUpdates.
        q->post();
    } else if (write == QLatin1String("modify")) {
        q->edit();
        q->setFieldValue(QStringLiteral("OBSERVACAO"), QStringLiteral("ALTERADA"));
        q->post();
    } else {
        q->deleteRecord();
    }
    // Another session closes the lot, or saves another header, after the request was read.
    if (lot == QLatin1String("moved"))
        kovar::test::exec(m_admin.get(), QStringLiteral("update kovar_mat.solicitacao_lote set uso_interno = 'OUTRO'"
                                                        " where id_solicitacao_lote = %1").arg(lotId));
    else if (lot == QLatin1String("closed"))
        kovar::test::exec(m_admin.get(), QStringLiteral("update kovar_mat.solicitacao_lote set usuario_fechamento = 'maria',"
                                                        " data_fechamento = '2001-04-03 10:00' where id_solicitacao_lote = %1").arg(lotId));
    else if (lot == QLatin1String("dated"))
        kovar::test::exec(m_admin.get(), QStringLiteral("update kovar_mat.solicitacao_lote set data_fechamento = '2001-04-03 10:00'"
                                                        " where id_solicitacao_lote = %1").arg(lotId));
    // before is read after the other session's change, so a refused write must leave exactly this
    // text.
    const QString before = admin(requests);
    QString raised;
    try {
        // Applies and commits the cached change. A DbError from either call is caught and its SQL
        // state recorded.
        q->applyUpdates();
        q->commitUpdates();
    } catch (const kovar::db::DbError &error) {
        raised = error.sqlState();
    }
    if (!written) {
        // A refused write must raise RecordChangedState and change no row, so the lot's state at
        // write time counts, not the state when the request was read.
        QCOMPARE(raised, kovar::db::DbError::RecordChangedState);
        QCOMPARE(admin(requests), before);
        return;
    }
    QCOMPARE(raised, QString());
    // An insert leaves the read request and the new one with quantity 2. A modify changes only the
    // remark.
    QCOMPARE(admin(requests), write == QLatin1String("insert") ? QStringLiteral("2 LIDA 1.0000,NOVA 2.0000")
                                                               : QStringLiteral("1 ALTERADA 1.0000"));
}

// The modify writes the request's cost object into both of its columns; a second save of the
// same showing (the request editor saves before each attachment) finds the row it wrote.
void tst_LotBrowserStatements::requestSavedTwiceInOneShowing()
{
    // Used both as the request number and in the cleanup filter.
    const int numero = 8099611;
    const auto cleanUp = qScopeGuard([this] {
        kovar::test::exec(m_admin.get(), "delete from kovar_mat.solicitacao_compra where numero_solicitacao = 8099611");
    });
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, data,"
        " codigo_material, quantidade, tipo, forma, origem, codigo_almoxarifado, codigo_funcionario, aprovado,"
        " codigo_objeto_custo, codigo_objeto_custo_orcamento)"
        " values (%1, %2, %3, '2001-04-02', %4, 1, 1, 1, 'P', %5, %6, 'P', null, null)")
        .arg(LotFixture::FixtureYear).arg(numero).arg(LotFixture::Company).arg(LotFixture::MaterialA)
        .arg(LotFixture::Warehouse).arg(LotFixture::Employee));
    const int id = admin(QStringLiteral("select id_solicitacao_compra from kovar_mat.solicitacao_compra"
                                        " where numero_solicitacao = %1").arg(numero)).toInt();
    std::unique_ptr<kovar::db::Query> q = requestQuery(id);
    // Takes any existing cost object. The test needs at least one in kovar_ger.objeto_custo.
    const int costObject = admin(QStringLiteral("select min(codigo_objeto_custo) from kovar_ger.objeto_custo")).toInt();
    QVERIFY(costObject > 0);
    // Two saves in one showing. The second must find the row by what the first wrote, quantity 2
    // and the cost object in both columns, so a modify that wrote only one of them would not find
    // it.
    for (int quantity : {2, 3}) {
        q->edit();
        q->setFieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), costObject);
        q->setFieldValue(QStringLiteral("QUANTIDADE"), quantity);
        q->post();
        try {
            q->applyUpdates();
        } catch (const kovar::db::DbError &error) {
            // quantity - 1 numbers the save: 1 for quantity 2, 2 for quantity 3.
            QFAIL(qPrintable(QStringLiteral("save %1: %2").arg(quantity - 1).arg(error.message())));
        }
        q->commitUpdates();
    }
    // Expects quantity 3 and both cost columns equal to the chosen object; t is PostgreSQL's text
    // for true.
    QCOMPARE(admin(QStringLiteral("select concat_ws(' ', quantidade, codigo_objeto_custo = %1,"
                                  " codigo_objeto_custo_orcamento = %1) from kovar_mat.solicitacao_compra"
                                  " where numero_solicitacao = %2").arg(costObject).arg(numero)),
             QStringLiteral("3.0000 t t"));
    // Another user's change of the cost object is still noticed.
    kovar::test::exec(m_admin.get(), QStringLiteral("update kovar_mat.solicitacao_compra set codigo_objeto_custo = -1"
                                                    " where numero_solicitacao = %1").arg(numero));
    // After the admin session changed codigo_objeto_custo, the query's remembered value no longer
    // matches, so applyUpdates must throw.
    q->edit();
    q->setFieldValue(QStringLiteral("QUANTIDADE"), 4);
    q->post();
    QVERIFY_THROWS_EXCEPTION(kovar::db::DbError, q->applyUpdates());
}

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(tst_LotBrowserStatements)
#include "tst_lotbrowserstatements.moc"
