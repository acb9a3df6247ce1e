/*
 * Replaces the bcrypt hash of kovar_user's password in kovar.role_senha inside one transaction.
 * The hash is computed on the server by pgcrypto's crypt and gen_salt. The row is locked and
 * checked before the password callback runs, so a database that keeps no such row never asks for
 * one.
 */
#include "rolepasswordadmin.h"

#include "adminconnection.h"
#include "adminerror.h"
#include "installer.h"

namespace kovar::admin {

RolePasswordAdmin::RolePasswordAdmin(AdminConnection &connection) : m_connection(connection)
{
}

QString RolePasswordAdmin::change(const std::function<QString()> &password)
{
    AdminTransaction transaction(m_connection);
    // `for update` holds the row until commit, so two concurrent changes take turns.
    if (m_connection.scalar(QStringLiteral("select 1 from kovar.role_senha where papel = 'kovar_user' for update")).isNull())
        throw AdminError(QStringLiteral("%1 keeps no password of the role kovar_user; nothing was changed").arg(m_connection.database()));
    const QString secret = password();
    if (secret.isEmpty())
        throw AdminError(QStringLiteral("the role needs a password; nothing was changed"));
    // The password and the cost travel as parameters $1 and $2; gen_salt('bf', cost) takes its
    // bcrypt work factor from Installer::RolePasswordHashCost.
    m_connection.exec(QStringLiteral("update kovar.role_senha set senha_hash = public.crypt($1, public.gen_salt('bf', $2))"
                                     " where papel = 'kovar_user'"),
                      {secret, QString::number(Installer::RolePasswordHashCost)});
    transaction.commit();
    return QStringLiteral("new password of the role kovar_user in %1; sessions that enabled the role keep it until they end")
        .arg(m_connection.database());
}

} // namespace kovar::admin
