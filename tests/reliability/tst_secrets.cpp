// Secrets: the database role password and any login password stay out of the repository, the
// hand-over table, the messages of a failed connection and the host's command line, and the role
// password file is its owner's alone.

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <session/rolepassword.h>
#include <session/tdatamodule_library.h>
#include <tests/support/testdatabase.h>

#include <QDir>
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
}

void tst_Secrets::cleanup()
{
    qputenv("KOVAR_ROLE_PASSWORD", m_rolePassword);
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

void tst_Secrets::repositoryHoldsNoSecret()
{
    QProcess git;
    git.setWorkingDirectory(QStringLiteral(KOVAR_SOURCE_DIR));
    git.start(QStringLiteral("git"), {QStringLiteral("ls-files"), QStringLiteral("-z")});
    if (!git.waitForFinished(30000) || git.exitCode() != 0)
        QSKIP("the sources are not a git checkout");
    const QList<QByteArray> files = git.readAllStandardOutput().split('\0');
    QVERIFY(files.size() > 50);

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
    for (const QByteArray &name : files) {
        if (name.isEmpty())
            continue;
        QFile file(QDir(QStringLiteral(KOVAR_SOURCE_DIR)).filePath(QString::fromUtf8(name)));
        if (!file.open(QIODevice::ReadOnly) || file.size() > 8 * 1024 * 1024)
            continue;
        const QByteArray content = file.readAll();
        for (const QString &value : values) {
            if (content.contains(value.toUtf8()))
                found << QString::fromUtf8(name) + QStringLiteral(": holds a password in force");
        }
        const QRegularExpressionMatch match = builtIn.match(QString::fromUtf8(content));
        if (match.hasMatch())
            found << QString::fromUtf8(name) + QStringLiteral(": built-in password \"%1\"").arg(match.captured(0));
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// The host runs as a deployment runs it; while its screen is open, nothing it left behind (the
// hand-over rows, the statements of its session, its command line) carries a password.
void tst_Secrets::hostHandsOverNoSecret()
{
    const QString application = QStringLiteral("kovar_secret_probe_%1").arg(QCoreApplication::applicationPid());
    m_host = new QProcess;
    m_host->setProcessChannelMode(QProcess::ForwardedChannels);
    m_host->start(QStringLiteral(KOVAR_HOST_PATH),
                  {QStringLiteral("--modeless"), QStringLiteral("--module"), QStringLiteral(KOVAR_MODULE_PATH),
                   QStringLiteral("--db"),
                   TestDatabase::instance().conninfo() + QStringLiteral(" application_name=") + application});
    QVERIFY(m_host->waitForStarted(10000));

    // The screen is up once its list statement has run on the host's session.
    const QString backend = QStringLiteral("select pid from pg_stat_activity where application_name = '%1'").arg(application);
    QElapsedTimer clock;
    clock.start();
    QString pid;
    bool listed = false;
    QStringList handOverSeen;
    while (clock.elapsed() < 30000 && m_host->state() == QProcess::Running) {
        pid = adminScalar(backend);
        handOverSeen << adminScalar(QStringLiteral("select string_agg(name || '=' || coalesce(c_value, ''), ' ')"
                                                   " from kovar.kovar_session_dados"));
        if (!pid.isEmpty()
            && adminScalar(QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and query ilike '%v_solicitacao_compra%'")
                               .arg(pid)) == QLatin1String("1")) {
            listed = true;
            break;
        }
        QTest::qWait(50);
    }
    QVERIFY2(listed, "the host's screen did not show its list in time");

    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(m_host->processId()));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    const QByteArray commandLine = cmdline.readAll();
    QVERIFY(commandLine.contains("--db"));

    // After the hand-over the module has deleted the rows of its session.
    QCOMPARE(adminScalar(QStringLiteral("select count(*) from kovar.kovar_session_dados")), QStringLiteral("0"));
    const QString statements = adminScalar(QStringLiteral("select string_agg(query, ' ') from pg_stat_activity"));
    for (const QString &secret : secrets()) {
        QVERIFY2(!commandLine.contains(secret.toUtf8()), "a password shows on the host's command line");
        QVERIFY2(!statements.contains(secret), "a password shows in a statement of a session");
        for (const QString &rows : handOverSeen)
            QVERIFY2(!rows.contains(secret), "a password was handed over in the session table");
    }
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

void tst_Secrets::rolePasswordFileIsTheOwnersOnly()
{
    const QFileInfo file(kovar::session::RolePassword::filePath());
    if (!file.exists())
        QSKIP("this deployment keeps the role password in the environment only");
    QCOMPARE(file.ownerId(), uint(::geteuid()));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    QVERIFY2(!(file.permissions() & others), qPrintable(file.filePath() + QStringLiteral(" can be read by others")));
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

