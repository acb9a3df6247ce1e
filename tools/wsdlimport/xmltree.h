#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

namespace kovar::wsdlimport {

// A small element tree of an XML file, with the namespace prefixes in scope at each element so
// that QName attribute values ("q1:CargaIntegracao") can be resolved. Built with
// QXmlStreamReader; document type declarations and entities are refused.
class XmlNode
{
public:
    // Throws std::runtime_error naming the source, line and column.
    static std::unique_ptr<XmlNode> parse(const QByteArray &xml, const QString &source);

    QString ns;
    QString name;
    QHash<QString, QString> attributes;
    QHash<QString, QString> prefixes; // prefix -> namespace URI in scope ("" for the default)
    std::vector<std::unique_ptr<XmlNode>> children;

    QString attribute(const QString &key) const { return attributes.value(key); }
    // (namespace URI, local name) of a QName value; an unprefixed name takes the default namespace.
    QPair<QString, QString> resolve(const QString &qname) const;
    std::vector<const XmlNode *> childrenNamed(const QString &elementNs, const QString &localName) const;
    const XmlNode *child(const QString &elementNs, const QString &localName) const;
};

} // namespace kovar::wsdlimport
