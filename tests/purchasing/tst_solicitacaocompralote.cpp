/*
 * Drives the TF_SolicitacaoCompraLote browser end to end against a PostgreSQL test database.
 * initTestCase opens an admin libpq connection and loads LotFixture once, init turns the write-off
 * switch on and creates an AppSession and a MessageRecorder for each test, and cleanup clears the
 * companion factories and drops both. Each test opens a fresh screen, usually requeries it for the
 * fixture's March 2001 period through the date edits and B_Localiza, then checks widgets, grid
 * rows, colours and database rows read back through the admin connection. Expected listings come
 * from the same SituationFilter rules tested separately, and fake companions record which lot
 * detail and editor calls the browser makes.
 */
#include "appsession.h"
#include "lotfixture.h"

#include <purchasing/records/lotbrowsercompanions.h>
#include <purchasing/records/situationfilter.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>

#include <framework/detailoperations.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/abort.h>
#include <platform/ui/csvexporter.h>
#include <platform/ui/dateedit.h>
#include <platform/ui/dblookupcombo.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridband.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/languagedispatcher.h>
#include <platform/ui/messagerecorder.h>
#include <platform/ui/multilinecell.h>
#include <session/tdatamodule_library.h>
#include <tests/support/testdatabase.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cstdlib>

#include <libpq-fe.h>

using namespace kovar::purchasing;
using namespace kovar::purchasing::test;
using kovar::test::TestDatabase;

namespace {

// Deleter so the unique_ptr holding the admin connection closes it with PQfinish.
struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};

// Stands in for the lot detail screen and the request editor and records what the browser asks.
struct Calls
{
    // Calls in the order the browser made them; commandsWithCompanions compares the whole list.
    QStringList log;
    QVariant requestId; // id_solicitacao_compra of the request handed to the editor
    // Raised by each FakeEditor constructor and lowered by its destructor, so it reads 0 once
    // every editor the browser made has been destroyed.
    int editorsAlive = 0;
};

// Lot detail companion that only logs: each entry names the call and the id_solicitacao_lote of
// the row it was given.
class FakeLotDetail : public LotDetailScreen
{
public:
    explicit FakeLotDetail(Calls &calls) : m_calls(calls) {}
    void setUtilizaBaixa(int u) override { m_calls.log << QStringLiteral("setUtilizaBaixa %1").arg(u); }
    void NovoRegistro(kovar::db::Query &) override { m_calls.log << QStringLiteral("NovoRegistro"); }
    void AlteraRegistro(kovar::db::Query &q) override
    {
        m_calls.log << QStringLiteral("AlteraRegistro lote %1").arg(q.fieldValue("id_solicitacao_lote").toInt());
    }
    void ExcluiRegistro(kovar::db::Query &q, bool pergunta) override
    {
        // pergunta is logged as a number; the expected log shows 1 for the delete from B_Exclui.
        m_calls.log << QStringLiteral("ExcluiRegistro lote %1 %2").arg(q.fieldValue("id_solicitacao_lote").toInt()).arg(pergunta);
    }

private:
    Calls &m_calls;
};

// Request editor companion that logs origin settings and record calls by numero_solicitacao.
class FakeEditor : public SingleRequestEditor
{
public:
    explicit FakeEditor(Calls &calls) : m_calls(calls) { ++m_calls.editorsAlive; }
    ~FakeEditor() override { --m_calls.editorsAlive; }
    void setOrigem(const QString &o) override { m_calls.log << QStringLiteral("vOrigem %1").arg(o); }
    // The operation mode is accepted and ignored; it adds nothing to the log.
    void setModoOperacao(kovar::purchasing::tModoOperacao) override {}
    void NovoRegistro(kovar::db::Query &) override { m_calls.log << QStringLiteral("NovoRegistro solicitacao"); }
    // std::abort ends the whole test run, so any call of editorState by the browser stops every
    // remaining test.
    kovar::purchasing::RequestEditorState &editorState() override { std::abort(); }
    void AlteraRegistro(kovar::db::Query &q) override
    {
        // Keeps the id of the row handed over, so the test can check the editor got the row under
        // the cursor.
        m_calls.requestId = q.fieldValue("id_solicitacao_compra");
        m_calls.log << QStringLiteral("AlteraRegistro solicitacao %1").arg(q.fieldValue("numero_solicitacao").toInt());
    }
    void ExcluiRegistro(kovar::db::Query &q) override
    {
        m_calls.log << QStringLiteral("ExcluiRegistro solicitacao %1").arg(q.fieldValue("numero_solicitacao").toInt());
    }

private:
    Calls &m_calls;
};

// The fixture's period, used as requery's default dates.
const QString FixtureFrom = QStringLiteral("01/03/2001");
const QString FixtureTo = QStringLiteral("31/03/2001");

} // namespace

class tst_SolicitacaoCompraLote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void components();
    void gridColumns();
    void materialsOneOnEachLine();
    void formShowDefaults();
    void situationFilters_data();
    void situationFilters();
    void checkBoxClickRequeries();
    void writeOffSwitch_data();
    void writeOffSwitch();
    void colours_data();
    void colours();
    void lateRequestOfToday();
    void companyCombo();
    void emptiedDateGetsServerDate();
    void emptiedDateRefilledBeforeLocate();
    void emptyCompanyListMeansEveryCompany();
    void afterInsertDefaults();
    void descriptionRequired();
    void saveRecountsAndRewritesHeader_data();
    void saveRecountsAndRewritesHeader();
    void rewriteRollsBackWithTheLot();
    void spanishTexts();
    void exportCsv();
    void commandsWithoutCompanions();
    void commandsWithCompanions();

private:
    // The screen is shown before it is returned; tests such as formShowDefaults read the defaults
    // it has set by then.
    std::unique_ptr<TF_SolicitacaoCompraLote> openScreen();
    void requery(TF_SolicitacaoCompraLote &screen, const QString &from = FixtureFrom, const QString &to = FixtureTo);
    void setSwitch(int utilizaBaixa);
    int rowOf(TF_SolicitacaoCompraLote &screen, int numero) const;
    QString admin(const QString &sql) const;

    // Connection with the admin conninfo, separate from the app session; it loads the fixture,
    // flips the switch and reads back database state.
    std::unique_ptr<PGconn, ConnCloser> m_admin;
    std::unique_ptr<AppSession> m_session;
    // Captures the messages the screen shows, which descriptionRequired inspects.
    std::unique_ptr<kovar::ui::MessageRecorder> m_messages;
};

// The fixture is created once for the whole class; a failed connection fails initTestCase and no
// test runs.
void tst_SolicitacaoCompraLote::initTestCase()
{
    TestDatabase &db = TestDatabase::instance();
    m_admin.reset(PQconnectdb(db.adminConninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    LotFixture::create(m_admin.get(), db.appUser());
}

void tst_SolicitacaoCompraLote::cleanupTestCase()
{
    m_admin.reset();
}

void tst_SolicitacaoCompraLote::init()
{
    // Every test starts with the switch on, whatever writeOffSwitch left behind when it set 0.
    setSwitch(1);
    m_session = std::make_unique<AppSession>(LotFixture::Company);
    m_messages = std::make_unique<kovar::ui::MessageRecorder>();
}

void tst_SolicitacaoCompraLote::cleanup()
{
    // The factories are shared assignable slots; clearing them keeps the fakes of
    // commandsWithCompanions from reaching later tests, whose lambdas would hold a dangling
    // reference to its local Calls.
    LotBrowserCompanions::lotDetailFactory() = nullptr;
    LotBrowserCompanions::requestEditorFactory() = nullptr;
    m_messages.reset();
    m_session.reset();
}

QString tst_SolicitacaoCompraLote::admin(const QString &sql) const
{
    // Runs one query on the admin connection and returns its single value as text.
    return kovar::test::scalar(m_admin.get(), sql);
}

// Updates every row of config_kovar; tests that change the switch do so before opening the screen.
void tst_SolicitacaoCompraLote::setSwitch(int utilizaBaixa)
{
    kovar::test::exec(m_admin.get(),
                      QStringLiteral("update kovar.config_kovar set utiliza_baixa_solicit_compra = %1").arg(utilizaBaixa));
}

std::unique_ptr<TF_SolicitacaoCompraLote> tst_SolicitacaoCompraLote::openScreen()
{
    auto screen = std::make_unique<TF_SolicitacaoCompraLote>();
    screen->show();
    return screen;
}

// Sets both period dates and clicks B_Localiza, which reruns MainTable with them.
void tst_SolicitacaoCompraLote::requery(TF_SolicitacaoCompraLote &screen, const QString &from, const QString &to)
{
    screen.edtDataInicial()->setDate(kovar::ui::DateEdit::parse(from));
    screen.edtDataFinal()->setDate(kovar::ui::DateEdit::parse(to));
    screen.B_Localiza()->click();
}

// Linear scan of the grid model; lots and loose requests share the NUMERO_SOLICITACAO column, lots
// showing their lot number there. Returns -1 when no row matches.
int tst_SolicitacaoCompraLote::rowOf(TF_SolicitacaoCompraLote &screen, int numero) const
{
    const kovar::ui::DataSetModel *model = screen.cxGridPrincipal()->dataSetModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->value(row, QStringLiteral("NUMERO_SOLICITACAO")).toInt() == numero)
            return row;
    }
    return -1;
}

// Checks the screen's fixed layout: object name, title, hidden and disabled filter and print
// buttons, two sizes, named child objects, and each situation box's caption, default state and
// text colour.
void tst_SolicitacaoCompraLote::components()
{
    auto screen = openScreen();
    QCOMPARE(screen->objectName(), QStringLiteral("F_SolicitacaoCompraLote"));
    QCOMPARE(screen->windowTitle(), QStringLiteral("Solicitação de Compra"));
    QVERIFY(screen->B_Filtro()->isHidden() && !screen->B_Filtro()->isEnabled());
    QVERIFY(screen->B_Print()->isHidden() && !screen->B_Print()->isEnabled());
    QCOMPARE(screen->PnlParametros()->height(), 93);
    QCOMPARE(screen->DBComboBoxEmpresa()->width(), 408);
    for (const char *name : {"DBComboBoxEmpresa", "edtDataInicial", "edtDataFinal", "cxGridPrincipal", "Q_Empresa",
                             "Q_SolicitacaoRelacionada", "Q_SolicitacaoCompraPadrao", "UPD_SolicitacaoCompraPadrao",
                             "MainTable", "UPD_MainTable", "DS_MainTable"})
        QVERIFY2(screen->findChild<QObject *>(QLatin1String(name)), name);

    // Each box's colour is the row colour of its situation, e.g. Aprovadas #008000 like the green
    // of approved rows; Incompletas shares black with incomplete rows.
    const struct {
        const char *name;
        const char *caption;
        const char *colour;
        bool checked;
    } boxes[] = {{"chkAguardaAprovacao", "Aguardando Aprovação", "#800080", true},
                 {"chkAprovadas", "Aprovadas", "#008000", true},
                 {"chkNaoAprovadas", "Não Aprovadas", "#ff0000", false},
                 {"chkEmCompras", "Em Compras", "#0000ff", true},
                 {"chkCompradas", "Compradas", "#000000", false},
                 {"chkIncompletas", "Incompletas", "#000000", false}};
    for (const auto &b : boxes) {
        auto *box = screen->findChild<QCheckBox *>(QLatin1String(b.name));
        QVERIFY2(box, b.name);
        QCOMPARE(box->text(), QString::fromUtf8(b.caption));
        QCOMPARE(box->isChecked(), b.checked);
        QCOMPARE(box->palette().color(QPalette::WindowText).name(), QLatin1String(b.colour));
    }
    // The grid that the host exports is the screen's first table view.
    QCOMPARE(screen->findChildren<QTableView *>().first(), static_cast<QTableView *>(screen->cxGridPrincipal()));
}

// Each column is found by its suffix, which can differ from the bound field: ORIGEM and TIPO show
// DESC_ORIGEM and DESC_TIPO, DATAAPROVACAO shows DATA_APROVACAO. Every column must be read-only
// and sit in the band with the given caption.
void tst_SolicitacaoCompraLote::gridColumns()
{
    auto screen = openScreen();
    const struct {
        const char *suffix;
        const char *caption;
        const char *field;
        int width;
        const char *band;
    } columns[] = {
        {"CODIGO_EMPRESA", "Empresa", "CODIGO_EMPRESA", 56, "Solicitação Compra"},
        {"CHAVE_SOLICITACAO", "Chave", "CHAVE_SOLICITACAO", 64, "Solicitação Compra"},
        {"ANO_SOLICITACAO", "Ano", "ANO_SOLICITACAO", 52, "Solicitação Compra"},
        {"NUMERO_SOLICITACAO", "Nº Solicitação", "NUMERO_SOLICITACAO", 90, "Solicitação Compra"},
        {"DATA_SOLICITACAO", "Data", "DATA_SOLICITACAO", 126, "Solicitação Compra"},
        {"DESCRICAO", "Descrição", "DESCRICAO", 171, "Solicitação Compra"},
        {"ORIGEM", "Origem", "DESC_ORIGEM", 65, "Solicitação Compra"},
        {"TIPO", "Tipo", "DESC_TIPO", 104, "Solicitação Compra"},
        {"MATERIAIS", "Material", "MATERIAIS", 398, "Solicitação Compra"},
        {"DATA_FECHAMENTO", "Data", "DATA_FECHAMENTO", 140, "Fechamento"},
        {"USUARIO_FECHAMENTO", "Usuário", "USUARIO_FECHAMENTO", 194, "Fechamento"},
        {"DATAAPROVACAO", "Data", "DATA_APROVACAO", 140, "Aprovação"},
        {"USUARIOAPROVACAO", "Usuário", "USUARIO_APROVACAO", 212, "Aprovação"},
        {"QUANTIDADE_SOLICITACAO", "Qtde", "QUANTIDADE_SOLICITACAO", 79, "Solicitações Relacionadas"},
        {"AGUARDANDO_APROVACAO", "Ag. Aprovação", "AGUARDANDO_APROVACAO", 99, "Solicitações Relacionadas"},
        {"APROVADAS", "Aprovadas", "APROVADAS", 79, "Solicitações Relacionadas"},
        {"REPROVADAS", "Reprovadas", "REPROVADAS", 90, "Solicitações Relacionadas"},
        {"EM_COMPRAS", "Em Compra", "EM_COMPRAS", 88, "Solicitações Relacionadas"},
        {"COMPRADAS", "Compradas", "COMPRADAS", 85, "Solicitações Relacionadas"},
        {"BAIXADAS", "Baixadas", "BAIXADAS", 79, "Solicitações Relacionadas"},
    };
    kovar::ui::Grid *grid = screen->cxGridPrincipal();
    for (const auto &c : columns) {
        kovar::ui::GridColumn *column = screen->column(QLatin1String(c.suffix));
        QVERIFY2(column, c.suffix);
        QCOMPARE(column->caption(), QString::fromUtf8(c.caption));
        QCOMPARE(column->fieldName(), QLatin1String(c.field));
        QCOMPARE(column->width(), c.width);
        QVERIFY(column->isReadOnly());
        // band() is an index into the grid's band list.
        QCOMPARE(grid->bands().at(column->band())->caption(), QString::fromUtf8(c.band));
    }
    // These four columns stay in the grid but hidden; exportCsv checks that APROVADO is not
    // exported either.
    for (const char *hidden : {"APROVADO", "NUMERO_PROCESSO", "ORDEM_COMPRA", "DATA_BAIXA"})
        QVERIFY2(!screen->column(QLatin1String(hidden))->isVisible(), hidden);
    QVERIFY(screen->column(QStringLiteral("MATERIAIS"))->isMultiLine());
}

// A lot's materials show one on each line of its row, the row as tall as the list up to the
// grid's cap; the big lot's list is longer than that and shows whole in the tooltip. A loose
// request and a lot of one request keep a row of one line.
void tst_SolicitacaoCompraLote::materialsOneOnEachLine()
{
    auto screen = openScreen();
    requery(*screen);
    kovar::ui::Grid *grid = screen->cxGridPrincipal();
    const int materials = grid->dataSetModel()->columnOf(QStringLiteral("materiais"));
    const QFontMetrics cells(grid->font());
    // Height of a row showing a single line, to compare the one-line rows with.
    const int oneLine = grid->verticalHeader()->defaultSectionSize();

    const int big = rowOf(*screen, LotFixture::BigLot);
    QVERIFY(big >= 0);
    const QStringList lines = grid->model()->index(big, materials).data().toString().split(QLatin1Char('\n'));
    // In request-number order, the material of an even number first; the list is cut at the
    // statement's 2000 characters, which may break its last line off.
    QVERIFY(lines.size() > kovar::ui::MultiLineCell::MaxLines);
    QCOMPARE(lines.at(0), QStringLiteral("910001-PARAFUSO SEXTAVADO ZINCADO M8;"));
    QCOMPARE(lines.at(1), QStringLiteral("910002-PORCA;"));
    // Every line but the last, which the cut may shorten, must be one of the two fixture materials
    // ending in ";".
    for (const QString &line : lines.first(lines.size() - 1))
        QVERIFY2(QRegularExpression(QStringLiteral("^91000[12]-(PARAFUSO SEXTAVADO ZINCADO M8|PORCA);$")).match(line).hasMatch(),
                 qPrintable(line));
    // The tooltip carries the same text as the cell, lines joined back with newlines; only the row
    // height is capped.
    QCOMPARE(grid->model()->index(big, materials).data(Qt::ToolTipRole).toString(), lines.join(QLatin1Char('\n')));
    // The capped height is one line's height, plus the line spacing for each of the other MaxLines
    // - 1 lines, plus Padding; for instance height 16, spacing 18, MaxLines 10 and Padding 4 would
    // give 182.
    QCOMPARE(grid->rowHeight(big),
             cells.height() + (kovar::ui::MultiLineCell::MaxLines - 1) * cells.lineSpacing() + kovar::ui::MultiLineCell::Padding);

    // 8000000 is a lot of one request and 1000 a loose request in the fixture's numbering (see
    // colours_data).
    for (const int numero : {8000000, 1000}) {
        const int row = rowOf(*screen, numero);
        QVERIFY(row >= 0);
        QVERIFY(!grid->model()->index(row, materials).data().toString().contains(QLatin1Char('\n')));
        QCOMPARE(grid->rowHeight(row), oneLine);
    }
}

void tst_SolicitacaoCompraLote::formShowDefaults()
{
    auto screen = openScreen();
    // Reads the server's date as ISO text so it parses directly into a QDate.
    const QDate serverToday = QDate::fromString(admin("select to_char(current_date, 'YYYY-MM-DD')"), Qt::ISODate);
    QVERIFY(serverToday.isValid());
    // The session runs on the workstation's time zone; compare with the server's own answer there.
    const QDate sessionToday = screen->edtDataFinal()->date();
    // Allows one day either way between the screen's default end date and the server's date, which
    // can differ across midnight or time zones.
    QVERIFY(qAbs(sessionToday.daysTo(serverToday)) <= 1);
    // The default period starts 30 days before its end date.
    QCOMPARE(screen->edtDataInicial()->date(), sessionToday.addDays(-30));
    QCOMPARE(screen->DBComboBoxEmpresa()->keyValue().toInt(), int(LotFixture::Company));
    QCOMPARE(screen->Q_Empresa()->fieldValue("codigo_empresa").toInt(), int(LotFixture::Company));
    // The default company reaches the combo, the company query and MainTable's codigo_empresa
    // parameter alike.
    QCOMPARE(screen->MainTable()->paramByName("codigo_empresa").value().toInt(), int(LotFixture::Company));
    // init set the switch to 1, so the screen must have read it and shows BAIXADAS.
    QCOMPARE(screen->utiliza_baixa.toInt(), 1);
    QVERIFY(screen->column(QStringLiteral("BAIXADAS"))->isVisible());
}

void tst_SolicitacaoCompraLote::situationFilters_data()
{
    // Each box alone, Incompletas alone, then every box checked together.
    QTest::addColumn<Situations>("boxes");
    QTest::addColumn<bool>("incompletas");
    using S = Situation;
    QTest::newRow("Aguardando Aprovação alone") << Situations(S::AwaitingApproval) << false;
    QTest::newRow("Aprovadas alone") << Situations(S::Approved) << false;
    QTest::newRow("Não Aprovadas alone") << Situations(S::Rejected) << false;
    QTest::newRow("Em Compras alone") << Situations(S::InPurchasing) << false;
    QTest::newRow("Compradas alone") << Situations(S::Bought) << false;
    QTest::newRow("Incompletas alone") << Situations() << true;
    QTest::newRow("all together") << (S::AwaitingApproval | S::Approved | S::Rejected | S::InPurchasing | S::Bought) << true;
}

// Sets the boxes, requeries, and expects exactly the numbers the SituationFilter rules accept. A
// loose request is judged on its own situation and a lot on its first request, or a default
// RequestSituation when it has none, always with switch 1 as init set it. looseListed turns true
// on the first row whose origin text is not "Lote".
void tst_SolicitacaoCompraLote::situationFilters()
{
    QFETCH(Situations, boxes);
    QFETCH(bool, incompletas);
    auto screen = openScreen();
    screen->chkAguardaAprovacao()->setChecked(boxes.testFlag(Situation::AwaitingApproval));
    screen->chkAprovadas()->setChecked(boxes.testFlag(Situation::Approved));
    screen->chkNaoAprovadas()->setChecked(boxes.testFlag(Situation::Rejected));
    screen->chkEmCompras()->setChecked(boxes.testFlag(Situation::InPurchasing));
    screen->chkCompradas()->setChecked(boxes.testFlag(Situation::Bought));
    screen->chkIncompletas()->setChecked(incompletas);
    requery(*screen);

    const SituationFilter filter(boxes, incompletas);
    QSet<int> expected;
    for (const FixtureRequest &r : LotFixture::looseRequests()) {
        if (filter.acceptsLooseRequest(r.situation(), 1))
            expected << r.numero;
    }
    for (int lote : LotFixture::lots()) {
        const QList<FixtureRequest> requests = LotFixture::requestsOf(lote);
        if (filter.acceptsLot(requests.isEmpty() ? RequestSituation() : requests.first().situation(), 1))
            expected << lote;
    }
    QSet<int> listed;
    bool looseListed = false;
    const kovar::ui::DataSetModel *model = screen->cxGridPrincipal()->dataSetModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        listed << model->value(row, "NUMERO_SOLICITACAO").toInt();
        looseListed = looseListed || model->displayText(row, model->columnOf("DESC_ORIGEM")) != QStringLiteral("Lote");
    }
    QCOMPARE(listed, expected);
    // With Incompletas alone no loose request may show, and the lot without requests must.
    if (incompletas && boxes == Situations()) {
        QVERIFY2(!looseListed, "Incompletas alone lists no loose request");
        QVERIFY(listed.contains(LotFixture::EmptyLot));
    }
}

// Under the default boxes the empty lot is not listed; ticking Incompletas with a real mouse click
// must rerun the query by itself, without B_Localiza, and bring it in.
void tst_SolicitacaoCompraLote::checkBoxClickRequeries()
{
    auto screen = openScreen();
    requery(*screen);
    const int before = screen->MainTable()->recordCount();
    QVERIFY(rowOf(*screen, LotFixture::EmptyLot) < 0);
    // Clicks 6 pixels from the left at half height, where the box indicator is drawn.
    QTest::mouseClick(screen->chkIncompletas(), Qt::LeftButton, {}, QPoint(6, screen->chkIncompletas()->height() / 2));
    QVERIFY(screen->chkIncompletas()->isChecked());
    QVERIFY(screen->MainTable()->recordCount() > before);
    QVERIFY(rowOf(*screen, LotFixture::EmptyLot) >= 0);
}

// The big lot holds 96 requests; with the switch on 48 of them count as written off and BAIXADAS
// is shown, with it off the counter is 0 and the column hidden.
void tst_SolicitacaoCompraLote::writeOffSwitch_data()
{
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<bool>("columnVisible");
    QTest::addColumn<int>("bigLotBaixadas");
    QTest::newRow("switch on") << 1 << true << 48;
    QTest::newRow("switch off") << 0 << false << 0;
}

void tst_SolicitacaoCompraLote::writeOffSwitch()
{
    QFETCH(int, utilizaBaixa);
    QFETCH(bool, columnVisible);
    QFETCH(int, bigLotBaixadas);
    // The switch is set before the screen opens, since the screen's column visibility and counters
    // must follow it.
    setSwitch(utilizaBaixa);
    auto screen = openScreen();
    QCOMPARE(screen->column(QStringLiteral("BAIXADAS"))->isVisible(), columnVisible);
    screen->chkIncompletas()->setChecked(true);
    requery(*screen);
    const int row = rowOf(*screen, LotFixture::BigLot);
    QVERIFY(row >= 0);
    const kovar::ui::DataSetModel *model = screen->cxGridPrincipal()->dataSetModel();
    QCOMPARE(model->value(row, "BAIXADAS").toInt(), bigLotBaixadas);
    QCOMPARE(model->value(row, "QUANTIDADE_SOLICITACAO").toInt(), 96);
    // An approved loose request that was written off (1037): listed under Aprovadas, gray only
    // while written-off requests count as such.
    const int approvedWrittenOff = rowOf(*screen, 1037);
    QVERIFY(approvedWrittenOff >= 0);
    // The foreground of the row's first column stands for the whole row, which colours checks
    // column by column.
    const QColor colour = model->data(model->index(approvedWrittenOff, 0), Qt::ForegroundRole).value<QColor>();
    QCOMPARE(colour.name(), utilizaBaixa ? QStringLiteral("#808080") : QStringLiteral("#008000"));
}

// Each row names a fixture request or lot and the colour its rule number gives it.
void tst_SolicitacaoCompraLote::colours_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("colour");
    // Loose requests 1000 + combination, lots 8000000 + combination (see LotFixture).
    QTest::newRow("1 awaiting approval: purple") << 1000 << "#800080";
    QTest::newRow("2 approved, no process: green") << 1036 << "#008000";
    QTest::newRow("3 rejected: red") << 1060 << "#ff0000";
    QTest::newRow("4 approved in process: blue") << 1044 << "#0000ff";
    QTest::newRow("5 bought: black") << 1046 << "#000000";
    QTest::newRow("6 written off: gray") << 1037 << "#808080";
    QTest::newRow("6 lot whose representative is written off: gray") << 8000073 << "#808080";
    QTest::newRow("7 incomplete lot: black") << 8000072 << "#000000";
    QTest::newRow("7 lot without requests: black") << int(LotFixture::EmptyLot) << "#000000";
    QTest::newRow("4 lot, incomplete representative in process: blue") << 8000080 << "#0000ff";
}

// Checking every box, Incompletas included, lists every fixture row; then every column of the
// chosen row must share the foreground colour.
void tst_SolicitacaoCompraLote::colours()
{
    QFETCH(int, numero);
    QFETCH(QString, colour);
    auto screen = openScreen();
    for (QCheckBox *box : screen->findChildren<QCheckBox *>())
        box->setChecked(true);
    requery(*screen);
    const int row = rowOf(*screen, numero);
    QVERIFY2(row >= 0, "row listed");
    const kovar::ui::DataSetModel *model = screen->cxGridPrincipal()->dataSetModel();
    for (int column = 0; column < model->columnCount(); ++column)
        QCOMPARE(model->data(model->index(row, column), Qt::ForegroundRole).value<QColor>().name(), colour);
}

void tst_SolicitacaoCompraLote::lateRequestOfToday()
{
    // Made at the last second of the day the default period ends on (the server's today when
    // the screen opened): within the period, also should a midnight pass while the test runs.
    auto screen = openScreen();
    const QDate lastDay = screen->edtDataFinal()->date();
    QVERIFY(lastDay.isValid());
    // Inserted through the application's own session, with the end date passed as $1 and 23:59:59
    // added on the server.
    m_session->exec(QStringLiteral(
        "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, data,"
        " codigo_material, quantidade, origem, codigo_funcionario, aprovado)"
        " values (2000, 777, 91, $1::date + interval '23:59:59', 910001, 1, 'P', 910001, 'P')"),
        lastDay.toString(Qt::ISODate));
    // B_Localiza is clicked without touching the dates, so the query uses the period the screen
    // opened with.
    screen->B_Localiza()->click();
    QCOMPARE(screen->edtDataFinal()->date(), lastDay);
    QVERIFY(rowOf(*screen, 777) >= 0);
}

// The combo shows each company as "( code) name"; choosing the other one must requery MainTable
// for it.
void tst_SolicitacaoCompraLote::companyCombo()
{
    auto screen = openScreen();
    requery(*screen);
    kovar::ui::DbLookupCombo *combo = screen->DBComboBoxEmpresa();
    QCOMPARE(combo->currentText(), QStringLiteral("( 91) LOTE FIXTURE LTDA"));
    int other = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == QStringLiteral("( 92) OUTRA FIXTURE SA"))
            other = i;
    }
    QVERIFY(other >= 0);
    combo->setCurrentIndex(other);
    // setCurrentIndex does not emit activated, which Qt raises only on user choice, so the test
    // emits it to act like a user.
    emit combo->activated(other);
    QCOMPARE(screen->MainTable()->paramByName("codigo_empresa").value().toInt(), int(LotFixture::OtherCompany));
    QCOMPARE(screen->MainTable()->recordCount(), 0); // the other company has nothing in the period
    // The period and the boxes kept their values.
    QCOMPARE(screen->MainTable()->paramByName("data_inicial").value().toDate(), QDate(2001, 3, 1));
}

// Emptying the start date and leaving the edit must refill it with today's date, the end date the
// screen opened with.
void tst_SolicitacaoCompraLote::emptiedDateGetsServerDate()
{
    auto screen = openScreen();
    const QDate today = screen->edtDataFinal()->date();
    kovar::ui::DateEdit *edit = screen->edtDataInicial();
    edit->setFocus();
    edit->clear();
    QVERIFY(!edit->date().isValid());
    // runExitHandler runs what leaving the edit runs and must return true, letting focus go.
    QVERIFY(edit->runExitHandler());
    QCOMPARE(edit->date(), today);
    // Leaving a date edit does not re-query: the list keeps the period it was read with.
    QCOMPARE(screen->MainTable()->paramByName("data_inicial").value().toDate(), today.addDays(-30));
}

// The window is made active and waited for so the date edit can really take focus before it is
// emptied.
void tst_SolicitacaoCompraLote::emptiedDateRefilledBeforeLocate()
{
    auto screen = openScreen();
    QApplication::setActiveWindow(screen.get());
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    const QDate today = screen->edtDataFinal()->date();
    screen->edtDataFinal()->setFocus();
    QVERIFY(screen->edtDataFinal()->hasFocus());
    screen->edtDataFinal()->clear();
    // Clicking B_Localiza while the emptied end date still has focus must refill it first, so the
    // query runs with today as data_final rather than an empty date.
    screen->B_Localiza()->click();
    QCOMPARE(screen->edtDataFinal()->date(), today);
    QCOMPARE(screen->MainTable()->paramByName("data_final").value().toDate(), today);
}

// Removes, for the duration of the test, the company links of the session's user, saved in a
// scratch table through the admin connection. With no company the screen must still open
// MainTable, with codigo_empresa 0. The links are put back at the end.
void tst_SolicitacaoCompraLote::emptyCompanyListMeansEveryCompany()
{
    kovar::test::exec(m_admin.get(), QStringLiteral("create table tst_ue as select * from kovar.usuario_empresa"
                                                    " where usuario = 'joao'; delete from kovar.usuario_empresa"
                                                    " where usuario = 'joao'"));
    auto screen = openScreen();
    QVERIFY(screen->Q_Empresa()->isEmpty());
    QCOMPARE(screen->MainTable()->paramByName("codigo_empresa").value().toInt(), 0);
    QVERIFY(screen->MainTable()->active());
    kovar::test::exec(m_admin.get(), QStringLiteral("insert into kovar.usuario_empresa select * from tst_ue;"
                                                    " drop table tst_ue"));
}

// insert() fills the new lot's defaults: the employee whose username matches the session user, an
// id beyond the sequence's last value, the session company and its "code - name" description,
// creation user, origin "L", type 1 and priority 0.
void tst_SolicitacaoCompraLote::afterInsertDefaults()
{
    auto screen = openScreen();
    const QString employee = admin("select codigo_funcionario from kovar_rh.funcionario where upper(username) = 'JOAO'");
    const qint64 lastLot = admin("select last_value from kovar_mat.sq_solicitacao_lote").toLongLong();
    kovar::db::Query &q = *screen->MainTable();
    // The lot takes the workstation's clock: the moment lies between two readings of it.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    q.insert();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QCOMPARE(q.fieldValue("CODIGO_FUNCIONARIO").toString(), employee);
    QVERIFY(q.fieldValue("ID_SOLICITACAO_LOTE").toLongLong() > lastLot);
    QCOMPARE(q.fieldValue("CODIGO_EMPRESA").toInt(), int(LotFixture::Company));
    QCOMPARE(q.fieldValue("DESCRICAO_EMPRESA").toString(), QStringLiteral("91 - LOTE FIXTURE LTDA"));
    for (const char *moment : {"DATA_SOLICITACAO", "DATA_CRIACAO"}) {
        const QDateTime stamp = q.fieldByName(QLatin1String(moment))->asDateTime();
        QVERIFY2(stamp >= before && stamp <= after, moment);
    }
    QCOMPARE(q.fieldValue("USUARIO_CRIACAO").toString(), TestDatabase::instance().appUser());
    QCOMPARE(q.fieldValue("ORIGEM").toString(), QStringLiteral("L"));
    QCOMPARE(q.fieldValue("TIPO").toInt(), 1);
    QCOMPARE(q.fieldValue("PRIORIDADE").toInt(), 0);
    // While the row is edited the grid draws it with its default colours.
    QVERIFY(!screen->cxGridPrincipalDBBandedTableView1CustomDrawCell(0).isValid());
    // cancel discards the inserted row so nothing is written to the database.
    q.cancel();
}

// A description of only spaces must make post() throw Abort, leave the query in insert and show
// exactly one warning with the screen's required-description text.
void tst_SolicitacaoCompraLote::descriptionRequired()
{
    auto screen = openScreen();
    kovar::db::Query &q = *screen->MainTable();
    q.insert();
    q.setFieldValue("DESCRICAO", QStringLiteral("   "));
    QVERIFY_THROWS_EXCEPTION(kovar::ui::Abort, q.post());
    QCOMPARE(q.state(), kovar::db::DataSetState::Insert);
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().text, TF_SolicitacaoCompraLote::descricaoObrigatoriaMessage());
    QCOMPARE(m_messages->shown().first().kind, kovar::ui::MessageKind::Warning);

    // With a description the new lot is saved, its date without the time of day.
    q.setFieldValue("DESCRICAO", QStringLiteral("LOTE NOVO"));
    q.setFieldValue("CODIGO_ALMOXARIFADO", int(LotFixture::Warehouse));
    const qint64 id = q.fieldValue("ID_SOLICITACAO_LOTE").toLongLong();
    // Saving now succeeds, and the stored date reads back with a 00:00:00 time even though insert
    // stamped the current time.
    kovar::framework::DetailOperations::save(q, {}, {});
    QCOMPARE(admin(QStringLiteral("select descricao || ' ' || to_char(data_solicitacao, 'HH24:MI:SS') from"
                                  " kovar_mat.solicitacao_lote where id_solicitacao_lote = %1").arg(id)),
             QStringLiteral("LOTE NOVO 00:00:00"));
}

// Only some header fields are copied to the lot's requests on save: description and date are not;
// warehouse, requester, priority, type and internal use are. Emptying internal use while it is
// already null must change nothing.
void tst_SolicitacaoCompraLote::saveRecountsAndRewritesHeader_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("description only: requests untouched") << "DESCRICAO" << QVariant("OUTRA DESCRICAO") << false;
    QTest::newRow("date only: requests untouched") << "DATA_SOLICITACAO" << QVariant(QDateTime(QDate(2001, 3, 14), QTime()))
                                                   << false;
    QTest::newRow("warehouse") << "CODIGO_ALMOXARIFADO" << QVariant(9102) << true;
    QTest::newRow("requester") << "CODIGO_FUNCIONARIO" << QVariant(910002) << true;
    QTest::newRow("priority") << "PRIORIDADE" << QVariant(1) << true;
    QTest::newRow("type") << "TIPO" << QVariant(2) << true;
    QTest::newRow("internal use") << "USO_INTERNO" << QVariant("USO NOVO") << true;
    QTest::newRow("internal use emptied stays null") << "USO_INTERNO" << QVariant() << false;
}

void tst_SolicitacaoCompraLote::saveRecountsAndRewritesHeader()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, rewritten);
    // Resets the big lot 8099001 and its requests to known header values; on conflict do nothing
    // lets the second warehouse and employee rows already exist.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (9102, 'ALMOX 2', 91)"
        " on conflict do nothing;"
        "insert into kovar_rh.funcionario (codigo_funcionario, nome, codigo_empresa) values (910002, 'OUTRO', 91)"
        " on conflict do nothing;"
        "update kovar_mat.solicitacao_compra set codigo_almoxarifado = 9101, codigo_funcionario = 910001,"
        " prioridade = 0, tipo = 1, uso_interno = null where id_solicitacao_lote = 8099001;"
        "update kovar_mat.solicitacao_lote set codigo_almoxarifado = 9101, codigo_funcionario = 910001,"
        " prioridade = 0, tipo = 1, uso_interno = null, descricao = 'LOTE 8099001', data_solicitacao = '2001-03-15'"
        " where id_solicitacao_lote = 8099001"));
    // One md5 over every request row of the lot, in number order, shows whether the save changed
    // any of them.
    const QString requestsBefore = admin("select md5(string_agg(s::text, '|' order by numero_solicitacao))"
                                         " from kovar_mat.solicitacao_compra s where id_solicitacao_lote = 8099001");
    auto screen = openScreen();
    screen->chkIncompletas()->setChecked(true);
    requery(*screen);
    kovar::db::Query &q = *screen->MainTable();
    QVERIFY(q.locate("NUMERO_SOLICITACAO", int(LotFixture::BigLot)));
    // A request approved meanwhile shows in the counters once the lot is saved.
    const int awaitingBefore = q.fieldValue("AGUARDANDO_APROVACAO").toInt();
    // Request 3000 of the lot is approved behind the screen's back, so the save must re-read the
    // lot's counters.
    kovar::test::exec(m_admin.get(), QStringLiteral("update kovar_mat.solicitacao_compra set aprovado = 'S',"
                                                    " data_aprovacao = '2001-03-16' where numero_solicitacao = 3000"));
    q.edit();
    q.setFieldValue(field, value);
    kovar::framework::DetailOperations::save(q, {}, {});
    // Request 3000 goes back to awaiting right after the save, so the fingerprint comparison below
    // looks only at what the save itself wrote.
    kovar::test::exec(m_admin.get(), QStringLiteral("update kovar_mat.solicitacao_compra set aprovado = 'P',"
                                                    " data_aprovacao = null where numero_solicitacao = 3000"));
    // AGUARDANDO_APROVACAO drops by one: the saved row carries fresh counters.
    QCOMPARE(q.fieldValue("AGUARDANDO_APROVACAO").toInt(), awaitingBefore - 1);

    const QString column = field.toLower();
    if (rewritten) {
        // Every request of the lot must now hold the new value, compared as text; e.g. warehouse
        // 9102 compares '9102' with codigo_almoxarifado::text.
        QCOMPARE(admin(QStringLiteral("select count(*) from kovar_mat.solicitacao_compra where id_solicitacao_lote = 8099001"
                                      " and %1::text is distinct from '%2'").arg(column, value.toString())),
                 QStringLiteral("0"));
    } else {
        kovar::test::exec(m_admin.get(), QStringLiteral("update kovar_mat.solicitacao_compra set aprovado = 'P',"
                                                        " data_aprovacao = null where numero_solicitacao = 3000"));
        QCOMPARE(admin("select md5(string_agg(s::text, '|' order by numero_solicitacao))"
                       " from kovar_mat.solicitacao_compra s where id_solicitacao_lote = 8099001"),
                 requestsBefore);
    }
}

// A trigger makes the lot's update fail when the description is 'FALHA', after the requests had
// their internal use rewritten; the save must throw and the requests keep their old internal use
// values.
void tst_SolicitacaoCompraLote::rewriteRollsBackWithTheLot()
{
    // The lot's own write fails after the requests were rewritten: both must roll back.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "create or replace function pg_temp.x() returns void language sql as 'select 1';"
        "create function kovar_mat.tst_falha_lote() returns trigger language plpgsql as"
        " $$ begin if new.descricao = 'FALHA' then raise exception 'lote recusado'; end if; return new; end $$;"
        "create trigger tst_falha_lote before update on kovar_mat.solicitacao_lote"
        " for each row execute function kovar_mat.tst_falha_lote()"));
    // Distinct internal use values of lot 8000010's requests, '-' standing for null, taken before
    // the save to compare with after.
    const QString before = admin("select string_agg(distinct coalesce(uso_interno, '-'), ',') from"
                                 " kovar_mat.solicitacao_compra where id_solicitacao_lote = 8000010");
    auto screen = openScreen();
    screen->chkIncompletas()->setChecked(true);
    for (QCheckBox *box : screen->findChildren<QCheckBox *>())
        box->setChecked(true);
    requery(*screen);
    kovar::db::Query &q = *screen->MainTable();
    QVERIFY(q.locate("NUMERO_SOLICITACAO", 8000010));
    q.edit();
    q.setFieldValue("DESCRICAO", QStringLiteral("FALHA"));
    q.setFieldValue("USO_INTERNO", QStringLiteral("NAO DEVE FICAR"));
    QVERIFY_THROWS_EXCEPTION(std::exception, kovar::framework::DetailOperations::save(q, {}, {}));
    QCOMPARE(admin("select string_agg(distinct coalesce(uso_interno, '-'), ',') from"
                   " kovar_mat.solicitacao_compra where id_solicitacao_lote = 8000010"),
             before);
    kovar::test::exec(m_admin.get(), QStringLiteral("drop trigger tst_falha_lote on kovar_mat.solicitacao_lote"));
}

void tst_SolicitacaoCompraLote::spanishTexts()
{
    auto screen = openScreen();
    // Changing the data module's active language must retranslate the screen already open.
    m_session->dataModule().siLangDispatcher_Main().setActiveLanguage(kovar::ui::LanguageDispatcher::Spanish);
    QCOMPARE(screen->windowTitle(), QStringLiteral("Solicitação de Compra Lote"));
    QCOMPARE(screen->findChild<QLabel *>("lblEmpresa")->text(), QStringLiteral("Empresa"));
    QCOMPARE(screen->findChild<QLabel *>("lblPeriodo")->text(), QStringLiteral("Período"));
    const QList<QPair<QString, QString>> columns = {{"QUANTIDADE_SOLICITACAO", "Cantidad"},
                                                    {"AGUARDANDO_APROVACAO", "Es. Aprobación"},
                                                    {"APROVADAS", "Aprobadas"},
                                                    {"REPROVADAS", "Reprobadas"},
                                                    {"EM_COMPRAS", "En Compra"},
                                                    {"COMPRADAS", "Compradas "},
                                                    {"BAIXADAS", "Descargado"}};
    for (const auto &c : columns)
        QCOMPARE(screen->column(c.first)->caption(), c.second);
    // The & marks the button's keyboard mnemonic.
    QCOMPARE(screen->B_Localiza()->text(), QStringLiteral("En&contra"));
    // Captions without a Spanish text keep their Portuguese one.
    QCOMPARE(screen->column("CHAVE_SOLICITACAO")->caption(), QStringLiteral("Chave"));
    QCOMPARE(screen->findChild<QCheckBox *>("chkAguardaAprovacao")->text(), QStringLiteral("Aguardando Aprovação"));
    m_session->dataModule().siLangDispatcher_Main().setActiveLanguage(kovar::ui::LanguageDispatcher::Portuguese);
    // Switching back to Portuguese must restore the captions and title on the same screen.
    QCOMPARE(screen->column("COMPRADAS")->caption(), QStringLiteral("Compradas"));
    QCOMPARE(screen->windowTitle(), QStringLiteral("Solicitação de Compra"));
}

void tst_SolicitacaoCompraLote::exportCsv()
{
    auto screen = openScreen();
    requery(*screen);
    // The exported text separates records with CRLF.
    const QStringList lines = kovar::ui::CsvExporter::toCsv(screen->cxGridPrincipal()).split(QStringLiteral("\r\n"));
    // The header lists the visible column captions in grid order, ending with Baixadas and then a
    // Cor column holding each row's colour name; hidden columns such as APROVADO are left out.
    QVERIFY(lines.first().startsWith(QStringLiteral("Empresa,Chave,Ano,Nº Solicitação,Data,Descrição,Origem,Tipo,Material")));
    QVERIFY(lines.first().endsWith(QStringLiteral("Baixadas,Cor")));
    QVERIFY(!lines.first().contains(QStringLiteral("APROVADO")));
    const QString first = lines.at(1);
    // The highest number first: the big lot, drawn by its representative (awaiting approval).
    QVERIFY2(first.startsWith(QStringLiteral("91,8099001,2001,8099001,15/03/2001,LOTE 8099001,Lote,Estoque,")), qPrintable(first));
    QVERIFY(first.endsWith(QStringLiteral(",#800080")));
    // The grid also offers an export action.
    QVERIFY(screen->cxGridPrincipal()->exportAction());
}

// With no companion factories set, the new, change and delete menu items and buttons are disabled
// even with rows listed.
void tst_SolicitacaoCompraLote::commandsWithoutCompanions()
{
    auto screen = openScreen();
    requery(*screen);
    QVERIFY(screen->MainTable()->recordCount() > 0);
    for (const char *name : {"Novo1", "Altera1", "Exclui1"})
        QVERIFY2(!screen->menuItem(QLatin1String(name))->isEnabled(), name);
    QVERIFY(!screen->B_Novo()->isEnabled() && !screen->B_Altera()->isEnabled() && !screen->B_Exclui()->isEnabled());
    // Calling the change handler directly must do nothing and leave MainTable open.
    screen->B_AlteraClick(); // nothing to open: nothing happens
    QVERIFY(screen->MainTable()->active());
}

// With both factories set the commands are enabled. A lot row goes to the lot detail, which first
// gets the switch value. A loose request goes to the editor, which gets the request's origin
// before each call, and B_Novo goes to the lot detail, whose NovoRegistro ends the log.
void tst_SolicitacaoCompraLote::commandsWithCompanions()
{
    Calls calls;
    // Both lambdas capture calls by reference, so every fake logs into this test's Calls; cleanup
    // clears the factories before it goes away.
    LotBrowserCompanions::lotDetailFactory() = [&calls](QWidget *) { return std::make_unique<FakeLotDetail>(calls); };
    LotBrowserCompanions::requestEditorFactory() = [&calls] { return std::make_unique<FakeEditor>(calls); };
    auto screen = openScreen();
    requery(*screen);
    QVERIFY(screen->B_Novo()->isEnabled() && screen->B_Altera()->isEnabled() && screen->B_Exclui()->isEnabled());
    kovar::db::Query &q = *screen->MainTable();

    // The row is located again before every command, so each acts on the intended row wherever the
    // previous one left the cursor.
    QVERIFY(q.locate("NUMERO_SOLICITACAO", 8000000));
    screen->B_Altera()->click();
    QVERIFY(q.locate("NUMERO_SOLICITACAO", 8000000));
    screen->B_Exclui()->click();
    QVERIFY(q.locate("NUMERO_SOLICITACAO", 1000));
    const QVariant id = q.fieldValue("id_solicitacao_compra");
    screen->B_Altera()->click();
    QCOMPARE(calls.requestId, id);
    QVERIFY(q.locate("NUMERO_SOLICITACAO", 1000));
    screen->B_Exclui()->click();
    screen->B_Novo()->click();
    QCOMPARE(calls.log, QStringList({"setUtilizaBaixa 1", "AlteraRegistro lote 8000000", "ExcluiRegistro lote 8000000 1",
                                     "vOrigem P", "AlteraRegistro solicitacao 1000", "vOrigem P",
                                     "ExcluiRegistro solicitacao 1000", "NovoRegistro"}));
    // Every editor the browser created has been destroyed by now.
    QCOMPARE(calls.editorsAlive, 0);
}

// Creates a QApplication before running the slots, which the widget tests need.
QTEST_MAIN(tst_SolicitacaoCompraLote)
#include "tst_solicitacaocompralote.moc"
