/*
 * Lookups over a binding's description: built-in schema types, operations and types by name, and
 * an operation's SOAP action.
 */
#include "bindingdescription.h"

namespace kovar::soap {

bool xsd::isBuiltIn(const QString &type)
{
    // Built once; matching is exact and case-sensitive, so "String" is not built in.
    static const QStringList builtIns{String, Int, Long, Short, Boolean, Decimal, Double, Float,
                                            DateTime, Base64Binary, AnyType};
    return builtIns.contains(type);
}

const OperationDescription *InterfaceDescription::operation(const QString &name) const
{
    for (const OperationDescription &op : operations) {
        // The first operation with the name wins; null when none matches.
        if (op.name == name)
            return &op;
    }
    return nullptr;
}

QString InterfaceDescription::soapActionFor(const QString &operationName) const
{
    QString action = soapAction;
    // Replaces every placeholder: "urn:X#%operationName%" with ConsultaCep gives
    // "urn:X#ConsultaCep"; a template without it comes back unchanged.
    return action.replace(QStringLiteral("%operationName%"), operationName);
}

std::shared_ptr<const TypeDescription> BindingDescription::type(const QString &name) const
{
    for (const auto &t : types) {
        if (t->name == name)
            return t;
    }
    return nullptr;
}

} // namespace kovar::soap
