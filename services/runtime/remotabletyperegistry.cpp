#include "remotabletyperegistry.h"

#include "soaperror.h"

#include <QCoreApplication>

namespace kovar::soap {

namespace {
// A plain pointer: it must stay readable while the library's static objects are destroyed.
RemotableTypeRegistry *s_registry = nullptr;
} // namespace

RemotableTypeRegistry::RemotableTypeRegistry()
    : QObject(QCoreApplication::instance())
{
    setObjectName(QStringLiteral("RemotableTypeRegistry"));
}

RemotableTypeRegistry::~RemotableTypeRegistry()
{
    if (s_registry == this)
        s_registry = nullptr;
}

RemotableTypeRegistry &RemotableTypeRegistry::instance()
{
    if (!s_registry)
        s_registry = new RemotableTypeRegistry;
    return *s_registry;
}

RemotableTypeRegistry *RemotableTypeRegistry::existing()
{
    return s_registry;
}

bool RemotableTypeRegistry::registerUnit(std::shared_ptr<const TypeCatalog> catalog)
{
    const QString unit = catalog->unit();
    if (m_units.contains(unit))
        return false;
    m_units.insert(unit, std::move(catalog));
    m_order.append(unit);
    return true;
}

void RemotableTypeRegistry::unregisterUnit(const QString &unit)
{
    if (!s_registry)
        return;
    s_registry->m_units.remove(unit);
    s_registry->m_order.removeAll(unit);
    if (s_registry->m_units.isEmpty())
        delete s_registry;
}

std::shared_ptr<const TypeCatalog> RemotableTypeRegistry::catalog(const QString &unit) const
{
    const auto catalog = m_units.value(unit);
    if (!catalog)
        throw SoapError(QStringLiteral("The unit %1 is not registered").arg(unit));
    return catalog;
}

int RemotableTypeRegistry::typeCount() const
{
    int count = 0;
    for (const auto &catalog : m_units)
        count += catalog->types().size();
    return count;
}

} // namespace kovar::soap
