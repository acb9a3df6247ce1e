// Secrets: the database role password and any login password stay out of the repository, the
// hand-over table, the messages of a failed connection and the host's command line, and the role
// password file is its owner's alone.

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <session/rolepassword.h>
#include <session/tdatamodule_library.h>
#include <tests/support/testdatabase.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <libpq-fe.h>

#include <memory>

#include <unistd.h>

using kovar::test::TestDatabase;

namespace {

struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnCloser>;

// A value that appears nowhere unless this test put it there.
const QString ProbePassword = QStringLiteral("Pr0be-Senha-7f3c91");

// Every text a user or a log could get from a failed connection.
QString everyText(const kovar::db::DbError &error)
{
    return QStringList{QString::fromUtf8(error.what()), error.message(), error.sqlState(), error.statement(),
                       error.detail()}
        .join(QLatin1Char('\n'));
}

} // namespace

class tst_Secrets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void repositoryHoldsNoSecret();
    void hostHandsOverNoSecret();
    void hostRefusesAPasswordOnItsCommandLine();
    void connectionFailuresNameNoSecret_data();
    void connectionFailuresNameNoSecret();
    void rolePasswordFileIsTheOwnersOnly();
    void loginsKeepBoundValuesOutOfTheServerLog();

private:
    static QStringList sourceFiles();
    void captureHandOver();
    static void checkOwnersOnly(const QString &path);
    QString statementLogSince(const QString &log, qint64 offset) const;
    // The passwords in force for this run: the role password and the probe.
    QStringList secrets() const;
    QString adminScalar(const QString &sql) const;

    ConnPtr m_admin;
    QByteArray m_rolePassword;
    QProcess *m_host = nullptr;
};

void tst_Secrets::initTestCase()
{
    m_rolePassword = qgetenv("KOVAR_ROLE_PASSWORD");
    QVERIFY2(!m_rolePassword.isEmpty(), "KOVAR_ROLE_PASSWORD is not set: run the tests with ./kovar test");
    m_admin.reset(PQconnectdb(TestDatabase::instance().adminConninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    kovar::test::exec(m_admin.get(), QStringLiteral("set client_min_messages = warning"));
}

void tst_Secrets::cleanup()
{
    qputenv("KOVAR_ROLE_PASSWORD", m_rolePassword);
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "drop trigger if exists tst_secret_handover_copy on kovar.kovar_session_dados;"
        "do $$ begin execute format('alter database %I reset log_statement', current_database()); end $$"));
    if (m_host) {
        m_host->kill();
        m_host->waitForFinished(5000);
        delete m_host;
        m_host = nullptr;
    }
}

QStringList tst_Secrets::secrets() const
{
    QStringList list{QString::fromUtf8(m_rolePassword), ProbePassword};
    QFile file(kovar::session::RolePassword::filePath());
    if (file.open(QIODevice::ReadOnly)) {
        const QString stored = QString::fromUtf8(file.readAll()).trimmed();
        if (!stored.isEmpty())
            list << stored;
    }
    list.removeDuplicates();
    return list;
}

QString tst_Secrets::adminScalar(const QString &sql) const
{
    return kovar::test::scalar(m_admin.get(), sql);
}

// The files of the sources: those git tracks in a checkout, every file of the tree (build
// folders and version-control data left out) in an exported tree, as CI or a release builds it.
QStringList tst_Secrets::sourceFiles()
{
    const QDir root(QStringLiteral(KOVAR_SOURCE_DIR));
    QProcess git;
    git.setWorkingDirectory(root.path());
    git.start(QStringLiteral("git"), {QStringLiteral("ls-files"), QStringLiteral("-z")});
    QStringList files;
    if (git.waitForFinished(30000) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0) {
        for (const QByteArray &name : git.readAllStandardOutput().split('\0')) {
            if (!name.isEmpty())
                files << QString::fromUtf8(name);
        }
        return files;
    }
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        // A build folder holds the compiler's output, the version-control folder its own data.
        if (top == QLatin1String(".git") || top.startsWith(QLatin1String("build"))
            || QFileInfo::exists(root.filePath(top + QStringLiteral("/CMakeCache.txt"))))
            continue;
        files << relative;
    }
    return files;
}

void tst_Secrets::repositoryHoldsNoSecret()
{
    const QStringList files = sourceFiles();
    QVERIFY2(files.size() > 50, qPrintable(QStringLiteral("only %1 source files found").arg(files.size())));
    QVERIFY(files.contains(QStringLiteral("kovar")));

    // A password written into a libpq connection string or URI, an environment setting or a role
    // call, rather than read from where deployments keep it.
    const QRegularExpression builtIn(
        QStringLiteral("(\\bpassword=[^\\s'\"$%{}<>)\\]]{3,}"
                       "|PGPASSWORD\\s*=\\s*['\"]?[A-Za-z0-9_!@#%^&*+-][A-Za-z0-9_!@#%^&*.+-]{2,}"
                       "|KOVAR_ROLE_PASSWORD\\s*=\\s*['\"]?[A-Za-z0-9_!@#%^&*+-][A-Za-z0-9_!@#%^&*.+-]{2,}"
                       "|enable_role\\s*\\(\\s*'[^']*'\\s*,\\s*'[^']+'"
                       "|postgres(ql)?://[^:/@\\s]+:[^@\\s]+@)"));
    QStringList values = secrets();
    values.removeAll(ProbePassword); // this test's own made-up value
    QStringList found;
    for (const QString &name : files) {
        QFile file(QDir(QStringLiteral(KOVAR_SOURCE_DIR)).filePath(name));
        if (!file.open(QIODevice::ReadOnly) || file.size() > 8 * 1024 * 1024)
            continue;
        const QByteArray content = file.readAll();
        for (const QString &value : values) {
            if (content.contains(value.toUtf8()))
                found << name + QStringLiteral(": holds a password in force");
        }
        const QRegularExpressionMatch match = builtIn.match(QString::fromUtf8(content));
        if (match.hasMatch())
            found << name + QStringLiteral(": built-in password \"%1\"").arg(match.captured(0));
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// The host runs as a deployment runs it. Everything it leaves behind is captured whole: every
// hand-over row it writes (a trigger copies each one before the module deletes it), every
// statement of every session of the database (the server's statement log) and its command line;
// none of it may carry a password.
void tst_Secrets::hostHandsOverNoSecret()
{
    // The server writes its log where the cluster's scripts put it: beside the data folder.
    const QString log = QDir(adminScalar(QStringLiteral("select current_setting('data_directory')")))
                            .absoluteFilePath(QStringLiteral("../server.log"));
    const QString logSize = adminScalar(QStringLiteral("select (pg_stat_file('%1', true)).size").arg(log));
    QVERIFY2(!logSize.isEmpty() && !logSize.startsWith(QLatin1Char('<')),
             qPrintable(QStringLiteral("the server's statement log is not at %1: %2").arg(log, logSize)));
    captureHandOver();
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "do $$ begin execute format('alter database %I set log_statement = ''all''', current_database()); end $$"));

    const QString application = QStringLiteral("kovar_secret_probe_%1").arg(QCoreApplication::applicationPid());
    m_host = new QProcess;
    m_host->setProcessChannelMode(QProcess::ForwardedChannels);
    m_host->start(QStringLiteral(KOVAR_HOST_PATH),
                  {QStringLiteral("--modeless"), QStringLiteral("--module"), QStringLiteral(KOVAR_MODULE_PATH),
                   QStringLiteral("--db"),
                   TestDatabase::instance().conninfo() + QStringLiteral(" application_name=") + application});
    QVERIFY(m_host->waitForStarted(10000));

    // The screen is up once its list statement has run on the host's session. (A watchdog for a
    // host that never gets there, not a figure the test judges.)
    const QString backend = QStringLiteral("select pid from pg_stat_activity where application_name = '%1'").arg(application);
    QElapsedTimer watchdog;
    watchdog.start();
    bool listed = false;
    while (watchdog.elapsed() < 60000 && m_host->state() == QProcess::Running) {
        const QString pid = adminScalar(backend);
        if (!pid.isEmpty()
            && adminScalar(QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and query ilike '%v_solicitacao_compra%'")
                               .arg(pid)) == QLatin1String("1")) {
            listed = true;
            break;
        }
        QTest::qWait(50);
    }
    QVERIFY2(listed, "the host's screen did not show its list");

    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(m_host->processId()));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    const QByteArray commandLine = cmdline.readAll();
    QVERIFY(commandLine.contains("--db"));

    // After the hand-over the module has deleted the rows of its session; the capture kept them.
    QCOMPARE(adminScalar(QStringLiteral("select count(*) from kovar.kovar_session_dados")), QStringLiteral("0"));
    const QString handedOver = adminScalar(QStringLiteral(
        "select string_agg(name || '=' || coalesce(c_value, '') || '=' || coalesce(n_value::text, ''), E'\\n' order by id)"
        " from public.tst_secret_handover"));
    QVERIFY2(handedOver.contains(QLatin1String("USER NAME")), qPrintable(QStringLiteral("hand-over seen: ") + handedOver));

    const QString logged = statementLogSince(log, logSize.toLongLong());
    // The log holds the host's statements: the hand-over read and the screen's list.
    QVERIFY2(logged.contains(QLatin1String("kovar_session"), Qt::CaseInsensitive), qPrintable(logged.left(2000)));
    QVERIFY2(logged.contains(QLatin1String("v_solicitacao_compra"), Qt::CaseInsensitive), qPrintable(logged.left(2000)));

    for (const QString &secret : secrets()) {
        QVERIFY2(!commandLine.contains(secret.toUtf8()), "a password shows on the host's command line");
        QVERIFY2(!logged.contains(secret), "a password shows in a statement of a session (server log)");
        QVERIFY2(!handedOver.contains(secret), "a password was handed over in the session table");
    }
}

// Every row written to the hand-over table is copied, as written, into a table of this test.
void tst_Secrets::captureHandOver()
{
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "create table if not exists public.tst_secret_handover (id bigserial primary key, operation text,"
        " name varchar(100), c_value varchar(4000), n_value numeric);"
        "truncate public.tst_secret_handover;"
        "create or replace function public.tst_secret_handover_copy() returns trigger language plpgsql"
        " security definer set search_path = pg_catalog as $$"
        " begin"
        "   insert into public.tst_secret_handover (operation, name, c_value, n_value)"
        "   values (tg_op, new.name, new.c_value, new.n_value);"
        "   return new;"
        " end $$;"
        "drop trigger if exists tst_secret_handover_copy on kovar.kovar_session_dados;"
        "create trigger tst_secret_handover_copy after insert or update on kovar.kovar_session_dados"
        " for each row execute function public.tst_secret_handover_copy()"));
}

// What the server logged after `offset` bytes of its log.
QString tst_Secrets::statementLogSince(const QString &log, qint64 offset) const
{
    const QString size = adminScalar(QStringLiteral("select (pg_stat_file('%1')).size").arg(log));
    const qint64 length = size.toLongLong() - offset;
    if (length <= 0)
        return QString();
    const QString hex = adminScalar(QStringLiteral("select encode(pg_read_binary_file('%1', %2, %3), 'hex')")
                                        .arg(log).arg(offset).arg(length));
    return QString::fromUtf8(QByteArray::fromHex(hex.toLatin1()));
}

void tst_Secrets::hostRefusesAPasswordOnItsCommandLine()
{
    QProcess host;
    host.start(QStringLiteral(KOVAR_HOST_PATH),
               {QStringLiteral("--db"), TestDatabase::instance().conninfo() + QStringLiteral(" password=") + ProbePassword});
    QVERIFY(host.waitForFinished(20000));
    QCOMPARE(host.exitCode(), 2);
    const QString said = QString::fromLocal8Bit(host.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("~/.pgpass")), qPrintable(said));
    QVERIFY(!said.contains(ProbePassword));
}

void tst_Secrets::connectionFailuresNameNoSecret_data()
{
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QString>("rolePassword");
    const QString conninfo = TestDatabase::instance().conninfo();
    QTest::newRow("wrong role password") << conninfo << ProbePassword;
    QTest::newRow("password in the server setting, server away")
        << QStringLiteral("host=/nonexistent/kovar dbname=kovar password=") + ProbePassword << QString::fromUtf8(m_rolePassword);
    QTest::newRow("password in a server URI, server away")
        << QStringLiteral("postgresql://joao:") + ProbePassword + QStringLiteral("@/kovar?host=/nonexistent/kovar")
        << QString::fromUtf8(m_rolePassword);
    QTest::newRow("password in the server setting, wrong role password")
        << conninfo + QStringLiteral(" password=") + ProbePassword << ProbePassword;
}

// The module opens its own session from the hand-over settings; whatever fails, neither the error
// nor the settings it reports carry a password.
void tst_Secrets::connectionFailuresNameNoSecret()
{
    QFETCH(QString, serverName);
    QFETCH(QString, rolePassword);
    qputenv("KOVAR_ROLE_PASSWORD", rolePassword.toUtf8());

    kovar::session::TDataModule_Library module;
    kovar::db::Database &database = module.Database1();
    database.setParamValue(QStringLiteral("SERVER NAME"), serverName);
    QVERIFY(!database.connectionString().contains(ProbePassword));
    QString said;
    try {
        database.open();
        QFAIL("the session opened");
    } catch (const kovar::db::DbError &error) {
        said = everyText(error);
    }
    QVERIFY(!said.isEmpty());
    QVERIFY2(!said.contains(ProbePassword), qPrintable(said));
    QVERIFY(!database.connected());
}

// The role password file as ./kovar makes it on a machine without one (CI's fresh home, as root
// or not), made here in a temporary home by the script's own routine: its owner's alone, and
// the module reads it. The deployment's own file, where there is one, is held to the same.
void tst_Secrets::rolePasswordFileIsTheOwnersOnly()
{
    QFile script(QDir(QStringLiteral(KOVAR_SOURCE_DIR)).filePath(QStringLiteral("kovar")));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    const QRegularExpression routine(QStringLiteral("\\nrole_password\\(\\) \\{\\n.*?\\n\\}\\n"),
                                     QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = routine.match(text);
    QVERIFY2(match.hasMatch(), "./kovar has no role_password routine to make the file with");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString config = home.filePath(QStringLiteral("config"));
    QProcess bash;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KOVAR_ROLE_PASSWORD"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    bash.setProcessEnvironment(environment);
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"),
                                        QStringLiteral("set -euo pipefail\nCONFIG_DIR=\"$XDG_CONFIG_HOME/kovar\"\n"
                                                       "ROLE_PASSWORD_FILE=\"$CONFIG_DIR/role_password\"\n")
                                            + match.captured(0) + QStringLiteral("role_password >/dev/null\n")});
    QVERIFY(bash.waitForFinished(30000));
    QVERIFY2(bash.exitCode() == 0, bash.readAllStandardError().constData());

    const QString made = config + QStringLiteral("/kovar/role_password");
    checkOwnersOnly(made);
    if (QTest::currentTestFailed())
        return;
    // The module finds and reads it there.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qunsetenv("KOVAR_ROLE_PASSWORD");
    QString read;
    try {
        read = kovar::session::RolePassword::read();
    } catch (const std::exception &error) {
        read = QStringLiteral("<refused: %1>").arg(QString::fromUtf8(error.what()));
    }
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
    QFile file(made);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(read, QString::fromUtf8(file.readAll()).trimmed());
    QVERIFY(!read.isEmpty());

    const QString deployed = kovar::session::RolePassword::filePath();
    if (QFileInfo::exists(deployed))
        checkOwnersOnly(deployed);
}

void tst_Secrets::checkOwnersOnly(const QString &path)
{
    const QFileInfo file(path);
    QVERIFY2(file.exists(), qPrintable(path + QStringLiteral(" was not made")));
    QCOMPARE(file.ownerId(), uint(::geteuid()));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    QVERIFY2(!(file.permissions() & others), qPrintable(path + QStringLiteral(" can be read by others")));
}

// The role password travels as a bound value of the role call. Should an administrator turn the
// server's statement log on, the sessions of every login write their statements without values.
void tst_Secrets::loginsKeepBoundValuesOutOfTheServerLog()
{
    const QStringList logins = adminScalar(QStringLiteral(
        "select string_agg(rolname, ' ' order by rolname) from pg_roles"
        " where rolcanlogin and not rolsuper and pg_has_role(oid, 'kovar_user', 'MEMBER')")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY(logins.size() >= 2);
    for (const QString &login : logins) {
        const QString setting = adminScalar(QStringLiteral(
            "select coalesce((select string_agg(c, ',') from pg_db_role_setting s, unnest(s.setconfig) c"
            "                  where s.setdatabase = 0 and s.setrole = (select oid from pg_roles where rolname = '%1')), '')").arg(login));
        QVERIFY2(setting.contains(QLatin1String("log_parameter_max_length=0")), qPrintable(login));
    }

    // And a session of the application login starts with it.
    ConnPtr session(PQconnectdb(TestDatabase::instance().conninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(session.get()), CONNECTION_OK);
    QCOMPARE(kovar::test::scalar(session.get(), QStringLiteral("show log_parameter_max_length")), QStringLiteral("0"));
}

QTEST_MAIN(tst_Secrets)
#include "tst_secrets.moc"

