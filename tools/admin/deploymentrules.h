#pragma once

#include "contractcomparison.h"
#include "deploymentfacts.h"

#include <QList>
#include <QMap>
#include <QString>

namespace kovar::admin {

// The contract for what a reference database cannot show: the suite's role, its logins and who
// may connect to the database. kovar_user holds no attribute and belongs to no role; it is given
// only to logins, none with ADMIN OPTION; a login has none of the strong attributes or roles, does
// not inherit kovar_user and starts its sessions here with nothing but the settings add-login
// gives it and the database's own; besides the owner and everyone (whose privileges the
// reference database shows), only the suite's logins hold privileges on the database, and only
// CONNECT and TEMPORARY. The verdict is the list of differences, in a stable order.
class DeploymentRules
{
public:
    // The settings add-login gives a login (name -> value): the role password it binds must not
    // reach the server's log, not even with a failing statement.
    static const QMap<QString, QString> &loginSettings();

    static QList<ContractDifference> check(const DeploymentFacts &facts);

private:
    static void checkSuiteRole(const DeploymentFacts &facts, QList<ContractDifference> &differences);
    static void checkLogin(const LoginFacts &login, const DeploymentFacts &facts, QList<ContractDifference> &differences);
    static void checkLoginSettings(const LoginFacts &login, const DeploymentFacts &facts,
                                   QList<ContractDifference> &differences);
    static void checkDatabase(const DeploymentFacts &facts, QList<ContractDifference> &differences);
};

} // namespace kovar::admin
