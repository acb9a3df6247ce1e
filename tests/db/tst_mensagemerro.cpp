// Error translation of the suite database: each common failure is provoked on the server and its
// raw message translated; constraints refuse the records that would be corrupt.

#include "dbsession.h"

#include <QTest>

using kovar::test::DbSession;

// Each slot opens its own login of joao; initTestCase leaves lot and request 990001, which the
// failing statements aim at.
class tst_MensagemErro : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void translatesServerFailures_data();
    void translatesServerFailures();
    void translatesLostConnection_data();
    void translatesLostConnection();
    void otherMessagesComeBackUnchanged_data();
    void otherMessagesComeBackUnchanged();
    void technicalPartsStayOutOfTheShownText_data();
    void technicalPartsStayOutOfTheShownText();
    void constraintsRejectCorruptRecords_data();
    void constraintsRejectCorruptRecords();
};

namespace {

// The translator takes the raw message as its one text parameter; a null QString reaches it as SQL
// NULL.
const QString kTranslate = QStringLiteral("select kovar.pkg_erro_mensagem_erro($1)");

// A lot and a request of their own, far from the demo numbers.
const QString kLot = QStringLiteral(
    "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao, tipo)"
    " values (990001, 1, date_trunc('day', localtimestamp), 'LOTE DO TESTE', 1)");
// Inserted once by initTestCase; running it again is the unique-violation row below. It takes the
// lowest material code present, so it needs no fixed material.
const QString kRequest = QStringLiteral(
    "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, id_solicitacao_lote, codigo_empresa,"
    " data, codigo_material, quantidade, tipo, origem, codigo_funcionario, aprovado)"
    " values (2024, 990001, 990001, 1, localtimestamp, (select min(codigo_material) from kovar_mat.material), 1, 1, 'L', 1, 'P')");

} // namespace

void tst_MensagemErro::initTestCase()
{
    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    // The lot goes first because the request's id_solicitacao_lote refers to it.
    joao.exec(kLot);
    joao.exec(kRequest);
}

void tst_MensagemErro::translatesServerFailures_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<QString>("translation");

    // The requests have row-level security: the server leaves the key's values out of a login's
    // message (they could show a row the login may not see), so the translation names none.
    QTest::newRow("unique violation") << kRequest << "23505"
        << "Registro já cadastrado! Já existe um registro com os mesmos dados. Verifique!";
    // The row expects that no warehouse has code 987654, so the foreign key on codigo_almoxarifado
    // refuses the update.
    QTest::newRow("foreign key: unknown code")
        << "update kovar_mat.solicitacao_compra set codigo_almoxarifado = 987654 where numero_solicitacao = 990001"
        << "23503"
        << "O código informado não está cadastrado. Verifique!";
    // The request from initTestCase still refers to lot 990001, so the delete is refused and the
    // translation names the referring table.
    QTest::newRow("delete of a referenced row")
        << "delete from kovar_mat.solicitacao_lote where id_solicitacao_lote = 990001" << "23503"
        << "Este registro não pode ser excluído nem ter sua chave alterada, pois está sendo utilizado em SOLICITACAO_COMPRA.";
    QTest::newRow("not-null violation")
        << "update kovar_mat.solicitacao_compra set codigo_funcionario = null where numero_solicitacao = 990001" << "23502"
        << "Campo de preenchimento obrigatório não informado: CODIGO_FUNCIONARIO.";
    QTest::newRow("check violation")
        << "update kovar_mat.solicitacao_compra set quantidade = 0 where numero_solicitacao = 990001" << "23514"
        << "Valor inválido: o registro não atende à regra SOLICITACAO_COMPRA_QUANTIDADE_CHECK do banco de dados. Verifique os dados informados!";
    // The where clause matches no row, so the refusal comes from the table privilege, which is
    // checked before any row is read.
    QTest::newRow("permission denied") << "delete from kovar_mat.material where codigo_material = -1" << "42501"
        << "Usuário sem permissão para realizar esta operação em MATERIAL. Procure o administrador do sistema.";
    // 101 characters, one over the limit that the expected translation quotes.
    QTest::newRow("value too long")
        << "update kovar_mat.solicitacao_lote set descricao = repeat('X', 101) where id_solicitacao_lote = 990001" << "22001"
        << "O valor informado é maior do que o campo permite (máximo de 100 caracteres). Verifique!";
}

void tst_MensagemErro::translatesServerFailures()
{
    QFETCH(QString, statement);
    QFETCH(QString, sqlState);
    QFETCH(QString, translation);

    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    const QString raw = joao.error(statement);
    QVERIFY2(!raw.isEmpty(), "the statement should have failed");
    // lastSqlState() reads what error() just recorded, so error() must run first.
    QCOMPARE(joao.lastSqlState(), sqlState);
    // The whole raw message goes in as $1. Below, only its first line goes in. An untranslated
    // message comes back unchanged and starts with "ERROR", so a result that does not shows that
    // the first line was translated.
    QCOMPARE(joao.value(kTranslate, {raw}).toString(), translation);
    // Only the primary line of the message, as some callers pass it, is enough as well.
    QVERIFY(!joao.value(kTranslate, {raw.section(QLatin1Char('\n'), 0, 0)}).toString().startsWith(QLatin1String("ERROR")));
}

void tst_MensagemErro::translatesLostConnection_data()
{
    QTest::addColumn<QString>("raw");
    // libpq's text runs over several lines here; the whole text must still map to the
    // lost-connection message.
    QTest::newRow("server closed the connection")
        << "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally";
    QTest::newRow("no connection") << "no connection to the server\n";
    QTest::newRow("administrator shut it down") << "FATAL:  terminating connection due to administrator command";
    // No lost-connection phrase appears; only the SQLSTATE 08006 in the text marks it.
    QTest::newRow("by SQLSTATE") << "SQLSTATE 08006: could not talk to the database";
}

void tst_MensagemErro::translatesLostConnection()
{
    QFETCH(QString, raw);
    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    QCOMPARE(joao.value(kTranslate, {raw}).toString(),
             QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."));
}

void tst_MensagemErro::otherMessagesComeBackUnchanged_data()
{
    QTest::addColumn<QString>("raw");
    QTest::newRow("division by zero") << "ERROR:  division by zero";
    QTest::newRow("message of a rule") << "Sequence KOVAR_MAT.SQ_X não existe!";
    // An empty but non-null string is sent as '' and must come back as ''.
    QTest::newRow("empty text") << "";
    // A null QString is sent as SQL NULL and must come back as SQL NULL.
    QTest::newRow("null") << QString();
}

void tst_MensagemErro::otherMessagesComeBackUnchanged()
{
    QFETCH(QString, raw);
    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    const QVariant translated = joao.value(kTranslate, {raw});
    // value() gives an invalid QVariant only for SQL null, so validity follows the input: invalid
    // for the null row, valid for every other row.
    QCOMPARE(translated.isValid(), !raw.isNull());
    // For the null row both sides are null QStrings, which compare equal.
    QCOMPARE(translated.toString(), raw);
}

// The module hands over its whole report of a failure, with the lines "DETAIL: ", "HINT: ",
// "SQLSTATE: " and "STATEMENT: " of the parts it has. The user reads the message (or the
// translation of a common failure); the rest is for "Copiar informações técnicas" only.
void tst_MensagemErro::technicalPartsStayOutOfTheShownText_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    // SQLSTATE 22012 has no translation, so the first line is shown unchanged.
    QTest::newRow("unknown failure of an insert: its message only")
        << "division by zero\nSQLSTATE: 22012\nSTATEMENT: INSERT INTO kovar_mat.solicitacao_compra (quantidade)\n"
           "VALUES (1 / 0)"
        << "division by zero";
    // The message is kept as it is; only its SQLSTATE and STATEMENT lines are dropped.
    QTest::newRow("record changed by another user: the message without the update")
        << "Registro alterado ou excluído por outro usuário (Record changed or deleted by another user)\n"
           "SQLSTATE: KV001\nSTATEMENT: UPDATE kovar_mat.solicitacao_lote SET descricao = :descricao\n"
           "WHERE id_solicitacao_lote = :old_id_solicitacao_lote"
        << "Registro alterado ou excluído por outro usuário (Record changed or deleted by another user)";
    // DETAIL runs over two lines; both lines, and the HINT, must be left out.
    QTest::newRow("rule's refusal: detail and hint stay technical")
        << "Lote fechado não aceita solicitações\nDETAIL: lote 12\nsegunda linha\nHINT: reabra o lote\n"
           "SQLSTATE: P0001\nSTATEMENT: select 1"
        << "Lote fechado não aceita solicitações";
    // The statement quotes the phrases of a permission failure and a unique violation, yet the
    // result is still the untranslated message.
    QTest::newRow("words of the statement never choose a translation")
        << "division by zero\nSQLSTATE: 22012\nSTATEMENT: select 'permission denied for table material',"
           " 'duplicate key value violates unique constraint', 1 / 0"
        << "division by zero";
    // The only SQLSTATE line sits inside the statement's text, so it must not turn the failure
    // into a unique violation.
    QTest::newRow("SQLSTATE in the statement only is not the failure's")
        << "division by zero\nSTATEMENT: select 'SQLSTATE: 23505' where 1 / 0 = 1"
        << "division by zero";
    // The failure's own SQLSTATE 23502 selects the not-null translation, which names the column in
    // capitals.
    QTest::newRow("common failure translated, its statement left out")
        << "null value in column \"codigo_funcionario\" of relation \"solicitacao_compra\" violates not-null constraint\n"
           "DETAIL: Failing row contains (2024, 1).\nSQLSTATE: 23502\nSTATEMENT: UPDATE kovar_mat.solicitacao_compra\n"
           "SET codigo_funcionario = NULL"
        << "Campo de preenchimento obrigatório não informado: CODIGO_FUNCIONARIO.";
}

void tst_MensagemErro::technicalPartsStayOutOfTheShownText()
{
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    QCOMPARE(joao.value(kTranslate, {raw}).toString(), shown);
}

void tst_MensagemErro::constraintsRejectCorruptRecords_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("translation");

    // Each insert leaves out one required column, and the translation names that column in
    // capitals.
    QTest::newRow("lot without company")
        << "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, data_solicitacao, descricao)"
           " values (990002, localtimestamp, 'SEM EMPRESA')"
        << "Campo de preenchimento obrigatório não informado: CODIGO_EMPRESA.";
    // The year is given and numero_solicitacao is left out, so the number is the column named.
    QTest::newRow("request without number")
        << "insert into kovar_mat.solicitacao_compra (ano_solicitacao, codigo_empresa, data, codigo_material, quantidade,"
           " codigo_funcionario) values (2024, 1, localtimestamp, (select min(codigo_material) from kovar_mat.material), 1, 1)"
        << "Campo de preenchimento obrigatório não informado: NUMERO_SOLICITACAO.";
    // The number is given and the year is left out.
    QTest::newRow("request without year")
        << "insert into kovar_mat.solicitacao_compra (numero_solicitacao, codigo_empresa, data, codigo_material, quantidade,"
           " codigo_funcionario) values (990003, 1, localtimestamp, (select min(codigo_material) from kovar_mat.material), 1, 1)"
        << "Campo de preenchimento obrigatório não informado: ANO_SOLICITACAO.";
}

void tst_MensagemErro::constraintsRejectCorruptRecords()
{
    QFETCH(QString, statement);
    QFETCH(QString, translation);

    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    const QString raw = joao.error(statement);
    // Every row must fail as a not-null violation, 23502, and not through another constraint.
    QCOMPARE(joao.lastSqlState(), QStringLiteral("23502"));
    QCOMPARE(joao.value(kTranslate, {raw}).toString(), translation);
}

// Runs the slots without a GUI application; the moc include is needed because Q_OBJECT is declared
// in this source file.
QTEST_GUILESS_MAIN(tst_MensagemErro)
#include "tst_mensagemerro.moc"
