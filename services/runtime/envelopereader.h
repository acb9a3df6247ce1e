#pragma once

#include "bindingdescription.h"
#include "soapresponse.h"

#include <QByteArray>

class QXmlStreamReader;

namespace kovar::soap {

class RemotableObject;
class TypeCatalog;

// Reads the response envelope of one operation, strictly, against the operation's description:
// a SOAP fault becomes a SoapFault with its code and string; an element the description does not
// know, a value of the wrong type, a missing required element, a document type or entity
// declaration, nesting deeper than any sane answer, or a body larger than the limit is refused
// with a SoapError that says where.
class EnvelopeReader
{
public:
    static constexpr qint64 DefaultMaxBytes = 8 * 1024 * 1024;
    static constexpr int MaxDepth = 64;

    EnvelopeReader(const InterfaceDescription &interface, const OperationDescription &operation,
                   const TypeCatalog &catalog);

    SoapResponse read(const QByteArray &body, qint64 maxBytes = DefaultMaxBytes);

private:
    struct Context
    {
        bool qualified = true;
        int depth = 0;
    };

    bool rpc() const { return m_interface.style == InvocationStyle::Rpc; }
    bool nextStartElement();
    void expectElement(const QString &elementNamespace, const QString &name);
    void readEnvelopeEnd();
    [[noreturn]] void readFault();
    void readWrapper(SoapResponse &response);
    SoapValue readValue(const QString &type, const QString &itemName, Context context);
    SoapValue readArray(const QString &itemNamespace, const QString &itemName, const QString &itemType, Context context);
    std::unique_ptr<RemotableObject> readObject(const QString &type, Context context);
    void readMember(RemotableObject &object, const MemberDescription &member, Context context);
    SoapValue readScalar(const QString &type);
    SoapValue parseScalar(const QString &type, const QString &text);
    bool isNil() const;
    QString elementPath() const;
    [[noreturn]] void fail(const QString &message) const;

    const InterfaceDescription &m_interface;
    const OperationDescription &m_operation;
    const TypeCatalog &m_catalog;
    QXmlStreamReader *m_xml = nullptr;
    QStringList m_path;
};

} // namespace kovar::soap
