// The session package of the suite database: enabling the role, the current company, the
// permission flags, company permission, the hand-over rows and the session formats.

#include "dbsession.h"

#include <tests/support/testdatabase.h>

#include <QTest>

using kovar::test::DbSession;

// Logs in as suite users through DbSession and checks the session package of the database. It
// covers enabling the role, the current company, the insert/update/delete flags,
// permissao_empresa, the kovar.kovar_session hand-over rows and the date and time zone settings.
// Most tests open two sessions, often of the same login, and set state in one while reading it in
// the other, to show that nothing leaks between sessions. An SQL null read through
// DbSession::value is checked as an invalid QVariant.
class tst_SessionPackage : public QObject
{
    Q_OBJECT

private slots:
    void loginCannotReadBeforeEnablingTheRole();
    void enableRole_data();
    void enableRole();
    void sessionUserStaysTheLogin();
    void companyIsPerSession();
    void companyNullAndUnset_data();
    void companyNullAndUnset();
    void permissionFlags_data();
    void permissionFlags();
    void flagOverrideIsPerSession();
    void permissaoEmpresa_data();
    void permissaoEmpresa();
    void handOverRowsArePerSession();
    void nlsParameters();
};

void tst_SessionPackage::loginCannotReadBeforeEnablingTheRole()
{
    // Unlike every other login in this file, this one passes false, and the read of
    // solicitacao_compra is expected to fail with permission denied.
    const DbSession joao = DbSession::login(QStringLiteral("joao"), false);
    const QString message = joao.error(QStringLiteral("select count(*) from kovar_mat.solicitacao_compra"));
    QVERIFY2(message.contains(QLatin1String("permission denied")), qPrintable(message));
}

void tst_SessionPackage::enableRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("upper-case name, right password") << "KOVAR_USER" << true << true;
    // The role name is matched without regard to case: both spellings end with current_user as the
    // lower-case kovar_user.
    QTest::newRow("lower-case name, right password") << "kovar_user" << true << true;
    QTest::newRow("wrong password") << "KOVAR_USER" << false << false;
    // An unknown role fails with the right password too, and its message is the same "senha
    // inválida" that a wrong password gets.
    QTest::newRow("unknown role") << "KOVAR_ADMIN" << true << false;
}

void tst_SessionPackage::enableRole()
{
    QFETCH(QString, role);
    QFETCH(bool, rightPassword);
    QFETCH(bool, enabled);

    const DbSession joao = DbSession::login(QStringLiteral("joao"), false);
    const QString password = rightPassword ? kovar::test::rolePassword() : QStringLiteral("not-the-password");
    const QString message = joao.error(QStringLiteral("select kovar.enable_role($1, $2)"), {role, password});
    QCOMPARE(message.isEmpty(), enabled);
    if (!enabled) {
        QVERIFY2(message.contains(QStringLiteral("senha inválida")), qPrintable(message));
        // The failure text is also checked so that it never echoes the password that was sent.
        QVERIFY2(!message.contains(password), "the message must not repeat the password");
    }
    // A failed enable leaves the session running as its login, joao; only a success switches
    // current_user to kovar_user.
    QCOMPARE(joao.value(QStringLiteral("select current_user::text")).toString(),
             enabled ? QStringLiteral("kovar_user") : QStringLiteral("joao"));
}

void tst_SessionPackage::sessionUserStaysTheLogin()
{
    const DbSession ana = DbSession::login(QStringLiteral("ana"));
    // session_user stays the login even though the default login changes current_user, and ana
    // still sees three kovar_fis.empresa rows.
    QCOMPARE(ana.value(QStringLiteral("select session_user::text")).toString(), QStringLiteral("ana"));
    QCOMPARE(ana.value(QStringLiteral("select count(*) from kovar_fis.empresa")).toInt(), 3);
}

void tst_SessionPackage::companyIsPerSession()
{
    const DbSession first = DbSession::login(QStringLiteral("joao"));
    const DbSession second = DbSession::login(QStringLiteral("joao"));
    first.exec(QStringLiteral("select kovar.pkg_kovar_set_empresa($1)"), {QStringLiteral("2")});
    // The second session passes its company as float8, so the setter also takes a floating
    // argument, and each session keeps its own value: 2 and 1.
    second.exec(QStringLiteral("select kovar.pkg_kovar_set_empresa($1::float8)"), {QStringLiteral("1")});

    QCOMPARE(first.value(QStringLiteral("select kovar.pkg_kovar_get_empresa()")).toInt(), 2);
    QCOMPARE(second.value(QStringLiteral("select kovar.pkg_kovar_get_empresa()")).toInt(), 1);
}

void tst_SessionPackage::companyNullAndUnset_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("never set") << QString();
    QTest::newRow("set to null") << "select kovar.pkg_kovar_set_empresa(null)";
    // A fractional code such as 1.5 is not rounded; afterwards the getter reads null.
    QTest::newRow("set to a fraction") << "select kovar.pkg_kovar_set_empresa(1.5)";
}

void tst_SessionPackage::companyNullAndUnset()
{
    QFETCH(QString, statement);
    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    // Company 2 is set first so the null and fraction rows show that the setter clears an existing
    // value.
    joao.exec(QStringLiteral("select kovar.pkg_kovar_set_empresa(2)"));
    if (statement.isEmpty()) {
        const DbSession fresh = DbSession::login(QStringLiteral("joao"));
        // A fresh session of the same login has no company, although the first session set 2.
        QVERIFY(!fresh.value(QStringLiteral("select kovar.pkg_kovar_get_empresa()")).isValid());
        return;
    }
    joao.exec(statement);
    QVERIFY(!joao.value(QStringLiteral("select kovar.pkg_kovar_get_empresa()")).isValid());
}

void tst_SessionPackage::permissionFlags_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("noInsert");
    QTest::addColumn<int>("noUpdate");
    QTest::addColumn<int>("noDelete");

    QTest::newRow("requester with every permission") << "joao" << 0 << 0 << 0;
    QTest::newRow("user without insert") << "ana" << 1 << 0 << 0;
    QTest::newRow("user without update") << "carlos" << 0 << 1 << 0;
    // Each user lacks exactly one permission, so a swapped flag order in the result shows up in
    // the text.
    QTest::newRow("user without delete") << "pedro" << 0 << 0 << 1;
}

void tst_SessionPackage::permissionFlags()
{
    QFETCH(QString, user);
    QFETCH(int, noInsert);
    QFETCH(int, noUpdate);
    QFETCH(int, noDelete);

    const DbSession session = DbSession::login(user);
    // The statement the screen templates run.
    const QString sql = QStringLiteral(
        "select coalesce(kovar.pkg_kovar_get_no_insert(),0) || ',' || coalesce(kovar.pkg_kovar_get_no_update(),0)"
        " || ',' || coalesce(kovar.pkg_kovar_get_no_delete(),0)");
    // The flags are joined in insert, update, delete order, and a null flag counts as 0, e.g. ana
    // gives "1,0,0".
    QCOMPARE(session.value(sql).toString(), QStringLiteral("%1,%2,%3").arg(noInsert).arg(noUpdate).arg(noDelete));
}

void tst_SessionPackage::flagOverrideIsPerSession()
{
    const DbSession restricted = DbSession::login(QStringLiteral("joao"));
    const DbSession other = DbSession::login(QStringLiteral("joao"));
    restricted.exec(QStringLiteral("select kovar.pkg_kovar_set_no_update(1)"));

    QCOMPARE(restricted.value(QStringLiteral("select kovar.pkg_kovar_get_no_update()")).toInt(), 1);
    // The override stays in the session that set it; a second session of joao still reads 0.
    QCOMPARE(other.value(QStringLiteral("select kovar.pkg_kovar_get_no_update()")).toInt(), 0);

    restricted.exec(QStringLiteral("select kovar.pkg_kovar_set_no_update(null)"));
    // After setting null the getter reads 0; toInt would also turn an SQL null into 0.
    QCOMPARE(restricted.value(QStringLiteral("select kovar.pkg_kovar_get_no_update()")).toInt(), 0);
    // Only 0 and 1 are checked as accepted; 2 must raise an error.
    QVERIFY(!restricted.error(QStringLiteral("select kovar.pkg_kovar_set_no_update(2)")).isEmpty());
}

void tst_SessionPackage::permissaoEmpresa_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("company");
    QTest::addColumn<int>("expected");

    QTest::newRow("joao, head office") << "joao" << "1" << 1;
    QTest::newRow("joao, branch") << "joao" << "2" << 1;
    QTest::newRow("joao, other company") << "joao" << "3" << 0;
    QTest::newRow("pedro, own company") << "pedro" << "3" << 1;
    QTest::newRow("pedro, head office") << "pedro" << "1" << 0;
    QTest::newRow("unknown company") << "joao" << "999" << 0;
    QTest::newRow("null company") << "joao" << QString() << 0;
    // joao holds companies 1 and 2 and pedro holds 3; an unknown code, a null or a fraction gives
    // 0, never an error.
    QTest::newRow("fractional code") << "joao" << "1.5" << 0;
}

void tst_SessionPackage::permissaoEmpresa()
{
    QFETCH(QString, user);
    QFETCH(QString, company);
    QFETCH(int, expected);

    const DbSession session = DbSession::login(user);
    // The company goes in as a text parameter; the "null company" row's null QString is meant as
    // SQL null.
    QCOMPARE(session.value(QStringLiteral("select kovar.permissao_empresa($1)"), {company}).toInt(), expected);
}

void tst_SessionPackage::handOverRowsArePerSession()
{
    const DbSession host = DbSession::login(QStringLiteral("joao"));
    const DbSession otherHost = DbSession::login(QStringLiteral("maria"));
    const QString insert = QStringLiteral("insert into kovar.kovar_session (name, c_value, n_value) values ($1, $2, $3)");
    host.exec(insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), QStringLiteral("1")});
    host.exec(insert, {QStringLiteral("*BDE*USER NAME"), QStringLiteral("joao"), QStringLiteral("2")});
    // Both logins write an *BDE*LANGUAGE row; the reads below show that each session sees only its
    // own rows.
    otherHost.exec(insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), QStringLiteral("1")});

    const QString read = QStringLiteral(
        "select string_agg(name || '=' || c_value, ';' order by n_value) from kovar.kovar_session where name like '*BDE*%'");
    QCOMPARE(host.value(read).toString(), QStringLiteral("*BDE*LANGUAGE=3;*BDE*USER NAME=joao"));

    host.exec(QStringLiteral("delete from kovar.kovar_session where name like '*BDE*%'"));
    // string_agg over no rows gives null, so after the delete the read is an invalid QVariant.
    QVERIFY(!host.value(read).isValid());
    // The delete in joao's session leaves maria's row in place.
    QCOMPARE(otherHost.value(read).toString(), QStringLiteral("*BDE*LANGUAGE=2"));
}

void tst_SessionPackage::nlsParameters()
{
    const DbSession joao = DbSession::login(QStringLiteral("joao"));
    // Month-first input is set first, so set_nls_parameters must override it: '03/04/2024' would
    // otherwise be March 4, but the expected date is April 3.
    joao.exec(QStringLiteral("set datestyle = 'SQL, MDY'"));
    joao.exec(QStringLiteral("select kovar.set_nls_parameters()"));
    QCOMPARE(joao.value(QStringLiteral("select '03/04/2024'::date::text")).toString(), QStringLiteral("2024-04-03"));
    QCOMPARE(joao.value(QStringLiteral("show timezone")).toString(), QStringLiteral("America/Sao_Paulo"));
}

QTEST_GUILESS_MAIN(tst_SessionPackage)
#include "tst_sessionpackage.moc"
