#pragma once

#include "typecatalog.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>

namespace kovar::soap {

// The process-wide registry of remotable types: for each unit, its classes with their namespace
// and schema name, its array types with their item names and its enumerations. Filled when the
// module loads and emptied when it unloads; the classes of different units never clash, since
// each unit has its own catalog. While it holds anything it is a child of the application object,
// named "RemotableTypeRegistry", with the properties `units` and `typeCount`.
class RemotableTypeRegistry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList units READ units)
    Q_PROPERTY(int typeCount READ typeCount)

public:
    static RemotableTypeRegistry &instance();
    static RemotableTypeRegistry *existing();

    // Registers a unit's catalog; a unit already registered is left as it is.
    bool registerUnit(std::shared_ptr<const TypeCatalog> catalog);
    static void unregisterUnit(const QString &unit);

    bool contains(const QString &unit) const { return m_units.contains(unit); }
    // Throws SoapError when the unit is not registered.
    std::shared_ptr<const TypeCatalog> catalog(const QString &unit) const;

    QStringList units() const { return m_order; }
    int typeCount() const;

    ~RemotableTypeRegistry() override;

private:
    RemotableTypeRegistry();

    QMap<QString, std::shared_ptr<const TypeCatalog>> m_units;
    QStringList m_order;
};

} // namespace kovar::soap
