#include "invokableregistry.h"

#include "soaperror.h"

#include <QCoreApplication>

namespace kovar::soap {

namespace {
// A plain pointer: it must stay readable while the library's static objects are destroyed.
InvokableRegistry *s_registry = nullptr;
} // namespace

InvokableRegistry::InvokableRegistry()
    : QObject(QCoreApplication::instance())
{
    setObjectName(QStringLiteral("InvokableRegistry"));
}

InvokableRegistry::~InvokableRegistry()
{
    if (s_registry == this)
        s_registry = nullptr;
}

InvokableRegistry &InvokableRegistry::instance()
{
    if (!s_registry)
        s_registry = new InvokableRegistry;
    return *s_registry;
}

InvokableRegistry *InvokableRegistry::existing()
{
    return s_registry;
}

bool InvokableRegistry::registerUnit(const QString &unit, const QList<InterfaceDescription> &interfaces)
{
    if (m_units.contains(unit))
        return false;
    m_units.insert(unit, interfaces);
    m_order.append(unit);
    return true;
}

void InvokableRegistry::unregisterUnit(const QString &unit)
{
    if (!s_registry)
        return;
    s_registry->m_units.remove(unit);
    s_registry->m_order.removeAll(unit);
    if (s_registry->m_units.isEmpty())
        delete s_registry;
}

const InterfaceDescription &InvokableRegistry::interface(const QString &unit, const QString &name) const
{
    const auto found = m_units.constFind(unit);
    if (found == m_units.cend())
        throw SoapError(QStringLiteral("The unit %1 is not registered").arg(unit));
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
