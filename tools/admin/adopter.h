#pragma once

#include "catalogdescription.h"
#include "contractcomparison.h"
#include "serverfacts.h"

#include <QList>
#include <QString>

namespace kovar::admin {

class AdminConnection;
class ContractFiles;

// Gives a database that was loaded before databases recorded their contract version the version
// it is at, so that upgrade can take it from there. The administrator names the version; it is
// recorded only when the database, brought from that version to the newest by the change files
// as upgrade would bring it, matches the newest contract exactly. That trial runs inside the
// adopting transaction and is rolled back: the database keeps its objects and rows as they are
// and gains only the version record and the settings every database of the suite carries.
class Adopter
{
public:
    Adopter(AdminConnection &connection, const ContractFiles &files);

    // The one line that refuses adopting `version` before anything is tried; empty when it may go on.
    static QString refusal(const ServerFacts &facts, const ContractFiles &files, int version);

    // `contract` describes a database installed from the files. Returns the differences that
    // refuse the version (the database is then left as it was); empty when `version` was
    // recorded. Throws AdminError when a change file cannot be applied to the database (it is
    // then not at `version` either), also leaving it as it was.
    QList<ContractDifference> adopt(int version, const CatalogDescription &contract);

private:
    // The database as upgrade would leave it from `version`, described, with every trace undone.
    CatalogDescription describeUpgradedFrom(int version);
    void recordVersion(int version);

    AdminConnection &m_connection;
    const ContractFiles &m_files;
};

} // namespace kovar::admin
