#include "loginadmin.h"

#include "adminconnection.h"
#include "adminerror.h"

#include <QRegularExpression>

namespace kovar::admin {

namespace {

QString flag(bool denied)
{
    return denied ? QStringLiteral("1") : QStringLiteral("0");
}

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
    if (!plain.match(name).hasMatch())
        return QStringLiteral("\"%1\" is not a login name the suite takes: lower-case letters, digits and _, "
                              "at most 63, not starting with a digit")
            .arg(name);
    if (name == QLatin1String("kovar_user") || name == QLatin1String("public") || name.startsWith(QLatin1String("pg_")))
        return QStringLiteral("\"%1\" is reserved").arg(name);
    return QString();
}

bool LoginAdmin::roleExists(const QString &name)
{
    return !m_connection.scalar(QStringLiteral("select 1 from pg_roles where rolname = $1"), {name}).isNull();
}

void LoginAdmin::checkEmployee(const LoginRequest &request)
{
    if (!request.employee)
        return;
    const QList<QStringList> found = m_connection.rows(
        QStringLiteral("select coalesce(username, '') from kovar_rh.funcionario where codigo_funcionario = $1 for update"),
        {QString::number(*request.employee)});
    if (found.isEmpty())
        throw AdminError(QStringLiteral("employee %1 does not exist; nothing was changed").arg(*request.employee));
    const QString current = found.first().value(0);
    if (!current.isEmpty() && current.compare(request.name, Qt::CaseInsensitive) != 0)
        throw AdminError(QStringLiteral("employee %1 already works as the login %2; nothing was changed")
                             .arg(*request.employee).arg(current));
}

void LoginAdmin::checkCompanies(const QList<int> &companies)
{
    for (int company : companies) {
        if (m_connection.scalar(QStringLiteral("select 1 from kovar_fis.empresa where codigo_empresa = $1"),
                                {QString::number(company)}).isNull())
            throw AdminError(QStringLiteral("company %1 does not exist; nothing was changed").arg(company));
    }
}

void LoginAdmin::writeRole(const LoginRequest &request, bool exists, const QString &password)
{
    const QString role = m_connection.quoteIdentifier(request.name);
    // Only the password's SCRAM verifier reaches the server, as psql's \password sends it.
    const QString verifier = password.isEmpty() ? QString() : m_connection.passwordVerifier(password, request.name);
    const QString passwordClause = verifier.isEmpty()
        ? QString()
        : QStringLiteral(" password '%1'").arg(QString(verifier).replace(QLatin1Char('\''), QStringLiteral("''")));
    if (exists)
        m_connection.exec(QStringLiteral("alter role %1 login noinherit%2").arg(role, passwordClause));
    else
        m_connection.exec(QStringLiteral("create role %1 login noinherit%2").arg(role, passwordClause));
    if (m_connection.scalar(QStringLiteral("select 1 where pg_has_role($1, 'kovar_user', 'MEMBER')"), {request.name}).isNull())
        m_connection.exec(QStringLiteral("grant kovar_user to %1").arg(role));
    // Its role call binds the role password; a server that logs statements must not log values.
    m_connection.exec(QStringLiteral("alter role %1 set log_parameter_max_length = 0").arg(role));
}

void LoginAdmin::writePermissions(const LoginRequest &request)
{
    const QString name = request.name;
    m_connection.exec(QStringLiteral("delete from kovar.usuario_empresa where usuario = $1"), {name});
    for (int company : request.companies)
        m_connection.exec(QStringLiteral("insert into kovar.usuario_empresa (usuario, codigo_empresa) values ($1, $2)"),
                          {name, QString::number(company)});
    m_connection.exec(QStringLiteral(
        "insert into kovar.usuario_permissao (usuario, no_insert, no_update, no_delete) values ($1, $2, $3, $4)"
        " on conflict (usuario) do update"
        " set no_insert = excluded.no_insert, no_update = excluded.no_update, no_delete = excluded.no_delete"),
        {name, flag(request.noInsert), flag(request.noUpdate), flag(request.noDelete)});
    if (!request.employee)
        return;
    // One employee per login: an employee this login worked as before lets it go.
    m_connection.exec(QStringLiteral("update kovar_rh.funcionario set username = null"
                                     " where upper(username) = upper($1) and codigo_funcionario <> $2"),
                      {name, QString::number(*request.employee)});
    m_connection.exec(QStringLiteral("update kovar_rh.funcionario set username = $1 where codigo_funcionario = $2"),
                      {name, QString::number(*request.employee)});
}

QString LoginAdmin::add(const LoginRequest &request, const std::function<QString()> &password)
{
    QString refusal = nameRefusal(request.name);
    if (!refusal.isEmpty())
        throw AdminError(refusal);
    if (request.companies.isEmpty())
        throw AdminError(QStringLiteral("a login needs at least one company (--companies 1,2)"));
    const bool exists = roleExists(request.name);
    if (exists && m_connection.scalar(QStringLiteral("select rolsuper::text from pg_roles where rolname = $1"),
                                      {request.name}) == QLatin1String("true"))
        throw AdminError(QStringLiteral("%1 is a superuser; the suite's logins are ordinary roles").arg(request.name));

    AdminTransaction transaction(m_connection);
    checkEmployee(request);
    checkCompanies(request.companies);
    QString secret;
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
    return QStringLiteral("%1 login %2: %3companies %4%5")
        .arg(exists ? QStringLiteral("adopted") : QStringLiteral("created"), request.name,
             request.employee ? QStringLiteral("employee %1, ").arg(*request.employee) : QString(),
             companyList(request.companies),
             denied.isEmpty() ? QString() : QStringLiteral(", may not ") + denied.join(QStringLiteral(", ")));
}

QString LoginAdmin::remove(const QString &name, bool keepRole)
{
    const QString refusal = nameRefusal(name);
    if (!refusal.isEmpty())
        throw AdminError(refusal);
    if (!roleExists(name))
        throw AdminError(QStringLiteral("there is no login %1; nothing was changed").arg(name));

    AdminTransaction transaction(m_connection);
    const QString role = m_connection.quoteIdentifier(name);
    m_connection.exec(QStringLiteral("delete from kovar.usuario_empresa where usuario = $1"), {name});
    m_connection.exec(QStringLiteral("delete from kovar.usuario_permissao where usuario = $1"), {name});
    m_connection.exec(QStringLiteral("delete from kovar_mat.grupo_usuario where usuario = $1"), {name});
    m_connection.exec(QStringLiteral("update kovar_rh.funcionario set username = null where upper(username) = upper($1)"), {name});
    if (!m_connection.scalar(QStringLiteral("select 1 where pg_has_role($1, 'kovar_user', 'MEMBER')"), {name}).isNull())
        m_connection.exec(QStringLiteral("revoke kovar_user from %1").arg(role));
    if (!keepRole)
        m_connection.exec(QStringLiteral("drop role %1").arg(role));
    transaction.commit();
    return keepRole ? QStringLiteral("login %1 no longer works in the suite (the role stays)").arg(name)
                    : QStringLiteral("login %1 removed").arg(name);
}

} // namespace kovar::admin
