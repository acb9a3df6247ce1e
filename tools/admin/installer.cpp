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
    connection.exec(QStringLiteral("alter database %1 set log_parameter_max_length = 0")
                        .arg(connection.quoteIdentifier(connection.database())));
    connection.exec(QStringLiteral("alter database %1 set jit = off").arg(connection.quoteIdentifier(connection.database())));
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
                                     " values ('kovar_user', public.crypt($1, public.gen_salt('bf', 8)))"),
                      {rolePassword});
    ContractVersionTable::create(m_connection);
    ContractVersionTable::record(m_connection, m_files.newestVersion(), QStringLiteral("install"));
    applyDatabaseSettings(m_connection);
    if (demo)
        loadFiles(m_files.demoFiles());
    transaction.commit();
}

} // namespace kovar::admin
