/*
 * Keeps one shared TypeCatalog per unit, keyed by the unit name the catalog reports, in a QObject
 * named "RemotableTypeRegistry" and parented to the application object. catalog() throws SoapError
 * for an unknown unit.
 */
#include "remotabletyperegistry.h"

#include "soaperror.h"

#include <QCoreApplication>

namespace kovar::soap {

RemotableTypeRegistry::RemotableTypeRegistry()
    : QObject(QCoreApplication::instance())
{
    setObjectName(QStringLiteral("RemotableTypeRegistry"));
}

RemotableTypeRegistry::~RemotableTypeRegistry() = default;

bool RemotableTypeRegistry::registerUnit(std::shared_ptr<const TypeCatalog> catalog)
{
    const QString unit = catalog->unit();
    return addUnit(unit, std::move(catalog));
}

std::shared_ptr<const TypeCatalog> RemotableTypeRegistry::catalog(const QString &unit) const
{
    // An absent unit gives a null pointer here, which the check below turns into the error.
    const auto catalog = m_units.value(unit);
    if (!catalog)
        throw SoapError(QStringLiteral("The unit %1 is not registered").arg(unit));
    return catalog;
}

int RemotableTypeRegistry::typeCount() const
{
    int count = 0;
    // The count is summed per unit, so a type name used in two units counts twice.
    for (const auto &catalog : m_units)
        count += catalog->types().size();
    return count;
}

} // namespace kovar::soap
