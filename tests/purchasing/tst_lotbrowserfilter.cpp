// The browser's filter: a criterion composed in the filter dialog (Ctrl+F, or "Filtro" in the
// context menu) narrows the rows the browser lists, after its company, period and situation boxes
// chose them and in the browser's own sort; every value of the criterion is bound.

#include "appsession.h"
#include "lotfixture.h"

#include <purchasing/lots/tf_solicitacaocompralote.h>

#include <framework/criterionfilterdialog.h>
#include <framework/search/tf_filtroglobal2.h>
#include <platform/db/query.h>
#include <platform/ui/dateedit.h>
#include <platform/ui/dblookupcombo.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/messagerecorder.h>
#include <tests/framework/modalsteps.h>
#include <tests/support/testdatabase.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

using namespace kovar::purchasing;
using namespace kovar::purchasing::test;
using kovar::framework::TF_FiltroGlobal2;
using kovar::test::TestDatabase;

namespace {

// Deleter so that resetting `m_admin` finishes the admin connection.
struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};

// One row of the filter dialog; `valor2` is set only when non-empty.
struct Criterion
{
    QString campo;
    QString operador;
    QString valor1;
    QString valor2;
};

using Numbers = QList<qlonglong>;

// Dates in the form DateEdit::parse reads; together with FixtureTo they span the fixture's month.
const QString FixtureFrom = QStringLiteral("01/03/2001");
const QString FixtureTo = QStringLiteral("31/03/2001");

// Two rows of the fixture made earlier in the month than the rest: a lot awaiting approval and a
// loose request awaiting approval.
constexpr int EarlyLot = 8000000;
// initTestCase moves both of these rows to 2 March, so they alone fall before 10 March, and both
// drop out once the period starts on 3 March.
constexpr int EarlyRequest = 1001;

constexpr int ModalTimeoutMs = 10000;

} // namespace

// Lets Criterion serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Criterion)

class tst_LotBrowserFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void criterionNarrowsTheList_data();
    void criterionNarrowsTheList();
    void situationBoxesStillApply();
    void periodAndCompanyStillApply();
    void titleSortAndFilterKeepEachOther();
    void valuesAreBoundNotWritten_data();
    void valuesAreBoundNotWritten();

private:
    std::unique_ptr<TF_SolicitacaoCompraLote> openScreen();
    // Opens the filter dialog the way `how` says ("Ctrl+F" or the menu item "Filtro1"), composes
    // `rows` in it and confirms.
    void filter(TF_SolicitacaoCompraLote &screen, const QList<Criterion> &rows,
                const QString &how = QStringLiteral("Ctrl+F"));
    static Numbers numbers(const TF_SolicitacaoCompraLote &screen);
    static void chooseCompany(TF_SolicitacaoCompraLote &screen, const QString &text);

    // An admin connection kept apart from the app session, used to build the fixture and count
    // rows directly.
    std::unique_ptr<PGconn, ConnCloser> m_admin;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<kovar::ui::MessageRecorder> m_messages;
    // The factory saved here is put back in cleanupTestCase.
    kovar::framework::CriterionFilterDialog::Factory m_previousFactory;
    // Filled by the unhandled-exception handler; each test checks it stays empty.
    QStringList m_errors;
};

void tst_LotBrowserFilter::initTestCase()
{
    TestDatabase &db = TestDatabase::instance();
    m_admin.reset(PQconnectdb(db.adminConninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    // The fixture is built once for the whole test case; the two updates then move EarlyLot and
    // EarlyRequest to 2 March.
    LotFixture::create(m_admin.get(), db.appUser());
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "update kovar_mat.solicitacao_lote set data_solicitacao = '2001-03-02' where id_solicitacao_lote = %1;"
        "update kovar_mat.solicitacao_compra set data = '2001-03-02 08:00:00'"
        " where ano_solicitacao = 2001 and numero_solicitacao = %2").arg(EarlyLot).arg(EarlyRequest));
    // The old factory is saved first, so registering TF_FiltroGlobal2 can be undone; filter()
    // relies on the dialog being of that type.
    m_previousFactory = kovar::framework::CriterionFilterDialog::factory();
    TF_FiltroGlobal2::registerFactory();
    kovar::ui::setUnhandledExceptionHandler([this](const QString &message) { m_errors << message; });
}

void tst_LotBrowserFilter::cleanupTestCase()
{
    // Cleared first because the handler captures `this`.
    kovar::ui::setUnhandledExceptionHandler({});
    kovar::framework::CriterionFilterDialog::setFactory(m_previousFactory);
    m_admin.reset();
}

void tst_LotBrowserFilter::init()
{
    // Each test gets a new session for the fixture's company and a new message recorder.
    m_session = std::make_unique<AppSession>(LotFixture::Company);
    m_messages = std::make_unique<kovar::ui::MessageRecorder>();
    m_errors.clear();
}

void tst_LotBrowserFilter::cleanup()
{
    m_messages.reset();
    m_session.reset();
}

// Shows the screen, sets the period to the fixture's month and clicks B_Localiza, so the list is
// loaded with the situation boxes as they open.
std::unique_ptr<TF_SolicitacaoCompraLote> tst_LotBrowserFilter::openScreen()
{
    auto screen = std::make_unique<TF_SolicitacaoCompraLote>();
    screen->show();
    screen->edtDataInicial()->setDate(kovar::ui::DateEdit::parse(FixtureFrom));
    screen->edtDataFinal()->setDate(kovar::ui::DateEdit::parse(FixtureTo));
    screen->B_Localiza()->click();
    return screen;
}

void tst_LotBrowserFilter::filter(TF_SolicitacaoCompraLote &screen, const QList<Criterion> &rows, const QString &how)
{
    // The first step opens the dialog and the second runs while it is modal; a QVERIFY inside a
    // step only leaves that lambda, so callers check QTest::currentTestFailed afterwards.
    kovar::framework::test::stepsWhileShown(
        [&] {
            if (how == QLatin1String("Ctrl+F")) {
                // The key goes to the grid, which needs its window to be active before it takes
                // Ctrl+F.
                screen.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&screen));
                QTest::keyClick(screen.cxGridPrincipal(), Qt::Key_F, Qt::ControlModifier);
            } else {
                screen.menuItem(how)->trigger();
            }
        },
        [&] {
            auto *dialog = qobject_cast<TF_FiltroGlobal2 *>(QApplication::activeModalWidget());
            QVERIFY2(dialog, "the filter dialog did not open");
            // Rows kept from an earlier use are replaced.
            while (dialog->Q_Criterio().active() && !dialog->Q_Criterio().isEmpty())
                dialog->deleteRow();
            // The rows were all deleted first, so row index `r` matches the order of insertion.
            for (int r = 0; r < rows.size(); ++r) {
                const Criterion &c = rows.at(r);
                dialog->insertRow();
                dialog->setRowValue(r, TF_FiltroGlobal2::Campo, c.campo);
                dialog->setRowValue(r, TF_FiltroGlobal2::Operador, c.operador);
                dialog->setRowValue(r, TF_FiltroGlobal2::Valor1, c.valor1);
                if (!c.valor2.isEmpty())
                    dialog->setRowValue(r, TF_FiltroGlobal2::Valor2, c.valor2);
            }
            // Confirming closes the dialog and applies the criterion to the list.
            dialog->findChild<QToolButton *>(QStringLiteral("B_OK"))->click();
        },
        ModalTimeoutMs);
}

// Reads the grid in its displayed order, so comparisons check order as well as content.
Numbers tst_LotBrowserFilter::numbers(const TF_SolicitacaoCompraLote &screen)
{
    Numbers result;
    const kovar::ui::DataSetModel *model = screen.cxGridPrincipal()->dataSetModel();
    for (int row = 0; row < model->rowCount(); ++row)
        result << model->value(row, QStringLiteral("NUMERO_SOLICITACAO")).toLongLong();
    return result;
}

void tst_LotBrowserFilter::chooseCompany(TF_SolicitacaoCompraLote &screen, const QString &text)
{
    kovar::ui::DbLookupCombo *combo = screen.DBComboBoxEmpresa();
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit `activated`, so the signal is emitted by hand to make the
    // screen react as it would to the user.
    emit combo->activated(index);
}

void tst_LotBrowserFilter::criterionNarrowsTheList_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<Criterion>("criterion");
    QTest::addColumn<Numbers>("listed");
    // With the boxes as the screen opens (awaiting approval, approved, in purchasing), highest
    // number first.
    QTest::newRow("text: the lot of one description")
        << "Ctrl+F" << Criterion{"descricao", "IGUAL", "LOTE 8000002", ""} << Numbers{8000002};
    QTest::newRow("text list through the context menu: two lots by their descriptions")
        << "Filtro1" << Criterion{"descricao", "DENTRO", "LOTE 8000000, LOTE 8000002", ""} << Numbers{8000002, 8000000};
    // ENTRE includes both ends, so 1000 and 1003 are both listed.
    QTest::newRow("number: four loose requests awaiting approval")
        << "Ctrl+F" << Criterion{"numero_solicitacao", "ENTRE", "1000", "1003"} << Numbers{1003, 1002, 1001, 1000};
    // 2002 gives no row here, so only two of the three numbers are listed.
    QTest::newRow("number list: lots and loose requests mixed")
        << "Ctrl+F" << Criterion{"numero_solicitacao", "DENTRO", "1002, 8000002, 2002", ""} << Numbers{8000002, 1002};
    // MENOR is strict; only the two rows moved to 2 March come before 10 March.
    QTest::newRow("date: the early lot and the early loose request")
        << "Ctrl+F" << Criterion{"data_solicitacao", "MENOR", "10/03/2001", ""} << Numbers{EarlyLot, EarlyRequest};
    // Strictly before the first day of the period leaves nothing.
    QTest::newRow("date: nothing before the period")
        << "Ctrl+F" << Criterion{"data_solicitacao", "MENOR", "01/03/2001", ""} << Numbers{};
}

void tst_LotBrowserFilter::criterionNarrowsTheList()
{
    QFETCH(QString, how);
    QFETCH(Criterion, criterion);
    QFETCH(Numbers, listed);
    auto screen = openScreen();
    const Numbers unfiltered = numbers(*screen);
    // More than ten rows unfiltered, so the expected lists show a real narrowing.
    QVERIFY(unfiltered.size() > 10);

    filter(*screen, {criterion}, how);
    // Stops here if the dialog failed inside filter().
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_messages->shown().size(), 0);
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(numbers(*screen), listed);
    // The criterion is kept for the next use of the dialog.
    QCOMPARE(screen->Q_Criterio_Filtro2()->recordCount(), 1);
}

void tst_LotBrowserFilter::situationBoxesStillApply()
{
    auto screen = openScreen();
    // The lot without requests shows only through "Incompletas".
    filter(*screen, {{"descricao", "IGUAL", QStringLiteral("LOTE %1").arg(LotFixture::EmptyLot), ""}});
    if (QTest::currentTestFailed())
        return;
    // With the default boxes, the empty lot stays hidden even though the criterion names it;
    // toggling the box reloads the list with the criterion still applied.
    QCOMPARE(numbers(*screen), Numbers{});
    screen->chkIncompletas()->click();
    QCOMPARE(numbers(*screen), Numbers{LotFixture::EmptyLot});
    screen->chkIncompletas()->click();
    QCOMPARE(numbers(*screen), Numbers{});
    QCOMPARE(m_messages->shown().size(), 0);
    QCOMPARE(m_errors, QStringList());
}

void tst_LotBrowserFilter::periodAndCompanyStillApply()
{
    auto screen = openScreen();
    filter(*screen, {{"numero_solicitacao", "ENTRE", "1000", "1003"}});
    if (QTest::currentTestFailed())
        return;
    const Numbers four{1003, 1002, 1001, 1000};
    QCOMPARE(numbers(*screen), four);

    // A period after the fixture's, then the fixture's period again.
    screen->edtDataInicial()->setDate(QDate(2001, 4, 1));
    screen->edtDataFinal()->setDate(QDate(2001, 4, 30));
    screen->B_Localiza()->click();
    // An April period finds none of the four.
    QCOMPARE(numbers(*screen), Numbers{});
    screen->edtDataInicial()->setDate(QDate(2001, 3, 3));
    screen->edtDataFinal()->setDate(QDate(2001, 3, 31));
    screen->B_Localiza()->click();
    // A period starting on 3 March drops 1001, which was moved to 2 March, while the criterion
    // keeps the other three.
    QCOMPARE(numbers(*screen), (Numbers{1003, 1002, 1000}));

    // Another company has none of them.
    chooseCompany(*screen, QStringLiteral("( 92) OUTRA FIXTURE SA"));
    // Company 92 lists none; switching back to 91 brings back the same three, so both the period
    // and the criterion survived the change.
    QCOMPARE(numbers(*screen), Numbers{});
    chooseCompany(*screen, QStringLiteral("( 91) LOTE FIXTURE LTDA"));
    QCOMPARE(numbers(*screen), (Numbers{1003, 1002, 1000}));
    QCOMPARE(m_messages->shown().size(), 0);
    QCOMPARE(m_errors, QStringList());
}

void tst_LotBrowserFilter::titleSortAndFilterKeepEachOther()
{
    auto screen = openScreen();
    kovar::ui::Grid *grid = screen->cxGridPrincipal();
    kovar::ui::GridColumn *number = screen->column(QStringLiteral("NUMERO_SOLICITACAO"));
    filter(*screen, {{"numero_solicitacao", "ENTRE", "1000", "1003"}});
    if (QTest::currentTestFailed())
        return;

    // A sort by a title keeps the criterion...
    screen->CliqueTituloCxGrid(grid, number, Qt::AscendingOrder);
    // The ascending title sort reorders the four filtered rows.
    QCOMPARE(numbers(*screen), (Numbers{1000, 1001, 1002, 1003}));
    // ...and a new criterion replaces the old one and keeps the sort.
    filter(*screen, {{"numero_solicitacao", "DENTRO", "1002, 8000002, 1000", ""}});
    if (QTest::currentTestFailed())
        return;
    // The new criterion replaces the old one; 1000 and 8000002 appear, and the ascending order
    // holds.
    QCOMPARE(numbers(*screen), (Numbers{1000, 1002, 8000002}));
    // No criterion: the whole list again, still in the sort chosen.
    filter(*screen, {});
    if (QTest::currentTestFailed())
        return;
    const Numbers all = numbers(*screen);
    QVERIFY(all.size() > 10);
    QVERIFY(std::is_sorted(all.cbegin(), all.cend()));
    QCOMPARE(m_messages->shown().size(), 0);
    QCOMPARE(m_errors, QStringList());
}

void tst_LotBrowserFilter::valuesAreBoundNotWritten_data()
{
    QTest::addColumn<Criterion>("criterion");
    // Each value tries to break out of its place in the SQL.
    QTest::newRow("quotation marks closing the text match nothing")
        << Criterion{"descricao", "IGUAL", "x' OR '1'='1", ""};
    QTest::newRow("a second statement after a number is refused")
        << Criterion{"numero_solicitacao", "MAIOR", "0; delete from kovar_mat.solicitacao_lote", ""};
    QTest::newRow("a comment closing the view matches nothing")
        << Criterion{"descricao", "CONTENDO", "*/ ) lista WHERE true --", ""};
}

void tst_LotBrowserFilter::valuesAreBoundNotWritten()
{
    QFETCH(Criterion, criterion);
    const QString lots = QStringLiteral("select count(*) from kovar_mat.solicitacao_lote");
    const QString before = kovar::test::scalar(m_admin.get(), lots);
    auto screen = openScreen();
    filter(*screen, {criterion});
    if (QTest::currentTestFailed())
        return;
    // Compared literally, the value matches no row; a number that is not one is refused by the
    // server's test of the criterion, and the list stays as it was.
    QVERIFY(!screen->MainTable()->sql().join(QLatin1Char('\n')).contains(criterion.valor1));
    // A number field given text gets one error message and keeps its unfiltered list; a text field
    // matches the value literally, finds nothing and shows no message.
    if (criterion.campo == QLatin1String("numero_solicitacao")) {
        QCOMPARE(m_messages->shown().size(), 1);
        QCOMPARE(m_messages->shown().first().text, QStringLiteral("Erro no Critério de Seleção!"));
        QVERIFY(numbers(*screen).size() > 10);
    } else {
        QCOMPARE(m_messages->shown().size(), 0);
        QCOMPARE(numbers(*screen), Numbers{});
    }
    QCOMPARE(kovar::test::scalar(m_admin.get(), lots), before);
    QCOMPARE(m_errors, QStringList());
}

QTEST_MAIN(tst_LotBrowserFilter)
#include "tst_lotbrowserfilter.moc"
