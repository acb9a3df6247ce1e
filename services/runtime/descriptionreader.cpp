/*
 * Turns a description document into a BindingDescription. read pairs a QXmlStreamReader with a
 * DescriptionReader that refers to it, and readBinding descends through the interface, operation,
 * parameter and type readers, each consuming its element up to its end tag. Attributes are checked
 * as they are read, and every failure goes through fail, which throws SoapError with the source,
 * line and column. Namespace ids are resolved only after their <namespace> element, and an element
 * class only after its type class.
 */
#include "descriptionreader.h"

#include "soaperror.h"

#include <QFile>
#include <QXmlStreamReader>

namespace kovar::soap {

// Keeps a reference to the stream, so the reader must not outlive it; read creates both on its own
// stack.
DescriptionReader::DescriptionReader(QXmlStreamReader &xml, const QString &source)
    : m_xml(xml)
    , m_source(source)
{
}

BindingDescription DescriptionReader::readFile(const QString &path)
{
    QFile file(path);
    // The path becomes the source named in every later error message.
    if (!file.open(QIODevice::ReadOnly))
        throw SoapError(QStringLiteral("Cannot read the description %1: %2").arg(path, file.errorString()));
    return read(file.readAll(), path);
}

BindingDescription DescriptionReader::read(const QByteArray &bytes, const QString &source)
{
    QXmlStreamReader xml(bytes);
    DescriptionReader reader(xml, source);
    while (!xml.atEnd()) {
        xml.readNext();
        // A DTD or entity reference met before <binding> ends the read.
        if (xml.tokenType() == QXmlStreamReader::DTD || xml.tokenType() == QXmlStreamReader::EntityReference)
            reader.fail(QStringLiteral("document type declarations and entities are not accepted"));
        // The first start element must be <binding>; readBinding consumes it up to its end tag.
        if (xml.isStartElement()) {
            if (xml.name() != QLatin1String("binding"))
                reader.fail(QStringLiteral("a description begins with <binding>"));
            BindingDescription binding = reader.readBinding();
            while (!xml.atEnd()) {
                xml.readNext();
                // After </binding> only tokens such as comments and whitespace may follow; a
                // second element or a DTD fails.
                if (xml.isStartElement() || xml.tokenType() == QXmlStreamReader::DTD)
                    reader.fail(QStringLiteral("nothing may follow </binding>"));
            }
            // A well-formedness error found while reading the trailing tokens is still reported.
            if (xml.hasError())
                reader.fail(xml.errorString());
            return binding;
        }
    }
    // Reached only when no start element was seen; the stream's own error, if any, is preferred as
    // the message.
    reader.fail(xml.hasError() ? xml.errorString() : QStringLiteral("no <binding> element"));
}

void DescriptionReader::fail(const QString &message) const
{
    // Line and column are the stream's current position, so the message points at the element
    // being read when the check failed.
    throw SoapError(QStringLiteral("%1, line %2, column %3: %4")
                        .arg(m_source)
                        .arg(m_xml.lineNumber())
                        .arg(m_xml.columnNumber())
                        .arg(message));
}

QString DescriptionReader::attribute(const QString &name, bool required) const
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    // A required attribute must be present and not blank. An optional one comes back empty when
    // absent, so absent and empty read alike.
    if (required && !attributes.hasAttribute(name))
        fail(QStringLiteral("<%1> needs the attribute %2").arg(m_xml.name().toString(), name));
    // A name, type or namespace that is present but empty names nothing: nothing could refer to it.
    if (required && attributes.value(name).trimmed().isEmpty())
        fail(QStringLiteral("<%1> has an empty %2").arg(m_xml.name().toString(), name));
    return attributes.value(name).toString();
}

QString DescriptionReader::namespaceAttribute(const QString &name) const
{
    const QString value = attribute(name);
    // The value is tried as a namespace id and otherwise kept as written, so a full URI may stand
    // in the file directly; ids are required and non-blank, so an empty value stays empty.
    return m_namespaces.value(value, value);
}

bool DescriptionReader::flag(const QString &name) const
{
    const QString value = attribute(name);
    // Absent counts as false; only lowercase "true" and "false" are accepted, so "1" or "True"
    // fails.
    if (value.isEmpty() || value == QLatin1String("false"))
        return false;
    if (value == QLatin1String("true"))
        return true;
    fail(QStringLiteral("%1 is true or false, not \"%2\"").arg(name, value));
}

ElementFlags DescriptionReader::flags(const QString &name) const
{
    ElementFlags result;
    // Space-separated words, extra spaces skipped: "optional  nillable" gives Optional | Nillable;
    // a repeated word is harmless and an absent attribute gives no flags.
    for (const QString &word : attribute(name).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("optional"))
            result |= Optional;
        else if (word == QLatin1String("nillable"))
            result |= Nillable;
        else if (word == QLatin1String("unqualified"))
            result |= Unqualified;
        else
            fail(QStringLiteral("unknown flag \"%1\"").arg(word));
    }
    return result;
}

BindingDescription DescriptionReader::readBinding()
{
    BindingDescription binding;
    binding.unit = attribute(QStringLiteral("unit"), true);
    // Stops at </binding>, and also on a stream error, which is checked below.
    while (m_xml.readNextStartElement()) {
        const auto name = m_xml.name();
        if (name == QLatin1String("namespace")) {
            const QString id = attribute(QStringLiteral("id"), true);
            const QString uri = attribute(QStringLiteral("uri"), true);
            // A later <namespace> with the same id replaces the earlier URI in the lookup, while
            // both pairs stay in namespaceIds.
            m_namespaces.insert(id, uri);
            binding.namespaceIds.append({id, uri});
            m_xml.skipCurrentElement();
        } else if (name == QLatin1String("interface")) {
            binding.interfaces.append(readInterface());
        } else if (name == QLatin1String("complexType")) {
            binding.types.append(readComplexType());
        } else if (name == QLatin1String("element")) {
            // Passes the types read so far, so an element class can find a type class declared
            // above it.
            binding.types.append(readElement(binding));
        } else if (name == QLatin1String("array")) {
            binding.types.append(readArray());
        } else if (name == QLatin1String("enumeration")) {
            binding.types.append(readEnumeration());
        } else {
            fail(QStringLiteral("unknown element <%1>").arg(name.toString()));
        }
    }
    if (m_xml.hasError())
        fail(m_xml.errorString());
    return binding;
}

InterfaceDescription DescriptionReader::readInterface()
{
    InterfaceDescription description;
    description.name = attribute(QStringLiteral("name"), true);
    description.xmlNamespace = namespaceAttribute(QStringLiteral("namespace"));
    // Encoding and soapAction are optional and stay empty when absent; style below is required and
    // case-sensitive.
    description.encoding = attribute(QStringLiteral("encoding"));
    description.soapAction = attribute(QStringLiteral("soapAction"));
    const QString style = attribute(QStringLiteral("style"), true);
    if (style == QLatin1String("document"))
        description.style = InvocationStyle::Document;
    else if (style == QLatin1String("rpc"))
        description.style = InvocationStyle::Rpc;
    else if (style == QLatin1String("none"))
        description.style = InvocationStyle::None;
    else
        fail(QStringLiteral("style is document, rpc or none, not \"%1\"").arg(style));
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("operation"))
            fail(QStringLiteral("an interface holds operations only"));
        description.operations.append(readOperation());
    }
    return description;
}

OperationDescription DescriptionReader::readOperation()
{
    OperationDescription operation;
    operation.name = attribute(QStringLiteral("name"), true);
    // Any value but exactly "false", absence included, counts as described.
    operation.described = attribute(QStringLiteral("described")) != QLatin1String("false");
    operation.resultType = attribute(QStringLiteral("result"));
    operation.returnName = attribute(QStringLiteral("returnName"));
    operation.resultFlags = flags(QStringLiteral("resultFlags"));
    operation.resultNamespace = namespaceAttribute(QStringLiteral("resultNamespace"));
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("parameter"))
            fail(QStringLiteral("an operation holds parameters only"));
        // Tested after the element name, so a stray child reports that error first; an operation
        // marked not described may have no children at all.
        if (!operation.described)
            fail(QStringLiteral("an operation that is not described has no parameters"));
        operation.parameters.append(readParameter());
    }
    return operation;
}

ParameterDescription DescriptionReader::readParameter()
{
    ParameterDescription parameter;
    parameter.name = attribute(QStringLiteral("name"), true);
    parameter.type = attribute(QStringLiteral("type"), true);
    parameter.flags = flags(QStringLiteral("flags"));
    parameter.xmlNamespace = namespaceAttribute(QStringLiteral("namespace"));
    parameter.arrayItemName = attribute(QStringLiteral("arrayItemName"));
    // Absent or "in" keeps the default In.
    const QString direction = attribute(QStringLiteral("direction"));
    if (direction == QLatin1String("var"))
        parameter.direction = ParameterDirection::Var;
    else if (direction == QLatin1String("out"))
        parameter.direction = ParameterDirection::Out;
    else if (!direction.isEmpty() && direction != QLatin1String("in"))
        fail(QStringLiteral("direction is in, var or out, not \"%1\"").arg(direction));
    m_xml.skipCurrentElement();
    return parameter;
}

std::shared_ptr<const TypeDescription> DescriptionReader::readComplexType()
{
    auto type = std::make_shared<TypeDescription>();
    type->kind = TypeKind::Complex;
    type->name = attribute(QStringLiteral("name"), true);
    type->xmlName = attribute(QStringLiteral("xmlName"));
    // The schema name defaults to the class name.
    if (type->xmlName.isEmpty())
        type->xmlName = type->name;
    type->xmlNamespace = namespaceAttribute(QStringLiteral("namespace"));
    type->base = attribute(QStringLiteral("base"));
    // Like described, anything but "false" counts as complete, whereas open must be a strict true
    // or false.
    type->complete = attribute(QStringLiteral("complete")) != QLatin1String("false");
    type->open = flag(QStringLiteral("open"));
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("member"))
            fail(QStringLiteral("a complex type holds members only"));
        type->members.append(readMember());
    }
    return type;
}

MemberDescription DescriptionReader::readMember()
{
    MemberDescription member;
    member.name = attribute(QStringLiteral("name"), true);
    member.type = attribute(QStringLiteral("type"), true);
    member.optional = flag(QStringLiteral("optional"));
    member.repeated = flag(QStringLiteral("repeated"));
    member.nillable = flag(QStringLiteral("nillable"));
    member.itemName = attribute(QStringLiteral("itemName"));
    member.arrayType = attribute(QStringLiteral("arrayType"));
    // A repeated member without itemName uses its type as the item element name: type="int" gives
    // items named int.
    if (member.repeated && member.itemName.isEmpty())
        member.itemName = member.type;
    m_xml.skipCurrentElement();
    return member;
}

std::shared_ptr<const TypeDescription> DescriptionReader::readElement(const BindingDescription &binding)
{
    auto type = std::make_shared<TypeDescription>();
    type->kind = TypeKind::Element;
    type->name = attribute(QStringLiteral("name"), true);
    // An element class has no xmlName or namespace attribute: its name is its schema name and its
    // namespace comes from its type class.
    type->xmlName = type->name;
    type->base = attribute(QStringLiteral("type"), true);
    // Only types already appended are searched, so the type class must come earlier in the file.
    const auto typeClass = binding.type(type->base);
    if (!typeClass)
        fail(QStringLiteral("the element class %1 needs its type class %2 declared before it").arg(type->name, type->base));
    type->xmlNamespace = typeClass->xmlNamespace;
    m_xml.skipCurrentElement();
    return type;
}

std::shared_ptr<const TypeDescription> DescriptionReader::readArray()
{
    auto type = std::make_shared<TypeDescription>();
    type->kind = TypeKind::Array;
    type->name = attribute(QStringLiteral("name"), true);
    type->xmlName = attribute(QStringLiteral("xmlName"));
    if (type->xmlName.isEmpty())
        type->xmlName = type->name;
    type->xmlNamespace = namespaceAttribute(QStringLiteral("namespace"));
    type->itemType = attribute(QStringLiteral("itemType"), true);
    type->itemName = attribute(QStringLiteral("itemName"));
    // itemType="CepStruct" with no itemName gives items named CepStruct.
    if (type->itemName.isEmpty())
        type->itemName = type->itemType;
    m_xml.skipCurrentElement();
    return type;
}

std::shared_ptr<const TypeDescription> DescriptionReader::readEnumeration()
{
    auto type = std::make_shared<TypeDescription>();
    type->kind = TypeKind::Enumeration;
    type->name = attribute(QStringLiteral("name"), true);
    type->xmlName = attribute(QStringLiteral("xmlName"));
    if (type->xmlName.isEmpty())
        type->xmlName = type->name;
    type->xmlNamespace = namespaceAttribute(QStringLiteral("namespace"));
    type->complete = attribute(QStringLiteral("complete")) != QLatin1String("false");
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("value"))
            fail(QStringLiteral("an enumeration holds values only"));
        // Each value's text is read up to its end tag; values are kept in document order and
        // repeats are not checked.
        type->values.append(m_xml.readElementText());
    }
    return type;
}

} // namespace kovar::soap
