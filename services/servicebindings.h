#pragma once

#include <QStringList>

namespace kovar::soap {
struct BindingDescription;
class TypeCatalog;
} // namespace kovar::soap

namespace kovar::services {

// The module's ten SOAP bindings. Each unit's description file (a resource ":/services/<unit>.xml")
// is read by the runtime and registered in the process-wide registries when the module starts,
// and the units are unregistered, in the same order, when it is released.
class ServiceBindings
{
public:
    // The units, in registration order.
    static QStringList units();
    // Registers every unit; a unit already registered is left as it is. Throws
    // soap::SoapError when a description cannot be read or does not resolve.
    static void registerAll();
    static void releaseAll();
    static QString resourcePath(const QString &unit);

private:
    // Every parameter and result names a built-in type or a class of the unit.
    static void checkSignatures(const soap::BindingDescription &binding, const soap::TypeCatalog &catalog);
};

} // namespace kovar::services
