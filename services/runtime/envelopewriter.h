#pragma once

#include "bindingdescription.h"
#include "soapvalue.h"

#include <QByteArray>
#include <QHash>

class QXmlStreamWriter;

namespace kovar::soap {

class TypeCatalog;

// Writes the request envelope of one operation from its description: document/literal (the
// operation's wrapper element in the interface namespace, members qualified by the namespace of
// the class that declares them unless the parameter is unqualified) or rpc with section-5
// encoding (unqualified accessors carrying xsi:type, arrays as SOAP-ENC arrays of "item").
// Nothing is written per operation by hand: the description decides every element.
class EnvelopeWriter
{
public:
    EnvelopeWriter(const InterfaceDescription &interface, const OperationDescription &operation,
                   const TypeCatalog &catalog);

    // `arguments` hold one value per parameter that is not `out`, in parameter order.
    // Throws SoapError for a missing argument or a value that does not fit its parameter.
    QByteArray write(const SoapArray &arguments);

    // Throws SoapError naming the class when a parameter or the result of the operation uses a
    // class whose members are not described yet (complete="false").
    static void checkComplete(const InterfaceDescription &interface, const OperationDescription &operation,
                              const TypeCatalog &catalog);
    static QString incompleteMessage(const InterfaceDescription &interface, const OperationDescription &operation,
                                     const QString &className, const QString &unit);

private:
    struct Context
    {
        bool qualified = true;
    };

    bool rpc() const { return m_interface.style == InvocationStyle::Rpc; }
    void declareNamespaces();
    void writeParameter(const ParameterDescription &parameter, const SoapValue &value);
    void writeValue(const QString &elementNamespace, const QString &name, const QString &type,
                    const SoapValue &value, bool nillable, const QString &itemName, Context context);
    void writeObject(const RemotableObject &object, Context context);
    void writeMember(const RemotableObject &object, int index, Context context);
    void writeArrayItems(const QString &itemNamespace, const QString &itemName, const QString &itemType,
                         const SoapArray &items, Context context);
    void writeScalar(const QString &type, const SoapValue &value);
    void writeTypeAttribute(const QString &type);
    void writeDerivedType(const QString &declared, const RemotableObject &object);
    static QString variantType(const SoapValue &value);
    QString qualifiedTypeName(const QString &type) const;
    void startElement(const QString &elementNamespace, const QString &name);

    const InterfaceDescription &m_interface;
    const OperationDescription &m_operation;
    const TypeCatalog &m_catalog;
    QXmlStreamWriter *m_xml = nullptr;
    QHash<QString, QString> m_prefixes; // rpc: the prefix declared for each type namespace
};

} // namespace kovar::soap
