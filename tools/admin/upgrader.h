#pragma once

#include <QStringList>

namespace kovar::admin {

class AdminConnection;
class ContractFiles;

// Brings a database from the version it records to the newest version of the files: every
// change file numbered above it, in order, each recorded as applied, all in one transaction.
class Upgrader
{
public:
    Upgrader(AdminConnection &connection, const ContractFiles &files);

    // Returns the change files applied (none when the database was already at the newest).
    QStringList upgrade(int recordedVersion);

private:
    AdminConnection &m_connection;
    const ContractFiles &m_files;
};

} // namespace kovar::admin
