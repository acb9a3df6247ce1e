// A site whose database was loaded before databases recorded their contract version: the first
// version's files (from the history of this checkout), loaded without a version record or the
// database's settings, on a throwaway shared server. adopt --as N records N only when the
// database, upgraded from N by the change files, is the contract exactly; then upgrade takes it
// on. Every refusal leaves the database as it was, the differences listed.

#include "programrun.h"
#include "throwawayserver.h"

#include <tools/admin/contractfiles.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using kovar::admin::ContractFiles;
using kovar::admin::test::ThrowawayServer;

namespace {

using Outcome = kovar::admin::test::ProgramOutcome;

// The commit whose db/ folder is the first contract version (the database as it was before the
// first change file).
const char *const FirstVersionCommit = "5ebb1afa14c46f9aea657b315b5610ee3dd9a79b";
// The database loaded from the first version's files with no version recorded, cloned by each case.
const QString Unversioned = QStringLiteral("site_unversioned");
const QString Clerk = QStringLiteral("clerk");
constexpr int Watchdog = 240000; // every program run ends or is killed within this

// What adopt must leave as it was when it refuses: the version table, the database's settings,
// and what the change files would have added had the trial been kept.
const char *const Traces =
    "select coalesce(to_regclass('kovar.versao_contrato')::text, '-')"
    "    || '/' || (select count(*) from pg_db_role_setting s join pg_database d on d.oid = s.setdatabase"
    "                where d.datname = current_database() and s.setrole = 0)"
    "    || '/' || (select count(*) from pg_extension where extname = 'dblink')"
    "    || '/' || (select count(*) from pg_indexes where schemaname = 'kovar_mat')";

} // namespace

class tst_Adopt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void adoptsTheFirstVersionAndUpgradeTakesItOn();
    void refusals_data();
    void refusals();

private:
    Outcome admin(const QStringList &arguments);
    QString sql(const QString &database, const QString &statement) const;
    void createDatabase(const QString &name, const QString &options = QString());
    QString firstVersionFiles();
    QMap<QString, QString> rowCounts(const QString &database);

    ThrowawayServer m_server;
    QTemporaryDir m_scratch;
    QString m_rolePassword = QStringLiteral("Adopt%1").arg(QCoreApplication::applicationPid());
    int m_newest = 0;
};

Outcome tst_Adopt::admin(const QStringList &arguments)
{
    QProcessEnvironment env = m_server.environment();
    env.insert(QStringLiteral("KOVAR_ROLE_PASSWORD"), m_rolePassword);
    return kovar::admin::test::runProgram(QStringLiteral(KOVAR_ADMIN_PATH), arguments, env, QByteArray(), {}, Watchdog);
}

QString tst_Adopt::sql(const QString &database, const QString &statement) const
{
    return m_server.psqlOrError(database, statement);
}

void tst_Adopt::createDatabase(const QString &name, const QString &options)
{
    const QString said = sql(QStringLiteral("postgres"), QStringLiteral("create database %1 %2").arg(name, options));
    QVERIFY2(said.isEmpty(), qPrintable(said));
}

QString tst_Adopt::firstVersionFiles()
{
    const QString first = m_scratch.filePath(QStringLiteral("first"));
    QDir().mkpath(first);
    QProcess archive;
    archive.setWorkingDirectory(QStringLiteral(KOVAR_SOURCE_DIR));
    archive.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                         QStringLiteral("git archive %1 db | tar -x -C '%2'").arg(QLatin1String(FirstVersionCommit), first)});
    if (!archive.waitForFinished(60000) || archive.exitCode() != 0)
        return QString();
    return first + QStringLiteral("/db");
}

QMap<QString, QString> tst_Adopt::rowCounts(const QString &database)
{
    // The version table is what adopt writes; every other table must keep its rows.
    QMap<QString, QString> counts = m_server.suiteRowCounts(database);
    counts.remove(QStringLiteral("kovar.versao_contrato"));
    return counts;
}

void tst_Adopt::initTestCase()
{
    const QString error = m_server.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_newest = ContractFiles::read(ContractFiles::defaultFolder()).newestVersion();
    QVERIFY2(m_newest > ContractFiles::FirstVersion, "adopting needs a version before the newest to adopt");
    const QString first = firstVersionFiles();
    QVERIFY2(!first.isEmpty(), "the first version's files are not in the history of this checkout");
    QCOMPARE(ContractFiles::read(first).newestVersion(), ContractFiles::FirstVersion);

    // The first version's files loaded the way a site loaded them before the version was recorded:
    // the schema, routines, role and demo data, without the version table and the database's settings.
    createDatabase(Unversioned);
    const Outcome loaded = admin({QStringLiteral("install"), QStringLiteral("--demo"), QStringLiteral("--files"), first,
                                  QStringLiteral("--db"), m_server.conninfo(Unversioned)});
    QVERIFY2(loaded.exitCode == 0, qPrintable(loaded.err));
    QCOMPARE(sql(Unversioned, QStringLiteral("drop table kovar.versao_contrato")), QString());
    QCOMPARE(sql(Unversioned, QStringLiteral("alter database %1 reset all").arg(Unversioned)), QString());
    QCOMPARE(sql(Unversioned, QString::fromLatin1(Traces)), QStringLiteral("-/0/0/%1")
                 .arg(sql(Unversioned, QStringLiteral("select count(*) from pg_indexes where schemaname = 'kovar_mat'"))));

    // Such a database is what upgrade refuses.
    const Outcome upgrade = admin({QStringLiteral("upgrade"), QStringLiteral("--db"), m_server.conninfo(Unversioned)});
    QCOMPARE(upgrade.exitCode, 2);
    QVERIFY2(upgrade.err.contains(QStringLiteral("records no contract version")), qPrintable(upgrade.err));

    // A login of the server that is no superuser.
    QCOMPARE(sql(QStringLiteral("postgres"), QStringLiteral("create role %1 login password 'clerk-%2'")
                                                 .arg(Clerk).arg(QCoreApplication::applicationPid())),
             QString());
    m_server.rememberPassword(Clerk, QStringLiteral("clerk-%1").arg(QCoreApplication::applicationPid()));
}

void tst_Adopt::adoptsTheFirstVersionAndUpgradeTakesItOn()
{
    const QString db = QStringLiteral("site_adopted");
    createDatabase(db, QStringLiteral("template ") + Unversioned);
    const QMap<QString, QString> before = rowCounts(db);
    QVERIFY(before.value(QStringLiteral("kovar_mat.solicitacao_compra")).toInt() > 0);

    const Outcome adopted = admin({QStringLiteral("adopt"), QStringLiteral("--as"), QStringLiteral("1"),
                                   QStringLiteral("--db"), m_server.conninfo(db)});
    QVERIFY2(adopted.exitCode == 0, qPrintable(adopted.out + adopted.err));
    QCOMPARE(adopted.out.trimmed(), QStringLiteral("site_adopted records contract version 1 (adopted); upgrade brings it to %1")
                                        .arg(m_newest));
    QCOMPARE(sql(db, QStringLiteral("select string_agg(versao || ' ' || passo, ',') from kovar.versao_contrato")),
             QStringLiteral("1 adopt"));
    // The trial upgrade was undone: the database is still the first version, with its rows.
    QCOMPARE(sql(db, QStringLiteral("select count(*) from pg_extension where extname = 'dblink'")), QStringLiteral("0"));
    QCOMPARE(rowCounts(db), before);
    // It carries the settings of every database of the suite.
    QCOMPARE(sql(db, QStringLiteral("select string_agg(c, ',' order by c) from pg_db_role_setting s, unnest(s.setconfig) c"
                                    " where s.setrole = 0 and s.setdatabase = (select oid from pg_database where datname = '%1')")
                         .arg(db)),
             QStringLiteral("jit=off,log_parameter_max_length=0,log_parameter_max_length_on_error=0"));

    const Outcome upgraded = admin({QStringLiteral("upgrade"), QStringLiteral("--db"), m_server.conninfo(db)});
    QVERIFY2(upgraded.exitCode == 0, qPrintable(upgraded.err));
    const Outcome checked = admin({QStringLiteral("check"), QStringLiteral("--db"), m_server.conninfo(db)});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err));
    // Every table of the first version keeps its rows; the change files may add tables of their own.
    const QMap<QString, QString> after = rowCounts(db);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());

    // Adopted once: a second adopt finds the version recorded.
    const Outcome again = admin({QStringLiteral("adopt"), QStringLiteral("--as"), QStringLiteral("1"),
                                 QStringLiteral("--db"), m_server.conninfo(db)});
    QCOMPARE(again.exitCode, 2);
    QVERIFY2(again.err.startsWith(QStringLiteral("kovar-admin: the database records contract version %1 already").arg(m_newest)),
             qPrintable(again.err));
}

void tst_Adopt::refusals_data()
{
    QTest::addColumn<QString>("setup");      // how the case's database is made
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refusal");    // the start of the one line on standard error
    QTest::addColumn<QString>("difference"); // a line the refusal lists on standard output, or none

    const QString newest = QStringLiteral("NEWEST");
    QTest::newRow("the first version taken for the newest is refused with what the change files add")
        << QStringLiteral("unversioned") << QStringList{QStringLiteral("--as"), newest}
        << QStringLiteral("%1 differs from contract version NEWEST in") << QStringLiteral("missing: extension dblink");
    QTest::newRow("the first version with a column dropped is refused as the first version")
        << QStringLiteral("unversioned,dropped column") << QStringList{QStringLiteral("--as"), QStringLiteral("1")}
        << QStringLiteral("%1 differs from contract version 1 in")
        << QStringLiteral("missing: column kovar.config_kovar.utiliza_lead_time");
    QTest::newRow("the first version with a routine changed is refused as the first version")
        << QStringLiteral("unversioned,changed routine") << QStringList{QStringLiteral("--as"), QStringLiteral("1")}
        << QStringLiteral("%1 differs from contract version 1 in")
        << QStringLiteral("differs: routine kovar.pkg_kovar_get_no_delete(): body differs from the contract's");
    QTest::newRow("the newest version without its record is refused as the first: a change file does not apply")
        << QStringLiteral("newest,record dropped") << QStringList{QStringLiteral("--as"), QStringLiteral("1")}
        << QStringLiteral("the database is not at contract version 1: changes/") << QString();
    QTest::newRow("a database that records its version is refused")
        << QStringLiteral("newest") << QStringList{QStringLiteral("--as"), QStringLiteral("1")}
        << QStringLiteral("the database records contract version NEWEST already") << QString();
    QTest::newRow("a version the files do not know is refused")
        << QStringLiteral("unversioned") << QStringList{QStringLiteral("--as"), QStringLiteral("99")}
        << QStringLiteral("these files do not know contract version 99") << QString();
    QTest::newRow("adopt without the version is refused")
        << QStringLiteral("unversioned") << QStringList{}
        << QStringLiteral("adopt needs --as N") << QString();
    QTest::newRow("a database without the suite is refused")
        << QStringLiteral("empty") << QStringList{QStringLiteral("--as"), QStringLiteral("1")}
        << QStringLiteral("the database does not hold the suite") << QString();
    QTest::newRow("a login that is no superuser is refused")
        << QStringLiteral("unversioned,as clerk") << QStringList{QStringLiteral("--as"), QStringLiteral("1")}
        << QStringLiteral("clerk is not a superuser of the server; adopt needs one") << QString();
}

void tst_Adopt::refusals()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    QFETCH(QString, difference);

    static int cases = 0;
    const QString db = QStringLiteral("refused_%1").arg(++cases);
    const QStringList steps = setup.split(QLatin1Char(','));
    if (steps.contains(QLatin1String("unversioned")))
        createDatabase(db, QStringLiteral("template ") + Unversioned);
    else
        createDatabase(db);
    if (steps.contains(QLatin1String("newest"))) {
        const Outcome installed = admin({QStringLiteral("install"), QStringLiteral("--db"), m_server.conninfo(db)});
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.err));
    }
    if (steps.contains(QLatin1String("record dropped")))
        QCOMPARE(sql(db, QStringLiteral("drop table kovar.versao_contrato")), QString());
    if (steps.contains(QLatin1String("dropped column")))
        QCOMPARE(sql(db, QStringLiteral("alter table kovar.config_kovar drop column utiliza_lead_time")), QString());
    if (steps.contains(QLatin1String("changed routine"))) {
        QCOMPARE(sql(db, QStringLiteral("create or replace function kovar.pkg_kovar_get_no_delete() returns integer"
                                        " language sql stable as $$ select 0 $$")),
                 QString());
    }
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("NEWEST"), QString::number(m_newest));
    refusal.replace(QStringLiteral("NEWEST"), QString::number(m_newest));
    refusal.replace(QStringLiteral("%1"), db);

    const QString user = steps.contains(QLatin1String("as clerk")) ? Clerk : ThrowawayServer::Superuser;
    const QString before = sql(db, QString::fromLatin1(Traces));
    const Outcome refused = admin(QStringList{QStringLiteral("adopt")} + arguments
                                  + QStringList{QStringLiteral("--db"), m_server.conninfo(db, user)});
    QCOMPARE(refused.exitCode, 2);
    const QStringList errors = refused.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("kovar-admin: ") + refusal), qPrintable(errors.first()));
    const QStringList listed = refused.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (difference.isEmpty())
        QCOMPARE(listed, QStringList());
    else
        QVERIFY2(listed.contains(difference), qPrintable(refused.out));
    QCOMPARE(sql(db, QString::fromLatin1(Traces)), before);
}

QTEST_GUILESS_MAIN(tst_Adopt)
#include "tst_adopt.moc"
