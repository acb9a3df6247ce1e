#include "installer.h"

#include "adminconnection.h"
#include "contractfiles.h"
#include "contractversiontable.h"

namespace kovar::admin {

Installer::Installer(AdminConnection &connection, const ContractFiles &files)
    : m_connection(connection), m_files(files)
{
}

void Installer::applyDatabaseSettings(AdminConnection &connection)
{
    const QString database = connection.quoteIdentifier(connection.database());
    connection.exec(QStringLiteral("alter database %1 set log_parameter_max_length = 0").arg(database));
    // A failed role call (a wrong password in a workstation's file) would log its values too.
    connection.exec(QStringLiteral("alter database %1 set log_parameter_max_length_on_error = 0").arg(database));
    connection.exec(QStringLiteral("alter database %1 set jit = off").arg(database));
    // Only the suite's logins connect (add-login grants it): kovar_user is one role for the whole
    // server, so a login of another suite database on it must not get into this one. Nothing the
    // module does needs temporary objects.
    connection.exec(QStringLiteral("revoke connect, temporary on database %1 from public").arg(database));
    const QList<QStringList> logins = connection.rows(QStringLiteral(
        "select r.rolname from pg_roles r"
        " where r.rolcanlogin and not r.rolsuper and pg_has_role(r.oid, 'kovar_user', 'MEMBER') order by 1"));
    for (const QStringList &login : logins)
        connection.exec(QStringLiteral("grant connect on database %1 to %2").arg(database, connection.quoteIdentifier(login.value(0))));
}

void Installer::loadFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        m_connection.execScript(m_files.text(path), QStringLiteral("loading %1 failed").arg(path));
}

void Installer::install(const QString &rolePassword, bool demo, const QString &demoLogin)
{
    AdminTransaction transaction(m_connection);
    // The demo files read the demo login's name from this setting; it ends with the transaction.
    m_connection.exec(QStringLiteral("select set_config('kovar.app_user', $1, true)"), {demoLogin});
    loadFiles(m_files.baseFiles());
    m_connection.exec(QStringLiteral("insert into kovar.role_senha (papel, senha_hash)"
                                     " values ('kovar_user', public.crypt($1, public.gen_salt('bf', $2)))"),
                      {rolePassword, QString::number(RolePasswordHashCost)});
    ContractVersionTable::create(m_connection);
    ContractVersionTable::record(m_connection, m_files.newestVersion(), QStringLiteral("install"));
    if (demo)
        loadFiles(m_files.demoFiles());
    applyDatabaseSettings(m_connection);
    transaction.commit();
}

} // namespace kovar::admin
