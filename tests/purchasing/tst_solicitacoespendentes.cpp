/*
 * Tests the pending purchase requests screen: its fixed layout, and which requests its query lists
 * for a material, company, warehouse and base moment, depending on the write-off setting. init
 * gives each test a fresh EditorFixture and AppSession, and cleanup cleans the fixture before
 * releasing both, so rows one test inserts do not reach the next. pendingByWriteOffSwitch inserts
 * six requests, sets the configuration switch, calls atualiza_Grid, then reads the screen's query
 * and grid footer. The footer must be recomputed before its value is read.
 */
#include "appsession.h"
#include "editorfixture.h"

#include <purchasing/requests/tf_solicitacoespendentes.h>

#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/gridfooter.h>

#include <QTest>

using namespace kovar::purchasing;
using namespace kovar::purchasing::test;

class tst_SolicitacoesPendentes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void screen();
    void pendingByWriteOffSwitch_data();
    void pendingByWriteOffSwitch();
    void nothingPending();

private:
    void insertRequests();

    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<AppSession> m_session;
};

void tst_SolicitacoesPendentes::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    m_session = std::make_unique<AppSession>(EditorFixture::Company);
}

void tst_SolicitacoesPendentes::cleanup()
{
    // The fixture is cleaned while it still exists. The session is then released before the
    // fixture, the reverse of the order init created them.
    m_fixture->clean();
    m_session.reset();
    m_fixture.reset();
}

void tst_SolicitacoesPendentes::screen()
{
    TF_SolicitacoesPendentes s;
    QCOMPARE(s.objectName(), QStringLiteral("F_SolicitacoesPendentes"));
    QCOMPARE(s.windowTitle(), QStringLiteral("Solicitações Pendentes"));
    QCOMPARE(s.size(), QSize(690, 402));
    QVERIFY(s.B_Localiza()->isHidden() && s.b_detalhe()->isHidden() && s.b_imprime()->isHidden());
    QVERIFY(!s.B_Sair()->isHidden());
    QStringList captions;
    // Captions are collected in grid order. The last, Quantidade, is index 4, the column whose
    // footer sum the other tests read.
    for (kovar::ui::GridColumn *c : s.cxGrid1()->gridColumns())
        captions << c->caption();
    QCOMPARE(captions, QStringList({"Empresa", "Data", "Ano", "Número", "Quantidade"}));
    QCOMPARE(s.cxGrid1()->gridColumns().last()->summaryFormat(), QStringLiteral(" ,0.00;- ,0.00"));
    QVERIFY(s.cxGrid1()->isFooterVisible());
}

// The edited request A (10/03), another approved one B, one written off by the base day C and one
// written off after it D (all three of 01/03), one dated after it E, and F (02/03) taken into an
// existing purchase order. The list goes by company, date, number and year.
void tst_SolicitacoesPendentes::insertRequests()
{
    EditorFixture::Request r;
    r.numero = 8820001; // A
    r.quantidade = 5;
    m_fixture->insert(r);
    r.numero = 8820002; // B
    r.aprovado = QStringLiteral("S");
    r.data = QStringLiteral("2002-03-01 14:00");
    r.quantidade = 7;
    m_fixture->insert(r);
    r.numero = 8820003; // C
    r.quantidade = 3;
    r.dataBaixa = QStringLiteral("2002-03-05");
    m_fixture->insert(r);
    r.numero = 8820004; // D
    r.quantidade = 4;
    r.dataBaixa = QStringLiteral("2002-03-20");
    m_fixture->insert(r);
    r.numero = 8820005; // E
    r.quantidade = 9;
    r.dataBaixa.clear();
    r.data = QStringLiteral("2002-03-15");
    m_fixture->insert(r);
    r.numero = 8820006; // F
    r.quantidade = 2;
    r.data = QStringLiteral("2002-03-02");
    m_fixture->insert(r);
    // Gives F the year and number of one existing purchase order as its process, so it counts as
    // already taken into an order.
    m_fixture->exec(QStringLiteral("update kovar_mat.solicitacao_compra s set (ano_processo, numero_processo) ="
                                   " (select ano_ordem_compra, numero_ordem_compra from kovar_mat.ordem_compra limit 1)"
                                   " where numero_solicitacao = 8820006"));
}

void tst_SolicitacoesPendentes::pendingByWriteOffSwitch_data()
{
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<double>>("quantities");
    // sum is the footer total of the listed quantities: 7 + 0 + 4 + 2 + 5 = 18 with write-offs,
    // and 7 + 3 + 4 = 14 without. E, dated 15/03, falls after the 10/03 base day in both rows.
    QTest::addColumn<double>("sum");
    // With write-offs: everything up to the base day, the edited one too; written off by then: 0.
    QTest::newRow("write-off switch 1") << 1 << QList<int>{8820002, 8820003, 8820004, 8820006, 8820001}
                                        << QList<double>{7, 0, 4, 2, 5} << 18.0;
    // Without: the edited request and the one in a purchase order are left out.
    QTest::newRow("write-off switch 0") << 0 << QList<int>{8820002, 8820003, 8820004}
                                        << QList<double>{7, 3, 4} << 14.0;
}

void tst_SolicitacoesPendentes::pendingByWriteOffSwitch()
{
    QFETCH(int, utilizaBaixa);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<double>, quantities);
    QFETCH(double, sum);
    // Requests are inserted and the switch is set before the screen is built, so its query sees
    // both.
    insertRequests();
    m_fixture->setConfig(QStringLiteral("utiliza_baixa_solicit_compra"), utilizaBaixa);

    TF_SolicitacoesPendentes s;
    // The base moment is 10/03 16:30 and 8820001 is the edited request, which only the write-off
    // switch 1 row lists.
    s.atualiza_Grid(EditorFixture::StockMaterial, EditorFixture::Company, EditorFixture::Warehouse,
                    QDateTime(QDate(2002, 3, 10), QTime(16, 30)), EditorFixture::Year, 8820001);
    kovar::db::Query *q = s.Q_SolicitacoesPendentes();
    QList<int> listed;
    QList<double> listedQuantities;
    // Walks the whole result from the first row, collecting number and quantity in the order the
    // query returns them.
    for (q->first(); !q->eof(); q->next()) {
        listed << int(q->fieldByName(QStringLiteral("numero_solicitacao"))->asInteger());
        listedQuantities << q->fieldByName(QStringLiteral("quantidade"))->asFloat();
    }
    QCOMPARE(listed, numbers);
    QCOMPARE(listedQuantities, quantities);
    QCOMPARE(q->fieldByName(QStringLiteral("quantidade"))->displayFormat(), QStringLiteral("###,##0.00"));
    // The footer holds a computed sum, so recompute refreshes it from the query just read before
    // value(4) is compared.
    s.cxGrid1()->footer()->recompute();
    QCOMPARE(s.cxGrid1()->footer()->value(4), sum);

    // Any company and warehouse (0) finds the same requests here.
    s.atualiza_Grid(EditorFixture::StockMaterial, 0, 0, QDateTime(QDate(2002, 3, 10), QTime()), EditorFixture::Year,
                    8820001);
    // q is the same query object, now reopened with a null time. It must still hold 5 rows with
    // switch 1 and 3 rows with switch 0.
    QCOMPARE(q->recordCount(), numbers.size());
}

void tst_SolicitacoesPendentes::nothingPending()
{
    TF_SolicitacoesPendentes s;
    // A base day in 1990 with year and number 0, and no rows inserted by this test, must give an
    // empty query and a footer sum of 0.
    s.atualiza_Grid(EditorFixture::StockMaterial, EditorFixture::Company, EditorFixture::Warehouse,
                    QDateTime(QDate(1990, 1, 1), QTime()), 0, 0);
    QVERIFY(s.Q_SolicitacoesPendentes()->isEmpty());
    s.cxGrid1()->footer()->recompute();
    QCOMPARE(s.cxGrid1()->footer()->value(4), 0.0);
}

QTEST_MAIN(tst_SolicitacoesPendentes)
#include "tst_solicitacoespendentes.moc"
