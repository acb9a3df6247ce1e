#pragma once

#include <services/runtime/bindingdescription.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

namespace kovar::wsdlimport {

class XmlNode;

// Completes a unit's description from a provider's service description: reads the XML schemas
// of a WSDL (or of separate schema files it imports) — complex types with sequences, optional
// and repeated elements, derived types, enumerations and array types — and gives the unit's
// classes their member lists and enumerations their values, adds the classes the schemas declare
// and the description lacks, and fills the signatures of operations that are not described yet
// from their document/literal wrapper elements. Classes are matched by schema name and
// namespace, or by schema name alone when the description guessed another namespace (the
// schema's namespace then replaces the guess). A class is marked open (unknown elements stepped
// over when read) when its sequence ends in a wildcard or it is a WCF data contract.
class WsdlSchemaImporter
{
public:
    explicit WsdlSchemaImporter(const soap::BindingDescription &description);

    // Every xs:schema element anywhere in the document is read. Throws std::runtime_error for a
    // document it cannot read.
    void addDocument(const QByteArray &xml, const QString &source);

    soap::BindingDescription result();
    // What the import did and what it could not map, one line each.
    QStringList notes() const { return m_notes; }

private:
    struct SchemaElement
    {
        QString name;
        QString typeNs;
        QString typeName;
        bool optional = false;
        bool repeated = false;
        bool nillable = false;
    };
    struct SchemaType
    {
        enum Kind { Complex, Enumeration } kind = Complex;
        QString ns;
        QString name;
        QString baseNs;
        QString baseName;
        QList<SchemaElement> sequence;
        QStringList values;
        bool wildcard = false; // the sequence has an xs:any: elements beyond the known ones may come
        bool isArray() const { return kind == Complex && baseName.isEmpty() && sequence.size() == 1 && sequence.front().repeated; }
    };

    void readSchema(const XmlNode &schema);
    void readComplexType(const XmlNode &node, const QString &ns, const QString &name);
    QList<SchemaElement> readSequence(const XmlNode &complexType, const QString &where);
    static bool hasWildcard(const XmlNode &complexType);
    QList<SchemaElement> readEncodedArray(const XmlNode &restriction, const QString &where);
    // The member list of a document/literal wrapper element, inline or through its named type.
    const QList<SchemaElement> *wrapper(const QString &ns, const QString &name) const;
    const SchemaType *schemaType(const QString &ns, const QString &name) const;
    int matchClass(const SchemaType &type) const;
    QString classFor(const QString &ns, const QString &name) const;
    QString uniqueClassName(const QString &xmlName) const;
    void mergeClasses();
    void fillClass(soap::TypeDescription &description, const SchemaType &type);
    soap::MemberDescription member(const SchemaElement &element, const QString &where);
    QString mapType(const QString &ns, const QString &name, const QString &where);
    void fillOperations();

    soap::BindingDescription m_description;
    QList<std::shared_ptr<soap::TypeDescription>> m_types;
    QList<SchemaType> m_schemaTypes;
    QHash<QString, QList<SchemaElement>> m_wrappers; // "{ns}name" of global elements with an inline sequence
    QHash<QString, QString> m_elementTypes;          // "{ns}name" of other global elements -> "{ns}name" of their type
    QHash<QString, QString> m_classOf;               // "{ns}name" of a schema type -> class name
    QStringList m_notes;
};

} // namespace kovar::wsdlimport
