// Responses read against the operations' descriptions: results, faults, and what a malformed or
// hostile answer gets.

#include "watchdog.h"

#include <services/runtime/descriptionreader.h>
#include <services/runtime/envelopereader.h>
#include <services/runtime/envelopewriter.h>
#include <services/runtime/invokableregistry.h>
#include <services/runtime/remotableobject.h>
#include <services/runtime/remotabletyperegistry.h>
#include <services/runtime/soaperror.h>
#include <services/runtime/soapfault.h>
#include <services/runtime/typecatalog.h>
#include <services/servicebindings.h>

#include <QtTest>

#include <cmath>
#include <limits>

using namespace kovar::soap;

namespace {

// Wraps body in a SOAP 1.1 envelope. The s prefix (envelope) and the i prefix (XMLSchema-instance)
// are declared on the root, so bodies can use i:nil and i:type and fault codes can use s:. The XML
// declaration in front is 38 bytes long, which the entity-declaration row relies on.
QByteArray envelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>"
           + body + "</s:Body></s:Envelope>";
}

// The namespace of the WSIntegracaoRavex response elements, used for Autenticar and
// sgrEditarProgramacao.
const QByteArray kRavex = "http://sivirafull.ravex.com.br/sivirafull/Service.asmx";

// The Autenticar answer, with inner as the members of AutenticarResult. Most refusal rows vary
// only this part.
QByteArray autenticarResponse(const QByteArray &inner)
{
    return envelope("<AutenticarResponse xmlns=\"" + kRavex + "\"><AutenticarResult>" + inner
                    + "</AutenticarResult></AutenticarResponse>");
}

// nested("d", 2) gives "<d><d>x</d></d>". Each level adds 2 × name length + 5 bytes, so
// nested("d", 58000) is 7 × 58000 + 1 = 406,001 bytes.
QByteArray nested(const QByteArray &name, int depth, const QByteArray &inner = "x")
{
    QByteArray open = "<" + name + ">";
    QByteArray close = "</" + name + ">";
    return open.repeated(depth) + inner + close.repeated(depth);
}

// A unit of the reader's own: a double, a float and a date-time, in a class that steps over
// elements it does not know (as the importer marks WCF data contracts) and in one that does not.
const QByteArray kFixture = R"(<binding unit="Medidas">
  <interface name="IMedidas" namespace="urn:medidas" encoding="utf-8" soapAction="urn:medidas/%operationName%" style="document">
    <operation name="LerAberta" result="Aberta" returnName="LerAbertaResult"/>
    <operation name="LerFechada" result="Fechada" returnName="LerFechadaResult"/>
    <operation name="Gravar">
      <parameter name="medida" type="Aberta"/>
    </operation>
  </interface>
  <complexType name="Aberta" namespace="urn:medidas" open="true">
    <member name="Valor" type="double"/>
    <member name="Fator" type="float" optional="true"/>
    <member name="Quando" type="dateTime" optional="true"/>
  </complexType>
  <complexType name="Fechada" namespace="urn:medidas">
    <member name="Valor" type="double"/>
    <member name="Quando" type="dateTime" optional="true"/>
  </complexType>
</binding>)";

} // namespace

// Reads answers through the operations' descriptions. Most cases use the registered service
// bindings; the fixture cases use kFixture's own unit, whose open and closed classes the bindings
// cannot pair up.
class tst_EnvelopeReader : public QObject
{
    Q_OBJECT

private slots:
    // registerAll must run before any case, so that the registries can answer the unit and
    // interface lookups made in read. The bindings are released once, after the last case.
    void initTestCase() { kovar::services::ServiceBindings::registerAll(); }
    void cleanupTestCase() { kovar::services::ServiceBindings::releaseAll(); }
    void readsDocumentLiteralResult();
    void readsNestedPagedResult();
    void memberAddedByAWcfProviderIsSteppedOver();
    void readsRpcArrayResult();
    void readsUnqualifiedResult();
    void faultBecomesSoapFault();
    void faultCodeIsANamespaceAndALocalName_data();
    void faultCodeIsANamespaceAndALocalName();
    void refusesMalformedOrHostileAnswers_data();
    void refusesMalformedOrHostileAnswers();
    void readingStopsAtTheDeadline();
    void doublesAsXmlSchemaWritesThem_data();
    void doublesAsXmlSchemaWritesThem();
    void doublesAreWrittenBackAsRead_data();
    void doublesAreWrittenBackAsRead();
    void dateTimesKeepTheirFractionExactly_data();
    void dateTimesKeepTheirFractionExactly();
    void unknownMembersAreSteppedOverOnlyInOpenClasses_data();
    void unknownMembersAreSteppedOverOnlyInOpenClasses();
    void answerOfAnIncompleteClassIsRefusedByName();

private:
    // Looks up the registered description and type catalog by unit and interface. The operation
    // must exist, because its pointer is dereferenced.
    SoapResponse read(const QString &unit, const QString &interface, const QString &operation, const QByteArray &body,
                      qint64 maxBytes = EnvelopeReader::DefaultMaxBytes);
    SoapResponse readFixture(const QString &operation, const QByteArray &result);
    QByteArray writeFixture(SoapValue medida);
    // m_fixture is declared before m_fixtureCatalog, so it is initialized first; the catalog's
    // initializer reads it.
    BindingDescription m_fixture = DescriptionReader::read(kFixture, QStringLiteral("fixture"));
    std::shared_ptr<const TypeCatalog> m_fixtureCatalog = TypeCatalog::create(m_fixture.unit, m_fixture.types);
};

// Wraps result as the document/literal answer of operation in urn:medidas. For example,
// "LerAberta" gives <LerAbertaResponse
// xmlns="urn:medidas"><LerAbertaResult>…</LerAbertaResult></LerAbertaResponse>. The fixture has a
// single interface, which front() picks.
SoapResponse tst_EnvelopeReader::readFixture(const QString &operation, const QByteArray &result)
{
    const InterfaceDescription &interface = m_fixture.interfaces.front();
    const QByteArray body = envelope("<" + operation.toLatin1() + "Response xmlns=\"urn:medidas\"><" + operation.toLatin1()
                                     + "Result>" + result + "</" + operation.toLatin1() + "Result></" + operation.toLatin1()
                                     + "Response>");
    return EnvelopeReader(interface, *interface.operation(operation), *m_fixtureCatalog).read(body);
}

// Writes the Gravar request with medida as its only argument. Tests then search the text for
// elements with the ns prefix the writer uses.
QByteArray tst_EnvelopeReader::writeFixture(SoapValue medida)
{
    const InterfaceDescription &interface = m_fixture.interfaces.front();
    SoapArray arguments;
    arguments.push_back(std::move(medida));
    return EnvelopeWriter(interface, *interface.operation(QStringLiteral("Gravar")), *m_fixtureCatalog).write(arguments);
}

SoapResponse tst_EnvelopeReader::read(const QString &unit, const QString &interface, const QString &operation,
                                      const QByteArray &body, qint64 maxBytes)
{
    const InterfaceDescription &description = InvokableRegistry::instance().interface(unit, interface);
    const auto catalog = RemotableTypeRegistry::instance().catalog(unit);
    return EnvelopeReader(description, *description.operation(operation), *catalog).read(body, maxBytes);
}

void tst_EnvelopeReader::readsDocumentLiteralResult()
{
    // The answer gives Id and Mensagem and leaves out Retorno2's Identificador. Identificador is
    // therefore read as not specified, unlike Mensagem.
    const SoapResponse response = read(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"),
                                       QStringLiteral("Autenticar"),
                                       autenticarResponse("<Id>7</Id><Mensagem>ok</Mensagem>"));
    const RemotableObject *retorno = response.result.toObject();
    QCOMPARE(retorno->typeName(), QStringLiteral("Retorno2"));
    QCOMPARE(retorno->value(QStringLiteral("Id")).toInteger(), 7);
    QCOMPARE(retorno->value(QStringLiteral("Mensagem")).toText(), QStringLiteral("ok"));
    QVERIFY(retorno->isSpecified(QStringLiteral("Mensagem")));
    QVERIFY(!retorno->isSpecified(QStringLiteral("Identificador")));
}

void tst_EnvelopeReader::readsNestedPagedResult()
{
    const QByteArray body = envelope(
        "<BuscarCTesFaturadosPendenteDeIntegracaoResponse xmlns=\"http://tempuri.org/\">"
        "<BuscarCTesFaturadosPendenteDeIntegracaoResult xmlns:a=\"http://schemas.datacontract.org/2004/07/SGT.WebService\">"
        "<a:CodigoMensagem>200</a:CodigoMensagem><a:DataRetorno>15/12/2026 10:30:00</a:DataRetorno>"
        "<a:Mensagem i:nil=\"true\"/>"
        "<a:Objeto><a:Itens xmlns:b=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">"
        "<b:int>11</b:int><b:int>12</b:int>"
        "</a:Itens><a:NumeroTotalDeRegistro>2</a:NumeroTotalDeRegistro></a:Objeto>"
        "<a:Status>true</a:Status></BuscarCTesFaturadosPendenteDeIntegracaoResult></BuscarCTesFaturadosPendenteDeIntegracaoResponse>");
    const SoapResponse response = read(QStringLiteral("WSCTe"), QStringLiteral("ICTe"),
                                       QStringLiteral("BuscarCTesFaturadosPendenteDeIntegracao"), body);
    const RemotableObject *retorno = response.result.toObject();
    QCOMPARE(retorno->value(QStringLiteral("CodigoMensagem")).toInteger(), 200);
    QVERIFY(retorno->value(QStringLiteral("Mensagem")).isNull()); // nil
    // A nil element is read as a null value that still counts as specified, which keeps nil apart
    // from an absent element.
    QVERIFY(retorno->isSpecified(QStringLiteral("Mensagem")));
    QVERIFY(retorno->value(QStringLiteral("Status")).toBoolean());
    const RemotableObject *pagina = retorno->value(QStringLiteral("Objeto")).toObject();
    QCOMPARE(pagina->value(QStringLiteral("NumeroTotalDeRegistro")).toInteger(), 2);
    // The ints in the Arrays namespace are read as an array in document order, so at(1) is 12.
    const SoapArray &itens = pagina->value(QStringLiteral("Itens")).toArray();
    QCOMPARE(itens.size(), size_t(2));
    QCOMPARE(itens.at(1).toInteger(), 12);

    // The same page of load protocols holds Protocolos4, whose member list still awaits the
    // provider's WSDL: its items are refused by name instead of read as a guess.
    const QByteArray protocols = envelope(
        "<BuscarCargasPendentesIntegracaoResponse xmlns=\"http://tempuri.org/\">"
        "<BuscarCargasPendentesIntegracaoResult xmlns:a=\"http://schemas.datacontract.org/2004/07/SGT.WebService\">"
        "<a:Objeto><a:Itens xmlns:b=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\">"
        "<b:Protocolos><b:protocoloIntegracaoCarga>11</b:protocoloIntegracaoCarga></b:Protocolos>"
        "</a:Itens></a:Objeto></BuscarCargasPendentesIntegracaoResult></BuscarCargasPendentesIntegracaoResponse>");
    // The items belong to a class whose members are not described. The reader must throw a
    // SoapError naming it; the trailing space in the match makes sure it is exactly Protocolos4.
    try {
        read(QStringLiteral("WSCargas"), QStringLiteral("ICargas"), QStringLiteral("BuscarCargasPendentesIntegracao"), protocols);
        QFAIL("an incomplete class was read");
    } catch (const SoapError &error) {
        QVERIFY2(error.message().contains(QLatin1String("class Protocolos4 ")), qPrintable(error.message()));
    }
}

void tst_EnvelopeReader::memberAddedByAWcfProviderIsSteppedOver()
{
    // The transport-management service is WCF: a member it adds to a class is a compatible change
    // for its clients, and for this one. (The telematics service's classes are not data contracts:
    // the same addition is refused there, see refusesMalformedOrHostileAnswers.)
    const QByteArray body = envelope(
        "<ConfirmarPagamentoCTeResponse xmlns=\"http://tempuri.org/\">"
        "<ConfirmarPagamentoCTeResult xmlns:a=\"http://schemas.datacontract.org/2004/07/SGT.WebService\">"
        "<a:CodigoMensagem>200</a:CodigoMensagem><a:CorrelacaoId>7f3a</a:CorrelacaoId><a:DataRetorno>15/12/2026</a:DataRetorno>"
        "<a:Mensagem>ok</a:Mensagem><a:Objeto>true</a:Objeto><a:Status>true</a:Status>"
        "<a:Avisos><a:Aviso><a:Texto>novo</a:Texto></a:Aviso></a:Avisos>"
        "</ConfirmarPagamentoCTeResult></ConfirmarPagamentoCTeResponse>");
    // CorrelacaoId, between known members, and Avisos, at the end, are not in the class. Both are
    // stepped over, and the known members around them are still read.
    const SoapResponse response = read(QStringLiteral("WSCTe"), QStringLiteral("ICTe"), QStringLiteral("ConfirmarPagamentoCTe"), body);
    const RemotableObject *retorno = response.result.toObject();
    QCOMPARE(retorno->value(QStringLiteral("CodigoMensagem")).toInteger(), 200);
    QCOMPARE(retorno->value(QStringLiteral("DataRetorno")).toText(), QStringLiteral("15/12/2026"));
    QVERIFY(retorno->value(QStringLiteral("Objeto")).toBoolean());
    QVERIFY(retorno->value(QStringLiteral("Status")).toBoolean());
}

void tst_EnvelopeReader::readsRpcArrayResult()
{
    // In rpc/encoded form, each element carries an i:type, and the array declares its arrayType
    // with a length of 1. The result is the array itself, not an object that holds it.
    const QByteArray body = envelope(
        "<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_PQD-IPQDCep\" xmlns:NS2=\"urn:ActionWebService\" "
        "xmlns:E=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:x=\"http://www.w3.org/2001/XMLSchema\">"
        "<return i:type=\"E:Array\" E:arrayType=\"NS2:CepStruct[1]\"><item i:type=\"NS2:CepStruct\">"
        "<cod_munic i:type=\"x:string\">3550308</cod_munic><cep i:type=\"x:string\">01310100</cep>"
        "<endereco i:type=\"x:string\">Avenida Paulista</endereco><uf i:type=\"x:string\">SP</uf>"
        "<nome_munic i:type=\"x:string\">São Paulo</nome_munic><bairro i:type=\"x:string\">Bela Vista</bairro>"
        "</item></return></NS1:ConsultaCepResponse>");
    const SoapResponse response = read(QStringLiteral("WS_CEP"), QStringLiteral("IPQDCep"), QStringLiteral("ConsultaCep"), body);
    const SoapArray &ceps = response.result.toArray();
    QCOMPARE(ceps.size(), size_t(1));
    QCOMPARE(ceps.front().toObject()->value(QStringLiteral("nome_munic")).toText(), QStringLiteral("São Paulo"));
}

void tst_EnvelopeReader::readsUnqualifiedResult()
{
    // The wrapper is qualified, while return and its children are unqualified. The repeated fields
    // element becomes a two-item array of key/value objects.
    const QByteArray body = envelope(
        "<ns2:executeResponse xmlns:ns2=\"http://webservice.pamcard.jee.pamcary.com.br\"><return>"
        "<fields><key>mensagem.codigo</key><value>0</value></fields>"
        "<fields><key>mensagem.descricao</key><value>Sucesso</value></fields></return></ns2:executeResponse>");
    const SoapResponse response = read(QStringLiteral("WS_PamCard"), QStringLiteral("WSTransacional"), QStringLiteral("execute"), body);
    const SoapArray &fields = response.result.toArray();
    QCOMPARE(fields.size(), size_t(2));
    QCOMPARE(fields.at(1).toObject()->value(QStringLiteral("value")).toText(), QStringLiteral("Sucesso"));
}

void tst_EnvelopeReader::faultBecomesSoapFault()
{
    // s:Client resolves through the s prefix declared on the Envelope. The detail is the text
    // content of the detail element, so <x>1</x> gives "1".
    const QByteArray body = envelope("<s:Fault><faultcode>s:Client</faultcode>"
                                     "<faultstring>Token inválido</faultstring><detail><x>1</x></detail></s:Fault>");
    try {
        read(QStringLiteral("ApisulLog"), QStringLiteral("ISMP"), QStringLiteral("BuscaListaSMP"), body);
        QFAIL("no fault raised");
    } catch (const SoapFault &fault) {
        QCOMPARE(fault.faultCodeNamespace(), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
        QCOMPARE(fault.faultCodeName(), QStringLiteral("Client"));
        QCOMPARE(fault.faultString(), QStringLiteral("Token inválido"));
        QCOMPARE(fault.detail(), QStringLiteral("1"));
        // The message names the call as Interface.Operation and carries the faultstring.
        QVERIFY2(fault.message().contains(QStringLiteral("ISMP.BuscaListaSMP")), qPrintable(fault.message()));
        QVERIFY(fault.message().contains(QStringLiteral("Token inválido")));
    }
}

// Each row gives a fault body and the namespace and local name expected for its faultcode. The
// prefix is resolved wherever it is declared: on the Envelope, on the Fault or on the faultcode
// itself.
void tst_EnvelopeReader::faultCodeIsANamespaceAndALocalName_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("codeNamespace");
    QTest::addColumn<QString>("codeName");
    const QString soap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    QTest::newRow("WCF's prefix, declared on the Envelope")
        << envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>x</faultstring></s:Fault>") << soap << "Client";
    QTest::newRow("gSOAP's prefix, declared on the Fault")
        << envelope("<SOAP-ENV:Fault xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><faultcode>SOAP-ENV:Client"
                    "</faultcode><faultstring>x</faultstring></SOAP-ENV:Fault>")
        << soap << "Client";
    QTest::newRow("a code of the service's own, declared on the code")
        << envelope("<s:Fault><faultcode xmlns:a=\"urn:servico\">a:TokenExpirado</faultcode><faultstring>x</faultstring></s:Fault>")
        << "urn:servico" << "TokenExpirado";
    // The prefix q is declared nowhere, so the namespace is empty but the local name is still
    // split off. This row also has no faultstring.
    QTest::newRow("a prefix declared nowhere") << envelope("<s:Fault><faultcode>q:Server</faultcode></s:Fault>") << QString() << "Server";
}

void tst_EnvelopeReader::faultCodeIsANamespaceAndALocalName()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, codeNamespace);
    QFETCH(QString, codeName);
    try {
        read(QStringLiteral("ApisulLog"), QStringLiteral("ISMP"), QStringLiteral("BuscaListaSMP"), body);
        QFAIL("no fault raised");
    } catch (const SoapFault &fault) {
        QCOMPARE(fault.faultCodeNamespace(), codeNamespace);
        QCOMPARE(fault.faultCodeName(), codeName);
    }
}

// Each row gives an Autenticar answer and a fragment that the refusal message must contain.
void tst_EnvelopeReader::refusesMalformedOrHostileAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown element") << autenticarResponse("<Id>1</Id><Extra>x</Extra>") << QStringLiteral("unexpected element <Extra>");
    QTest::newRow("wrong type") << autenticarResponse("<Id>um</Id>") << QStringLiteral("is not a valid int");
    // One more than INT_MAX: the reader checks the range, not just the digits.
    QTest::newRow("int32 overflow") << autenticarResponse("<Id>2147483648</Id>") << QStringLiteral("is not a valid int");
    QTest::newRow("missing required element") << autenticarResponse("<Mensagem>x</Mensagem>")
                                              << QStringLiteral("required element <Id>");
    QTest::newRow("element twice") << autenticarResponse("<Id>1</Id><Id>2</Id>") << QStringLiteral("appears twice");
    QTest::newRow("wrong namespace") << envelope("<AutenticarResponse xmlns=\"urn:other\"><AutenticarResult><Id>1</Id>"
                                                 "</AutenticarResult></AutenticarResponse>")
                                     << QStringLiteral("expected <AutenticarResponse>");
    // mid(38) drops the 38-byte XML declaration that envelope adds, so the DOCTYPE sits between a
    // single declaration and the root. The declaration itself is refused, before any entity is
    // used.
    QTest::newRow("entity declaration")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE s:Envelope [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>")
               + envelope("<AutenticarResponse xmlns=\"" + kRavex + "\"><AutenticarResult><Id>1</Id><Mensagem>&x;</Mensagem>"
                          "</AutenticarResult></AutenticarResponse>").mid(38)
        << QStringLiteral("entity declarations are not accepted");
    // Entity definitions that build on each other. They are refused for the same reason as the row
    // above: the declarations are enough, and nothing is expanded.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><l>&b;</l>";
    QTest::newRow("entity expansion") << laughs << QStringLiteral("entity declarations are not accepted");
    QTest::newRow("not XML") << QByteArray("<html><body>502 Bad Gateway</body></html>") << QStringLiteral("expected <Envelope>");
    // left(120) cuts the envelope part-way through, and any refusal counts.
    QTest::newRow("truncated") << autenticarResponse("<Id>1</Id>").left(120) << QStringLiteral("refused");
    QTest::newRow("text where elements belong") << autenticarResponse("junk<Id>1</Id>") << QStringLiteral("unexpected text");
    // 200 <Id> elements that are never closed.
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep += "<Id>";
    QTest::newRow("deep nesting") << autenticarResponse(deep) << QStringLiteral("refused");
    // An element after the end of the Envelope.
    QTest::newRow("trailing element") << autenticarResponse("<Id>1</Id>") + "<more/>" << QStringLiteral("refused");
    // A 50 MB Mensagem, read with the default maxBytes. The size check on the message below also
    // shows that the body is never echoed.
    QByteArray large = autenticarResponse("<Id>1</Id><Mensagem>" + QByteArray(50 * 1024 * 1024, 'x') + "</Mensagem>");
    QTest::newRow("50 MB body") << large << QStringLiteral("more than the");
    // About 410 KB: a recursive reading of it would overflow the stack and end the host.
    QTest::newRow("deep fault detail")
        << envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>x</faultstring><detail>" + nested("d", 58000)
                    + "</detail></s:Fault>")
        << QStringLiteral("nested more than 64 deep");
    // A faultcode must be text, so nested elements inside it are refused as non-character data,
    // before depth comes into play.
    QTest::newRow("deep fault code") << envelope("<s:Fault><faultcode>" + nested("c", 58000) + "</faultcode></s:Fault>")
                                     << QStringLiteral("Expected character data");
    // The same deep nesting placed in the Header instead of the Body, so the header is checked as
    // well.
    QByteArray deepHeader = autenticarResponse("<Id>1</Id>");
    deepHeader.replace("<s:Body>", "<s:Header>" + nested("h", 58000) + "</s:Header><s:Body>");
    QTest::newRow("deep header") << deepHeader << QStringLiteral("nested more than 64 deep");
    // 160,000 attributes of the form a0="" on one element, against the limit of 256 named in the
    // expected reason.
    QByteArray attributes;
    for (int i = 0; i < 160000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("160,000 attributes") << autenticarResponse("<Id" + attributes + ">1</Id>")
                                        << QStringLiteral("more than 256 attributes");
    // The same answer in the SOAP 1.2 envelope namespace is refused by name, not as an unexpected
    // element.
    QByteArray soap12 = autenticarResponse("<Id>1</Id>");
    soap12.replace("http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/2003/05/soap-envelope");
    QTest::newRow("SOAP 1.2 envelope") << soap12 << QStringLiteral("SOAP 1.2 envelope");
    // The result refers by href to a multiRef sibling, and the reader refuses it.
    QTest::newRow("multiRef and href")
        << envelope("<AutenticarResponse xmlns=\"" + kRavex + "\"><AutenticarResult href=\"#id1\"/></AutenticarResponse>"
                    "<multiRef id=\"id1\"><Id>1</Id></multiRef>")
        << QStringLiteral("multi-reference values");
    // Retorno2 orders Id before Mensagem, so the reverse order is refused.
    QTest::newRow("members out of order") << autenticarResponse("<Mensagem>x</Mensagem><Id>1</Id>")
                                          << QStringLiteral("<Id> comes after <Mensagem>, out of the order of Retorno2");
}

void tst_EnvelopeReader::refusesMalformedOrHostileAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    kovar::test::Watchdog watchdog(QStringLiteral("reading a hostile answer"));
    try {
        read(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"), QStringLiteral("Autenticar"), body);
        QFAIL("the answer was accepted");
    } catch (const SoapFault &) {
        QFAIL("a fault was raised instead of a refusal");
    } catch (const SoapError &error) {
        // Every refusal opens by naming the interface and operation of the call.
        QVERIFY2(error.message().startsWith(QLatin1String("The response of SiviraFullWebServiceSoap.Autenticar")),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        QVERIFY(error.message().size() < 1000); // the message never carries the body
    }
}

void tst_EnvelopeReader::readingStopsAtTheDeadline()
{
    // An expired deadline stands for a reading that outlasted the endpoint's time-out: no clock
    // decides the outcome.
    const InterfaceDescription &interface = InvokableRegistry::instance().interface(QStringLiteral("WSIntegracaoRavex"),
                                                                                   QStringLiteral("SiviraFullWebServiceSoap"));
    const auto catalog = RemotableTypeRegistry::instance().catalog(QStringLiteral("WSIntegracaoRavex"));
    EnvelopeReader reader(interface, *interface.operation(QStringLiteral("Autenticar")), *catalog);
    try {
        reader.read(autenticarResponse("<Id>1</Id>"), EnvelopeReader::DefaultMaxBytes, QDeadlineTimer(0));
        QFAIL("the answer was read after its deadline");
    } catch (const SoapError &error) {
        QVERIFY2(error.message().contains(QLatin1String("took longer than the endpoint's time-out allows")), qPrintable(error.message()));
    }
    // The same reader reads the same answer once no deadline is given, so the expired deadline
    // affects only the call it was passed to.
    QCOMPARE(reader.read(autenticarResponse("<Id>1</Id>")).result.toObject()->value(QStringLiteral("Id")).toInteger(), 1);
}

// Each row gives a text, whether XML Schema accepts it, and the value expected; refused rows carry
// an unused 0.
void tst_EnvelopeReader::doublesAsXmlSchemaWritesThem_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow(".NET's small exponent: read") << QByteArray("1E-05") << true << 1e-05;
    QTest::newRow("Java's exponent with a fraction: read") << QByteArray("1.0E7") << true << 1e7;
    QTest::newRow("lower-case exponent with sign: read") << QByteArray("-2.5e+3") << true << -2500.0;
    QTest::newRow("plain decimal: read") << QByteArray("79.5") << true << 79.5;
    QTest::newRow("a tenth: the double nearest, the float nearest") << QByteArray("0.1") << true << 0.1;
    QTest::newRow("leading point: read") << QByteArray(".5") << true << 0.5;
    QTest::newRow("INF: read") << QByteArray("INF") << true << infinity;
    QTest::newRow("-INF: read") << QByteArray("-INF") << true << -infinity;
    QTest::newRow("NaN: read") << QByteArray("NaN") << true << std::numeric_limits<double>::quiet_NaN();
    // Beyond the double range, 1E400 reads as infinity and is not refused.
    QTest::newRow("beyond the range: infinity") << QByteArray("1E400") << true << infinity;
    // The rows from here are outside XML Schema's lexical forms: a comma separator, lower-case
    // inf, "Infinity", an exponent without digits, and hexadecimal.
    QTest::newRow("comma as separator: refused") << QByteArray("1,5") << false << 0.0;
    QTest::newRow("lower-case inf: refused") << QByteArray("inf") << false << 0.0;
    QTest::newRow("Infinity: refused") << QByteArray("Infinity") << false << 0.0;
    QTest::newRow("exponent without digits: refused") << QByteArray("1E") << false << 0.0;
    QTest::newRow("hexadecimal: refused") << QByteArray("0x10") << false << 0.0;
}

void tst_EnvelopeReader::doublesAsXmlSchemaWritesThem()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    // Each text is read once as Valor (a double) and once as Fator (a float). In the Fator read
    // the required Valor is filled with 0.
    for (const QByteArray &member : {QByteArray("Valor"), QByteArray("Fator")}) {
        const QByteArray result = member == "Valor" ? "<Valor>" + text + "</Valor>" : "<Valor>0</Valor><Fator>" + text + "</Fator>";
        try {
            const SoapResponse response = readFixture(QStringLiteral("LerAberta"), result);
            QVERIFY2(accepted, "a value outside XML Schema's forms was read");
            const double read = response.result.toObject()->value(QString::fromLatin1(member)).toDouble();
            // For "0.1", Fator is expected to be 0.1f widened (0.100000001490116…), not 0.1.
            const double expected = member == "Fator" ? double(float(value)) : value; // a float is the float nearest the text
            // NaN is checked with isnan, because NaN never equals itself.
            if (std::isnan(value))
                QVERIFY(std::isnan(read));
            else
                QCOMPARE(read, expected);
        } catch (const SoapError &error) {
            QVERIFY2(!accepted, qPrintable(error.message()));
            QVERIFY2(error.message().contains(QLatin1String("is not a valid")), qPrintable(error.message()));
        }
    }
}

void tst_EnvelopeReader::doublesAreWrittenBackAsRead_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("fator");
    QTest::addColumn<QString>("written");
    // double(0.1f) is written as "0.1" because Fator is a float: that is the shortest text that
    // reads back to the same float. 1e-05 keeps its exponent form.
    QTest::newRow("small and a float's tenth") << 1e-05 << double(0.1f) << "<ns:Valor>1e-05</ns:Valor><ns:Fator>0.1</ns:Fator>";
    // 0.1 + 0.2 is not 0.3, and it takes 17 significant digits to read back exactly; 3.0 is
    // written as plain "3".
    QTest::newRow("shortest that reads back") << 0.1 + 0.2 << 3.0 << "<ns:Valor>0.30000000000000004</ns:Valor><ns:Fator>3</ns:Fator>";
    QTest::newRow("infinities") << std::numeric_limits<double>::infinity() << -std::numeric_limits<double>::infinity()
                                << "<ns:Valor>INF</ns:Valor><ns:Fator>-INF</ns:Fator>";
    // NaN is written as "NaN", and 1e7 as "1e+07".
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1e7 << "<ns:Valor>NaN</ns:Valor><ns:Fator>1e+07</ns:Fator>";
}

void tst_EnvelopeReader::doublesAreWrittenBackAsRead()
{
    QFETCH(double, valor);
    QFETCH(double, fator);
    QFETCH(QString, written);
    // The Aberta object comes from the fixture catalog, so it is written as the Gravar parameter's
    // type.
    auto medida = m_fixtureCatalog->newObject(QStringLiteral("Aberta"));
    medida->set(QStringLiteral("Valor"), SoapValue::floatingPoint(valor));
    medida->set(QStringLiteral("Fator"), SoapValue::floatingPoint(fator));
    const QString request = QString::fromUtf8(writeFixture(SoapValue::object(std::move(medida))));
    QVERIFY2(request.contains(written), qPrintable(request));
}

// Each row gives a text, the QDateTime expected at millisecond precision, and the nanosecond of
// the second.
void tst_EnvelopeReader::dateTimesKeepTheirFractionExactly_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("millisecond");
    QTest::addColumn<int>("nanosecond");
    // .9999999 is truncated to 999 ms, not rounded; rounding would give 10000-01-01. The
    // nanosecond is 9999999 × 100 = 999999900.
    QTest::newRow("DateTime.MaxValue, without zone")
        << QByteArray("9999-12-31T23:59:59.9999999") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)) << 999999900;
    QTest::newRow("seven digits with an offset")
        << QByteArray("2026-12-15T10:30:00.1234567-03:00")
        << QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0, 123), Qt::OffsetFromUTC, -3 * 3600) << 123456700;
    // One nanosecond after the minute: the millisecond part is 0 and the nanosecond is 1.
    QTest::newRow("nine digits in UTC") << QByteArray("2026-12-15T10:30:00.000000001Z")
                                        << QDateTime(QDate(2026, 12, 15), QTime(10, 30), Qt::UTC) << 1;
    QTest::newRow("milliseconds in UTC") << QByteArray("2026-12-15T10:30:00.250Z")
                                         << QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0, 250), Qt::UTC) << 250000000;
}

void tst_EnvelopeReader::dateTimesKeepTheirFractionExactly()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, millisecond);
    QFETCH(int, nanosecond);
    SoapResponse response = readFixture(QStringLiteral("LerAberta"), "<Valor>0</Valor><Quando>" + text + "</Quando>");
    const SoapValue &quando = response.result.toObject()->value(QStringLiteral("Quando"));
    QCOMPARE(quando.toDateTime(), millisecond);
    QCOMPARE(quando.toDateTime().date(), millisecond.date()); // never rounded into the next day or year
    QCOMPARE(quando.toNanosecond(), nanosecond);
    // Written back as it came, a value without zone without one.
    const QString request = QString::fromUtf8(writeFixture(std::move(response.result)));
    // Takes the text between <ns:Quando> and </ns:Quando>. It must equal the input, with seven,
    // nine or three digits kept and the zone or its absence kept.
    const QString sent = request.section(QStringLiteral("<ns:Quando>"), 1).section(QStringLiteral("</ns:Quando>"), 0, 0);
    QCOMPARE(sent, QString::fromLatin1(text));
}

// Each row gives an operation of the fixture, the members of its result, and the refusal expected.
void tst_EnvelopeReader::unknownMembersAreSteppedOverOnlyInOpenClasses_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("refusal"); // empty: read, with Valor 2.5
    QTest::newRow("open class, a member added at the end: read") << "LerAberta"
        << QByteArray("<Valor>2.5</Valor><Quando>2026-12-15T10:30:00Z</Quando><Novo><a>1</a></Novo>") << QString();
    QTest::newRow("open class, a member added in between: read") << "LerAberta"
        << QByteArray("<Valor>2.5</Valor><Novo/><Quando>2026-12-15T10:30:00Z</Quando>") << QString();
    // An unknown member in another namespace, placed before Valor, is stepped over too.
    QTest::newRow("open class, a member added in another namespace: read") << "LerAberta"
        << QByteArray("<x:Novo xmlns:x=\"urn:outro\">texto</x:Novo><Valor>2.5</Valor>") << QString();
    QTest::newRow("open class, known members out of order: refused") << "LerAberta"
        << QByteArray("<Quando>2026-12-15T10:30:00Z</Quando><Valor>2.5</Valor>") << "out of the order of Aberta";
    QTest::newRow("open class, a known member of the wrong type: refused") << "LerAberta"
        << QByteArray("<Valor>dois</Valor><Novo/>") << "is not a valid double";
    QTest::newRow("open class, a known member twice: refused") << "LerAberta"
        << QByteArray("<Valor>2.5</Valor><Novo/><Valor>3</Valor>") << "<Valor> appears twice";
    // Stepping over still counts depth: 100 levels is more than the limit of 64.
    QTest::newRow("open class, an unknown member nested too deep: refused") << "LerAberta"
        << QByteArray("<Valor>2.5</Valor>" + nested("Novo", 100)) << "nested more than 64 deep";
    // Novo is stepped over, and then the required Valor is found missing.
    QTest::newRow("open class, a required member missing: refused") << "LerAberta"
        << QByteArray("<Novo>2.5</Novo>") << "required element <Valor> of Aberta is missing";
    // Fechada is not marked open="true", so the same addition is refused there.
    QTest::newRow("closed class, a member added: refused") << "LerFechada"
        << QByteArray("<Valor>2.5</Valor><Novo/>") << "unexpected element <Novo> in Fechada";
}

void tst_EnvelopeReader::unknownMembersAreSteppedOverOnlyInOpenClasses()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, result);
    QFETCH(QString, refusal);
    try {
        const SoapResponse response = readFixture(operation, result);
        QVERIFY2(refusal.isEmpty(), "the answer was read");
        // Reached only when the answer was read; the stepped-over members leave Valor at 2.5.
        QCOMPARE(response.result.toObject()->value(QStringLiteral("Valor")).toDouble(), 2.5);
    } catch (const SoapError &error) {
        // If a row expected to be read is refused instead, the case fails, because its refusal is
        // empty.
        QVERIFY2(!refusal.isEmpty() && error.message().contains(refusal), qPrintable(error.message()));
    }
}

void tst_EnvelopeReader::answerOfAnIncompleteClassIsRefusedByName()
{
    // The class's members are not described, so no member of the answer could be placed: the
    // refusal says which class to complete, not "unexpected element".
    const QByteArray body = envelope("<sgrEditarProgramacaoResponse xmlns=\"" + kRavex + "\"><sgrEditarProgramacaoResult>"
                                     "<cdProgramacao>123</cdProgramacao></sgrEditarProgramacaoResult></sgrEditarProgramacaoResponse>");
    // The refusal must name the class and mention kovar-wsdlimport, and must not fall back to
    // "unexpected element".
    try {
        read(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"), QStringLiteral("sgrEditarProgramacao"), body);
        QFAIL("the answer was accepted");
    } catch (const SoapError &error) {
        QVERIFY2(error.message().contains(QLatin1String("class sgrEditarProgramacaoResult ")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QLatin1String("kovar-wsdlimport")), qPrintable(error.message()));
        QVERIFY2(!error.message().contains(QLatin1String("unexpected element")), qPrintable(error.message()));
    }
}

// Runs every slot under a QCoreApplication. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_EnvelopeReader)
#include "tst_envelopereader.moc"
