/*
 * Creates or adopts a suite login and removes one, each inside a single AdminTransaction on the
 * given connection. add first checks the name and the company list and refuses superusers. Inside
 * the transaction it locks and checks the employee row, checks each company, and asks for a
 * password only when one is needed. It then writes the role with statement logging off, grants
 * kovar_user and CONNECT, and rewrites the login's company, permission and employee rows. remove
 * refuses any role that is not a non-superuser member of kovar_user, clears the same rows, revokes
 * the role and CONNECT, can drop the role, and after commit ends the login's sessions in this
 * database.
 */
#include "loginadmin.h"

#include "adminconnection.h"
#include "adminerror.h"

#include <QRegularExpression>

namespace kovar::admin {

namespace {

// The permission columns take the denial flags as the text 1 or 0, bound like every other value.
QString flag(bool denied)
{
    return denied ? QStringLiteral("1") : QStringLiteral("0");
}

// Used only for the report line: companies {3, 1} give "3, 1", in the order the request lists
// them.
QString companyList(const QList<int> &companies)
{
    QStringList numbers;
    for (int company : companies)
        numbers << QString::number(company);
    return numbers.join(QStringLiteral(", "));
}

} // namespace

LoginAdmin::LoginAdmin(AdminConnection &connection) : m_connection(connection)
{
}

QString LoginAdmin::nameRefusal(const QString &name)
{
    // The suite keeps logins in lower case (its permission tables compare them so).
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    // The first character plus up to 62 more allows at most 63, PostgreSQL's identifier length;
    // "9abc" and "Ana" fail, "ana_2" passes.
    if (!plain.match(name).hasMatch())
        return QStringLiteral("\"%1\" is not a login name the suite takes: lower-case letters, digits and _, "
                              "at most 63, not starting with a digit")
            .arg(name);
    // kovar_user is the suite's own role, public is the pseudo-role that stands for every role,
    // and PostgreSQL keeps pg_ names for its own roles. An empty return means the name is
    // accepted.
    if (name == QLatin1String("kovar_user") || name == QLatin1String("public") || name.startsWith(QLatin1String("pg_")))
        return QStringLiteral("\"%1\" is reserved").arg(name);
    return QString();
}

bool LoginAdmin::roleExists(const QString &name)
{
    // Any role counts, login or not; the code reads a null scalar as no matching row.
    return !m_connection.scalar(QStringLiteral("select 1 from pg_roles where rolname = $1"), {name}).isNull();
}

void LoginAdmin::checkEmployee(const LoginRequest &request)
{
    if (!request.employee)
        return;
    // The for update lock holds the employee row until the transaction ends, so no other session
    // can tie it to another login between this check and writePermissions.
    const QList<QStringList> found = m_connection.rows(
        QStringLiteral("select coalesce(username, '') from kovar_rh.funcionario where codigo_funcionario = $1 for update"),
        {QString::number(*request.employee)});
    if (found.isEmpty())
        throw AdminError(QStringLiteral("employee %1 does not exist; nothing was changed").arg(*request.employee));
    const QString current = found.first().value(0);
    // coalesce turns a null username into the empty string, which counts as free. An employee
    // already tied to this same login, in any letter case, also passes, so add can be run again
    // for it.
    if (!current.isEmpty() && current.compare(request.name, Qt::CaseInsensitive) != 0)
        throw AdminError(QStringLiteral("employee %1 already works as the login %2; nothing was changed")
                             .arg(*request.employee).arg(current));
}

void LoginAdmin::checkCompanies(const QList<int> &companies)
{
    for (int company : companies) {
        // Every listed company must exist. The first missing one throws before writeRole or
        // writePermissions has written anything.
        if (m_connection.scalar(QStringLiteral("select 1 from kovar_fis.empresa where codigo_empresa = $1"),
                                {QString::number(company)}).isNull())
            throw AdminError(QStringLiteral("company %1 does not exist; nothing was changed").arg(company));
    }
}

void LoginAdmin::keepRoleStatementsOutOfTheLog()
{
    // The role statements carry the password's verifier in their text: a server that logs
    // statements (log_statement = ddl or all, slow ones, or a failing one) must not write them.
    // Until the transaction ends.
    m_connection.exec(QStringLiteral("set local log_statement = 'none'"));
    // -1 turns off logging by duration; with panic, a failing statement's text is logged only for
    // a panic.
    m_connection.exec(QStringLiteral("set local log_min_duration_statement = -1"));
    m_connection.exec(QStringLiteral("set local log_min_error_statement = 'panic'"));
}

void LoginAdmin::grantSuiteRole(const QString &name)
{
    const QString role = m_connection.quoteIdentifier(name);
    // From PostgreSQL 16 on, inheriting is a property of each grant, and a login granted the role
    // the obvious way keeps inheriting it whatever its NOINHERIT says.
    if (m_connection.scalar(QStringLiteral("select current_setting('server_version_num')::integer >= 160000")) == QLatin1String("t")) {
        m_connection.exec(QStringLiteral("grant kovar_user to %1 with inherit false").arg(role));
        return;
    }
    // Before 16, the NOINHERIT that writeRole sets is what keeps the login from inheriting. The
    // role is granted only when the login is not yet a member, whether directly or through another
    // role.
    if (m_connection.scalar(QStringLiteral("select 1 where pg_has_role($1, 'kovar_user', 'MEMBER')"), {name}).isNull())
        m_connection.exec(QStringLiteral("grant kovar_user to %1").arg(role));
}

void LoginAdmin::writeRole(const LoginRequest &request, bool exists, const QString &password)
{
    const QString role = m_connection.quoteIdentifier(request.name);
    // Only the password's SCRAM verifier reaches the server, as psql's \password sends it.
    const QString verifier = password.isEmpty() ? QString() : m_connection.passwordVerifier(password, request.name);
    const QString passwordClause = verifier.isEmpty()
        ? QString()
        : QStringLiteral(" password '%1'").arg(QString(verifier).replace(QLatin1Char('\''), QStringLiteral("''")));
    // This must run before the create or alter, because their text holds the verifier.
    keepRoleStatementsOutOfTheLog();
    // Both forms set LOGIN and NOINHERIT, so an adopted role ends up with the same attributes as a
    // new one.
    if (exists)
        m_connection.exec(QStringLiteral("alter role %1 login noinherit%2").arg(role, passwordClause));
    else
        m_connection.exec(QStringLiteral("create role %1 login noinherit%2").arg(role, passwordClause));
    // The grant needs the role to exist, so it follows the create.
    grantSuiteRole(request.name);
    // Its role call binds the role password; a server that logs statements must not log values,
    // not even those of a failed call.
    m_connection.exec(QStringLiteral("alter role %1 set log_parameter_max_length = 0").arg(role));
    m_connection.exec(QStringLiteral("alter role %1 set log_parameter_max_length_on_error = 0").arg(role));
    // Installer::applyDatabaseSettings revokes CONNECT from public, so this grant is what lets the
    // login into this database.
    m_connection.exec(QStringLiteral("grant connect on database %1 to %2")
                          .arg(m_connection.quoteIdentifier(m_connection.database()), role));
}

void LoginAdmin::writePermissions(const LoginRequest &request)
{
    const QString name = request.name;
    // The company list is replaced, not merged: after this, the request's list is the login's
    // whole list.
    m_connection.exec(QStringLiteral("delete from kovar.usuario_empresa where usuario = $1"), {name});
    for (int company : request.companies)
        m_connection.exec(QStringLiteral("insert into kovar.usuario_empresa (usuario, codigo_empresa) values ($1, $2)"),
                          {name, QString::number(company)});
    // An upsert keyed on usuario: a new login gets a row, and an existing login has its three
    // flags overwritten.
    m_connection.exec(QStringLiteral(
        "insert into kovar.usuario_permissao (usuario, no_insert, no_update, no_delete) values ($1, $2, $3, $4)"
        " on conflict (usuario) do update"
        " set no_insert = excluded.no_insert, no_update = excluded.no_update, no_delete = excluded.no_delete"),
        {name, flag(request.noInsert), flag(request.noUpdate), flag(request.noDelete)});
    // Without an employee in the request, the login's current employee link is left as it is.
    if (!request.employee)
        return;
    // One employee per login: an employee this login worked as before lets it go.
    m_connection.exec(QStringLiteral("update kovar_rh.funcionario set username = null"
                                     " where upper(username) = upper($1) and codigo_funcionario <> $2"),
                      {name, QString::number(*request.employee)});
    // The release above compares case-insensitively, as checkEmployee does. This update stores the
    // name as the request spells it.
    m_connection.exec(QStringLiteral("update kovar_rh.funcionario set username = $1 where codigo_funcionario = $2"),
                      {name, QString::number(*request.employee)});
}

QString LoginAdmin::add(const LoginRequest &request, const std::function<QString()> &password)
{
    // The checks that need no transaction run first and throw before one starts.
    QString refusal = nameRefusal(request.name);
    if (!refusal.isEmpty())
        throw AdminError(refusal);
    if (request.companies.isEmpty())
        throw AdminError(QStringLiteral("a login needs at least one company (--companies 1,2)"));
    const bool exists = roleExists(request.name);
    // Only an existing role can be a superuser; rolsuper::text yields "true" or "false".
    if (exists && m_connection.scalar(QStringLiteral("select rolsuper::text from pg_roles where rolname = $1"),
                                      {request.name}) == QLatin1String("true"))
        throw AdminError(QStringLiteral("%1 is a superuser; the suite's logins are ordinary roles").arg(request.name));

    // An AdminError thrown from here on leaves the transaction uncommitted. The employee lock
    // taken by checkEmployee lasts until commit.
    AdminTransaction transaction(m_connection);
    checkEmployee(request);
    checkCompanies(request.companies);
    QString secret;
    // The password callback runs only after the employee and company checks, so a bad request is
    // refused before anyone is asked to type.
    if (!exists || request.newPassword) {
        secret = password();
        if (secret.isEmpty())
            throw AdminError(QStringLiteral("the login needs a password; nothing was changed"));
    }
    writeRole(request, exists, secret);
    writePermissions(request);
    transaction.commit();

    QStringList denied;
    if (request.noInsert)
        denied << QStringLiteral("insert");
    if (request.noUpdate)
        denied << QStringLiteral("update");
    if (request.noDelete)
        denied << QStringLiteral("delete");
    // A new login ana with employee 7, companies 1 and 2, and noDelete gives "created login ana:
    // employee 7, companies 1, 2, may not delete".
    return QStringLiteral("%1 login %2: %3companies %4%5")
        .arg(exists ? QStringLiteral("adopted") : QStringLiteral("created"), request.name,
             request.employee ? QStringLiteral("employee %1, ").arg(*request.employee) : QString(),
             companyList(request.companies),
             denied.isEmpty() ? QString() : QStringLiteral(", may not ") + denied.join(QStringLiteral(", ")));
}

QString LoginAdmin::removalRefusal(const QString &name)
{
    if (!roleExists(name))
        return QStringLiteral("there is no login %1; nothing was changed").arg(name);
    if (m_connection.scalar(QStringLiteral("select rolsuper::text from pg_roles where rolname = $1"), {name}) == QLatin1String("true"))
        return QStringLiteral("%1 is a superuser, not a login of the suite; nothing was changed").arg(name);
    // This compares with session_user, the login that opened this connection, so that login cannot
    // remove itself.
    if (name == m_connection.scalar(QStringLiteral("select session_user::text")))
        return QStringLiteral("%1 is the user running this command; nothing was changed").arg(name);
    // Only a direct membership recorded in pg_auth_members counts here, unlike the pg_has_role
    // test in grantSuiteRole. roleExists above has already made sure the ::regrole cast finds the
    // name.
    if (m_connection.scalar(QStringLiteral("select 1 from pg_auth_members m"
                                           " where m.roleid = 'kovar_user'::regrole and m.member = $1::regrole"),
                            {name}).isNull())
        return QStringLiteral("%1 is not a login of the suite (not a member of kovar_user); nothing was changed").arg(name);
    // An empty result means the role may be removed.
    return QString();
}

QString LoginAdmin::remove(const QString &name, bool keepRole)
{
    // The name check runs first, so a malformed name is refused before any catalog lookup uses it.
    QString refusal = nameRefusal(name);
    if (refusal.isEmpty())
        refusal = removalRefusal(name);
    if (!refusal.isEmpty())
        throw AdminError(refusal);

    AdminTransaction transaction(m_connection);
    const QString role = m_connection.quoteIdentifier(name);
    // The rows that name the login are removed in the same transaction as the revokes and the
    // drop.
    m_connection.exec(QStringLiteral("delete from kovar.usuario_empresa where usuario = $1"), {name});
    m_connection.exec(QStringLiteral("delete from kovar.usuario_permissao where usuario = $1"), {name});
    m_connection.exec(QStringLiteral("delete from kovar_mat.grupo_usuario where usuario = $1"), {name});
    // The employee link is released case-insensitively, matching how add released it.
    m_connection.exec(QStringLiteral("update kovar_rh.funcionario set username = null where upper(username) = upper($1)"), {name});
    m_connection.exec(QStringLiteral("revoke kovar_user from %1").arg(role));
    m_connection.exec(QStringLiteral("revoke connect on database %1 from %2")
                          .arg(m_connection.quoteIdentifier(m_connection.database()), role));
    // With keepRole, the role stays but no longer holds kovar_user or CONNECT on this database.
    if (!keepRole)
        m_connection.exec(QStringLiteral("drop role %1").arg(role));
    transaction.commit();
    // Its open sessions keep what they had until they end: they are ended now.
    const QString ended = m_connection.scalar(QStringLiteral(
        "select count(*) filter (where pg_terminate_backend(a.pid)) from pg_stat_activity a"
        " where a.usename = $1 and a.datname = current_database()"), {name});
    // count(*) filter counts only the backends that pg_terminate_backend reported as signalled. An
    // ended value of "2" adds "; 2 open sessions ended"; "0" adds nothing.
    const QString sessions = ended.toInt() > 0 ? QStringLiteral("; %1 open sessions ended").arg(ended) : QString();
    return keepRole ? QStringLiteral("login %1 no longer works in the suite (the role stays)%2").arg(name, sessions)
                    : QStringLiteral("login %1 removed%2").arg(name, sessions);
}

} // namespace kovar::admin
