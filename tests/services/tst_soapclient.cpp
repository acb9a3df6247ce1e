// Invoking a binding over HTTP against a local server that the test starts.

#include "loopbackserver.h"
#include "xmlcanonical.h"

#include <services/runtime/remotableobject.h>
#include <services/runtime/soapclient.h>
#include <services/runtime/soaperror.h>
#include <services/runtime/soapfault.h>
#include <services/servicebindings.h>

#include <QtTest>

using namespace kovar::soap;
using kovar::test::LoopbackServer;

namespace {

const QString kPassword = QStringLiteral("s3gr3d0-Sup3r");
const QByteArray kRavex = "http://sivirafull.ravex.com.br/sivirafull/Service.asmx";

QByteArray envelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

SoapArray loginArguments()
{
    SoapArray arguments;
    arguments.push_back(SoapValue::text(QStringLiteral("conta")));
    arguments.push_back(SoapValue::text(QStringLiteral("senha-da-conta")));
    return arguments;
}

} // namespace

class tst_SoapClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kovar::services::ServiceBindings::registerAll(); }
    void cleanupTestCase() { kovar::services::ServiceBindings::releaseAll(); }
    void roundTripThroughLoopbackServer();
    void rpcRoundTripWithOutParameters();
    void faultIsRaisedWithCodeAndString();
    void failuresAreClearAndKeepCredentialsOut_data();
    void failuresAreClearAndKeepCredentialsOut();
    void incompleteClassIsRefusedBeforeAnythingIsSent();

private:
    Endpoint endpoint(const LoopbackServer &server) const;
};

Endpoint tst_SoapClient::endpoint(const LoopbackServer &server) const
{
    Endpoint endpoint;
    endpoint.address = server.url();
    endpoint.userName = QStringLiteral("integracao");
    endpoint.password = kPassword;
    // Far longer than any answer of the local server takes: only a server that never answers
    // reaches it, and that case sets a short one of its own.
    endpoint.timeout = std::chrono::milliseconds(120000);
    return endpoint;
}

void tst_SoapClient::roundTripThroughLoopbackServer()
{
    LoopbackServer server;
    server.answer(200, envelope("<AutenticarResponse xmlns=\"" + kRavex + "\"><AutenticarResult><Id>42</Id>"
                                "<Identificador>abc</Identificador></AutenticarResult></AutenticarResponse>"));
    SoapClient client(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"), endpoint(server));
    const SoapResponse response = client.invoke(QStringLiteral("Autenticar"), loginArguments());

    QCOMPARE(server.requests(), 1);
    QCOMPARE(server.method(), QByteArray("POST"));
    QCOMPARE(server.path(), QByteArray("/service"));
    QCOMPARE(server.header("SOAPAction"), QByteArray("\"" + kRavex + "/Autenticar\""));
    QVERIFY(server.header("Content-Type").startsWith("text/xml"));
    QCOMPARE(server.header("Authorization"), "Basic " + QByteArray("integracao:" + kPassword.toUtf8()).toBase64());
    QCOMPARE(kovar::test::canonicalXml(server.body()), kovar::test::canonicalXml(client.requestEnvelope(QStringLiteral("Autenticar"), loginArguments())));

    const RemotableObject *retorno = response.result.toObject();
    QCOMPARE(retorno->value(QStringLiteral("Id")).toInteger(), 42);
    QCOMPARE(retorno->value(QStringLiteral("Identificador")).toText(), QStringLiteral("abc"));
}

void tst_SoapClient::rpcRoundTripWithOutParameters()
{
    LoopbackServer server;
    server.answer(200, envelope("<NS1:AS_GetRecordsResponse xmlns:NS1=\"urn:U_PQD-IPQD\"><return>dados</return>"
                                "<Params>p</Params><OwnerData>o</OwnerData><RecsOut>3</RecsOut></NS1:AS_GetRecordsResponse>"));
    Endpoint plain = endpoint(server);
    plain.userName.clear();
    SoapClient client(QStringLiteral("WS_MDE"), QStringLiteral("IPQD"), plain);
    SoapArray arguments;
    arguments.push_back(SoapValue::text(QStringLiteral("prvNotas")));
    arguments.push_back(SoapValue::integer(-1));
    arguments.push_back(SoapValue::integer(0));
    arguments.push_back(SoapValue::text(QString()));
    arguments.push_back(SoapValue::text(QString()));
    arguments.push_back(SoapValue::text(QString()));
    const SoapResponse response = client.invoke(QStringLiteral("AS_GetRecords"), arguments);
    QCOMPARE(server.header("SOAPAction"), QByteArray("\"urn:U_PQD-IPQD#AS_GetRecords\""));
    QVERIFY(server.header("Authorization").isEmpty());
    QCOMPARE(response.result.toText(), QStringLiteral("dados"));
    QCOMPARE(response.outParameter(QStringLiteral("RecsOut"))->toInteger(), 3);
    QCOMPARE(response.outParameter(QStringLiteral("OwnerData"))->toText(), QStringLiteral("o"));
}

void tst_SoapClient::faultIsRaisedWithCodeAndString()
{
    LoopbackServer server;
    server.answer(500, envelope("<soap:Fault><faultcode>soap:Server</faultcode>"
                                "<faultstring>Usuário ou senha inválidos</faultstring></soap:Fault>"));
    SoapClient client(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"), endpoint(server));
    try {
        client.invoke(QStringLiteral("Autenticar"), loginArguments());
        QFAIL("no fault raised");
    } catch (const SoapFault &fault) {
        QCOMPARE(fault.faultCode(), QStringLiteral("soap:Server"));
        QCOMPARE(fault.faultString(), QStringLiteral("Usuário ou senha inválidos"));
        QVERIFY(!fault.message().contains(kPassword));
    }
}

void tst_SoapClient::failuresAreClearAndKeepCredentialsOut_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    QTest::newRow("HTTP error without fault") << QStringLiteral("status") << QStringLiteral("HTTP status 503");
    QTest::newRow("50 MB answer") << QStringLiteral("large") << QStringLiteral("larger than");
    // A server that never answers and a short time-out: whatever the machine's speed, the outcome is the time-out.
    QTest::newRow("silent server") << QStringLiteral("silent") << QStringLiteral("did not answer within 300 ms");
    QTest::newRow("credentials over plain HTTP") << QStringLiteral("plain") << QStringLiteral("only over HTTPS");
    QTest::newRow("credentials in the address") << QStringLiteral("userinfo") << QStringLiteral("HTTP status 503");
    QTest::newRow("nobody listening") << QStringLiteral("closed") << QStringLiteral("Cannot reach");
}

void tst_SoapClient::failuresAreClearAndKeepCredentialsOut()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    LoopbackServer server;
    Endpoint target = endpoint(server);
    if (situation == QLatin1String("status") || situation == QLatin1String("userinfo"))
        server.answer(503, "<html>Service Unavailable</html>", "text/html");
    if (situation == QLatin1String("large"))
        server.answer(200, QByteArray(50 * 1024 * 1024, ' '));
    if (situation == QLatin1String("silent")) {
        server.staySilent();
        target.timeout = std::chrono::milliseconds(300);
    }
    if (situation == QLatin1String("plain"))
        target.address = QUrl(QStringLiteral("http://servicos.example.com/service"));
    if (situation == QLatin1String("userinfo")) {
        target.address.setUserInfo(QStringLiteral("integracao:") + kPassword);
        target.userName.clear();
        target.password.clear();
    }
    if (situation == QLatin1String("closed"))
        target.address = QUrl(QStringLiteral("http://127.0.0.1:1/service"));

    SoapClient client(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"), target);
    try {
        client.invoke(QStringLiteral("Autenticar"), loginArguments());
        QFAIL("the call succeeded");
    } catch (const SoapError &error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        QVERIFY2(!error.message().contains(kPassword), qPrintable(error.message()));
        QVERIFY2(!error.message().contains(QLatin1String("senha-da-conta")), qPrintable(error.message()));
    }
    if (situation == QLatin1String("userinfo")) // taken from the address into the header, not sent in the URL
        QCOMPARE(server.header("Authorization"), "Basic " + QByteArray("integracao:" + kPassword.toUtf8()).toBase64());
}

void tst_SoapClient::incompleteClassIsRefusedBeforeAnythingIsSent()
{
    LoopbackServer server;
    server.answer(200, envelope("<AdicionarCargaResponse xmlns=\"http://tempuri.org/\"/>"));
    SoapClient client(QStringLiteral("WSCargas"), QStringLiteral("ICargas"), endpoint(server));
    SoapArray arguments;
    arguments.push_back(SoapValue::object(client.newObject(QStringLiteral("CargaIntegracao2"))));
    try {
        client.invoke(QStringLiteral("AdicionarCarga"), arguments);
        QFAIL("the call was made");
    } catch (const SoapError &error) {
        QCOMPARE(error.message(), QStringLiteral("ICargas.AdicionarCarga uses the class CargaIntegracao2 of unit WSCargas, whose "
                                                 "members are not described yet (complete=\"false\"); complete the unit's "
                                                 "description from the service's WSDL with kovar-wsdlimport first"));
    }
    QCOMPARE(server.requests(), 0); // no empty <cargaIntegracao/> went out
}

QTEST_GUILESS_MAIN(tst_SoapClient)
#include "tst_soapclient.moc"
