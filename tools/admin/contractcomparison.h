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
    QString object;  // "routine kovar.pkg_kovar_get_empresa()"; empty for a deployment rule (DeploymentRules)
    QString detail;  // "body differs from the contract's"

    QString text() const;
    bool operator==(const ContractDifference &other) const = default;
};

// Compares a database with the contract: with the description of a database installed from the
// files (expected), object by object and attribute by attribute. The verdict is the list of
// differences, in a stable order.
class ContractComparison
{
public:
    static QList<ContractDifference> compare(const CatalogDescription &expected, const CatalogDescription &found);

private:
    static QList<ContractDifference> compareAttributes(const QString &object, const CatalogDescription::Attributes &expected,
                                                       const CatalogDescription::Attributes &found);
    // A column, constraint, trigger, rule or policy whose table is missing or unexpected is said once, with the table.
    static bool reportedWithItsRelation(const QString &object, const CatalogDescription &expected,
                                        const CatalogDescription &found);
};

} // namespace kovar::admin
