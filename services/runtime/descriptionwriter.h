#pragma once

#include "bindingdescription.h"

#include <QByteArray>

class QXmlStreamWriter;

namespace kovar::soap {

// Writes a binding description in the form DescriptionReader reads, namespaces shortened to
// the ids the description declares. Used by the WSDL importer to update a unit's file.
class DescriptionWriter
{
public:
    static QByteArray write(const BindingDescription &binding);

private:
    explicit DescriptionWriter(QXmlStreamWriter &xml, const BindingDescription &binding);
    void writeInterface(const InterfaceDescription &interface);
    void writeOperation(const OperationDescription &operation);
    void writeType(const TypeDescription &type);
    void writeNamespace(const QString &attribute, const QString &uri);
    static QString flags(ElementFlags flags);

    QXmlStreamWriter &m_xml;
    const BindingDescription &m_binding;
};

} // namespace kovar::soap
