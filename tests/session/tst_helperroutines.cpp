/*
 * Runs the session helper routines against a live test database and checks each result against
 * what the server holds. initTestCase hands the host connection's handle to the data module's
 * Database1 and points the global DataModule_Library at the module, so every helper runs on that
 * one session. An admin connection reads and prepares tables apart from that session, to give
 * expected values and to check that refused input ran nothing. Several tests change the session's
 * company, the config row, material rows or the session table and put them back. QtTest runs the
 * slots in the order they are declared.
 */
#include <session/helperroutines.h>
#include <session/sessionerror.h>
#include <session/tdatamodule_library.h>

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>

#include <tests/session/hostconnection.h>
#include <tests/support/testdatabase.h>

#include <QBuffer>
#include <QImage>
#include <QtTest>

#include <memory>

using namespace kovar;
using kovar::session::DataModule_Library;

class tst_HelperRoutines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void dataHoraServidor_readsTheServerClock();
    void dataHoraServidor_neverRunsAhead();
    void usuarioAtual_isTheLoginAfterTheRoleIsSet();
    void empresaAtual_data();
    void empresaAtual();

    void proximoSequencial_trimsAndCounts_data();
    void proximoSequencial_trimsAndCounts();
    void proximoSequencial_refusesWithTheSequenceMessage_data();
    void proximoSequencial_refusesWithTheSequenceMessage();
    void proximoSequencial_failureKeepsAnOpenTransactionUsable();

    void valorConfig_data();
    void valorConfig();
    void valorConfig_unknownColumnIsTheServersError();
    void valorConfig_refusesWhatIsNoColumnName();
    void valorConfig_withoutARowIsNull();

    void buscaCampo_data();
    void buscaCampo();
    void buscaCampo_refusesNamesThatAreNoIdentifiers_data();
    void buscaCampo_refusesNamesThatAreNoIdentifiers();

    void razaoSocialEmpresa_allCompaniesWithoutTheDatabase_data();
    void razaoSocialEmpresa_allCompaniesWithoutTheDatabase();
    void razaoSocialEmpresa();

    void logotipoEmpresa_data();
    void logotipoEmpresa();

    void materialBloqueado_data();
    void materialBloqueado();

    void dataSetAlterado_data();
    void dataSetAlterado();
    void dataSetAlterado_withoutARecord();

    void iif_data();
    void iif();

    void parametrosSessaoBDE_readsInOrderAndDeletes();
    void parametrosSessaoBDE_withoutRowsIsEmpty();

    void isPlainIdentifier_data();
    void isPlainIdentifier();

private:
    // Connection playing the application's session; after it is made, current_user on it reads as
    // the role kovar_user.
    std::unique_ptr<test::HostConnection> m_host;
    // Second connection used to write fixture rows and read expected values without going through
    // the helpers under test.
    std::unique_ptr<test::AdminConnection> m_admin;
    std::unique_ptr<session::TDataModule_Library> m_module;
};

// The module has to exist before the global pointer is set. Adopting the host's handle makes the
// helpers run on the same session whose company setting the tests change through m_host.
void tst_HelperRoutines::initTestCase()
{
    m_host = std::make_unique<test::HostConnection>();
    m_admin = std::make_unique<test::AdminConnection>();
    m_module = std::make_unique<session::TDataModule_Library>();
    DataModule_Library = m_module.get();
    m_module->Database1().adoptHandle(m_host->get());
}

// The global pointer is cleared before the module is destroyed so nothing reaches a dead module.
// The final check shows that destroying the module leaves the adopted connection open.
void tst_HelperRoutines::cleanupTestCase()
{
    DataModule_Library = nullptr;
    m_module.reset();
    QVERIFY(m_host->isOpen());
}

void tst_HelperRoutines::dataHoraServidor_readsTheServerClock()
{
    // The server's own clock on the same session, read on both sides: the moment lies between
    // them whatever the workstation's clock says.
    const QString clock = QStringLiteral("select to_char(clock_timestamp(), 'YYYY-MM-DD\"T\"HH24:MI:SS.MS')");
    // Server clock readings taken on both sides of the call, with milliseconds, as bounds for the
    // helper's result.
    const QDateTime before = QDateTime::fromString(m_host->scalar(clock), Qt::ISODateWithMs);
    const QDateTime server = session::DataHoraServidor();
    const QDateTime after = QDateTime::fromString(m_host->scalar(clock), Qt::ISODateWithMs);
    QVERIFY(server.isValid() && before.isValid() && after.isValid());
    QCOMPARE(server.time().msec(), 0); // whole seconds, as the server's date-time type holds
    // The lower bound drops before's milliseconds because the result holds whole seconds. For
    // example, before 12:00:05.730 gives a bound of 12:00:05.000, which a result of 12:00:05
    // meets.
    QVERIFY2(server >= before.addMSecs(-before.time().msec()) && server <= after,
             qPrintable(server.toString(Qt::ISODate)));
}

void tst_HelperRoutines::dataHoraServidor_neverRunsAhead()
{
    // Rounding would carry a moment in the second half of a second into the next one (and the
    // last half second of a day into the next day). Calls at moments spread over a second.
    const QString clock = QStringLiteral("select to_char(clock_timestamp(), 'YYYY-MM-DD\"T\"HH24:MI:SS.MS')");
    // Sixteen tries with 67 ms waits span about 1.07 s, so the calls fall at many fractions of a
    // second, including the second half where rounding would show.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QDateTime before = QDateTime::fromString(m_host->scalar(clock), Qt::ISODateWithMs);
        const QDateTime moment = session::DataHoraServidor();
        const QDateTime after = QDateTime::fromString(m_host->scalar(clock), Qt::ISODateWithMs);
        QVERIFY(before.isValid() && after.isValid());
        // If the helper rounded, a call at 12:00:05.600 would give 12:00:06, which is later than
        // an after of 12:00:05.620, and this check would fail.
        QVERIFY2(moment <= after, qPrintable(moment.toString(Qt::ISODateWithMs) + QLatin1String(" after ")
                                              + after.toString(Qt::ISODateWithMs)));
        QVERIFY(moment >= before.addMSecs(-before.time().msec()));
        QTest::qWait(67);
    }
}

void tst_HelperRoutines::usuarioAtual_isTheLoginAfterTheRoleIsSet()
{
    QCOMPARE(m_host->scalar(QStringLiteral("select current_user")), QStringLiteral("kovar_user"));
    // UsuarioAtual must give the test database's application login, even though current_user on
    // this session is the role.
    QCOMPARE(session::UsuarioAtual(), test::TestDatabase::instance().appUser());
}

void tst_HelperRoutines::empresaAtual_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("expected");
    QTest::newRow("company 2") << "2" << 2;
    QTest::newRow("company 1") << "1" << 1;
    // The setting text goes into the SQL unquoted, so "null" sets no company, and EmpresaAtual
    // must turn that into the integer 0 rather than a null variant.
    QTest::newRow("no company reads as 0") << "null" << 0;
}

void tst_HelperRoutines::empresaAtual()
{
    QFETCH(QString, setting);
    QFETCH(int, expected);
    m_host->exec(QStringLiteral("select kovar.pkg_kovar_set_empresa(%1)").arg(setting));
    const QVariant company = session::EmpresaAtual();
    // The type is checked as well as the value, so a null or a non-Int result fails even when
    // toInt would give the expected number.
    QCOMPARE(company.typeId(), QMetaType::Int);
    QCOMPARE(company.toInt(), expected);
    // Puts company 1 back; later tests such as buscaCampo and logotipoEmpresa assume it.
    m_host->exec(QStringLiteral("select kovar.pkg_kovar_set_empresa(1)"));
}

void tst_HelperRoutines::proximoSequencial_trimsAndCounts_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "KOVAR_MAT.SQ_SOLICITACAO_LOTE";
    // Blanks around the name and differences in letter case must not change which sequence is
    // used.
    QTest::newRow("blanks around") << " KOVAR_MAT.SQ_SOLICITACAO_LOTE ";
    QTest::newRow("tab and line break around") << "\tkovar_mat.sq_solicitacao_compra\r\n";
}

void tst_HelperRoutines::proximoSequencial_trimsAndCounts()
{
    QFETCH(QString, name);
    const double first = session::ProximoSequencial(name);
    const double second = session::ProximoSequencial(name);
    QVERIFY(first > 0);
    // Two calls in a row give n and n + 1, returned as double.
    QCOMPARE(second, first + 1);
}

void tst_HelperRoutines::proximoSequencial_refusesWithTheSequenceMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // The message quotes the name after trimming: " KOVAR_MAT.SQ_NAO_EXISTE " shows as "Sequence
    // KOVAR_MAT.SQ_NAO_EXISTE não existe!".
    QTest::newRow("does not exist") << " KOVAR_MAT.SQ_NAO_EXISTE " << "Sequence KOVAR_MAT.SQ_NAO_EXISTE não existe!";
    // A table that exists but is no sequence gets the same message as a name that does not exist.
    QTest::newRow("a table, not a sequence") << "kovar_fis.empresa" << "Sequence kovar_fis.empresa não existe!";
    // A name carrying a second statement is refused with the plain message, which quotes it word
    // for word.
    QTest::newRow("statement text in the name")
        << "kovar_mat.sq_solicitacao_lote'); delete from kovar.config_kovar; --"
        << "Sequence kovar_mat.sq_solicitacao_lote'); delete from kovar.config_kovar; -- não existe!";
    // Blanks trim to an empty name, which leaves two spaces between "Sequence" and "não" in the
    // message.
    QTest::newRow("empty") << "  " << "Sequence  não existe!";
}

void tst_HelperRoutines::proximoSequencial_refusesWithTheSequenceMessage()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    try {
        session::ProximoSequencial(name);
        QFAIL("no error raised");
    } catch (const std::exception &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    // The config table still holds its single row, so no text from the name ran.
    QCOMPARE(m_admin->scalar(QStringLiteral("select count(*) from kovar.config_kovar")), QStringLiteral("1"));
}

// An error inside an open transaction must not leave it unable to run further statements; the
// second call on the same transaction has to succeed.
void tst_HelperRoutines::proximoSequencial_failureKeepsAnOpenTransactionUsable()
{
    db::Database &database = m_module->Database1();
    database.startTransaction();
    QVERIFY_THROWS_EXCEPTION(std::exception, session::ProximoSequencial(QStringLiteral("kovar_mat.sq_nao_existe")));
    QVERIFY(session::ProximoSequencial(QStringLiteral("kovar_mat.sq_solicitacao_compra_anexos")) > 0);
    // Ends the transaction this test started, so the shared connection goes on without one.
    database.rollback();
}

void tst_HelperRoutines::valorConfig_data()
{
    QTest::addColumn<QString>("column");
    // Column names in upper, lower or mixed case all reach the same column.
    QTest::newRow("mixed case") << "Utiliza_Baixa_Solicit_Compra";
    QTest::newRow("lower case") << "plano_contas_unificado";
    QTest::newRow("upper case") << "DATA_SOLICITACAO_COMPRA";
    QTest::newRow("replication") << "utiliza_replicacao_dados";
}

void tst_HelperRoutines::valorConfig()
{
    QFETCH(QString, column);
    const QVariant value = session::ValorConfig(column);
    // The admin connection reads the same column directly; both values are compared as text.
    QCOMPARE(value.toString(), m_admin->scalar(QStringLiteral("select %1 from kovar.config_kovar").arg(column)));
    QCOMPARE(value.typeId(), QMetaType::LongLong); // an integer column gives an integer
}

void tst_HelperRoutines::valorConfig_unknownColumnIsTheServersError()
{
    try {
        session::ValorConfig(QStringLiteral("coluna_que_nao_existe"));
        QFAIL("no error raised");
    } catch (const db::DbError &e) {
        // A column the table lacks reaches the caller as the server's DbError with PostgreSQL's
        // undefined-column SQLSTATE, not as a SessionError.
        QCOMPARE(e.sqlState(), QStringLiteral("42703"));
    }
}

void tst_HelperRoutines::valorConfig_refusesWhatIsNoColumnName()
{
    // Text that is no bare column name, whether it carries a statement or is table-qualified, is
    // refused with SessionError before anything runs, and the row count stays 1.
    QVERIFY_THROWS_EXCEPTION(session::SessionError,
                             session::ValorConfig(QStringLiteral("1; delete from kovar.config_kovar")));
    QVERIFY_THROWS_EXCEPTION(session::SessionError, session::ValorConfig(QStringLiteral("kovar.config_kovar.id")));
    QCOMPARE(m_admin->scalar(QStringLiteral("select count(*) from kovar.config_kovar")), QStringLiteral("1"));
}

void tst_HelperRoutines::valorConfig_withoutARowIsNull()
{
    // The rows are copied aside, the table is emptied, and the rows are put back before the check.
    // A failing QVERIFY returns at once and would otherwise leave the table empty for later tests.
    m_admin->exec(QStringLiteral("create table public.config_copia as select * from kovar.config_kovar"));
    m_admin->exec(QStringLiteral("delete from kovar.config_kovar"));
    const QVariant value = session::ValorConfig(QStringLiteral("plano_contas_unificado"));
    m_admin->exec(QStringLiteral("insert into kovar.config_kovar select * from public.config_copia"));
    m_admin->exec(QStringLiteral("drop table public.config_copia"));
    QVERIFY(value.isNull());
}

void tst_HelperRoutines::buscaCampo_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("expectedSql"); // empty: Null expected

    const QString company1 = QStringLiteral("select razao_social from kovar_fis.empresa where codigo_empresa = 1");
    // Table and field names in upper case match lower-case catalog names; the key here is an
    // integer.
    QTest::newRow("one line, integer key") << "KOVAR_FIS.EMPRESA" << "RAZAO_SOCIAL" << "CODIGO_EMPRESA" << ""
                                           << QVariant(1) << company1;
    // A float key of 1.0 and a text key "1" find the same integer row as the integer 1.
    QTest::newRow("one line, key as float") << "KOVAR_FIS.EMPRESA" << "Razao_social" << "CODIGO_EMPRESA" << ""
                                            << QVariant(1.0) << company1;
    QTest::newRow("one line, key as text") << "kovar_fis.empresa" << "razao_social" << "codigo_empresa" << ""
                                           << QVariant(QStringLiteral("1")) << company1;
    // An extra condition narrows the row found by the key. When it holds the value comes back;
    // when it excludes the row the result is null.
    QTest::newRow("two lines, condition holds") << "KOVAR_FIS.EMPRESA" << "RAZAO_SOCIAL" << "CODIGO_EMPRESA"
                                                << "CODIGO_EMPRESA = 1" << QVariant(1) << company1;
    QTest::newRow("two lines, condition excludes") << "KOVAR_FIS.EMPRESA" << "RAZAO_SOCIAL" << "CODIGO_EMPRESA"
                                                   << "CODIGO_EMPRESA = 2" << QVariant(1) << QString();
    QTest::newRow("unknown key") << "KOVAR_FIS.EMPRESA" << "RAZAO_SOCIAL" << "CODIGO_EMPRESA" << ""
                                 << QVariant(987654) << QString();
    // A float key with no matching row gives null rather than an error about the value.
    QTest::newRow("large float key on an integer column") << "KOVAR_FIS.EMPRESA" << "RAZAO_SOCIAL" << "CODIGO_EMPRESA"
                                                           << "" << QVariant(100000.0) << QString();
    // Both a null variant and an empty string as key give null.
    QTest::newRow("null key") << "KOVAR_FIS.EMPRESA" << "RAZAO_SOCIAL" << "CODIGO_EMPRESA" << ""
                              << QVariant() << QString();
    QTest::newRow("empty key") << "KOVAR_FIS.EMPRESA" << "RAZAO_SOCIAL" << "CODIGO_EMPRESA" << ""
                               << QVariant(QString()) << QString();
    QTest::newRow("warehouse of the lot's company")
        << "KOVAR_MAT.ALMOXARIFADO" << "NOME" << "CODIGO_ALMOXARIFADO" << "CODIGO_EMPRESA = 1"
        << QVariant(m_admin->scalar(QStringLiteral("select min(codigo_almoxarifado) from kovar_mat.almoxarifado where codigo_empresa = 1")))
        << QStringLiteral("select nome from kovar_mat.almoxarifado where codigo_almoxarifado = "
                          "(select min(codigo_almoxarifado) from kovar_mat.almoxarifado where codigo_empresa = 1)");
}

void tst_HelperRoutines::buscaCampo()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, keyField);
    QFETCH(QString, condition);
    QFETCH(QVariant, key);
    QFETCH(QString, expectedSql);
    const QVariant value = session::BuscaCampo(table, field, keyField, condition, key);
    if (expectedSql.isEmpty()) {
        QVERIFY(value.isNull());
        return;
    }
    QVERIFY(!value.isNull());
    // Compared as text, because the expected value comes from the admin connection's scalar.
    QCOMPARE(value.toString(), m_admin->scalar(expectedSql));
}

void tst_HelperRoutines::buscaCampo_refusesNamesThatAreNoIdentifiers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keyField");
    // Each row makes one of the three names malformed: a table with an alias and a statement, a
    // list of fields, an expression as key field, or a quoted name.
    QTest::newRow("table with an alias and a statement")
        << "kovar_fis.empresa e; delete from kovar.config_kovar; --" << "razao_social" << "codigo_empresa";
    QTest::newRow("two fields") << "kovar_fis.empresa" << "razao_social, logotipo" << "codigo_empresa";
    QTest::newRow("key field with an operator") << "kovar_fis.empresa" << "razao_social" << "codigo_empresa = 1 or 1";
    QTest::newRow("quoted") << "kovar_fis.empresa" << "\"razao_social\"" << "codigo_empresa";
}

void tst_HelperRoutines::buscaCampo_refusesNamesThatAreNoIdentifiers()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, keyField);
    // Key 1 with no condition, so only the name check can cause the refusal.
    QVERIFY_THROWS_EXCEPTION(session::SessionError, session::BuscaCampo(table, field, keyField, QString(), 1));
    QCOMPARE(m_admin->scalar(QStringLiteral("select count(*) from kovar.config_kovar")), QStringLiteral("1"));
}

void tst_HelperRoutines::razaoSocialEmpresa_allCompaniesWithoutTheDatabase_data()
{
    QTest::addColumn<double>("code");
    // Every code of zero or below, fractional ones included, stands for all companies.
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -1.0;
    QTest::newRow("negative fraction") << -0.5;
}

void tst_HelperRoutines::razaoSocialEmpresa_allCompaniesWithoutTheDatabase()
{
    QFETCH(double, code);
    // Without a connection any query would fail: the answer must come without one.
    db::Database &database = m_module->Database1();
    // Detaching removes the connection, so the helper can only pass if it answers without a query.
    // The handle is adopted again before the comparison so that a failing check still leaves the
    // module connected.
    database.detachHandle();
    const QString name = session::RazaoSocialEmpresa(code);
    database.adoptHandle(m_host->get());
    QCOMPARE(name, QStringLiteral("<Todas>"));
}

void tst_HelperRoutines::razaoSocialEmpresa()
{
    const QString stored = m_admin->scalar(QStringLiteral("select razao_social from kovar_fis.empresa where codigo_empresa = 1"));
    QVERIFY(!stored.isEmpty());
    // The helper gives the stored company name in upper case; an unknown code gives an empty
    // string rather than an error.
    QCOMPARE(session::RazaoSocialEmpresa(1), stored.toUpper());
    QCOMPARE(session::RazaoSocialEmpresa(987654), QString());
}

void tst_HelperRoutines::logotipoEmpresa_data()
{
    QTest::addColumn<QString>("logo");    // SQL value of the logo column
    QTest::addColumn<int>("company");     // the session's company
    QTest::addColumn<QSize>("expected");  // invalid: none

    // A 20×10 image encoded as PNG in memory, written as a PostgreSQL bytea hex literal so it can
    // be put straight into an UPDATE.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QString pngLiteral = QStringLiteral("'\\x%1'::bytea").arg(QString::fromLatin1(png.toHex()));

    QTest::newRow("a picture") << pngLiteral << 1 << QSize(20, 10);
    QTest::newRow("no picture") << "null" << 1 << QSize();
    // Bytes that do not decode as an image give a null QImage, just as a null column does.
    QTest::newRow("bytes that are no picture") << "'\\x00010203'::bytea" << 1 << QSize();
    // The logo is stored, but the session points at a company that has no row, so nothing comes
    // back.
    QTest::newRow("company that does not exist") << pngLiteral << 987654 << QSize();
}

void tst_HelperRoutines::logotipoEmpresa()
{
    QFETCH(QString, logo);
    QFETCH(int, company);
    QFETCH(QSize, expected);
    // The logo text goes into the SQL unquoted, so "null" and the bytea literals are read as SQL
    // values; only company 1 is written.
    m_admin->exec(QStringLiteral("update kovar_fis.empresa set logotipo = %1 where codigo_empresa = 1").arg(logo));
    // Written as the setting itself: the server lets a session choose only a company of its login,
    // and a company that does not exist is none.
    m_host->exec(QStringLiteral("select set_config('kovar.empresa', '%1', false)").arg(company));
    const QImage image = session::LogotipoEmpresa();
    // Company 1 is put back before any check, so an early return on failure cannot leave the
    // session on another company.
    m_host->exec(QStringLiteral("select kovar.pkg_kovar_set_empresa(1)"));
    if (!expected.isValid()) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), expected);
}

void tst_HelperRoutines::materialBloqueado_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<bool>("blocked");

    // Any one group's family and group codes, joined by a comma, so each %1 below fills two
    // columns of its VALUES tuple.
    const QString group = m_admin->scalar(QStringLiteral("select codigo_familia || ',' || codigo_grupo from kovar_mat.grupo limit 1"));
    m_admin->exec(QStringLiteral(
        "insert into kovar_mat.material (codigo_material, nome, codigo_familia, codigo_grupo, situacao) values "
        "(990001, 'TESTE BLOQUEADO E LIBERADO', %1, 'A'), (990002, 'TESTE LIBERADO E BLOQUEADO', %1, 'A'), "
        "(990003, 'TESTE SITUACAO B', %1, 'B'), (990004, 'TESTE SITUACAO A', %1, 'A'), "
        "(990005, 'TESTE HISTORICO D SITUACAO B', %1, 'B')").arg(group));
    // Material 990002's history has the highest key (990004) on a blocking entry with the earlier
    // date. Its expected result shows that the entry with the highest key decides, not the one
    // with the latest date.
    m_admin->exec(QStringLiteral(
        "insert into kovar_mat.historico_bloqueio_material (id_historico_bloqueio_material, codigo_material, tipo, data) values "
        "(990001, 990001, 'B', '2024-01-01'), (990002, 990001, 'D', '2023-01-01'), "
        "(990003, 990002, 'D', '2024-01-01'), (990004, 990002, 'B', '2023-01-01'), "
        "(990005, 990005, 'D', '2024-01-01')"));

    // An entry of type B blocks and one of type D releases. Without history, situation B blocks
    // and A does not. History overrides the situation, and a material with no row is not blocked.
    QTest::newRow("latest entry releases, an older one blocked") << 990001 << false;
    QTest::newRow("latest entry blocks (highest key, not latest date)") << 990002 << true;
    QTest::newRow("no history, situation B") << 990003 << true;
    QTest::newRow("no history, situation A") << 990004 << false;
    QTest::newRow("history wins over the situation") << 990005 << false;
    QTest::newRow("material that does not exist") << 990099 << false;
}

void tst_HelperRoutines::materialBloqueado()
{
    QFETCH(int, material);
    QFETCH(bool, blocked);
    QCOMPARE(session::MaterialBloqueado(material), blocked);
}

void tst_HelperRoutines::dataSetAlterado_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("changed");
    QTest::newRow("browse") << "browse" << false;
    QTest::newRow("edit without a change") << "edit" << false;
    QTest::newRow("edit with a changed field") << "edit-change" << true;
    QTest::newRow("edit changed and changed back") << "edit-change-back" << false;
    QTest::newRow("edit, null to empty text") << "edit-null-to-empty" << false;
    QTest::newRow("insert with every field null") << "insert" << false;
    QTest::newRow("insert with a value") << "insert-value" << true;
    QTest::newRow("large object modified") << "edit-blob" << true;
    QTest::newRow("closed") << "closed" << false;
}

void tst_HelperRoutines::dataSetAlterado()
{
    QFETCH(QString, action);
    QFETCH(bool, changed);
    // The query runs through the module's database by alias. It returns one row: an integer, the
    // text 'a', a null text and a null bytea.
    db::Query q(session::TDataModule_Library::databaseAlias());
    q.setSql(QStringLiteral("select 1 as codigo, 'a'::varchar(10) as nome, null::varchar(10) as obs, null::bytea as foto"));
    q.setCachedUpdates(true);
    // The closed case never opens the query, and the helper must still answer false.
    if (action != QLatin1String("closed"))
        q.open();
    // Every action whose name starts with "edit" puts the record into edit mode before changing
    // anything.
    if (action.startsWith(QLatin1String("edit")))
        q.edit();
    if (action == QLatin1String("edit-change") || action == QLatin1String("edit-change-back"))
        q.fieldByName(QStringLiteral("nome"))->setAsString(QStringLiteral("b"));
    if (action == QLatin1String("edit-change-back"))
        q.fieldByName(QStringLiteral("nome"))->setAsString(QStringLiteral("a"));
    if (action == QLatin1String("edit-null-to-empty"))
        q.fieldByName(QStringLiteral("obs"))->setAsString(QString());
    if (action == QLatin1String("edit-blob"))
        q.fieldByName(QStringLiteral("foto"))->setAsBytes(QByteArray("\x01\x02", 2));
    if (action.startsWith(QLatin1String("insert")))
        q.insert();
    if (action == QLatin1String("insert-value"))
        q.fieldByName(QStringLiteral("nome"))->setAsString(QStringLiteral("novo"));
    // True only when a value differs from what was read. Changing 'a' to 'b' and back counts as
    // unchanged, and so do null set to empty text and a freshly inserted record with every field
    // null.
    QCOMPARE(session::DataSetAlterado(&q), changed);
}

void tst_HelperRoutines::dataSetAlterado_withoutARecord()
{
    // A null dataset and an open query with no rows both count as unchanged.
    QVERIFY(!session::DataSetAlterado(nullptr));
    db::Query q(session::TDataModule_Library::databaseAlias());
    q.setSql(QStringLiteral("select 1 as codigo where false"));
    q.open();
    QVERIFY(!session::DataSetAlterado(&q));
}

void tst_HelperRoutines::iif_data()
{
    QTest::addColumn<QVariant>("condition");
    QTest::addColumn<QVariant>("expected");
    // The condition is taken as a boolean: a non-zero number and the text "true" pick the first
    // value, while zero and a null variant pick the second.
    QTest::newRow("true") << QVariant(true) << QVariant(QStringLiteral("ASC"));
    QTest::newRow("false") << QVariant(false) << QVariant(QStringLiteral("DESC"));
    QTest::newRow("non-zero number") << QVariant(2) << QVariant(QStringLiteral("ASC"));
    QTest::newRow("zero") << QVariant(0) << QVariant(QStringLiteral("DESC"));
    QTest::newRow("text true") << QVariant(QStringLiteral("true")) << QVariant(QStringLiteral("ASC"));
    QTest::newRow("null") << QVariant() << QVariant(QStringLiteral("DESC"));
}

void tst_HelperRoutines::iif()
{
    QFETCH(QVariant, condition);
    QFETCH(QVariant, expected);
    QCOMPARE(session::IIf(condition, QStringLiteral("ASC"), QStringLiteral("DESC")), expected);
}

void tst_HelperRoutines::parametrosSessaoBDE_readsInOrderAndDeletes()
{
    // The lines come back ordered by the third argument, not by the order they were added. 1 to 4
    // gives LANGUAGE=3, SERVER NAME, USER NAME, LANGUAGE=2. A repeated name keeps a line of its
    // own, and the name given as "*BDE*SERVER NAME" appears without that prefix.
    m_host->addHandOver(QStringLiteral("USER NAME"), QStringLiteral("joao"), 3);
    m_host->addHandOver(QStringLiteral("LANGUAGE"), QStringLiteral("3"), 1);
    m_host->addHandOver(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("host=x"), 2);
    m_host->addHandOver(QStringLiteral("LANGUAGE"), QStringLiteral("2"), 4);
    // A row under another name, which the helper must neither return nor delete.
    m_host->exec(QStringLiteral("insert into kovar.kovar_session (name, c_value, n_value) values ('OUTRO', 'x', 0)"));

    QCOMPARE(session::ParametrosSessaoBDE(),
             QStringLiteral("LANGUAGE=3\r\nSERVER NAME=host=x\r\nUSER NAME=joao\r\nLANGUAGE=2\r\n"));
    // After reading, no "*BDE*" row is left, and only the unrelated row remains.
    QCOMPARE(m_host->scalar(QStringLiteral("select count(*) from kovar.kovar_session where name like '*BDE*%'")),
             QStringLiteral("0"));
    QCOMPARE(m_host->scalar(QStringLiteral("select string_agg(name, ',') from kovar.kovar_session")), QStringLiteral("OUTRO"));
    // Empties the table, which the next slot relies on to find no rows.
    m_host->exec(QStringLiteral("delete from kovar.kovar_session"));
}

void tst_HelperRoutines::parametrosSessaoBDE_withoutRowsIsEmpty()
{
    QCOMPARE(session::ParametrosSessaoBDE(), QString());
}

void tst_HelperRoutines::isPlainIdentifier_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    // One optional qualifier is allowed, and dollar signs and digits are allowed after the first
    // character. A leading digit, a second dot, a blank, a quote or an empty name is refused.
    QTest::newRow("qualified") << "KOVAR_MAT.SQ_SOLICITACAO_LOTE" << true;
    QTest::newRow("with dollar and digits") << "sq_x$1" << true;
    QTest::newRow("leading digit") << "1abc" << false;
    QTest::newRow("two qualifiers") << "a.b.c" << false;
    QTest::newRow("blank inside") << "kovar_fis.empresa e" << false;
    QTest::newRow("quote") << "a'b" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_HelperRoutines::isPlainIdentifier()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(session::isPlainIdentifier(name), plain);
}

QTEST_MAIN(tst_HelperRoutines)
#include "tst_helperroutines.moc"
