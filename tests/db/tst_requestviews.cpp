// Request views, database-assigned request keys, warehouses view and the accounting
// inconsistency package of the suite database.

#include "dbsession.h"

#include <QTest>

using kovar::test::DbSession;

// initTestCase inserts requests 980001 to 980004, which the view slots filter on; cleanup drops
// the one role a slot creates.
class tst_RequestViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void userViewShowsPermittedCompanies_data();
    void userViewShowsPermittedCompanies();
    void loginWithCapitalsSeesItsCompanyAndItsRequests();
    void openViewLeavesOutBoughtAndWrittenOff_data();
    void openViewLeavesOutBoughtAndWrittenOff();
    void viewDescribesTheRequest();
    void databaseAssignsTheRequestKey();
    void warehouseViewListsActiveWarehouses();
    void sequencesNeverRepeat();
    void inconsistenciesAreRecordedAndClearedPerSession();
    void inconsistenciesWithNothingPending();
    void inconsistenciesOutliveThePostingsRollback();
    void loopbackIsTheOwnersAlone_data();
    void loopbackIsTheOwnersAlone();
};

namespace {

// Only the five parameters vary. Year 2024, material 1001 in unit 'PC' and approval 'S' are fixed,
// so the rows differ only in company, service order, purchase order and write-off.
const QString kInsert = QStringLiteral(
    "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, data, codigo_material,"
    " quantidade, codigo_unidade_medida, codigo_funcionario, sequencial_ordem_servico, aprovado, ordem_compra, data_baixa)"
    " values (2024, $1, $2, '2024-05-02 10:00', 1001, 1, 'PC', 1, $3, 'S', $4, $5)");

} // namespace

void tst_RequestViews::initTestCase()
{
    const DbSession owner = DbSession::owner();
    // A null QString, sent as SQL NULL for the columns a row leaves empty.
    const QString none;
    // number, company, service order, purchase order, write-off date
    owner.exec(kInsert, {QStringLiteral("980001"), QStringLiteral("1"), QStringLiteral("5001"), QStringLiteral("0"), none});
    // Company 3, the only fixture request outside company 1.
    owner.exec(kInsert, {QStringLiteral("980002"), QStringLiteral("3"), none, QStringLiteral("0"), none});
    // Purchase order 701 marks it bought, so the open view leaves it out.
    owner.exec(kInsert, {QStringLiteral("980003"), QStringLiteral("1"), none, QStringLiteral("701"), none});
    // It has a write-off date, so the open view leaves it out.
    owner.exec(kInsert, {QStringLiteral("980004"), QStringLiteral("1"), none, QStringLiteral("0"), QStringLiteral("2024-05-20")});
}

// QTest calls cleanup after every slot; "if exists" keeps the drop harmless after slots that
// created no role.
void tst_RequestViews::cleanup()
{
    // The login of loginWithCapitalsSeesItsCompanyAndItsRequests (roles belong to the cluster).
    const DbSession owner = DbSession::owner();
    // Roles belong to the cluster, not to this database, so a leftover "Joana" would make the next
    // create role fail.
    owner.script(QStringLiteral("delete from kovar.usuario_empresa where usuario = 'joana';"
                                "drop role if exists \"Joana\""));
}

void tst_RequestViews::loginWithCapitalsSeesItsCompanyAndItsRequests()
{
    {
        // The braces close the owner's connection once the role and its company mapping are in
        // place.
        const DbSession owner = DbSession::owner();
        // The quoted name keeps its capital while usuario_empresa holds 'joana' in lowercase; the
        // slot checks that the login still reaches company 3.
        owner.script(QStringLiteral("create role \"Joana\" login noinherit; grant kovar_user to \"Joana\";"
                                    "insert into kovar.usuario_empresa (usuario, codigo_empresa) values ('joana', 3)"));
    }
    const DbSession session = DbSession::login(QStringLiteral("Joana"));
    // Both rules of the company permission agree: the company and its requests, no other.
    QCOMPARE(session.value(QStringLiteral("select kovar.permissao_empresa(3)")).toInt(), 1);
    QCOMPARE(session.value(QStringLiteral("select kovar.permissao_empresa(1)")).toInt(), 0);
    // Of the four fixture requests, only 980002 belongs to company 3.
    QCOMPARE(session.value(QStringLiteral(
                 "select string_agg(numero_solicitacao::text, ',' order by numero_solicitacao)"
                 " from kovar_mat.v_solicitacao_compra_usuario where numero_solicitacao between 980001 and 980004")).toString(),
             QStringLiteral("980002"));
}

void tst_RequestViews::userViewShowsPermittedCompanies_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("numbers");

    // Company 1 holds 980001, 980003 and 980004, whatever their purchase or write-off state.
    QTest::newRow("joao: head office and branch") << "joao" << "980001,980003,980004";
    QTest::newRow("pedro: the carrier only") << "pedro" << "980002";
    QTest::newRow("maria: every company") << "maria" << "980001,980002,980003,980004";
}

void tst_RequestViews::userViewShowsPermittedCompanies()
{
    QFETCH(QString, user);
    QFETCH(QString, numbers);
    const DbSession session = DbSession::login(user);
    // string_agg orders the numbers, so the view's row order does not matter; no visible row gives
    // SQL null, which toString() turns into "".
    QCOMPARE(session.value(QStringLiteral(
                 "select string_agg(numero_solicitacao::text, ',' order by numero_solicitacao)"
                 " from kovar_mat.v_solicitacao_compra_usuario where numero_solicitacao between 980001 and 980004")).toString(),
             numbers);
}

void tst_RequestViews::openViewLeavesOutBoughtAndWrittenOff_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("numbers");
    // joao's company-1 requests without 980003 (bought) and 980004 (written off).
    QTest::newRow("joao") << "joao" << "980001";
    // maria adds 980002 of company 3; the same two are left out.
    QTest::newRow("maria") << "maria" << "980001,980002";
}

void tst_RequestViews::openViewLeavesOutBoughtAndWrittenOff()
{
    QFETCH(QString, user);
    QFETCH(QString, numbers);
    const DbSession session = DbSession::login(user);
    QCOMPARE(session.value(QStringLiteral(
                 "select string_agg(numero_solicitacao::text, ',' order by numero_solicitacao)"
                 " from kovar_mat.v_solicitacao_compra_aberto where numero_solicitacao between 980001 and 980004")).toString(),
             numbers);
}

void tst_RequestViews::viewDescribesTheRequest()
{
    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    // The view's description columns for 980001, which has material 1001 and service order 5001
    // from initTestCase.
    const QString described = joao.value(QStringLiteral(
        "select concat_ws('|', material, codigo_familia, familia, codigo_grupo, grupo, unidade_medida, descricao_ordem_servico)"
        " from kovar_mat.v_solicitacao_compra_usuario where numero_solicitacao = 980001")).toString();
    // The same values read from the base tables; 'PEÇA' is what the view must show for unit 'PC'.
    const QString expected = joao.value(QStringLiteral(
        "select concat_ws('|', m.nome, m.codigo_familia, f.nome, m.codigo_grupo, g.nome, 'PEÇA', os.descricao_ordem_servico)"
        " from kovar_mat.material m join kovar_mat.familia f using (codigo_familia)"
        " join kovar_mat.grupo g using (codigo_familia, codigo_grupo), kovar_man.ordem_servico os"
        " where m.codigo_material = 1001 and os.sequencial_ordem_servico = 5001")).toString();
    QCOMPARE(described, expected);
    // concat_ws skips nulls, so six separators show that all seven values were present, which
    // equal strings alone would not prove.
    QVERIFY(described.count(QLatin1Char('|')) == 6);
}

void tst_RequestViews::databaseAssignsTheRequestKey()
{
    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    // id_solicitacao_compra is left out, so the database supplies it and returning hands it back
    // as the single value.
    const QString insert = QStringLiteral(
        "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, data, codigo_material,"
        " quantidade, codigo_funcionario) values (2024, $1, 1, localtimestamp, 1001, 2, 1) returning id_solicitacao_compra");
    const int first = joao.value(insert, {QStringLiteral("980010")}).toInt();
    const int second = joao.value(insert, {QStringLiteral("980011")}).toInt();
    QVERIFY(first > 0);
    // Two inserts in a row in one session must get increasing keys.
    QVERIFY(second > first);
    // Exactly one row has the returned key, and joao's own session can see it.
    QCOMPARE(joao.value(QStringLiteral("select count(*) from kovar_mat.solicitacao_compra where id_solicitacao_compra = $1"),
                        {QString::number(first)}).toInt(), 1);
}

void tst_RequestViews::warehouseViewListsActiveWarehouses()
{
    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    // Warehouse 6 must be absent from the view, while warehouse 2 is listed with its cost object.
    QCOMPARE(joao.value(QStringLiteral("select count(*) from kovar_mat.v_almoxarifado where codigo_almoxarifado = 6")).toInt(), 0);
    QCOMPARE(joao.value(QStringLiteral(
                 "select codigo_objeto_custo from kovar_mat.v_almoxarifado where codigo_almoxarifado = 2")).toInt(), 102);
}

void tst_RequestViews::sequencesNeverRepeat()
{
    const DbSession first = DbSession::login(QStringLiteral("joao"));
    const DbSession second = DbSession::login(QStringLiteral("maria"));
    // Each sequence is drawn from two sessions of different logins, one after the other.
    for (const char *sequence : {"kovar_mat.sq_solicitacao_lote", "kovar_mat.sq_solicitacao_compra",
                                 "kovar_mat.sq_solicitacao_compra_anexos"}) {
        const QString next = QStringLiteral("select nextval('%1')").arg(QLatin1String(sequence));
        const qlonglong a = first.value(next).toLongLong();
        const qlonglong b = second.value(next).toLongLong();
        // The later draw must be larger; the sequence name is the failure message.
        QVERIFY2(b > a, sequence);
    }
}

void tst_RequestViews::inconsistenciesAreRecordedAndClearedPerSession()
{
    const DbSession posting = DbSession::login(QStringLiteral("joao"));
    const DbSession other = DbSession::login(QStringLiteral("maria"));
    // The arguments fill codigo_empresa, data, chave, especie, documento and descricao_erro, in
    // that order.
    const QString leave = QStringLiteral(
        "select kovar_fis.pkg_inconsistencia_contabil_registra(1, '2024-05-02', $1, 'NF ENTRADA', $2, $3)");
    posting.exec(leave, {QStringLiteral("11"), QStringLiteral("000123"), QStringLiteral("CONTA SEM CENTRO DE CUSTO")});
    // A 300-character text, to check the 250-character cut below.
    posting.exec(leave, {QStringLiteral("12"), QStringLiteral("000124"), QString(300, QLatin1Char('X'))});
    other.exec(leave, {QStringLiteral("99"), QStringLiteral("000999"), QStringLiteral("OUTRA SESSÃO")});

    const QString count = QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabilizacao");
    QCOMPARE(posting.value(count).toInt(), 0);   // pending until recorded

    // grava writes only this session's two pending rows and returns how many it wrote. 'CONTA SEM
    // CENTRO DE CUSTO' is 25 characters and the 300 Xs are cut to 250, hence 000123:25,000124:250.
    QCOMPARE(posting.value(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_grava_inconsistencia()")).toInt(), 2);
    // The screen's statement: every column plus the first 250 characters of the error text.
    QCOMPARE(posting.value(QStringLiteral(
                 "select string_agg(documento || ':' || length(substr(descricao_erro, 1, 250)), ',' order by data, especie, chave)"
                 " from kovar_fis.inconsistencia_contabilizacao")).toString(),
             QStringLiteral("000123:25,000124:250"));
    // maria sees none of posting's written rows; each session sees only its own.
    QCOMPARE(other.value(count).toInt(), 0);

    // The clean-up block of the error window.
    posting.exec(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_zera_inconsistencia()"));
    // zera clears what is pending and the delete clears what was written; both run, as in the
    // error window.
    posting.exec(QStringLiteral("delete from kovar_fis.inconsistencia_contabilizacao"));
    QCOMPARE(posting.value(count).toInt(), 0);

    // maria's row outlived posting's clean-up and is written now, alone.
    QCOMPARE(other.value(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_grava_inconsistencia()")).toInt(), 1);
    QCOMPARE(other.value(QStringLiteral("select documento from kovar_fis.inconsistencia_contabilizacao")).toString(),
             QStringLiteral("000999"));
}

void tst_RequestViews::inconsistenciesWithNothingPending()
{
    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    // With nothing registered, grava returns 0 and both clean-up statements still succeed.
    QCOMPARE(joao.value(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_grava_inconsistencia()")).toInt(), 0);
    joao.exec(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_zera_inconsistencia()"));
    joao.exec(QStringLiteral("delete from kovar_fis.inconsistencia_contabilizacao"));
    QCOMPARE(joao.value(QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabilizacao")).toInt(), 0);
}

// A posting records what it found and fails; its transaction is rolled back. What it recorded
// stays, for this session only, value for value (quotes, backslashes, the date under the session's
// own DateStyle and zone).
void tst_RequestViews::inconsistenciesOutliveThePostingsRollback()
{
    const DbSession posting = DbSession::login(QStringLiteral("joao"));
    const DbSession other = DbSession::login(QStringLiteral("maria"));
    // script sends both statements in one string; under DMY the ISO-form date passed below must
    // still read as year-month-day.
    posting.script(QStringLiteral("select kovar.set_nls_parameters(); set datestyle = 'SQL, DMY'"));
    // A quote, a backslash, a semicolon, dollar quoting and a comment marker, each of which must
    // reach the table unchanged.
    const QString text = QStringLiteral("conta 'três' \\ sem rateio; $$ -- fim");
    // The transaction spans the following calls because they share this one connection.
    posting.script(QStringLiteral("begin"));
    // 'D''1' is the SQL spelling of D'1; the text travels as a parameter.
    posting.exec(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_registra(2, '2026-02-03 04:05:06', 77,"
                                " 'NF SAÍDA', 'D''1', $1)"),
                 {text});
    // The division fails and aborts the transaction; error() reports this without throwing.
    QVERIFY(!posting.error(QStringLiteral("select 1/0")).isEmpty());
    posting.script(QStringLiteral("rollback"));

    QCOMPARE(other.value(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_grava_inconsistencia()")).toInt(), 0);
    // The row registered inside the rolled-back transaction is still pending for posting.
    QCOMPARE(posting.value(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_grava_inconsistencia()")).toInt(), 1);
    // to_char fixes the format, so the comparison does not depend on the DateStyle set above.
    QCOMPARE(posting.value(QStringLiteral("select concat_ws('|', codigo_empresa, to_char(data, 'YYYY-MM-DD HH24:MI:SS'),"
                                          " chave, especie, documento, descricao_erro)"
                                          " from kovar_fis.inconsistencia_contabilizacao")).toString(),
             QStringLiteral("2|2026-02-03 04:05:06|77|NF SAÍDA|D'1|") + text);
    posting.exec(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_zera_inconsistencia()"));
}

void tst_RequestViews::loopbackIsTheOwnersAlone_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("dblink itself") << "select kovar_loopback.dblink_exec('dbname=postgres', 'select 1')";
    QTest::newRow("the loopback's connection string") << "select kovar_fis.conexao_loopback()";
    // Removing pending rows is refused as well, whatever the arguments.
    QTest::newRow("taking pending rows away") << "select kovar_fis.inconsistencia_contabil_pendente_remove('x', array[1::bigint])";
}

// A login reaches the loopback only through the package's routine, which writes one row of its own
// session: it can neither connect anywhere with dblink nor learn the server's socket.
void tst_RequestViews::loopbackIsTheOwnersAlone()
{
    QFETCH(QString, statement);
    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    // error() returns "" if the statement succeeds, and then the contains check fails with the
    // message printed.
    const QString error = joao.error(statement);
    QVERIFY2(error.contains(QStringLiteral("permission denied")), qPrintable(error));
}

// The moc include is needed because Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_RequestViews)
#include "tst_requestviews.moc"
