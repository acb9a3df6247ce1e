#pragma once

#include "catalogdescription.h"

#include <QList>
#include <QString>

namespace kovar::admin {

// One way in which a database departs from the contract.
struct ContractDifference
{
    enum Kind { Missing, Unexpected, Differs, Deployment };
    Kind kind = Differs;
    QString object;  // "routine kovar.pkg_kovar_get_empresa()"; empty for a deployment rule
    QString detail;  // "body differs from the contract's"

    QString text() const;
    bool operator==(const ContractDifference &other) const = default;
};

// Compares a database with the contract: with the description of a database installed from the
// files (expected), object by object and attribute by attribute, and with the deployment rules
// for the suite's role and its logins. The verdict is the list of differences, in a stable order.
class ContractComparison
{
public:
    static QList<ContractDifference> compare(const CatalogDescription &expected, const CatalogDescription &found);
    static QList<ContractDifference> checkRoles(const RoleFacts &facts);

private:
    static QList<ContractDifference> compareAttributes(const QString &object, const CatalogDescription::Attributes &expected,
                                                       const CatalogDescription::Attributes &found);
    // A column, constraint or trigger whose table is missing or unexpected is said once, with the table.
    static bool reportedWithItsRelation(const QString &object, const CatalogDescription &expected,
                                        const CatalogDescription &found);
};

} // namespace kovar::admin
