/*
 * Builds an XmlNode tree from bytes with QXmlStreamReader, keeping a stack of open elements so
 * each new node inherits its parent's prefix map and is attached as that parent's child. resolve
 * then turns QName values into (namespace, local name) pairs through that map, and childrenNamed
 * and child search direct children only. Reader errors, a DTD or entity reference, a second root,
 * nesting deeper than 256 levels or an empty document all throw std::runtime_error.
 */
#include "xmltree.h"

#include <QXmlStreamReader>

#include <stdexcept>

namespace kovar::wsdlimport {

std::unique_ptr<XmlNode> XmlNode::parse(const QByteArray &bytes, const QString &source)
{
    QXmlStreamReader xml(bytes);
    auto fail = [&](const QString &message) {
        throw std::runtime_error(QStringLiteral("%1, line %2, column %3: %4")
                                     .arg(source)
                                     .arg(xml.lineNumber())
                                     .arg(xml.columnNumber())
                                     .arg(message)
                                     .toStdString());
    };
    std::unique_ptr<XmlNode> root;
    std::vector<XmlNode *> stack;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // fail always throws, so control never falls through into the StartElement case.
            fail(QStringLiteral("document type and entity declarations are not accepted"));
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<XmlNode>();
            node->ns = xml.namespaceUri().toString();
            node->name = xml.name().toString();
            // Copying the parent's map first and inserting this element's declarations after lets
            // an inner declaration override an outer one for the same prefix.
            if (!stack.empty())
                node->prefixes = stack.back()->prefixes;
            for (const QXmlStreamNamespaceDeclaration &declaration : xml.namespaceDeclarations())
                node->prefixes.insert(declaration.prefix().toString(), declaration.namespaceUri().toString());
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                // Namespace-qualified attributes are dropped; only unqualified ones are kept,
                // keyed by local name.
                if (attribute.namespaceUri().isEmpty())
                    node->attributes.insert(attribute.name().toString(), attribute.value().toString());
            }
            // The pointer is taken before the move, while ownership passes to root or to the
            // parent's children.
            XmlNode *raw = node.get();
            if (stack.empty()) {
                if (root)
                    fail(QStringLiteral("more than one root element"));
                root = std::move(node);
            } else {
                stack.back()->children.push_back(std::move(node));
            }
            stack.push_back(raw);
            // A 257th open level fails.
            if (stack.size() > 256)
                fail(QStringLiteral("elements nested too deep"));
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        default:
            break;
        }
    }
    // readNext stops at the first error with atEnd true, so the error is checked once, after the
    // loop.
    if (xml.hasError())
        fail(xml.errorString());
    if (!root)
        fail(QStringLiteral("no element"));
    return root;
}

QPair<QString, QString> XmlNode::resolve(const QString &qname) const
{
    const int colon = qname.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? QString() : qname.left(colon);
    // "q1:Carga" gives colon 2, prefix "q1" and local "Carga"; "Carga" gives colon -1, the default
    // prefix "" and mid(0), the whole name. A prefix not in scope yields an empty namespace.
    return {prefixes.value(prefix), qname.mid(colon + 1)};
}

std::vector<const XmlNode *> XmlNode::childrenNamed(const QString &elementNs, const QString &localName) const
{
    std::vector<const XmlNode *> found;
    for (const auto &node : children) {
        if (node->ns == elementNs && node->name == localName)
            found.push_back(node.get());
    }
    return found;
}

const XmlNode *XmlNode::child(const QString &elementNs, const QString &localName) const
{
    const auto found = childrenNamed(elementNs, localName);
    // The first match in document order.
    return found.empty() ? nullptr : found.front();
}

} // namespace kovar::wsdlimport
