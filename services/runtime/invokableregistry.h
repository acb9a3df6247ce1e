#pragma once

#include "bindingdescription.h"

#include "unitregistry.h"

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
class InvokableRegistry : public QObject, public UnitRegistry<InvokableRegistry, QList<InterfaceDescription>>
{
    Q_OBJECT
    Q_PROPERTY(QStringList interfaces READ interfaces)
    Q_PROPERTY(QStringList units READ units)

public:

    // Registers the interfaces of a unit. A unit that is already registered is left as it is
    // (a second initialisation of a unit does nothing); returns whether it registered.
    bool registerUnit(const QString &unit, const QList<InterfaceDescription> &interfaces);

    // Throws SoapError when the unit or the interface is not registered.
    const InterfaceDescription &interface(const QString &unit, const QString &name) const;

    // "Unit.Interface" for every registered interface, in registration order.
    QStringList interfaces() const;

    ~InvokableRegistry() override;

private:
    friend class UnitRegistry<InvokableRegistry, QList<InterfaceDescription>>;
    InvokableRegistry();

};

} // namespace kovar::soap
