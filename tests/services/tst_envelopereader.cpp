// Responses read against the operations' descriptions: results, faults, and what a malformed or
// hostile answer gets.

#include <services/runtime/envelopereader.h>
#include <services/runtime/invokableregistry.h>
#include <services/runtime/remotableobject.h>
#include <services/runtime/remotabletyperegistry.h>
#include <services/runtime/soaperror.h>
#include <services/runtime/soapfault.h>
#include <services/servicebindings.h>

#include <QtTest>

using namespace kovar::soap;

namespace {

QByteArray envelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>"
           + body + "</s:Body></s:Envelope>";
}

const QByteArray kRavex = "http://sivirafull.ravex.com.br/sivirafull/Service.asmx";

QByteArray autenticarResponse(const QByteArray &inner)
{
    return envelope("<AutenticarResponse xmlns=\"" + kRavex + "\"><AutenticarResult>" + inner
                    + "</AutenticarResult></AutenticarResponse>");
}

} // namespace

class tst_EnvelopeReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kovar::services::ServiceBindings::registerAll(); }
    void cleanupTestCase() { kovar::services::ServiceBindings::releaseAll(); }
    void readsDocumentLiteralResult();
    void readsNestedPagedResult();
    void readsRpcArrayResult();
    void readsUnqualifiedResult();
    void faultBecomesSoapFault();
    void refusesMalformedOrHostileAnswers_data();
    void refusesMalformedOrHostileAnswers();
    void answerOfAnIncompleteClassIsRefusedByName();

private:
    SoapResponse read(const QString &unit, const QString &interface, const QString &operation, const QByteArray &body,
                      qint64 maxBytes = EnvelopeReader::DefaultMaxBytes);
};

SoapResponse tst_EnvelopeReader::read(const QString &unit, const QString &interface, const QString &operation,
                                      const QByteArray &body, qint64 maxBytes)
{
    const InterfaceDescription &description = InvokableRegistry::instance().interface(unit, interface);
    const auto catalog = RemotableTypeRegistry::instance().catalog(unit);
    return EnvelopeReader(description, *description.operation(operation), *catalog).read(body, maxBytes);
}

void tst_EnvelopeReader::readsDocumentLiteralResult()
{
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
    QVERIFY(retorno->isSpecified(QStringLiteral("Mensagem")));
    QVERIFY(retorno->value(QStringLiteral("Status")).toBoolean());
    const RemotableObject *pagina = retorno->value(QStringLiteral("Objeto")).toObject();
    QCOMPARE(pagina->value(QStringLiteral("NumeroTotalDeRegistro")).toInteger(), 2);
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
    try {
        read(QStringLiteral("WSCargas"), QStringLiteral("ICargas"), QStringLiteral("BuscarCargasPendentesIntegracao"), protocols);
        QFAIL("an incomplete class was read");
    } catch (const SoapError &error) {
        QVERIFY2(error.message().contains(QLatin1String("class Protocolos4 ")), qPrintable(error.message()));
    }
}

void tst_EnvelopeReader::readsRpcArrayResult()
{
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
    const QByteArray body = envelope("<s:Fault><faultcode>s:Client</faultcode>"
                                     "<faultstring>Token inválido</faultstring><detail><x>1</x></detail></s:Fault>");
    try {
        read(QStringLiteral("ApisulLog"), QStringLiteral("ISMP"), QStringLiteral("BuscaListaSMP"), body);
        QFAIL("no fault raised");
    } catch (const SoapFault &fault) {
        QCOMPARE(fault.faultCode(), QStringLiteral("s:Client"));
        QCOMPARE(fault.faultString(), QStringLiteral("Token inválido"));
        QVERIFY(fault.message().contains(QStringLiteral("Token inválido")));
    }
}

void tst_EnvelopeReader::refusesMalformedOrHostileAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown element") << autenticarResponse("<Id>1</Id><Extra>x</Extra>") << QStringLiteral("unexpected element <Extra>");
    QTest::newRow("wrong type") << autenticarResponse("<Id>um</Id>") << QStringLiteral("is not a valid int");
    QTest::newRow("int32 overflow") << autenticarResponse("<Id>2147483648</Id>") << QStringLiteral("is not a valid int");
    QTest::newRow("missing required element") << autenticarResponse("<Mensagem>x</Mensagem>")
                                              << QStringLiteral("required element <Id>");
    QTest::newRow("element twice") << autenticarResponse("<Id>1</Id><Id>2</Id>") << QStringLiteral("appears twice");
    QTest::newRow("wrong namespace") << envelope("<AutenticarResponse xmlns=\"urn:other\"><AutenticarResult><Id>1</Id>"
                                                 "</AutenticarResult></AutenticarResponse>")
                                     << QStringLiteral("expected <AutenticarResponse>");
    QTest::newRow("entity declaration")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE s:Envelope [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>")
               + envelope("<AutenticarResponse xmlns=\"" + kRavex + "\"><AutenticarResult><Id>1</Id><Mensagem>&x;</Mensagem>"
                          "</AutenticarResult></AutenticarResponse>").mid(38)
        << QStringLiteral("entity declarations are not accepted");
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><l>&b;</l>";
    QTest::newRow("entity expansion") << laughs << QStringLiteral("entity declarations are not accepted");
    QTest::newRow("not XML") << QByteArray("<html><body>502 Bad Gateway</body></html>") << QStringLiteral("expected <Envelope>");
    QTest::newRow("truncated") << autenticarResponse("<Id>1</Id>").left(120) << QStringLiteral("refused");
    QTest::newRow("text where elements belong") << autenticarResponse("junk<Id>1</Id>") << QStringLiteral("unexpected text");
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep += "<Id>";
    QTest::newRow("deep nesting") << autenticarResponse(deep) << QStringLiteral("refused");
    QTest::newRow("trailing element") << autenticarResponse("<Id>1</Id>") + "<more/>" << QStringLiteral("refused");
    QByteArray large = autenticarResponse("<Id>1</Id><Mensagem>" + QByteArray(50 * 1024 * 1024, 'x') + "</Mensagem>");
    QTest::newRow("50 MB body") << large << QStringLiteral("more than the");
}

void tst_EnvelopeReader::refusesMalformedOrHostileAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    try {
        read(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"), QStringLiteral("Autenticar"), body);
        QFAIL("the answer was accepted");
    } catch (const SoapFault &) {
        QFAIL("a fault was raised instead of a refusal");
    } catch (const SoapError &error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        QVERIFY(error.message().size() < 1000); // the message never carries the body
    }
}

void tst_EnvelopeReader::answerOfAnIncompleteClassIsRefusedByName()
{
    // The class's members are not described, so no member of the answer could be placed: the
    // refusal says which class to complete, not "unexpected element".
    const QByteArray body = envelope("<sgrEditarProgramacaoResponse xmlns=\"" + kRavex + "\"><sgrEditarProgramacaoResult>"
                                     "<cdProgramacao>123</cdProgramacao></sgrEditarProgramacaoResult></sgrEditarProgramacaoResponse>");
    try {
        read(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"), QStringLiteral("sgrEditarProgramacao"), body);
        QFAIL("the answer was accepted");
    } catch (const SoapError &error) {
        QVERIFY2(error.message().contains(QLatin1String("class sgrEditarProgramacaoResult ")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QLatin1String("kovar-wsdlimport")), qPrintable(error.message()));
        QVERIFY2(!error.message().contains(QLatin1String("unexpected element")), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(tst_EnvelopeReader)
#include "tst_envelopereader.moc"
