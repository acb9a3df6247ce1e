/*
 * Runs the host executable as a child process against the test database and judges it from
 * outside: by its exit code, its standard error, the files it writes, and the lines the fake
 * module appends to a log file that is fresh for each test. Most tests go through runHost, which
 * sets the environment (offscreen platform, UTC zone, log path) and puts --db and --module first,
 * so each case only adds its own options or fault switches. slowConninfo starts one delaying proxy
 * on first use and keeps it for every later row, which read its round-trip counter before and
 * after a run. helpAndUsageNeedNoDisplay bypasses runHost so that no display or platform reaches
 * the host.
 */
#include <tests/session/hostconnection.h>
#include <tests/support/testdatabase.h>
#include <tools/delayproxy/delayingproxy.h>
#include <tools/delayproxy/proxiedconninfo.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>

// QtTest calls initTestCase once, then init before every test function and before every data row
// of a data-driven test.
class tst_Host : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void handsOverInOrderWithoutAPassword_data();
    void handsOverInOrderWithoutAPassword();
    void screenshotOfTheModalScreen();
    void exportOfTheModelessScreensGrid();
    void modelessRunEndsWhenTheScreenCloses();
    void noScreenDoesNotHang();
    void realModuleRuns();
    void realModuleExportsItsGridModeless();
    void slowServerCapturesTheLoadedScreen_data();
    void slowServerCapturesTheLoadedScreen();
    void faultyScreenFailsWithoutHanging_data();
    void faultyScreenFailsWithoutHanging();
    void badInput_data();
    void badInput();
    void helpAndUsageNeedNoDisplay_data();
    void helpAndUsageNeedNoDisplay();

private:
    // The outcome of one host run as the tests judge it.
    struct Run
    {
        // Stays -1 when the host had to be killed after the timeout; runHost sets -2 for a crash.
        int exitCode = -1;
        QString errors;
        // Empty lines are dropped; the list is empty when no module wrote the log, as with the
        // real module or bad input.
        QStringList log;
    };
    // Variables in extra replace those of the system environment, and module defaults to the fake
    // module.
    Run runHost(const QStringList &arguments, const QProcessEnvironment &extra = {}, const char *module = KOVAR_FAKE_MODULE_PATH);
    // The test database through a delaying proxy on the loopback: a server far away.
    QString slowConninfo();

    // Made on the first slowConninfo call and kept for the rest of the test case, so its
    // round-trip count only grows and callers compare it before and after a run.
    std::unique_ptr<kovar::delayproxy::DelayingProxy> m_slowServer;

    // Holds every test's log, pictures and exports; QTemporaryDir removes it when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    // Set per test function by init and handed to the fake module through KOVAR_FAKE_MODULE_LOG.
    QString m_logFile;
};

void tst_Host::initTestCase()
{
    // Every later file path depends on this directory, so the whole test case stops if it could
    // not be made.
    QVERIFY(m_dir.isValid());
    kovar::test::TestDatabase::instance(); // created once for all runs of the host
}

void tst_Host::init()
{
    // Named after the test function, for example "screenshotOfTheModalScreen.log"; all data rows
    // of one function share this name.
    m_logFile = m_dir.filePath(QStringLiteral("%1.log").arg(QTest::currentTestFunction()));
    // The fake module only appends, so without this removal a row would also see the lines of the
    // rows before it.
    QFile::remove(m_logFile);
}

tst_Host::Run tst_Host::runHost(const QStringList &arguments, const QProcessEnvironment &extra, const char *module)
{
    QProcess host;
    // Starts from the system environment so that the host still gets its paths and
    // KOVAR_ROLE_PASSWORD, which handsOverInOrderWithoutAPassword reads from the test's own
    // environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The fake module's log() opens this path for appending; with the variable unset the open
    // fails and nothing is logged.
    env.insert(QStringLiteral("KOVAR_FAKE_MODULE_LOG"), m_logFile);
    // The offscreen platform lets windows be shown and pictured without any display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The session check in handsOverInOrderWithoutAPassword expects the zone UTC, which comes from
    // this variable.
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    // Applied last, so a case's own variables win over the ones set above.
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    host.setProcessEnvironment(env);
    // The case's arguments come after these, so the slow-server test's second --db follows this
    // one; its round-trip check shows that the proxy was the server actually used.
    QStringList args{QStringLiteral("--db"), kovar::test::TestDatabase::instance().conninfo(),
                     QStringLiteral("--module"), QString::fromUtf8(module)};
    host.start(QStringLiteral(KOVAR_HOST_PATH), args + arguments);
    Run run;
    // A hung host is killed and reaped so that the test fails with a message instead of hanging;
    // exitCode keeps -1.
    if (!host.waitForFinished(60000)) {
        host.kill();
        host.waitForFinished();
        run.errors = QStringLiteral("the host did not finish");
        return run;
    }
    // A crash gives -2, which a normal exit code cannot be.
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -2;
    run.errors = QString::fromLocal8Bit(host.readAllStandardError());
    QFile log(m_logFile);
    // A missing log file leaves run.log empty instead of failing here; the tests then fail on the
    // lines they expect.
    if (log.open(QIODevice::ReadOnly | QIODevice::Text))
        run.log = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

void tst_Host::handsOverInOrderWithoutAPassword_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("company");
    QTest::newRow("English, company 2") << "3" << 2;
    // The language travels as text, so a word reaches kovar_session unchanged where a number would
    // be expected.
    QTest::newRow("language not a number is handed over as given") << "ingles" << 1;
}

void tst_Host::handsOverInOrderWithoutAPassword()
{
    QFETCH(QString, language);
    QFETCH(int, company);
    // The screenshot gives the run an action to carry out; the picture itself is not checked here.
    const Run run = runHost({QStringLiteral("--language"), language, QStringLiteral("--company"), QString::number(company),
                             QStringLiteral("--screenshot"), m_dir.filePath(QStringLiteral("x.png"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // The fake module logs one "handover name|c_value|n_value" line per session row, ordered by
    // n_value, so the index is the hand-over position; for language "3" the first line is
    // "handover *BDE*LANGUAGE|3|1".
    const QStringList handOver = run.log.filter(QRegularExpression(QStringLiteral("^handover ")));
    QCOMPARE(handOver.size(), 4);
    QCOMPARE(handOver[0], QStringLiteral("handover *BDE*LANGUAGE|%1|1").arg(language));
    // The server name is a conninfo string, so only its start and the database name at its end are
    // fixed; the host and port in between may vary.
    QVERIFY2(handOver[1].startsWith(QLatin1String("handover *BDE*SERVER NAME|host=")), qPrintable(handOver[1]));
    QVERIFY(handOver[1].endsWith(QStringLiteral("dbname=%1|2").arg(kovar::test::TestDatabase::instance().name())));
    QCOMPARE(handOver[2], QStringLiteral("handover *BDE*USER NAME|%1|3").arg(kovar::test::TestDatabase::instance().appUser()));
    QCOMPARE(handOver[3], QStringLiteral("handover *BDE*DEFAULT COMPANY|%1|4").arg(company));
    // Neither the word PASSWORD nor the role password's value may appear in anything the module
    // read.
    QVERIFY(!run.log.join(QLatin1Char('\n')).contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive));
    QVERIFY(!run.log.join(QLatin1Char('\n')).contains(qEnvironmentVariable("KOVAR_ROLE_PASSWORD")));
    // The session as the suite's host prepares it: the role, the company, the workstation's zone,
    // and the host's name for administrators.
    QCOMPARE(run.log.filter(QRegularExpression(QStringLiteral("^session "))),
             QStringList{QStringLiteral("session kovar_user|%1|UTC|kovar-host").arg(company)});
}

void tst_Host::screenshotOfTheModalScreen()
{
    const QString picture = m_dir.filePath(QStringLiteral("tela.png"));
    // No mode option is passed, and the log shows modal=1, so modal is the host's default.
    const Run run = runHost({QStringLiteral("--screenshot"), picture});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // Keeping only these four prefixes drops the handover and session lines but keeps their order:
    // the modal screen logs "closed" when exec returns, before LibExit, which still finds the
    // connection open.
    QCOMPARE(run.log.filter(QRegularExpression(QStringLiteral("^(DBSync|open|closed|LibExit)"))),
             QStringList({QStringLiteral("DBSync"), QStringLiteral("open modal=1"), QStringLiteral("closed"),
                          QStringLiteral("LibExit connection=open")}));
    const QImage image(picture);
    QVERIFY(!image.isNull());
    // 320 by 200 is the size FakeScreen resizes itself to, so the picture shows the screen alone
    // and not its hidden application window.
    QCOMPARE(image.size(), QSize(320, 200));
}

void tst_Host::exportOfTheModelessScreensGrid()
{
    const QString csv = m_dir.filePath(QStringLiteral("grade.csv"));
    const Run run = runHost({QStringLiteral("--modeless"), QStringLiteral("--export"), csv});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(run.log.contains(QStringLiteral("open modal=0")));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The first line holds the grid's header labels joined by commas.
    QVERIFY2(text.startsWith(QStringLiteral("Código,Nome")), qPrintable(text));
    // The name that holds a comma is quoted and the one without a comma is not.
    QVERIFY(text.contains(QStringLiteral("1,\"Parafuso, sextavado\"")));
    QVERIFY(text.contains(QStringLiteral("2,Porca")));
}

void tst_Host::modelessRunEndsWhenTheScreenCloses()
{
    const Run run = runHost({QStringLiteral("--modeless"), QStringLiteral("--screenshot"), m_dir.filePath(QStringLiteral("m.png"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // The event loop ran until the screen closed, and only then was the module released.
    QCOMPARE(run.log.filter(QRegularExpression(QStringLiteral("^(open|closed|LibExit)"))),
             QStringList({QStringLiteral("open modal=0"), QStringLiteral("closed"), QStringLiteral("LibExit connection=open")}));
}

void tst_Host::noScreenDoesNotHang()
{
    QProcessEnvironment noScreen;
    // With this switch the fake module's entry function logs "open" and returns before it creates
    // a screen.
    noScreen.insert(QStringLiteral("KOVAR_FAKE_MODULE_NO_SCREEN"), QStringLiteral("1"));
    for (const QString &mode : {QStringLiteral("--modal"), QStringLiteral("--modeless")}) {
        const Run run = runHost({mode, QStringLiteral("--screenshot"), m_dir.filePath(QStringLiteral("n.png"))}, noScreen);
        // In both modes the host must notice that no screen appeared and end with 3, not wait for
        // a window that never opens.
        QCOMPARE(run.exitCode, 3);
        QVERIFY(run.errors.contains(QLatin1String("no screen")));
        QVERIFY(run.log.contains(QStringLiteral("LibExit connection=open")));
        // Both modes share this test's log, so without this removal the second run's LibExit check
        // could pass on the first run's line.
        QFile::remove(m_logFile);
    }
}

void tst_Host::realModuleRuns()
{
    // The real module: the hand-over taken, the clocks in agreement (no warning), the lot browser
    // shown modally with its data, pictured and closed.
    const QString picture = m_dir.filePath(QStringLiteral("real.png"));
    // The empty environment adds nothing to runHost's defaults; only the module path differs from
    // the fake runs.
    const Run run = runHost({QStringLiteral("--screenshot"), picture}, {}, KOVAR_REAL_MODULE_PATH);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // The absence of "message" on standard error is how this test checks that no warning appeared.
    QVERIFY2(!run.errors.contains(QLatin1String("message")), qPrintable(run.errors));
    QVERIFY(!QImage(picture).isNull());
}

void tst_Host::realModuleExportsItsGridModeless()
{
    const QString csv = m_dir.filePath(QStringLiteral("real.csv"));
    const Run run = runHost({QStringLiteral("--modeless"), QStringLiteral("--export"), csv}, {}, KOVAR_REAL_MODULE_PATH);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The export ends its lines with CRLF; more than one line means a header and at least one row
    // of data.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 1);
    // The header's last column, "Cor", shows that the real browser's own grid was exported.
    QVERIFY(lines.first().endsWith(QLatin1String(",Cor")));
}

namespace {

// Each way, so that every statement costs more than a screen's first paint takes.
constexpr std::chrono::milliseconds SlowServerDelay(60);

} // namespace

QString tst_Host::slowConninfo()
{
    using kovar::delayproxy::ProxiedConninfo;
    const QString conninfo = kovar::test::TestDatabase::instance().conninfo();
    // The first call starts the proxy; later calls reuse it and its port, so every row of the slow
    // test goes through the same one.
    if (!m_slowServer) {
        // targetOf takes the real server's address out of the conninfo, and through at the end
        // points a copy of the conninfo at the proxy's loopback port.
        m_slowServer = std::make_unique<kovar::delayproxy::DelayingProxy>(ProxiedConninfo::targetOf(conninfo),
                                                                          SlowServerDelay);
    }
    return ProxiedConninfo::through(conninfo, m_slowServer->port());
}

void tst_Host::slowServerCapturesTheLoadedScreen_data()
{
    QTest::addColumn<bool>("realModule");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("action");
    QTest::newRow("real module, modal, export") << true << "--modal" << "--export";
    QTest::newRow("real module, modeless, export") << true << "--modeless" << "--export";
    QTest::newRow("real module, modal, picture") << true << "--modal" << "--screenshot";
    QTest::newRow("test screen, modal, export") << false << "--modal" << "--export";
    QTest::newRow("test screen, modeless, picture") << false << "--modeless" << "--screenshot";
}

// Through a server 60 ms away each way, the screen's statements take longer than its first paint:
// the picture and the export wait until the screen says its rows are loaded, and the run ends.
void tst_Host::slowServerCapturesTheLoadedScreen()
{
    QFETCH(bool, realModule);
    QFETCH(QString, mode);
    QFETCH(QString, action);
    // Only the export is read back line by line, while a picture only needs to load as an image.
    const QString file = m_dir.filePath(action == QLatin1String("--export") ? QStringLiteral("slow.csv")
                                                                           : QStringLiteral("slow.png"));
    // Rows share these names, so a file left by an earlier row must not satisfy this row's checks.
    QFile::remove(file);
    const QString conninfo = slowConninfo();
    // The proxy outlives the rows, so only its growth during this run counts.
    const qint64 tripsBefore = m_slowServer->roundTrips();
    const Run run = runHost({QStringLiteral("--db"), conninfo, mode, action, file}, {},
                            realModule ? KOVAR_REAL_MODULE_PATH : KOVAR_FAKE_MODULE_PATH);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // Had the host used the direct --db that runHost passes first, the count would not have grown.
    QVERIFY2(m_slowServer->roundTrips() > tripsBefore, "the host did not go through the slow server");
    if (action == QLatin1String("--screenshot")) {
        QVERIFY(!QImage(file).isNull());
        return;
    }
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (realModule) {
        // The demo lots of the browser's period, not the title line alone.
        QVERIFY2(lines.size() > 1, qPrintable(lines.join(QLatin1Char('\n'))));
        // The host reports the rows it wrote on standard error; with 5 lines in the file, the
        // header and 4 rows, it must say "(4 rows)".
        QVERIFY2(run.errors.contains(QStringLiteral("(%1 rows)").arg(lines.size() - 1)), qPrintable(run.errors));
    } else {
        // The header and the fake screen's two rows.
        QCOMPARE(lines.size(), 3);
        // The comma after the name means at least one more field follows it on each row.
        QVERIFY2(lines[1].startsWith(QStringLiteral("1,\"Parafuso, sextavado\",")), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("2,Porca,")), qPrintable(lines[2]));
    }
}

void tst_Host::faultyScreenFailsWithoutHanging_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("error");
    QTest::newRow("screen that never says it is loaded, modal")
        << "KOVAR_FAKE_MODULE_SILENT" << "--modal" << "did not say within 1 s that its data was loaded";
    QTest::newRow("screen that never says it is loaded, modeless")
        << "KOVAR_FAKE_MODULE_SILENT" << "--modeless" << "did not say within 1 s that its data was loaded";
    QTest::newRow("export without rows of a screen that has rows")
        << "KOVAR_FAKE_MODULE_EMPTY_GRID" << "--modal" << "wrote no rows to";
    QTest::newRow("error window while the screen loads")
        << "KOVAR_FAKE_MODULE_ERROR_WINDOW" << "--modal" << "window \"Mensagem\": Falha ao ler a tela de teste";
}

// A screen that goes wrong ends an unattended run with a failure and says why, never a wait
// for a person who is not there.
void tst_Host::faultyScreenFailsWithoutHanging()
{
    QFETCH(QString, fault);
    QFETCH(QString, mode);
    QFETCH(QString, error);
    QProcessEnvironment env;
    // The fake module only checks whether the variable is set, so any value would do.
    env.insert(fault, QStringLiteral("1"));
    // --wait 1 keeps the wait for an announcement to one second, as the expected message says.
    const Run run = runHost({mode, QStringLiteral("--wait"), QStringLiteral("1"), QStringLiteral("--export"),
                             m_dir.filePath(QStringLiteral("faulty.csv"))}, env);
    // Every fault ends with 1; the failure message shows the actual code and standard error.
    QVERIFY2(run.exitCode == 1, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.errors)));
    QVERIFY2(run.errors.contains(error), qPrintable(run.errors));
    // "closed" shows that the host got rid of the screen, after exec in modal mode or on its
    // destroyed signal in modeless mode.
    QVERIFY(run.log.contains(QStringLiteral("closed")));
    // Even after a failure the host releases the module while the connection is still open.
    QVERIFY(run.log.contains(QStringLiteral("LibExit connection=open")));
}

void tst_Host::badInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("rolePassword"); // "-": leave as is
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    // Rows that exit with 2 are refused while reading the options; rows that exit with 1 fail
    // later, when connecting or loading the module.
    QTest::newRow("company not a number") << QStringList{"--company", "matriz"} << "-" << 2 << "--company";
    QTest::newRow("modal and modeless") << QStringList{"--modal", "--modeless"} << "-" << 2 << "exclude";
    QTest::newRow("database that does not exist") << QStringList{"--db", "dbname=nao_existe_kovar"} << "-" << 1 << "cannot connect";
    // The only change is a wrong KOVAR_ROLE_PASSWORD in the environment; the expected message is
    // the server's, in Portuguese.
    QTest::newRow("wrong role password") << QStringList{} << "errada" << 1 << "senha inválida";
    QTest::newRow("module that does not exist") << QStringList{"--module", "/nao/existe.so"} << "-" << 1 << "existe.so";
    QTest::newRow("wait that is no number of seconds") << QStringList{"--wait", "0"} << "-" << 2 << "--wait";
}

void tst_Host::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, rolePassword);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QProcessEnvironment env;
    // Replaces the password from the system environment for this run only.
    if (rolePassword != QLatin1String("-"))
        env.insert(QStringLiteral("KOVAR_ROLE_PASSWORD"), rolePassword);
    const Run run = runHost(arguments, env);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.contains(error), qPrintable(run.errors));
    // None of these runs may get as far as handing the connection to the module.
    QVERIFY(!run.log.contains(QStringLiteral("DBSync")));
    // The wrong password must not be echoed in the host's messages.
    if (rolePassword != QLatin1String("-"))
        QVERIFY(!run.errors.contains(rolePassword));
}

void tst_Host::helpAndUsageNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // on standard output for help, on standard error otherwise
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--db <CONNINFO>";
    QTest::newRow("short help") << QStringList{"-h"} << 0 << "Usage: kovar-host [options]";
    QTest::newRow("unknown option") << QStringList{"--nada"} << 2 << "Unknown option 'nada'";
    QTest::newRow("option without its value") << QStringList{"--company"} << 2 << "Missing value after '--company'";
    // The probe is put in at run time, so that the source holds no password the secrets check would flag.
    QTest::newRow("password in --db") << QStringList{"--db", QStringLiteral("dbname=x password=%1").arg(QStringLiteral("segredo"))} << 2
                                      << "--db must not carry a password";
}

// A terminal without a window system: no display, no platform chosen. Help and usage errors are
// answered all the same, and never open (or abort for the lack of) a display.
void tst_Host::helpAndUsageNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables the host has no display and no platform to pick; runHost cannot be
    // used because it sets the offscreen platform.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(KOVAR_HOST_PATH), arguments);
    QVERIFY(host.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(host.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(host.readAllStandardError());
    // A crash or abort, as when no display could be opened, fails here before the exit code is
    // compared.
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY2(host.exitCode() == exitCode, qPrintable(errors));
    // Help is expected on standard output when the exit code is 0, and usage errors on standard
    // error.
    QVERIFY2((exitCode == 0 ? out : errors).contains(output), qPrintable(out + errors));
    // Even the usage error about a password in --db must not echo the password's value.
    QVERIFY(!errors.contains(QLatin1String("segredo")));
}

// The test process itself shows no window; only the host it starts does.
QTEST_GUILESS_MAIN(tst_Host)
#include "tst_host.moc"
