// Invoking a binding over HTTP against a local server that the test starts.

#include "loopbackserver.h"
#include "watchdog.h"
#include "xmlcanonical.h"

#include <services/runtime/remotableobject.h>
#include <services/runtime/soapclient.h>
#include <services/runtime/soaperror.h>
#include <services/runtime/soapfault.h>
#include <services/servicebindings.h>

#include <QtTest>

#include <zlib.h>

using namespace kovar::soap;
using kovar::test::LoopbackServer;

namespace {

// Test password. Every failure test checks that it never appears in an error or fault message.
const QString kPassword = QStringLiteral("s3gr3d0-Sup3r");
// Namespace of the authentication interface. The expected SOAPAction is built from it plus
// "/Autenticar".
const QByteArray kRavex = "http://sivirafull.ravex.com.br/sivirafull/Service.asmx";

// Wraps a body in a SOAP 1.1 envelope. The SOAP 1.2 case swaps the envelope namespace in the
// result.
QByteArray envelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

// Two text arguments. The second is the account's secret, which the failure tests also look for in
// messages.
SoapArray loginArguments()
{
    SoapArray arguments;
    arguments.push_back(SoapValue::text(QStringLiteral("conta")));
    arguments.push_back(SoapValue::text(QStringLiteral("senha-da-conta")));
    return arguments;
}

QByteArray autenticarResponse(const QByteArray &inner)
{
    return envelope("<AutenticarResponse xmlns=\"" + kRavex + "\"><AutenticarResult>" + inner
                    + "</AutenticarResult></AutenticarResponse>");
}

// A windowBits value of 16 + MAX_WBITS makes zlib write a gzip header and trailer. The output
// buffer is sized with deflateBound, so a single deflate call with Z_FINISH can finish the stream.
// total_out then trims the buffer to the bytes actually written.
QByteArray gzip(const QByteArray &data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY); // 16: gzip framing
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Headers must each end in \r\n. Connection: close and the blank line are appended here, and the
// body follows unchanged.
QByteArray rawAnswer(const QByteArray &headers, const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

// Opening tags first, then the same number of closing tags; for example, nested("d", 2) gives
// "<d><d></d></d>".
QByteArray nested(const QByteArray &name, int depth)
{
    return ("<" + name + ">").repeated(depth) + ("</" + name + ">").repeated(depth);
}

} // namespace

class tst_SoapClient : public QObject
{
    Q_OBJECT

private slots:
    // Registered once for the whole class here, not per test function as in tst_ServiceBindings.
    void initTestCase() { kovar::services::ServiceBindings::registerAll(); }
    void cleanupTestCase() { kovar::services::ServiceBindings::releaseAll(); }
    void roundTripThroughLoopbackServer();
    void rpcRoundTripWithOutParameters();
    void faultIsRaisedWithCodeAndString();
    void failuresAreClearAndKeepCredentialsOut_data();
    void failuresAreClearAndKeepCredentialsOut();
    void incompleteClassIsRefusedBeforeAnythingIsSent();
    void hostileAnswersEndInOneClearError_data();
    void hostileAnswersEndInOneClearError();

private:
    Endpoint endpoint(const LoopbackServer &server) const;
};

Endpoint tst_SoapClient::endpoint(const LoopbackServer &server) const
{
    Endpoint endpoint;
    // A loopback server over plain HTTP accepts the credentials below, unlike the remote
    // plain-HTTP address in the "plain" failure row.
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
    // A client is bound to one unit and one interface of it.
    SoapClient client(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"), endpoint(server));
    const SoapResponse response = client.invoke(QStringLiteral("Autenticar"), loginArguments());

    // Exactly one request: a POST to the server's path, with a quoted SOAPAction, a text/xml body
    // and Basic authorization of base64("integracao:" + password).
    QCOMPARE(server.requests(), 1);
    QCOMPARE(server.method(), QByteArray("POST"));
    QCOMPARE(server.path(), QByteArray("/service"));
    QCOMPARE(server.header("SOAPAction"), QByteArray("\"" + kRavex + "/Autenticar\""));
    QVERIFY(server.header("Content-Type").startsWith("text/xml"));
    QCOMPARE(server.header("Authorization"), "Basic " + QByteArray("integracao:" + kPassword.toUtf8()).toBase64());
    // The envelope the client builds for the same arguments on its own must match what went over
    // the wire, after both sides pass through canonicalXml.
    QCOMPARE(kovar::test::canonicalXml(server.body()), kovar::test::canonicalXml(client.requestEnvelope(QStringLiteral("Autenticar"), loginArguments())));

    // The document-style result comes back as an object whose members are read by name, with Id as
    // an integer and Identificador as text.
    const RemotableObject *retorno = response.result.toObject();
    QCOMPARE(retorno->value(QStringLiteral("Id")).toInteger(), 42);
    QCOMPARE(retorno->value(QStringLiteral("Identificador")).toText(), QStringLiteral("abc"));
}

void tst_SoapClient::rpcRoundTripWithOutParameters()
{
    LoopbackServer server;
    // The RPC answer has a prefixed response element, a <return> result and the out parts after
    // it.
    server.answer(200, envelope("<NS1:AS_GetRecordsResponse xmlns:NS1=\"urn:U_PQD-IPQD\"><return>dados</return>"
                                "<Params>p</Params><OwnerData>o</OwnerData><RecsOut>3</RecsOut></NS1:AS_GetRecordsResponse>"));
    Endpoint plain = endpoint(server);
    plain.userName.clear();
    SoapClient client(QStringLiteral("WS_MDE"), QStringLiteral("IPQD"), plain);
    SoapArray arguments;
    // Only six values are passed; the parameters that come back are read from the response through
    // outParameter.
    arguments.push_back(SoapValue::text(QStringLiteral("prvNotas")));
    arguments.push_back(SoapValue::integer(-1));
    arguments.push_back(SoapValue::integer(0));
    arguments.push_back(SoapValue::text(QString()));
    arguments.push_back(SoapValue::text(QString()));
    arguments.push_back(SoapValue::text(QString()));
    const SoapResponse response = client.invoke(QStringLiteral("AS_GetRecords"), arguments);
    // RPC style again: namespace + "#" + operation, quoted.
    QCOMPARE(server.header("SOAPAction"), QByteArray("\"urn:U_PQD-IPQD#AS_GetRecords\""));
    QVERIFY(server.header("Authorization").isEmpty());
    QCOMPARE(response.result.toText(), QStringLiteral("dados"));
    QCOMPARE(response.outParameter(QStringLiteral("RecsOut"))->toInteger(), 3);
    QCOMPARE(response.outParameter(QStringLiteral("OwnerData"))->toText(), QStringLiteral("o"));
}

void tst_SoapClient::faultIsRaisedWithCodeAndString()
{
    LoopbackServer server;
    // An answer with HTTP status 500 that carries a fault is raised as a SoapFault, not as a plain
    // status error.
    server.answer(500, envelope("<soap:Fault><faultcode>soap:Server</faultcode>"
                                "<faultstring>Usuário ou senha inválidos</faultstring></soap:Fault>"));
    SoapClient client(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"), endpoint(server));
    try {
        client.invoke(QStringLiteral("Autenticar"), loginArguments());
        QFAIL("no fault raised");
    } catch (const SoapFault &fault) {
        // The "soap:" prefix of the fault code is resolved to the envelope namespace and split
        // from the local name "Server".
        QCOMPARE(fault.faultCodeNamespace(), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
        QCOMPARE(fault.faultCodeName(), QStringLiteral("Server"));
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
    // The 503 answer makes the call fail, so this row checks both that the message stays clean and
    // that the URL's credentials were sent as a header.
    QTest::newRow("credentials in the address") << QStringLiteral("userinfo") << QStringLiteral("HTTP status 503");
    // Nothing is expected to listen on port 1 of the loopback address, so the connection itself
    // fails.
    QTest::newRow("nobody listening") << QStringLiteral("closed") << QStringLiteral("Cannot reach");
}

void tst_SoapClient::failuresAreClearAndKeepCredentialsOut()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    LoopbackServer server;
    Endpoint target = endpoint(server);
    // The status and userinfo rows share the same HTML 503 answer.
    if (situation == QLatin1String("status") || situation == QLatin1String("userinfo"))
        server.answer(503, "<html>Service Unavailable</html>", "text/html");
    if (situation == QLatin1String("large"))
        server.answer(200, QByteArray(50 * 1024 * 1024, ' '));
    if (situation == QLatin1String("silent")) {
        server.staySilent();
        // 300 ms matches the time given in the expected message.
        target.timeout = std::chrono::milliseconds(300);
    }
    if (situation == QLatin1String("plain"))
        target.address = QUrl(QStringLiteral("http://servicos.example.com/service"));
    if (situation == QLatin1String("userinfo")) {
        target.address.setUserInfo(QStringLiteral("integracao:") + kPassword);
        // The endpoint's own credentials are cleared, so the only place the client can take them
        // from is the URL's userinfo.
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
    // CargaIntegracao2 is declared with complete="false", so its members are unknown.
    arguments.push_back(SoapValue::object(client.newObject(QStringLiteral("CargaIntegracao2"))));
    try {
        client.invoke(QStringLiteral("AdicionarCarga"), arguments);
        QFAIL("the call was made");
    } catch (const SoapError &error) {
        QCOMPARE(error.message(), QStringLiteral("ICargas.AdicionarCarga uses the class CargaIntegracao2 of unit WSCargas, whose "
                                                 "members are not described yet (complete=\"false\"); complete the unit's "
                                                 "description from the service's WSDL with kovar-wsdlimport first"));
    }
    // The refusal happens before connecting, so the server counts no request.
    QCOMPARE(server.requests(), 0); // no empty <cargaIntegracao/> went out
}

void tst_SoapClient::hostileAnswersEndInOneClearError_data()
{
    // The server sends these bytes verbatim, so malformed framing, lengths and encodings reach the
    // client as written.
    QTest::addColumn<QByteArray>("response"); // the server's bytes, status line and headers included
    QTest::addColumn<QString>("reason"); // a pattern
    const QByteArray xml = "Content-Type: text/xml; charset=utf-8\r\n";
    const QByteArray sound = autenticarResponse("<Id>1</Id>");
    // Sets Content-Length to the exact body size, so only the body content is hostile in the rows
    // that use it.
    auto sized = [&](const QByteArray &body, const QByteArray &type = "text/xml; charset=utf-8") {
        return rawAnswer("Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n", body);
    };
    // 64 MiB of spaces compresses to a small gzip body. Inflating it must be stopped and reported
    // as a failure to decompress.
    const QByteArray bomb = gzip(autenticarResponse("<Id>1</Id><Mensagem>" + QByteArray(64 * 1024 * 1024, ' ') + "</Mensagem>"));
    QTest::newRow("gzip bomb (64 MB in 64 KB)")
        << rawAnswer(xml + "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(bomb.size()) + "\r\n", bomb)
        << "could not be decompressed";
    // The first 40 bytes of a valid stream keep a proper gzip header, and the 200 'z' bytes after
    // it make inflation fail.
    const QByteArray broken = gzip(sound).left(40) + QByteArray(200, 'z');
    QTest::newRow("gzip that does not inflate")
        << rawAnswer(xml + "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(broken.size()) + "\r\n", broken)
        << "could not be decompressed";
    // Content-Length announces the whole body, but only half arrives before the server closes.
    QTest::newRow("cut before its announced length")
        << rawAnswer(xml + "Content-Length: " + QByteArray::number(sound.size()) + "\r\n", sound.left(sound.size() / 2))
        << "closed the connection before its answer was complete";
    // The chunk size line is in hexadecimal and announces the full body, but only half of it
    // follows.
    QTest::newRow("chunked and cut")
        << rawAnswer(xml + "Transfer-Encoding: chunked\r\n",
                     QByteArray::number(sound.size(), 16) + "\r\n" + sound.left(sound.size() / 2))
        // Qt reports the close when it sees it before handing over the chunks that came; otherwise it
        // hands them over without an error and the reader finds the document cut.
        << "closed the connection before its answer was complete|the document ends too early";
    QTest::newRow("an HTML page labelled as such") << sized("<html><body>Manutenção</body></html>", "text/html")
                                                   << "with content of type \"text/html\", not XML";
    QByteArray soap12 = sound;
    soap12.replace("http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/2003/05/soap-envelope");
    QTest::newRow("SOAP 1.2 envelope") << sized(soap12, "application/soap+xml; charset=utf-8") << "SOAP 1.2 envelope";
    // 58,000 nested elements against a depth limit of 64. The limit applies inside a fault's
    // detail too.
    QTest::newRow("deep fault")
        << sized(envelope("<soap:Fault><faultcode>soap:Server</faultcode><detail>" + nested("d", 58000) + "</detail></soap:Fault>"))
        << "nested more than 64 deep";
    QByteArray attributes;
    // 160,000 attributes on one element against a limit of 256.
    for (int i = 0; i < 160000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("160,000 attributes") << sized(autenticarResponse("<Id" + attributes + ">1</Id>")) << "more than 256 attributes";
    // The result only points with href to a multiRef element, which the client refuses.
    QTest::newRow("multiRef and href")
        << sized(envelope("<AutenticarResponse xmlns=\"" + kRavex + "\"><AutenticarResult href=\"#id1\"/></AutenticarResponse>"
                          "<multiRef id=\"id1\"><Id>1</Id></multiRef>"))
        << "multi-reference values";
}

void tst_SoapClient::hostileAnswersEndInOneClearError()
{
    QFETCH(QByteArray, response);
    QFETCH(QString, reason);
    LoopbackServer server;
    server.answerRaw(response);
    SoapClient client(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"), endpoint(server));
    {
        // The braces limit the watchdog to the hostile call, so the follow-up call below runs
        // outside it.
        kovar::test::Watchdog watchdog(QStringLiteral("a call answered with a hostile answer"));
        try {
            client.invoke(QStringLiteral("Autenticar"), loginArguments());
            QFAIL("the answer was accepted");
        } catch (const SoapFault &fault) {
            // Caught before SoapError, so a fault built from a hostile answer fails the row
            // instead of passing as a refusal.
            QFAIL(qPrintable(QStringLiteral("a fault instead of a refusal: ") + fault.message()));
        } catch (const SoapError &error) {
            // The message names interface and operation. The reason column is a regular
            // expression, which lets the chunked row accept either of two wordings.
            QVERIFY2(error.message().contains(QLatin1String("SiviraFullWebServiceSoap.Autenticar")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QRegularExpression(reason)), qPrintable(error.message()));
            // Messages stay under 1000 characters, so they do not echo large or hostile payloads.
            QVERIFY2(error.message().size() < 1000, qPrintable(error.message().left(1000)));
        }
    }
    // The host lives on, and so does the client: the next answer is read.
    server.answer(200, autenticarResponse("<Id>5</Id>"));
    QCOMPARE(client.invoke(QStringLiteral("Autenticar"), loginArguments()).result.toObject()->value(QStringLiteral("Id")).toInteger(), 5);
}

QTEST_GUILESS_MAIN(tst_SoapClient)
#include "tst_soapclient.moc"
