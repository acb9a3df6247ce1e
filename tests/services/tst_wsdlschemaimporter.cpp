// The WSDL importer completes a description from a small service description.

#include "xmlcanonical.h"

#include <services/runtime/descriptionreader.h>
#include <services/runtime/descriptionwriter.h>
#include <services/runtime/envelopewriter.h>
#include <services/runtime/remotableobject.h>
#include <services/runtime/typecatalog.h>
#include <tools/wsdlimport/wsdlschemaimporter.h>

#include <QtTest>

using namespace kovar::soap;
using kovar::wsdlimport::WsdlSchemaImporter;

namespace {

// A description in which both operations are marked undescribed and both types incomplete, with a
// guessed namespace; the import has to fill these entries in place. The class Pedido2 has the XML
// name Pedido, so the schema type Pedido must land in Pedido2.
const QByteArray kDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<binding unit="Demo">
  <namespace id="demo" uri="urn:guessed"/>
  <interface name="IDemo" namespace="http://tempuri.org/" encoding="utf-8" soapAction="http://tempuri.org/IDemo/%operationName%" style="document">
    <operation name="Buscar" described="false"/>
    <operation name="Listar" described="false"/>
  </interface>
  <complexType name="Pedido2" xmlName="Pedido" namespace="demo" complete="false"/>
  <element name="Pedido" type="Pedido2"/>
  <enumeration name="Situacao" namespace="demo" complete="false"/>
</binding>
)";

// Two schemas. The first, in the service namespace, holds the Buscar and BuscarResponse wrapper
// elements; the second, in the kDemo namespace, holds every data type: a wrapped array, a derived
// type, an enumeration and a serialization guid. No schema here mentions Listar.
const QByteArray kWsdl = R"(<?xml version="1.0" encoding="utf-8"?>
<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" xmlns:xs="http://www.w3.org/2001/XMLSchema"
    xmlns:tns="http://tempuri.org/" targetNamespace="http://tempuri.org/">
  <wsdl:types>
    <xs:schema elementFormDefault="qualified" targetNamespace="http://tempuri.org/"
        xmlns:q1="http://schemas.datacontract.org/2004/07/Demo">
      <xs:element name="Buscar"><xs:complexType><xs:sequence>
        <xs:element minOccurs="0" name="pedido" nillable="true" type="q1:Pedido"/>
        <xs:element minOccurs="0" name="codigo" type="xs:int"/>
      </xs:sequence></xs:complexType></xs:element>
      <xs:element name="BuscarResponse"><xs:complexType><xs:sequence>
        <xs:element minOccurs="0" name="BuscarResult" nillable="true" type="q1:Pedido"/>
      </xs:sequence></xs:complexType></xs:element>
    </xs:schema>
    <xs:schema elementFormDefault="qualified" targetNamespace="http://schemas.datacontract.org/2004/07/Demo"
        xmlns:tns="http://schemas.datacontract.org/2004/07/Demo" xmlns:ser="http://schemas.microsoft.com/2003/10/Serialization/">
      <xs:complexType name="Pedido"><xs:sequence>
        <xs:element name="Numero" type="xs:int"/>
        <xs:element minOccurs="0" name="Observacao" nillable="true" type="xs:string"/>
        <xs:element minOccurs="0" name="Itens" nillable="true" type="tns:ArrayOfItem"/>
        <xs:element minOccurs="0" name="Situacao" type="tns:Situacao"/>
        <xs:element name="Valor" type="xs:decimal"/>
        <xs:element minOccurs="0" maxOccurs="unbounded" name="Tag" type="xs:string"/>
        <xs:element minOccurs="0" name="Cliente" nillable="true" type="tns:PessoaJuridica"/>
        <xs:element minOccurs="0" name="Chave" type="ser:guid"/>
      </xs:sequence></xs:complexType>
      <xs:element name="Pedido" nillable="true" type="tns:Pedido"/>
      <xs:complexType name="ArrayOfItem"><xs:sequence>
        <xs:element minOccurs="0" maxOccurs="unbounded" name="Item" nillable="true" type="tns:Item"/>
      </xs:sequence></xs:complexType>
      <xs:complexType name="Item"><xs:sequence>
        <xs:element minOccurs="0" name="Codigo" nillable="true" type="xs:string"/>
      </xs:sequence></xs:complexType>
      <xs:complexType name="Pessoa"><xs:sequence>
        <xs:element minOccurs="0" name="Nome" nillable="true" type="xs:string"/>
      </xs:sequence></xs:complexType>
      <xs:complexType name="PessoaJuridica"><xs:complexContent><xs:extension base="tns:Pessoa"><xs:sequence>
        <xs:element minOccurs="0" name="Cnpj" nillable="true" type="xs:string"/>
      </xs:sequence></xs:extension></xs:complexContent></xs:complexType>
      <xs:simpleType name="Situacao"><xs:restriction base="xs:string">
        <xs:enumeration value="Aberto"/><xs:enumeration value="Fechado"/>
      </xs:restriction></xs:simpleType>
    </xs:schema>
  </wsdl:types>
</wsdl:definitions>
)";

// The target namespace of the second schema in kWsdl, expected on every type and parameter taken
// from it.
const QString kDemo = QStringLiteral("http://schemas.datacontract.org/2004/07/Demo");

// Each call builds a new importer from the same description and WSDL, so no test sees another
// test's result.
BindingDescription imported()
{
    WsdlSchemaImporter importer(DescriptionReader::read(kDescription, QStringLiteral("demo.xml")));
    importer.addDocument(kWsdl, QStringLiteral("demo.wsdl"));
    // result() is read only after addDocument, because the description is filled while the
    // documents are added.
    return importer.result();
}

} // namespace

class tst_WsdlSchemaImporter : public QObject
{
    Q_OBJECT

private slots:
    void fillsMemberListsOfTheDescription();
    void addsTypesArraysAndEnumerations();
    void describesOperationsFromTheirWrappers();
    void resultIsWrittenReadAndUsed();
    void refusesDocumentTypeDeclarations();
    void marksOpenClassesAndKeepsDoubles_data();
    void marksOpenClassesAndKeepsDoubles();
};

void tst_WsdlSchemaImporter::fillsMemberListsOfTheDescription()
{
    const BindingDescription binding = imported();
    const auto pedido = binding.type(QStringLiteral("Pedido2"));
    // The description said complete="false"; importing the schema of the same XML name turns it
    // complete.
    QVERIFY(pedido->complete);
    QCOMPARE(pedido->xmlNamespace, kDemo); // the schema's namespace replaces the guess
    QStringList names;
    for (const MemberDescription &member : pedido->members)
        names << member.name;
    // Members follow the xs:sequence order of the schema type, not any order from the description.
    QCOMPARE(names, QStringList({"Numero", "Observacao", "Itens", "Situacao", "Valor", "Tag", "Cliente", "Chave"}));
    const QList<MemberDescription> &m = pedido->members;
    // The xs: prefix is dropped: xs:int is stored as "int".
    QCOMPARE(m.at(0).type, QStringLiteral("int"));
    // Numero has no minOccurs, so it is required; Observacao has minOccurs="0", so it is optional.
    QVERIFY(!m.at(0).optional);
    QVERIFY(m.at(1).optional);
    // A wrapped array: the member holds Item objects written inside <Itens> as <Item>.
    QVERIFY(m.at(2).repeated);
    QCOMPARE(m.at(2).type, QStringLiteral("Item"));
    QCOMPARE(m.at(2).itemName, QStringLiteral("Item"));
    // The wrapper type name is kept beside the item type, so the member still knows that
    // ArrayOfItem encloses the items.
    QCOMPARE(m.at(2).arrayType, QStringLiteral("ArrayOfItem"));
    QCOMPARE(m.at(3).type, QStringLiteral("Situacao"));
    QCOMPARE(m.at(4).type, QStringLiteral("decimal"));
    // A repeated element without wrapper.
    QVERIFY(m.at(5).repeated);
    // With no wrapper, the item name is the element's own name, Tag.
    QCOMPARE(m.at(5).itemName, QStringLiteral("Tag"));
    // The member keeps the derived type, not its base Pessoa.
    QCOMPARE(m.at(6).type, QStringLiteral("PessoaJuridica"));
    QCOMPARE(m.at(7).type, QStringLiteral("string")); // serialization guid
}

// Types that the description did not name are added, with their kind and namespace.
void tst_WsdlSchemaImporter::addsTypesArraysAndEnumerations()
{
    const BindingDescription binding = imported();
    // The values come from the xs:enumeration facets, in schema order.
    QCOMPARE(binding.type(QStringLiteral("Situacao"))->values, QStringList({"Aberto", "Fechado"}));
    // A sequence with one unbounded element becomes an Array whose itemType is that element's
    // type.
    QCOMPARE(binding.type(QStringLiteral("ArrayOfItem"))->kind, TypeKind::Array);
    QCOMPARE(binding.type(QStringLiteral("ArrayOfItem"))->itemType, QStringLiteral("Item"));
    // The base comes from complexContent/extension, with its prefix dropped.
    QCOMPARE(binding.type(QStringLiteral("PessoaJuridica"))->base, QStringLiteral("Pessoa"));
    // An added type takes the target namespace of its schema.
    QCOMPARE(binding.type(QStringLiteral("Item"))->xmlNamespace, kDemo);
    // The element class keeps deriving from its type class; no class was added for the element.
    QCOMPARE(binding.type(QStringLiteral("Pedido"))->kind, TypeKind::Element);
    // binding.type gives a null pointer for an absent name, and no Pedido3 may exist.
    QVERIFY(!binding.type(QStringLiteral("Pedido3")));
}

// Each operation is described from its request wrapper (parameters) and from its "Response"
// wrapper (result).
void tst_WsdlSchemaImporter::describesOperationsFromTheirWrappers()
{
    const BindingDescription binding = imported();
    // kDescription has a single interface, so front() is IDemo.
    const OperationDescription *buscar = binding.interfaces.front().operation(QStringLiteral("Buscar"));
    QVERIFY(buscar->described);
    // The Buscar wrapper has two child elements, so there are two parameters in their order.
    QCOMPARE(buscar->parameters.size(), 2);
    // The schema type q1:Pedido is mapped back to the existing class Pedido2, the one whose XML
    // name is Pedido.
    QCOMPARE(buscar->parameters.at(0).type, QStringLiteral("Pedido2"));
    QCOMPARE(buscar->parameters.at(0).flags, ElementFlags(Nillable));
    QCOMPARE(buscar->parameters.at(0).xmlNamespace, kDemo);
    QCOMPARE(buscar->parameters.at(1).type, QStringLiteral("int"));
    // The result comes from the only child of BuscarResponse: its type is mapped as for parameters
    // and its element name becomes returnName.
    QCOMPARE(buscar->resultType, QStringLiteral("Pedido2"));
    QCOMPARE(buscar->returnName, QStringLiteral("BuscarResult"));
    QCOMPARE(buscar->resultFlags, ElementFlags(Optional | Nillable));
    // An operation the schemas do not describe stays as it was.
    QVERIFY(!binding.interfaces.front().operation(QStringLiteral("Listar"))->described);
}

// The imported description must survive DescriptionWriter and DescriptionReader and still drive a
// TypeCatalog and an EnvelopeWriter.
void tst_WsdlSchemaImporter::resultIsWrittenReadAndUsed()
{
    const BindingDescription written = DescriptionReader::read(DescriptionWriter::write(imported()), QStringLiteral("again.xml"));
    const auto catalog = TypeCatalog::create(written.unit, written.types);
    // PessoaJuridica declares only Cnpj; the catalog counts 2, so it also lists Nome, inherited
    // from Pessoa.
    QCOMPARE(catalog->members(QStringLiteral("PessoaJuridica")).size(), 2);
    QCOMPARE(written.type(QStringLiteral("Pedido2"))->xmlNamespace, kDemo);

    auto pedido = catalog->newObject(QStringLiteral("Pedido2"));
    pedido->setInteger(QStringLiteral("Numero"), 7);
    // Valor is a decimal member, so it is set from text, not from a floating value.
    pedido->setDecimal(QStringLiteral("Valor"), QStringLiteral("10.00"));
    SoapArray itens;
    auto item = catalog->newObject(QStringLiteral("Item"));
    item->setString(QStringLiteral("Codigo"), QStringLiteral("A"));
    itens.push_back(SoapValue::object(std::move(item)));
    pedido->setArray(QStringLiteral("Itens"), std::move(itens));
    SoapArray arguments;
    arguments.push_back(SoapValue::object(std::move(pedido)));
    // The arguments go in parameter order: pedido first, then codigo.
    arguments.push_back(SoapValue::integer(1));
    const InterfaceDescription &interface = written.interfaces.front();
    const QByteArray envelope = EnvelopeWriter(interface, *interface.operation(QStringLiteral("Buscar")), *catalog).write(arguments);
    QStringList lines;
    // Indentation is trimmed so depth does not matter. contains() matches whole lines, so each
    // element checked below must be written without attributes.
    for (const QString &line : kovar::test::canonicalXml(envelope))
        lines << line.trimmed();
    // On failure, every canonical line is printed to show what was written.
    QVERIFY2(lines.contains(QStringLiteral("<{%1}Codigo").arg(kDemo)), qPrintable(lines.join(QLatin1Char('\n'))));
    // The array items and their fields are written in the namespace of their schema, kDemo.
    QVERIFY(lines.contains(QStringLiteral("<{%1}Item").arg(kDemo)));
    // The parameter element itself is in the service namespace, as the qualified first schema
    // requires.
    QVERIFY(lines.contains(QStringLiteral("<{http://tempuri.org/}pedido")));
}

// A document carrying a DOCTYPE with an entity declaration must make addDocument throw
// std::runtime_error, not return a result.
void tst_WsdlSchemaImporter::refusesDocumentTypeDeclarations()
{
    WsdlSchemaImporter importer(DescriptionReader::read(kDescription, QStringLiteral("demo.xml")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             importer.addDocument("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>",
                                                  QStringLiteral("evil.wsdl")));
}

namespace {

// The first schema is in a data-contract namespace; the second, urn:asmx, holds a plain class, one
// ending in xs:any and one extending the plain class.
const QByteArray kOpenSchemas = R"(<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <wsdl:types>
    <xs:schema targetNamespace="http://schemas.datacontract.org/2004/07/Medidas">
      <xs:complexType name="Contrato"><xs:sequence>
        <xs:element name="Valor" type="xs:double"/><xs:element minOccurs="0" name="Fator" type="xs:float"/>
      </xs:sequence></xs:complexType>
    </xs:schema>
    <xs:schema targetNamespace="urn:asmx" xmlns:tns="urn:asmx">
      <xs:complexType name="Fechado"><xs:sequence><xs:element name="Valor" type="xs:double"/></xs:sequence></xs:complexType>
      <xs:complexType name="Extensivel"><xs:sequence>
        <xs:element name="Valor" type="xs:double"/><xs:any minOccurs="0" maxOccurs="unbounded" processContents="lax"/>
      </xs:sequence></xs:complexType>
      <xs:complexType name="Derivado"><xs:complexContent><xs:extension base="tns:Fechado"><xs:sequence>
        <xs:element name="Mais" type="xs:string"/>
      </xs:sequence></xs:extension></xs:complexContent></xs:complexType>
    </xs:schema>
  </wsdl:types>
</wsdl:definitions>)";

} // namespace

void tst_WsdlSchemaImporter::marksOpenClassesAndKeepsDoubles_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("open");
    // Contrato has no xs:any. What sets it apart from Fechado is the data-contract target
    // namespace of its schema.
    QTest::newRow("a WCF data contract: open") << "Contrato" << true;
    // The xs:any with maxOccurs="unbounded" closes Extensivel's sequence.
    QTest::newRow("a sequence ending in a wildcard: open") << "Extensivel" << true;
    QTest::newRow("a plain sequence: closed") << "Fechado" << false;
    // Derivado adds a plain sequence to the closed Fechado, so nothing makes it open.
    QTest::newRow("an extension of a closed class: closed") << "Derivado" << false;
}

void tst_WsdlSchemaImporter::marksOpenClassesAndKeepsDoubles()
{
    QFETCH(QString, className);
    QFETCH(bool, open);
    // An empty binding, so every class here comes from the WSDL alone.
    WsdlSchemaImporter importer(DescriptionReader::read("<binding unit=\"Medidas\"/>", QStringLiteral("empty")));
    importer.addDocument(kOpenSchemas, QStringLiteral("medidas.wsdl"));
    // Through the description file, as a site keeps it.
    const BindingDescription description =
        DescriptionReader::read(DescriptionWriter::write(importer.result()), QStringLiteral("written"));
    // The open flag is read only after the write and read round trip, so it has to be kept by the
    // description format.
    const auto type = description.type(className);
    QVERIFY(type);
    QCOMPARE(type->open, open);
    // Derivado's first member is Mais, a string, and not the inherited Valor: description members
    // hold only the class's own members.
    QCOMPARE(type->members.front().type, className == QLatin1String("Derivado") ? xsd::String : xsd::Double);
    // xs:float stays float and is not widened to double.
    if (className == QLatin1String("Contrato"))
        QCOMPARE(type->members.at(1).type, xsd::Float);
}

QTEST_GUILESS_MAIN(tst_WsdlSchemaImporter)
#include "tst_wsdlschemaimporter.moc"
