/*
 * Reads each unit's binding description from its resource, builds the unit's type catalog, checks
 * every operation signature against it, and only then registers the catalog in the type registry
 * and the interfaces in the invokable registry. registerAll and releaseAll walk the same unit
 * list, so registration and release cover the same units. A unit found in the invokable registry
 * is skipped rather than registered again.
 */
#include "servicebindings.h"

#include <services/runtime/descriptionreader.h>
#include <services/runtime/invokableregistry.h>
#include <services/runtime/remotabletyperegistry.h>
#include <services/runtime/soaperror.h>
#include <services/runtime/typecatalog.h>

#include <QFile>

namespace kovar::services {

QStringList ServiceBindings::units()
{
    return {QStringLiteral("WSCargas"),      QStringLiteral("WSNFe"),      QStringLiteral("WSCTe"),
            QStringLiteral("WSMDFe"),        QStringLiteral("ApisulLogProd"), QStringLiteral("ApisulLog"),
            QStringLiteral("WSIntegracaoRavex"), QStringLiteral("WS_PamCard"), QStringLiteral("WS_CEP"),
            QStringLiteral("WS_MDE")};
}

QString ServiceBindings::resourcePath(const QString &unit)
{
    return QStringLiteral(":/services/%1.xml").arg(unit);
}

void ServiceBindings::checkSignatures(const soap::BindingDescription &binding, const soap::TypeCatalog &catalog)
{
    // An empty type name passes unchecked. A built-in XML Schema name passes without a lookup. Any
    // other name must be found in the unit's catalog, or the error names the offending
    // Interface.Operation.
    auto check = [&](const QString &type, const QString &where) {
        if (!type.isEmpty() && !soap::xsd::isBuiltIn(type) && !catalog.find(type))
            throw soap::SoapError(QStringLiteral("%1 of unit %2 names the unknown type \"%3\"").arg(where, binding.unit, type));
    };
    for (const soap::InterfaceDescription &interface : binding.interfaces) {
        for (const soap::OperationDescription &operation : interface.operations) {
            const QString where = interface.name + QLatin1Char('.') + operation.name;
            for (const soap::ParameterDescription &parameter : operation.parameters)
                check(parameter.type, where);
            check(operation.resultType, where);
        }
    }
}

void ServiceBindings::registerAll()
{
    for (const QString &unit : units()) {
        if (soap::InvokableRegistry::existing() && soap::InvokableRegistry::existing()->contains(unit))
            continue; // a second initialisation of a unit does nothing
        const soap::BindingDescription binding = soap::DescriptionReader::readFile(resourcePath(unit));
        // A resource that describes a different unit is refused, so that nothing is registered
        // under a name its description does not carry.
        if (binding.unit != unit)
            throw soap::SoapError(QStringLiteral("%1 describes the unit %2").arg(resourcePath(unit), binding.unit));
        // The catalog first: it checks that every name resolves before anything is registered.
        auto catalog = soap::TypeCatalog::create(unit, binding.types);
        // The check runs before either registry is touched, so a failing unit leaves no trace,
        // while the units before it stay registered.
        checkSignatures(binding, *catalog);
        // The catalog is moved into the registry here and is not used afterwards.
        soap::RemotableTypeRegistry::instance().registerUnit(std::move(catalog));
        soap::InvokableRegistry::instance().registerUnit(unit, binding.interfaces);
    }
}

void ServiceBindings::releaseAll()
{
    for (const QString &unit : units()) {
        // Within a unit, the invokables are removed before the types, the reverse of the order
        // registerAll adds them.
        soap::InvokableRegistry::unregisterUnit(unit);
        soap::RemotableTypeRegistry::unregisterUnit(unit);
    }
}

} // namespace kovar::services
