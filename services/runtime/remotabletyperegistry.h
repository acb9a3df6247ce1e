#pragma once

#include "typecatalog.h"

#include "unitregistry.h"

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
class RemotableTypeRegistry : public QObject, public UnitRegistry<RemotableTypeRegistry, std::shared_ptr<const TypeCatalog>>
{
    Q_OBJECT
    Q_PROPERTY(QStringList units READ units)
    Q_PROPERTY(int typeCount READ typeCount)

public:

    // Registers a unit's catalog; a unit already registered is left as it is.
    bool registerUnit(std::shared_ptr<const TypeCatalog> catalog);

    // Throws SoapError when the unit is not registered.
    std::shared_ptr<const TypeCatalog> catalog(const QString &unit) const;

    int typeCount() const;

    ~RemotableTypeRegistry() override;

private:
    friend class UnitRegistry<RemotableTypeRegistry, std::shared_ptr<const TypeCatalog>>;
    RemotableTypeRegistry();

};

} // namespace kovar::soap
