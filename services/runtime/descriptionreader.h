#pragma once

#include "bindingdescription.h"

#include <QByteArray>
#include <QHash>
#include <QString>

class QXmlStreamReader;

namespace kovar::soap {

// Reads a unit's description file: the binding as data.
//
//   <binding unit="WS_CEP">
//     <namespace id="cep" uri="urn:ActionWebService"/>            short names for namespaces
//     <interface name="IPQDCep" namespace="urn:U_PQD-IPQDCep" encoding="utf-8"
//                soapAction="urn:U_PQD-IPQDCep#%operationName%" style="rpc|document|none">
//       <operation name="ConsultaCep" result="CepStructArray" returnName="..." resultFlags="optional nillable"
//                  resultNamespace="cep">
//         <parameter name="cep" type="string" flags="nillable" direction="in|var|out"
//                    namespace="..." arrayItemName="..."/>
//       </operation>
//       <operation name="..." described="false"/>                  signature still to be imported
//     </interface>
//     <complexType name="Retorno2" xmlName="Retorno" namespace="..." base="..." complete="false"
//                  open="true">                                  elements it does not know are stepped over
//       <member name="Id" type="int" optional="true" nillable="true" repeated="true" itemName="..." arrayType="..."/>
//     </complexType>
//     <element name="Retorno" type="Retorno2"/>                    element class of a type class
//     <array name="CepStructArray" namespace="cep" itemType="CepStruct" itemName="item"/>
//     <enumeration name="TipoDocumentoRetorno" namespace="..."><value>Nenhum</value>...</enumeration>
//   </binding>
//
// Throws SoapError naming the file, line and column for anything it does not understand.
class DescriptionReader
{
public:
    static BindingDescription read(const QByteArray &xml, const QString &source);
    static BindingDescription readFile(const QString &path);

private:
    explicit DescriptionReader(QXmlStreamReader &xml, const QString &source);
    BindingDescription readBinding();
    InterfaceDescription readInterface();
    OperationDescription readOperation();
    ParameterDescription readParameter();
    std::shared_ptr<const TypeDescription> readComplexType();
    std::shared_ptr<const TypeDescription> readElement(const BindingDescription &binding);
    std::shared_ptr<const TypeDescription> readArray();
    std::shared_ptr<const TypeDescription> readEnumeration();
    MemberDescription readMember();

    QString attribute(const QString &name, bool required = false) const;
    QString namespaceAttribute(const QString &name) const;
    bool flag(const QString &name) const;
    ElementFlags flags(const QString &name) const;
    [[noreturn]] void fail(const QString &message) const;

    QXmlStreamReader &m_xml;
    QString m_source;
    QHash<QString, QString> m_namespaces;
    QList<QPair<QString, QString>> m_namespaceIds;
};

} // namespace kovar::soap
