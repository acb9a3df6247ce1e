/*
 * Reads one operation's SOAP 1.1 response by pulling tokens from a QXmlStreamReader, never by
 * recursion over the input: read checks the size and attribute count, walks Envelope, an optional
 * Header (skipped), Body, then either a Fault (thrown as SoapFault) or the operation's response
 * wrapper. The wrapper's result and out parameters go through readValue, which dispatches to
 * readArray, readObject or readScalar and carries depth and qualification in a Context passed by
 * value. m_path names the element being read for error messages, and m_scopes keeps the namespace
 * declarations a fault code's prefix is resolved against. Every refusal goes through fail, which
 * throws SoapError.
 */
#include "envelopereader.h"

#include "attributelimit.h"
#include "envelopewriter.h"
#include "remotableobject.h"
#include "soaperror.h"
#include "soapfault.h"
#include "soapnamespaces.h"
#include "typecatalog.h"
#include "xsdlexical.h"

#include <QSet>
#include <QXmlStreamReader>

#include <limits>
#include <map>

namespace kovar::soap {

namespace {

// Keeps quoted response text short in messages: a 50-character text becomes its first 40
// characters plus "...", 43 in all; 40 or fewer are returned as they are.
QString shortened(const QString &text)
{
    return text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
}

} // namespace

EnvelopeReader::EnvelopeReader(const InterfaceDescription &interface, const OperationDescription &operation,
                               const TypeCatalog &catalog)
    : m_interface(interface)
    , m_operation(operation)
    , m_catalog(catalog)
{
}

// Always throws. Before parsing starts (the size and attribute checks) m_xml is null, so those
// messages carry no line, column or element path.
void EnvelopeReader::fail(const QString &message) const
{
    QString where = QStringLiteral("The response of %1.%2").arg(m_interface.name, m_operation.name);
    if (m_xml)
        where += QStringLiteral(" (line %1, column %2").arg(m_xml->lineNumber()).arg(m_xml->columnNumber())
                 + (m_path.isEmpty() ? QString() : QStringLiteral(", in ") + elementPath()) + QLatin1Char(')');
    throw SoapError(QStringLiteral("%1 was refused: %2").arg(where, message));
}

// For example "Envelope/Body/GetUserResponse/user" while a member of the result is being read.
QString EnvelopeReader::elementPath() const
{
    return m_path.join(QLatin1Char('/'));
}

// The deadline is checked before every token, so a slow or huge document is cut off between tokens
// rather than only at the end. fail never returns, so the DTD, EntityReference and Invalid cases
// do not fall through.
QXmlStreamReader::TokenType EnvelopeReader::nextToken()
{
    if (m_deadline.hasExpired())
        fail(QStringLiteral("reading it took longer than the endpoint's time-out allows"));
    const QXmlStreamReader::TokenType token = m_xml->readNext();
    switch (token) {
    case QXmlStreamReader::DTD:
    case QXmlStreamReader::EntityReference:
        // Declarations could expand entities without bound or reach outside files.
        fail(QStringLiteral("document type and entity declarations are not accepted"));
    case QXmlStreamReader::Invalid:
        fail(m_xml->error() == QXmlStreamReader::PrematureEndOfDocumentError ? QStringLiteral("the document ends too early")
                                                                              : m_xml->errorString());
    default:
        return token;
    }
}

// Returns false when the element currently open ends, so callers loop "while (nextStartElement())"
// over the children of the element they are in. Only whitespace text is allowed between elements.
bool EnvelopeReader::nextStartElement()
{
    while (!m_xml->atEnd()) {
        switch (nextToken()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument:
            return false;
        case QXmlStreamReader::Characters:
            if (!m_xml->isWhitespace())
                fail(QStringLiteral("unexpected text \"%1\"").arg(shortened(m_xml->text().toString())));
            break;
        default:
            break; // comments, processing instructions, the XML declaration
        }
    }
    // Reached only when the reader is at its end without having seen the parent's end element.
    fail(m_xml->hasError() ? m_xml->errorString() : QStringLiteral("the document ends too early"));
}

// Called with the current element's start already read, hence level starts at 1 and the loop stops
// at its matching end element. The depth counted is m_path's entries plus the levels opened here:
// with a path of two entries, the 63rd level inside breaks the limit of 64.
QString EnvelopeReader::readSubtree(int keep)
{
    QString text;
    int level = 1;
    while (level > 0) {
        switch (nextToken()) {
        case QXmlStreamReader::StartElement:
            if (m_path.size() + ++level > MaxDepth)
                fail(QStringLiteral("the elements are nested more than %1 deep").arg(MaxDepth));
            break;
        case QXmlStreamReader::EndElement:
            --level;
            break;
        case QXmlStreamReader::Characters:
            // Only the first `keep` characters are kept; with the default of 0 nothing is
            // collected and the subtree is just stepped over.
            if (text.size() < keep)
                text += m_xml->text().left(keep - text.size());
            break;
        case QXmlStreamReader::EndDocument:
            fail(QStringLiteral("the document ends too early"));
        default:
            break;
        }
    }
    return text;
}

// A child element inside what should be plain text is an error of the XML reader, turned into a
// refusal here.
QString EnvelopeReader::readSimpleText()
{
    const QString text = m_xml->readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml->hasError())
        fail(m_xml->errorString());
    return text;
}

// Works on the raw bytes before QXmlStreamReader sees them, so an element with too many attributes
// is refused before the reader checks them pairwise.
void EnvelopeReader::checkAttributes(const QByteArray &body)
{
    if (AttributeLimit::firstExcess(body, MaxAttributes) >= 0)
        fail(QStringLiteral("an element has more than %1 attributes").arg(MaxAttributes));
}

void EnvelopeReader::expectElement(const QString &elementNamespace, const QString &name)
{
    if (m_xml->name() != name || m_xml->namespaceUri() != elementNamespace)
        fail(QStringLiteral("expected <%1> in namespace \"%2\", found <%3> in \"%4\"")
                 .arg(name, elementNamespace, m_xml->name().toString(), m_xml->namespaceUri().toString()));
}

// Resets every member first so one EnvelopeReader can read several bodies. The size is checked
// before anything is parsed.
SoapResponse EnvelopeReader::read(const QByteArray &body, qint64 maxBytes, QDeadlineTimer deadline)
{
    m_xml = nullptr;
    m_path.clear();
    m_scopes.clear();
    m_deadline = deadline;
    if (body.size() > maxBytes)
        fail(QStringLiteral("it has %1 bytes, more than the %2 accepted").arg(body.size()).arg(maxBytes));
    checkAttributes(body);
    QXmlStreamReader xml(body);
    m_xml = &xml;
    if (!nextStartElement())
        fail(QStringLiteral("it holds no element"));
    // Checked before expectElement so that a SOAP 1.2 answer gets its own message instead of a
    // namespace mismatch.
    if (m_xml->name() == QLatin1String("Envelope") && m_xml->namespaceUri() == ns::Envelope12)
        fail(QStringLiteral("it is a SOAP 1.2 envelope; the binding speaks SOAP 1.1"));
    expectElement(ns::Envelope, QStringLiteral("Envelope"));
    m_path.append(QStringLiteral("Envelope"));
    // The Envelope's and Body's declarations are kept in case the Body holds a fault whose code
    // uses a prefix declared on them.
    m_scopes.append(m_xml->namespaceDeclarations());
    bool more = nextStartElement();
    if (more && m_xml->name() == QLatin1String("Header") && m_xml->namespaceUri() == ns::Envelope) {
        m_path.append(QStringLiteral("Header"));
        readSubtree();
        m_path.removeLast();
        more = nextStartElement();
    }
    if (!more)
        fail(QStringLiteral("the envelope has no Body"));
    expectElement(ns::Envelope, QStringLiteral("Body"));
    m_path.append(QStringLiteral("Body"));
    m_scopes.append(m_xml->namespaceDeclarations());
    SoapResponse response;
    if (nextStartElement()) {
        // readFault always throws, so readWrapper is reached only for a normal answer.
        if (m_xml->name() == QLatin1String("Fault") && m_xml->namespaceUri() == ns::Envelope)
            readFault();
        // After readWrapper the Body must hold nothing more: a second child element is refused.
        readWrapper(response);
        if (nextStartElement())
            fail(QStringLiteral("unexpected element <%1> after the response").arg(m_xml->name().toString()));
    } else {
        fail(QStringLiteral("the Body is empty"));
    }
    readEnvelopeEnd();
    m_xml = nullptr;
    return response;
}

// Entered after the Body's children are exhausted, so the next token is expected to be the
// Envelope's end. Tokens after the root are read with readNext directly: comments and whitespace
// pass, a further element, a DTD or non-whitespace text is refused.
void EnvelopeReader::readEnvelopeEnd()
{
    m_path.removeLast();
    if (nextStartElement())
        fail(QStringLiteral("unexpected element <%1> after the Body").arg(m_xml->name().toString()));
    m_path.removeLast();
    while (!m_xml->atEnd()) {
        const auto token = m_xml->readNext();
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::DTD
            || (token == QXmlStreamReader::Characters && !m_xml->isWhitespace()))
            fail(QStringLiteral("something follows the envelope"));
    }
    // Any error the reader has after the envelope is refused, except PrematureEndOfDocumentError.
    if (m_xml->hasError() && m_xml->error() != QXmlStreamReader::PrematureEndOfDocumentError)
        fail(m_xml->errorString());
}

namespace {

// A fault code is a qualified name: its prefix stands for the namespace declared for it on the
// code's element or an element around it, innermost first.
QString namespaceOfPrefix(const QString &prefix, const QList<QXmlStreamNamespaceDeclarations> &scopes)
{
    // Walks the scopes from the last appended (innermost) outward. An unprefixed code is looked up
    // with an empty prefix, which matches a default namespace declaration; an undeclared prefix
    // yields an empty namespace.
    for (auto scope = scopes.crbegin(); scope != scopes.crend(); ++scope) {
        for (const QXmlStreamNamespaceDeclaration &declaration : *scope) {
            if (declaration.prefix() == prefix)
                return declaration.namespaceUri().toString();
        }
    }
    return QString();
}

} // namespace

// Children are matched by local name only and in any order; a repeated child overwrites the
// earlier one. A code "soap:Server" splits at the colon into name "Server" and prefix "soap"; a
// code without colon gives indexOf -1, so mid(0) keeps the whole code and the prefix is empty.
void EnvelopeReader::readFault()
{
    m_path.append(QStringLiteral("Fault"));
    m_scopes.append(m_xml->namespaceDeclarations());
    QString codeNamespace;
    QString codeName;
    QString string;
    QString detail;
    while (nextStartElement()) {
        const QString name = m_xml->name().toString();
        if (name == QLatin1String("faultcode")) {
            // The faultcode element's own declarations are the innermost scope, pushed only while
            // its prefix is resolved.
            m_scopes.append(m_xml->namespaceDeclarations());
            const QString code = readSimpleText().trimmed();
            const qsizetype colon = code.indexOf(QLatin1Char(':'));
            codeName = code.mid(colon + 1);
            codeNamespace = namespaceOfPrefix(colon < 0 ? QString() : code.left(colon), m_scopes);
            m_scopes.removeLast();
        } else if (name == QLatin1String("faultstring")) {
            string = readSimpleText().trimmed();
        } else {
            // detail and faultactor: any content, read without recursion and within the depth limit.
            const QString text = readSubtree(MaxDetailLength).trimmed();
            if (name == QLatin1String("detail"))
                detail = text;
        }
    }
    // A fault with neither code nor string is a refusal (SoapError); otherwise the fault is always
    // thrown as a SoapFault.
    if (codeName.isEmpty() && string.isEmpty())
        fail(QStringLiteral("a fault without faultcode and faultstring"));
    throw SoapFault(QStringLiteral("%1.%2").arg(m_interface.name, m_operation.name), codeNamespace, codeName, string,
                    detail);
}

// The wrapper must be named after the operation plus "Response", e.g. GetUserResponse, in the
// interface's namespace. In rpc style children are unqualified; in document style they are
// qualified unless the result is flagged Unqualified.
void EnvelopeReader::readWrapper(SoapResponse &response)
{
    expectElement(m_interface.xmlNamespace, m_operation.name + QStringLiteral("Response"));
    m_path.append(m_xml->name().toString());
    Context context;
    context.qualified = !rpc() && !m_operation.resultFlags.testFlag(Unqualified);
    // With no result type there is nothing to read, so every child is treated as an out parameter
    // and, in document style, refused.
    bool resultRead = m_operation.resultType.isEmpty();
    while (nextStartElement()) {
        const QString name = m_xml->name().toString();
        // The first matching child becomes the result: in rpc whatever its name, in document style
        // any name when no returnName is given, otherwise only the returnName. Its namespace is
        // checked only in document style.
        if (!resultRead && (m_operation.returnName.isEmpty() || name == m_operation.returnName || rpc())) {
            const QString expectedNamespace = context.qualified ? m_interface.xmlNamespace : QString();
            if (!rpc() && m_xml->namespaceUri() != expectedNamespace)
                fail(QStringLiteral("the result <%1> is not in namespace \"%2\"").arg(name, expectedNamespace));
            response.result = readValue(m_operation.resultType, QString(), context);
            resultRead = true;
            continue;
        }
        const ParameterDescription *parameter = nullptr;
        // Only rpc answers carry out parameters, matched by name against parameters not of
        // direction In; if two share the name, the last one wins. In document style every child
        // after the result is refused.
        for (const ParameterDescription &candidate : m_operation.parameters) {
            if (rpc() && candidate.direction != ParameterDirection::In && candidate.name == name)
                parameter = &candidate;
        }
        if (!parameter)
            fail(QStringLiteral("unexpected element <%1>").arg(name));
        response.outParameters.emplace_back(name, readValue(parameter->type, QString(), context));
    }
    // A missing result is accepted only when the result is flagged Optional; the response then
    // keeps its default result.
    if (!resultRead && !m_operation.resultFlags.testFlag(Optional))
        fail(QStringLiteral("the result element is missing"));
    m_path.removeLast();
}

void EnvelopeReader::checkReference() const
{
    // SOAP encoding's multi-reference values (href="#id" pointing at a multiRef element elsewhere
    // in the Body) would let one answer share and loop its parts; the services of these bindings
    // send their values in place, so a reference is refused rather than read as an empty value.
    if (m_xml->attributes().hasAttribute(QStringLiteral("href")) || m_xml->attributes().hasAttribute(ns::Encoding12, QStringLiteral("ref")))
        fail(QStringLiteral("multi-reference values (href) are not accepted; the service must send its values in place"));
}

// XML Schema's boolean lexical forms: "true" and "1" mean nil, any other value or no attribute
// means not nil.
bool EnvelopeReader::isNil() const
{
    const QStringView nil = m_xml->attributes().value(ns::SchemaInstance, QStringLiteral("nil"));
    return nil == QLatin1String("true") || nil == QLatin1String("1");
}

// Context is a copy, so the depth added here counts only for this element's descendants and not
// for its siblings. A nil element must be empty and leaves the value default-constructed.
SoapValue EnvelopeReader::readValue(const QString &type, const QString &itemName, Context context)
{
    if (++context.depth > MaxDepth)
        fail(QStringLiteral("the elements are nested more than %1 deep").arg(MaxDepth));
    m_path.append(m_xml->name().toString());
    checkReference();
    SoapValue value;
    if (isNil()) {
        if (!readSimpleText().isEmpty())
            fail(QStringLiteral("a nil element has content"));
    } else if (m_catalog.isArray(type)) {
        const TypeDescription &array = m_catalog.get(type);
        // rpc arrays accept items of any name; in document style an item name given by the caller
        // (a parameter's or member's) overrides the array type's own.
        const QString items = rpc() ? QString() : (itemName.isEmpty() ? array.itemName : itemName);
        value = readArray(context.qualified ? array.xmlNamespace : QString(), items, array.itemType, context);
    } else if (m_catalog.isComplex(type)) {
        value = SoapValue::object(readObject(type, context));
    } else {
        value = readScalar(type);
    }
    m_path.removeLast();
    return value;
}

// Reads the children of the element already open until it ends; none gives an empty array. An
// empty itemName accepts any name, and the namespace is checked only when qualified and a
// namespace is known.
SoapValue EnvelopeReader::readArray(const QString &itemNamespace, const QString &itemName, const QString &itemType,
                                    Context context)
{
    SoapArray items;
    while (nextStartElement()) {
        if (!itemName.isEmpty() && m_xml->name() != itemName)
            fail(QStringLiteral("unexpected element <%1> where <%2> items are expected").arg(m_xml->name().toString(), itemName));
        if (context.qualified && !itemNamespace.isEmpty() && m_xml->namespaceUri() != itemNamespace)
            fail(QStringLiteral("the item <%1> is not in namespace \"%2\"").arg(itemName, itemNamespace));
        items.push_back(readValue(itemType, QString(), context));
    }
    return SoapValue::array(std::move(items));
}

// Only the local part of xsi:type is compared ("ns2:Car" gives "Car") against catalog types that
// are complex and derive from the declared type; if several match, the last in the catalog wins.
// Without xsi:type the declared type is read.
std::unique_ptr<RemotableObject> EnvelopeReader::readObject(const QString &type, Context context)
{
    // An xsi:type naming a class derived from the declared one selects that class.
    QString actual = type;
    const QString xsiType = m_xml->attributes().value(ns::SchemaInstance, QStringLiteral("type")).toString();
    const QString xsiName = xsiType.section(QLatin1Char(':'), -1);
    for (const auto &candidate : m_catalog.types()) {
        if (candidate->xmlName == xsiName && candidate->kind == TypeKind::Complex && m_catalog.derivesFrom(candidate->name, type))
            actual = candidate->name;
    }
    const QString incomplete = m_catalog.incompleteClassIn(actual);
    if (!incomplete.isEmpty())
        fail(EnvelopeWriter::incompleteMessage(m_interface, m_operation, incomplete, m_catalog.unit()));
    std::unique_ptr<RemotableObject> object = m_catalog.newObject(actual);
    const QList<MemberDescription> &members = object->members();
    const bool open = m_catalog.isOpen(actual);
    QSet<int> seen;
    std::map<int, SoapArray> unwrapped;
    int last = -1;
    while (nextStartElement()) {
        const QString name = m_xml->name().toString();
        int index = -1;
        // Member lookup is a linear scan by local name; the first member with the name wins.
        for (int i = 0; i < members.size() && index < 0; ++i) {
            if (members.at(i).name == name)
                index = i;
        }
        // In an open class an unknown element is skipped whole, still under the depth limit; in a
        // closed class it is refused.
        if (index < 0 && open) {
            m_path.append(name);
            readSubtree();
            m_path.removeLast();
            continue;
        }
        if (index < 0)
            fail(QStringLiteral("unexpected element <%1> in %2").arg(name, actual));
        const MemberDescription &member = members.at(index);
        if (context.qualified && m_xml->namespaceUri() != member.declaringNamespace)
            fail(QStringLiteral("the element <%1> is not in namespace \"%2\"").arg(name, member.declaringNamespace));
        // A literal class is a sequence: its members come in their order (rpc structs are matched
        // by name).
        if (!rpc() && index < last)
            fail(QStringLiteral("the element <%1> comes after <%2>, out of the order of %3").arg(name, members.at(last).name, actual));
        // Items of an unwrapped repeated member are sibling elements named after the member; they
        // are collected while they come in one run. Once another member has come in between, a
        // further item fails as appearing twice (or, in document style, already as out of order).
        const bool unwrappedItem = member.repeated && member.itemName == member.name;
        if (unwrappedItem && (!seen.contains(index) || last == index)) {
            unwrapped[index].push_back(readValue(member.type, QString(), context));
            seen.insert(index);
            last = index;
            continue;
        }
        if (seen.contains(index))
            fail(QStringLiteral("the element <%1> appears twice").arg(name));
        seen.insert(index);
        last = index;
        readMember(*object, member, context);
    }
    // Unwrapped arrays are stored only once all their items are known; a member whose items never
    // appear is not set here at all.
    for (auto &[index, items] : unwrapped)
        object->set(members.at(index).name, SoapValue::array(std::move(items)));
    // Repeated members may be absent (an empty or unset array); only members that are neither
    // optional nor repeated are required.
    for (int i = 0; i < members.size(); ++i) {
        if (!members.at(i).optional && !members.at(i).repeated && !seen.contains(i))
            fail(QStringLiteral("the required element <%1> of %2 is missing").arg(members.at(i).name, actual));
    }
    return object;
}

// A non-repeated member goes through readValue. A repeated member with a wrapper element is
// handled here because its element holds items rather than a typed value, so its depth step, path
// entry, href check and nil check are repeated here.
void EnvelopeReader::readMember(RemotableObject &object, const MemberDescription &member, Context context)
{
    SoapValue value;
    if (!member.repeated) {
        value = readValue(member.type, QString(), context);
    } else {
        if (++context.depth > MaxDepth)
            fail(QStringLiteral("the elements are nested more than %1 deep").arg(MaxDepth));
        m_path.append(member.name);
        // Items take the namespace of the member's array type if it has one, else that of a
        // complex item type, else the member's declaring namespace.
        QString itemNamespace = member.declaringNamespace;
        if (m_catalog.isArray(member.arrayType))
            itemNamespace = m_catalog.get(member.arrayType).xmlNamespace;
        else if (m_catalog.isComplex(member.type))
            itemNamespace = m_catalog.get(member.type).xmlNamespace;
        checkReference();
        if (isNil()) {
            if (!readSimpleText().isEmpty())
                fail(QStringLiteral("a nil element has content"));
        } else {
            value = readArray(itemNamespace, rpc() ? QString() : member.itemName, member.type, context);
        }
        m_path.removeLast();
    }
    // A nil member holds nothing (not a required scalar's default): set it so that it stays
    // apart from an empty value.
    object.set(member.name, std::move(value));
}

SoapValue EnvelopeReader::readScalar(const QString &type)
{
    return parseScalar(type, readSimpleText());
}

// String and anyType keep the text untrimmed; every other type is parsed from the trimmed text.
// wrong throws through fail, so its declared return value is never produced.
SoapValue EnvelopeReader::parseScalar(const QString &type, const QString &text)
{
    const QString trimmed = text.trimmed();
    auto wrong = [&]() -> SoapValue {
        fail(QStringLiteral("\"%1\" is not a valid %2").arg(shortened(text), type));
    };
    if (type == xsd::String || type == xsd::AnyType)
        return SoapValue::text(text);
    if (type == xsd::Int || type == xsd::Short || type == xsd::Long) {
        bool ok = false;
        const qint64 value = trimmed.toLongLong(&ok);
        // Ranges per type: int -2147483648 to 2147483647, short -32768 to 32767, long the full
        // 64-bit range. "40000" read as a short is refused; a long that overflows makes toLongLong
        // report failure instead.
        const qint64 low = type == xsd::Int ? std::numeric_limits<qint32>::min()
                                             : type == xsd::Short ? std::numeric_limits<qint16>::min()
                                                                  : std::numeric_limits<qint64>::min();
        const qint64 high = type == xsd::Int ? std::numeric_limits<qint32>::max()
                                              : type == xsd::Short ? std::numeric_limits<qint16>::max()
                                                                   : std::numeric_limits<qint64>::max();
        if (!ok || value < low || value > high)
            return wrong();
        return SoapValue::integer(value);
    }
    if (type == xsd::Boolean) {
        // Only the four schema forms are accepted; "TRUE" or "yes" is refused.
        if (trimmed == QLatin1String("true") || trimmed == QLatin1String("1"))
            return SoapValue::boolean(true);
        if (trimmed == QLatin1String("false") || trimmed == QLatin1String("0"))
            return SoapValue::boolean(false);
        return wrong();
    }
    if (type == xsd::Decimal)
        return SoapValue::isDecimalText(trimmed) ? SoapValue::decimal(trimmed) : wrong();
    if (type == xsd::Double || type == xsd::Float) {
        const std::optional<double> value = XsdLexical::parseDouble(trimmed);
        if (!value)
            return wrong();
        // A float's value is the float nearest the text ("0.1" is 0.100000001490116...), kept as a double.
        return SoapValue::floatingPoint(type == xsd::Float ? double(float(*value)) : *value);
    }
    if (type == xsd::DateTime) {
        const std::optional<XsdLexical::DateTime> value = XsdLexical::parseDateTime(trimmed);
        if (!value)
            return wrong();
        return value->unzoned ? SoapValue::unzonedDateTime(value->at, value->nanosecond)
                              : SoapValue::dateTime(value->at, value->nanosecond);
    }
    if (type == xsd::Base64Binary) {
        // Line breaks and spaces, as wrapped base64 carries them, are removed before strict
        // decoding; any other stray character makes the decoding fail.
        QByteArray compact = trimmed.toLatin1();
        compact.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray());
        const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? SoapValue::bytes(*decoded) : wrong();
    }
    // An enumeration's value must equal one of its listed values exactly, after trimming.
    if (m_catalog.isEnumeration(type)) {
        if (!m_catalog.get(type).values.contains(trimmed))
            return wrong();
        return SoapValue::text(trimmed);
    }
    // Reached for types that are neither built-in scalars known here nor enumerations.
    fail(QStringLiteral("the type %1 cannot hold text").arg(type));
}

} // namespace kovar::soap
