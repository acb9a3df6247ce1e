#pragma once

#include "bindingdescription.h"
#include "soapresponse.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QXmlStreamNamespaceDeclarations>

class QXmlStreamReader;

namespace kovar::soap {

class RemotableObject;
class TypeCatalog;

// Reads the response envelope of one operation, strictly, against the operation's description:
// a SOAP fault becomes a SoapFault with its code (namespace and local name) and string; an element
// the description does not know, a value of the wrong type, a missing required element, a document
// type or entity declaration, nesting deeper than any sane answer, an element with more attributes
// than any sane answer, a multi-reference value, a SOAP 1.2 envelope, a body larger than the limit
// or a reading that outlasts its deadline is refused with a SoapError that names the operation and
// says where. Nothing is read recursively: a hostile depth costs no stack.
//
// Unknown elements. A member the description does not know is refused, except in a class marked
// open (`open="true"` in the unit's description), where it is stepped over as long as it is well
// formed and within the depth limit. A class is open when its schema says so with a wildcard
// (`xs:any`), or when it is a WCF data contract (a type of a namespace under
// "http://schemas.datacontract.org/2004/07/"): WCF's DataContractSerializer ignores members it does
// not know and its versioning rules make adding one a non-breaking change, so its providers add
// members without notice (ASMX and JAXB clients step over them alike). WS-I Basic Profile leaves
// extensibility to the schema, which is why a class of any other schema stays closed. Known members
// stay strict everywhere: their types, their count and, for document/literal (an xs:sequence),
// their order; rpc/encoded structs are matched by name, as SOAP section 5 has it.
class EnvelopeReader
{
public:
    static constexpr qint64 DefaultMaxBytes = 8 * 1024 * 1024;
    static constexpr int MaxDepth = 64;
    // More than any element of a real answer carries (an Envelope declaring a dozen namespaces),
    // few enough that the XML reader's pairwise check of them costs nothing.
    static constexpr int MaxAttributes = 256;
    // The most text kept of a fault's detail.
    static constexpr int MaxDetailLength = 2000;

    EnvelopeReader(const InterfaceDescription &interface, const OperationDescription &operation,
                   const TypeCatalog &catalog);

    // Refuses the answer when reading it would go on past `deadline`.
    SoapResponse read(const QByteArray &body, qint64 maxBytes = DefaultMaxBytes,
                      QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

private:
    struct Context
    {
        bool qualified = true;
        int depth = 0;
    };

    bool rpc() const { return m_interface.style == InvocationStyle::Rpc; }
    bool nextStartElement();
    QXmlStreamReader::TokenType nextToken();
    void checkAttributes(const QByteArray &body);
    // Reads to the end of the current element, however deep within the limit, and returns its
    // text (at most `keep` characters of it).
    QString readSubtree(int keep = 0);
    QString readSimpleText();
    void checkReference() const;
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
    QDeadlineTimer m_deadline;
    // The namespace declarations of Envelope, Body and Fault, which a fault code's prefix refers to.
    QList<QXmlStreamNamespaceDeclarations> m_scopes;
};

} // namespace kovar::soap
