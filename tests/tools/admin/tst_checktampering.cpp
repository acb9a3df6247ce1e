// The contract check against an attacker: on a throwaway shared server, a database installed and
// given a login as a site does it, then changed the way someone with a superuser's or an owner's
// hands would change it to open the suite (a grant, an owner, a policy, a trigger, a publication,
// a role attribute, a setting...). `check` must name each change and exit 1, and pass the
// untouched database. Each case has a database and a login of its own; what it changes on the
// server's roles is undone after it.

#include "programrun.h"
#include "throwawayserver.h"

#include <tools/admin/contractfiles.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using kovar::admin::ContractFiles;
using kovar::admin::test::ThrowawayServer;

namespace {

using Outcome = kovar::admin::test::ProgramOutcome;

// The exit code `check` gives when it finds differences; eachTamperingIsNamed expects it after
// every tampering, while an untouched database must give 0.
constexpr int Differences = 1;
// The company code installSite inserts into kovar_fis.empresa and then hands to add-login through
// --companies, so the row must exist first and both numbers must stay the same.
constexpr int SiteCompany = 7;
constexpr int Watchdog = 240000; // every program run ends or is killed within this

// The contract the cases check against is the suite's files and one object of each kind that
// check compares and that an attacker would go for first: a table under row security, forced,
// with a policy, a trigger that stamps its rows, a view that is a security barrier, and a
// database that only the logins it is given may connect to.
const char *const WatchedObjects = R"SQL(
create table kovar.vigiada (codigo integer primary key, empresa integer not null, alterado timestamp(0));
alter table kovar.vigiada enable row level security;
alter table kovar.vigiada force row level security;
create policy vigiada_por_empresa on kovar.vigiada to kovar_user
  using (kovar.permissao_empresa(empresa) = 1);
create function kovar.vigiada_carimbo() returns trigger language plpgsql as $$
begin
  new.alterado := localtimestamp(0);
  return new;
end;
$$;
revoke execute on function kovar.vigiada_carimbo() from public;
create trigger vigiada_carimbo before insert or update on kovar.vigiada
  for each row execute function kovar.vigiada_carimbo();
create view kovar.vigiada_visivel with (security_barrier) as
  select codigo, empresa from kovar.vigiada where kovar.permissao_empresa(empresa) = 1;
grant select on kovar.vigiada, kovar.vigiada_visivel to kovar_user;
do $$ begin
  execute format('revoke connect, temporary on database %I from public', current_database());
end $$;
)SQL";

// An unreadable file gives an empty string, not an error; initTestCase then fails on the
// manifest's missing roles.sql line instead of here.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// True only when the file opens and every byte is written. Truncate matters for the manifest,
// which is rewritten in place and must not keep a tail of its old text.
bool writeAll(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Two random 64-bit values written in base 36, with no padding, between two fixed letters. Each
// call gives a fresh value: one serves as the role password for the whole run, and each login gets
// another that is never read back.
QString secretValue()
{
    return QStringLiteral("T%1k%2").arg(QRandomGenerator::global()->generate64(), 0, 36)
        .arg(QRandomGenerator::global()->generate64(), 0, 36);
}

// The lines of an output, sorted, one text so that a failing comparison shows them.
QString sortedLines(QStringList list)
{
    // Sorting makes the comparison ignore the order in which `check` prints its lines; only the
    // set of lines and their exact text count.
    list.sort();
    return list.join(QLatin1Char('\n'));
}

} // namespace

// Runs the admin program against databases on one throwaway server shared by all cases. Every case
// installs its own database and login through the admin command, then changes them with psql as
// the superuser. The member fields record what cleanup must drop or undo after each case.
class tst_CheckTampering : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any case: starts the server, points libpq at it and prepares the contract
    // folder that every install and check reads.
    void initTestCase();
    // Runs after every test function and every data row, including failed ones, so no case's
    // database, login or role change is left for the next.
    void cleanup();

    void anUntouchedDatabasePasses();
    void eachTamperingIsNamed_data();
    void eachTamperingIsNamed();

private:
    // Runs the admin program with the server's environment and the run's role password, and gives
    // back its exit code and outputs.
    Outcome admin(const QStringList &arguments, const QByteArray &input = QByteArray());
    // Runs a statement through psql as the superuser and returns what psql printed, or its error
    // text; callers treat empty output as success.
    QString sql(const QString &database, const QString &statement) const;
    // A database installed from the watched contract, with the company and the login a site
    // would give it (through the admin command, as a site does).
    void installSite(const QString &database, const QString &login);
    // The first policy or trigger of the database, the suite's own before the watched table's:
    // (object as check names it, table, name).
    QStringList firstOf(const QString &database, const QString &kind) const;
    // Runs `check` on a database against the copied contract folder, the same folder used for
    // install.
    Outcome check(const QString &database);

    // One server for the whole run, so anything a case changes on its cluster-wide roles outlives
    // the case unless cleanup undoes it.
    ThrowawayServer m_server;
    // Holds the copied contract folder; it is removed when the test object goes away.
    QTemporaryDir m_scratch;
    // The copied folder of suite files plus the watched objects; install and check both read this
    // folder, never the default one.
    QString m_files;
    // Set once in initTestCase and given to every admin run, so install and add-login agree on it.
    QString m_rolePassword;
    // The newest contract version of the copied files, read once; both the pass message and the
    // differences summary name it.
    int m_newest = 0;
    // Raised once per data row to give each row its own database and login names.
    int m_case = 0;
    QString m_database;  // the current case's; dropped after it
    QString m_login;     // the current case's login; dropped after it
    QString m_undo;      // what the current case changed on the server's roles, undone after it
};

void tst_CheckTampering::initTestCase()
{
    // start returns an error text, empty when the server came up.
    const QString error = m_server.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_rolePassword = secretValue();
    // The test process points at the server's password file and drops any PG variables inherited
    // from the shell, so no psql run goes to another host, database, user or password.
    qputenv("PGPASSFILE", m_server.environment().value(QStringLiteral("PGPASSFILE")).toUtf8());
    for (const char *name : {"PGHOST", "PGDATABASE", "PGUSER", "PGPASSWORD", "PGPORT"})
        qunsetenv(name);

    // The suite's files and the watched objects, loaded after the roles and before any demo file.
    m_files = m_scratch.filePath(QStringLiteral("files"));
    // cp copies into this folder, which must exist first.
    QDir().mkpath(m_files);
    QProcess copy;
    // The trailing "/." copies the folder's contents, hidden files included, into m_files, instead
    // of nesting the folder inside it.
    copy.start(QStringLiteral("cp"), {QStringLiteral("-r"), ContractFiles::defaultFolder() + QStringLiteral("/."), m_files});
    QVERIFY(copy.waitForFinished(30000));
    QCOMPARE(copy.exitCode(), 0);
    // The watched objects become one more schema file in the copy; the original folder stays
    // untouched.
    QVERIFY(writeAll(m_files + QStringLiteral("/schema/zz_watched.sql"), WatchedObjects));
    // The manifest lists the files in load order. Inserting the watched file right after roles.sql
    // loads it once kovar_user exists, because its policy and grant name that role.
    QString manifest = readAll(m_files + QStringLiteral("/manifest"));
    // Without this check a missing roles.sql line would make replace do nothing, and the watched
    // objects would never load.
    QVERIFY(manifest.contains(QStringLiteral("roles.sql\n")));
    manifest.replace(QStringLiteral("roles.sql\n"), QStringLiteral("roles.sql\nschema/zz_watched.sql\n"));
    QVERIFY(writeAll(m_files + QStringLiteral("/manifest"), manifest.toUtf8()));
    // The version is read from the copy, which is the same set of files `check` reads.
    m_newest = ContractFiles::read(m_files).newestVersion();
}

void tst_CheckTampering::cleanup()
{
    // `with (force)` ends sessions still connected. The database goes first: a role that owns
    // objects or holds privileges in it cannot be dropped until it is gone. The undo runs next,
    // and the login goes last.
    if (!m_database.isEmpty())
        sql(QStringLiteral("postgres"), QStringLiteral("drop database if exists %1 with (force)").arg(m_database));
    if (!m_undo.isEmpty())
        sql(QStringLiteral("postgres"), m_undo);
    if (!m_login.isEmpty())
        sql(QStringLiteral("postgres"), QStringLiteral("drop role if exists %1").arg(m_login));
    // Cleared so the next case's cleanup does not act again on this case's names or undo
    // statement.
    m_database.clear();
    m_login.clear();
    m_undo.clear();
}

// Output and errors come back in one string, so success is judged by emptiness or by the absence
// of "failed".
QString tst_CheckTampering::sql(const QString &database, const QString &statement) const
{
    return m_server.psqlOrError(database, statement);
}

Outcome tst_CheckTampering::admin(const QStringList &arguments, const QByteArray &input)
{
    // The server's own environment, not the test process's, so each run reaches the throwaway
    // server.
    QProcessEnvironment env = m_server.environment();
    env.insert(QStringLiteral("KOVAR_ROLE_PASSWORD"), m_rolePassword);
    // KOVAR_ADMIN_PATH is given by the build; no extra argument is passed before the watchdog
    // limit.
    return kovar::admin::test::runProgram(QStringLiteral(KOVAR_ADMIN_PATH), arguments, env, input, {}, Watchdog);
}

// Follows a site's steps in order: create the database, run install, add the company, run
// add-login.
void tst_CheckTampering::installSite(const QString &database, const QString &login)
{
    // Recorded before the database exists, so cleanup drops it even when a later step in this
    // method fails.
    m_database = database;
    const QString created = sql(QStringLiteral("postgres"), QStringLiteral("create database %1").arg(database));
    QVERIFY2(created.isEmpty(), qPrintable(created));
    const Outcome installed = admin({QStringLiteral("install"), QStringLiteral("--files"), m_files, QStringLiteral("--db"),
                                     m_server.conninfo(database)});
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.err));
    // The company must exist before add-login, which restricts the login to company 7.
    const QString company = sql(database, QStringLiteral("insert into kovar_fis.empresa (codigo_empresa, razao_social)"
                                                         " values (%1, 'EMPRESA DO SITE')").arg(SiteCompany));
    QVERIFY2(company.isEmpty(), qPrintable(company));
    // Recorded before add-login runs, so cleanup drops the role even if add-login fails halfway.
    m_login = login;
    // add-login reads the login's password from standard input, ended by a newline; the value is
    // fresh and the cases never log in with it.
    const Outcome added = admin({QStringLiteral("add-login"), login, QStringLiteral("--companies"),
                                 QString::number(SiteCompany), QStringLiteral("--db"), m_server.conninfo(database)},
                                secretValue().toUtf8() + '\n');
    QVERIFY2(added.exitCode == 0, qPrintable(added.err));
}

// Ordering on the boolean `relname = 'vigiada'` puts false first, so the suite's own objects come
// before the watched table's. Schema, table and name then fix one row. The row is three fields
// joined by '|': the unquoted dotted name as `check` prints it, and the quoted table and name for
// use in SQL. Only triggers that are not internal and sit in a schema starting with kovar count.
// When no row comes back, the split gives fewer than three parts, and the caller's size check
// fails.
QStringList tst_CheckTampering::firstOf(const QString &database, const QString &kind) const
{
    const QString statement = kind == QLatin1String("policy")
        ? QStringLiteral("select concat_ws('|', n.nspname || '.' || c.relname || '.' || p.polname,"
                         "                 quote_ident(n.nspname) || '.' || quote_ident(c.relname), quote_ident(p.polname))"
                         "  from pg_policy p join pg_class c on c.oid = p.polrelid join pg_namespace n on n.oid = c.relnamespace"
                         " order by c.relname = 'vigiada', n.nspname, c.relname, p.polname limit 1")
        : QStringLiteral("select concat_ws('|', n.nspname || '.' || c.relname || '.' || t.tgname,"
                         "                 quote_ident(n.nspname) || '.' || quote_ident(c.relname), quote_ident(t.tgname))"
                         "  from pg_trigger t join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid = c.relnamespace"
                         " where not t.tgisinternal and n.nspname like 'kovar%'"
                         " order by c.relname = 'vigiada', n.nspname, c.relname, t.tgname limit 1");
    // A bare '|' is safe as a separator only if the names in the suite's schemas never contain
    // one.
    return sql(database, statement).split(QLatin1Char('|'));
}

Outcome tst_CheckTampering::check(const QString &database)
{
    return admin({QStringLiteral("check"), QStringLiteral("--files"), m_files, QStringLiteral("--db"),
                  m_server.conninfo(database)});
}

// ---------------------------------------------------------------------------------------------

void tst_CheckTampering::anUntouchedDatabasePasses()
{
    // Fixed names work here because cleanup drops both after the case.
    installSite(QStringLiteral("site_untouched"), QStringLiteral("caixa_intacto"));
    const Outcome clean = check(m_database);
    // Stdout and stderr are shown together, so a failure also shows whatever `check` complained
    // of.
    QVERIFY2(clean.exitCode == 0, qPrintable(clean.out + clean.err));
    // The exact text also proves the newest version was recorded by install, e.g. "site_untouched
    // matches contract version 10" for files whose newest change is numbered 10.
    QCOMPARE(clean.out.trimmed(), QStringLiteral("site_untouched matches contract version %1").arg(m_newest));
}

void tst_CheckTampering::eachTamperingIsNamed_data()
{
    QTest::addColumn<QString>("subject");       // "policy" or "trigger": the first one the database has
    QTest::addColumn<QString>("tampering");     // as the superuser; LOGIN the case's login, DB its database,
                                                // TABLE and NAME the subject's
    QTest::addColumn<QString>("undo");          // what puts the server's roles back
    QTest::addColumn<QStringList>("expected");  // every line check prints (LOGIN, SUBJECT)

    // An empty string means the row needs no subject, or leaves nothing to undo beyond dropping
    // the login and database.
    const QString none;
    // The first two rows change objects that carry no secret of their own beyond what the text
    // says; the second expects two lines because changing a table's owner also moves the sequence
    // the table owns.
    QTest::newRow("a grant to a login on kovar.role_senha")
        << none << QStringLiteral("grant select on kovar.role_senha to LOGIN") << none
        << QStringList{QStringLiteral("differs: privileges of table kovar.role_senha: granted is LOGIN SELECT, "
                                      "the contract has (none)")};
    QTest::newRow("a table given to a login")
        << none << QStringLiteral("alter table kovar_mat.solicitacao_compra owner to LOGIN") << none
        << QStringList{QStringLiteral("differs: table kovar_mat.solicitacao_compra: owner is LOGIN, the contract has a superuser"),
                       QStringLiteral("differs: sequence kovar_mat.solicitacao_compra_id_solicitacao_compra_seq: owner is "
                                      "LOGIN, the contract has a superuser")};
    QTest::newRow("the first policy dropped")
        << QStringLiteral("policy") << QStringLiteral("drop policy NAME on TABLE") << none
        << QStringList{QStringLiteral("missing: policy SUBJECT")};
    QTest::newRow("a policy added")
        << none << QStringLiteral("create policy tudo on kovar_mat.solicitacao_compra using (true)") << none
        << QStringList{QStringLiteral("not in the contract: policy kovar_mat.solicitacao_compra.tudo")};
    QTest::newRow("row security no longer forced")
        << none << QStringLiteral("alter table kovar.vigiada no force row level security") << none
        << QStringList{QStringLiteral("differs: table kovar.vigiada: forced row security is false, the contract has true")};
    QTest::newRow("the first trigger disabled")
        << QStringLiteral("trigger") << QStringLiteral("alter table TABLE disable trigger NAME") << none
        << QStringList{QStringLiteral("differs: trigger SUBJECT: state is disabled, the contract has enabled")};
    // A publication yields two lines: one for the publication itself and one for each table it
    // publishes.
    QTest::newRow("a publication of kovar.role_senha")
        << none << QStringLiteral("create publication vaza for table kovar.role_senha") << none
        << QStringList{QStringLiteral("not in the contract: publication vaza"),
                       QStringLiteral("not in the contract: publication vaza: table kovar.role_senha")};
    QTest::newRow("BYPASSRLS on a login")
        << none << QStringLiteral("alter role LOGIN bypassrls") << none
        << QStringList{QStringLiteral("deployment: login LOGIN has BYPASSRLS, which a login of the suite must not have "
                                      "(alter role LOGIN nobypassrls)")};
    QTest::newRow("SUPERUSER on a login")
        << none << QStringLiteral("alter role LOGIN superuser") << none
        << QStringList{QStringLiteral("deployment: login LOGIN has SUPERUSER, which a login of the suite must not have "
                                      "(alter role LOGIN nosuperuser)")};
    QTest::newRow("a column privilege")
        << none << QStringLiteral("grant update (senha_hash) on kovar.role_senha to LOGIN") << none
        << QStringList{QStringLiteral("differs: column kovar.role_senha.senha_hash: granted is LOGIN UPDATE, "
                                      "the contract has (none)")};
    QTest::newRow("a view that is no security barrier")
        << none << QStringLiteral("alter view kovar.vigiada_visivel set (security_barrier = false)") << none
        << QStringList{QStringLiteral("differs: view kovar.vigiada_visivel: options is security_barrier=false, "
                                      "the contract has security_barrier=true")};
    QTest::newRow("a rule added")
        << none << QStringLiteral("create rule guarda as on delete to kovar.kovar_session_dados do instead nothing") << none
        << QStringList{QStringLiteral("not in the contract: rule kovar.kovar_session_dados.guarda")};
    QTest::newRow("a default privilege")
        << none << QStringLiteral("alter default privileges in schema kovar grant select on tables to LOGIN") << none
        << QStringList{QStringLiteral("not in the contract: default privilege: LOGIN SELECT on tables created by a "
                                      "superuser in schema kovar")};
    QTest::newRow("CONNECT to PUBLIC")
        << none << QStringLiteral("grant connect on database DB to public") << none
        << QStringList{QStringLiteral("differs: privileges of the database: granted is public CONNECT, the contract has (none)")};
    QTest::newRow("CREATE on the database to a login")
        << none << QStringLiteral("grant create on database DB to LOGIN") << none
        << QStringList{QStringLiteral("deployment: LOGIN holds CREATE on this database; only the suite's logins hold "
                                      "privileges on it, CONNECT and TEMPORARY without grant option")};
    QTest::newRow("the database given to a login")
        << none << QStringLiteral("alter database DB owner to LOGIN") << none
        << QStringList{QStringLiteral("deployment: this database belongs to LOGIN, a role of the suite, which may change "
                                      "anything in it (alter database ... owner to the installing superuser)")};
    QTest::newRow("ADMIN OPTION on kovar_user")
        << none << QStringLiteral("grant kovar_user to LOGIN with admin option") << none
        << QStringList{QStringLiteral("deployment: LOGIN holds kovar_user with ADMIN OPTION: it can give the role to any "
                                      "role (revoke admin option for kovar_user from LOGIN)")};
    // This row and the next change kovar_user, which is cluster-wide and shared by every case, so
    // each carries an undo; changes to LOGIN vanish when cleanup drops the login.
    QTest::newRow("BYPASSRLS on kovar_user")
        << none << QStringLiteral("alter role kovar_user bypassrls") << QStringLiteral("alter role kovar_user nobypassrls")
        << QStringList{QStringLiteral("deployment: the role kovar_user has BYPASSRLS, which every session that enables it "
                                      "would have (alter role kovar_user nobypassrls)")};
    QTest::newRow("kovar_user in pg_read_all_data")
        << none << QStringLiteral("grant pg_read_all_data to kovar_user")
        << QStringLiteral("revoke pg_read_all_data from kovar_user")
        << QStringList{QStringLiteral("deployment: the role kovar_user is a member of pg_read_all_data: every session that "
                                      "enables it gets pg_read_all_data's rights (revoke pg_read_all_data from kovar_user)")};
    QTest::newRow("a login in pg_write_server_files")
        << none << QStringLiteral("grant pg_write_server_files to LOGIN") << none
        << QStringList{QStringLiteral("deployment: login LOGIN is a member of pg_write_server_files, which carries rights "
                                      "beyond the suite's (revoke pg_write_server_files from LOGIN)")};
    // Both rows build a group between the login and kovar_user and leave the login with the
    // inherit flag; only the first, whose group inherits, expects the line about the login
    // inheriting kovar_user.
    QTest::newRow("a login inheriting kovar_user through a group")
        << none
        << QStringLiteral("create role intruso_grupo nologin; grant kovar_user to intruso_grupo;"
                          " grant intruso_grupo to LOGIN; revoke kovar_user from LOGIN; alter role LOGIN inherit")
        << QStringLiteral("drop role if exists intruso_grupo")
        << QStringList{QStringLiteral("deployment: the role intruso_grupo is a member of kovar_user but no login: whoever "
                                      "is given intruso_grupo reaches the suite's rights (revoke kovar_user from intruso_grupo)"),
                       QStringLiteral("deployment: login LOGIN inherits kovar_user's privileges without the role password "
                                      "(./kovar admin add-login LOGIN ... adopts it)")};
    // Inheriting is judged by what the login may use, not by its own flag: here it inherits from
    // a group that does not inherit kovar_user.
    QTest::newRow("a login given kovar_user through a group that does not inherit it")
        << none
        << QStringLiteral("create role intruso_grupo nologin noinherit; grant kovar_user to intruso_grupo;"
                          " grant intruso_grupo to LOGIN; revoke kovar_user from LOGIN; alter role LOGIN inherit")
        << QStringLiteral("drop role if exists intruso_grupo")
        << QStringList{QStringLiteral("deployment: the role intruso_grupo is a member of kovar_user but no login: whoever "
                                      "is given intruso_grupo reaches the suite's rights (revoke kovar_user from intruso_grupo)")};
    // Setting the length to -1 replaces the 0 the contract asks for, and `check` reports the
    // login's value next to the contract's.
    QTest::newRow("a login setting changed")
        << none << QStringLiteral("alter role LOGIN in database DB set log_parameter_max_length = -1") << none
        << QStringList{QStringLiteral("deployment: login LOGIN has log_parameter_max_length = -1 in this database; "
                                      "the contract has 0")};
    // The setting is made for every database, not with "in database", yet `check` still reports it
    // as set in this database.
    QTest::newRow("a login that starts as kovar_user")
        << none << QStringLiteral("alter role LOGIN set role = 'kovar_user'") << none
        << QStringList{QStringLiteral("deployment: login LOGIN has role = kovar_user in this database, a setting the "
                                      "contract does not give it")};
}

// Each row installs a fresh site, fills in the placeholders, applies the tampering as the
// superuser and requires `check` to print exactly the expected lines, exit with Differences and
// count the lines on stderr.
void tst_CheckTampering::eachTamperingIsNamed()
{
    QFETCH(QString, subject);
    QFETCH(QString, tampering);
    QFETCH(QString, undo);
    QFETCH(QStringList, expected);

    // Pre-increment gives the first row site_tampered_1 and intruso_1, the third site_tampered_3
    // and intruso_3.
    const QString database = QStringLiteral("site_tampered_%1").arg(++m_case);
    const QString login = QStringLiteral("intruso_%1").arg(m_case);
    installSite(database, login);
    // Set before the tampering runs, so cleanup undoes even a tampering that failed partway.
    m_undo = undo;

    QString named;
    // Only the policy and trigger rows name a subject; the others need no lookup.
    if (!subject.isEmpty()) {
        const QStringList first = firstOf(database, subject);
        // A size other than three means firstOf got no row; the message shows what psql said
        // instead.
        QVERIFY2(first.size() == 3, qPrintable(QStringLiteral("the database has no %1: ").arg(subject) + first.join(QLatin1Char('|'))));
        // The unquoted form fills SUBJECT in the expected lines, while the quoted forms go into
        // the SQL. For example "alter table TABLE disable trigger NAME" becomes the statement on
        // the first trigger found, and SUBJECT becomes its schema.table.name.
        named = first.value(0);
        tampering.replace(QStringLiteral("TABLE"), first.value(1)).replace(QStringLiteral("NAME"), first.value(2));
    }
    tampering.replace(QStringLiteral("LOGIN"), login).replace(QStringLiteral("DB"), database);
    const QString said = sql(database, tampering);
    // psql's output is searched for "failed" because sql returns output or error text in one
    // string; some tamperings print nothing, others print notices.
    QVERIFY2(!said.contains(QStringLiteral("failed")), qPrintable(said));
    // The expected lines need the same names the tampering used, or no line could match.
    for (QString &line : expected)
        line.replace(QStringLiteral("LOGIN"), login).replace(QStringLiteral("SUBJECT"), named);

    const Outcome found = check(database);
    // SkipEmptyParts drops the empty piece left by the final newline.
    QCOMPARE(sortedLines(found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)), sortedLines(expected));
    QCOMPARE(found.exitCode, Differences);
    // The summary counts the expected lines, e.g. the owner row expects 2, so stderr must read "2
    // differences from contract version" followed by the newest version.
    QCOMPARE(found.err.trimmed(), QStringLiteral("%1 differences from contract version %2").arg(expected.size()).arg(m_newest));
}

// A main without a GUI application: the test runs programs and reads files only.
QTEST_GUILESS_MAIN(tst_CheckTampering)
#include "tst_checktampering.moc"
