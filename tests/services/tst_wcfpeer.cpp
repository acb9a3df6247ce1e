// The runtime and the WSDL importer against a WCF service hosted by Mono (peers/wcf): its WSDL and
// schemas are fetched as a site fetches them (?wsdl, then each ?xsd=xsdN it imports), the importer
// completes a unit that knows the operations by name only, and every operation is invoked through
// SoapClient. Values are compared on both sides: in what the client reads back, and in what the
// service's own data-contract serializer read (the peer records each request as it re-serializes it).

#include "watchdog.h"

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
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace kovar::soap;

namespace {

// Every wait on the peer has this bound: a hung peer fails the test, it does not hang it. No
// check depends on how long anything took.
constexpr int kWatchdogMs = 120000;

// Unit name that keys this test's registrations in both registries and names the description file
// the importer writes. The importer fills it from the seed given on its command line;
// cleanupTestCase unregisters it under the same name.
const QString kUnit = QStringLiteral("PeerWcfCargas");
// Mixes characters that XML must escape (&, <, >, both quote kinds, a "]]>" sequence) with
// accented Latin, CJK and Greek text and one character outside the Basic Multilingual Plane. The
// value must survive escaping and UTF-8 encoding in both directions unchanged.
const QString kSpecial = QStringLiteral("Ação «São Paulo» & <Ltda> \"aspas\" 'apóstrofo' ]]> — 日本語 Ελληνικά \U0001F69A");
// Must match, character for character, the text the peer puts in Mensagem and in the Descricao of
// loads it builds, because several tests compare against it with QCOMPARE.
const QString kPeerMessage = QStringLiteral("Carga recebida: ação «ok» & <fim> \"aspas\" 'apóstrofo' — 日本語");

// Asks the OS for an unused loopback port by listening on port 0 and reading the port that was
// assigned. The probe closes when it goes out of scope, so the peer can then bind that number.
int freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Blocks on a local event loop until the reply finishes or the watchdog fires. The HTTP status is
// read afterwards: if the timer quit the loop first, no status has arrived, it reads as 0, and the
// function throws like any other non-200 answer.
QByteArray httpGet(const QUrl &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWatchdogMs, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // The manager is local to this function, so the reply is deleted here, before the manager
    // leaves scope.
    delete reply;
    if (status != 200)
        throw SoapError(QStringLiteral("GET %1 answered HTTP %2").arg(url.toString()).arg(status));
    return body;
}

// The schemas a WCF WSDL imports, where it says to fetch them.
QList<QUrl> importedSchemas(const QByteArray &wsdl)
{
    // Walks every element of the WSDL and keeps the schemaLocation of each import element. For
    // example "...Cargas.svc?xsd=xsd0" is kept and "...Cargas.svc?xsd=" is dropped.
    QList<QUrl> schemas;
    QXmlStreamReader xml(wsdl);
    // readNextStartElement returns false at an end element as well as at the end of input, so the
    // atEnd test keeps the loop going past end elements until the whole document has been read.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("import")) {
            const QUrl location(xml.attributes().value(QStringLiteral("schemaLocation")).toString());
            // Mono also names the XML Schema namespace itself, with an empty ?xsd=: nothing to fetch.
            if (!location.isEmpty() && !location.query().endsWith(QLatin1Char('=')))
                schemas.append(location);
        }
    }
    return schemas;
}

// A request as the service's serializer read it, one "path=value" line per element, in document
// order: "Carga/Pedidos/Pedido/NumeroPedido=P-1", "Carga/Tentativas=nil", "Carga/Remetente@type=PessoaJuridica".
QStringList flatten(const QByteArray &recorded)
{
    QStringList lines;
    QStringList path;
    QString text;
    QXmlStreamReader xml(recorded);
    const QString instance = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            path.append(xml.name().toString());
            // Setting text to an empty, non-null string here means a leaf with no characters still
            // gives "path=" at its end. For example <string/> inside Etiquetas becomes
            // "Carga/Etiquetas/string=".
            text = QStringLiteral(""); // an empty element is a line of its own
            // The attribute is looked up by the XML Schema instance namespace, so the prefix the
            // serializer chose does not matter. section(':', -1) then drops the prefix from the
            // value, turning "b:PessoaJuridica" into "PessoaJuridica".
            if (!xml.attributes().value(instance, QStringLiteral("type")).isEmpty())
                lines.append(path.join(QLatin1Char('/')) + QStringLiteral("@type=")
                             + xml.attributes().value(instance, QStringLiteral("type")).toString().section(QLatin1Char(':'), -1));
            // An element marked xsi:nil="true" is recorded as the word nil, not as an empty value.
            // This lets "Carga/Tentativas=nil" be told apart from an empty string.
            if (xml.attributes().value(instance, QStringLiteral("nil")) == QLatin1String("true"))
                text = QStringLiteral("nil");
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            // After each end element, text is reset to null. An enclosing element such as Carga,
            // whose content was only child elements, therefore still has null text at its own end
            // and yields no line.
            if (!text.isNull())
                lines.append(path.join(QLatin1Char('/')) + QLatin1Char('=') + text);
            text = QString();
            path.removeLast();
            break;
        default:
            break;
        }
    }
    return lines;
}

// Owns the peer's process for the whole test case. The constructor returns only after the peer has
// said which port it listens on. Each request the peer serves is appended to the record file,
// which lastRecord reads back.
class WcfPeer
{
public:
    // The port is chosen before the process starts and passed to it. The peer's first line of
    // output must then echo it back as "port N"; any other line aborts the test case with what the
    // peer printed.
    WcfPeer(const QString &recordFile)
        : m_recordFile(recordFile)
        , m_port(freeLoopbackPort())
    {
        // The peer in UTC, so that what it records of a date-time does not depend on the machine's zone.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        m_process.setProcessEnvironment(environment);
        // Forwarding standard error leaves only standard output to be parsed, so the readiness
        // line cannot be mixed with the peer's diagnostics.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(KOVAR_MONO), {QStringLiteral(KOVAR_PEER_WCF), QString::number(m_port), recordFile});
        if (!m_process.waitForStarted(kWatchdogMs))
            throw SoapError(QStringLiteral("cannot start mono: %1").arg(m_process.errorString()));
        QByteArray line;
        // Output can arrive in pieces, so reads accumulate until a newline is seen. Each wait has
        // the full watchdog bound, and a timeout throws with whatever partial line was received.
        while (!line.endsWith('\n')) {
            if (!m_process.waitForReadyRead(kWatchdogMs))
                throw SoapError(QStringLiteral("the WCF peer did not start: %1").arg(QString::fromUtf8(line)));
            line += m_process.readAll();
        }
        if (line.trimmed() != "port " + QByteArray::number(m_port))
            throw SoapError(QStringLiteral("the WCF peer said \"%1\"").arg(QString::fromUtf8(line)));
    }
    // Closes the peer's standard input and waits for it to exit. If it is still running when the
    // bound runs out, it is killed, so the test process never waits on it forever.
    ~WcfPeer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kWatchdogMs))
            m_process.kill();
    }

    QUrl url(const QString &query = QString()) const
    {
        QUrl url(QStringLiteral("http://127.0.0.1:%1/Cargas.svc").arg(m_port));
        url.setQuery(query);
        return url;
    }

    // The last request the peer recorded for `operation`, flattened.
    QStringList lastRecord(const QString &operation) const
    {
        QFile file(m_recordFile);
        // A missing or unreadable record file gives an empty list, and so does an operation with
        // no recorded line, since flatten of an empty array yields nothing. A test comparing
        // against expected lines then fails instead of throwing.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray last;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The trailing space keeps one operation from matching another whose name it is a
            // prefix of. The offset uses the name's QChar count, which equals its UTF-8 length for
            // the ASCII operation names used here.
            if (line.startsWith(operation.toUtf8() + ' '))
                last = line.mid(operation.size() + 1);
        }
        return flatten(last);
    }

private:
    QString m_recordFile;
    int m_port;
    QProcess m_process;
};

} // namespace

class tst_WcfPeer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void importCompletesTheUnitFromWhatTheServicePublishes();
    void loadTravelsToTheServiceAndBack();
    void readsWhatTheServiceWrites();
    void valuesReadFromTheServiceGoBackUnchanged();
    void arraysOfIntegers();
    void faultWithExceptionDetail();
    void shippedTransportDescriptionMatchesWhatWcfPublishes_data();
    void shippedTransportDescriptionMatchesWhatWcfPublishes();
    void shippedTransportBindingAgainstThePeer_data();
    void shippedTransportBindingAgainstThePeer();

private:
    SoapClient client() const;
    std::unique_ptr<RemotableObject> newLoad(const SoapClient &client) const;

    // Holds the record file, the fetched WSDL and schemas, and every description the importer
    // writes. All of it is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<WcfPeer> m_peer;
    QStringList m_importNotes;
    // File paths, not contents. The shipped-description test passes these same files to a second
    // importer run.
    QStringList m_published; // the WSDL and schemas as fetched
};

void tst_WcfPeer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // One watchdog covers the whole setup: starting the peer, fetching its WSDL and schemas, and
    // running the importer. The limit is 300 seconds, longer than any single wait.
    kovar::test::Watchdog watchdog(QStringLiteral("starting the WCF peer and importing its WSDL"), std::chrono::seconds(300));
    m_peer = std::make_unique<WcfPeer>(m_dir.filePath(QStringLiteral("wcf.record")));
    // As a site does it: the WSDL, then every schema it imports, all given to the importer.
    QStringList files;
    const QByteArray wsdl = httpGet(m_peer->url(QStringLiteral("wsdl")));
    const QList<QUrl> schemas = importedSchemas(wsdl);
    // A WCF WSDL with data contracts imports several schemas; fewer than three suggests the WSDL
    // was not what was expected. The start of the WSDL goes into the failure message.
    QVERIFY2(schemas.size() >= 3, wsdl.left(2000).constData());
    QList<QPair<QString, QByteArray>> documents{{QStringLiteral("Cargas.wsdl"), wsdl}};
    for (const QUrl &schema : schemas)
        documents.append({schema.query().section(QLatin1Char('='), 1) + QStringLiteral(".xsd"), httpGet(schema)});
    for (const auto &[name, body] : documents) {
        QFile out(m_dir.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(body) == body.size());
        files.append(out.fileName());
    }
    m_published = files;
    const QString description = m_dir.filePath(kUnit + QStringLiteral(".xml"));
    QProcess importer;
    // The seed description knows the operations by name only. The importer is to complete it from
    // the WSDL and schema files, in that argument order, and write the result to the -o path.
    importer.start(QStringLiteral(KOVAR_WSDLIMPORT), QStringList{QStringLiteral("-o"), description, QStringLiteral(KOVAR_PEER_WCF_SEED)} + files);
    QVERIFY(importer.waitForFinished(kWatchdogMs));
    const QString notes = QString::fromUtf8(importer.readAllStandardError());
    QVERIFY2(importer.exitStatus() == QProcess::NormalExit && importer.exitCode() == 0, qPrintable(notes));
    // The importer's diagnostics are kept line by line so the first test can check them after the
    // fact.
    m_importNotes = notes.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const BindingDescription binding = DescriptionReader::readFile(description);
    // The completed description is registered under kUnit: its type catalog first, then its
    // interfaces. After that, ServiceBindings adds the shipped units, which the WSCargas tests
    // need.
    RemotableTypeRegistry::instance().registerUnit(TypeCatalog::create(binding.unit, binding.types));
    InvokableRegistry::instance().registerUnit(binding.unit, binding.interfaces);
    kovar::services::ServiceBindings::registerAll(); // the module's own registration of the shipped units
}

void tst_WcfPeer::cleanupTestCase()
{
    // Registrations are undone in the reverse order of initTestCase. The peer is reset last, so
    // its destructor stops the process only after nothing can call it.
    kovar::services::ServiceBindings::releaseAll();
    InvokableRegistry::unregisterUnit(kUnit);
    RemotableTypeRegistry::unregisterUnit(kUnit);
    m_peer.reset();
}

SoapClient tst_WcfPeer::client() const
{
    Endpoint endpoint;
    // An empty query, so calls go to the service address itself. The client's timeout uses the
    // same bound as every other wait.
    endpoint.address = m_peer->url();
    endpoint.timeout = std::chrono::milliseconds(kWatchdogMs);
    return SoapClient(kUnit, QStringLiteral("ICargas"), endpoint);
}

void tst_WcfPeer::importCompletesTheUnitFromWhatTheServicePublishes()
{
    // Any importer note that mentions anyType fails the test, with that note as the message.
    for (const QString &note : std::as_const(m_importNotes))
        QVERIFY2(!note.contains(QLatin1String("anyType")), qPrintable(note));
    const InterfaceDescription &cargas = InvokableRegistry::instance().interface(kUnit, QStringLiteral("ICargas"));
    // Every operation in the imported interface must be fully described, and every type in its
    // catalog complete. Names alone, as in the seed, would fail here.
    for (const OperationDescription &operation : cargas.operations)
        QVERIFY2(operation.described, qPrintable(operation.name));
    const auto catalog = RemotableTypeRegistry::instance().catalog(kUnit);
    for (const auto &type : catalog->types())
        QVERIFY2(type->complete, qPrintable(type->name));
    // The data contracts are open; the derived class keeps its own namespace; doubles stay doubles.
    QVERIFY(catalog->isOpen(QStringLiteral("Carga")));
    QCOMPARE(catalog->get(QStringLiteral("PessoaJuridica")).base, QStringLiteral("Pessoa"));
    QCOMPARE(catalog->get(QStringLiteral("PessoaJuridica")).xmlNamespace,
             QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Pessoas.Juridica"));
    QHash<QString, MemberDescription> members;
    for (const MemberDescription &member : catalog->members(QStringLiteral("Carga")))
        members.insert(member.name, member);
    // Volume and Fator come from members the test treats as double and float, and each must keep
    // its own XSD type rather than being merged into one.
    QCOMPARE(members.value(QStringLiteral("Volume")).type, xsd::Double);
    QCOMPARE(members.value(QStringLiteral("Fator")).type, xsd::Float);
    // Tentativas must be nillable, because newLoad sends it as nil and the service must accept
    // that.
    QVERIFY(members.value(QStringLiteral("Tentativas")).nillable); // int?
    QCOMPARE(catalog->get(QStringLiteral("SituacaoCarga")).values,
             (QStringList{QStringLiteral("Aberta"), QStringLiteral("EmTransporte"), QStringLiteral("Encerrada")}));
}

// Builds one Carga covering edge values: sub-millisecond times, a negative offset, an empty string
// inside an array, decimal extremes, and a derived class in place of its base. Values are set in
// any order; the recorded order comes from the service's serializer.
std::unique_ptr<RemotableObject> tst_WcfPeer::newLoad(const SoapClient &client) const
{
    auto load = client.newObject(QStringLiteral("Carga"));
    auto offset = client.newObject(QStringLiteral("DateTimeOffset"));
    // The QDateTime carries milliseconds and the extra argument carries the full fraction in
    // nanoseconds. 123456700 ns is 1234567 ticks of 100 ns, which the service records as
    // ".1234567Z".
    offset->set(QStringLiteral("DateTime"), SoapValue::dateTime(QDateTime(QDate(2026, 12, 15), QTime(13, 45, 10, 123), Qt::UTC), 123456700));
    offset->setInteger(QStringLiteral("OffsetMinutes"), -180);
    load->setObject(QStringLiteral("DataEvento"), std::move(offset));
    // 999999900 ns is the largest fraction with whole 100 ns ticks, recorded as ".9999999". A
    // value rounded up would carry into the next second.
    load->set(QStringLiteral("DataPrevista"), SoapValue::dateTime(QDateTime(QDate(2026, 12, 20), QTime(8, 0, 0, 999), Qt::UTC), 999999900));
    load->setString(QStringLiteral("Descricao"), kSpecial);
    auto destino = client.newObject(QStringLiteral("Endereco"));
    destino->setString(QStringLiteral("Cidade"), QStringLiteral("São Paulo"));
    destino->setString(QStringLiteral("Uf"), QStringLiteral("SP"));
    load->setObject(QStringLiteral("Destino"), std::move(destino));
    SoapArray etiquetas;
    etiquetas.push_back(SoapValue::text(QStringLiteral("frágil")));
    etiquetas.push_back(SoapValue::text(QString()));
    load->setArray(QStringLiteral("Etiquetas"), std::move(etiquetas));
    // The float 0.1f widened to double is 0.100000001490116..., not 0.1. The service's float
    // member must still read it as 0.1, and the client must read back exactly double(0.1f).
    load->set(QStringLiteral("Fator"), SoapValue::floatingPoint(double(0.1f)));
    load->setInteger(QStringLiteral("Numero"), 4711);
    SoapArray pedidos;
    // P-2's weight is the negative of the largest .NET decimal, 79228162514264337593543950335. It
    // is passed as text so no digit is lost to a floating-point conversion.
    for (const auto &[numero, peso] : {std::pair{"P-1", "0.5"}, std::pair{"P-2", "-79228162514264337593543950335"}}) {
        auto pedido = client.newObject(QStringLiteral("Pedido"));
        pedido->setString(QStringLiteral("NumeroPedido"), QString::fromLatin1(numero));
        pedido->setDecimal(QStringLiteral("Peso"), QString::fromLatin1(peso));
        pedidos.push_back(SoapValue::object(std::move(pedido)));
    }
    load->setArray(QStringLiteral("Pedidos"), std::move(pedidos));
    // 1E-28, the smallest positive decimal .NET can hold. It is also sent as a decimal string.
    load->setDecimal(QStringLiteral("Peso"), QStringLiteral("0.0000000000000000000000000001"));
    // A PessoaJuridica in the Remetente member, which the importer gives base Pessoa. It must
    // reach the service with an xsi:type naming the derived class.
    auto remetente = client.newObject(QStringLiteral("PessoaJuridica"));
    remetente->setString(QStringLiteral("Nome"), QStringLiteral("José Ñandú"));
    remetente->setString(QStringLiteral("Cnpj"), QStringLiteral("12345678000199"));
    load->setObject(QStringLiteral("Remetente"), std::move(remetente));
    load->setString(QStringLiteral("Situacao"), QStringLiteral("EmTransporte"));
    // A null SoapValue in a nillable member must travel as an element marked nil, not be left out.
    load->set(QStringLiteral("Tentativas"), SoapValue()); // a null int?, sent as nil
    load->set(QStringLiteral("Volume"), SoapValue::floatingPoint(1e-05));
    return load;
}

void tst_WcfPeer::loadTravelsToTheServiceAndBack()
{
    SoapClient cargas = client();
    SoapArray arguments;
    arguments.push_back(SoapValue::object(newLoad(cargas)));
    const SoapResponse response = cargas.invoke(QStringLiteral("EnviarCarga"), arguments);

    // What the service's serializer read.
    const QStringList recorded = m_peer->lastRecord(QStringLiteral("EnviarCarga"));
    // The order is the one the service's serializer wrote. Within Carga the members run
    // alphabetically, and within Remetente the base class's Nome comes before the derived class's
    // Cnpj. QCOMPARE on the lists checks that order too.
    const QStringList expected{
        QStringLiteral("Carga/DataEvento/DateTime=2026-12-15T13:45:10.1234567Z"),
        QStringLiteral("Carga/DataEvento/OffsetMinutes=-180"),
        QStringLiteral("Carga/DataPrevista=2026-12-20T08:00:00.9999999Z"),
        QStringLiteral("Carga/Descricao=") + kSpecial,
        QStringLiteral("Carga/Destino/Cidade=São Paulo"),
        QStringLiteral("Carga/Destino/Uf=SP"),
        QStringLiteral("Carga/Etiquetas/string=frágil"),
        QStringLiteral("Carga/Etiquetas/string="),
        QStringLiteral("Carga/Fator=0.1"),
        QStringLiteral("Carga/Numero=4711"),
        QStringLiteral("Carga/Pedidos/Pedido/NumeroPedido=P-1"),
        QStringLiteral("Carga/Pedidos/Pedido/Peso=0.5"),
        QStringLiteral("Carga/Pedidos/Pedido/NumeroPedido=P-2"),
        QStringLiteral("Carga/Pedidos/Pedido/Peso=-79228162514264337593543950335"),
        QStringLiteral("Carga/Peso=0.0000000000000000000000000001"),
        QStringLiteral("Carga/Remetente@type=PessoaJuridica"),
        QStringLiteral("Carga/Remetente/Nome=José Ñandú"),
        QStringLiteral("Carga/Remetente/Cnpj=12345678000199"),
        QStringLiteral("Carga/Situacao=EmTransporte"),
        QStringLiteral("Carga/Tentativas=nil"),
        QStringLiteral("Carga/Volume=1E-05"),
    };
    // On a mismatch the full recorded list is printed first, one line each, since QCOMPARE alone
    // reports only the first differing entry.
    if (recorded != expected)
        qWarning().noquote() << recorded.join(QLatin1Char('\n'));
    QCOMPARE(recorded, expected);

    // What came back: the service's own message and the load as it read it.
    const RemotableObject *retorno = response.result.toObject();
    QCOMPARE(retorno->value(QStringLiteral("Mensagem")).toText(), kPeerMessage);
    QCOMPARE(retorno->value(QStringLiteral("CodigoMensagem")).toInteger(), 200);
    QVERIFY(retorno->value(QStringLiteral("Status")).toBoolean());
    const RemotableObject *load = retorno->value(QStringLiteral("Objeto")).toObject();
    QCOMPARE(load->value(QStringLiteral("Descricao")).toText(), kSpecial);
    // Exact comparisons are deliberate: each double, decimal and nanosecond must make the round
    // trip to the service and back unchanged.
    QCOMPARE(load->value(QStringLiteral("Volume")).toDouble(), 1e-05);
    QCOMPARE(load->value(QStringLiteral("Fator")).toDouble(), double(0.1f));
    QCOMPARE(load->value(QStringLiteral("DataPrevista")).toNanosecond(), 999999900);
    QCOMPARE(load->value(QStringLiteral("Peso")).toDecimal(), QStringLiteral("0.0000000000000000000000000001"));
    QCOMPARE(load->value(QStringLiteral("Remetente")).toObject()->typeName(), QStringLiteral("PessoaJuridica"));
    QVERIFY(load->value(QStringLiteral("Tentativas")).isNull());
    QCOMPARE(load->value(QStringLiteral("Pedidos")).toArray().at(1).toObject()->value(QStringLiteral("Peso")).toDecimal(),
             QStringLiteral("-79228162514264337593543950335"));
}

void tst_WcfPeer::readsWhatTheServiceWrites()
{
    SoapClient cargas = client();
    SoapArray arguments;
    arguments.push_back(SoapValue::integer(77));
    const SoapResponse response = cargas.invoke(QStringLiteral("BuscarCarga"), arguments);
    // BuscarCarga's request root is the int argument itself, so the whole record is one line.
    QCOMPARE(m_peer->lastRecord(QStringLiteral("BuscarCarga")), QStringList{QStringLiteral("int=77")});
    const RemotableObject *load = response.result.toObject()->value(QStringLiteral("Objeto")).toObject();
    QCOMPARE(load->value(QStringLiteral("Numero")).toInteger(), 77);
    QCOMPARE(load->value(QStringLiteral("Descricao")).toText(), kPeerMessage);
    QCOMPARE(load->value(QStringLiteral("Peso")).toDecimal(), QStringLiteral("79228162514264337593543950335"));
    QCOMPARE(load->value(QStringLiteral("Volume")).toDouble(), 1e-05);
    // The service writes a positive infinity into Fator, which must be read as an infinite double.
    QCOMPARE(load->value(QStringLiteral("Fator")).toDouble(), std::numeric_limits<double>::infinity());
    // DateTime.MaxValue: the last tick of the year 9999, not the year 10000.
    const SoapValue &prevista = load->value(QStringLiteral("DataPrevista"));
    // Date, time and fraction are checked separately. A reader that rounds the 100 ns fraction up
    // would land on the first instant of year 10000.
    QCOMPARE(prevista.toDateTime().date(), QDate(9999, 12, 31));
    QCOMPARE(prevista.toDateTime().time(), QTime(23, 59, 59, 999));
    QCOMPARE(prevista.toNanosecond(), 999999900);
    const RemotableObject *evento = load->value(QStringLiteral("DataEvento")).toObject();
    QCOMPARE(evento->value(QStringLiteral("DateTime")).toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(13, 45, 10, 123), Qt::UTC));
    QCOMPARE(evento->value(QStringLiteral("DateTime")).toNanosecond(), 123456700);
    QCOMPARE(evento->value(QStringLiteral("OffsetMinutes")).toInteger(), -180);
    QVERIFY(load->value(QStringLiteral("Tentativas")).isNull());
    // A nil element counts as specified but null, which differs from a member that is absent from
    // the message.
    QVERIFY(load->isSpecified(QStringLiteral("Tentativas")));
    QCOMPARE(load->value(QStringLiteral("Situacao")).toText(), QStringLiteral("EmTransporte"));
    const RemotableObject *remetente = load->value(QStringLiteral("Remetente")).toObject();
    QCOMPARE(remetente->typeName(), QStringLiteral("PessoaJuridica"));
    QCOMPARE(remetente->value(QStringLiteral("Nome")).toText(), QStringLiteral("Transportes Ñandú"));
    QCOMPARE(remetente->value(QStringLiteral("Cnpj")).toText(), QStringLiteral("12345678000199"));
    const SoapArray &pedidos = load->value(QStringLiteral("Pedidos")).toArray();
    QCOMPARE(pedidos.size(), size_t(2));
    // The service writes its own Pedidos. Only the second weight, -7.25, is checked here.
    QCOMPARE(pedidos.at(1).toObject()->value(QStringLiteral("Peso")).toDecimal(), QStringLiteral("-7.25"));
    const SoapArray &etiquetas = load->value(QStringLiteral("Etiquetas")).toArray();
    QCOMPARE(etiquetas.size(), size_t(2));
    QCOMPARE(etiquetas.at(0).toText(), QStringLiteral("frágil"));
    // An empty string element inside the array must read as an empty string and still keep its
    // place as the second item.
    QCOMPARE(etiquetas.at(1).toText(), QString());
    QCOMPARE(load->value(QStringLiteral("Destino")).toObject()->value(QStringLiteral("Cidade")).toText(), QStringLiteral("São Paulo"));
}

void tst_WcfPeer::valuesReadFromTheServiceGoBackUnchanged()
{
    // What the service wrote, sent back as read: its serializer reads the same values again.
    SoapClient cargas = client();
    SoapArray query;
    query.push_back(SoapValue::integer(78));
    SoapResponse found = cargas.invoke(QStringLiteral("BuscarCarga"), query);
    SoapArray arguments;
    // The result is taken from the response as returned, with no field changed, so any difference
    // in the recorded request comes from how the client read or wrote the values.
    arguments.push_back(std::move(found.result.toObject()->value(QStringLiteral("Objeto"))));
    cargas.invoke(QStringLiteral("EnviarCarga"), arguments);
    const QStringList recorded = m_peer->lastRecord(QStringLiteral("EnviarCarga"));
    // Only these lines are checked, with contains, so the rest of the record can vary.
    // DataPrevista is expected without a trailing Z, unlike DataEvento's DateTime.
    for (const QString &line : {QStringLiteral("Carga/DataPrevista=9999-12-31T23:59:59.9999999"),
                                QStringLiteral("Carga/DataEvento/DateTime=2026-12-15T13:45:10.1234567Z"),
                                QStringLiteral("Carga/Fator=INF"), QStringLiteral("Carga/Volume=1E-05"),
                                QStringLiteral("Carga/Peso=79228162514264337593543950335"), QStringLiteral("Carga/Tentativas=nil"),
                                QStringLiteral("Carga/Remetente@type=PessoaJuridica")})
        QVERIFY2(recorded.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + recorded.join(QLatin1Char('\n'))));
}

void tst_WcfPeer::arraysOfIntegers()
{
    SoapClient cargas = client();
    SoapArray protocolos;
    // 15 plus the lowest and highest 32-bit values, sent as an int array. The peer records it
    // under the ArrayOfint root.
    for (qint64 value : {15LL, -2147483648LL, 2147483647LL})
        protocolos.push_back(SoapValue::integer(value));
    SoapArray arguments;
    arguments.push_back(SoapValue::array(std::move(protocolos)));
    const SoapResponse response = cargas.invoke(QStringLiteral("ListarProtocolos"), arguments);
    QCOMPARE(m_peer->lastRecord(QStringLiteral("ListarProtocolos")),
             (QStringList{QStringLiteral("ArrayOfint/int=15"), QStringLiteral("ArrayOfint/int=-2147483648"),
                          QStringLiteral("ArrayOfint/int=2147483647")}));
    const SoapArray &back = response.result.toArray();
    QCOMPARE(back.size(), size_t(3));
    // The answer is checked at its ends only: the first item must be 2147483647 and the third 15.
    QCOMPARE(back.at(0).toInteger(), 2147483647);
    QCOMPARE(back.at(2).toInteger(), 15);
}

void tst_WcfPeer::faultWithExceptionDetail()
{
    SoapClient cargas = client();
    SoapArray arguments;
    arguments.push_back(SoapValue::integer(5));
    arguments.push_back(SoapValue::text(kSpecial));
    // The operation must fail. If invoke returns normally, QFAIL ends the test at once.
    try {
        cargas.invoke(QStringLiteral("CancelarCarga"), arguments);
        QFAIL("no fault raised");
    } catch (const SoapFault &fault) {
        // The service builds the fault string from the reason it was given. kSpecial must
        // therefore come back through the fault with escaping undone.
        QCOMPARE(fault.faultString(), QStringLiteral("Cancelamento recusado: ") + kSpecial);
        // The fault message must name the failing operation as ICargas.CancelarCarga.
        QVERIFY2(fault.message().contains(QLatin1String("ICargas.CancelarCarga")), qPrintable(fault.message()));
        // The ExceptionDetail's text: its message and the exception's type.
        QVERIFY2(fault.detail().contains(QLatin1String("System.InvalidOperationException")), qPrintable(fault.detail()));
        QVERIFY2(!fault.faultCodeName().isEmpty(), "a fault without its code");
    }
    // Checked after the fault, to confirm that the service received and decoded the reason before
    // refusing.
    QCOMPARE(m_peer->lastRecord(QStringLiteral("CancelarCarga")), QStringList{QStringLiteral("string=") + kSpecial});
}

namespace {

// Describes a class as "name:type" entries, with "?" on optional members. Built-in XSD types keep
// their name; other types are given by their XML name, not by the catalog's own class name. For an
// enumeration it returns the listed values instead.
QStringList membersOf(const TypeCatalog &catalog, const QString &className)
{
    QStringList members;
    const TypeDescription &type = catalog.get(className);
    for (const MemberDescription &member : catalog.members(className)) {
        const QString memberType = xsd::isBuiltIn(member.type) ? member.type : catalog.get(member.type).xmlName;
        members.append(member.name + QLatin1Char(':') + memberType + (member.optional ? QStringLiteral("?") : QString()));
    }
    return type.kind == TypeKind::Enumeration ? type.values : members;
}

// Gives an operation's signature as one "returns <type> as <element>" entry followed by
// "name:type" per parameter. Types are given by XML names, so the imported unit and the shipped
// one compare equal even if their class names differ.
QStringList signatureOf(const InterfaceDescription &interface, const QString &operation, const TypeCatalog &catalog)
{
    const OperationDescription *described = interface.operation(operation);
    auto xmlName = [&](const QString &type) { return xsd::isBuiltIn(type) ? type : catalog.get(type).xmlName; };
    QStringList signature{QStringLiteral("returns %1 as <%2>").arg(xmlName(described->resultType), described->returnName)};
    for (const ParameterDescription &parameter : described->parameters)
        signature.append(parameter.name + QLatin1Char(':') + xmlName(parameter.type));
    return signature;
}

} // namespace

void tst_WcfPeer::shippedTransportDescriptionMatchesWhatWcfPublishes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("classes"); // classes of the shipped unit its signature holds
    // Each row names an operation and the shipped classes its signature depends on. Those classes
    // are then compared member by member after a fresh import.
    QTest::newRow("AgruparCargas") << "AgruparCargas" << QStringList{QStringLiteral("RetornoOfint2")};
    QTest::newRow("AverbarCarga") << "AverbarCarga" << QStringList{QStringLiteral("RetornoOfboolean2"), QStringLiteral("FormaAverbacaoCTE")};
    QTest::newRow("InformarSeparacaoMercadoria") << "InformarSeparacaoMercadoria" << QStringList{QStringLiteral("RetornoOfboolean2")};
}

void tst_WcfPeer::shippedTransportDescriptionMatchesWhatWcfPublishes()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, classes);
    // The name under which ServiceBindings::registerAll registers the shipped description, whose
    // interface is also called ICargas.
    const QString shipped = QStringLiteral("WSCargas");
    // The signature the WSDL gives (imported into a unit that knew the name only) is the shipped one.
    const auto peerCatalog = RemotableTypeRegistry::instance().catalog(kUnit);
    const auto shippedCatalog = RemotableTypeRegistry::instance().catalog(shipped);
    QCOMPARE(signatureOf(InvokableRegistry::instance().interface(kUnit, QStringLiteral("ICargas")), operation, *peerCatalog),
             signatureOf(InvokableRegistry::instance().interface(shipped, QStringLiteral("ICargas")), operation, *shippedCatalog));
    // The WSDL imported into a copy of the shipped description leaves its classes as they were.
    QFile resource(QStringLiteral(":/services/WSCargas.xml"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QString copy = m_dir.filePath(QStringLiteral("WSCargas-copy.xml"));
    QFile out(copy);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(resource.readAll()) > 0);
    out.close();
    const QString imported = m_dir.filePath(QStringLiteral("WSCargas-imported.xml"));
    QProcess importer;
    // The copy is the seed and the same published WSDL and schema files follow it, so the only
    // difference from the first import is the seed.
    importer.start(QStringLiteral(KOVAR_WSDLIMPORT), QStringList{QStringLiteral("-o"), imported, copy} + m_published);
    QVERIFY(importer.waitForFinished(kWatchdogMs));
    QVERIFY2(importer.exitCode() == 0, importer.readAllStandardError().constData());
    const BindingDescription binding = DescriptionReader::readFile(imported);
    const auto importedCatalog = TypeCatalog::create(binding.unit, binding.types);
    for (const QString &className : classes) {
        // An empty member list would make the comparison below pass trivially, so each listed
        // class must first have members in the shipped catalog.
        QVERIFY2(!membersOf(*shippedCatalog, className).isEmpty(), qPrintable(className));
        QCOMPARE(membersOf(*importedCatalog, className), membersOf(*shippedCatalog, className));
    }
}

namespace {

// One row of the shipped-binding test: the arguments to send, the lines the peer should record,
// and the answer's CodigoMensagem and Objeto.
struct ShippedCall
{
    const char *name;
    const char *operation;
    // A captureless function, so each row builds fresh arguments when it runs; the lambdas in the
    // table convert to this pointer type.
    SoapArray (*arguments)();
    // For AverbarCarga and InformarSeparacaoMercadoria the peer records a string array of
    // "parameter=value" entries. Parameter names such as numeroOrgemServico are taken as the
    // service publishes them.
    QStringList recorded;           // what the service read
    qint64 codigo;                  // CodigoMensagem of the answer
    bool objeto;                    // Objeto, for the Boolean results
};

// Builds a SoapArray of integers. An empty list gives an empty array.
SoapArray integers(std::initializer_list<qint64> values)
{
    SoapArray items;
    for (qint64 value : values)
        items.push_back(SoapValue::integer(value));
    return items;
}

// Each entry becomes one data row named by its first field. Order matters only for the index that
// the row passes back.
const ShippedCall kShippedCalls[] = {
    {"AgruparCargas: three protocols", "AgruparCargas",
     [] {
         SoapArray arguments;
         arguments.push_back(SoapValue::array(integers({15, -2147483648LL, 2147483647LL})));
         return arguments;
     },
     {QStringLiteral("ArrayOfint/int=15"), QStringLiteral("ArrayOfint/int=-2147483648"), QStringLiteral("ArrayOfint/int=2147483647")},
     200, false},
    {"AverbarCarga: provisional, with a new value and no service order", "AverbarCarga",
     [] {
         SoapArray arguments;
         arguments.push_back(SoapValue::integer(7));
         arguments.push_back(SoapValue::integer(0));
         arguments.push_back(SoapValue::text(QStringLiteral("BK <1> & \"2\"")));
         arguments.push_back(SoapValue::integer(-1));
         // A null argument for the fifth parameter; the peer records it as
         // "numeroOrgemServico=nil".
         arguments.push_back(SoapValue());
         arguments.push_back(SoapValue::text(QStringLiteral("Provisoria")));
         // The negative of the largest .NET decimal, passed as a decimal string.
         arguments.push_back(SoapValue::decimal(QStringLiteral("-79228162514264337593543950335")));
         return arguments;
     },
     {QStringLiteral("ArrayOfstring/string=protocoloIntegracaoCarga=7"), QStringLiteral("ArrayOfstring/string=codigoBooking=0"),
      QStringLiteral("ArrayOfstring/string=numeroBooking=BK <1> & \"2\""), QStringLiteral("ArrayOfstring/string=codigoOrdemServico=-1"),
      QStringLiteral("ArrayOfstring/string=numeroOrgemServico=nil"), QStringLiteral("ArrayOfstring/string=forma=Provisoria"),
      QStringLiteral("ArrayOfstring/string=novoValorMercadoria=-79228162514264337593543950335")},
     200, false},
    {"AverbarCarga: definitive, without a new value", "AverbarCarga",
     [] {
         SoapArray arguments;
         arguments.push_back(SoapValue::integer(2147483647));
         arguments.push_back(SoapValue::integer(5));
         // An empty string is recorded as "numeroBooking=" with nothing after '=', unlike the nil
         // of a null value.
         arguments.push_back(SoapValue::text(QString()));
         arguments.push_back(SoapValue::integer(6));
         arguments.push_back(SoapValue::text(QStringLiteral("OS-9")));
         arguments.push_back(SoapValue::text(QStringLiteral("Definitiva")));
         arguments.push_back(SoapValue());
         return arguments;
     },
     {QStringLiteral("ArrayOfstring/string=protocoloIntegracaoCarga=2147483647"), QStringLiteral("ArrayOfstring/string=codigoBooking=5"),
      QStringLiteral("ArrayOfstring/string=numeroBooking="), QStringLiteral("ArrayOfstring/string=codigoOrdemServico=6"),
      QStringLiteral("ArrayOfstring/string=numeroOrgemServico=OS-9"), QStringLiteral("ArrayOfstring/string=forma=Definitiva"),
      QStringLiteral("ArrayOfstring/string=novoValorMercadoria=nil")},
     200, true},
    {"InformarSeparacaoMercadoria: confirmed, refused by the service", "InformarSeparacaoMercadoria",
     [] {
         SoapArray arguments;
         arguments.push_back(SoapValue::integer(12));
         arguments.push_back(SoapValue::integer(100));
         arguments.push_back(SoapValue::boolean(true));
         return arguments;
     },
     {QStringLiteral("ArrayOfstring/string=protocolo=12"), QStringLiteral("ArrayOfstring/string=percentualSeparacao=100"),
      QStringLiteral("ArrayOfstring/string=separacaoMercadoriaConfirmada=true")},
     422, true},
};

} // namespace

void tst_WcfPeer::shippedTransportBindingAgainstThePeer_data()
{
    QTest::addColumn<int>("index");
    // Rows carry only an index into kShippedCalls, since the function pointer and lists stay in
    // the table.
    for (int i = 0; i < int(std::size(kShippedCalls)); ++i)
        QTest::newRow(kShippedCalls[i].name) << i;
}

void tst_WcfPeer::shippedTransportBindingAgainstThePeer()
{
    // Through the module's own registration of the transport-management binding, not a unit
    // written for the test.
    QFETCH(int, index);
    const ShippedCall &call = kShippedCalls[index];
    Endpoint endpoint;
    endpoint.address = m_peer->url();
    endpoint.timeout = std::chrono::milliseconds(kWatchdogMs);
    // Uses the WSCargas unit registered by ServiceBindings, not kUnit. This checks that the
    // shipped description, sent unchanged, is accepted by the WCF peer.
    SoapClient cargas(QStringLiteral("WSCargas"), QStringLiteral("ICargas"), endpoint);
    const QString operation = QString::fromLatin1(call.operation);
    const SoapResponse response = cargas.invoke(operation, call.arguments());
    QCOMPARE(m_peer->lastRecord(operation), call.recorded);
    const RemotableObject *retorno = response.result.toObject();
    QCOMPARE(retorno->value(QStringLiteral("CodigoMensagem")).toInteger(), call.codigo);
    // AgruparCargas returns an integer in Objeto. The other rows return a Boolean, so the two
    // result shapes are checked in separate branches.
    if (operation == QLatin1String("AgruparCargas")) {
        QCOMPARE(retorno->value(QStringLiteral("Objeto")).toInteger(), 900003);
        QCOMPARE(retorno->value(QStringLiteral("Mensagem")).toText(), kPeerMessage);
        QVERIFY(retorno->value(QStringLiteral("Status")).toBoolean());
    } else {
        QCOMPARE(retorno->value(QStringLiteral("Objeto")).toBoolean(), call.objeto);
        // For the Boolean results, Status is expected true exactly when the code is 200.
        QCOMPARE(retorno->value(QStringLiteral("Status")).toBoolean(), call.codigo == 200);
    }
    // Only the refused row also checks that DataRetorno came back nil and what message came with
    // it.
    if (call.codigo == 422) {
        QVERIFY(retorno->value(QStringLiteral("DataRetorno")).isNull()); // nil
        QCOMPARE(retorno->value(QStringLiteral("Mensagem")).toText(), QStringLiteral("Separação registrada"));
    }
}

// A core application without a GUI, which the event loops in httpGet and the QProcess waits need.
QTEST_GUILESS_MAIN(tst_WcfPeer)
#include "tst_wcfpeer.moc"
