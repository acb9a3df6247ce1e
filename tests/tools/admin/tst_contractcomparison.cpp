// The verdicts of the admin command that need no server: the comparison of a database with the
// contract, the deployment rules for the suite's role, its logins and the database's privileges, the checks before each command, and the
// reading of the change files.

#include <tools/admin/adminerror.h>
#include <tools/admin/contractcomparison.h>
#include <tools/admin/contractfiles.h>
#include <tools/admin/deploymentrules.h>
#include <tools/admin/preflight.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kovar::admin;

namespace {

using Objects = QMap<QString, CatalogDescription::Attributes>;

// Only the objects are filled in; every other field of the description keeps its default.
CatalogDescription described(const Objects &objects)
{
    CatalogDescription description;
    description.objects = objects;
    return description;
}

// A contract of one table with two columns, a policy and a trigger, and one routine.
Objects contract()
{
    // Each key is an object's kind and name as `check` prints it, and each value maps its
    // attributes to their values; the cases change one key or attribute of this map.
    return {
        {QStringLiteral("schema kovar_mat"), {{QStringLiteral("exists"), QStringLiteral("yes")}}},
        {QStringLiteral("table kovar_mat.lote"), {{QStringLiteral("exists"), QStringLiteral("yes")}}},
        {QStringLiteral("column kovar_mat.lote.id"), {{QStringLiteral("type"), QStringLiteral("bigint")},
                                                      {QStringLiteral("not null"), QStringLiteral("true")}}},
        {QStringLiteral("column kovar_mat.lote.descricao"), {{QStringLiteral("type"), QStringLiteral("character varying(60)")},
                                                             {QStringLiteral("not null"), QStringLiteral("false")}}},
        {QStringLiteral("routine kovar_mat.fecha(bigint)"), {{QStringLiteral("result"), QStringLiteral("void")},
                                                             {QStringLiteral("body"), QStringLiteral("0f3a")}}},
        {QStringLiteral("policy kovar_mat.lote.por_empresa"), {{QStringLiteral("command"), QStringLiteral("all")},
                                                               {QStringLiteral("using"), QStringLiteral("true")}}},
        {QStringLiteral("trigger kovar_mat.lote.guarda"), {{QStringLiteral("state"), QStringLiteral("enabled")}}},
    };
}

// QVERIFY inside a void helper returns from the helper only; the failure is recorded, but the
// calling test goes on.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A server that the install preflight accepts; each installPreflight row spoils one fact of it.
ServerFacts goodServer()
{
    ServerFacts facts;
    facts.user = QStringLiteral("postgres");
    facts.superuser = true;
    facts.encoding = QStringLiteral("UTF8");
    // In PostgreSQL's numeric version form this is a 15.x server; the "version" row lowers it to
    // 140010, a 14.x server.
    facts.serverVersion = 150018;
    // Both extensions that installPreflight asks for are available, plus plpgsql.
    facts.availableExtensions = {QStringLiteral("pgcrypto"), QStringLiteral("pg_trgm"), QStringLiteral("plpgsql")};
    return facts;
}

} // namespace

// Exercises the parts of the admin command that run without a server, through hand-built inputs:
// catalog maps, deployment facts, server facts and folders of change files.
class tst_ContractComparison : public QObject
{
    Q_OBJECT

private slots:
    void differencesFromTheContract_data();
    void differencesFromTheContract();
    void aMissingTableIsSaidOnceWithItsColumnsPolicyAndTrigger();
    void deploymentRules_data();
    void deploymentRules();
    void installPreflight_data();
    void installPreflight();
    void upgradePreflight_data();
    void upgradePreflight();
    void changeFiles();
    void badChangeFiles_data();
    void badChangeFiles();
};

void tst_ContractComparison::differencesFromTheContract_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value"); // no attribute: the object is dropped; "+" before the object: added
    QTest::addColumn<QString>("expected");

    // Every field empty leaves the found map unchanged, so no line is said and the joined text is
    // empty.
    QTest::newRow("identical") << QString() << QString() << QString() << QString();
    QTest::newRow("column dropped") << QStringLiteral("column kovar_mat.lote.descricao") << QString() << QString()
                                    << QStringLiteral("missing: column kovar_mat.lote.descricao");
    QTest::newRow("column of another type")
        << QStringLiteral("column kovar_mat.lote.descricao") << QStringLiteral("type") << QStringLiteral("text")
        << QStringLiteral("differs: column kovar_mat.lote.descricao: type is text, the contract has character varying(60)");
    QTest::newRow("routine body changed") << QStringLiteral("routine kovar_mat.fecha(bigint)") << QStringLiteral("body")
                                          << QStringLiteral("9e1b")
                                          << QStringLiteral("differs: routine kovar_mat.fecha(bigint): body differs from the contract's");
    QTest::newRow("policy dropped") << QStringLiteral("policy kovar_mat.lote.por_empresa") << QString() << QString()
                                    << QStringLiteral("missing: policy kovar_mat.lote.por_empresa");
    QTest::newRow("trigger disabled")
        << QStringLiteral("trigger kovar_mat.lote.guarda") << QStringLiteral("state") << QStringLiteral("disabled")
        << QStringLiteral("differs: trigger kovar_mat.lote.guarda: state is disabled, the contract has enabled");
    // The "+" marks an object the contract lacks, created here with a single attribute.
    QTest::newRow("routine added") << QStringLiteral("+routine kovar_mat.extra()") << QStringLiteral("result")
                                   << QStringLiteral("integer")
                                   << QStringLiteral("not in the contract: routine kovar_mat.extra()");
}

void tst_ContractComparison::differencesFromTheContract()
{
    QFETCH(QString, object);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    Objects found = contract();
    // A "+" adds a new object, an object given without an attribute is removed, and an object
    // given with an attribute has that attribute set. For example, "trigger disabled" turns state
    // from enabled to disabled.
    if (object.startsWith(QLatin1Char('+')))
        found[object.mid(1)][attribute] = value;
    else if (!object.isEmpty() && attribute.isEmpty())
        found.remove(object);
    else if (!object.isEmpty())
        found[object][attribute] = value;
    // A second fresh copy, so found's changes cannot reach the contract side.
    const Objects wanted = contract();

    QStringList said;
    // The contract goes first and the database second; swapping them would turn "missing" into
    // "not in the contract".
    for (const ContractDifference &difference : ContractComparison::compare(described(wanted), described(found)))
        said << difference.text();
    // Joining lines would show any extra difference as a second line in the failure message.
    QCOMPARE(said.join(QLatin1Char('\n')), expected);
}

// Removing the table and everything on it must give one line, not five: the table's columns,
// policy and trigger are not said separately. The schema and the routine stay, so they add
// nothing.
void tst_ContractComparison::aMissingTableIsSaidOnceWithItsColumnsPolicyAndTrigger()
{
    Objects found = contract();
    found.remove(QStringLiteral("table kovar_mat.lote"));
    found.remove(QStringLiteral("column kovar_mat.lote.id"));
    found.remove(QStringLiteral("column kovar_mat.lote.descricao"));
    found.remove(QStringLiteral("policy kovar_mat.lote.por_empresa"));
    found.remove(QStringLiteral("trigger kovar_mat.lote.guarda"));
    const QList<ContractDifference> differences = ContractComparison::compare(described(contract()), described(found));
    QCOMPARE(differences.size(), 1);
    QCOMPARE(differences.first().text(), QStringLiteral("missing: table kovar_mat.lote"));
}

namespace {

// A site as add-login and install leave it: one login, caixa, that may connect.
DeploymentFacts goodDeployment()
{
    // Facts with no fault at all; each deploymentRules row changes one of them.
    DeploymentFacts facts;
    facts.suiteRoleExists = true;
    facts.rolePasswordStored = true;
    // This member entry is the one the "admin option" change edits through its adminOption field.
    facts.members.append({QStringLiteral("caixa"), true, false});
    LoginFacts login;
    login.name = QStringLiteral("caixa");
    // The "obvious login" change clears this flag together with other changes.
    login.bindsOutOfLog = true;
    // The login's settings repeat the database's values, so nothing counts as an override until a
    // row changes one.
    login.settings = {{QStringLiteral("log_parameter_max_length"), QStringLiteral("0")},
                      {QStringLiteral("jit"), QStringLiteral("off")}};
    facts.logins.append(login);
    facts.databaseSettings = {{QStringLiteral("log_parameter_max_length"), QStringLiteral("0")},
                              {QStringLiteral("jit"), QStringLiteral("off")}};
    // The single grant of the database: CONNECT for caixa, which the "connect to pass on" row
    // makes grantable.
    facts.databaseGrants.append({QStringLiteral("caixa"), QStringLiteral("CONNECT"), false, true});
    // A superuser owns the database; only the "database of the login" row hands it to caixa.
    facts.databaseOwner = QStringLiteral("postgres");
    return facts;
}

// Each name changes one part of the facts; an empty or unknown name changes nothing. The reference
// is taken up front, which needs at least one login, and goodDeployment gives one.
void changeDeployment(DeploymentFacts &facts, const QString &change)
{
    LoginFacts &login = facts.logins.first();
    // Three changes together, as a login made by hand would have them, give the two lines about
    // inheriting and about the missing setting.
    if (change == QLatin1String("obvious login")) {
        login.inherits = true;
        login.bindsOutOfLog = false;
        login.settings.remove(QStringLiteral("log_parameter_max_length"));
    } else if (change == QLatin1String("no role password")) {
        facts.rolePasswordStored = false;
    } else if (change == QLatin1String("no suite role")) {
        // Replacing everything with default facts leaves only the line saying the role does not
        // exist.
        facts = DeploymentFacts();
    } else if (change == QLatin1String("suite role logs in")) {
        facts.suiteRoleCanLogIn = true;
    } else if (change == QLatin1String("suite role bypasses")) {
        facts.suiteRoleAttributes = {QStringLiteral("BYPASSRLS")};
    } else if (change == QLatin1String("suite role in a strong role")) {
        facts.suiteRoleMemberships = {QStringLiteral("pg_read_all_data")};
    } else if (change == QLatin1String("admin option")) {
        facts.members.first().adminOption = true;
    } else if (change == QLatin1String("group between")) {
        facts.members.append({QStringLiteral("grupo"), false, false});
    } else if (change == QLatin1String("strong login")) {
        login.attributes = {QStringLiteral("SUPERUSER"), QStringLiteral("CREATEROLE")};
    } else if (change == QLatin1String("login in a strong role")) {
        login.strongRoles = {QStringLiteral("pg_write_server_files")};
    } else if (change == QLatin1String("login starts as the role")) {
        login.settings.insert(QStringLiteral("role"), QStringLiteral("kovar_user"));
    } else if (change == QLatin1String("login logs values here")) {
        login.settings.insert(QStringLiteral("log_parameter_max_length"), QStringLiteral("-1"));
    } else if (change == QLatin1String("login with the error-log setting")) {
        login.settings.insert(QStringLiteral("log_parameter_max_length_on_error"), QStringLiteral("0"));
    } else if (change == QLatin1String("login overrides the database")) {
        login.settings.insert(QStringLiteral("jit"), QStringLiteral("on"));
    } else if (change == QLatin1String("connect for another role")) {
        facts.databaseGrants.append({QStringLiteral("mallory"), QStringLiteral("CONNECT"), false, false});
    } else if (change == QLatin1String("create for the login")) {
        facts.databaseGrants.append({QStringLiteral("caixa"), QStringLiteral("CREATE"), false, true});
    } else if (change == QLatin1String("temporary for the login")) {
        facts.databaseGrants.append({QStringLiteral("caixa"), QStringLiteral("TEMPORARY"), false, true});
    } else if (change == QLatin1String("connect to pass on")) {
        facts.databaseGrants.first().grantable = true;
    } else if (change == QLatin1String("database of the login")) {
        facts.databaseOwner = QStringLiteral("caixa");
        facts.databaseOwnedBySuite = true;
    }
}

} // namespace

void tst_ContractComparison::deploymentRules_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected"); // every line check prints, in order

    // With no change, the good deployment must yield no line.
    QTest::newRow("as add-login and install make it") << QString() << QStringList();
    QTest::newRow("login created the obvious way")
        << QStringLiteral("obvious login")
        << QStringList{QStringLiteral("deployment: login caixa inherits kovar_user's privileges without the role password "
                                      "(./kovar admin add-login caixa ... adopts it)"),
                       QStringLiteral("deployment: login caixa lacks log_parameter_max_length = 0: its role call would "
                                      "log the role password")};
    QTest::newRow("no role password stored")
        << QStringLiteral("no role password")
        << QStringList{QStringLiteral("deployment: kovar.role_senha holds no role password: no login can enable kovar_user")};
    QTest::newRow("no suite role") << QStringLiteral("no suite role")
                                   << QStringList{QStringLiteral("deployment: the role kovar_user does not exist")};
    QTest::newRow("kovar_user can log in")
        << QStringLiteral("suite role logs in")
        << QStringList{QStringLiteral("deployment: the role kovar_user can log in; it must not (alter role kovar_user nologin)")};
    QTest::newRow("kovar_user with BYPASSRLS")
        << QStringLiteral("suite role bypasses")
        << QStringList{QStringLiteral("deployment: the role kovar_user has BYPASSRLS, which every session that enables it "
                                      "would have (alter role kovar_user nobypassrls)")};
    QTest::newRow("kovar_user a member of pg_read_all_data")
        << QStringLiteral("suite role in a strong role")
        << QStringList{QStringLiteral("deployment: the role kovar_user is a member of pg_read_all_data: every session that "
                                      "enables it gets pg_read_all_data's rights (revoke pg_read_all_data from kovar_user)")};
    QTest::newRow("ADMIN OPTION on kovar_user")
        << QStringLiteral("admin option")
        << QStringList{QStringLiteral("deployment: caixa holds kovar_user with ADMIN OPTION: it can give the role to any "
                                      "role (revoke admin option for kovar_user from caixa)")};
    QTest::newRow("a group role given kovar_user")
        << QStringLiteral("group between")
        << QStringList{QStringLiteral("deployment: the role grupo is a member of kovar_user but no login: whoever is given "
                                      "grupo reaches the suite's rights (revoke kovar_user from grupo)")};
    QTest::newRow("login with SUPERUSER and CREATEROLE")
        << QStringLiteral("strong login")
        << QStringList{QStringLiteral("deployment: login caixa has SUPERUSER, which a login of the suite must not have "
                                      "(alter role caixa nosuperuser)"),
                       QStringLiteral("deployment: login caixa has CREATEROLE, which a login of the suite must not have "
                                      "(alter role caixa nocreaterole)")};
    QTest::newRow("login in pg_write_server_files")
        << QStringLiteral("login in a strong role")
        << QStringList{QStringLiteral("deployment: login caixa is a member of pg_write_server_files, which carries rights "
                                      "beyond the suite's (revoke pg_write_server_files from caixa)")};
    QTest::newRow("login that starts its sessions as kovar_user")
        << QStringLiteral("login starts as the role")
        << QStringList{QStringLiteral("deployment: login caixa has role = kovar_user in this database, a setting the "
                                      "contract does not give it")};
    QTest::newRow("login whose bound values are logged here")
        << QStringLiteral("login logs values here")
        << QStringList{QStringLiteral("deployment: login caixa has log_parameter_max_length = -1 in this database; the "
                                      "contract has 0")};
    QTest::newRow("login that keeps values out of error logs too") << QStringLiteral("login with the error-log setting")
                                                                   << QStringList();
    QTest::newRow("login that overrides the database's setting")
        << QStringLiteral("login overrides the database")
        << QStringList{QStringLiteral("deployment: login caixa has jit = on in this database; the contract has off")};
    QTest::newRow("TEMPORARY for the login") << QStringLiteral("temporary for the login") << QStringList();
    QTest::newRow("CONNECT for a role that is no login of the suite")
        << QStringLiteral("connect for another role")
        << QStringList{QStringLiteral("deployment: mallory holds CONNECT on this database; only the suite's logins hold "
                                      "privileges on it, CONNECT and TEMPORARY without grant option")};
    QTest::newRow("CREATE for the login")
        << QStringLiteral("create for the login")
        << QStringList{QStringLiteral("deployment: caixa holds CREATE on this database; only the suite's logins hold "
                                      "privileges on it, CONNECT and TEMPORARY without grant option")};
    QTest::newRow("CONNECT the login may pass on")
        << QStringLiteral("connect to pass on")
        << QStringList{QStringLiteral("deployment: caixa holds CONNECT with grant option on this database; only the "
                                      "suite's logins hold privileges on it, CONNECT and TEMPORARY without grant option")};
    QTest::newRow("database owned by a login")
        << QStringLiteral("database of the login")
        << QStringList{QStringLiteral("deployment: this database belongs to caixa, a role of the suite, which may change "
                                      "anything in it (alter database ... owner to the installing superuser)")};
}

// The lists are compared whole, so both the order and the exact wording of the lines matter.
void tst_ContractComparison::deploymentRules()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);

    DeploymentFacts facts = goodDeployment();
    changeDeployment(facts, change);
    QStringList said;
    for (const ContractDifference &difference : DeploymentRules::check(facts))
        said << difference.text();
    QCOMPARE(said, expected);
}

void tst_ContractComparison::installPreflight_data()
{
    QTest::addColumn<QString>("change");
    // Only a part of the refusal is matched, so a row fixes the reason but not the full sentence.
    QTest::addColumn<QString>("expected"); // a part of the refusal; empty: none

    QTest::newRow("a good server") << QString() << QString();
    QTest::newRow("not a superuser") << QStringLiteral("superuser") << QStringLiteral("postgres is not a superuser");
    QTest::newRow("LATIN1 database") << QStringLiteral("encoding") << QStringLiteral("the encoding LATIN1");
    QTest::newRow("server 14") << QStringLiteral("version") << QStringLiteral("PostgreSQL 15 or later");
    QTest::newRow("no contrib") << QStringLiteral("contrib") << QStringLiteral("extension pgcrypto");
    QTest::newRow("installed") << QStringLiteral("installed") << QStringLiteral("already holds the suite (contract version 3)");
    QTest::newRow("no role password") << QStringLiteral("password") << QStringLiteral("role password is not set");
}

void tst_ContractComparison::installPreflight()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);

    ServerFacts facts = goodServer();
    // Each row spoils one fact of the good server; "password" changes no fact and acts only
    // through the last argument below.
    if (change == QLatin1String("superuser"))
        facts.superuser = false;
    else if (change == QLatin1String("encoding"))
        facts.encoding = QStringLiteral("LATIN1");
    else if (change == QLatin1String("version"))
        facts.serverVersion = 140010;
    else if (change == QLatin1String("contrib"))
        facts.availableExtensions = {QStringLiteral("plpgsql")};
    else if (change == QLatin1String("installed")) {
        // A recorded version of 3 on a database that holds the suite should refuse a fresh
        // install.
        facts.suitePresent = facts.versionRecorded = true;
        facts.version = 3;
    }
    // The required extensions are passed in; the last argument is false only in the "password"
    // row, whose expected refusal is that the role password is not set.
    const QString refusal = Preflight::forInstall(facts, {QStringLiteral("pgcrypto"), QStringLiteral("pg_trgm")},
                                                  change != QLatin1String("password"));
    // An empty expectation needs an empty refusal, not just one that lacks some text.
    if (expected.isEmpty())
        QCOMPARE(refusal, QString());
    else
        QVERIFY2(refusal.contains(expected), qPrintable(refusal));
}

void tst_ContractComparison::upgradePreflight_data()
{
    // A recorded value of 0 stands for no version recorded, which is kept apart from the number
    // itself below.
    QTest::addColumn<int>("recorded"); // 0: none
    QTest::addColumn<QString>("expected");

    QTest::newRow("first version") << 1 << QString();
    QTest::newRow("a change's version") << 3 << QString();
    QTest::newRow("the newest") << 5 << QString();
    QTest::newRow("a number no file carries") << 4 << QStringLiteral("version 4, which these files do not know");
    QTest::newRow("newer than the files") << 9 << QStringLiteral("version 9, which these files do not know");
    QTest::newRow("none recorded") << 0 << QStringLiteral("records no contract version");
}

// The folder knows version 1 and the change numbers 3 and 5; 4, which falls between them, and 9,
// which lies beyond them, are both unknown and refused.
void tst_ContractComparison::upgradePreflight()
{
    QFETCH(int, recorded);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    write(folder.filePath(QStringLiteral("manifest")), "schema/a.sql\n");
    write(folder.filePath(QStringLiteral("schema/a.sql")), "select 1;\n");
    write(folder.filePath(QStringLiteral("changes/0003-b.sql")), "select 1;\n");
    write(folder.filePath(QStringLiteral("changes/0005-c.sql")), "select 1;\n");
    const ContractFiles files = ContractFiles::read(folder.path());

    ServerFacts facts = goodServer();
    facts.suitePresent = true;
    // Without a recorded version, the version field is left as goodServer set it.
    facts.versionRecorded = recorded != 0;
    if (recorded)
        facts.version = recorded;
    const QString refusal = Preflight::forUpgrade(facts, files);
    if (expected.isEmpty())
        QCOMPARE(refusal, QString());
    else
        QVERIFY2(refusal.contains(expected), qPrintable(refusal));
}

// The manifest's comment and blank lines are skipped, and demo/ entries are kept apart from base
// files. README.md in changes/ is ignored. Changes are ordered by number, not by when they were
// written, and extensions are gathered from CREATE EXTENSION statements in any letter case, with
// or without "if not exists".
void tst_ContractComparison::changeFiles()
{
    QTemporaryDir folder;
    write(folder.filePath(QStringLiteral("manifest")),
          "# comment\nschema/a.sql\n\nroles.sql\ndemo/01.sql\n");
    write(folder.filePath(QStringLiteral("schema/a.sql")), "create extension if not exists pgcrypto;\nselect 1;\n");
    write(folder.filePath(QStringLiteral("roles.sql")), "select 1;\n");
    write(folder.filePath(QStringLiteral("changes/0010-later.sql")), "select 1;\n");
    write(folder.filePath(QStringLiteral("changes/0002-dblink.sql")), "CREATE EXTENSION dblink;\n");
    write(folder.filePath(QStringLiteral("changes/README.md")), "not a change\n");

    const ContractFiles files = ContractFiles::read(folder.path());
    QCOMPARE(files.baseFiles(), (QStringList{QStringLiteral("schema/a.sql"), QStringLiteral("roles.sql")}));
    QCOMPARE(files.demoFiles(), QStringList{QStringLiteral("demo/01.sql")});
    QCOMPARE(files.newestVersion(), 10);
    // Version 1 is known without any change file; 2 and 10 come from the changes, and 5 has no
    // file.
    QVERIFY(files.knowsVersion(1));
    QVERIFY(files.knowsVersion(2));
    QVERIFY(!files.knowsVersion(5));
    QCOMPARE(files.changesAfter(1).size(), 2);
    // 0002 comes first even though 0010 was written first.
    QCOMPARE(files.changesAfter(1).first().path, QStringLiteral("changes/0002-dblink.sql"));
    QCOMPARE(files.changesAfter(2).size(), 1);
    QCOMPARE(files.changesAfter(10).size(), 0);
    // pgcrypto comes from a base file and dblink from a change, in that order.
    QCOMPARE(files.extensions(), (QStringList{QStringLiteral("pgcrypto"), QStringLiteral("dblink")}));

    QTemporaryDir first;
    write(first.filePath(QStringLiteral("manifest")), "schema/a.sql\n");
    // A folder with no changes/ folder at all reports FirstVersion as its newest version.
    QCOMPARE(ContractFiles::read(first.path()).newestVersion(), ContractFiles::FirstVersion);
}

void tst_ContractComparison::badChangeFiles_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no number") << QStringList{QStringLiteral("dblink.sql")} << QStringLiteral("is not named NNNN-name.sql");
    QTest::newRow("number 1") << QStringList{QStringLiteral("0001-first.sql")} << QStringLiteral("change numbers start at 2");
    QTest::newRow("same number twice") << QStringList{QStringLiteral("0002-a.sql"), QStringLiteral("0002-b.sql")}
                                       << QStringLiteral("carry the same number");
}

// Each row's file names must make read throw AdminError with the Refused exit code; QFAIL catches
// a read that returns.
void tst_ContractComparison::badChangeFiles()
{
    QFETCH(QStringList, names);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    write(folder.filePath(QStringLiteral("manifest")), "schema/a.sql\n");
    for (const QString &name : names)
        write(folder.filePath(QStringLiteral("changes/") + name), "select 1;\n");
    try {
        // The result is unused; only the throw matters.
        ContractFiles::read(folder.path());
        QFAIL("the files were read");
    } catch (const AdminError &error) {
        QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
        QCOMPARE(error.exitCode(), AdminError::Refused);
    }
}

QTEST_GUILESS_MAIN(tst_ContractComparison)
#include "tst_contractcomparison.moc"
