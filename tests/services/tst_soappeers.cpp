// The runtime and the WSDL importer against SOAP servers that nobody here wrote: gSOAP servers
// generated from small service definitions (peers/). Each peer publishes its WSDL; the real
// importer completes the unit's description from it; the runtime invokes every operation. The
// peers record what they received, so every value is checked where it arrived.

#include <services/runtime/descriptionreader.h>
#include <services/runtime/invokableregistry.h>
#include <services/runtime/remotableobject.h>
#include <services/runtime/remotabletyperegistry.h>
#include <services/runtime/soapclient.h>
#include <services/runtime/soaperror.h>
#include <services/runtime/soapfault.h>
#include <services/runtime/typecatalog.h>
#include <services/servicebindings.h>

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace kovar::soap;
using kovar::services::ServiceBindings;

namespace {

// A watchdog for everything that waits on another process: a hung peer fails the test, it does
// not hang it. No check depends on how long anything took.
constexpr int kWatchdogMs = 60000;

// A started peer server: it listens on a free loopback port, which it prints, and stops by itself
// when its standard input closes.
class Peer
{
public:
    // Starts the peer with its record file as the first argument and each "path=WSDL" mapping
    // after it. It then reads standard output until one complete line has arrived and takes the
    // port from it. Any failure to start, stay silent past the watchdog, or print a usable line
    // throws SoapError.
    Peer(const QString &program, const QString &recordFile, const QStringList &wsdls)
        : m_recordFile(recordFile)
    {
        // The peer keeps its clock in UTC, the test in São Paulo's zone: a date-time that only one
        // of them could place would arrive shifted.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the child's copy of the environment gets TZ=UTC. The test process keeps the zone
        // that main sets.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(program);
        m_process.setArguments(QStringList{recordFile} + wsdls);
        // The peer's standard error goes straight to the test's own, so standard output carries
        // only the port line read below.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(kWatchdogMs))
            throw SoapError(QStringLiteral("cannot start %1: %2").arg(program, m_process.errorString()));
        QByteArray line;
        // The line may arrive in several pieces, so pieces are appended until one ends in a
        // newline. The watchdog bounds each wait, not the whole loop.
        while (!line.endsWith('\n')) {
            if (!m_process.waitForReadyRead(kWatchdogMs))
                throw SoapError(QStringLiteral("%1 did not say its port").arg(program));
            line += m_process.readAll();
        }
        // For example, "port 40123\n" trims to "port 40123", and mid(5) leaves "40123". toInt
        // gives 0 for anything that is not a number, which is why "m_port <= 0" rejects it
        // together with a missing "port " prefix.
        m_port = line.trimmed().mid(5).toInt();
        if (!line.startsWith("port ") || m_port <= 0)
            throw SoapError(QStringLiteral("%1 said \"%2\"").arg(program, QString::fromUtf8(line)));
    }
    // Closing the peer's standard input is its signal to stop. kill() is only the fallback when it
    // has not exited within the watchdog.
    ~Peer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kWatchdogMs))
            m_process.kill();
    }

    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }

    // What the peer recorded of the last call.
    QJsonObject lastRecord() const
    {
        // The record file holds one JSON object per line. A missing file gives an empty object,
        // and so does a last line that is not valid JSON.
        QFile file(m_recordFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // trimmed() drops the final newline; without it split() would end in an empty element and
        // last() would parse nothing.
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        return QJsonDocument::fromJson(lines.last()).object();
    }
    int recordCount() const
    {
        QFile file(m_recordFile);
        // Counts newline characters, that is, completed record lines. A missing file counts as
        // zero.
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }

private:
    QProcess m_process;
    QString m_recordFile;
    int m_port = 0;
};

// status stays 0 when no HTTP status came back, for example when the connection failed or the
// watchdog ended the wait.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;
};

// A null post means GET. Any non-null post, even an empty one, is sent as a SOAP 1.1 POST. The
// call blocks in a local event loop until the reply finishes or the watchdog fires, and in both
// cases it returns whatever status and body are available.
HttpAnswer httpRequest(const QUrl &url, const QByteArray &post = QByteArray(), const QByteArray &action = QByteArray())
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    QNetworkReply *reply = nullptr;
    if (post.isNull()) {
        reply = manager.get(request);
    } else {
        // SOAP 1.1 over HTTP uses text/xml, and its SOAPAction header value is a quoted URI.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
        request.setRawHeader("SOAPAction", '"' + action + '"');
        reply = manager.post(request, post);
    }
    QEventLoop loop;
    // Either signal ends the loop. After a watchdog expiry the reply is unfinished, so status is
    // usually 0 and the body incomplete.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWatchdogMs, &loop, &QEventLoop::quit);
    loop.exec();
    HttpAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    // The reply is deleted here, while the local manager that created it still exists.
    delete reply;
    return answer;
}

// 2^96 − 1, the largest value the "largest decimal" row sends; its negation is the smallest.
const QString kDecimalMax = QStringLiteral("79228162514264337593543950335");
const QString kDecimalMin = QStringLiteral("-79228162514264337593543950335");
// The "finest decimal" row sends this value to check that every fractional digit survives both
// directions.
const QString kDecimalTiny = QStringLiteral("0.0000000000000000000000000001");
// Mixes XML markup characters, a CDATA terminator "]]>", accented Latin, Japanese, Greek and a
// character outside the Basic Multilingual Plane. That last character needs a UTF-16 surrogate
// pair.
const QString kSpecial = QStringLiteral("Ação «São Paulo» & <Ltda> \"aspas\" 'apóstrofo' ]]> — 日本語 Ελληνικά \U0001F69A");
// The text the transport peer puts in the result's Mensagem member; loadTravelsBothWays compares
// it unchanged.
const QString kPeerMessage = QStringLiteral("Carga recebida: ação «ok» & <fim> \"aspas\" 'apóstrofo' — 日本語 Ελληνικά");

} // namespace

// The peers are started once in initTestCase and shared by every test. Each peer's record file
// keeps growing, so a test reads the record of its own call through lastRecord right after
// invoking. The three imported units stay registered in the process-wide registries until
// cleanupTestCase.
class tst_SoapPeers : public QObject
{
    Q_OBJECT

private slots:
    // Starts both peers and imports the three units. Every later test relies on these
    // registrations.
    void initTestCase();
    void cleanupTestCase();

    void importCompletesTheUnitsFromThePublishedWsdl();
    void loadTravelsBothWays_data();
    void loadTravelsBothWays();
    void derivedClassTravelsWhereTheBaseIsDeclared();
    void arraysTravelBothWays_data();
    void arraysTravelBothWays();
    void faultCarriesCodeAndStringOverHttp500();
    void failuresOfTheConnection_data();
    void failuresOfTheConnection();
    void rpcPostalCodes_data();
    void rpcPostalCodes();
    void rpcInvoicesBytesAndVarParameters();
    void shippedQueryDescriptionsMatchThePeersWsdl_data();
    void shippedQueryDescriptionsMatchThePeersWsdl();
    void shippedQueryBindingsAgainstThePeer_data();
    void shippedQueryBindingsAgainstThePeer();

private:
    // Fetches a published WSDL, runs the importer over the unit's seed and that WSDL, and
    // registers the resulting description; returns the description's path.
    QString importUnit(const QString &unit, const QUrl &wsdlUrl);
    Endpoint endpoint(const Peer &peer, const QString &path) const;
    std::unique_ptr<RemotableObject> newLoad(SoapClient &client) const;

    // Declared before the peers, so on destruction the peers stop before the directory holding
    // their record files is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<Peer> m_transport;
    std::unique_ptr<Peer> m_queries;
    // Every standard-error line from every import run. importCompletesTheUnitsFromThePublishedWsdl
    // scans these lines for anyType.
    QStringList m_importNotes;
};

QString tst_SoapPeers::importUnit(const QString &unit, const QUrl &wsdlUrl)
{
    // The flow of a deployment: the provider publishes its WSDL, the importer completes the
    // unit's description from it (saved as a file), the runtime loads that file.
    const HttpAnswer wsdl = httpRequest(wsdlUrl);
    // Status 0 means no answer at all. Looking for "definitions" is a quick check that the body is
    // a WSDL and not some other page.
    if (wsdl.status != 200 || !wsdl.body.contains("definitions"))
        throw SoapError(QStringLiteral("no WSDL at %1 (HTTP %2)").arg(wsdlUrl.toString()).arg(wsdl.status));
    const QString wsdlFile = m_dir.filePath(unit + QStringLiteral(".wsdl"));
    QFile out(wsdlFile);
    // A short write counts as a failure, so the importer never reads a truncated WSDL.
    if (!out.open(QIODevice::WriteOnly) || out.write(wsdl.body) != wsdl.body.size())
        throw SoapError(QStringLiteral("cannot write %1").arg(wsdlFile));
    out.close();
    const QString description = m_dir.filePath(unit + QStringLiteral(".xml"));
    QProcess importer;
    // The arguments are -o with the output path, then the seed description named after the unit
    // from the seeds directory, then the fetched WSDL. The seed is what the importer completes.
    importer.start(QStringLiteral(KOVAR_WSDLIMPORT),
                   {QStringLiteral("-o"), description, QStringLiteral(KOVAR_PEER_SEEDS "/") + unit + QStringLiteral(".xml"), wsdlFile});
    // A time-out, a crash and a nonzero exit all fail the import, and the importer's standard
    // error goes into the message.
    if (!importer.waitForFinished(kWatchdogMs) || importer.exitStatus() != QProcess::NormalExit || importer.exitCode() != 0)
        throw SoapError(QStringLiteral("kovar-wsdlimport failed on %1: %2").arg(unit, QString::fromUtf8(importer.readAllStandardError())));
    // Reached only after a successful run. The importer's remarks are kept for the test that
    // checks no type fell back to anyType.
    m_importNotes += QString::fromUtf8(importer.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // The runtime reads the saved file rather than anything held in memory, the same way a
    // deployment would.
    const BindingDescription binding = DescriptionReader::readFile(description);
    // Types go into one registry and interfaces into another, both under binding.unit.
    // cleanupTestCase unregisters the three names passed in initTestCase.
    RemotableTypeRegistry::instance().registerUnit(TypeCatalog::create(binding.unit, binding.types));
    InvokableRegistry::instance().registerUnit(binding.unit, binding.interfaces);
    return description;
}

void tst_SoapPeers::initTestCase()
{
    // In Qt Test, a failure in initTestCase skips every test function.
    QVERIFY(m_dir.isValid());
    // The transport peer serves one WSDL. The queries peer serves two services from one process
    // with one record file, so m_queries->lastRecord() shows whichever of the two was called last.
    m_transport = std::make_unique<Peer>(QStringLiteral(KOVAR_PEER_TRANSPORT), m_dir.filePath(QStringLiteral("transport.jsonl")),
                                         QStringList{QStringLiteral("/Cargas.svc=" KOVAR_PEER_TRANSPORT_WSDL)});
    m_queries = std::make_unique<Peer>(QStringLiteral(KOVAR_PEER_QUERIES), m_dir.filePath(QStringLiteral("queries.jsonl")),
                                       QStringList{QStringLiteral("/soap/IPQDCep=" KOVAR_PEER_CEP_WSDL),
                                                   QStringLiteral("/soap/IPQD=" KOVAR_PEER_MDE_WSDL)});
    // The "?wsdl" query fetches the published WSDL. The unit names here are the ones
    // cleanupTestCase unregisters.
    importUnit(QStringLiteral("PeerCargas"), m_transport->url(QStringLiteral("/Cargas.svc?wsdl")));
    importUnit(QStringLiteral("PeerCep"), m_queries->url(QStringLiteral("/soap/IPQDCep?wsdl")));
    importUnit(QStringLiteral("PeerMde"), m_queries->url(QStringLiteral("/soap/IPQD?wsdl")));
}

void tst_SoapPeers::cleanupTestCase()
{
    // The shipped units registered by registerAll are released first, then the imported units. The
    // peers are stopped last by closing their standard input.
    ServiceBindings::releaseAll();
    for (const QString &unit : {QStringLiteral("PeerCargas"), QStringLiteral("PeerCep"), QStringLiteral("PeerMde")}) {
        InvokableRegistry::unregisterUnit(unit);
        RemotableTypeRegistry::unregisterUnit(unit);
    }
    m_transport.reset();
    m_queries.reset();
}

Endpoint tst_SoapPeers::endpoint(const Peer &peer, const QString &path) const
{
    // The watchdog serves as the call time-out, so an ordinary call fails only when a peer hangs.
    // failuresOfTheConnection lowers it for its own rows.
    Endpoint target;
    target.address = peer.url(path);
    target.timeout = std::chrono::milliseconds(kWatchdogMs);
    return target;
}

void tst_SoapPeers::importCompletesTheUnitsFromThePublishedWsdl()
{
    // Every type the peers' schemas name was mapped: none fell back to anyType.
    for (const QString &note : std::as_const(m_importNotes))
        QVERIFY2(!note.contains(QLatin1String("anyType")), qPrintable(note));
    // Every operation of the seed is described now, and every class is complete.
    for (const QString &unit : {QStringLiteral("PeerCargas"), QStringLiteral("PeerCep"), QStringLiteral("PeerMde")}) {
        const BindingDescription binding = DescriptionReader::readFile(m_dir.filePath(unit + QStringLiteral(".xml")));
        // Only the first interface of each unit is checked, so each description must declare at
        // least one interface.
        for (const OperationDescription &operation : binding.interfaces.front().operations)
            QVERIFY2(operation.described, qPrintable(unit + QLatin1Char('.') + operation.name));
        for (const auto &type : binding.types)
            QVERIFY2(type->complete, qPrintable(unit + QLatin1Char('.') + type->name));
    }
    const auto catalog = RemotableTypeRegistry::instance().catalog(QStringLiteral("PeerCargas"));
    // The WSDL's derivation reached the catalog: CargaIntegracao2 extends Carga.
    QCOMPARE(catalog->get(QStringLiteral("CargaIntegracao2")).base, QStringLiteral("Carga"));
    QCOMPARE(catalog->get(QStringLiteral("TipoDocumentoRetorno")).values,
             (QStringList{QStringLiteral("Nenhum"), QStringLiteral("PDF"), QStringLiteral("XML"), QStringLiteral("Todos")}));
    const InterfaceDescription &cargas = InvokableRegistry::instance().interface(QStringLiteral("PeerCargas"), QStringLiteral("ICargas"));
    QCOMPARE(cargas.operation(QStringLiteral("AgruparCargas"))->returnName, QStringLiteral("AgruparCargasResult"));
    // The array parameter keeps the schema's array type name instead of a runtime-made one.
    QCOMPARE(cargas.operation(QStringLiteral("AgruparCargas"))->parameters.front().type, QStringLiteral("ArrayOfint"));
    const auto cep = RemotableTypeRegistry::instance().catalog(QStringLiteral("PeerCep"));
    // The SOAP-encoded array of the WSDL is the unit's array: no class of its own was added for it.
    QCOMPARE(cep->get(QStringLiteral("CepStructArray")).kind, TypeKind::Array);
    // The array type keeps the namespace from the RPC service's WSDL.
    QCOMPARE(cep->get(QStringLiteral("CepStructArray")).xmlNamespace, QStringLiteral("urn:U_PQD-IPQDCep"));
    QVERIFY(!cep->find(QStringLiteral("CepStructArray2")));
    // The count includes every member of CepStruct, so a member the import dropped or added shows
    // here.
    QCOMPARE(cep->members(QStringLiteral("CepStruct")).size(), 6);
}

// Builds the load that every transport test sends: scalar members, a nested Motorista, and two
// Pedidos. Numero is a base-class member, so each call also carries inheritance.
// loadTravelsBothWays then overrides one member per row, and the untouched ones are checked as
// controls.
std::unique_ptr<RemotableObject> tst_SoapPeers::newLoad(SoapClient &client) const
{
    auto load = client.newObject(QStringLiteral("CargaIntegracao2"));
    load->setInteger(QStringLiteral("Numero"), 4711);
    load->setString(QStringLiteral("Observacao"), QStringLiteral("primeira"));
    load->setString(QStringLiteral("Descricao"), kSpecial);
    load->setString(QStringLiteral("Destinatario"), QStringLiteral("Armazém Central"));
    load->setDecimal(QStringLiteral("ValorFrete"), QStringLiteral("1234.56"));
    load->setInteger(QStringLiteral("Identificador"), 1);
    load->setInteger(QStringLiteral("Volumes"), 3);
    // Given in UTC so that the comparison at the end of loadTravelsBothWays does not depend on the
    // local zone.
    load->setDateTime(QStringLiteral("DataCriacao"), QDateTime(QDate(2026, 12, 15), QTime(10, 30), Qt::UTC));
    load->setBoolean(QStringLiteral("Ativo"), true);
    load->setString(QStringLiteral("Tipo"), QStringLiteral("XML"));
    auto driver = client.newObject(QStringLiteral("Motorista"));
    driver->setString(QStringLiteral("Nome"), QStringLiteral("José Ñandú"));
    load->setObject(QStringLiteral("Motorista"), std::move(driver));
    // Each order is moved into a SoapValue. The array owns the objects from here on, and the load
    // owns the array.
    SoapArray orders;
    for (const char *number : {"P-1", "P-2"}) {
        auto order = client.newObject(QStringLiteral("Pedido"));
        order->setString(QStringLiteral("NumeroPedido"), QString::fromLatin1(number));
        order->setDecimal(QStringLiteral("Peso"), QStringLiteral("0.5"));
        orders.push_back(SoapValue::object(std::move(order)));
    }
    load->setArray(QStringLiteral("Pedidos"), std::move(orders));
    return load;
}

void tst_SoapPeers::loadTravelsBothWays_data()
{
    QTest::addColumn<QString>("member");
    // "how" selects both the setter used before the call and the check made on the echo after it.
    QTest::addColumn<QString>("how");        // text, absent, nil, decimal, long, short, datetime, bytes, enum
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("recorded");   // what the peer recorded; "null" for nothing
    // Absent and nil both reach the peer as null. Only the echo tells them apart: absent stays
    // unspecified, while nil is specified and null.
    QTest::newRow("optional member absent") << "Filial" << "absent" << "" << "null";
    QTest::newRow("optional member empty") << "Filial" << "text" << "" << "";
    QTest::newRow("required nillable member nil") << "Destinatario" << "nil" << "" << "null";
    QTest::newRow("required nillable member empty") << "Destinatario" << "text" << "" << "";
    QTest::newRow("non-Latin and XML special characters") << "Filial" << "text" << kSpecial << kSpecial;
    QTest::newRow("control characters kept") << "Observacao" << "text" << "linha 1\nlinha 2\ttab\r" << "linha 1\nlinha 2\ttab\r";
    QTest::newRow("largest decimal") << "ValorFrete" << "decimal" << kDecimalMax << kDecimalMax;
    QTest::newRow("smallest decimal") << "ValorFrete" << "decimal" << kDecimalMin << kDecimalMin;
    QTest::newRow("finest decimal") << "ValorMercadoria" << "decimal" << kDecimalTiny << kDecimalTiny;
    QTest::newRow("largest long") << "Identificador" << "long" << "9223372036854775807" << "9223372036854775807";
    QTest::newRow("smallest long") << "Identificador" << "long" << "-9223372036854775808" << "-9223372036854775808";
    QTest::newRow("smallest short") << "Volumes" << "short" << "-32768" << "-32768";
    // All three date-time rows name the same instant. recorded is in seconds since the epoch,
    // which the echo check multiplies by 1000.
    QTest::newRow("date-time in UTC") << "DataPrevista" << "datetime" << "2026-12-15T13:45:10Z" << "1797342310";
    QTest::newRow("date-time with offset") << "DataPrevista" << "datetime" << "2026-12-15T10:45:10-03:00" << "1797342310";
    // A local time (the test runs in São Paulo's zone, three hours behind UTC) is the same instant.
    QTest::newRow("date-time without zone, local") << "DataPrevista" << "localtime" << "2026-12-15T10:45:10" << "1797342310";
    // Sent through QByteArray::fromHex and compared back through toHex, so every byte must survive
    // both directions.
    QTest::newRow("bytes with zero and high bytes") << "Arquivo" << "bytes" << "00ff3c3e260d0a80" << "00ff3c3e260d0a80";
    // The enumeration is set by name, the peer records its number, and the echo must come back as
    // the name.
    QTest::newRow("enumeration") << "Tipo" << "enum" << "Todos" << "3";
}

void tst_SoapPeers::loadTravelsBothWays()
{
    QFETCH(QString, member);
    QFETCH(QString, how);
    QFETCH(QString, sent);
    QFETCH(QString, recorded);
    // A new client per row, pointed at the transport peer with the watchdog as time-out.
    SoapClient client(QStringLiteral("PeerCargas"), QStringLiteral("ICargas"), endpoint(*m_transport, QStringLiteral("/Cargas.svc")));
    auto load = newLoad(client);
    // The first branch clears the member's specified flag. The second stores an empty SoapValue,
    // which is nil. The rest store a typed value parsed from "sent". A "how" outside the list
    // changes nothing.
    if (how == QLatin1String("absent"))
        load->setSpecified(member, false);
    else if (how == QLatin1String("nil"))
        load->set(member, SoapValue());
    else if (how == QLatin1String("text") || how == QLatin1String("enum"))
        load->setString(member, sent);
    else if (how == QLatin1String("decimal"))
        load->setDecimal(member, sent);
    else if (how == QLatin1String("long") || how == QLatin1String("short"))
        load->setInteger(member, sent.toLongLong());
    else if (how == QLatin1String("datetime"))
        load->setDateTime(member, QDateTime::fromString(sent, Qt::ISODate));
    else if (how == QLatin1String("localtime"))
        load->setDateTime(member, QDateTime(QDate::fromString(sent.left(10), Qt::ISODate), QTime::fromString(sent.mid(11), Qt::ISODate), Qt::LocalTime));
    else if (how == QLatin1String("bytes"))
        load->set(member, SoapValue::bytes(QByteArray::fromHex(sent.toLatin1())));
    // Arguments are positional; EcoarCarga takes the load as its only argument.
    SoapArray arguments;
    arguments.push_back(SoapValue::object(std::move(load)));
    SoapResponse response;
    try {
        response = client.invoke(QStringLiteral("EcoarCarga"), arguments);
    } catch (const SoapError &error) {
        // A SoapError becomes a test failure carrying the runtime's message instead of an escaped
        // exception.
        QFAIL(qPrintable(error.message()));
    }

    // Arrived as sent.
    const QJsonObject record = m_transport->lastRecord();
    QCOMPARE(record.value(QStringLiteral("operation")).toString(), QStringLiteral("EcoarCarga"));
    // The peer records the SOAPAction header the client sent.
    QCOMPARE(record.value(QStringLiteral("action")).toString(), QStringLiteral("http://tempuri.org/ICargas/EcoarCarga"));
    const QJsonObject values = record.value(QStringLiteral("values")).toObject();
    // The peer keys its values by dotted paths from the parameter name. Nested objects add their
    // member ("Motorista.Nome"), and arrays add "count" or a zero-based index; so "Pedidos.1" is
    // the second order, P-2.
    const QJsonValue arrived = values.value(QStringLiteral("cargaIntegracao.") + member);
    // The "null" marker in the data stands for a JSON null in the record.
    if (recorded == QLatin1String("null"))
        QVERIFY2(arrived.isNull(), qPrintable(arrived.toVariant().toString()));
    else
        QCOMPARE(arrived.toString(), recorded);
    // These members are not overridden by any row, so they show that changing one member disturbs
    // no other.
    QCOMPARE(values.value(QStringLiteral("cargaIntegracao.Descricao")).toString(), kSpecial);
    QCOMPARE(values.value(QStringLiteral("cargaIntegracao.Motorista.Nome")).toString(), QStringLiteral("José Ñandú"));
    QCOMPARE(values.value(QStringLiteral("cargaIntegracao.Pedidos.count")).toString(), QStringLiteral("2"));
    QCOMPARE(values.value(QStringLiteral("cargaIntegracao.Pedidos.1.NumeroPedido")).toString(), QStringLiteral("P-2"));
    QCOMPARE(values.value(QStringLiteral("cargaIntegracao.Numero")).toString(), QStringLiteral("4711")); // the base class's member

    // Read back as the peer wrote it.
    const RemotableObject *result = response.result.toObject();
    QCOMPARE(result->value(QStringLiteral("Mensagem")).toText(), kPeerMessage);
    // The peer leaves DataRetorno out of its answer, and the reader must keep it unspecified
    // instead of giving it a default.
    QVERIFY(!result->isSpecified(QStringLiteral("DataRetorno")));
    const RemotableObject *echo = result->value(QStringLiteral("Objeto")).toObject();
    const SoapValue &back = echo->value(member);
    if (how == QLatin1String("absent")) {
        QVERIFY(!echo->isSpecified(member));
    } else if (how == QLatin1String("nil")) {
        QVERIFY(echo->isSpecified(member));
        QVERIFY(back.isNull());
    } else if (how == QLatin1String("text") || how == QLatin1String("enum")) {
        QCOMPARE(back.toText(), sent);
    } else if (how == QLatin1String("decimal")) {
        QCOMPARE(back.toDecimal(), sent);
    } else if (how == QLatin1String("long") || how == QLatin1String("short")) {
        QCOMPARE(back.toInteger(), sent.toLongLong());
    } else if (how == QLatin1String("datetime") || how == QLatin1String("localtime")) {
        // Compared as instants, so the zone the reader attaches to the returned value does not
        // matter.
        QCOMPARE(back.toDateTime().toMSecsSinceEpoch(), recorded.toLongLong() * 1000);
    } else if (how == QLatin1String("bytes")) {
        QCOMPARE(back.toBytes().toHex(), sent.toLatin1());
    }
    // QDateTime equality compares instants, so an echo that was shifted by the local offset fails
    // here.
    QCOMPARE(echo->value(QStringLiteral("DataCriacao")).toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(10, 30), Qt::UTC));
    QCOMPARE(echo->value(QStringLiteral("Pedidos")).toArray().size(), size_t(2));
    // The echo is read back as the derived class, not the declared base.
    QCOMPARE(echo->typeName(), QStringLiteral("CargaIntegracao2"));
}

void tst_SoapPeers::derivedClassTravelsWhereTheBaseIsDeclared()
{
    SoapClient client(QStringLiteral("PeerCargas"), QStringLiteral("ICargas"), endpoint(*m_transport, QStringLiteral("/Cargas.svc")));
    // The operation declares the base class Carga, yet a CargaIntegracao2 is sent, so the envelope
    // must name the derived type for the peer to accept it.
    QCOMPARE(client.interface().operation(QStringLiteral("RegistrarCarga"))->parameters.front().type, QStringLiteral("Carga"));
    SoapArray arguments;
    arguments.push_back(SoapValue::object(newLoad(client)));
    SoapResponse response;
    try {
        response = client.invoke(QStringLiteral("RegistrarCarga"), arguments);
    } catch (const SoapError &error) {
        QFAIL(qPrintable(error.message()));
    }
    const QJsonObject values = m_transport->lastRecord().value(QStringLiteral("values")).toObject();
    // The peer records the class it decoded, which shows the derived type crossed the wire instead
    // of being cut down to Carga.
    QCOMPARE(values.value(QStringLiteral("carga.class")).toString(), QStringLiteral("CargaIntegracao"));
    QCOMPARE(values.value(QStringLiteral("carga.Descricao")).toString(), kSpecial);
    QCOMPARE(values.value(QStringLiteral("carga.Pedidos.count")).toString(), QStringLiteral("2"));
    const RemotableObject *back = response.result.toObject();
    QCOMPARE(back->typeName(), QStringLiteral("CargaIntegracao2"));
    QCOMPARE(back->value(QStringLiteral("Descricao")).toText(), kSpecial);
    // A member of the base class read from the derived object returned by the peer.
    QCOMPARE(back->value(QStringLiteral("Numero")).toInteger(), 4711);
}

void tst_SoapPeers::arraysTravelBothWays_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("empty array") << 0;
    // With 10,000 items, large encodings are covered along with the empty edge case.
    QTest::newRow("10,000 items") << 10000;
}

void tst_SoapPeers::arraysTravelBothWays()
{
    QFETCH(int, count);
    SoapClient client(QStringLiteral("PeerCargas"), QStringLiteral("ICargas"), endpoint(*m_transport, QStringLiteral("/Cargas.svc")));
    SoapArray items;
    long long sum = 0;
    // Item i is i*7−3. For count 3 that gives −3, 4 and 11, whose sum is 12 and last item 11, the
    // values the record must show.
    for (int i = 0; i < count; ++i) {
        items.push_back(SoapValue::integer(i * 7 - 3));
        sum += i * 7 - 3;
    }
    SoapArray arguments;
    arguments.push_back(SoapValue::array(std::move(items)));
    // Invoked outside a try, so a SoapError here leaves the test function as an exception.
    const SoapResponse grouped = client.invoke(QStringLiteral("AgruparCargas"), arguments);
    const QJsonObject values = m_transport->lastRecord().value(QStringLiteral("values")).toObject();
    QCOMPARE(values.value(QStringLiteral("ProtocoloCargas.count")).toString(), QString::number(count));
    QCOMPARE(values.value(QStringLiteral("ProtocoloCargas.sum")).toString(), QString::number(sum));
    if (count > 0)
        QCOMPARE(values.value(QStringLiteral("ProtocoloCargas.last")).toString(), QString::number((count - 1) * 7 - 3));
    // AgruparCargas answers with the number of items it received.
    QCOMPARE(grouped.result.toObject()->value(QStringLiteral("Objeto")).toInteger(), count);

    SoapArray quantity;
    quantity.push_back(SoapValue::integer(count));
    // ListarProtocolos answers with the number of items it is asked for, numbered from 0.
    const SoapResponse listed = client.invoke(QStringLiteral("ListarProtocolos"), quantity);
    const SoapValue &list = listed.result.toObject()->value(QStringLiteral("Objeto"));
    QCOMPARE(list.toArray().size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        // Stops at the first mismatch and names that index, so 10,000 items do not flood the
        // output.
        if (list.toArray().at(i).toInteger() != i)
            QFAIL(qPrintable(QStringLiteral("item %1 read as %2").arg(i).arg(list.toArray().at(i).toInteger())));
    }
}

void tst_SoapPeers::faultCarriesCodeAndStringOverHttp500()
{
    // XML special characters and accents that must come back intact in the faultstring and in the
    // record.
    const QString reason = QStringLiteral("Carga já averbada & <bloqueada>");
    SoapClient client(QStringLiteral("PeerCargas"), QStringLiteral("ICargas"), endpoint(*m_transport, QStringLiteral("/Cargas.svc")));
    SoapArray arguments;
    arguments.push_back(SoapValue::integer(77));
    arguments.push_back(SoapValue::text(reason));
    // The peer answers a fault with HTTP 500, as SOAP 1.1 and the Basic Profile require.
    const HttpAnswer raw = httpRequest(m_transport->url(QStringLiteral("/Cargas.svc")),
                                       client.requestEnvelope(QStringLiteral("AverbarCarga"), arguments),
                                       "http://tempuri.org/ICargas/AverbarCarga");
    QCOMPARE(raw.status, 500);
    QVERIFY(raw.body.contains("Fault"));
    // Only a SoapFault is caught. A return without a fault fails the row, and any other SoapError
    // leaves the function as an exception.
    try {
        client.invoke(QStringLiteral("AverbarCarga"), arguments);
        QFAIL("no fault raised");
    } catch (const SoapFault &fault) {
        // The fault code is Client in the SOAP 1.1 envelope namespace, as split into namespace and
        // local name by the runtime.
        QCOMPARE(fault.faultCodeNamespace(), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
        QCOMPARE(fault.faultCodeName(), QStringLiteral("Client"));
        QCOMPARE(fault.faultString(), reason);
        QVERIFY2(fault.detail().contains(QLatin1String("recusado")), qPrintable(fault.detail()));
    }
    // The fault did not stop the peer from recording the request it refused.
    QCOMPARE(m_transport->lastRecord().value(QStringLiteral("values")).toObject().value(QStringLiteral("motivo")).toString(), reason);
}

void tst_SoapPeers::failuresOfTheConnection_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<qint64>("maxResponseBytes");
    QTest::addColumn<QString>("reason");
    // A configured time-out against a peer that never answers: the outcome is checked, never the time.
    QTest::newRow("a peer that never answers") << "Aguardar" << 200 << qint64(8 << 20) << "did not answer within 200 ms";
    // Asking for 10,000 protocols produces an answer far larger than the 4096-byte limit.
    QTest::newRow("an answer over the response limit") << "ListarProtocolos" << kWatchdogMs << qint64(4096) << "larger than the 4096 bytes";
    QTest::newRow("a peer that closes half-way") << "InterromperResposta" << kWatchdogMs << qint64(8 << 20) << "closed the connection";
}

void tst_SoapPeers::failuresOfTheConnection()
{
    QFETCH(QString, operation);
    QFETCH(int, timeoutMs);
    QFETCH(qint64, maxResponseBytes);
    QFETCH(QString, reason);
    Endpoint target = endpoint(*m_transport, QStringLiteral("/Cargas.svc"));
    // These two settings override the endpoint's watchdog defaults for this row only.
    target.timeout = std::chrono::milliseconds(timeoutMs);
    target.maxResponseBytes = maxResponseBytes;
    SoapClient client(QStringLiteral("PeerCargas"), QStringLiteral("ICargas"), target);
    SoapArray arguments;
    // Aguardar takes no arguments. The other two operations get 10000, which ListarProtocolos
    // takes as its item count.
    if (operation != QLatin1String("Aguardar"))
        arguments.push_back(SoapValue::integer(10000));
    // Taken before the call so that the check below proves exactly one new record.
    const int before = m_transport->recordCount();
    try {
        client.invoke(operation, arguments);
        QFAIL("the call succeeded");
    } catch (const SoapFault &fault) {
        QFAIL(qPrintable(fault.message()));
    } catch (const SoapError &error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    if (operation == QLatin1String("Aguardar"))
        return; // whether the peer had even read the request when the client gave up depends on the machine
    // An answer (or its beginning) came, so the peer had recorded the request.
    QCOMPARE(m_transport->recordCount(), before + 1);
    QCOMPARE(m_transport->lastRecord().value(QStringLiteral("operation")).toString(), operation);
}

void tst_SoapPeers::rpcPostalCodes_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("empty array") << 0;
    QTest::newRow("10,000 items") << 10000;
}

void tst_SoapPeers::rpcPostalCodes()
{
    QFETCH(int, count);
    // The RPC service on the queries peer. Its arguments are positional and match the signature
    // order.
    SoapClient client(QStringLiteral("PeerCep"), QStringLiteral("IPQDCep"), endpoint(*m_queries, QStringLiteral("/soap/IPQDCep")));
    SoapArray arguments;
    // Nil must reach the peer as a null, not as an empty string.
    arguments.push_back(SoapValue()); // nil
    arguments.push_back(SoapValue::text(kSpecial));
    // The count travels as text, and the peer returns that many items.
    arguments.push_back(SoapValue::text(QString::number(count)));
    const SoapResponse response = client.invoke(QStringLiteral("ConsultaCep"), arguments);

    const QJsonObject record = m_queries->lastRecord();
    // This service's SOAPAction has the "namespace#operation" form, not the form used by the
    // transport service.
    QCOMPARE(record.value(QStringLiteral("action")).toString(), QStringLiteral("urn:U_PQD-IPQDCep#ConsultaCep"));
    const QJsonObject values = record.value(QStringLiteral("values")).toObject();
    QVERIFY(values.value(QStringLiteral("pHashAut")).isNull());
    QCOMPARE(values.value(QStringLiteral("cep")).toString(), kSpecial);

    // The result is the array itself, not an object wrapping it.
    const SoapArray &items = response.result.toArray();
    QCOMPARE(items.size(), size_t(count));
    // Large counts are sampled every 997th item: 0, 997 and so on up to 9970, which is eleven
    // items for 10,000. Small counts check every item, and 0 checks none.
    for (int i = 0; i < count; i += count > 100 ? 997 : 1) {
        const RemotableObject *item = items.at(i).toObject();
        // The municipality code grows by one per index; for example, i = 997 gives 3551305.
        QCOMPARE(item->value(QStringLiteral("cod_munic")).toText(), QString::number(3550308 + i));
        QCOMPARE(item->value(QStringLiteral("cep")).toText(), kSpecial);
        QCOMPARE(item->value(QStringLiteral("endereco")).toText(),
                 QStringLiteral("Rua São João & Av. <Brasil> \"Centro\" — Ελληνικά 日本語"));
        QCOMPARE(item->value(QStringLiteral("nome_munic")).toText(), QStringLiteral("São Paulo"));
        // QString compares null and empty as equal, so odd items pass whether the peer left bairro
        // empty or wrote an empty string.
        QCOMPARE(item->value(QStringLiteral("bairro")).toText(), i % 2 ? QString() : QStringLiteral("Sé"));
    }
}

void tst_SoapPeers::rpcInvoicesBytesAndVarParameters()
{
    SoapClient client(QStringLiteral("PeerMde"), QStringLiteral("IPQD"), endpoint(*m_queries, QStringLiteral("/soap/IPQD")));
    SoapArray query;
    // Six positional arguments. The last contains <, >, & and quotes that must arrive as plain
    // text.
    query.push_back(SoapValue::text(QStringLiteral("grupo")));
    query.push_back(SoapValue::text(QStringLiteral("12.345.678/0001-90")));
    query.push_back(SoapValue::text(QStringLiteral("2026-12-01")));
    query.push_back(SoapValue::text(QStringLiteral("2026-12-15")));
    query.push_back(SoapValue::integer(2));
    query.push_back(SoapValue::text(QStringLiteral("situacao <> 'C' & x > 1")));
    const SoapResponse invoices = client.invoke(QStringLiteral("ConsultaNotasDestinadas"), query);
    QCOMPARE(m_queries->lastRecord().value(QStringLiteral("values")).toObject().value(QStringLiteral("customwhere")).toString(),
             QStringLiteral("situacao <> 'C' & x > 1"));
    QCOMPARE(invoices.result.toArray().size(), size_t(2));
    const RemotableObject *second = invoices.result.toArray().at(1).toObject();
    // INT_MAX − 1 and INT_MIN + 1: values at the edge of 32 bits that must come back unchanged.
    QCOMPARE(second->value(QStringLiteral("nnf")).toInteger(), 2147483646);
    QCOMPARE(second->value(QStringLiteral("codnf")).toInteger(), -2147483647);
    // Markup inside a string element comes back as text, not as parsed elements.
    QCOMPARE(second->value(QStringLiteral("xmldestinatario")).toText(), QStringLiteral("<NFe><infNFe Id=\"NFe1\"/></NFe>"));
    QCOMPARE(second->value(QStringLiteral("dtcancelamento")).toText(), QString());

    SoapArray key;
    key.push_back(SoapValue::text(QStringLiteral("grupo")));
    key.push_back(SoapValue::text(QStringLiteral("35261212345678000199550010000000011")));
    // The same bytes the "bytes" row of loadTravelsBothWays sends, here returned as the
    // operation's result.
    QCOMPARE(client.invoke(QStringLiteral("XmlArmazenado"), key).result.toBytes(), QByteArray::fromHex("00ff3c3e260d0a80"));

    // The peer answers the var parameters Params and OwnerData with their input plus " (lido)".
    // RecsOut is out-only. outParameter's pointer is dereferenced directly, so each of these names
    // must be in the response.
    SoapArray records;
    records.push_back(SoapValue::text(QStringLiteral("prvNotas")));
    records.push_back(SoapValue::integer(-1));
    records.push_back(SoapValue::integer(0));
    records.push_back(SoapValue::text(QStringLiteral("select * from nfe where a < b")));
    records.push_back(SoapValue::text(QStringLiteral("p")));
    records.push_back(SoapValue::text(QStringLiteral("ção")));
    const SoapResponse response = client.invoke(QStringLiteral("AS_GetRecords"), records);
    const QJsonObject values = m_queries->lastRecord().value(QStringLiteral("values")).toObject();
    // Count is recorded as the text "-1", the way the peer records every value.
    QCOMPARE(values.value(QStringLiteral("Count")).toString(), QStringLiteral("-1"));
    QCOMPARE(values.value(QStringLiteral("OwnerData")).toString(), QStringLiteral("ção"));
    QCOMPARE(response.result.toText(), QStringLiteral("<DATAPACKET Version=\"2.0\"/>"));
    QCOMPARE(response.outParameter(QStringLiteral("Params"))->toText(), QStringLiteral("p (lido)"));
    QCOMPARE(response.outParameter(QStringLiteral("OwnerData"))->toText(), QStringLiteral("ção (lido)"));
    QCOMPARE(response.outParameter(QStringLiteral("RecsOut"))->toInteger(), 0);
}

void tst_SoapPeers::shippedQueryDescriptionsMatchThePeersWsdl_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("wsdl");
    QTest::addColumn<QString>("structure");
    QTest::newRow("WS_CEP") << "WS_CEP" << KOVAR_PEER_CEP_WSDL << "CepStruct";
    QTest::newRow("WS_MDE") << "WS_MDE" << KOVAR_PEER_MDE_WSDL << "NFeStruct";
}

void tst_SoapPeers::shippedQueryDescriptionsMatchThePeersWsdl()
{
    // The peer's WSDL imported into a copy of the shipped description changes none of its classes.
    QFETCH(QString, unit);
    QFETCH(QString, wsdl);
    QFETCH(QString, structure);
    // The shipped description is a Qt resource. The importer runs as a separate process and cannot
    // read it, so it is first copied to a real file.
    QFile resource(QStringLiteral(":/services/%1.xml").arg(unit));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QString copy = m_dir.filePath(unit + QStringLiteral("-copy.xml"));
    QFile out(copy);
    // This checks only that something was written, not that the whole resource was.
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(resource.readAll()) > 0);
    out.close();
    const QString imported = m_dir.filePath(unit + QStringLiteral("-imported.xml"));
    QProcess importer;
    importer.start(QStringLiteral(KOVAR_WSDLIMPORT), {QStringLiteral("-o"), imported, copy, wsdl});
    QVERIFY(importer.waitForFinished(kWatchdogMs));
    // Only the exit code is checked, after waitForFinished has already failed the test on a
    // time-out.
    QVERIFY2(importer.exitCode() == 0, importer.readAllStandardError().constData());
    const BindingDescription binding = DescriptionReader::readFile(imported);
    // Built standalone and never registered, so it cannot replace the shipped unit that
    // registerAll puts in the registry.
    const auto importedCatalog = TypeCatalog::create(binding.unit, binding.types);
    // Registers the module's shipped units. Both shipped tests call it on every row, and
    // cleanupTestCase releases them with releaseAll.
    ServiceBindings::registerAll();
    const auto shippedCatalog = RemotableTypeRegistry::instance().catalog(unit);
    // Lists "name:type" in catalog order, so the comparison also catches renamed, retyped or
    // reordered members.
    auto members = [](const TypeCatalog &catalog, const QString &name) {
        QStringList list;
        for (const MemberDescription &member : catalog.members(name))
            list.append(member.name + QLatin1Char(':') + member.type);
        return list;
    };
    QCOMPARE(members(*importedCatalog, structure), members(*shippedCatalog, structure));
    QCOMPARE(importedCatalog->get(structure).xmlNamespace, shippedCatalog->get(structure).xmlNamespace);
}

void tst_SoapPeers::shippedQueryBindingsAgainstThePeer_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("operation");
    // The expected record also supplies each call's arguments, by parameter name.
    QTest::addColumn<QByteArray>("recorded"); // every value the peer read, as JSON
    QTest::newRow("WS_CEP ConsultaCep") << "WS_CEP" << "IPQDCep" << "ConsultaCep"
        << QByteArray(R"({"pHashAut":null,"cep":"Ação «São Paulo» & <Ltda>","pInfo":"2"})");
    QTest::newRow("WS_MDE ConsultaNotasDestinadas") << "WS_MDE" << "IPQD" << "ConsultaNotasDestinadas"
        << QByteArray(R"({"grupo":"g <1>","cnpj":"12.345.678/0001-90","datainicial":"2026-12-01","datafinal":"2026-12-15",)"
                      R"("limit":"-2147483648","customwhere":"situacao <> 'C' & x > 1"})");
    QTest::newRow("WS_MDE XmlArmazenado") << "WS_MDE" << "IPQD" << "XmlArmazenado"
        << QByteArray(R"({"grupo":null,"chave":"35261212345678000199550010000000011 & <x>"})");
    QTest::newRow("WS_MDE AS_GetRecords") << "WS_MDE" << "IPQD" << "AS_GetRecords"
        << QByteArray(R"({"ProviderName":"prvNotas","Count":"2147483647","Options":"-1",)"
                      R"("CommandText":"select * from nfe where a < b and c > 'd' & e","Params":"p","OwnerData":"ção"})");
}

void tst_SoapPeers::shippedQueryBindingsAgainstThePeer()
{
    // Through the module's own registration of the shipped units, not the units imported above.
    QFETCH(QString, unit);
    QFETCH(QString, interface);
    QFETCH(QString, operation);
    QFETCH(QByteArray, recorded);
    // The calls go through the shipped descriptions, which are not the units imported from the
    // peer in initTestCase.
    ServiceBindings::registerAll();
    const QJsonObject expected = QJsonDocument::fromJson(recorded).object();
    // A row whose JSON fails to parse gives an empty object and would otherwise pass without
    // checking anything.
    QVERIFY(!expected.isEmpty());
    // The same /soap/ paths the queries peer was started with.
    SoapClient client(unit, interface, endpoint(*m_queries, QStringLiteral("/soap/") + interface));
    // The signature pointer is used without a check, so each row must name an operation the
    // shipped interface declares.
    const OperationDescription *signature = client.interface().operation(operation);
    SoapArray arguments;
    // Arguments follow the shipped signature's parameter order, and out parameters are skipped.
    // JSON null becomes nil, an xsd::Int parameter's text is parsed to an integer, and anything
    // else goes as text.
    for (const ParameterDescription &parameter : signature->parameters) {
        if (parameter.direction == ParameterDirection::Out)
            continue;
        const QJsonValue value = expected.value(parameter.name);
        if (value.isNull())
            arguments.push_back(SoapValue());
        else if (parameter.type == xsd::Int)
            arguments.push_back(SoapValue::integer(value.toString().toLongLong()));
        else
            arguments.push_back(SoapValue::text(value.toString()));
    }
    const SoapResponse response = client.invoke(operation, arguments);
    const QJsonObject record = m_queries->lastRecord();
    // The action comes from the shipped interface, so a mismatch shows a SOAPAction that differs
    // from the peer's WSDL.
    QCOMPARE(record.value(QStringLiteral("action")).toString(), client.interface().soapActionFor(operation));
    // The whole values object must match, so a value that went to the wrong parameter, an extra
    // one or a missing one all fail.
    QCOMPARE(record.value(QStringLiteral("values")).toObject(), expected);
    if (operation == QLatin1String("XmlArmazenado"))
        QCOMPARE(response.result.toBytes(), QByteArray::fromHex("00ff3c3e260d0a80"));
    if (operation == QLatin1String("AS_GetRecords"))
        QCOMPARE(response.outParameter(QStringLiteral("OwnerData"))->toText(), QStringLiteral("ção (lido)"));
    if (operation == QLatin1String("ConsultaCep"))
        QCOMPARE(response.result.toArray().size(), size_t(2));
}

// A custom main instead of the Qt Test macro, so TZ can be set before anything in the process
// reads its time zone.
int main(int argc, char *argv[])
{
    // Local times in a zone that is not UTC, so that a local time written as if it were UTC shows.
    qputenv("TZ", "America/Sao_Paulo");
    QCoreApplication app(argc, argv);
    tst_SoapPeers test;
    // Sets the source directory that QFINDTESTDATA searches.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soappeers.moc"
