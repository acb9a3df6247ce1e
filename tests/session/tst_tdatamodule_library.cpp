/*
 * Checks TDataModule_Library: the state of Database1 and the language dispatcher on creation, the
 * translation file loaded by DataModuleCreate, connecting with its own parameters versus adopting
 * a host connection, and setting the company. init makes a fresh module for each test and
 * registers it as the global DataModule_Library; cleanup clears that pointer before destroying the
 * module.
 */
#include <session/localizer.h>

#include <QAction>
#include <QMenu> // grid.h holds a QPointer<QMenu> on a forward declaration
#include <platform/ui/dateedit.h>
#include <platform/ui/grid.h>
#include <session/tdatamodule_library.h>

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/languagedispatcher.h>

#include <tests/session/hostconnection.h>
#include <tests/support/testdatabase.h>

#include <QTemporaryDir>

#include <libpq-fe.h>
#include <QtTest>

#include <memory>

using kovar::session::TDataModule_Library;

class tst_TDataModule_Library : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsClosedWithTheDefaultParameters();
    void translationFile_data();
    void translationFile();
    void translationReachesThePacksWidgets();

    void afterConnectPreparesAnOwnConnection_data();
    void afterConnectPreparesAnOwnConnection();
    void afterConnectFailsWithAWrongRolePassword();
    void adoptingIsNoConnect();
    void setEmpresa();
    void destroyingLeavesTheAdoptedConnectionOpen();

private:
    QString serverNameParam() const;
    QString query(TDataModule_Library &module, const QString &sql) const;

    std::unique_ptr<TDataModule_Library> m_module;
};

void tst_TDataModule_Library::init()
{
    m_module = std::make_unique<TDataModule_Library>();
    kovar::session::DataModule_Library = m_module.get();
}

void tst_TDataModule_Library::cleanup()
{
    kovar::session::DataModule_Library = nullptr;
    m_module.reset();
}

QString tst_TDataModule_Library::serverNameParam() const
{
    return QStringLiteral("SERVER NAME=") + kovar::test::TestDatabase::instance().conninfo();
}

// Ignores the module argument and finds the database by its alias instead, returning the first
// column of the first row as text.
QString tst_TDataModule_Library::query(TDataModule_Library &, const QString &sql) const
{
    kovar::db::Query q(QStringLiteral("DATA_BASE")); // the alias in any case
    q.setSql(sql);
    q.open();
    return q.field(0)->asString();
}

void tst_TDataModule_Library::startsClosedWithTheDefaultParameters()
{
    kovar::db::Database &database = m_module->Database1();
    QCOMPARE(database.objectName(), QStringLiteral("Database1"));
    // Alias lookup ignores letter case: "data_base" finds the database registered as DATA_BASE.
    QCOMPARE(kovar::db::Database::findByAlias(QStringLiteral("data_base")), &database);
    QVERIFY(!database.connected());
    QCOMPARE(database.params(), TDataModule_Library::defaultParams());
    QCOMPARE(database.paramValue(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
    QCOMPARE(database.paramValue(QStringLiteral("SQLPASSTHRU MODE")), QStringLiteral("SHARED AUTOCOMMIT"));
    // The default parameters hold no password; the role password comes from RolePassword when
    // connecting.
    QVERIFY(!database.hasParam(QStringLiteral("PASSWORD")));
    QCOMPARE(m_module->siLangDispatcher_Main().objectName(), QStringLiteral("siLangDispatcher_Main"));
    QCOMPARE(m_module->siLangDispatcher_Main().activeLanguage(), 1);
}

void tst_TDataModule_Library::translationFile_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("text");       // the text of key "sdxGridOK" afterwards
    QTest::newRow("no file: built-in texts") << QByteArray() << false << "OK";
    // With two sections the second, index 1, is the active language, matching activeLanguage 1
    // above.
    QTest::newRow("two languages: the second is index 1")
        << QByteArray("[Portugues]\nsdxGridOK=Confirma\n[Espanol]\nsdxGridOK=Aceptar\n") << true << "Aceptar";
    // With one section the index is clamped to it, so its text is used.
    QTest::newRow("one language: index clamped to it")
        << QByteArray("[Portugues]\nsdxGridOK=Confirma\n") << true << "Confirma";
    // A key absent from the file keeps the default text passed to text().
    QTest::newRow("key not translated keeps the built-in text")
        << QByteArray("[Portugues]\nOutro=X\n[Espanol]\nOutro=Y\n") << true << "OK";
}

void tst_TDataModule_Library::translationFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, active);
    QFETCH(QString, text);
    QTemporaryDir folder;
    if (!content.isEmpty()) {
        // The QFile closes as it leaves the if block, so its content is written before the module
        // reads the folder.
        QFile file(folder.filePath(TDataModule_Library::translationFileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    TDataModule_Library module;
    module.DataModuleCreate(folder.path());
    QCOMPARE(module.cxLocalizer().active(), active);
    QCOMPARE(module.cxLocalizer().text(QStringLiteral("sdxGridOK"), QStringLiteral("OK")), text);
}

void tst_TDataModule_Library::translationReachesThePacksWidgets()
{
    QTemporaryDir folder;
    {
        QFile file(folder.filePath(TDataModule_Library::translationFileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Portugues]\nsdxGridExport=Exportar...\n"
                   "[English]\nsdxGridExport=Export...\nsdxDateEditCalendar=Calendar\n");
    }
    // Each call builds a fresh widget, so its texts reflect whatever translation is active at that
    // moment.
    const auto exportText = [] {
        kovar::ui::Grid grid;
        return grid.findChild<QAction *>(QStringLiteral("Exportar1"))->text();
    };
    const auto calendarHint = [] {
        kovar::ui::DateEdit edit;
        return edit.findChild<QAction *>(QStringLiteral("calendarButton"))->toolTip();
    };
    // The built-in texts are taken before any module exists, as the reference for restoring them.
    const QString builtInExport = exportText();
    const QString builtInCalendar = calendarHint();
    {
        // The module lives in its own block so its destructor has run before the texts are checked
        // again.
        TDataModule_Library module;
        module.DataModuleCreate(folder.path());
        QCOMPARE(exportText(), QStringLiteral("Export..."));
        QCOMPARE(calendarHint(), QStringLiteral("Calendar"));
    }
    // The pack's own texts come back with the data module gone.
    QCOMPARE(exportText(), builtInExport);
    QCOMPARE(calendarHint(), builtInCalendar);
}

void tst_TDataModule_Library::afterConnectPreparesAnOwnConnection_data()
{
    QTest::addColumn<QString>("companyParam"); // empty: no such line
    QTest::addColumn<QString>("company");
    QTest::newRow("default company given") << "DEFAULT COMPANY=2" << "2";
    QTest::newRow("default company missing") << "" << "1";
    QTest::newRow("default company not a number") << "DEFAULT COMPANY=matriz" << "1";
    QTest::newRow("default company empty") << "DEFAULT COMPANY=" << "1";
}

void tst_TDataModule_Library::afterConnectPreparesAnOwnConnection()
{
    QFETCH(QString, companyParam);
    QFETCH(QString, company);
    kovar::db::Database &database = m_module->Database1();
    // Only the server line and the optional company line are given; every other setting comes from
    // elsewhere.
    QStringList params{serverNameParam()};
    if (!companyParam.isEmpty())
        params << companyParam;
    database.setParams(params);
    database.open();
    // Opening with its own parameters makes the database own the handle. After connecting,
    // current_user is the role, and the company falls back to 1 when the parameter is missing,
    // empty or not a number.
    QVERIFY(database.ownsHandle());
    QCOMPARE(query(*m_module, QStringLiteral("select current_user")), QStringLiteral("kovar_user"));
    QCOMPARE(query(*m_module, QStringLiteral("select kovar.pkg_kovar_get_empresa()")), company);
    database.close();
    QVERIFY(!database.connected());
}

void tst_TDataModule_Library::afterConnectFailsWithAWrongRolePassword()
{
    // The real password is saved and restored around a wrong one.
    const QByteArray saved = qgetenv("KOVAR_ROLE_PASSWORD");
    qputenv("KOVAR_ROLE_PASSWORD", "senha-errada");
    kovar::db::Database &database = m_module->Database1();
    database.setParams({serverNameParam()});
    QString message;
    try {
        database.open();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    qputenv("KOVAR_ROLE_PASSWORD", saved);
    // The failure reads as an invalid password, never repeats the password given, and leaves the
    // database disconnected.
    QVERIFY2(message.contains(QStringLiteral("senha inválida")), qPrintable(message));
    QVERIFY(!message.contains(QLatin1String("senha-errada")));
    QVERIFY(!database.connected());
}

void tst_TDataModule_Library::adoptingIsNoConnect()
{
    // A bare login without the role: adopting must not enable it behind the host's back.
    PGconn *bare = kovar::test::TestDatabase::instance().connect();
    m_module->Database1().adoptHandle(bare);
    // current_user stays the application login on an adopted bare connection, so adopting does not
    // set the role.
    const QString user = query(*m_module, QStringLiteral("select current_user"));
    // Detached before PQfinish so the module never holds a finished handle.
    m_module->Database1().detachHandle();
    PQfinish(bare);
    QCOMPARE(user, kovar::test::TestDatabase::instance().appUser());
}

void tst_TDataModule_Library::setEmpresa()
{
    kovar::test::HostConnection host;
    m_module->Database1().adoptHandle(host.get());
    // SetEmpresa accepts both 2 and 1.0 and writes the setting on the adopted host session.
    m_module->SetEmpresa(2);
    QCOMPARE(host.scalar(QStringLiteral("select kovar.pkg_kovar_get_empresa()")), QStringLiteral("2"));
    m_module->SetEmpresa(1.0);
    QCOMPARE(host.scalar(QStringLiteral("select kovar.pkg_kovar_get_empresa()")), QStringLiteral("1"));
}

void tst_TDataModule_Library::destroyingLeavesTheAdoptedConnectionOpen()
{
    kovar::test::HostConnection host;
    m_module->Database1().adoptHandle(host.get());
    QCOMPARE(query(*m_module, QStringLiteral("select 41 + 1")), QStringLiteral("42"));
    // The global pointer is cleared before the module is destroyed; the host connection must stay
    // open afterwards.
    kovar::session::DataModule_Library = nullptr;
    m_module.reset();
    QVERIFY(host.isOpen());
}

QTEST_MAIN(tst_TDataModule_Library)
#include "tst_tdatamodule_library.moc"
