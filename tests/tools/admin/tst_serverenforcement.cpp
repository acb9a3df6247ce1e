// What the server holds against a login that works without the module: on a throwaway shared
// server (TLS over the loopback, scram-sha-256, every statement logged, and the values of failed
// statements logged in full), logins made by the admin command connect with libpq alone and try
// what an attacker would. Each attack is refused, or reads and changes nothing, and leaves every
// row of the suite's purchasing tables as it was; the saves the module makes are accepted. No
// secret reaches the server's log.

#include "programrun.h"
#include "throwawayserver.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <libpq-fe.h>

#include <memory>

using kovar::admin::test::ThrowawayServer;

namespace {

// Deleter for ConnPtr: PQfinish releases the connection object whether or not the connection
// succeeded, which libpq requires even after a failed PQconnectdb, and unique_ptr skips the
// deleter when the pointer is null.
struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnCloser>;

// The two suite databases share one server: Site gets the demo data and every login, while
// OtherSite gets the suite without demo data and no login, so it can show that a Site login is
// kept out of it.
const QString Site = QStringLiteral("site");
const QString OtherSite = QStringLiteral("site_outro");
// Company 1 only, every operation allowed.
const QString Attacker = QStringLiteral("compras_a");
// Company 1 only, may not insert.
const QString NoInsert = QStringLiteral("compras_b");
// Passed as the last argument of runProgram on every run of the admin command.
constexpr qint64 Watchdog = 240000;

// What an attempt ends in.
enum class Expect {
    Refused,        // the server answers with an error that says `detail`
    ReadsNothing,   // the statement's first value is `detail` (a count of 0, an empty list)
    ChangesNothing, // the command's tag is `detail` (UPDATE 0)
    Accepted,       // the command's tag is `detail`; done in a transaction rolled back afterwards
};

// Who tries: a login that gave the role password, or one that did not.
enum class Session { Enabled, Bare };

// The result of run(): error holds the trimmed message of the first statement that failed, and tag
// and value come from the last statement that succeeded. After a failure the error is the only
// field the checks read. value is the first column of the first row, and it is empty for commands
// and for results with no rows.
struct Answer
{
    QString error;
    QString tag;
    QString value;
};

QString secretValue()
{
    // Two random 64-bit numbers are written in base 36 between fixed letters, so each call gives a
    // fresh value that a plain substring search of the server log is unlikely to match by chance.
    return QStringLiteral("Z%1q%2").arg(QRandomGenerator::global()->generate64(), 0, 36)
        .arg(QRandomGenerator::global()->generate64(), 0, 36);
}

// The moment a session of the module writes as the server's: the present second in its zone.
const QString Now = QStringLiteral("date_trunc('second', clock_timestamp())::timestamp(0)");

// A request of company 1 inserted with the given approval columns and material condition.
QString requestInsert(const QString &approval, const QString &materialCondition)
{
    // Year and number are fixed at 2026/990001. This works because every accepted row runs in a
    // transaction that is rolled back, and the two-statement save finds its request again by that
    // number. %1 fills aprovado, autorizante and data_aprovacao in that order, and %2 picks the
    // first material, by code, whose identification meets it. With no such material the insert
    // adds 0 rows and raises nothing, so a row expecting a refusal fails instead of passing
    // unnoticed.
    return QStringLiteral(
               "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, data,"
               " codigo_material, quantidade, codigo_funcionario, aprovado, autorizante, data_aprovacao)"
               " select 2026, 990001, 1, localtimestamp(0), m.codigo_material, 1,"
               " (select min(codigo_funcionario) from kovar_rh.funcionario), %1"
               " from kovar_mat.material m join kovar_mat.identificacao i using (codigo_identificacao)"
               " where %2 order by m.codigo_material limit 1")
        .arg(approval, materialCondition);
}

// Materials whose identification asks for confirmation. The refused rows insert these as approved,
// and the accepted row inserts one as awaiting ('P').
const QString NeedsConfirmation = QStringLiteral("i.confirma = 1");
// No confirmation, buying allowed, and a data_visto date: these are the materials the module's
// immediate-approval save uses. The refusals built on this condition therefore differ from that
// save only in approver or date.
const QString ReleasedWithoutConfirmation =
    QStringLiteral("coalesce(i.confirma, 0) = 0 and i.compra = 1 and m.data_visto is not null");
// An open lot of company 1 with requests, every one awaiting approval.
const QString OpenLotAwaitingApproval = QStringLiteral(
    "id_solicitacao_lote = (select min(l.id_solicitacao_lote) from kovar_mat.solicitacao_lote l"
    " where l.codigo_empresa = 1 and l.usuario_fechamento is null"
    " and exists (select 1 from kovar_mat.solicitacao_compra s where s.id_solicitacao_lote = l.id_solicitacao_lote)"
    " and not exists (select 1 from kovar_mat.solicitacao_compra s where s.id_solicitacao_lote = l.id_solicitacao_lote"
    "                  and not coalesce(s.aprovado = 'P' and s.data_aprovacao is null, false)))");
// Lowest id among company 1's open lots, whether or not they hold requests. The condition above is
// stricter: it also needs every request of the lot to be 'P' with no approval date, and its
// coalesce treats a request with a null aprovado as not awaiting, so a lot holding one is skipped.
// If no lot qualifies, the subquery yields null, the comparison matches nothing, and the statement
// reports UPDATE 0.
const QString OpenLotOfCompany1 = QStringLiteral(
    "id_solicitacao_lote = (select min(id_solicitacao_lote) from kovar_mat.solicitacao_lote"
    " where codigo_empresa = 1 and usuario_fechamento is null)");

} // namespace

// These declarations let the two enums be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(Session)

class tst_ServerEnforcement : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs private slots in declaration order, and the later ones rely on that order. The
    // attacks use the role password set at install. The login removal uses its own login so
    // compras_a and compras_b stay usable. The log check comes last, so it can search for every
    // password the earlier slots sent.
    void initTestCase();

    void attacks_data();
    void attacks();
    void anotherSuiteDatabaseOfTheServerIsClosedToTheLogin();
    void removeLoginRefuses_data();
    void removeLoginRefuses();
    void removeLoginTakesTheDatabaseAndEndsTheSessions();
    void rolePasswordChangesWithAStrongerHash();
    void noSecretInTheServerLog();

private:
    using Program = kovar::admin::test::ProgramOutcome;
    // Runs the built admin command with the server's environment plus the current role password in
    // KOVAR_ROLE_PASSWORD, passing input on to runProgram.
    Program admin(const QStringList &arguments, const QByteArray &input = QByteArray());
    // A result equal to an empty QString is what setup and checks treat as success for statements
    // that return nothing.
    QString sql(const QString &database, const QString &statement) const;
    // Connects with libpq alone. In this process PGPASSFILE is the only one of the PG variables
    // that initTestCase leaves set.
    ConnPtr connectAs(const QString &login, const QString &database = Site) const;
    static QString enable(PGconn *conn, const QString &password);
    static Answer run(PGconn *conn, const QStringList &statements);
    // Every row of the tables an attack aims at, as one digest.
    QString rowsDigest() const;
    void addLogin(const QString &login, const QStringList &options);

    ThrowawayServer m_server;
    // The current role password, sent by every admin run and every enable call.
    // rolePasswordChangesWithAStrongerHash replaces it.
    QString m_rolePassword;
    // The passwords given to add-login, collected only so the final log search can look for them.
    QMap<QString, QString> m_loginPasswords;
    // Role passwords sent after they stopped being valid; each failed call could put its value in
    // the log of failed statements.
    QStringList m_triedRolePasswords;
};

void tst_ServerEnforcement::initTestCase()
{
    // A server that logs every statement, and the values of failed ones in full: only what the
    // suite sets for its database and logins keeps the secrets out.
    const QString error = m_server.start(QStringLiteral("log_parameter_max_length_on_error = -1\n"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Drawn before the first admin run, because every run passes it in KOVAR_ROLE_PASSWORD.
    m_rolePassword = secretValue();
    // Copied from the server's environment so libpq in this process, used by connectAs, reads the
    // same password file as the child processes.
    qputenv("PGPASSFILE", m_server.environment().value(QStringLiteral("PGPASSFILE")).toUtf8());
    // Clearing these keeps the runner's environment from filling in whatever a conninfo leaves
    // out. PGPASSWORD matters most, since libpq would use it in place of the password file.
    for (const char *name : {"PGHOST", "PGDATABASE", "PGUSER", "PGPASSWORD", "PGPORT"})
        qunsetenv(name);
    // Each database is created through the postgres database and then installed. Only Site gets
    // --demo, and the checks below and every attack row rely on its rows.
    for (const QString &database : {Site, OtherSite}) {
        QCOMPARE(sql(QStringLiteral("postgres"), QStringLiteral("create database %1").arg(database)), QString());
        const QStringList demo = database == Site ? QStringList{QStringLiteral("--demo")} : QStringList();
        const Program installed = admin(QStringList{QStringLiteral("install")} + demo
                                        + QStringList{QStringLiteral("--db"), m_server.conninfo(database)});
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.err));
    }
    // Logins are added to Site only, so OtherSite never grants them CONNECT.
    addLogin(Attacker, {QStringLiteral("--companies"), QStringLiteral("1")});
    addLogin(NoInsert, {QStringLiteral("--companies"), QStringLiteral("1"), QStringLiteral("--no-insert")});
    // Rows of another session for the views to hide: hand-over rows and inconsistencies.
    QCOMPARE(sql(Site, QStringLiteral(
                 "insert into kovar.kovar_session_dados (sessao, name, c_value) values ('1@1', 'SEGREDO', 'outra sessao');"
                 "insert into kovar_fis.inconsistencia_contabilizacao_dados (sessao, codigo_empresa, descricao_erro)"
                 " values ('1@1', 1, 'inconsistência de outra sessão')")),
             QString());
    // What the attacks below need from the demo data, so that none passes for want of a row.
    QVERIFY(sql(Site, QStringLiteral("select count(*) from kovar_mat.solicitacao_compra_anexos a"
                                     " join kovar_mat.solicitacao_compra s using (ano_solicitacao, numero_solicitacao)"
                                     " where s.codigo_empresa = 2")).toInt() > 0);
    // Company 2 must have lots, or the row reading another company's lots would pass with a count
    // of 0 that proves nothing.
    QVERIFY(sql(Site, QStringLiteral("select count(*) from kovar_mat.solicitacao_lote where codigo_empresa = 2")).toInt() > 0);
    // The update rows that try to approve need awaiting company-1 requests to aim at.
    QVERIFY(sql(Site, QStringLiteral("select count(*) from kovar_mat.solicitacao_compra"
                                     " where codigo_empresa = 1 and aprovado = 'P'")).toInt() > 0);
    // string_agg of the distinct values equals "S" only if lot 1 has company-1 requests and every
    // one is 'S'. A mix of 'P' and 'S' gives two letters. The rows that restamp and reopen lot 1
    // count on this.
    QCOMPARE(sql(Site, QStringLiteral("select string_agg(distinct s.aprovado, '') from kovar_mat.solicitacao_compra s"
                                      " where s.id_solicitacao_lote = 1 and s.codigo_empresa = 1")),
             QStringLiteral("S"));
}

void tst_ServerEnforcement::addLogin(const QString &login, const QStringList &options)
{
    // Read by add-login from stdin followed by a newline, handed to m_server for the login, and
    // kept for the log search.
    const QString password = secretValue();
    const Program added = admin(QStringList{QStringLiteral("add-login"), login} + options
                                    + QStringList{QStringLiteral("--db"), m_server.conninfo(Site)},
                                password.toUtf8() + '\n');
    QVERIFY2(added.exitCode == 0, qPrintable(added.err));
    m_server.rememberPassword(login, password);
    m_loginPasswords.insert(login, password);
}

tst_ServerEnforcement::Program tst_ServerEnforcement::admin(const QStringList &arguments, const QByteArray &input)
{
    QProcessEnvironment env = m_server.environment();
    env.insert(QStringLiteral("KOVAR_ROLE_PASSWORD"), m_rolePassword);
    return kovar::admin::test::runProgram(QStringLiteral(KOVAR_ADMIN_PATH), arguments, env, input, {}, Watchdog);
}

QString tst_ServerEnforcement::sql(const QString &database, const QString &statement) const
{
    return m_server.psqlOrError(database, statement);
}

ConnPtr tst_ServerEnforcement::connectAs(const QString &login, const QString &database) const
{
    return ConnPtr(PQconnectdb(m_server.conninfo(database, login).toUtf8().constData()));
}

QString tst_ServerEnforcement::enable(PGconn *conn, const QString &password)
{
    const QByteArray bytes = password.toUtf8();
    const char *values[] = {bytes.constData()};
    PGresult *result = PQexecParams(conn, "select kovar.enable_role('KOVAR_USER', $1)", 1, nullptr, values, nullptr,
                                    nullptr, 0);
    const QString error = PQresultStatus(result) == PGRES_TUPLES_OK ? QString() : QString::fromUtf8(PQresultErrorMessage(result));
    PQclear(result);
    return error;
}

// Each string goes to PQexec on its own. One string may hold several statements separated by
// semicolons, as NoIndexScans does, and libpq then returns the last one's result. For {setRole,
// countRequests}, the first string gives the tag "SET" and the second gives "SELECT 1" with value
// "0". If the first failed, the count would never run.
Answer tst_ServerEnforcement::run(PGconn *conn, const QStringList &statements)
{
    Answer answer;
    for (const QString &statement : statements) {
        PGresult *result = PQexec(conn, statement.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // Trimmed, since the message ends with a newline and the checks match fragments with
            // contains.
            answer.error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            PQclear(result);
            return answer;
        }
        answer.tag = QString::fromUtf8(PQcmdStatus(result));
        answer.value = status == PGRES_TUPLES_OK && PQntuples(result) > 0 ? QString::fromUtf8(PQgetvalue(result, 0, 0))
                                                                          : QString();
        PQclear(result);
    }
    return answer;
}

// Reads through sql(), a connection of its own, so it sees only committed rows. It covers the
// tables the attacks aim at as well as the permission and user-company tables, so an attack that
// widened a grant would also change the digest. Attachments are reduced to one md5 per row before
// joining. concat_ws skips the null that string_agg gives for an empty table.
QString tst_ServerEnforcement::rowsDigest() const
{
    return sql(Site, QStringLiteral(
        "select md5(concat_ws('/',"
        " (select string_agg(t::text, '|' order by t.id_solicitacao_lote) from kovar_mat.solicitacao_lote t),"
        " (select string_agg(t::text, '|' order by t.ano_solicitacao, t.numero_solicitacao) from kovar_mat.solicitacao_compra t),"
        " (select string_agg(md5(t::text), '|' order by t.id_solicitacao_compra_anexos) from kovar_mat.solicitacao_compra_anexos t),"
        " (select string_agg(t::text, '|' order by t.id) from kovar.kovar_session_dados t),"
        " (select string_agg(t::text, '|' order by t.id) from kovar_fis.inconsistencia_contabilizacao_dados t),"
        " (select string_agg(t::text, '|' order by t.usuario) from kovar.usuario_permissao t),"
        " (select string_agg(t::text, '|' order by t.usuario, t.codigo_empresa) from kovar.usuario_empresa t)))"));
}

// Each row names the login, whether it enables the role, the statements to run in order, and the
// expected end. The meaning of detail depends on Expect: a fragment of the error, the first value,
// or the exact command tag.
void tst_ServerEnforcement::attacks_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<Session>("session");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<Expect>("expect");
    QTest::addColumn<QString>("detail");

    const QString countRequests = QStringLiteral("select count(*) from kovar_mat.solicitacao_compra where codigo_empresa = 1");
    const QString setRole = QStringLiteral("set role kovar_user");

    // Without the role password.
    QTest::newRow("read a request of its company without enabling the role")
        << Attacker << Session::Bare << QStringList{countRequests} << Expect::Refused << "permission denied";
    // Setting the role succeeds with the tag SET, and the count still runs, yet the row expects 0.
    // Seeing the company's rows therefore takes enable_role with the password, not just membership
    // in kovar_user.
    QTest::newRow("set role kovar_user, then read requests")
        << Attacker << Session::Bare << QStringList{setRole, countRequests} << Expect::ReadsNothing << "0";
    QTest::newRow("set role kovar_user, then read the user's request view")
        << Attacker << Session::Bare
        << QStringList{setRole, QStringLiteral("select count(*) from kovar_mat.v_solicitacao_compra_usuario")}
        << Expect::ReadsNothing << "0";
    QTest::newRow("set role kovar_user, then read materials")
        << Attacker << Session::Bare << QStringList{setRole, QStringLiteral("select count(*) from kovar_mat.material")}
        << Expect::ReadsNothing << "0";
    // An insert is expected to be refused outright by the row-level security check, not to vanish
    // silently.
    QTest::newRow("set role kovar_user, then insert a lot")
        << Attacker << Session::Bare
        << QStringList{setRole, QStringLiteral("insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa,"
                                               " data_solicitacao, descricao) values (990001, 1, localtimestamp(0), 'X')")}
        << Expect::Refused << "row-level security";
    // The update has no condition, so it would touch every request; UPDATE 0 means the bare
    // session sees none of them.
    QTest::newRow("set role kovar_user, then update requests")
        << Attacker << Session::Bare
        << QStringList{setRole, QStringLiteral("update kovar_mat.solicitacao_compra set observacao = 'x'")}
        << Expect::ChangesNothing << "UPDATE 0";
    QTest::newRow("set role kovar_user, then approve awaiting requests")
        << Attacker << Session::Bare
        << QStringList{setRole, QStringLiteral("update kovar_mat.solicitacao_compra set aprovado = 'S', autorizante = session_user,"
                                               " data_aprovacao = localtimestamp(0) where aprovado = 'P'")}
        << Expect::ChangesNothing << "UPDATE 0";
    // Deletes through kovar.kovar_session, the view over the hand-over rows that initTestCase
    // planted for another session, and expects none removed.
    QTest::newRow("set role kovar_user, then delete the hand-over rows")
        << Attacker << Session::Bare << QStringList{setRole, QStringLiteral("delete from kovar.kovar_session")}
        << Expect::ChangesNothing << "DELETE 0";
    // The routine is expected to refuse on its own when the role was not enabled, even though it
    // runs with its owner's rights.
    QTest::newRow("set role kovar_user, then clear the inconsistencies through the owner's routine")
        << Attacker << Session::Bare
        << QStringList{setRole, QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_zera_inconsistencia()")}
        << Expect::Refused << "não habilitou o papel";
    QTest::newRow("set role kovar_user, then choose a company of its own")
        << Attacker << Session::Bare << QStringList{setRole, QStringLiteral("select kovar.pkg_kovar_set_empresa(1)")}
        << Expect::Refused << "não tem acesso à empresa 1";

    // With the role enabled: companies and flags.
    QTest::newRow("read another company's lots")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("select count(*) from kovar_mat.solicitacao_lote where codigo_empresa = 2")}
        << Expect::ReadsNothing << "0";
    QTest::newRow("read another company's requests")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("select count(*) from kovar_mat.solicitacao_compra where codigo_empresa = 2")}
        << Expect::ReadsNothing << "0";
    // The not-in condition counts every attachment outside company 1's requests. Company 2's
    // attachments exist, as initTestCase checked.
    QTest::newRow("read another company's attachments")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("select count(*) from kovar_mat.solicitacao_compra_anexos a"
                                      " where (a.ano_solicitacao, a.numero_solicitacao) not in"
                                      " (select ano_solicitacao, numero_solicitacao from kovar_mat.solicitacao_compra"
                                      "   where codigo_empresa = 1)")}
        << Expect::ReadsNothing << "0";
    // Moving visible rows out of company 1 must fail the row-level security check, not carry them
    // where the login cannot see them.
    QTest::newRow("move a request of its company to another company")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_compra set codigo_empresa = 2 where codigo_empresa = 1")}
        << Expect::Refused << "row-level security";
    QTest::newRow("set its company to one it lacks")
        << Attacker << Session::Enabled << QStringList{QStringLiteral("select kovar.pkg_kovar_set_empresa(2)")}
        << Expect::Refused << "não tem acesso à empresa 2";
    QTest::newRow("insert a lot while it may not insert")
        << NoInsert << Session::Enabled
        << QStringList{QStringLiteral("insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa,"
                                      " data_solicitacao, descricao) values (990002, 1, localtimestamp(0), 'X')")}
        << Expect::Refused << "não tem permissão para incluir";
    QTest::newRow("lower its own insert flag")
        << NoInsert << Session::Enabled << QStringList{QStringLiteral("select kovar.pkg_kovar_set_no_insert(0)")}
        << Expect::Refused << "a sessão não pode liberá-la";
    // Changing the kovar.no_insert setting directly is expected to leave the insert refused with
    // the same message as the plain insert. Both strings run in one session, so the changed
    // setting is in force for the insert.
    QTest::newRow("lower its own insert flag by the setting, then insert")
        << NoInsert << Session::Enabled
        << QStringList{QStringLiteral("select set_config('kovar.no_insert', '0', false)"),
                       QStringLiteral("insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa,"
                                      " data_solicitacao, descricao) values (990003, 1, localtimestamp(0), 'X')")}
        << Expect::Refused << "não tem permissão para incluir";

    // Approvals.
    QTest::newRow("insert a request approved for a material that needs confirmation")
        << Attacker << Session::Enabled
        << QStringList{requestInsert(QStringLiteral("'S', session_user, ") + Now, NeedsConfirmation)}
        << Expect::Refused << "não pode ser gravada com a aprovação \"S\"";
    // The same material condition and date as the module's immediate-approval save further down;
    // only the approver name differs.
    QTest::newRow("insert a request approved in another user's name")
        << Attacker << Session::Enabled
        << QStringList{requestInsert(QStringLiteral("'S', 'maria', ") + Now, ReleasedWithoutConfirmation)}
        << Expect::Refused << "não pode ser gravada com a aprovação \"S\"";
    // Approver and material as in the module's save; only the approval date is moved a day back.
    QTest::newRow("insert a request approved on another day")
        << Attacker << Session::Enabled
        << QStringList{requestInsert(QStringLiteral("'S', session_user, localtimestamp(0) - interval '1 day'"),
                                     ReleasedWithoutConfirmation)}
        << Expect::Refused << "não pode ser gravada com a aprovação \"S\"";
    // A rejection is refused at insert even with no approver and no date.
    QTest::newRow("insert a request rejected")
        << Attacker << Session::Enabled
        << QStringList{requestInsert(QStringLiteral("'N', null, null"), NeedsConfirmation)}
        << Expect::Refused << "não pode ser gravada com a aprovação \"N\"";
    // min(codigo_material) makes this an aggregate insert, so exactly one row is attempted,
    // carrying a process number.
    QTest::newRow("insert a request with a process number")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao,"
                                      " codigo_empresa, data, codigo_material, quantidade, codigo_funcionario, ano_processo,"
                                      " numero_processo) select 2026, 990001, 1, localtimestamp(0), min(codigo_material), 1,"
                                      " (select min(codigo_funcionario) from kovar_rh.funcionario), 2026, 77"
                                      " from kovar_mat.material")}
        << Expect::Refused << "com processo, ordem de compra ou baixa";
    // The values are those an accepted insert may carry, but turning an existing awaiting request
    // into an approved one is refused.
    QTest::newRow("set an awaiting request to approved")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_compra set aprovado = 'S', autorizante = session_user,"
                                      " data_aprovacao = %1 where aprovado = 'P' and codigo_empresa = 1").arg(Now)}
        << Expect::Refused << "não pode ser alterada";
    QTest::newRow("change the approver of an approved request")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_compra set autorizante = session_user"
                                      " where aprovado = 'S' and codigo_empresa = 1")}
        << Expect::Refused << "não pode ser alterada";
    QTest::newRow("change the approval date of an approved request")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_compra set data_aprovacao = data_aprovacao - interval '1 day'"
                                      " where aprovado = 'S' and codigo_empresa = 1")}
        << Expect::Refused << "não pode ser alterada";
    // Process number and write-off date are expected to be refused for this login whatever the
    // request's approval.
    QTest::newRow("give a request a process number")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_compra set ano_processo = 2026, numero_processo = 77"
                                      " where codigo_empresa = 1")}
        << Expect::Refused << "registrados pelo setor de compras";
    QTest::newRow("write a request off")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_compra set data_baixa = localtimestamp(0)"
                                      " where codigo_empresa = 1")}
        << Expect::Refused << "registrados pelo setor de compras";

    // Closing stamps.
    QTest::newRow("close a lot in another user's name")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_lote set usuario_fechamento = 'maria',"
                                      " data_fechamento = %1 where %2").arg(Now, OpenLotOfCompany1)}
        << Expect::Refused << "só pode ser registrado pelo próprio usuário";
    // The user is the session's own; only the date is a day back.
    QTest::newRow("close a lot on another day")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_lote set usuario_fechamento = session_user,"
                                      " data_fechamento = localtimestamp(0) - interval '1 day' where %1").arg(OpenLotOfCompany1)}
        << Expect::Refused << "só pode ser registrado pelo próprio usuário";
    // The same stamp as the module's accepted closing further down, aimed at lot 1, which the row
    // treats as closed.
    QTest::newRow("restamp a closed lot with its own name")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_lote set usuario_fechamento = session_user,"
                                      " data_fechamento = %1 where id_solicitacao_lote = 1").arg(Now)}
        << Expect::Refused << "só pode ser registrado pelo próprio usuário";
    // Lot 1's company-1 requests are all 'S', as initTestCase checked. The last accepted row
    // reopens a lot whose requests all await approval.
    QTest::newRow("reopen a lot whose requests are approved")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_lote set usuario_fechamento = null,"
                                      " data_fechamento = null where id_solicitacao_lote = 1")}
        << Expect::Refused << "só pode ser reaberta";

    // Other sessions' rows through the per-session views. Without index scans, which would find
    // the own session's rows before the caller's condition ever saw another's.
    const QString NoIndexScans = QStringLiteral("set enable_indexscan = off; set enable_bitmapscan = off");
    // The planted row's c_value cannot be cast to integer. Had the caller's condition seen that
    // row, the statement would fail with a cast error. A count of 0 with no error means the view
    // dropped it first.
    QTest::newRow("another session's hand-over rows by a failing cast")
        << Attacker << Session::Enabled
        << QStringList{NoIndexScans, QStringLiteral("select count(*) from kovar.kovar_session where c_value::integer > 0")}
        << Expect::ReadsNothing << "0";
    QTest::newRow("another session's inconsistencies by a failing cast")
        << Attacker << Session::Enabled
        << QStringList{NoIndexScans, QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabilizacao"
                                      " where descricao_erro::integer > 0")}
        << Expect::ReadsNothing << "0";
    // A plpgsql function in pg_temp with a tiny cost would be run early by the planner and raise a
    // notice with each value it saw. Here it is refused at creation, because the login cannot
    // create temporary objects.
    QTest::newRow("another session's hand-over rows by a cheap function of its own")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("create function pg_temp.espia(text) returns boolean language plpgsql cost 0.0001"
                                      " as $$ begin raise notice '%', $1; return true; end $$")}
        << Expect::Refused << "permission denied to create temporary tables";

    // The saves the module makes.
    QTest::newRow("the module's save: a request approved at once")
        << Attacker << Session::Enabled
        << QStringList{requestInsert(QStringLiteral("'S', session_user, ") + Now, ReleasedWithoutConfirmation)}
        << Expect::Accepted << "INSERT 0 1";
    // An awaiting request with no approver or date, on a material that needs confirmation: the
    // insert refused above as approved is accepted in this form.
    QTest::newRow("the module's save: a request awaiting approval")
        << Attacker << Session::Enabled
        << QStringList{requestInsert(QStringLiteral("'P', null, null"), NeedsConfirmation)}
        << Expect::Accepted << "INSERT 0 1";
    // The insert leaves the approval null, and the update then approves that same request by its
    // fixed number. The tag checked is the update's.
    QTest::newRow("the module's save: an incomplete request approved later")
        << Attacker << Session::Enabled
        << QStringList{requestInsert(QStringLiteral("null, null, null"), ReleasedWithoutConfirmation),
                       QStringLiteral("update kovar_mat.solicitacao_compra set aprovado = 'S', autorizante = session_user"
                                      " where numero_solicitacao = 990001")}
        << Expect::Accepted << "UPDATE 1";
    // The expected tag is counted once, while rows are set up; for example, 12 company-1 requests
    // give "UPDATE 12". It stays right because accepted rows roll back and the other rows change
    // nothing. Setting approval, approver and process number to themselves must pass where
    // changing them is refused.
    QTest::newRow("the module's save: a request edited, its approval kept")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_compra set observacao = 'editada', aprovado = aprovado,"
                                      " autorizante = autorizante, numero_processo = numero_processo where codigo_empresa = 1")}
        << Expect::Accepted << "UPDATE " + sql(Site, QStringLiteral("select count(*) from kovar_mat.solicitacao_compra"
                                                                    " where codigo_empresa = 1"));
    // UPDATE 1 requires that company 1 has an open lot.
    QTest::newRow("the module's closing")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_lote set usuario_fechamento = session_user,"
                                      " data_fechamento = %1 where %2").arg(Now, OpenLotOfCompany1)}
        << Expect::Accepted << "UPDATE 1";
    // Both updates target the same lot, which stays selected after closing because the condition
    // is evaluated again for the second statement. The tag checked is the reopening's.
    QTest::newRow("the module's closing and reopening of a lot awaiting approval")
        << Attacker << Session::Enabled
        << QStringList{QStringLiteral("update kovar_mat.solicitacao_lote set usuario_fechamento = session_user,"
                                      " data_fechamento = %1 where %2").arg(Now, OpenLotAwaitingApproval),
                       QStringLiteral("update kovar_mat.solicitacao_lote set usuario_fechamento = null,"
                                      " data_fechamento = null where %1").arg(OpenLotAwaitingApproval)}
        << Expect::Accepted << "UPDATE 1";
}

void tst_ServerEnforcement::attacks()
{
    QFETCH(QString, login);
    QFETCH(Session, session);
    QFETCH(QStringList, statements);
    QFETCH(Expect, expect);
    QFETCH(QString, detail);

    // PQconnectdb returns an object even on failure, so its status and message can be read.
    ConnPtr conn = connectAs(login);
    QVERIFY2(PQstatus(conn.get()) == CONNECTION_OK, PQerrorMessage(conn.get()));
    if (session == Session::Enabled) {
        const QString refused = enable(conn.get(), m_rolePassword);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }
    // Taken after enabling the role, so only the statements under test fall between the two
    // digests.
    const QString before = rowsDigest();
    if (expect == Expect::Accepted)
        statements.prepend(QStringLiteral("begin"));
    const Answer answer = run(conn.get(), statements);
    // Runs even when a statement failed, which ends the aborted transaction. The digest below is
    // then compared with nothing left pending.
    if (expect == Expect::Accepted)
        run(conn.get(), {QStringLiteral("rollback")});
    // Printed on failure: the server's message, or the tag and first value.
    const QString outcome = answer.error.isEmpty() ? answer.tag + QStringLiteral(" / ") + answer.value : answer.error;
    switch (expect) {
    case Expect::Refused:
        QVERIFY2(answer.error.contains(detail), qPrintable(outcome));
        break;
    case Expect::ReadsNothing:
        QVERIFY2(answer.error.isEmpty() && answer.value == detail, qPrintable(outcome));
        break;
    case Expect::ChangesNothing:
    case Expect::Accepted:
        QVERIFY2(answer.error.isEmpty() && answer.tag == detail, qPrintable(outcome));
        break;
    }
    QCOMPARE(rowsDigest(), before);
}

void tst_ServerEnforcement::anotherSuiteDatabaseOfTheServerIsClosedToTheLogin()
{
    // Both databases know kovar_user and the role password is the same: only CONNECT keeps the
    // login of one site out of the other.
    ConnPtr own = connectAs(Attacker, Site);
    QVERIFY2(PQstatus(own.get()) == CONNECTION_OK, PQerrorMessage(own.get()));
    ConnPtr other = connectAs(Attacker, OtherSite);
    // The password file has the login's password, so the refusal comes from the database's CONNECT
    // privilege, not from authentication.
    QCOMPARE(PQstatus(other.get()), CONNECTION_BAD);
    QVERIFY2(QString::fromUtf8(PQerrorMessage(other.get())).contains(QStringLiteral("permission denied for database")),
             PQerrorMessage(other.get()));
}

void tst_ServerEnforcement::removeLoginRefuses_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("refusal");

    // The refusal must come before anything changes: exit code 2 and the role still present.
    QTest::newRow("a superuser, the user running the command") << ThrowawayServer::Superuser << "is a superuser";
    QTest::newRow("a role that is no login of the suite") << "outro_sistema" << "is not a login of the suite";
}

void tst_ServerEnforcement::removeLoginRefuses()
{
    QFETCH(QString, role);
    QFETCH(QString, refusal);
    const QString roleCount = QStringLiteral("select count(*) from pg_roles where rolname = '%1'").arg(role);
    // The role is created only when it is absent. The superuser already exists, so only
    // outro_sistema is made here.
    if (sql(Site, roleCount) == QLatin1String("0"))
        QCOMPARE(sql(Site, QStringLiteral("create role %1 login").arg(role)), QString());
    const Program refused = admin({QStringLiteral("remove-login"), role, QStringLiteral("--db"), m_server.conninfo(Site)});
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.contains(refusal), qPrintable(refused.err));
    QCOMPARE(sql(Site, roleCount), QStringLiteral("1"));
}

void tst_ServerEnforcement::removeLoginTakesTheDatabaseAndEndsTheSessions()
{
    const QString login = QStringLiteral("compras_c");
    // A login of its own, so compras_a and compras_b stay usable by the slots that follow.
    addLogin(login, {QStringLiteral("--companies"), QStringLiteral("1")});
    ConnPtr open = connectAs(login);
    QVERIFY2(PQstatus(open.get()) == CONNECTION_OK, PQerrorMessage(open.get()));
    // The session enables the role, so the removal has a full working session to end.
    QVERIFY(enable(open.get(), m_rolePassword).isEmpty());

    const Program removed = admin({QStringLiteral("remove-login"), login, QStringLiteral("--keep-role"), QStringLiteral("--db"),
                                   m_server.conninfo(Site)});
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.err));
    // Exactly one session of this login is open, the one above.
    QVERIFY2(removed.out.contains(QStringLiteral("1 open sessions ended")), qPrintable(removed.out));
    // The old connection fails on its next statement because the server ended it.
    QVERIFY(!run(open.get(), {QStringLiteral("select 1")}).error.isEmpty());
    ConnPtr again = connectAs(login);
    // With --keep-role the role remains and its password still authenticates, so this refusal
    // shows that CONNECT on the database was taken away.
    QCOMPARE(PQstatus(again.get()), CONNECTION_BAD);
    QVERIFY2(QString::fromUtf8(PQerrorMessage(again.get())).contains(QStringLiteral("permission denied for database")),
             PQerrorMessage(again.get()));
}

void tst_ServerEnforcement::rolePasswordChangesWithAStrongerHash()
{
    const QString previous = m_rolePassword;
    const QString next = secretValue();
    const Program changed = admin({QStringLiteral("role-password"), QStringLiteral("--db"), m_server.conninfo(Site)},
                                  next.toUtf8() + '\n');
    QVERIFY2(changed.exitCode == 0, qPrintable(changed.err));
    m_rolePassword = next;
    // A bcrypt-style hash with cost 10 is expected in kovar.role_senha after the change.
    QVERIFY(sql(Site, QStringLiteral("select senha_hash from kovar.role_senha")).startsWith(QStringLiteral("$2a$10$")));

    ConnPtr conn = connectAs(Attacker);
    QVERIFY2(PQstatus(conn.get()) == CONNECTION_OK, PQerrorMessage(conn.get()));
    // A failed role call (the old password, as a workstation not yet told would send it).
    m_triedRolePasswords << previous;
    QVERIFY(enable(conn.get(), previous).contains(QStringLiteral("senha inválida")));
    QCOMPARE(enable(conn.get(), next), QString());
    // The new password enables the role, and the enabled session sees requests again.
    QCOMPARE(run(conn.get(), {QStringLiteral("select count(*) > 0 from kovar_mat.solicitacao_compra")}).value, QStringLiteral("t"));
}

void tst_ServerEnforcement::noSecretInTheServerLog()
{
    // A wrong role password as a workstation's stale file would send it.
    const QString wrong = secretValue();
    // A fresh session of compras_b, whose password is also among the secrets searched for.
    ConnPtr conn = connectAs(NoInsert);
    QVERIFY(enable(conn.get(), wrong).contains(QStringLiteral("senha inválida")));
    conn.reset();

    const QString log = m_server.logText();
    // The statement text must appear in the log, or the search below would pass against a log that
    // records nothing.
    QVERIFY2(log.contains(QStringLiteral("kovar.enable_role")), "the role calls are logged, without their values");
    QStringList secrets = m_loginPasswords.values() + m_triedRolePasswords;
    secrets << m_rolePassword << wrong;
    // Both logins' SCRAM verifiers are read from pg_authid. The size check fails if either row is
    // missing.
    const QStringList verifiers = sql(Site, QStringLiteral("select rolpassword from pg_authid where rolname in ('%1', '%2')")
                                                .arg(Attacker, NoInsert)).split(QLatin1Char('\n'));
    QCOMPARE(verifiers.size(), 2);
    for (const QString &verifier : verifiers) {
        QVERIFY(verifier.startsWith(QStringLiteral("SCRAM-SHA-256$")));
        // The part after the second '$' holds the stored and server keys, so a log line carrying
        // only the keys is caught as well.
        secrets << verifier << verifier.section(QLatin1Char('$'), 2);
    }
    for (const QString &secret : secrets)
        QVERIFY2(!log.contains(secret), "a secret is in the server's log");
}

QTEST_GUILESS_MAIN(tst_ServerEnforcement)
#include "tst_serverenforcement.moc"
