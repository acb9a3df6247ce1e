/*
 * Serialises one operation's request as a SOAP 1.1 envelope from a positional list of argument
 * values. write checks that the operation is described and its classes complete, declares
 * namespaces on the Envelope, opens Envelope, Body and the operation's element, and sends each
 * non-Out parameter through writeParameter and writeValue, which dispatch to array, object and
 * scalar writers. In rpc style the wrapper carries encodingStyle, every value names its type with
 * xsi:type and arrays are soapenc arrays of "item" elements; in document style elements are
 * qualified unless flagged otherwise and xsi:type appears only for derived classes. m_prefixes,
 * filled by declareNamespaces, maps namespaces to the prefixes qualifiedTypeName uses.
 */
#include "envelopewriter.h"

#include "remotableobject.h"
#include "soaperror.h"
#include "soapnamespaces.h"
#include "typecatalog.h"
#include "xsdlexical.h"

#include <QXmlStreamWriter>

namespace kovar::soap {

EnvelopeWriter::EnvelopeWriter(const InterfaceDescription &interface, const OperationDescription &operation,
                               const TypeCatalog &catalog)
    : m_interface(interface)
    , m_operation(operation)
    , m_catalog(catalog)
{
}

// Refuses before anything is written when the operation or any class it uses is not described.
QByteArray EnvelopeWriter::write(const SoapArray &arguments)
{
    if (!m_operation.described)
        throw SoapError(QStringLiteral("The signature of %1.%2 is not described yet; import the service's WSDL "
                                       "into the unit's description first")
                            .arg(m_interface.name, m_operation.name));
    checkComplete(m_interface, m_operation, m_catalog);
    QByteArray out;
    QXmlStreamWriter xml(&out);
    m_xml = &xml;
    xml.writeStartDocument();
    // Must come before the Envelope's start element: QXmlStreamWriter puts pending namespace
    // declarations on the next element it starts, so they all land on the Envelope.
    declareNamespaces();
    xml.writeStartElement(ns::Envelope, QStringLiteral("Envelope"));
    xml.writeStartElement(ns::Envelope, QStringLiteral("Body"));
    startElement(m_interface.xmlNamespace, m_operation.name);
    if (rpc())
        xml.writeAttribute(ns::Envelope, QStringLiteral("encodingStyle"), ns::Encoding);

    // Arguments match the In and InOut parameters in order. With parameters a (In), b (Out), c
    // (InOut), two values are needed: one value fails with "needs a value for c", three with
    // "takes 2 values, not 3".
    qsizetype next = 0;
    for (const ParameterDescription &parameter : m_operation.parameters) {
        if (parameter.direction == ParameterDirection::Out)
            continue;
        if (next >= qsizetype(arguments.size()))
            throw SoapError(QStringLiteral("%1.%2 needs a value for %3").arg(m_interface.name, m_operation.name, parameter.name));
        writeParameter(parameter, arguments.at(next++));
    }
    if (next != qsizetype(arguments.size()))
        throw SoapError(QStringLiteral("%1.%2 takes %3 values, not %4")
                            .arg(m_interface.name, m_operation.name)
                            .arg(next)
                            .arg(arguments.size()));
    // writeEndDocument also closes the operation's element, the Body and the Envelope, which are
    // still open.
    xml.writeEndDocument();
    m_xml = nullptr;
    return out;
}

// Checks the result type and every parameter type, Out ones included, so an answer that could not
// be read is known before the request goes out.
void EnvelopeWriter::checkComplete(const InterfaceDescription &interface, const OperationDescription &operation,
                                   const TypeCatalog &catalog)
{
    QStringList types;
    for (const ParameterDescription &parameter : operation.parameters)
        types << parameter.type;
    types << operation.resultType;
    for (const QString &type : types) {
        const QString incomplete = catalog.incompleteClassIn(type);
        if (incomplete.isEmpty())
            continue;
        // Sent as it stands, the class would go out as an empty element, or the answer holding it
        // would be refused after the service had acted on the request: say what is missing, and
        // send nothing.
        throw SoapError(incompleteMessage(interface, operation, incomplete, catalog.unit()));
    }
}

// Shared with EnvelopeReader, which refuses an incomplete class met in an answer with the same
// message.
QString EnvelopeWriter::incompleteMessage(const InterfaceDescription &interface, const OperationDescription &operation,
                                          const QString &className, const QString &unit)
{
    return QStringLiteral("%1.%2 uses the class %3 of unit %4, whose members are not described yet "
                          "(complete=\"false\"); complete the unit's description from the service's WSDL "
                          "with kovar-wsdlimport first")
        .arg(interface.name, operation.name, className, unit);
}

// Document style declares only soap, xsi, xsd and, when the interface has a namespace, ns. rpc
// adds soapenc and one prefix per further class namespace, numbered from the map's size: with the
// interface's namespace already mapped, the first gets "ns1", the next "ns2".
void EnvelopeWriter::declareNamespaces()
{
    m_xml->writeNamespace(ns::Envelope, QStringLiteral("soap"));
    m_xml->writeNamespace(ns::SchemaInstance, QStringLiteral("xsi"));
    m_xml->writeNamespace(ns::Schema, QStringLiteral("xsd"));
    if (!m_interface.xmlNamespace.isEmpty())
        m_xml->writeNamespace(m_interface.xmlNamespace, QStringLiteral("ns"));
    if (!rpc())
        return;
    // Encoded values name their types with xsi:type, whose prefixes must be in scope: declare
    // every namespace of the unit's classes on the envelope.
    m_xml->writeNamespace(ns::Encoding, QStringLiteral("soapenc"));
    // Inserted even when the interface's namespace is empty, which only shifts the numbering;
    // classes without namespace are skipped below.
    m_prefixes.insert(m_interface.xmlNamespace, QStringLiteral("ns"));
    for (const auto &type : m_catalog.types()) {
        if (type->xmlNamespace.isEmpty() || m_prefixes.contains(type->xmlNamespace))
            continue;
        const QString prefix = QStringLiteral("ns%1").arg(m_prefixes.size());
        m_prefixes.insert(type->xmlNamespace, prefix);
        m_xml->writeNamespace(type->xmlNamespace, prefix);
    }
}

// An empty namespace writes an unprefixed, unqualified element.
void EnvelopeWriter::startElement(const QString &elementNamespace, const QString &name)
{
    if (elementNamespace.isEmpty())
        m_xml->writeStartElement(name);
    else
        m_xml->writeStartElement(elementNamespace, name);
}

// A null value is accepted only for a parameter flagged Nillable and is then sent as an xsi:nil
// element. Qualification follows the same rule as the reader's: never in rpc, otherwise unless the
// parameter is flagged Unqualified.
void EnvelopeWriter::writeParameter(const ParameterDescription &parameter, const SoapValue &value)
{
    const QString where = QStringLiteral("Parameter %1 of %2.%3").arg(parameter.name, m_interface.name, m_operation.name);
    m_catalog.checkValue(parameter.type, false, value, where);
    const bool nillable = parameter.flags.testFlag(Nillable);
    if (value.isNull() && !nillable)
        throw SoapError(where + QStringLiteral(" needs a value"));
    Context context;
    context.qualified = !rpc() && !parameter.flags.testFlag(Unqualified);
    const QString elementNamespace = context.qualified ? m_interface.xmlNamespace : QString();
    writeValue(elementNamespace, parameter.name, parameter.type, value, nillable, parameter.arrayItemName, context);
}

// A null value that is not nillable writes no element at all, which is how unset optional members
// are left out; a nillable one becomes an empty element with xsi:nil="true".
void EnvelopeWriter::writeValue(const QString &elementNamespace, const QString &name, const QString &type,
                                const SoapValue &value, bool nillable, const QString &itemName, Context context)
{
    if (value.isNull()) {
        if (!nillable)
            return;
        startElement(elementNamespace, name);
        m_xml->writeAttribute(ns::SchemaInstance, QStringLiteral("nil"), QStringLiteral("true"));
        m_xml->writeEndElement();
        return;
    }
    startElement(elementNamespace, name);
    if (m_catalog.isArray(type)) {
        const TypeDescription &array = m_catalog.get(type);
        const QString items = rpc() ? QStringLiteral("item") : (itemName.isEmpty() ? array.itemName : itemName);
        writeArrayItems(context.qualified ? array.xmlNamespace : QString(), items, array.itemType, value.toArray(), context);
    } else if (m_catalog.isComplex(type)) {
        // In rpc the object's own type name goes into xsi:type; in document style writeDerivedType
        // adds it only when it differs from the declared type. Each writer returns at once in the
        // other style.
        writeTypeAttribute(value.toObject()->typeName());
        writeDerivedType(type, *value.toObject());
        writeObject(*value.toObject(), context);
    } else {
        // anyType values name the schema type of what they hold, so the peer can read them back.
        writeTypeAttribute(type == xsd::AnyType ? variantType(value) : type);
        writeScalar(type, value);
    }
    m_xml->writeEndElement();
}

// Refuses an incomplete class met inside an argument, which checkComplete could not see from the
// declared types. Only members marked as written are sent, in the order of the class's members.
void EnvelopeWriter::writeObject(const RemotableObject &object, Context context)
{
    const QString incomplete = m_catalog.incompleteClassIn(object.typeName());
    if (!incomplete.isEmpty())
        throw SoapError(incompleteMessage(m_interface, m_operation, incomplete, m_catalog.unit()));
    for (int i = 0; i < object.members().size(); ++i) {
        if (object.isWritten(i))
            writeMember(object, i, context);
    }
}

void EnvelopeWriter::writeMember(const RemotableObject &object, int index, Context context)
{
    const MemberDescription &member = object.members().at(index);
    const SoapValue &value = object.valueAt(index);
    const QString memberNamespace = context.qualified ? member.declaringNamespace : QString();
    // A non-repeated member, and a repeated one that is null and nillable (sent as a single nil
    // element), goes out as one value.
    if (!member.repeated || (value.isNull() && member.nillable)) {
        writeValue(memberNamespace, member.name, member.type, value, member.nillable, QString(), context);
        return;
    }
    if (member.itemName == member.name) {
        // Items named after the member itself are repeated elements without a wrapper.
        for (const SoapValue &item : value.toArray())
            writeValue(memberNamespace, member.name, member.type, item, true, QString(), context);
        return;
    }
    // Items take the namespace of the member's array type, else of a complex item type, else the
    // member's own, as the reader expects them; unqualified writing keeps them without namespace.
    QString itemNamespace = memberNamespace;
    if (context.qualified && m_catalog.isArray(member.arrayType))
        itemNamespace = m_catalog.get(member.arrayType).xmlNamespace;
    else if (context.qualified && m_catalog.isComplex(member.type))
        itemNamespace = m_catalog.get(member.type).xmlNamespace;
    startElement(memberNamespace, member.name);
    writeArrayItems(itemNamespace, rpc() ? QStringLiteral("item") : member.itemName, member.type, value.toArray(), context);
    m_xml->writeEndElement();
}

// In rpc the element carries the soapenc array attributes, e.g. xsi:type="soapenc:Array" and
// soapenc:arrayType="xsd:int[3]" for three ints. Items are written as nillable, so a null item
// becomes an xsi:nil element rather than vanishing and shifting the positions.
void EnvelopeWriter::writeArrayItems(const QString &itemNamespace, const QString &itemName, const QString &itemType,
                                     const SoapArray &items, Context context)
{
    if (rpc()) {
        m_xml->writeAttribute(ns::SchemaInstance, QStringLiteral("type"), QStringLiteral("soapenc:Array"));
        m_xml->writeAttribute(ns::Encoding, QStringLiteral("arrayType"),
                              QStringLiteral("%1[%2]").arg(qualifiedTypeName(itemType)).arg(items.size()));
    }
    for (const SoapValue &item : items)
        writeValue(itemNamespace, itemName, itemType, item, true, QString(), context);
}

// The text form is chosen by the value's kind; the declared type matters only for doubles, where a
// float is formatted at float precision.
void EnvelopeWriter::writeScalar(const QString &type, const SoapValue &value)
{
    switch (value.kind()) {
    case SoapValue::Kind::Text:
        m_xml->writeCharacters(value.toText());
        break;
    case SoapValue::Kind::Integer:
        m_xml->writeCharacters(QString::number(value.toInteger()));
        break;
    case SoapValue::Kind::Boolean:
        m_xml->writeCharacters(value.toBoolean() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case SoapValue::Kind::Decimal:
        m_xml->writeCharacters(value.toDecimal());
        break;
    case SoapValue::Kind::Double:
        m_xml->writeCharacters(XsdLexical::formatDouble(value.toDouble(), type == xsd::Float));
        break;
    case SoapValue::Kind::DateTime:
        m_xml->writeCharacters(XsdLexical::formatDateTime(value.toDateTime(), value.toNanosecond(), value.isUnzoned()));
        break;
    case SoapValue::Kind::Bytes:
        m_xml->writeCharacters(QString::fromLatin1(value.toBytes().toBase64()));
        break;
    default:
        throw SoapError(QStringLiteral("A %1 cannot be written as a scalar").arg(value.kindName()));
    }
}

// An Integer goes out as xsd long, so any 64-bit value fits; Text and any kind not listed go out
// as string.
QString EnvelopeWriter::variantType(const SoapValue &value)
{
    // A variant goes out as the schema type of the value it holds.
    switch (value.kind()) {
    case SoapValue::Kind::Integer:
        return xsd::Long;
    case SoapValue::Kind::Boolean:
        return xsd::Boolean;
    case SoapValue::Kind::Decimal:
        return xsd::Decimal;
    case SoapValue::Kind::DateTime:
        return xsd::DateTime;
    case SoapValue::Kind::Double:
        return xsd::Double;
    case SoapValue::Kind::Bytes:
        return xsd::Base64Binary;
    default:
        return xsd::String;
    }
}

// The "derived" prefix is declared on the element itself, so it is in scope for the attribute even
// in document style, where declareNamespaces declares no class namespaces. A type without
// namespace is named without prefix.
void EnvelopeWriter::writeDerivedType(const QString &declared, const RemotableObject &object)
{
    // A literal element holds the type it is declared with; an object of a derived class must name
    // its own (XML Schema's xsi:type), or the peer reads the base class and trips over the derived
    // members. Encoded values carry xsi:type always (writeTypeAttribute).
    if (rpc())
        return;
    const TypeDescription &actual = object.type();
    const TypeDescription &expected = m_catalog.get(declared);
    if (actual.xmlName == expected.xmlName && actual.xmlNamespace == expected.xmlNamespace)
        return;
    QString name = actual.xmlName;
    if (!actual.xmlNamespace.isEmpty()) {
        m_xml->writeNamespace(actual.xmlNamespace, QStringLiteral("derived"));
        name.prepend(QStringLiteral("derived:"));
    }
    m_xml->writeAttribute(ns::SchemaInstance, QStringLiteral("type"), name);
}

void EnvelopeWriter::writeTypeAttribute(const QString &type)
{
    if (rpc())
        m_xml->writeAttribute(ns::SchemaInstance, QStringLiteral("type"), qualifiedTypeName(type));
}

// Built-in types become e.g. "xsd:int", arrays "soapenc:Array", classes their XML name under the
// prefix declareNamespaces gave their namespace, e.g. "ns1:Address"; a namespace without a mapped
// prefix leaves the name unprefixed.
QString EnvelopeWriter::qualifiedTypeName(const QString &type) const
{
    if (xsd::isBuiltIn(type))
        return QStringLiteral("xsd:") + type;
    const TypeDescription &description = m_catalog.get(type);
    if (description.kind == TypeKind::Array)
        return QStringLiteral("soapenc:Array");
    const QString prefix = m_prefixes.value(description.xmlNamespace);
    return prefix.isEmpty() ? description.xmlName : prefix + QLatin1Char(':') + description.xmlName;
}

} // namespace kovar::soap
