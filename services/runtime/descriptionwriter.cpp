/*
 * Writes a BindingDescription back out in the format DescriptionReader reads. write emits the
 * namespace ids first, then the interfaces, then the types in list order, so an element class
 * stays after its type class only if the list already has it so. Attributes equal to what the
 * reader assumes when they are absent are left out, and each namespace URI is written as its id
 * when namespaceIds holds one.
 */
#include "descriptionwriter.h"

#include <QXmlStreamWriter>

namespace kovar::soap {

DescriptionWriter::DescriptionWriter(QXmlStreamWriter &xml, const BindingDescription &binding)
    : m_xml(xml)
    , m_binding(binding)
{
}

QByteArray DescriptionWriter::write(const BindingDescription &binding)
{
    QByteArray out;
    // The writer appends to out, indenting nested elements by two spaces.
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    DescriptionWriter writer(xml, binding);
    xml.writeStartElement(QStringLiteral("binding"));
    xml.writeAttribute(QStringLiteral("unit"), binding.unit);
    // Namespace ids come first because the reader resolves an id only after its declaration.
    for (const auto &[id, uri] : binding.namespaceIds) {
        xml.writeEmptyElement(QStringLiteral("namespace"));
        xml.writeAttribute(QStringLiteral("id"), id);
        xml.writeAttribute(QStringLiteral("uri"), uri);
    }
    for (const InterfaceDescription &interface : binding.interfaces)
        writer.writeInterface(interface);
    for (const auto &type : binding.types)
        writer.writeType(*type);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

void DescriptionWriter::writeNamespace(const QString &attribute, const QString &uri)
{
    // An empty URI writes no attribute, which the reader reads back as empty.
    if (uri.isEmpty())
        return;
    // The first id whose URI matches is written: with ("cep", "urn:ActionWebService") listed, that
    // URI becomes namespace="cep"; with no match the URI itself is written, which the reader keeps
    // as it stands.
    for (const auto &[id, known] : m_binding.namespaceIds) {
        if (known == uri) {
            m_xml.writeAttribute(attribute, id);
            return;
        }
    }
    m_xml.writeAttribute(attribute, uri);
}

QString DescriptionWriter::flags(ElementFlags flags)
{
    QStringList words;
    if (flags.testFlag(Optional))
        words << QStringLiteral("optional");
    if (flags.testFlag(Nillable))
        words << QStringLiteral("nillable");
    if (flags.testFlag(Unqualified))
        words << QStringLiteral("unqualified");
    // Words in the order optional, nillable, unqualified, as flags() in the reader parses them;
    // callers write the attribute only when some flag is set.
    return words.join(QLatin1Char(' '));
}

void DescriptionWriter::writeInterface(const InterfaceDescription &interface)
{
    m_xml.writeStartElement(QStringLiteral("interface"));
    m_xml.writeAttribute(QStringLiteral("name"), interface.name);
    writeNamespace(QStringLiteral("namespace"), interface.xmlNamespace);
    if (!interface.encoding.isEmpty())
        m_xml.writeAttribute(QStringLiteral("encoding"), interface.encoding);
    // Always written, even when empty; the reader then gives back an empty template.
    m_xml.writeAttribute(QStringLiteral("soapAction"), interface.soapAction);
    // Indexed by the enum's value, so the order here must follow InvocationStyle: Rpc, Document,
    // None.
    static const char *const styles[] = {"rpc", "document", "none"};
    m_xml.writeAttribute(QStringLiteral("style"), QString::fromLatin1(styles[int(interface.style)]));
    for (const OperationDescription &operation : interface.operations)
        writeOperation(operation);
    m_xml.writeEndElement();
}

void DescriptionWriter::writeOperation(const OperationDescription &operation)
{
    m_xml.writeStartElement(QStringLiteral("operation"));
    m_xml.writeAttribute(QStringLiteral("name"), operation.name);
    // An operation that is not described keeps only its name, since the reader refuses parameters
    // under described="false".
    if (!operation.described) {
        m_xml.writeAttribute(QStringLiteral("described"), QStringLiteral("false"));
        m_xml.writeEndElement();
        return;
    }
    if (!operation.resultType.isEmpty())
        m_xml.writeAttribute(QStringLiteral("result"), operation.resultType);
    if (!operation.returnName.isEmpty())
        m_xml.writeAttribute(QStringLiteral("returnName"), operation.returnName);
    if (operation.resultFlags)
        m_xml.writeAttribute(QStringLiteral("resultFlags"), flags(operation.resultFlags));
    writeNamespace(QStringLiteral("resultNamespace"), operation.resultNamespace);
    for (const ParameterDescription &parameter : operation.parameters) {
        m_xml.writeEmptyElement(QStringLiteral("parameter"));
        m_xml.writeAttribute(QStringLiteral("name"), parameter.name);
        m_xml.writeAttribute(QStringLiteral("type"), parameter.type);
        // In is the reader's default, so only Var and Out are spelled out.
        if (parameter.direction != ParameterDirection::In)
            m_xml.writeAttribute(QStringLiteral("direction"),
                                 parameter.direction == ParameterDirection::Var ? QStringLiteral("var") : QStringLiteral("out"));
        if (parameter.flags)
            m_xml.writeAttribute(QStringLiteral("flags"), flags(parameter.flags));
        writeNamespace(QStringLiteral("namespace"), parameter.xmlNamespace);
        if (!parameter.arrayItemName.isEmpty())
            m_xml.writeAttribute(QStringLiteral("arrayItemName"), parameter.arrayItemName);
    }
    m_xml.writeEndElement();
}

void DescriptionWriter::writeType(const TypeDescription &type)
{
    switch (type.kind) {
    case TypeKind::Element:
        // Only name and type class are written; the reader takes the schema name from the name and
        // the namespace from the type class.
        m_xml.writeEmptyElement(QStringLiteral("element"));
        m_xml.writeAttribute(QStringLiteral("name"), type.name);
        m_xml.writeAttribute(QStringLiteral("type"), type.base);
        return;
    case TypeKind::Array:
        m_xml.writeEmptyElement(QStringLiteral("array"));
        m_xml.writeAttribute(QStringLiteral("name"), type.name);
        if (type.xmlName != type.name)
            m_xml.writeAttribute(QStringLiteral("xmlName"), type.xmlName);
        writeNamespace(QStringLiteral("namespace"), type.xmlNamespace);
        m_xml.writeAttribute(QStringLiteral("itemType"), type.itemType);
        // itemName is written even when it equals itemType.
        m_xml.writeAttribute(QStringLiteral("itemName"), type.itemName);
        return;
    case TypeKind::Enumeration:
        m_xml.writeStartElement(QStringLiteral("enumeration"));
        break;
    case TypeKind::Complex:
        m_xml.writeStartElement(QStringLiteral("complexType"));
        break;
    }
    // Enumerations and complex types share the rest: each attribute is written only when it
    // differs from the reader's default, and the values come before the members.
    m_xml.writeAttribute(QStringLiteral("name"), type.name);
    if (type.xmlName != type.name)
        m_xml.writeAttribute(QStringLiteral("xmlName"), type.xmlName);
    writeNamespace(QStringLiteral("namespace"), type.xmlNamespace);
    if (!type.base.isEmpty())
        m_xml.writeAttribute(QStringLiteral("base"), type.base);
    if (!type.complete)
        m_xml.writeAttribute(QStringLiteral("complete"), QStringLiteral("false"));
    if (type.open)
        m_xml.writeAttribute(QStringLiteral("open"), QStringLiteral("true"));
    for (const QString &value : type.values)
        m_xml.writeTextElement(QStringLiteral("value"), value);
    for (const MemberDescription &member : type.members) {
        m_xml.writeEmptyElement(QStringLiteral("member"));
        m_xml.writeAttribute(QStringLiteral("name"), member.name);
        m_xml.writeAttribute(QStringLiteral("type"), member.type);
        // Optional and nillable appear only when true; itemName and arrayType only for a repeated
        // member, arrayType only when set.
        if (member.optional)
            m_xml.writeAttribute(QStringLiteral("optional"), QStringLiteral("true"));
        if (member.nillable)
            m_xml.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
        if (member.repeated) {
            m_xml.writeAttribute(QStringLiteral("repeated"), QStringLiteral("true"));
            m_xml.writeAttribute(QStringLiteral("itemName"), member.itemName);
            if (!member.arrayType.isEmpty())
                m_xml.writeAttribute(QStringLiteral("arrayType"), member.arrayType);
        }
    }
    // Closes the enumeration or complexType element opened in the switch.
    m_xml.writeEndElement();
}

} // namespace kovar::soap
