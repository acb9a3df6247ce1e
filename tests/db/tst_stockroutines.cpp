// Stock, consumption, cost and purchasing routines of the suite database, on a small company of
// the test's own (90) whose every movement, request and order is known.

#include "dbsession.h"

#include <QTest>

using kovar::test::DbSession;

// Seeds the test's own company 90 once, with two warehouses, two materials, stock movements,
// purchase requests and purchase orders. It then evaluates each row's routine call in a fresh joao
// session and compares the result's text form. The expected values are worked out by hand from
// those seeded rows, so changing any movement, request or order changes many rows. Material 990002
// gets no movement and serves the empty cases.
class tst_StockRoutines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void routines_data();
    void routines();
};

void tst_StockRoutines::initTestCase()
{
    // The seed is written by the owner session; joao, who reads it in routines(), is linked to
    // company 90 through kovar.usuario_empresa.
    const DbSession owner = DbSession::owner();
    owner.script(QStringLiteral(R"(
      insert into kovar_fis.empresa (codigo_empresa, razao_social) values (90, 'EMPRESA DO TESTE');
      insert into kovar.usuario_empresa (usuario, codigo_empresa) values ('joao', 90);
      insert into kovar_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values
        (90, 'ALMOXARIFADO DO TESTE', 90), (91, 'SEGUNDO ALMOXARIFADO DO TESTE', 90);
      insert into kovar_mat.material (codigo_material, nome, codigo_familia, codigo_grupo, codigo_almoxarifado,
                                      codigo_unidade_medida, data_visto)
      values (990001, 'MATERIAL DO TESTE', 10, 1, 90, 'UN', '2020-01-01'),
             (990002, 'MATERIAL SEM MOVIMENTO', 10, 1, 90, 'UN', '2020-01-01');
      insert into kovar_mat.movimento_estoque (codigo_material, codigo_almoxarifado, codigo_empresa, data_movimento,
                                               tipo_movimento, quantidade, custo_unitario) values
        (990001, 90, 90, '2024-01-10 08:00:00', 'E', 10, 5),
        (990001, 90, 90, '2024-01-20 10:00:00', 'S', 4, 0),
        (990001, 90, 90, '2024-02-05 09:00:00', 'E', 10, 8),
        (990001, 91, 90, '2024-02-10 09:00:00', 'E', 7, 20),
        (990001, 90, 90, '2024-02-29 23:59:59', 'S', 3, 0),
        (990001, 90, 90, '2024-03-01 00:00:00', 'S', 2, 0);
      insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, data, codigo_material,
                                                quantidade, codigo_almoxarifado, codigo_funcionario, aprovado,
                                                ordem_compra, data_baixa) values
        (2024, 990101, 90, '2024-03-10 08:00:00', 990001, 5, 90, 1, 'P', 0, null),
        (2024, 990102, 90, '2024-03-10 23:00:00', 990001, 7, 90, 1, 'S', 0, null),
        (2024, 990103, 90, '2024-03-10 08:00:00', 990001, 11, 90, 1, 'N', 0, null),
        (2024, 990104, 90, '2024-03-10 08:00:00', 990001, 13, 90, 1, 'S', 5, null),
        (2024, 990105, 90, '2024-03-10 08:00:00', 990001, 17, 90, 1, 'S', 0, '2024-03-12'),
        (2024, 990106, 90, '2024-03-11 00:00:00', 990001, 19, 90, 1, 'P', 0, null),
        (2024, 990107, 90, '2024-03-09 08:00:00', 990001, 23, 91, 1, 'P', 0, null),
        (2024, 990108, 90, '2024-03-09 08:00:00', 990001, 29, 90, 1, null, 0, null);
      insert into kovar_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_empresa, data_emissao, situacao) values
        (2024, 990001, 90, '2024-01-05 10:00:00', 'F'),
        (2024, 990002, 90, '2024-02-01 10:00:00', 'F'),
        (2024, 990003, 90, '2024-02-20 10:00:00', 'C'),
        (2024, 990004, 90, '2024-03-05 15:00:00', 'A');
      insert into kovar_mat.item_compra (ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,
                                         quantidade_recebida, valor_unitario) values
        (2024, 990001, 990001, 10, 10, 4.50),
        (2024, 990002, 990001, 10, 10, 7.80),
        (2024, 990003, 990001, 10, 0, 9.99),
        (2024, 990004, 990001, 10, 4, 8.10);
    )"));
}

void tst_StockRoutines::routines_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");   // a null QString stands for SQL null

    // A null QString, unlike an empty one, marks a row whose routine must return SQL null.
    const QString none;
    // estoque_atual_almoxarifado (material, warehouse, moment)
    QTest::newRow("stock: at the last second of a day counts that second's issue")
        << "kovar_mat.estoque_atual_almoxarifado(990001, 90, '2024-02-29 23:59:59')" << "13.0000";
    // Warehouse 90 gets +10, −4 and +10, then the −3 at 23:59:59 counts at that very moment: 13.
    // One second earlier it is 10−4+10 = 16.
    QTest::newRow("stock: one second before") << "kovar_mat.estoque_atual_almoxarifado(990001, 90, '2024-02-29 23:59:58')"
                                               << "16.0000";
    // The −2 of March 1 leaves 13−2 = 11; warehouse 91 holds only its receipt of 7.
    QTest::newRow("stock: now") << "kovar_mat.estoque_atual_almoxarifado(990001, 90, localtimestamp)" << "11.0000";
    QTest::newRow("stock: other warehouse") << "kovar_mat.estoque_atual_almoxarifado(990001, 91, localtimestamp)" << "7.0000";
    // With nothing to sum, the text is a bare "0", not "0.0000" as in the stock rows that have
    // movements.
    QTest::newRow("stock: no movements") << "kovar_mat.estoque_atual_almoxarifado(990002, 90, localtimestamp)" << "0";
    QTest::newRow("stock: unknown material") << "kovar_mat.estoque_atual_almoxarifado(123456789, 90, localtimestamp)" << "0";
    QTest::newRow("stock: null warehouse") << "kovar_mat.estoque_atual_almoxarifado(990001, null, localtimestamp)" << none;
    QTest::newRow("stock: null moment") << "kovar_mat.estoque_atual_almoxarifado(990001, 90, null)" << none;

    // saidas (material, from, to, company)
    QTest::newRow("issues: period ending at the last second of a day")
        << "kovar_mat.saidas(990001, '2024-02-01', '2024-02-29 23:59:59', 90)" << "3.0000";
    // The only February issue is the 3 at 23:59:59, so the end of the period is inclusive: ending
    // one second earlier gives 0.
    QTest::newRow("issues: period ending one second earlier")
        << "kovar_mat.saidas(990001, '2024-02-01', '2024-02-29 23:59:58', 90)" << "0";
    // Issues of 4, 3 and 2 give 9.
    QTest::newRow("issues: whole quarter") << "kovar_mat.saidas(990001, '2024-01-01', '2024-03-31 23:59:59', 90)" << "9.0000";
    QTest::newRow("issues: other company") << "kovar_mat.saidas(990001, '2024-01-01', '2024-03-31', 1)" << "0";
    QTest::newRow("issues: no movements") << "kovar_mat.saidas(990002, '2024-01-01', '2024-03-31', 90)" << "0";
    QTest::newRow("issues: null company") << "kovar_mat.saidas(990001, '2024-01-01', '2024-03-31', null)" << none;
    // Numeric and date typed arguments reach a routine that returns the same 9.
    QTest::newRow("issues: numeric arguments")
        << "kovar_mat.saidas(990001::numeric, '2024-01-01'::date, '2024-03-31'::date, 90::numeric)" << "9.0000";

    // custo_medio (material, moment, company): perpetual weighted average
    QTest::newRow("average cost: first receipt only") << "kovar_mat.custo_medio(990001, '2024-01-15', 90)" << "5.0000";
    // After 10 at 5 and the issue of 4, 6 remain at 5; the receipt of 10 at 8 gives (6×5 +
    // 10×8)/16 = 110/16 = 6.8750.
    QTest::newRow("average cost: after the second receipt") << "kovar_mat.custo_medio(990001, '2024-02-06', 90)" << "6.8750";
    // The receipt of 7 at 20 in warehouse 91 also counts: (110 + 140)/23 = 10.8696. The later
    // issues leave the average unchanged.
    QTest::newRow("average cost: receipts of every warehouse of the company")
        << "kovar_mat.custo_medio(990001, localtimestamp, 90)" << "10.8696";
    // Unlike the stock rows, an empty case here comes back as "0.0000".
    QTest::newRow("average cost: before any movement") << "kovar_mat.custo_medio(990001, '2024-01-01', 90)" << "0.0000";
    QTest::newRow("average cost: unknown material") << "kovar_mat.custo_medio(123456789, localtimestamp, 90)" << "0.0000";
    QTest::newRow("average cost: null material") << "kovar_mat.custo_medio(null, localtimestamp, 90)" << none;

    // consumo_medio_trimestre (material, date, company): three whole months before the date's month
    QTest::newRow("quarter: January to March")
        << "kovar_mat.pkg_solicitacao_compra_consumo_medio_trimestre(990001, '2024-04-15', 90)" << "3.0000";
    QTest::newRow("quarter: December to February")
        << "kovar_mat.pkg_solicitacao_compra_consumo_medio_trimestre(990001, '2024-03-15', 90)" << "2.3333";
    QTest::newRow("quarter: no movements")
        << "kovar_mat.pkg_solicitacao_compra_consumo_medio_trimestre(990002, '2024-04-15', 90)" << "0.0000";
    QTest::newRow("quarter: null date")
        << "kovar_mat.pkg_solicitacao_compra_consumo_medio_trimestre(990001, null, 90)" << none;

    // quantidade_solicitacao (material, warehouse, company, date, year, number)
    QTest::newRow("pending requests: the given one left out")
        << "kovar_mat.pkg_solicitacao_compra_quantidade_solicitacao(990001, 90, 90, '2024-03-10', 2024, 990101)" << "7.0000";
    QTest::newRow("pending requests: none left out")
        << "kovar_mat.pkg_solicitacao_compra_quantidade_solicitacao(990001, 90, 90, '2024-03-10', null, null)" << "12.0000";
    QTest::newRow("pending requests: any warehouse")
        << "kovar_mat.pkg_solicitacao_compra_quantidade_solicitacao(990001, 0, 90, '2024-03-10', 2024, 990101)" << "30.0000";
    QTest::newRow("pending requests: a later date takes the next day's request")
        << "kovar_mat.pkg_solicitacao_compra_quantidade_solicitacao(990001, 90, 0, '2024-03-11', 2024, 990101)" << "26.0000";
    QTest::newRow("pending requests: unknown material")
        << "kovar_mat.pkg_solicitacao_compra_quantidade_solicitacao(123456789, 90, 90, '2024-03-10', 2024, 1)" << "0";
    QTest::newRow("pending requests: null material")
        << "kovar_mat.pkg_solicitacao_compra_quantidade_solicitacao(null, 90, 90, '2024-03-10', 2024, 1)" << none;

    // valor_ultima_compra (material, date, company)
    QTest::newRow("last price: latest order up to the date")
        << "kovar_mat.pkg_solicitacao_compra_valor_ultima_compra(990001, '2024-02-15', 90)" << "7.8000";
    QTest::newRow("last price: cancelled order ignored")
        << "kovar_mat.pkg_solicitacao_compra_valor_ultima_compra(990001, '2024-02-25', 90)" << "7.8000";
    QTest::newRow("last price: order of the same day")
        << "kovar_mat.pkg_solicitacao_compra_valor_ultima_compra(990001, '2024-03-05', 90)" << "8.1000";
    QTest::newRow("last price: never bought before")
        << "kovar_mat.pkg_solicitacao_compra_valor_ultima_compra(990001, '2024-01-04', 90)" << none;
    QTest::newRow("last price: other company")
        << "kovar_mat.pkg_solicitacao_compra_valor_ultima_compra(990001, '2024-03-05', 3)" << none;

    // quantidade_pendente (material, company): open orders only
    QTest::newRow("open orders: still to receive") << "kovar_mat.pkg_ordem_compra_quantidade_pendente(990001, 90)" << "6.0000";
    QTest::newRow("open orders: other company") << "kovar_mat.pkg_ordem_compra_quantidade_pendente(990001, 3)" << "0";
    QTest::newRow("open orders: unknown material") << "kovar_mat.pkg_ordem_compra_quantidade_pendente(123456789, 90)" << "0";
    QTest::newRow("open orders: null company") << "kovar_mat.pkg_ordem_compra_quantidade_pendente(990001, null)" << none;

    // possui_filhos (account key)
    QTest::newRow("account with sub-accounts") << "kovar_fis.pkg_conta_contabil_possui_filhos(1)" << "1";
    QTest::newRow("leaf account") << "kovar_fis.pkg_conta_contabil_possui_filhos(3)" << "0";
    QTest::newRow("unknown account") << "kovar_fis.pkg_conta_contabil_possui_filhos(987654)" << "0";
    QTest::newRow("null account") << "kovar_fis.pkg_conta_contabil_possui_filhos(null)" << none;
}

void tst_StockRoutines::routines()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);

    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    // The cast to text makes the comparison exact to the scale, so "13.0000" and "13" differ.
    const QVariant value = joao.value(QStringLiteral("select (%1)::text").arg(expression));
    // An SQL null arrives as an invalid QVariant and must match a null expected string. Any
    // non-null result must match the text exactly.
    QCOMPARE(value.isValid(), !expected.isNull());
    if (value.isValid())
        QCOMPARE(value.toString(), expected);
}

QTEST_GUILESS_MAIN(tst_StockRoutines)
#include "tst_stockroutines.moc"
