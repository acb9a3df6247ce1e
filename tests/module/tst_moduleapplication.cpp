/*
 * Drives the module's application object in process, without loading it as a library: each test
 * runs startUp, then calls dbSync, openPurchaseRequests, libExit and release directly and checks
 * the singletons, the adopted host connection, the chosen language, where exceptions are shown and
 * the clock check before modal screens. initTestCase pins the workstation zone to UTC and replaces
 * the lot browser factory with one that records every screen it makes in m_created. init gives
 * each test a new host session with the server zone at UTC before startUp; cleanup tears the
 * module down and checks that the host session outlived it.
 */
#include <framework/search/searchdialogs.h>
#include <module/clockcheck.h>
#include <module/contractversioncheck.h>
#include <module/lotbrowserfactory.h>
#include <module/moduleapplication.h>

#include <platform/db/database.h>
#include <platform/db/query.h>
#include <platform/ui/abort.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/languagedispatcher.h>
#include <platform/ui/messagerecorder.h>
#include <session/sessionerror.h>
#include <session/tdatamodule_library.h>
#include <session/tf_erro.h>

#include <tests/session/hostconnection.h>

#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <stdexcept>

using kovar::module::ClockCheck;
using kovar::module::ModuleApplication;
using kovar::session::DataModule_Library;
using kovar::session::F_Erro;

class tst_ModuleApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpCreatesTheSingletonsInOrder();
    void dbSyncAdoptsReadsAndDeletesTheHandOver();
    void dbSyncChoosesTheLanguage_data();
    void dbSyncChoosesTheLanguage();
    void secondDbSyncWithoutRowsEmptiesTheParameters();
    void dbSyncClosesOpenDataSets();
    void dbSyncRefusesAClosedHandle();
    void dbSyncRefusesASessionInAnotherEncoding();
    void dbSyncRefusesADatabaseOfAnotherContractVersion_data();
    void dbSyncRefusesADatabaseOfAnotherContractVersion();
    void libExitReleasesAndKeepsTheHostConnection();

    void exceptionsBeforeDbSyncGetTheStandardBox();
    void exceptionsAfterDbSyncGoToTheErrorWindow();
    void abortIsSilent();

    void clocksDiffer_data();
    void clocksDiffer();
    void modalScreenOpensWhenTheClocksAgree_data();
    void modalScreenOpensWhenTheClocksAgree();
    void modalScreenRefusedWhenTheClocksDiffer_data();
    void modalScreenRefusedWhenTheClocksDiffer();
    void modelessScreensStayOpenWhateverTheClocks();

private:
    void setServerZone(const QString &zone);

    // Recreated for every test in init and reset only after release in cleanup, so the module
    // never outlives the host session it adopted.
    std::unique_ptr<kovar::test::HostConnection> m_host;
    // QPointer turns null when its dialog is deleted, which lets a test tell a destroyed screen
    // from a screen that was only hidden or closed; cleared in init.
    QList<QPointer<QDialog>> m_created;
};

void tst_ModuleApplication::initTestCase()
{
    // The workstation clock in UTC; the server's is moved by the session's time zone.
    qputenv("TZ", "UTC");
    tzset();
    // Captures this to append each screen to m_created; the screen takes the owner the module
    // passes in and gets Qt::Window, so it is its own top-level window while its lifetime still
    // follows the owner.
    kovar::module::setLotBrowserFactoryForTesting([this](QWidget *owner) {
        auto *screen = new QDialog(owner, Qt::Window);
        screen->setObjectName(QStringLiteral("F_SolicitacaoCompraLote"));
        m_created.append(screen);
        return screen;
    });
}

void tst_ModuleApplication::init()
{
    m_host = std::make_unique<kovar::test::HostConnection>();
    setServerZone(QStringLiteral("UTC"));
    m_created.clear();
    // Each test starts from freshly created singletons; cleanup releases them, so startUp here
    // really creates them again.
    ModuleApplication::instance().startUp();
}

void tst_ModuleApplication::cleanup()
{
    // Some tests already run libExit and release themselves; existing() lets cleanup skip the
    // teardown instead of calling instance() and building an application object just to tear it
    // down.
    if (ModuleApplication *app = ModuleApplication::existing())
        app->libExit();
    ModuleApplication::release();
    // The module only adopts the host's handle, so the host session must still be open after
    // libExit and release.
    QVERIFY(m_host->isOpen());
    m_host.reset();
}

void tst_ModuleApplication::setServerZone(const QString &zone)
{
    // Changing the session's time zone moves the timestamps the server reports, which is how the
    // tests put the server's clock ahead of or behind the UTC workstation; for example "Etc/GMT-3"
    // reads 3 h ahead, since the POSIX sign is inverted.
    m_host->exec(QStringLiteral("set timezone = '%1'").arg(zone));
}

void tst_ModuleApplication::startUpCreatesTheSingletonsInOrder()
{
    ModuleApplication &app = ModuleApplication::instance();
    // The order is checked, not just the members: startUp creates them in this order, and libExit
    // later leaves only the first two alive.
    QCOMPARE(app.liveSingletons(), QStringList({QStringLiteral("SoapBindings"), QStringLiteral("BankSlipVocabulary"),
                                                QStringLiteral("SearchDialogs"), QStringLiteral("F_Erro"),
                                                QStringLiteral("DataModule_Library")}));
    QVERIFY(kovar::framework::F_PesquisaGlobal);
    QVERIFY(kovar::framework::F_PesquisaGlobal2);
    QVERIFY(kovar::framework::F_PesquisaGlobal5);
    QVERIFY(kovar::framework::F_PesquisaGlobal5Report);
    QVERIFY(F_Erro);
    QVERIFY(DataModule_Library);
    // F_Erro belongs to the hidden application window yet is a window of its own, so it can show
    // while no module screen is open.
    QCOMPARE(F_Erro->parentWidget(), app.applicationWindow());
    QVERIFY(F_Erro->isWindow());
    QVERIFY(!app.applicationWindow()->isVisible());
    // startUp alone does not connect; Database1 gets its handle only in dbSync.
    QVERIFY(!DataModule_Library->Database1().connected());
    app.startUp(); // once only
    // A second startUp creates nothing: still five singletons.
    QCOMPARE(app.liveSingletons().size(), 5);
}

void tst_ModuleApplication::dbSyncAdoptsReadsAndDeletesTheHandOver()
{
    // The third argument orders the rows: the parameters come back sorted by it, not by insert
    // order, so LANGUAGE at 1 comes first and USER NAME at 4 comes fourth.
    m_host->addHandOver(QStringLiteral("USER NAME"), QStringLiteral("joao"), 4);
    m_host->addHandOver(QStringLiteral("LANGUAGE"), QStringLiteral("3"), 1);
    m_host->addHandOver(QStringLiteral("SERVER NAME"), QStringLiteral("host=/tmp dbname=kovar"), 2);
    // The "*BDE*" prefix is stripped from the name in the parameters, which gives "DEFAULT
    // COMPANY=2".
    m_host->addHandOver(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("2"), 3);
    // A duplicate name is kept in the parameters as a second entry rather than replacing the
    // first.
    m_host->addHandOver(QStringLiteral("LANGUAGE"), QStringLiteral("2"), 5);

    ModuleApplication::instance().dbSync(m_host->get());

    kovar::db::Database &database = DataModule_Library->Database1();
    QCOMPARE(database.handle(), m_host->get());
    // The Database uses the host's handle without owning it, so releasing the module leaves the
    // connection open for the host.
    QVERIFY(!database.ownsHandle());
    QCOMPARE(database.params(), QStringList({QStringLiteral("LANGUAGE=3"), QStringLiteral("SERVER NAME=host=/tmp dbname=kovar"),
                                             QStringLiteral("DEFAULT COMPANY=2"), QStringLiteral("USER NAME=joao"),
                                             QStringLiteral("LANGUAGE=2")}));
    QCOMPARE(DataModule_Library->siLangDispatcher_Main().activeLanguage(), 3); // the lower N_VALUE wins
    // DBSync deletes the handed-over rows once it has read them.
    QCOMPARE(m_host->scalar(QStringLiteral("select count(*) from kovar.kovar_session")), QStringLiteral("0"));
    // Adopting is no connect: the host's company stays, "DEFAULT COMPANY" is not applied.
    QCOMPARE(m_host->scalar(QStringLiteral("select kovar.pkg_kovar_get_empresa()")), QStringLiteral("1"));
}

void tst_ModuleApplication::dbSyncChoosesTheLanguage_data()
{
    QTest::addColumn<QString>("value"); // "-": no LANGUAGE row
    QTest::addColumn<int>("language");
    // Anything that is not a whole number falls back to language 1, including "2.5"; in-range
    // values pass through as given.
    QTest::newRow("missing") << "-" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("not a number") << "ingles" << 1;
    QTest::newRow("a fraction") << "2.5" << 1;
    QTest::newRow("Spanish") << "2" << 2;
    QTest::newRow("English") << "3" << 3;
    QTest::newRow("out of range, passed on unchecked") << "7" << 7;
}

void tst_ModuleApplication::dbSyncChoosesTheLanguage()
{
    QFETCH(QString, value);
    QFETCH(int, language);
    // The "-" row adds no LANGUAGE row at all; the USER NAME row is added in every case, so the
    // hand-over is never empty.
    if (value != QLatin1String("-"))
        m_host->addHandOver(QStringLiteral("LANGUAGE"), value, 1);
    m_host->addHandOver(QStringLiteral("USER NAME"), QStringLiteral("joao"), 2);
    ModuleApplication::instance().dbSync(m_host->get());
    QCOMPARE(DataModule_Library->siLangDispatcher_Main().activeLanguage(), language);
}

// A later dbSync replaces what an earlier one set: with no rows the parameters empty, the language
// falls back to 1, and the same handle stays adopted.
void tst_ModuleApplication::secondDbSyncWithoutRowsEmptiesTheParameters()
{
    m_host->addHandOver(QStringLiteral("LANGUAGE"), QStringLiteral("3"), 1);
    ModuleApplication::instance().dbSync(m_host->get());
    QCOMPARE(DataModule_Library->Database1().params().size(), 1);

    ModuleApplication::instance().dbSync(m_host->get());
    QVERIFY(DataModule_Library->Database1().params().isEmpty());
    QCOMPARE(DataModule_Library->siLangDispatcher_Main().activeLanguage(), 1);
    QCOMPARE(DataModule_Library->Database1().handle(), m_host->get());
}

// A query opened after the first dbSync is inactive after the second, so a re-sync never leaves a
// data set open on the previous state.
void tst_ModuleApplication::dbSyncClosesOpenDataSets()
{
    ModuleApplication::instance().dbSync(m_host->get());
    kovar::db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select 1"));
    q.open();
    ModuleApplication::instance().dbSync(m_host->get());
    QVERIFY(!q.active());
}

void tst_ModuleApplication::dbSyncRefusesAClosedHandle()
{
    // A null handle is refused with a SessionError.
    QVERIFY_THROWS_EXCEPTION(kovar::session::SessionError, ModuleApplication::instance().dbSync(nullptr));
}

void tst_ModuleApplication::dbSyncRefusesASessionInAnotherEncoding()
{
    // The data layer reads and writes every text as UTF-8: a LATIN1 session would garble them.
    m_host->exec(QStringLiteral("set client_encoding to 'LATIN1'"));
    QString message;
    try {
        ModuleApplication::instance().dbSync(m_host->get());
    } catch (const kovar::session::SessionError &e) {
        message = QString::fromUtf8(e.what());
    }
    // Restored before the checks, since a failing QVERIFY returns from the test at once.
    m_host->exec(QStringLiteral("set client_encoding to 'UTF8'"));
    // The message names both the session's encoding and the one required.
    QVERIFY2(message.contains(QStringLiteral("LATIN1")) && message.contains(QStringLiteral("UTF8")), qPrintable(message));
    // A refused session is not adopted.
    QVERIFY(kovar::session::DataModule_Library->Database1().handle() != m_host->get());
}

void tst_ModuleApplication::dbSyncRefusesADatabaseOfAnotherContractVersion_data()
{
    QTest::addColumn<QString>("change"); // what the database is made to record
    QTest::addColumn<QString>("expected");

    // Each row changes the recorded version and expects the exact message; with builtFor() at 5,
    // for example, the older row records 4 and expects "...contract version 4 and this module
    // needs version 5...".
    const int built = kovar::module::ContractVersionCheck::builtFor();
    QTest::newRow("an older version")
        << QStringLiteral("update kovar.versao_contrato set versao = versao - 1")
        << QStringLiteral("DBSync: the database has contract version %1 and this module needs version %2; the administrator "
                          "upgrades it with ./kovar admin upgrade").arg(built - 1).arg(built);
    QTest::newRow("a newer version")
        << QStringLiteral("update kovar.versao_contrato set versao = versao + 1")
        << QStringLiteral("DBSync: the database has contract version %1, newer than the version %2 this module was built "
                          "for; install the module built for the database").arg(built + 1).arg(built);
    QTest::newRow("no version")
        << QStringLiteral("delete from kovar.versao_contrato")
        << QStringLiteral("DBSync: the database records no contract version; this module needs a database installed with "
                          "./kovar admin install (contract version %1)").arg(built);
}

// The database records the version it was installed or upgraded to; the module works only on the
// one it was built for and says so before it touches anything.
void tst_ModuleApplication::dbSyncRefusesADatabaseOfAnotherContractVersion()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);

    // The recorded version is changed through a separate admin connection, not through the host
    // session under test.
    kovar::test::AdminConnection admin;
    const QString recorded = admin.scalar(QStringLiteral("select string_agg(versao || ':' || passo, ',') from kovar.versao_contrato"));
    // Precondition: exactly one row, "<builtFor>:install"; string_agg would join any further rows
    // with commas and fail the comparison.
    QCOMPARE(recorded, QStringLiteral("%1:install").arg(kovar::module::ContractVersionCheck::builtFor()));
    admin.exec(change);
    QString message;
    try {
        ModuleApplication::instance().dbSync(m_host->get());
    } catch (const kovar::session::SessionError &e) {
        message = e.message();
    }
    // The table is put back to the installed version before any check, so a failing comparison
    // does not leave later tests on a wrong version.
    admin.exec(QStringLiteral("delete from kovar.versao_contrato"));
    admin.exec(QStringLiteral("insert into kovar.versao_contrato (versao, passo) values (%1, 'install')")
                   .arg(kovar::module::ContractVersionCheck::builtFor()));
    QCOMPARE(message, expected);
    // A refused database is not adopted either.
    QVERIFY(kovar::session::DataModule_Library->Database1().handle() != m_host->get());
    // The host's session goes on as it was.
    QCOMPARE(m_host->scalar(QStringLiteral("select 1")), QStringLiteral("1"));
}

void tst_ModuleApplication::libExitReleasesAndKeepsTheHostConnection()
{
    ModuleApplication &app = ModuleApplication::instance();
    app.dbSync(m_host->get());
    // The unhandled-exception handler is in place while the module runs and is gone only after
    // release.
    QVERIFY(kovar::ui::hasUnhandledExceptionHandler());
    app.libExit();
    // libExit frees the three search dialogs, F_Erro and the data module; F_PesquisaGlobal5Report
    // is freed only later, by release.
    QVERIFY(!kovar::framework::F_PesquisaGlobal);
    QVERIFY(!kovar::framework::F_PesquisaGlobal2);
    QVERIFY(!kovar::framework::F_PesquisaGlobal5);
    QVERIFY(!F_Erro);
    QVERIFY(!DataModule_Library);
    // The units' registrations go when the library is released, after LibExit.
    QCOMPARE(app.liveSingletons(), QStringList({QStringLiteral("SoapBindings"), QStringLiteral("BankSlipVocabulary")}));
    // The dialog with report stays with the application object until the library goes.
    QVERIFY(kovar::framework::F_PesquisaGlobal5Report);
    ModuleApplication::release();
    QVERIFY(!kovar::framework::F_PesquisaGlobal5Report);
    QVERIFY(!kovar::ui::hasUnhandledExceptionHandler());
    QVERIFY(m_host->isOpen());
    // The host's session still runs as its own user after the module is gone.
    QCOMPARE(m_host->scalar(QStringLiteral("select current_user")), QStringLiteral("kovar_user"));
}

void tst_ModuleApplication::exceptionsBeforeDbSyncGetTheStandardBox()
{
    // Before dbSync there is no session for F_Erro to use, so the exception's text goes to a
    // standard Error box, which the recorder captures instead of showing.
    kovar::ui::MessageRecorder recorder;
    kovar::ui::guard([] { throw std::runtime_error("falha antes da sessão"); });
    QCOMPARE(recorder.shown().size(), 1);
    QCOMPARE(recorder.shown().first().kind, kovar::ui::MessageKind::Error);
    QCOMPARE(recorder.shown().first().text, QStringLiteral("falha antes da sessão"));
}

void tst_ModuleApplication::exceptionsAfterDbSyncGoToTheErrorWindow()
{
    ModuleApplication::instance().dbSync(m_host->get());
    kovar::ui::MessageRecorder recorder;
    QString shownText;
    // guard does not return while F_Erro is shown, so this zero-delay timer runs inside the
    // window's own loop: it copies Memo1's text and closes it through its button; if the window is
    // not up it does nothing.
    QTimer::singleShot(0, F_Erro, [&] {
        if (!F_Erro->isVisible())
            return;
        shownText = F_Erro->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
        F_Erro->SpeedButton1Click();
    });
    kovar::ui::guard([] { throw std::runtime_error("Algo deu errado"); });
    // After dbSync nothing goes to the standard box; F_Erro keeps the raw text as its technical
    // message and shows the text that pkg_erro_mensagem_erro makes of it.
    QVERIFY(recorder.shown().isEmpty());
    QCOMPARE(F_Erro->sMensagemTecnica(), QStringLiteral("Algo deu errado"));
    QCOMPARE(shownText, m_host->scalar(QStringLiteral("select kovar.pkg_erro_mensagem_erro('Algo deu errado')")));
}

void tst_ModuleApplication::abortIsSilent()
{
    kovar::ui::MessageRecorder recorder;
    // An Abort makes guard return false and shows nothing, either before or after dbSync.
    QVERIFY(!kovar::ui::guard([] { throw kovar::ui::Abort(); }));
    ModuleApplication::instance().dbSync(m_host->get());
    bool windowShown = false;
    // Closes F_Erro should it appear, so the test cannot hang in its loop; processEvents below
    // lets the timer run so windowShown gets its value.
    QTimer::singleShot(0, F_Erro, [&] { windowShown = F_Erro->isVisible(); if (windowShown) F_Erro->reject(); });
    QVERIFY(!kovar::ui::guard([] { throw kovar::ui::Abort(); }));
    QCoreApplication::processEvents();
    QVERIFY(!windowShown);
    QVERIFY(recorder.shown().isEmpty());
}

void tst_ModuleApplication::clocksDiffer_data()
{
    QTest::addColumn<qint64>("serverAheadSecs");
    QTest::addColumn<bool>("differ");
    // The limit is 0.125 day, 10800 s, inclusive and the same in both directions: 10800 s apart
    // agree, 10801 s apart differ.
    const qint64 threeHours = 3 * 3600;
    QTest::newRow("same time") << qint64(0) << false;
    QTest::newRow("server exactly 0.125 day ahead") << threeHours << false;
    QTest::newRow("server exactly 0.125 day behind") << -threeHours << false;
    QTest::newRow("server a second more ahead") << threeHours + 1 << true;
    QTest::newRow("server a second more behind") << -threeHours - 1 << true;
    QTest::newRow("a day apart") << qint64(86400) << true;
}

void tst_ModuleApplication::clocksDiffer()
{
    QFETCH(qint64, serverAheadSecs);
    QFETCH(bool, differ);
    const QDateTime local(QDate(2024, 3, 10), QTime(1, 30));
    // The first argument is the server's time, the second the workstation's.
    QCOMPARE(ClockCheck::clocksDiffer(local.addSecs(serverAheadSecs), local), differ);
}

void tst_ModuleApplication::modalScreenOpensWhenTheClocksAgree_data()
{
    QTest::addColumn<QString>("serverZone");
    QTest::addColumn<int>("localBehindSecs");
    QTest::newRow("same zone") << "UTC" << 0;
    // The server reads 3 h ahead; the local clock is read after it and rounded to whole seconds
    // as the server rounds its own, so the difference is at most exactly 0.125 day.
    QTest::newRow("server exactly 0.125 day ahead") << "Etc/GMT-3" << 0;
}

void tst_ModuleApplication::modalScreenOpensWhenTheClocksAgree()
{
    QFETCH(QString, serverZone);
    ModuleApplication::instance().dbSync(m_host->get());
    setServerZone(serverZone);
    // The workstation's clock is the server's own clock read in the workstation's zone (UTC),
    // so that the boundary holds whatever the two machines' clocks say.
    ClockCheck::setLocalClockForTesting([this] {
        const QDateTime now = QDateTime::fromString(
            m_host->scalar(QStringLiteral("select to_char(clock_timestamp() at time zone 'UTC',"
                                          " 'YYYY-MM-DD\"T\"HH24:MI:SS.MS')")),
            Qt::ISODateWithMs).addMSecs(500);
        return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    });
    kovar::ui::MessageRecorder recorder;
    bool shownModally = false;
    // openPurchaseRequests(true) does not return until the screen closes, so this timer runs
    // inside its modal loop; value(0) is null if no screen was made, and the timer then only
    // records false.
    QTimer::singleShot(0, this, [&] {
        QDialog *screen = m_created.value(0);
        shownModally = screen && screen->isVisible() && screen->isModal();
        if (screen)
            screen->reject();
    });
    ModuleApplication::instance().openPurchaseRequests(true);
    // The real clock is restored before the checks so that a failing check does not leave the
    // replacement clock in place for later tests.
    ClockCheck::setLocalClockForTesting({});

    QVERIFY(recorder.shown().isEmpty());
    QVERIFY(shownModally);
    QCOMPARE(m_created.size(), 1);
    QVERIFY(!m_created.first()); // destroyed when it closed
}

void tst_ModuleApplication::modalScreenRefusedWhenTheClocksDiffer_data()
{
    QTest::addColumn<QString>("serverZone");
    // Etc/GMT-4 reads 4 h ahead and Etc/GMT+4 4 h behind, both past the 3 h limit.
    QTest::newRow("server 4 h ahead") << "Etc/GMT-4";
    QTest::newRow("server 4 h behind") << "Etc/GMT+4";
}

void tst_ModuleApplication::modalScreenRefusedWhenTheClocksDiffer()
{
    QFETCH(QString, serverZone);
    ModuleApplication::instance().dbSync(m_host->get());
    setServerZone(serverZone);
    kovar::ui::MessageRecorder recorder;
    bool screenShown = false;
    // Closes the screen should it wrongly be shown, so a failing test does not block in its modal
    // loop.
    QTimer::singleShot(0, this, [&] {
        if (QDialog *screen = m_created.value(0); screen && screen->isVisible()) {
            screenShown = true;
            screen->reject();
        }
    });
    ModuleApplication::instance().openPurchaseRequests(true);
    // Lets the zero-delay timer run so that a screen that was shown would be seen.
    QCoreApplication::processEvents();

    QVERIFY(!screenShown);
    QCOMPARE(recorder.shown().size(), 1);
    QCOMPARE(recorder.shown().first().kind, kovar::ui::MessageKind::Warning);
    QCOMPARE(recorder.shown().first().buttons, kovar::ui::MessageButtons::Ok);
    QCOMPARE(recorder.shown().first().text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    // The factory was called once: the screen is made before the clocks are compared and deleted
    // when they differ, without being shown.
    QCOMPARE(m_created.size(), 1);
    QVERIFY(!m_created.first()); // no instance left behind
}

void tst_ModuleApplication::modelessScreensStayOpenWhateverTheClocks()
{
    ModuleApplication &app = ModuleApplication::instance();
    app.dbSync(m_host->get());
    // Etc/GMT-6 puts the server 6 h ahead, well past the limit, yet no warning is given when the
    // screens are modeless.
    setServerZone(QStringLiteral("Etc/GMT-6"));
    kovar::ui::MessageRecorder recorder;
    app.openPurchaseRequests(false);
    app.openPurchaseRequests(false);

    QVERIFY(recorder.shown().isEmpty());
    QCOMPARE(m_created.size(), 2);
    QVERIFY(m_created[0] && m_created[1]);
    // Each call makes a new screen rather than raising the one already open.
    QVERIFY(m_created[0] != m_created[1]);
    QVERIFY(m_created[0]->isVisible() && m_created[1]->isVisible());
    QVERIFY(!m_created[0]->isModal());
    QCOMPARE(m_created[0]->parentWidget(), app.applicationWindow());

    m_created[0]->close(); // closing only hides it
    QVERIFY(m_created[0]);

    // libExit and release together destroy the modeless screens, including the one that was only
    // hidden.
    app.libExit();
    ModuleApplication::release(); // the library is unloaded next: nothing of it may stay behind
    QVERIFY(!m_created[0] && !m_created[1]);
}

QTEST_MAIN(tst_ModuleApplication)
#include "tst_moduleapplication.moc"
