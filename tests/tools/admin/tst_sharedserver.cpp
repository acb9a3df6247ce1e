// The suite on a shared server, as a site's administrator sets it up: a cluster of its own that
// takes only TLS over the loopback with scram-sha-256 and logs every statement. The admin command
// installs (with and without the demo data), adds a login, and a workstation works as that login
// (the host's screen, the bulk import) over sslmode=verify-full; no password shows in the server's
// log, the process list or the hand-over table. The contract check, the upgrade from the first
// version and every refusal run on the same server.

#include "programrun.h"
#include "throwawayserver.h"

#include <tools/admin/contractfiles.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <libpq-fe.h>

#include <memory>

using kovar::admin::ContractFiles;
using kovar::admin::test::ThrowawayServer;

namespace {

// Deleter for ConnPtr, so each libpq connection the test opens is finished when its holder leaves
// scope, including when a QVERIFY or QCOMPARE returns early from a slot.
struct ConnCloser
{
    // PQfinish is also the call that releases a connection whose PQconnectdb failed, so a ConnPtr
    // holding a failed connection is still freed here.
    void operator()(PGconn *c) const { PQfinish(c); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnCloser>;

using Outcome = kovar::admin::test::ProgramOutcome;

// The commit whose db/ folder is the first contract version (the database as it was before the
// first change file), written as plain SQL.
const char *const FirstVersionCommit = "5ebb1afa14c46f9aea657b315b5610ee3dd9a79b";

// The login that add-login creates in site_demo. The refusals row "install as a login that is no
// superuser" connects as this name too, so it relies on addsALoginThatSeesItsCompanies having run
// first.
const QString Login = QStringLiteral("compras1");
// A demo office material of the central warehouse that the demo requester may ask for in company 1.
constexpr int ImportMaterial = 1088;
// Employee code given to add-login. The test then expects kovar_rh.funcionario row 6 to carry the
// login's name, and the import expects 6 as the batch's employee.
constexpr int LoginEmployee = 6;
// Passed to the shared runProgram helper with every program run.
constexpr qint64 Watchdog = 240000; // every program run ends or is killed within this

// Gives a fresh password on each run: two random 64-bit numbers written in base 36, framed by
// fixed letters. Because the value is new every time, a match found later in the log, process list
// or hand-over table can only come from this run.
QString secretValue()
{
    return QStringLiteral("Z%1q%2").arg(QRandomGenerator::global()->generate64(), 0, 36)
        .arg(QRandomGenerator::global()->generate64(), 0, 36);
}

// Gives an empty string when the file cannot be opened. sampleProcessList depends on this, because
// a /proc entry may vanish between listing the folder and reading it.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates any missing parent folders first, so callers can write straight into the changes/ or
// schema/ subfolders of a copied contract tree. A failed QVERIFY here records the failure and
// returns from this helper only.
void writeAll(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Copies the database files into `target` (a folder the test then changes).
void copyFiles(const QString &source, const QString &target)
{
    QProcess copy;
    // Copying "source/." copies the folder's contents, hidden files included, into target rather
    // than nesting a copy of the source folder inside it.
    copy.start(QStringLiteral("cp"), {QStringLiteral("-r"), source + QStringLiteral("/."), target});
    // The copy must finish within 30 seconds and exit with 0, or the calling test records a
    // failure.
    QVERIFY(copy.waitForFinished(30000));
    QCOMPARE(copy.exitCode(), 0);
}

} // namespace

// Qt Test runs these private slots in the order they are declared, and later slots depend on what
// earlier ones leave behind. Examples are site_demo installed with the demo, compras1 created with
// its password remembered, and the process lists and hand-over rows gathered during program runs.
class tst_SharedServer : public QObject
{
    Q_OBJECT

private slots:
    // Starts the cluster, creates the passwords and makes the two databases that the two install
    // slots fill.
    void initTestCase();

    void installsWithoutTheDemo();
    void installsWithTheDemo();
    void addsALoginThatSeesItsCompanies();
    void aWorkstationWorksAsTheLoginOverVerifiedTls();
    void theLoginImportsOverVerifiedTls();
    // Reads only what the earlier slots gathered, so it must stay after every slot that runs a
    // program with the secrets.
    void noSecretInTheLogTheProcessListOrTheHandOver();

    void checkFindsADroppedColumnAndAChangedRoutine();
    void checkFindsALoginMadeTheObviousWayUntilAdopted();
    // Skips itself when the sources are not a git checkout that holds the first version's commit.
    void upgradeFromTheFirstVersionKeepsEveryRow();
    void upgradeAppliesANewChangeFileOnce();

    // Each row names setup steps, the admin arguments, a database, the start of the expected
    // refusal and a statement whose answer must not change.
    void refusals_data();
    void refusals();

private:
    // Runs a program and samples the process list while it runs; whileRunning adds a slot's own
    // observation to each sample.
    Outcome runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                       const QByteArray &input = QByteArray(), const std::function<void()> &whileRunning = {});
    // Takes an explicit environment so that refusals can remove the role password.
    Outcome admin(const QStringList &arguments, const QProcessEnvironment &env, const QByteArray &input = QByteArray());
    // Runs the admin command with adminEnvironment().
    Outcome admin(const QStringList &arguments, const QByteArray &input = QByteArray());
    // The server's environment plus the role password under KOVAR_ROLE_PASSWORD. This is how
    // install receives it, so it never appears on a command line.
    QProcessEnvironment adminEnvironment() const;
    // Adds the offscreen Qt platform so the host program can draw its screen and save a screenshot
    // without a display.
    QProcessEnvironment workstationEnvironment() const;
    // A failing statement answers with its error, so that the comparison fails with it.
    QString sql(const QString &database, const QString &statement) const;
    // A statement with one bound value, which neither a command line nor the log may see.
    QString boundScalar(const QString &database, const char *statement, const QString &value) const;
    // options go after the name in "create database"; the name is put in unquoted.
    void createDatabase(const QString &name, const QString &options = QString());
    // "table rows" lines of every table of the suite's schemas, for comparing before and after.
    void sampleProcessList();
    QStringList secrets() const { return {m_rolePassword, m_loginPassword, m_server.superuserPassword()}; }

    ThrowawayServer m_server;
    // Holds the screenshot, the CSV file and the copied contract folders. QTemporaryDir removes it
    // when the test object is destroyed.
    QTemporaryDir m_scratch;
    // Given to install, stored as a hash, and used by the login to enable kovar_user.
    QString m_rolePassword;
    QString m_loginPassword;
    // One entry per sample: the command line of every process, one per line.
    QStringList m_processLists;
    // One entry per sample of kovar.kovar_session_dados taken while the host runs, as
    // space-separated name=value pairs.
    QStringList m_handOverRows;
    // Newest version of the default contract files, read once in initTestCase. Expected output
    // lines, and the next version m_newest + 1, are built from it.
    int m_newest = 0;
};

void tst_SharedServer::initTestCase()
{
    // start() answers with an empty string on success and with the reason on failure.
    const QString error = m_server.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_rolePassword = secretValue();
    m_loginPassword = secretValue();
    m_newest = ContractFiles::read(ContractFiles::defaultFolder()).newestVersion();
    // This program's own sessions find their passwords where the programs it runs find them.
    qputenv("PGPASSFILE", m_server.environment().value(QStringLiteral("PGPASSFILE")).toUtf8());
    // Clearing libpq's connection variables in this process means this test's own connections are
    // decided only by their conninfo strings and the pass file. PGPASSWORD in particular cannot
    // supply a password behind the pass file's back.
    for (const char *name : {"PGHOST", "PGDATABASE", "PGUSER", "PGPASSWORD", "PGPORT"})
        qunsetenv(name);
    // Both databases are created here so that the two install slots find them empty.
    createDatabase(QStringLiteral("site"));
    createDatabase(QStringLiteral("site_demo"));
}

QProcessEnvironment tst_SharedServer::adminEnvironment() const
{
    QProcessEnvironment env = m_server.environment();
    env.insert(QStringLiteral("KOVAR_ROLE_PASSWORD"), m_rolePassword);
    return env;
}

QProcessEnvironment tst_SharedServer::workstationEnvironment() const
{
    QProcessEnvironment env = adminEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QString tst_SharedServer::sql(const QString &database, const QString &statement) const
{
    return m_server.psqlOrError(database, statement);
}

// Opens a fresh connection as the server's default user for each call. It answers with the first
// column of the first row, or with the server's error text. A query that returns no rows answers
// with an empty string.
QString tst_SharedServer::boundScalar(const QString &database, const char *statement, const QString &value) const
{
    ConnPtr conn(PQconnectdb(m_server.conninfo(database).toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        return QStringLiteral("cannot connect: ") + QString::fromUtf8(PQerrorMessage(conn.get()));
    // Runs before the bound statement: the server logs every statement, and a value of 0 keeps the
    // bound parameter's text out of that log entry. The result of this setting is not checked.
    PQclear(PQexec(conn.get(), "set log_parameter_max_length = 0"));
    const QByteArray bytes = value.toUtf8();
    const char *values[] = {bytes.constData()};
    // Null types let the server infer the parameter's type; null lengths and formats together with
    // result format 0 mean text both ways. For example, verifica_senha_role answers "t" or "f".
    PGresult *result = PQexecParams(conn.get(), statement, 1, nullptr, values, nullptr, nullptr, 0);
    const QString answer = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0
        ? QString::fromUtf8(PQgetvalue(result, 0, 0))
        : QString::fromUtf8(PQresultErrorMessage(result));
    PQclear(result);
    return answer;
}

void tst_SharedServer::createDatabase(const QString &name, const QString &options)
{
    // Example: createDatabase("r_ascii", "encoding 'SQL_ASCII' template template0 locale 'C'")
    // sends "create database r_ascii encoding 'SQL_ASCII' template template0 locale 'C'".
    const QString said = sql(QStringLiteral("postgres"), QStringLiteral("create database %1 %2").arg(name, options));
    // sql answers with the error text when the statement fails, so an empty answer counts as
    // success.
    QVERIFY2(said.isEmpty(), qPrintable(said));
}

// Linux only: it reads /proc/<pid>/cmdline for every numeric entry, turns the NUL bytes between
// arguments into spaces, and drops processes whose command line is empty.
void tst_SharedServer::sampleProcessList()
{
    QStringList lines;
    // The "[0-9]*" pattern keeps only process-id folders and leaves out entries such as
    // /proc/self.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        QString line = readAll(QStringLiteral("/proc/%1/cmdline").arg(pid));
        line.replace(QChar(0), QLatin1Char(' '));
        if (!line.isEmpty())
            lines << line;
    }
    m_processLists << lines.join(QLatin1Char('\n'));
}

Outcome tst_SharedServer::runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                                     const QByteArray &input, const std::function<void()> &whileRunning)
{
    // The process list is sampled all the while, so that no secret on a command line goes unseen.
    return kovar::admin::test::runProgram(program, arguments, env, input, [&] {
        // Sampled on each callback from the helper, so a program that briefly runs another program
        // with a password argument is caught as well.
        sampleProcessList();
        // Used by aWorkstationWorksAsTheLoginOverVerifiedTls to poll the TLS state and the
        // hand-over table during the same callback.
        if (whileRunning)
            whileRunning();
    }, Watchdog);
}

Outcome tst_SharedServer::admin(const QStringList &arguments, const QProcessEnvironment &env, const QByteArray &input)
{
    // KOVAR_ADMIN_PATH comes from the build as the path of the admin program.
    return runProgram(QStringLiteral(KOVAR_ADMIN_PATH), arguments, env, input);
}

Outcome tst_SharedServer::admin(const QStringList &arguments, const QByteArray &input)
{
    return admin(arguments, adminEnvironment(), input);
}

// ---------------------------------------------------------------------------------------------

void tst_SharedServer::installsWithoutTheDemo()
{
    // Installs the current default contract files into site with no --demo.
    const Outcome done = admin({QStringLiteral("install"), QStringLiteral("--db"), m_server.conninfo(QStringLiteral("site"))});
    QVERIFY2(done.exitCode == 0, qPrintable(done.err));
    // Example: when the newest version is 5, the expected line is "installed contract version 5
    // into site".
    QCOMPARE(done.out.trimmed(), QStringLiteral("installed contract version %1 into site").arg(m_newest));

    const QString site = QStringLiteral("site");
    QCOMPARE(sql(site, QStringLiteral("select max(versao) from kovar.versao_contrato")), QString::number(m_newest));
    // No demo data and no demo login.
    QCOMPARE(sql(site, QStringLiteral("select count(*) from kovar_fis.empresa")), QStringLiteral("0"));
    // These five names are the demo logins that installsWithTheDemo expects to find in site_demo.
    QCOMPARE(sql(site, QStringLiteral("select count(*) from pg_roles where rolname in ('joao', 'maria', 'ana', 'carlos', 'pedro')")),
             QStringLiteral("0"));
    // The role password is kept as a hash that the password opens.
    QCOMPARE(sql(site, QStringLiteral("select count(*) from kovar.role_senha where papel = 'kovar_user'")), QStringLiteral("1"));
    // Checking the right password ("t") next to a different one ("f") shows that the stored hash
    // is really compared, not just answered true.
    QCOMPARE(boundScalar(site, "select kovar.verifica_senha_role('KOVAR_USER', $1)", m_rolePassword), QStringLiteral("t"));
    QCOMPARE(boundScalar(site, "select kovar.verifica_senha_role('KOVAR_USER', $1)", m_loginPassword), QStringLiteral("f"));
    // Every session of the database keeps bound values out of the log and runs without JIT.
    QCOMPARE(sql(site, QStringLiteral(
                 "select string_agg(c, ',' order by c) from pg_db_role_setting s, unnest(s.setconfig) c"
                 " where s.setrole = 0 and s.setdatabase = (select oid from pg_database where datname = 'site')")),
             QStringLiteral("jit=off,log_parameter_max_length=0,log_parameter_max_length_on_error=0"));
}

void tst_SharedServer::installsWithTheDemo()
{
    const Outcome done = admin({QStringLiteral("install"), QStringLiteral("--demo"), QStringLiteral("--db"),
                                m_server.conninfo(QStringLiteral("site_demo"))});
    QVERIFY2(done.exitCode == 0, qPrintable(done.err));
    const QString demo = QStringLiteral("site_demo");
    // The demo data brings exactly three companies.
    QCOMPARE(sql(demo, QStringLiteral("select count(*) from kovar_fis.empresa")), QStringLiteral("3"));
    QVERIFY(sql(demo, QStringLiteral("select count(*) from kovar_mat.solicitacao_compra")).toInt() > 0);
    // The demo logins, each as the module needs it.
    QCOMPARE(sql(demo, QStringLiteral(
                 "select string_agg(rolname, ',' order by rolname) from pg_roles r"
                 " where pg_has_role(r.oid, 'kovar_user', 'MEMBER') and not rolinherit and rolcanlogin"
                 "   and exists (select 1 from pg_db_role_setting s, unnest(s.setconfig) c"
                 "                where s.setrole = r.oid and c = 'log_parameter_max_length=0')")),
             QStringLiteral("ana,carlos,joao,maria,pedro"));
}

void tst_SharedServer::addsALoginThatSeesItsCompanies()
{
    const QString demo = QStringLiteral("site_demo");
    // The login's password comes in on standard input, followed by a newline, rather than as an
    // argument, so it never reaches the process list.
    const Outcome done = admin({QStringLiteral("add-login"), Login, QStringLiteral("--employee"), QString::number(LoginEmployee),
                                QStringLiteral("--companies"), QStringLiteral("1,2"), QStringLiteral("--no-delete"),
                                QStringLiteral("--db"), m_server.conninfo(demo)},
                               m_loginPassword.toUtf8() + '\n');
    QVERIFY2(done.exitCode == 0, qPrintable(done.err));
    // The summary reflects the flags: --no-delete appears as "may not delete".
    QCOMPARE(done.out.trimmed(), QStringLiteral("created login compras1: employee 6, companies 1, 2, may not delete"));
    // Later connections as compras1 come from m_server.conninfo(demo, Login), so the password is
    // registered with the server object here.
    m_server.rememberPassword(Login, m_loginPassword);

    // "t|f|f|t" means the role can log in, does not inherit, is not a superuser, and is a member
    // of kovar_user.
    QCOMPARE(sql(demo, QStringLiteral("select concat_ws('|', rolcanlogin, rolinherit, rolsuper, pg_has_role(oid, 'kovar_user', 'MEMBER'))"
                                      " from pg_roles where rolname = 'compras1'")),
             QStringLiteral("t|f|f|t"));
    // Settings for this role alone; there is no order by, so the expected string follows the order
    // in which they were stored.
    QCOMPARE(sql(demo, QStringLiteral("select string_agg(c, ',') from pg_db_role_setting s, unnest(s.setconfig) c"
                                      " where s.setrole = (select oid from pg_roles where rolname = 'compras1')")),
             QStringLiteral("log_parameter_max_length=0,log_parameter_max_length_on_error=0"));
    QCOMPARE(sql(demo, QStringLiteral("select string_agg(codigo_empresa::text, ',' order by codigo_empresa)"
                                      " from kovar.usuario_empresa where usuario = 'compras1'")),
             QStringLiteral("1,2"));
    // "0|0|1" follows from --no-delete alone: insert and update stay allowed.
    QCOMPARE(sql(demo, QStringLiteral("select concat_ws('|', no_insert, no_update, no_delete) from kovar.usuario_permissao"
                                      " where usuario = 'compras1'")),
             QStringLiteral("0|0|1"));
    QCOMPARE(sql(demo, QStringLiteral("select username from kovar_rh.funcionario where codigo_funcionario = 6")), Login);

    // The site's purchasing set-up gives the login its material groups, as the suite does for
    // every requester.
    sql(demo, QStringLiteral("insert into kovar_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, solicita_compra)"
                             " select codigo_familia, codigo_grupo, 'compras1', solicita_compra from kovar_mat.grupo_usuario"
                             "  where usuario = 'joao'"));

    // The login's own session: until it enables the role it reads nothing of the suite; with the
    // role password it sees its companies at once.
    ConnPtr session(PQconnectdb((m_server.conninfo(demo, Login)).toUtf8().constData()));
    // The failure message is libpq's own text for this connection.
    QVERIFY2(PQstatus(session.get()) == CONNECTION_OK, PQerrorMessage(session.get()));
    // The server reports is_superuser when the session starts, so no query is needed.
    QCOMPARE(QString::fromUtf8(PQparameterStatus(session.get(), "is_superuser")), QStringLiteral("off"));
    PGresult *denied = PQexec(session.get(), "select count(*) from kovar_fis.empresa");
    // Since the login does not inherit kovar_user, reading the suite's tables fails until it
    // enables the role.
    QCOMPARE(PQresultStatus(denied), PGRES_FATAL_ERROR);
    PQclear(denied);
    // The role password travels as a bound value, so it never appears in the statement text that
    // the server logs.
    const QByteArray password = m_rolePassword.toUtf8();
    const char *values[] = {password.constData()};
    PGresult *enabled = PQexecParams(session.get(), "select kovar.enable_role('KOVAR_USER', $1)", 1, nullptr, values,
                                     nullptr, nullptr, 0);
    QCOMPARE(PQresultStatus(enabled), PGRES_TUPLES_OK);
    PQclear(enabled);
    // permissao_empresa answers 1 for the companies granted through add-login, so "1,2" matches
    // --companies 1,2.
    PGresult *companies = PQexec(session.get(), "select string_agg(codigo_empresa::text, ',' order by codigo_empresa)"
                                                "  from kovar_fis.empresa where kovar.permissao_empresa(codigo_empresa) = 1");
    QCOMPARE(PQresultStatus(companies), PGRES_TUPLES_OK);
    QCOMPARE(QString::fromUtf8(PQgetvalue(companies, 0, 0)), QStringLiteral("1,2"));
    PQclear(companies);
}

void tst_SharedServer::aWorkstationWorksAsTheLoginOverVerifiedTls()
{
    const QString demo = QStringLiteral("site_demo");
    // A separate connection as the server's default user watches the login's session while the
    // host runs. It is opened once, before the run, rather than in every callback.
    ConnPtr watch(PQconnectdb(m_server.conninfo(demo).toUtf8().constData()));
    QVERIFY2(PQstatus(watch.get()) == CONNECTION_OK, PQerrorMessage(watch.get()));
    // Answers with the first column of the first row, or with an empty string on an error or when
    // there are no rows.
    auto scalar = [&watch](const char *statement) {
        PGresult *result = PQexec(watch.get(), statement);
        const QString value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0
            ? QString::fromUtf8(PQgetvalue(result, 0, 0)) : QString();
        PQclear(result);
        return value;
    };
    bool sawTls = false;
    const QString picture = m_scratch.filePath(QStringLiteral("screen.png"));
    // The host loads the module for company 2 as compras1, saves a screenshot, and exits once it
    // has done so.
    const Outcome shown = runProgram(
        QStringLiteral(KOVAR_HOST_PATH),
        {QStringLiteral("--module"), QStringLiteral(KOVAR_MODULE_PATH), QStringLiteral("--company"), QStringLiteral("2"),
         QStringLiteral("--screenshot"), picture, QStringLiteral("--db"), m_server.conninfo(demo, Login)},
        workstationEnvironment(), QByteArray(), [&] {
            // The coalesce turns an empty table, where string_agg gives null, into an empty
            // string. Each sample therefore adds an entry to m_handOverRows, which the secrets
            // check requires to be non-empty.
            m_handOverRows << scalar("select coalesce(string_agg(name || '=' || coalesce(c_value, ''), ' '), '')"
                                     "  from kovar.kovar_session_dados");
            // Counts compras1's backends whose pg_stat_ssl row reports a TLS protocol. One sample
            // that differs from "0" is enough.
            if (scalar("select count(*) from pg_stat_activity a join pg_stat_ssl s using (pid)"
                       " where a.usename = 'compras1' and s.ssl and s.version like 'TLS%'") != QLatin1String("0"))
                sawTls = true;
        });
    QVERIFY2(shown.exitCode == 0, qPrintable(shown.err));
    // More than 1000 bytes is taken as evidence that a real picture was written, not an empty
    // file.
    QVERIFY2(QFileInfo(picture).size() > 1000, "the host saved no picture of its screen");
    QVERIFY2(sawTls, "the workstation's session was not seen on TLS");
    // The hand-over of the session was read and deleted by the module.
    QCOMPARE(sql(demo, QStringLiteral("select count(*) from kovar.kovar_session_dados")), QStringLiteral("0"));
    // Every statement is logged, so the log proves the hand-over table was used even though it is
    // empty now.
    QVERIFY2(m_server.logText().contains(QStringLiteral("kovar_session")), "the hand-over did not reach the server's log");
}

void tst_SharedServer::theLoginImportsOverVerifiedTls()
{
    const QString demo = QStringLiteral("site_demo");
    const QString file = m_scratch.filePath(QStringLiteral("import.csv"));
    // A semicolon-separated file with a header and one row: material 1088, quantity 2, delivery
    // date 31/12/2099 written day/month/year, and a note.
    writeAll(file, QStringLiteral("material;quantidade;previsao_entrega;observacao\n%1;2;31/12/2099;importado no servidor\n")
                       .arg(ImportMaterial).toUtf8());
    const Outcome imported = runProgram(
        QStringLiteral(KOVAR_IMPORT_PATH),
        {file, QStringLiteral("--db"), m_server.conninfo(demo, Login), QStringLiteral("--company"), QStringLiteral("1"),
         QStringLiteral("--warehouse"), QStringLiteral("1"), QStringLiteral("--description"), QStringLiteral("LOTE DO SERVIDOR")},
        workstationEnvironment());
    // Both streams are shown on failure, because the import may report on either one.
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.out + imported.err));
    // Expects one batch made by compras1 for employee 6 with one request in it, which gives
    // "compras1|6|1".
    QCOMPARE(sql(demo, QStringLiteral("select concat_ws('|', l.usuario_criacao, l.codigo_funcionario, count(*))"
                                      "  from kovar_mat.solicitacao_lote l join kovar_mat.solicitacao_compra c"
                                      "    on c.id_solicitacao_lote = l.id_solicitacao_lote"
                                      " where l.descricao = 'LOTE DO SERVIDOR' group by l.usuario_criacao, l.codigo_funcionario")),
             QStringLiteral("compras1|6|1"));
}

void tst_SharedServer::noSecretInTheLogTheProcessListOrTheHandOver()
{
    const QString log = m_server.logText();
    // The log holds the statements of every step, so a secret in any of them would be there.
    QVERIFY(log.contains(QStringLiteral("insert into kovar.role_senha")));
    QVERIFY(log.contains(QStringLiteral("kovar.enable_role")));
    // add-login's role statements, whose text carries the login's password verifier, are not.
    QVERIFY(!log.contains(QStringLiteral("create role \"compras1\"")) && !log.contains(QStringLiteral("create role compras1")));
    // Without samples the loops below would pass vacuously.
    QVERIFY(!m_processLists.isEmpty());
    QVERIFY(!m_handOverRows.isEmpty());
    // Each of the three passwords is searched for in the whole log, in every process-list sample
    // and in every hand-over sample.
    for (const QString &secret : secrets()) {
        QVERIFY2(!log.contains(secret), "a password is in the server's log");
        for (const QString &processes : std::as_const(m_processLists))
            QVERIFY2(!processes.contains(secret), "a password is in the process list");
        for (const QString &rows : std::as_const(m_handOverRows))
            QVERIFY2(!rows.contains(secret), "a password was handed over in the session table");
    }
}

// ---------------------------------------------------------------------------------------------

void tst_SharedServer::checkFindsADroppedColumnAndAChangedRoutine()
{
    // A database of its own, so the damage done below does not affect the other slots.
    const QString db = QStringLiteral("site_check");
    createDatabase(db);
    QCOMPARE(admin({QStringLiteral("install"), QStringLiteral("--db"), m_server.conninfo(db)}).exitCode, 0);
    const QStringList check{QStringLiteral("check"), QStringLiteral("--db"), m_server.conninfo(db)};
    const Outcome clean = admin(check);
    QVERIFY2(clean.exitCode == 0, qPrintable(clean.out + clean.err));
    QCOMPARE(clean.out.trimmed(), QStringLiteral("site_check matches contract version %1").arg(m_newest));

    sql(db, QStringLiteral("alter table kovar.config_kovar drop column utiliza_lead_time"));
    sql(db, QStringLiteral("create or replace function kovar.pkg_kovar_get_no_delete() returns integer"
                           " language sql stable as $$ select 0 $$"));
    const Outcome found = admin(check);
    // Exit code 1 means check found differences; the refusals expect 2.
    QCOMPARE(found.exitCode, 1);
    // check prints one finding per line, so each finding is matched as a whole line.
    const QStringList lines = found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(QStringLiteral("missing: column kovar.config_kovar.utiliza_lead_time")), qPrintable(found.out));
    QVERIFY2(lines.contains(QStringLiteral("differs: routine kovar.pkg_kovar_get_no_delete(): body differs from the contract's")),
             qPrintable(found.out));
    // The reference database that check builds is gone again.
    QCOMPARE(sql(QStringLiteral("postgres"), QStringLiteral("select count(*) from pg_database where datname like 'kovar_contract_%'")),
             QStringLiteral("0"));
}

void tst_SharedServer::checkFindsALoginMadeTheObviousWayUntilAdopted()
{
    // Uses site, which was installed without the demo, so it has no companies and no logins yet.
    const QString db = QStringLiteral("site");
    const QStringList check{QStringLiteral("check"), QStringLiteral("--db"), m_server.conninfo(db)};
    QCOMPARE(admin(check).exitCode, 0);
    // The plain way: a role made by hand that inherits by default and has no settings of its own,
    // which check reports as two deployment findings.
    sql(db, QStringLiteral("create role caixa login; grant kovar_user to caixa"));
    const Outcome found = admin(check);
    QCOMPARE(found.exitCode, 1);
    QVERIFY2(found.out.contains(QStringLiteral("deployment: login caixa inherits kovar_user's privileges")), qPrintable(found.out));
    QVERIFY2(found.out.contains(QStringLiteral("deployment: login caixa lacks log_parameter_max_length = 0")), qPrintable(found.out));

    // add-login adopts it (keeping its password); the database has companies only with the demo,
    // so the login gets one first.
    sql(db, QStringLiteral("insert into kovar_fis.empresa (codigo_empresa, razao_social) values (7, 'EMPRESA DO SITE')"));
    // There is no --employee and no password on standard input: an existing role is adopted and
    // keeps its own password.
    const Outcome adopted = admin({QStringLiteral("add-login"), QStringLiteral("caixa"), QStringLiteral("--companies"),
                                   QStringLiteral("7"), QStringLiteral("--db"), m_server.conninfo(db)});
    QVERIFY2(adopted.exitCode == 0, qPrintable(adopted.err));
    QCOMPARE(adopted.out.trimmed(), QStringLiteral("adopted login caixa: companies 7"));
    const Outcome clean = admin(check);
    QVERIFY2(clean.exitCode == 0, qPrintable(clean.out));

    // remove-login must drop both the role and its company rows, which the two counts below
    // confirm.
    const Outcome removed = admin({QStringLiteral("remove-login"), QStringLiteral("caixa"), QStringLiteral("--db"),
                                   m_server.conninfo(db)});
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.err));
    QCOMPARE(sql(db, QStringLiteral("select count(*) from pg_roles where rolname = 'caixa'")), QStringLiteral("0"));
    QCOMPARE(sql(db, QStringLiteral("select count(*) from kovar.usuario_empresa where usuario = 'caixa'")), QStringLiteral("0"));
}

void tst_SharedServer::upgradeFromTheFirstVersionKeepsEveryRow()
{
    // The first version's files, from the history of this checkout.
    const QString source = QStringLiteral(KOVAR_SOURCE_DIR);
    QProcess git;
    git.setWorkingDirectory(source);
    // "git cat-file -e <hash>^{commit}" exits with 0 only when that commit exists in the checkout.
    git.start(QStringLiteral("git"), {QStringLiteral("cat-file"), QStringLiteral("-e"),
                                      QStringLiteral("%1^{commit}").arg(QLatin1String(FirstVersionCommit))});
    QVERIFY(git.waitForFinished(30000));
    // Skips rather than fails, so a source tree that is not a git checkout still runs the other
    // slots.
    if (git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0)
        QSKIP("the sources are not a git checkout holding the first version's commit");
    const QString first = m_scratch.filePath(QStringLiteral("first"));
    QDir().mkpath(first);
    QProcess archive;
    archive.setWorkingDirectory(source);
    // git archive writes the commit's db folder as a tar stream, and tar extracts it into
    // first/db. The scratch path is put in single quotes for the shell.
    archive.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                         QStringLiteral("git archive %1 db | tar -x -C '%2'").arg(QLatin1String(FirstVersionCommit), first)});
    QVERIFY(archive.waitForFinished(60000));
    QCOMPARE(archive.exitCode(), 0);
    // Confirms that the extracted files really are the first contract version before anything is
    // installed from them.
    QCOMPARE(ContractFiles::read(first + QStringLiteral("/db")).newestVersion(), ContractFiles::FirstVersion);

    const QString db = QStringLiteral("site_first");
    createDatabase(db);
    // --files points install at the old files in place of the default folder.
    const Outcome installed = admin({QStringLiteral("install"), QStringLiteral("--demo"), QStringLiteral("--files"),
                                     first + QStringLiteral("/db"), QStringLiteral("--db"), m_server.conninfo(db)});
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.err));
    QCOMPARE(sql(db, QStringLiteral("select max(versao) from kovar.versao_contrato")), QStringLiteral("1"));
    // A map from table name to row count, taken before the upgrade.
    const QMap<QString, QString> before = m_server.suiteRowCounts(db);
    QVERIFY(before.value(QStringLiteral("kovar_mat.solicitacao_compra")).toInt() > 0);

    // No --files, so upgrade uses the default files, from version 1 up to m_newest.
    const Outcome upgraded = admin({QStringLiteral("upgrade"), QStringLiteral("--db"), m_server.conninfo(db)});
    QVERIFY2(upgraded.exitCode == 0, qPrintable(upgraded.err));
    QCOMPARE(sql(db, QStringLiteral("select max(versao) from kovar.versao_contrato")), QString::number(m_newest));
    const QMap<QString, QString> after = m_server.suiteRowCounts(db);
    // Only the tables present before are compared; tables that the upgrade adds are not checked
    // here.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() == QLatin1String("kovar.versao_contrato"))
            continue; // one row per change applied
        QCOMPARE(after.value(it.key()), it.value());
    }
    // After the upgrade, the database must match the newest contract exactly.
    const Outcome checked = admin({QStringLiteral("check"), QStringLiteral("--db"), m_server.conninfo(db)});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err));
}

void tst_SharedServer::upgradeAppliesANewChangeFileOnce()
{
    // The next version as a developer writes it: the change in a numbered change file, and the
    // same change in the base files, which always describe the newest database.
    const QString next = m_scratch.filePath(QStringLiteral("next"));
    QDir().mkpath(next);
    copyFiles(ContractFiles::defaultFolder(), next);
    // Example: when m_newest is 5, the new file is version 6.
    const int number = m_newest + 1;
    // The change adds a column with a default to a table that has demo rows, a new table, and a
    // function whose execute right is kept from public and given to kovar_user.
    const QByteArray change =
        "alter table kovar_mat.solicitacao_lote add column observacao_versao varchar(40) not null default 'SEM';\n"
        "create table kovar.versao_teste (id integer primary key, nome text not null);\n"
        "grant select on kovar.versao_teste to kovar_user;\n"
        "create function kovar.versao_teste_conta() returns bigint language sql stable\n"
        "  as $$ select count(*) from kovar.versao_teste $$;\n"
        "revoke execute on function kovar.versao_teste_conta() from public;\n"
        "grant execute on function kovar.versao_teste_conta() to kovar_user;\n";
    // The number is padded to four digits: with 6 this gives "changes/0006-versao-teste.sql".
    const QString changePath = QStringLiteral("changes/%1-versao-teste.sql").arg(number, 4, 10, QLatin1Char('0'));
    writeAll(next + QLatin1Char('/') + changePath, change);
    // The same SQL goes into a schema file as well, because the base files describe the newest
    // database and check compares against them.
    writeAll(next + QStringLiteral("/schema/zz_versao_teste.sql"), change);
    QString manifest = readAll(next + QStringLiteral("/manifest"));
    // The manifest lists the base files; the new schema file is entered right after the roles.sql
    // line.
    manifest.replace(QStringLiteral("roles.sql\n"), QStringLiteral("roles.sql\nschema/zz_versao_teste.sql\n"));
    writeAll(next + QStringLiteral("/manifest"), manifest.toUtf8());

    const QString db = QStringLiteral("site_next");
    createDatabase(db);
    // Installs the current default files, so the database starts at m_newest.
    QCOMPARE(admin({QStringLiteral("install"), QStringLiteral("--demo"), QStringLiteral("--db"), m_server.conninfo(db)}).exitCode, 0);
    const QMap<QString, QString> before = m_server.suiteRowCounts(db);
    // The arguments shared by check and upgrade against the next version's files.
    const QStringList withNext{QStringLiteral("--files"), next, QStringLiteral("--db"), m_server.conninfo(db)};

    // Before: check against the next version finds exactly what the change adds.
    const Outcome behind = admin(QStringList{QStringLiteral("check")} + withNext);
    QCOMPARE(behind.exitCode, 1);
    QVERIFY2(behind.out.contains(QStringLiteral("missing: column kovar_mat.solicitacao_lote.observacao_versao")), qPrintable(behind.out));
    QVERIFY2(behind.out.contains(QStringLiteral("missing: table kovar.versao_teste")), qPrintable(behind.out));
    QVERIFY2(behind.out.contains(QStringLiteral("missing: routine kovar.versao_teste_conta()")), qPrintable(behind.out));
    // Example: "version is 5, the contract has 6".
    QVERIFY2(behind.out.contains(QStringLiteral("differs: contract version: version is %1, the contract has %2").arg(m_newest).arg(number)),
             qPrintable(behind.out));

    const Outcome upgraded = admin(QStringList{QStringLiteral("upgrade")} + withNext);
    QVERIFY2(upgraded.exitCode == 0, qPrintable(upgraded.err));
    // upgrade names each change file that it applied.
    QCOMPARE(upgraded.out.trimmed(), QStringLiteral("upgraded site_next from contract version %1 to %2: applied %3")
                                         .arg(m_newest).arg(number).arg(changePath));
    // The version row records the applied file's path in passo.
    QCOMPARE(sql(db, QStringLiteral("select passo from kovar.versao_contrato where versao = %1").arg(number)), changePath);
    const Outcome checked = admin(QStringList{QStringLiteral("check")} + withNext);
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err));
    const QMap<QString, QString> after = m_server.suiteRowCounts(db);
    // The new column must not change any row count; only versao_contrato gains a row.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != QLatin1String("kovar.versao_contrato"))
            QCOMPARE(after.value(it.key()), it.value());
    }
    // The existing demo batches all received the column's default 'SEM'.
    QCOMPARE(sql(db, QStringLiteral("select count(*) from kovar_mat.solicitacao_lote where observacao_versao <> 'SEM'")),
             QStringLiteral("0"));

    // Applied once: a second upgrade has nothing to do.
    const Outcome again = admin(QStringList{QStringLiteral("upgrade")} + withNext);
    QCOMPARE(again.exitCode, 0);
    // Running upgrade a second time does nothing and reports the version reached.
    QCOMPARE(again.out.trimmed(), QStringLiteral("site_next is at contract version %1 already").arg(number));
}

// ---------------------------------------------------------------------------------------------

void tst_SharedServer::refusals_data()
{
    // Comma-separated steps that refusals carries out before running the admin command.
    QTest::addColumn<QString>("setup");
    // FILES and PASSWORD are also tokens, which refusals replaces.
    QTest::addColumn<QStringList>("arguments"); // DB stands for the connection string of the case's database
    // The r_ names are made fresh by their setup; the others are the databases that earlier slots
    // filled.
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("expected");     // a part of the one line of refusal
    QTest::addColumn<QString>("unchanged");    // a statement whose result must be the same afterwards

    // Counts the suite's schemas; in a fresh database this stays 0 when install refuses.
    const QString noSuite = QStringLiteral("select count(*) from pg_namespace where nspname like 'kovar%'");
    // Connects as compras1, so this row needs the login made by addsALoginThatSeesItsCompanies.
    QTest::newRow("install as a login that is no superuser")
        << QStringLiteral("empty,as login") << QStringList{QStringLiteral("install")} << QStringLiteral("r_login")
        << QStringLiteral("compras1 is not a superuser of the server; install") << noSuite;
    QTest::newRow("install into a database that is not UTF-8")
        << QStringLiteral("ascii") << QStringList{QStringLiteral("install")} << QStringLiteral("r_ascii")
        << QStringLiteral("the database uses the encoding SQL_ASCII; the suite needs a UTF8 database") << noSuite;
    // The files have a create extension line appended for an extension name that the server does
    // not offer.
    QTest::newRow("install on a server without the contrib package")
        << QStringLiteral("empty,absent extension") << QStringList{QStringLiteral("install"), QStringLiteral("--files"), QStringLiteral("FILES")}
        << QStringLiteral("r_contrib")
        << QStringLiteral("the server does not offer the extension kovar_absent_contrib: install the server's contrib package")
        << noSuite;
    QTest::newRow("install without the role password")
        << QStringLiteral("empty,no role password") << QStringList{QStringLiteral("install")} << QStringLiteral("r_nopassword")
        << QStringLiteral("the role password is not set") << noSuite;
    // The request count and the highest id together show that no demo row was added or removed.
    QTest::newRow("install over an installation")
        << QString() << QStringList{QStringLiteral("install"), QStringLiteral("--demo")} << QStringLiteral("site_demo")
        << QStringLiteral("the database already holds the suite (contract version")
        << QStringLiteral("select count(*) || '/' || max(id_solicitacao_compra) from kovar_mat.solicitacao_compra");
    // A call to a function that does not exist is appended to functions/kovar_mat.sql, and the
    // schema count must be the same afterwards.
    QTest::newRow("install whose file fails halfway")
        << QStringLiteral("empty,failing file") << QStringList{QStringLiteral("install"), QStringLiteral("--files"), QStringLiteral("FILES")}
        << QStringLiteral("r_halfway") << QStringLiteral("loading functions/kovar_mat.sql failed: function kovar.sem_tal_rotina() does not exist")
        << QStringLiteral("select count(*) from pg_namespace where nspname like 'kovar%'");
    QTest::newRow("add-login of an unknown employee")
        << QString() << QStringList{QStringLiteral("add-login"), QStringLiteral("novo1"), QStringLiteral("--employee"),
                                    QStringLiteral("999"), QStringLiteral("--companies"), QStringLiteral("1")}
        << QStringLiteral("site_demo") << QStringLiteral("employee 999 does not exist; nothing was changed")
        << QStringLiteral("select count(*) from pg_roles where rolname = 'novo1'");
    QTest::newRow("add-login with an unknown company")
        << QString() << QStringList{QStringLiteral("add-login"), QStringLiteral("novo2"), QStringLiteral("--employee"),
                                    QStringLiteral("7"), QStringLiteral("--companies"), QStringLiteral("1,99")}
        << QStringLiteral("site_demo") << QStringLiteral("company 99 does not exist; nothing was changed")
        << QStringLiteral("select (select count(*) from pg_roles where rolname = 'novo2') || '/'"
                          " || coalesce((select username from kovar_rh.funcionario where codigo_funcionario = 7), '-')");
    // A copy of site whose recorded version is changed to 99.
    QTest::newRow("upgrade of a database of an unknown version")
        << QStringLiteral("version 99") << QStringList{QStringLiteral("upgrade")} << QStringLiteral("r_version")
        << QStringLiteral("the database records contract version 99, which these files do not know")
        << QStringLiteral("select string_agg(versao::text, ',') from kovar.versao_contrato");
    // Holds only an empty kovar schema, with no version table.
    QTest::newRow("upgrade of a database that records no version")
        << QStringLiteral("empty,bare schema") << QStringList{QStringLiteral("upgrade")} << QStringLiteral("r_noversion")
        << QStringLiteral("the database records no contract version")
        << QStringLiteral("select count(*) from pg_class where relnamespace = 'kovar'::regnamespace");
    // Runs check against site with a password added to its connection string.
    QTest::newRow("a password on the command line")
        << QString() << QStringList{QStringLiteral("check"), QStringLiteral("PASSWORD")} << QStringLiteral("site")
        << QStringLiteral("the connection string holds a password") << noSuite;
}

void tst_SharedServer::refusals()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, arguments);
    QFETCH(QString, database);
    QFETCH(QString, expected);
    QFETCH(QString, unchanged);

    // Empty parts are skipped, so rows with an empty setup carry out no steps.
    const QStringList steps = setup.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (steps.contains(QLatin1String("empty")))
        createDatabase(database);
    // SQL_ASCII needs template0 and locale C, because the default template has a different
    // encoding.
    if (steps.contains(QLatin1String("ascii")))
        createDatabase(database, QStringLiteral("encoding 'SQL_ASCII' template template0 locale 'C'"));
    if (steps.contains(QLatin1String("bare schema")))
        sql(database, QStringLiteral("create schema kovar"));
    if (steps.contains(QLatin1String("version 99"))) {
        // Copying site as a template works only while no other session is connected to site.
        sql(QStringLiteral("postgres"), QStringLiteral("create database %1 template site").arg(database));
        sql(database, QStringLiteral("update kovar.versao_contrato set versao = 99"));
    }
    // The path is always worked out, but the folder is only made for the two steps below that need
    // a modified copy of the files.
    QString files = m_scratch.filePath(QStringLiteral("files-") + database);
    if (steps.contains(QLatin1String("absent extension")) || steps.contains(QLatin1String("failing file"))) {
        QDir().mkpath(files);
        copyFiles(ContractFiles::defaultFolder(), files);
        // Which file gets which appended line depends on the step: schema/kovar.sql for the absent
        // extension, functions/kovar_mat.sql for the failing call.
        const bool extension = steps.contains(QLatin1String("absent extension"));
        const QString path = files + (extension ? QStringLiteral("/schema/kovar.sql") : QStringLiteral("/functions/kovar_mat.sql"));
        const QString text = readAll(path) + (extension ? QStringLiteral("\ncreate extension if not exists kovar_absent_contrib;\n")
                                                        : QStringLiteral("\nselect kovar.sem_tal_rotina();\n"));
        writeAll(path, text.toUtf8());
    }

    // Every case runs as the server's superuser unless its setup says "as login".
    const QString user = steps.contains(QLatin1String("as login")) ? Login : ThrowawayServer::Superuser;
    QString conninfo = m_server.conninfo(database, user);
    for (QString &argument : arguments) {
        if (argument == QLatin1String("FILES"))
            argument = files;
    }
    // The PASSWORD token is removed from the arguments and turned into a password entry in the
    // connection string.
    if (arguments.contains(QStringLiteral("PASSWORD"))) {
        arguments.removeAll(QStringLiteral("PASSWORD"));
        conninfo += QStringLiteral(" password='%1'").arg(QStringLiteral("not-the-real-one"));
    }
    // The reading is taken before the admin command runs and compared with the one taken
    // afterwards.
    const QString before = unchanged.isEmpty() ? QString() : sql(database, unchanged);

    QProcessEnvironment env = adminEnvironment();
    // The role password is removed from the environment, and XDG_CONFIG_HOME points at a scratch
    // path that nothing creates.
    if (steps.contains(QLatin1String("no role password"))) {
        env.remove(QStringLiteral("KOVAR_ROLE_PASSWORD"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_scratch.filePath(QStringLiteral("no-config")));
    }
    const Outcome refused = admin(arguments + QStringList{QStringLiteral("--db"), conninfo}, env);
    // Exit code 2 marks a refusal, as opposed to the 1 that check gives for differences.
    QCOMPARE(refused.exitCode, 2);
    QCOMPARE(refused.out, QString());
    // A refusal writes nothing to standard output and exactly one line to standard error, starting
    // with "kovar-admin: " and followed by the expected text.
    const QStringList lines = refused.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("kovar-admin: ") + expected), qPrintable(lines.first()));
    if (!unchanged.isEmpty())
        QCOMPARE(sql(database, unchanged), before);
}

// Builds a main that needs no GUI application; the host program gets its offscreen platform
// through workstationEnvironment.
QTEST_GUILESS_MAIN(tst_SharedServer)
#include "tst_sharedserver.moc"
