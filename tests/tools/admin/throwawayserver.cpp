/*
 * Builds a private PostgreSQL cluster in a temporary folder and runs client tools against it.
 * start() finds the newest installed server binaries, picks a port and runs initdb with a random
 * superuser password. It then makes a certificate authority and a server certificate, appends the
 * fixture's settings and a TLS-only pg_hba.conf, records the password in the folder's pgpass file
 * and starts the server with pg_ctl. Every external program goes through run(), which throws with
 * the program's standard error on any failure and, under root, runs server binaries as the server
 * account. The destructor stops the server only when start() got through.
 */
#include "throwawayserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>

#include <algorithm>
#include <stdexcept>

#include <unistd.h>

namespace kovar::admin::test {

// The login that initdb creates, and the default user of conninfo() and psql().
const QString ThrowawayServer::Superuser = QStringLiteral("kovar_dba");

namespace {

// PostgreSQL refuses to run as root; under root the cluster belongs to the unprivileged account
// that ./kovar makes for its own clusters.
const QString ServerAccount = QStringLiteral("kovar");

QString randomSecret()
{
    // Two random 64-bit values in base 36, joined by fixed letters, give a password of letters and
    // digits only, so it holds no colon or backslash that a pgpass line would treat specially.
    return QStringLiteral("S%1x%2").arg(QRandomGenerator::global()->generate64(), 0, 36)
        .arg(QRandomGenerator::global()->generate64(), 0, 36);
}

int freePort()
{
    // Listening on port 0 lets the system choose an unused loopback port; the probe closes at the
    // end of the function, so the server can take that port.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    QFile file(path);
    // A failed open or a short write throws; the permissions are applied only after the content is
    // complete.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    file.close();
    file.setPermissions(permissions);
}

} // namespace

ThrowawayServer::ThrowawayServer() = default;

ThrowawayServer::~ThrowawayServer()
{
    // m_started is set only after pg_ctl start succeeded, so a fixture whose start() threw or was
    // never called has no server to stop.
    if (!m_started)
        return;
    try {
        // Immediate mode stops without waiting for clients to disconnect; the QTemporaryDir member
        // then removes the folder after this body ends.
        run(m_bin + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), folder() + QStringLiteral("/data"),
                                                QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                                                QStringLiteral("stop")}, true);
    } catch (const std::exception &) {
        // The folder goes anyway; a server left without it stops on its own error.
    }
}

QString ThrowawayServer::serverBinaries()
{
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The folders are sorted by numeric value, so 16 comes after 9 as it would not in a string
    // sort; the last one is the highest. With no folder, the result is empty.
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    return versions.isEmpty() ? QString() : QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last());
}

QString ThrowawayServer::run(const QString &program, const QStringList &arguments, bool asServer) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    // PostgreSQL refuses to run as root, so under root server binaries go through runuser as the
    // unprivileged account; openssl, chown and psql run as the caller.
    if (asServer && ::geteuid() == 0)
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), ServerAccount, QStringLiteral("--"), program} + arguments);
    else
        process.start(program, arguments);
    // A timeout of 120 s, a crash or a nonzero exit throws, with the program's name and its
    // standard error; kill ends a program that is still running after the timeout.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        throw std::runtime_error((program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString ThrowawayServer::makeCertificates()
{
    // A certificate authority of this run, and the server's certificate for localhost signed by it.
    const QString dir = folder();
    writeFile(dir + QStringLiteral("/san.ext"), "subjectAltName=DNS:localhost,IP:127.0.0.1\n",
              QFile::ReadOwner | QFile::WriteOwner);
    const QString openssl = QStringLiteral("openssl");
    // A self-signed authority without a passphrase (-nodes), whose ca.crt the clients name as
    // sslrootcert.
    run(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                  QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
                  QStringLiteral("/CN=kovar test authority"), QStringLiteral("-keyout"), dir + QStringLiteral("/ca.key"),
                  QStringLiteral("-out"), dir + QStringLiteral("/ca.crt")}, false);
    // The key goes straight into the data folder, where the relative ssl_key_file of the
    // configuration finds it.
    run(openssl, {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                  QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
                  dir + QStringLiteral("/data/server.key"), QStringLiteral("-out"), dir + QStringLiteral("/server.csr")}, false);
    // -CAcreateserial creates the serial file that signing needs the first time the authority is
    // used.
    run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), dir + QStringLiteral("/server.csr"),
                  QStringLiteral("-CA"), dir + QStringLiteral("/ca.crt"), QStringLiteral("-CAkey"), dir + QStringLiteral("/ca.key"),
                  QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("3650"),
                  QStringLiteral("-extfile"), dir + QStringLiteral("/san.ext"), QStringLiteral("-out"),
                  dir + QStringLiteral("/data/server.crt")}, false);
    // The server refuses a private key that group or others can read.
    QFile::setPermissions(dir + QStringLiteral("/data/server.key"), QFile::ReadOwner | QFile::WriteOwner);
    // Under root, openssl wrote these files as root; the server account must own them to read
    // them.
    if (::geteuid() == 0) {
        run(QStringLiteral("chown"), {ServerAccount, dir + QStringLiteral("/data/server.key"),
                                      dir + QStringLiteral("/data/server.crt")}, false);
    }
    return QString();
}

void ThrowawayServer::writeConfiguration(const QString &settings)
{
    const QString data = folder() + QStringLiteral("/data");
    QFile conf(data + QStringLiteral("/postgresql.conf"));
    // Appending keeps initdb's configuration; a later line wins over an earlier one for the same
    // parameter, so the caller's settings override the fixture's.
    if (!conf.open(QIODevice::Append))
        throw std::runtime_error("cannot write postgresql.conf");
    // An empty unix_socket_directories leaves TCP on the loopback as the only way in;
    // log_statement makes server.log, which logText() returns, hold every statement.
    conf.write(QStringLiteral("listen_addresses = '127.0.0.1'\n"
                              "port = %1\n"
                              "unix_socket_directories = ''\n"
                              "ssl = on\n"
                              "ssl_cert_file = 'server.crt'\n"
                              "ssl_key_file = 'server.key'\n"
                              "password_encryption = 'scram-sha-256'\n"
                              "log_statement = 'all'\n"
                              "log_connections = on\n"
                              "log_min_error_statement = 'error'\n"
                              "fsync = off\n"
                              "shared_buffers = 32MB\n")
                   .arg(m_port).toUtf8());
    conf.write(settings.toUtf8());
    conf.close();
    // TLS with a password, from the loopback only; nothing else gets in.
    QFile hba(data + QStringLiteral("/pg_hba.conf"));
    // Truncating replaces initdb's default rules, so the single hostssl line is the whole policy.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write pg_hba.conf");
    hba.write("hostssl all all 127.0.0.1/32 scram-sha-256\n");
}

QString ThrowawayServer::start(const QString &settings)
{
    try {
        if (!m_folder.isValid())
            return QStringLiteral("no temporary folder");
        m_bin = serverBinaries();
        if (m_bin.isEmpty())
            return QStringLiteral("PostgreSQL server binaries not found below /usr/lib/postgresql");
        // The port is chosen first because both postgresql.conf and the pgpass lines embed it.
        m_port = freePort();
        m_superuserPassword = randomSecret();
        const QString dir = folder();
        // QTemporaryDir creates an owner-only folder; opening it for traversal lets the server
        // account reach data and server.log when running under root.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // initdb reads the password from this file through --pwfile; the file is removed as soon
        // as initdb has run.
        writeFile(dir + QStringLiteral("/superuser.pw"), m_superuserPassword.toUtf8() + '\n',
                  QFile::ReadOwner | QFile::WriteOwner);
        QDir().mkpath(dir + QStringLiteral("/data"));
        // Created in advance, owner-only and handed to the server account under root, so pg_ctl
        // can write its log there.
        writeFile(dir + QStringLiteral("/server.log"), QByteArray(), QFile::ReadOwner | QFile::WriteOwner);
        if (::geteuid() == 0) {
            run(QStringLiteral("chown"), {ServerAccount, dir + QStringLiteral("/data"), dir + QStringLiteral("/superuser.pw"),
                                          dir + QStringLiteral("/server.log")}, false);
        }
        run(m_bin + QStringLiteral("/initdb"),
            {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-U"), Superuser, QStringLiteral("--pwfile"),
             dir + QStringLiteral("/superuser.pw"), QStringLiteral("--auth"), QStringLiteral("scram-sha-256"),
             QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale"), QStringLiteral("C.UTF-8")}, true);
        QFile::remove(dir + QStringLiteral("/superuser.pw"));
        // The certificates come after initdb, which refuses a data folder that is not empty.
        makeCertificates();
        writeConfiguration(settings);
        rememberPassword(Superuser, m_superuserPassword);
        // -w with -t 60 waits up to 60 s until the server accepts connections; a failure throws
        // like any other step.
        run(m_bin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-l"), dir + QStringLiteral("/server.log"),
             QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")}, true);
        m_started = true;
    } catch (const std::exception &error) {
        // The server's own log is added to the error, since a failed start usually explains itself
        // there.
        return QString::fromUtf8(error.what()) + QStringLiteral("\n") + logText();
    }
    return QString();
}

QString ThrowawayServer::conninfo(const QString &database, const QString &user) const
{
    // host=localhost is the name checked against the certificate, while hostaddr connects without
    // a name lookup; the password comes from the pgpass line for localhost and this port.
    return QStringLiteral("host=localhost hostaddr=127.0.0.1 port=%1 dbname=%2 user=%3 sslmode=verify-full sslrootcert=%4/ca.crt")
        .arg(m_port).arg(database, user, folder());
}

void ThrowawayServer::rememberPassword(const QString &user, const QString &password)
{
    QFile file(folder() + QStringLiteral("/pgpass"));
    if (!file.open(QIODevice::Append))
        throw std::runtime_error("cannot write the password file");
    // The database field "*" lets one line cover every database of this server.
    file.write(QStringLiteral("localhost:%1:*:%2:%3\n").arg(m_port).arg(user, password).toUtf8());
    file.close();
    // libpq ignores a password file that group or others can read.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

QProcessEnvironment ThrowawayServer::environment() const
{
    // Starting from the system environment keeps PATH and the like for the programs run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSFILE"), folder() + QStringLiteral("/pgpass"));
    // The suite's own test cluster is no business of the programs run against this one.
    for (const QString &name : {QStringLiteral("PGHOST"), QStringLiteral("PGDATABASE"), QStringLiteral("PGUSER"),
                                QStringLiteral("PGPASSWORD"), QStringLiteral("PGPORT")})
        env.remove(name);
    return env;
}

QString ThrowawayServer::logText() const
{
    QFile file(folder() + QStringLiteral("/server.log"));
    // Empty when the log cannot be opened, such as when start() failed before creating it.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString ThrowawayServer::psql(const QString &database, const QString &sql) const
{
    // -X skips psqlrc, -tA prints bare unaligned rows, and ON_ERROR_STOP makes any SQL error a
    // nonzero exit, so run() throws; trimmed() drops the trailing newline.
    return run(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-tA"),
                                        QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql,
                                        conninfo(database)}, false).trimmed();
}

QString ThrowawayServer::psqlOrError(const QString &database, const QString &sql) const
{
    try {
        return psql(database, sql);
    } catch (const std::exception &error) {
        // The text is run()'s message: "psql failed: " followed by psql's standard error.
        return QString::fromUtf8(error.what());
    }
}

QMap<QString, QString> ThrowawayServer::suiteRowCounts(const QString &database) const
{
    const QString statements = psql(database, QStringLiteral(
        "select string_agg(format('select %L || '' '' || count(*) from %I.%I', n.nspname || '.' || c.relname,"
        "                         n.nspname, c.relname), ' union all ' order by n.nspname, c.relname)"
        "  from pg_class c join pg_namespace n on n.oid = c.relnamespace"
        " where c.relkind = 'r' and n.nspname like 'kovar%'"));
    QMap<QString, QString> counts;
    for (const QString &line : psql(database, statements).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        counts.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
    return counts;
}

} // namespace kovar::admin::test
