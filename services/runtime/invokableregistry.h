#pragma once

#include "bindingdescription.h"

#include <QMap>
#include <QObject>
#include <QStringList>

namespace kovar::soap {

// The process-wide registry of invokable interfaces: for each unit, its interfaces with their
// namespace, encoding, SOAP action template, style and operations (with their ReturnName,
// Namespace and ArrayItemName annotations and parameter flags). Filled when the module loads and
// emptied when it unloads. Interfaces are kept per unit, so two units may register interfaces of
// the same name. While it holds anything it is a child of the application object, named
// "InvokableRegistry", where tools and tests can read its `interfaces` property.
class InvokableRegistry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList interfaces READ interfaces)
    Q_PROPERTY(QStringList units READ units)

public:
    // The registry; created on first use.
    static InvokableRegistry &instance();
    // The registry if it holds anything, nullptr otherwise.
    static InvokableRegistry *existing();

    // Registers the interfaces of a unit. A unit that is already registered is left as it is
    // (a second initialisation of a unit does nothing); returns whether it registered.
    bool registerUnit(const QString &unit, const QList<InterfaceDescription> &interfaces);
    // Removes a unit; the registry goes away with its last unit.
    static void unregisterUnit(const QString &unit);

    bool contains(const QString &unit) const { return m_units.contains(unit); }
    // Throws SoapError when the unit or the interface is not registered.
    const InterfaceDescription &interface(const QString &unit, const QString &name) const;

    // "Unit.Interface" for every registered interface, in registration order.
    QStringList interfaces() const;
    QStringList units() const { return m_order; }

    ~InvokableRegistry() override;

private:
    InvokableRegistry();

    QMap<QString, QList<InterfaceDescription>> m_units;
    QStringList m_order;
};

} // namespace kovar::soap
