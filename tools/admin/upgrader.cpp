#include "upgrader.h"

#include "adminconnection.h"
#include "contractfiles.h"
#include "contractversiontable.h"
#include "installer.h"

namespace kovar::admin {

Upgrader::Upgrader(AdminConnection &connection, const ContractFiles &files)
    : m_connection(connection), m_files(files)
{
}

QStringList Upgrader::upgrade(int recordedVersion)
{
    QStringList applied;
    AdminTransaction transaction(m_connection);
    // Another upgrade of the same database waits here, then finds the work done.
    m_connection.exec(QStringLiteral("lock table kovar.versao_contrato in exclusive mode"));
    const int version = ContractVersionTable::recorded(m_connection).toInt();
    for (const ChangeFile &change : m_files.changesAfter(qMax(version, recordedVersion))) {
        m_connection.execScript(m_files.text(change.path), QStringLiteral("applying %1 failed").arg(change.path));
        ContractVersionTable::record(m_connection, change.number, change.path);
        applied << change.path;
    }
    // Databases installed before a setting joined the list get it here.
    Installer::applyDatabaseSettings(m_connection);
    transaction.commit();
    return applied;
}

} // namespace kovar::admin
