/*
 * Implements the per-unit interface registry as a QObject owned by the application object.
 * registerUnit passes the unit's interface list to the shared addUnit. interface() finds a unit
 * first and then an interface by name, throwing SoapError when either is absent. interfaces()
 * walks m_order to build "Unit.Interface" names.
 */
#include "invokableregistry.h"

#include "soaperror.h"

#include <QCoreApplication>

namespace kovar::soap {

InvokableRegistry::InvokableRegistry()
    : QObject(QCoreApplication::instance())
{
    setObjectName(QStringLiteral("InvokableRegistry"));
}

InvokableRegistry::~InvokableRegistry() = default;

bool InvokableRegistry::registerUnit(const QString &unit, const QList<InterfaceDescription> &interfaces)
{
    return addUnit(unit, interfaces);
}

const InterfaceDescription &InvokableRegistry::interface(const QString &unit, const QString &name) const
{
    const auto found = m_units.constFind(unit);
    if (found == m_units.cend())
        throw SoapError(QStringLiteral("The unit %1 is not registered").arg(unit));
    // The scan is linear and returns the first match, so if one unit lists two interfaces with the
    // same name, the later one is never returned.
    for (const InterfaceDescription &description : *found) {
        if (description.name == name)
            return description;
    }
    throw SoapError(QStringLiteral("The unit %1 registers no interface %2").arg(unit, name));
}

QStringList InvokableRegistry::interfaces() const
{
    QStringList names;
    for (const QString &unit : m_order) {
        for (const InterfaceDescription &description : m_units.value(unit))
            names.append(unit + QLatin1Char('.') + description.name);
    }
    return names;
}

} // namespace kovar::soap
