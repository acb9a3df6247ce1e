/*
 * Merges schema information from WSDL and XSD documents into an existing SOAP binding description.
 * Each addDocument() call finds every xsd:schema in a parsed tree and collects its complex,
 * enumeration and encoded-array types and its operation wrapper elements, without touching the
 * description yet. result() then runs the steps that need every schema read. mergeClasses()
 * matches each schema type to an existing class or adds a new one and records the class name for
 * each {namespace}name key. fillClass() and fillOperations() then translate members, item types
 * and signatures through that map. Whatever cannot be mapped becomes a note rather than an error.
 */
#include "wsdlschemaimporter.h"

#include "xmltree.h"

#include <stdexcept>

namespace kovar::wsdlimport {

namespace {

const QString kXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kSerialization = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/");
const QString kSoapEncoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
// WCF data contracts live below this namespace; their serializer steps over members it does not
// know, so their providers add members as a compatible change.
const QString kDataContracts = QStringLiteral("http://schemas.datacontract.org/2004/07/");

// Namespace urn:a and name Item give {urn:a}Item, so equal local names from different namespaces
// never collide in the maps.
QString key(const QString &ns, const QString &name)
{
    return QLatin1Char('{') + ns + QLatin1Char('}') + name;
}

// Schema built-in types as the runtime's scalar types.
QString builtIn(const QString &name)
{
    // Several schema widths fold into one runtime type, for example unsignedInt to Long and byte
    // to Short.
    static const QHash<QString, QString> map{
        {QStringLiteral("string"), soap::xsd::String},     {QStringLiteral("normalizedString"), soap::xsd::String},
        {QStringLiteral("token"), soap::xsd::String},      {QStringLiteral("anyURI"), soap::xsd::String},
        {QStringLiteral("QName"), soap::xsd::String},      {QStringLiteral("date"), soap::xsd::String},
        {QStringLiteral("time"), soap::xsd::String},       {QStringLiteral("duration"), soap::xsd::String},
        {QStringLiteral("guid"), soap::xsd::String},       {QStringLiteral("int"), soap::xsd::Int},
        {QStringLiteral("unsignedShort"), soap::xsd::Int}, {QStringLiteral("char"), soap::xsd::Int},
        {QStringLiteral("long"), soap::xsd::Long},         {QStringLiteral("unsignedInt"), soap::xsd::Long},
        {QStringLiteral("integer"), soap::xsd::Long},      {QStringLiteral("short"), soap::xsd::Short},
        {QStringLiteral("byte"), soap::xsd::Short},        {QStringLiteral("unsignedByte"), soap::xsd::Short},
        {QStringLiteral("boolean"), soap::xsd::Boolean},   {QStringLiteral("decimal"), soap::xsd::Decimal},
        {QStringLiteral("double"), soap::xsd::Double},     {QStringLiteral("float"), soap::xsd::Float},
        {QStringLiteral("dateTime"), soap::xsd::DateTime}, {QStringLiteral("base64Binary"), soap::xsd::Base64Binary},
        {QStringLiteral("anyType"), soap::xsd::AnyType},
    };
    // An unknown name gives an empty string, which mapType takes as not built in.
    return map.value(name);
}

} // namespace

WsdlSchemaImporter::WsdlSchemaImporter(const soap::BindingDescription &description)
    : m_description(description)
{
    // Each existing type is copied into a new shared object, so filling classes later leaves the
    // TypeDescription objects of the input description untouched.
    for (const auto &type : description.types)
        m_types.append(std::make_shared<soap::TypeDescription>(*type));
}

void WsdlSchemaImporter::addDocument(const QByteArray &xml, const QString &source)
{
    const std::unique_ptr<XmlNode> root = XmlNode::parse(xml, source);
    // An explicit stack walks the whole tree; a schema node goes to readSchema and its children
    // are not pushed, so schemas are found at any depth but are read only through readSchema.
    std::vector<const XmlNode *> pending{root.get()};
    while (!pending.empty()) {
        const XmlNode *node = pending.back();
        pending.pop_back();
        if (node->ns == kXsd && node->name == QLatin1String("schema")) {
            readSchema(*node);
            continue;
        }
        for (const auto &child : node->children)
            pending.push_back(child.get());
    }
}

void WsdlSchemaImporter::readSchema(const XmlNode &schema)
{
    const QString ns = schema.attribute(QStringLiteral("targetNamespace"));
    for (const auto &node : schema.children) {
        if (node->ns != kXsd)
            continue;
        const QString name = node->attribute(QStringLiteral("name"));
        if (node->name == QLatin1String("complexType")) {
            readComplexType(*node, ns, name);
        } else if (node->name == QLatin1String("simpleType")) {
            // Only simple types with a restriction that lists enumeration values become types; any
            // other simple type gets no class, so a member using it is mapped to anyType with a
            // note.
            const XmlNode *restriction = node->child(kXsd, QStringLiteral("restriction"));
            if (!restriction)
                continue;
            SchemaType type;
            type.kind = SchemaType::Enumeration;
            type.ns = ns;
            type.name = name;
            for (const XmlNode *value : restriction->childrenNamed(kXsd, QStringLiteral("enumeration")))
                type.values.append(value->attribute(QStringLiteral("value")));
            if (!type.values.isEmpty())
                m_schemaTypes.append(type);
        } else if (node->name == QLatin1String("element")) {
            // A global element with its own sequence: the wrapper of a document/literal operation.
            // Some toolkits declare the wrapper with a named type instead (gSOAP does): resolved
            // once every schema has been read.
            if (const XmlNode *inner = node->child(kXsd, QStringLiteral("complexType"))) {
                // Keyed by the element's name, which fillOperations looks up as the operation name
                // and as the operation name plus Response.
                m_wrappers.insert(key(ns, name), readSequence(*inner, name));
            } else if (!node->attribute(QStringLiteral("type")).isEmpty()) {
                const auto type = node->resolve(node->attribute(QStringLiteral("type")));
                // Only the type's key is stored here; wrapper() looks it up among the complex
                // types once every document has been read.
                m_elementTypes.insert(key(ns, name), key(type.first, type.second));
            }
        }
    }
}

void WsdlSchemaImporter::readComplexType(const XmlNode &node, const QString &ns, const QString &name)
{
    SchemaType type;
    type.ns = ns;
    type.name = name;
    const XmlNode *body = &node;
    // An extension keeps the base reference and reads its members from the extension node, so only
    // the derived members land in the sequence and the inherited ones are reached through
    // description.base.
    if (const XmlNode *content = node.child(kXsd, QStringLiteral("complexContent"))) {
        if (const XmlNode *extension = content->child(kXsd, QStringLiteral("extension"))) {
            const auto base = extension->resolve(extension->attribute(QStringLiteral("base")));
            type.baseNs = base.first;
            type.baseName = base.second;
            body = extension;
        } else if (const XmlNode *restriction = content->child(kXsd, QStringLiteral("restriction"))) {
            const auto base = restriction->resolve(restriction->attribute(QStringLiteral("base")));
            // Only a restriction of the SOAP-encoding Array becomes an array type; any other
            // restriction falls through and reads its sequence from the complexType node itself.
            if (base.first == kSoapEncoding && base.second == QLatin1String("Array")) {
                type.sequence = readEncodedArray(*restriction, name);
                m_schemaTypes.append(type);
                return;
            }
        }
    }
    type.sequence = readSequence(*body, name);
    type.wildcard = hasWildcard(*body);
    m_schemaTypes.append(type);
}

bool WsdlSchemaImporter::hasWildcard(const XmlNode &complexType)
{
    const XmlNode *sequence = complexType.child(kXsd, QStringLiteral("sequence"));
    // Only an xsd:any directly inside an xsd:sequence of the given body counts, so an xsd:all body
    // never counts as open.
    return sequence && sequence->child(kXsd, QStringLiteral("any"));
}

QList<WsdlSchemaImporter::SchemaElement> WsdlSchemaImporter::readEncodedArray(const XmlNode &restriction, const QString &where)
{
    // A section-5 array: its item type is in the wsdl:arrayType of the SOAP-ENC:arrayType
    // attribute ("ns:CepStruct[]"); a sequence, where the schema gives one, names the items.
    // Encoded items go out as <item> whatever the schema calls them.
    SchemaElement item;
    item.name = QStringLiteral("item");
    item.repeated = true;
    item.optional = true;
    for (const XmlNode *attribute : restriction.childrenNamed(kXsd, QStringLiteral("attribute"))) {
        const QString arrayType = attribute->attribute(QStringLiteral("arrayType")); // wsdl:arrayType
        if (arrayType.isEmpty())
            continue;
        // Everything before the first '[' is the QName, so ns:CepStruct[] and ns:CepStruct[][2]
        // both give ns:CepStruct, which resolve() splits into namespace and local name.
        const auto type = attribute->resolve(arrayType.section(QLatin1Char('['), 0, 0));
        item.typeNs = type.first;
        item.typeName = type.second;
    }
    // Without an arrayType attribute, a sequence of exactly one element supplies the item type,
    // while the item name stays item; zero or several elements give an empty list after a note.
    if (item.typeName.isEmpty()) {
        const QList<SchemaElement> sequence = readSequence(restriction, where);
        if (sequence.size() != 1) {
            m_notes.append(QStringLiteral("%1: a SOAP-encoded array without an item type was left out").arg(where));
            return {};
        }
        item.typeNs = sequence.front().typeNs;
        item.typeName = sequence.front().typeName;
    }
    return {item};
}

QList<WsdlSchemaImporter::SchemaElement> WsdlSchemaImporter::readSequence(const XmlNode &complexType, const QString &where)
{
    QList<SchemaElement> elements;
    const XmlNode *sequence = complexType.child(kXsd, QStringLiteral("sequence"));
    // xsd:all is accepted in place of xsd:sequence; any other content model yields no members.
    if (!sequence)
        sequence = complexType.child(kXsd, QStringLiteral("all"));
    if (!sequence)
        return elements;
    for (const XmlNode *node : sequence->childrenNamed(kXsd, QStringLiteral("element"))) {
        SchemaElement element;
        element.name = node->attribute(QStringLiteral("name"));
        const QString typeName = node->attribute(QStringLiteral("type"));
        // Elements given by ref or with an anonymous type lack a name or a type attribute, so they
        // are noted and skipped.
        if (element.name.isEmpty() || typeName.isEmpty()) {
            m_notes.append(QStringLiteral("%1: an element without name or type (a reference or an inline type) was left out").arg(where));
            continue;
        }
        const auto type = node->resolve(typeName);
        element.typeNs = type.first;
        element.typeName = type.second;
        // Only minOccurs="0" makes an element optional. maxOccurs is repeated when it is unbounded
        // or a number above 1, so an absent maxOccurs (toInt gives 0) or maxOccurs="1" gives a
        // single value.
        element.optional = node->attribute(QStringLiteral("minOccurs")) == QLatin1String("0");
        const QString maxOccurs = node->attribute(QStringLiteral("maxOccurs"));
        element.repeated = maxOccurs == QLatin1String("unbounded") || maxOccurs.toInt() > 1;
        element.nillable = node->attribute(QStringLiteral("nillable")) == QLatin1String("true");
        elements.append(element);
    }
    return elements;
}

const WsdlSchemaImporter::SchemaType *WsdlSchemaImporter::schemaType(const QString &ns, const QString &name) const
{
    for (const SchemaType &type : m_schemaTypes) {
        if (type.ns == ns && type.name == name)
            return &type;
    }
    return nullptr;
}

int WsdlSchemaImporter::matchClass(const SchemaType &type) const
{
    // Both the kind and the XML name must match. An exact namespace match returns at once;
    // otherwise a class is used only when it is the single same-named candidate. Two classes named
    // Item in other namespaces give -1, so mergeClasses adds a new class.
    const soap::TypeKind kind = type.kind == SchemaType::Enumeration ? soap::TypeKind::Enumeration
                                : type.isArray()                      ? soap::TypeKind::Array
                                                                      : soap::TypeKind::Complex;
    int byName = -1;
    int candidates = 0;
    for (int i = 0; i < m_types.size(); ++i) {
        const soap::TypeDescription &description = *m_types.at(i);
        if (description.kind != kind || description.xmlName != type.name)
            continue;
        if (description.xmlNamespace == type.ns)
            return i;
        byName = i;
        ++candidates;
    }
    return candidates == 1 ? byName : -1;
}

QString WsdlSchemaImporter::uniqueClassName(const QString &xmlName) const
{
    auto taken = [this](const QString &name) {
        for (const auto &type : m_types) {
            if (type->name == name)
                return true;
        }
        return false;
    };
    if (!taken(xmlName))
        return xmlName;
    // Appends 2, 3 and so on until the name is free: with Item and Item2 taken, Item3 is returned.
    for (int suffix = 2;; ++suffix) {
        const QString name = xmlName + QString::number(suffix);
        if (!taken(name))
            return name;
    }
}

QString WsdlSchemaImporter::classFor(const QString &ns, const QString &name) const
{
    return m_classOf.value(key(ns, name));
}

void WsdlSchemaImporter::mergeClasses()
{
    // First every schema type gets its class (matched or new), so that members can name any of them.
    for (const SchemaType &type : m_schemaTypes) {
        int index = matchClass(type);
        if (index < 0) {
            auto added = std::make_shared<soap::TypeDescription>();
            added->kind = type.kind == SchemaType::Enumeration ? soap::TypeKind::Enumeration
                          : type.isArray()                      ? soap::TypeKind::Array
                                                                : soap::TypeKind::Complex;
            added->name = uniqueClassName(type.name);
            added->xmlName = type.name;
            added->xmlNamespace = type.ns;
            m_types.append(added);
            index = m_types.size() - 1;
            m_notes.append(QStringLiteral("added %1").arg(added->name));
        }
        // The map holds the class name, not the index, so a renamed new class such as Item2 is
        // what mapType later writes for its {ns}Item key.
        m_classOf.insert(key(type.ns, type.name), m_types.at(index)->name);
    }
    // Members are filled only after every key is in m_classOf, so a member can name a type that
    // comes later in m_schemaTypes.
    for (const SchemaType &type : m_schemaTypes)
        fillClass(*m_types.at(matchClass(type)), type);
}

void WsdlSchemaImporter::fillClass(soap::TypeDescription &description, const SchemaType &type)
{
    // A class matched only by name takes the schema's namespace, with a note.
    if (description.xmlNamespace != type.ns) {
        m_notes.append(QStringLiteral("%1: namespace %2 replaces %3").arg(description.name, type.ns, description.xmlNamespace));
        description.xmlNamespace = type.ns;
    }
    // complete is set for every schema type that reaches here, including arrays and enumerations.
    description.complete = true;
    if (type.kind == SchemaType::Enumeration) {
        // Enumeration values replace the existing list as a whole.
        description.values = type.values;
        return;
    }
    if (type.isArray()) {
        const SchemaElement &item = type.sequence.front();
        description.itemType = mapType(item.typeNs, item.typeName, description.name);
        description.itemName = item.name;
        return;
    }
    description.base = type.baseName.isEmpty() ? QString() : mapType(type.baseNs, type.baseName, description.name);
    // The class is open when it has a wildcard or lives below the data-contract namespace. Members
    // are then rebuilt from the schema alone, so existing members that the schema lacks are
    // dropped.
    description.open = type.wildcard || type.ns.startsWith(kDataContracts);
    description.members.clear();
    for (const SchemaElement &element : type.sequence)
        description.members.append(member(element, description.name));
}

QString WsdlSchemaImporter::mapType(const QString &ns, const QString &name, const QString &where)
{
    // Names in the serialization namespace also go through builtIn, so its guid becomes String; an
    // unknown built-in name falls through to the class lookup and then to anyType.
    if (ns == kXsd || ns == kSerialization) {
        const QString type = builtIn(name);
        if (!type.isEmpty())
            return type;
    }
    const QString className = classFor(ns, name);
    if (!className.isEmpty())
        return className;
    // An unresolved type never stops the import: it becomes anyType, and the note names where it
    // was used.
    m_notes.append(QStringLiteral("%1: the type {%2}%3 is not in the schemas read; it is taken as anyType").arg(where, ns, name));
    return soap::xsd::AnyType;
}

soap::MemberDescription WsdlSchemaImporter::member(const SchemaElement &element, const QString &where)
{
    soap::MemberDescription member;
    member.name = element.name;
    member.optional = element.optional;
    member.nillable = element.nillable;
    const SchemaType *type = schemaType(element.typeNs, element.typeName);
    // Checked before element.repeated, so an element whose type is an array always becomes one
    // wrapped array member.
    if (type && type->isArray()) {
        // A wrapped array: the member holds the items, written inside an element of its own name.
        const SchemaElement &item = type->sequence.front();
        member.repeated = true;
        member.type = mapType(item.typeNs, item.typeName, where);
        member.itemName = item.name;
        // type holds the item's class and arrayType the array's own class: for an ItemArray of
        // {ns}Item, type is Item's class and arrayType is ItemArray's.
        member.arrayType = classFor(type->ns, type->name);
        return member;
    }
    member.type = mapType(element.typeNs, element.typeName, where);
    if (element.repeated) {
        member.repeated = true;
        // Without a wrapper type, each repetition is written as an element of the member's own
        // name.
        member.itemName = element.name; // repeated elements without a wrapper
    }
    return member;
}

const QList<WsdlSchemaImporter::SchemaElement> *WsdlSchemaImporter::wrapper(const QString &ns, const QString &name) const
{
    // An inline wrapper wins. A typed element resolves only to a complex type without a base, so a
    // wrapper type that extends another gives nullptr and the operation stays undescribed.
    const auto inner = m_wrappers.constFind(key(ns, name));
    if (inner != m_wrappers.cend())
        return &*inner;
    const auto typed = m_elementTypes.constFind(key(ns, name));
    if (typed == m_elementTypes.cend())
        return nullptr;
    for (const SchemaType &type : m_schemaTypes) {
        if (type.kind == SchemaType::Complex && type.baseName.isEmpty() && key(type.ns, type.name) == *typed)
            return &type.sequence;
    }
    return nullptr;
}

void WsdlSchemaImporter::fillOperations()
{
    for (soap::InterfaceDescription &interface : m_description.interfaces) {
        for (soap::OperationDescription &operation : interface.operations) {
            // Operations already described are kept as they are; only the rest are filled from the
            // wrappers.
            if (operation.described)
                continue;
            const QList<SchemaElement> *request = wrapper(interface.xmlNamespace, operation.name);
            const QList<SchemaElement> *response = wrapper(interface.xmlNamespace, operation.name + QStringLiteral("Response"));
            // An operation that lacks either wrapper in the interface's namespace is skipped
            // without a note.
            if (!request || !response)
                continue;
            const QString where = interface.name + QLatin1Char('.') + operation.name;
            for (const SchemaElement &element : *request) {
                soap::ParameterDescription parameter;
                parameter.name = element.name;
                parameter.type = mapType(element.typeNs, element.typeName, where);
                if (element.nillable)
                    parameter.flags |= soap::Nillable;
                // A namespace is recorded only for types outside XSD and the interface's own
                // namespace, for example a data-contract type used by an operation of the service
                // namespace.
                if (element.typeNs != kXsd && element.typeNs != interface.xmlNamespace)
                    parameter.xmlNamespace = element.typeNs;
                // Array parameters also carry the item element name taken from the array type's
                // sequence.
                if (const SchemaType *type = schemaType(element.typeNs, element.typeName); type && type->isArray())
                    parameter.arrayItemName = type->sequence.front().name;
                operation.parameters.append(parameter);
            }
            // Only the first element of the response is the result; an empty response leaves
            // resultType and returnName unset.
            if (!response->isEmpty()) {
                const SchemaElement &result = response->front();
                operation.resultType = mapType(result.typeNs, result.typeName, where);
                operation.returnName = result.name;
                if (result.optional)
                    operation.resultFlags |= soap::Optional;
                if (result.nillable)
                    operation.resultFlags |= soap::Nillable;
                if (result.typeNs != kXsd && result.typeNs != interface.xmlNamespace)
                    operation.resultNamespace = result.typeNs;
            }
            operation.described = true;
            m_notes.append(QStringLiteral("described %1").arg(where));
        }
    }
}

soap::BindingDescription WsdlSchemaImporter::result()
{
    // m_classOf is rebuilt on each call from the classes now in m_types.
    m_classOf.clear();
    mergeClasses();
    fillOperations();
    // The copy carries the operations that fillOperations has just filled in m_description; its
    // types are replaced by the shared objects in m_types, including the classes that were added.
    soap::BindingDescription result = m_description;
    result.types.clear();
    for (const auto &type : m_types)
        result.types.append(type);
    return result;
}

} // namespace kovar::wsdlimport
