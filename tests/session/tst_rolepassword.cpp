/*
 * Checks where RolePassword::read gets the role password: the KOVAR_ROLE_PASSWORD environment
 * variable first, otherwise a file under XDG_CONFIG_HOME that only its owner may read. init saves
 * and clears the variable and points XDG_CONFIG_HOME at a temporary directory. cleanup removes the
 * file and restores the variable.
 */
#include <session/rolepassword.h>
#include <session/sessionerror.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_RolePassword : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void environmentComesFirst();
    void fileOfTheOwnerOnly();
    void fileReadableByOthersIsRefused_data();
    void fileReadableByOthersIsRefused();
    void missingSettingNamesWhereToPutIt();

private:
    void writeFile(const QByteArray &content, QFile::Permissions permissions);

    QTemporaryDir m_config;
    QByteArray m_savedPassword;
};

void tst_RolePassword::init()
{
    m_savedPassword = qgetenv("KOVAR_ROLE_PASSWORD");
    qunsetenv("KOVAR_ROLE_PASSWORD");
    // filePath follows XDG_CONFIG_HOME, so the file lands in the temporary directory. The kovar
    // folder is made here because writeFile does not create it.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    QDir(m_config.path()).mkpath(QStringLiteral("kovar"));
}

void tst_RolePassword::cleanup()
{
    QFile::remove(kovar::session::RolePassword::filePath());
    qputenv("KOVAR_ROLE_PASSWORD", m_savedPassword);
}

void tst_RolePassword::writeFile(const QByteArray &content, QFile::Permissions permissions)
{
    QFile file(kovar::session::RolePassword::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // Permissions are set after the file is written, so a test can grant group or others read
    // access on purpose.
    QVERIFY(file.setPermissions(permissions));
}

void tst_RolePassword::environmentComesFirst()
{
    writeFile("do-arquivo\n", QFile::ReadOwner | QFile::WriteOwner);
    qputenv("KOVAR_ROLE_PASSWORD", "do-ambiente");
    QCOMPARE(kovar::session::RolePassword::read(), QStringLiteral("do-ambiente"));
}

void tst_RolePassword::fileOfTheOwnerOnly()
{
    QCOMPARE(kovar::session::RolePassword::filePath(), m_config.path() + QStringLiteral("/kovar/role_password"));
    // The trailing CR LF is not part of the password.
    writeFile("s3gredo\r\n", QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(kovar::session::RolePassword::read(), QStringLiteral("s3gredo"));
}

void tst_RolePassword::fileReadableByOthersIsRefused_data()
{
    QTest::addColumn<int>("extra");
    QTest::newRow("group can read") << int(QFile::ReadGroup);
    QTest::newRow("others can read") << int(QFile::ReadOther);
}

void tst_RolePassword::fileReadableByOthersIsRefused()
{
    QFETCH(int, extra);
    writeFile("s3gredo\n", QFile::ReadOwner | QFile::WriteOwner | QFile::Permissions(extra));
    try {
        kovar::session::RolePassword::read();
        QFAIL("a password readable by others was used");
    } catch (const kovar::session::SessionError &e) {
        // The error must not echo the password, and it must tell the user to run chmod 600.
        QVERIFY(!e.message().contains(QLatin1String("s3gredo")));
        QVERIFY(e.message().contains(QLatin1String("chmod 600")));
    }
}

void tst_RolePassword::missingSettingNamesWhereToPutIt()
{
    try {
        kovar::session::RolePassword::read();
        QFAIL("no error without a setting");
    } catch (const kovar::session::SessionError &e) {
        QVERIFY(e.message().contains(QLatin1String("KOVAR_ROLE_PASSWORD")));
        // Without either source, the message names both the variable and the file path.
        QVERIFY(e.message().contains(kovar::session::RolePassword::filePath()));
    }
}

QTEST_GUILESS_MAIN(tst_RolePassword)
#include "tst_rolepassword.moc"
