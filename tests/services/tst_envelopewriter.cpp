// The request envelopes of the ten bindings, written from their descriptions, compared with the
// documents the services expect.

#include "xmlcanonical.h"

#include <services/runtime/envelopewriter.h>
#include <services/runtime/invokableregistry.h>
#include <services/runtime/remotableobject.h>
#include <services/runtime/remotabletyperegistry.h>
#include <services/runtime/soaperror.h>
#include <services/runtime/typecatalog.h>
#include <services/servicebindings.h>

#include <QtTest>

using namespace kovar::soap;

// Qt Test runs these private slots in declaration order, with initTestCase first and
// cleanupTestCase last. So the bindings are registered before any slot looks up interfaces or
// catalogs in the registries, and released after the last slot.
class tst_EnvelopeWriter : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot, so all lookups through InvokableRegistry and
    // RemotableTypeRegistry below happen after registerAll.
    void initTestCase() { kovar::services::ServiceBindings::registerAll(); }
    // Runs once after the last slot and undoes registerAll.
    void cleanupTestCase() { kovar::services::ServiceBindings::releaseAll(); }
    // Lists one row per kCases entry; the slot that follows runs once per row and reads the row
    // with QFETCH.
    void tellingOperationOfEachBinding_data();
    void tellingOperationOfEachBinding();
    // Checks that a member goes out only once it is assigned, even when it is assigned an empty
    // string, and that clearing its flag leaves it out again.
    void optionalMemberAbsentUntilAssigned();
    // Pairs with the slot below, which builds one failing call per row.
    void refusesArgumentsThatDoNotFit_data();
    void refusesArgumentsThatDoNotFit();
    void refusesOperationsUsingIncompleteClasses_data();
    void refusesOperationsUsingIncompleteClasses();
};

namespace {

// Fixed UTC instant shared by the cases; the expected documents show it as
// 2026-12-15T10:30:00.000Z, with milliseconds and a Z suffix.
const QDateTime kWhen(QDate(2026, 12, 15), QTime(10, 30), Qt::UTC);

// One row of tellingOperationOfEachBinding: where to find the operation, how to build its
// arguments, and the document and SOAP action it must produce.
struct Case
{
    // Used as the QTest row name.
    const char *name;
    // Key into both InvokableRegistry and RemotableTypeRegistry.
    const char *unit;
    const char *interface;
    const char *operation;
    // Compared with soapActionFor; an empty string means the binding reports no action.
    const char *soapAction;
    // Takes the catalog because objects must be made with catalog.newObject so that they follow
    // the unit's class descriptions; cases that pass only scalars ignore it.
    SoapArray (*arguments)(const TypeCatalog &catalog);
    // Compared only after both sides go through kovar::test::canonicalXml, not byte for byte.
    const char *expected;
    const char *completed = nullptr; // classes taken as completed from the provider's WSDL, comma-separated
};

// The unit's classes with `completed` taken as completed from the provider's WSDL.
std::shared_ptr<const TypeCatalog> completedCatalog(const QString &unit, const QStringList &completed)
{
    // The unit's shared, const catalog as registered; it is returned unchanged when no class is to
    // be completed.
    const auto shipped = RemotableTypeRegistry::instance().catalog(unit);
    if (completed.isEmpty())
        return shipped;
    // Copies the list of shared pointers, not the descriptions, so the loop can replace entries
    // without touching the registry's catalog.
    QList<std::shared_ptr<const TypeDescription>> types = shipped->types();
    for (auto &type : types) {
        // Names that match no class are ignored. A misspelled entry in Case::completed therefore
        // leaves that class incomplete, and the operation is refused.
        if (completed.contains(type->name)) {
            // Descriptions are shared and const, so a completed class is a fresh copy with
            // complete set, while the registry keeps the original.
            auto copy = std::make_shared<TypeDescription>(*type);
            copy->complete = true;
            type = copy;
        }
    }
    // A new catalog under the same unit name, built from the mixed list; it lives only as long as
    // the caller's shared pointer.
    return TypeCatalog::create(unit, types);
}

// Turns C strings, read as UTF-8, into text items for an array value; an empty list gives an empty
// array.
SoapArray strings(std::initializer_list<const char *> values)
{
    SoapArray items;
    for (const char *value : values)
        items.push_back(SoapValue::text(QString::fromUtf8(value)));
    return items;
}

// Packs any number of SoapValues into one argument array in the order given; the cases list them
// in the order of the operation's parameters, as the expected element order shows.
template <typename... Values>
SoapArray args(Values &&...values)
{
    SoapArray result;
    (result.push_back(std::forward<Values>(values)), ...);
    return result;
}

// Each entry writes one operation of a different unit; the optional last field names the classes
// taken as completed before writing.
const Case kCases[] = {
    {"WSCargas: array of int", "WSCargas", "ICargas", "AgruparCargas", "http://tempuri.org/ICargas/AgruparCargas",
     [](const TypeCatalog &) {
         // A single array argument holding two integers; each item is expected as an int element
         // of the serialization Arrays namespace inside ProtocoloCargas.
         SoapArray ids;
         ids.push_back(SoapValue::integer(15));
         ids.push_back(SoapValue::integer(16));
         return args(SoapValue::array(std::move(ids)));
     },
     R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
        <AgruparCargas xmlns="http://tempuri.org/"><ProtocoloCargas>
          <a:int xmlns:a="http://schemas.microsoft.com/2003/10/Serialization/Arrays">15</a:int>
          <a:int xmlns:a="http://schemas.microsoft.com/2003/10/Serialization/Arrays">16</a:int>
        </ProtocoloCargas></AgruparCargas></s:Body></s:Envelope>)"},
    {"WSNFe: decimal and string arrays", "WSNFe", "INFe", "EnvioNFeColeta", "http://tempuri.org/INFe/EnvioNFeColeta",
     [](const TypeCatalog &) {
         // Five arguments in parameter order: two strings, a decimal given as text so that 2200.50
         // keeps its trailing zero, and two string arrays.
         return args(SoapValue::text(QStringLiteral("OS-77")), SoapValue::text(QStringLiteral("MSCU1234567")),
                     SoapValue::decimal(QStringLiteral("2200.50")), SoapValue::array(strings({"L-1", "L-2"})),
                     SoapValue::array(strings({"35261212345678000199550010000001231000001234"})));
     },
     R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
        <EnvioNFeColeta xmlns="http://tempuri.org/" xmlns:a="http://schemas.microsoft.com/2003/10/Serialization/Arrays">
          <numeroOS>OS-77</numeroOS><numeroContainer>MSCU1234567</numeroContainer><taraContainer>2200.50</taraContainer>
          <listaLacres><a:string>L-1</a:string><a:string>L-2</a:string></listaLacres>
          <listaChaves><a:string>35261212345678000199550010000001231000001234</a:string></listaChaves>
        </EnvioNFeColeta></s:Body></s:Envelope>)"},
    // (The load protocol object of BuscarCTes, Protocolos2, still awaits the provider's WSDL: an
    // operation that uses it is refused, so the enumeration is shown on an operation without it.)
    {"WSCTe: integer and enumeration", "WSCTe", "ICTe", "BuscarCTePorProtocolo", "http://tempuri.org/ICTe/BuscarCTePorProtocolo",
     [](const TypeCatalog &) { return args(SoapValue::integer(10), SoapValue::text(QStringLiteral("XML"))); },
     R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
        <BuscarCTePorProtocolo xmlns="http://tempuri.org/"><protocoloCTe>10</protocoloCTe>
        <tipoDocumentoRetorno>XML</tipoDocumentoRetorno></BuscarCTePorProtocolo></s:Body></s:Envelope>)"},
    {"WSMDFe: nil and empty strings, date-time", "WSMDFe", "IMDFe", "AtualizarSituacaoMDFeAquaviario",
     "http://tempuri.org/IMDFe/AtualizarSituacaoMDFeAquaviario",
     [](const TypeCatalog &) {
         // The fifth argument is a default SoapValue, expected as i:nil="true", while the sixth,
         // an empty QString, is expected as an empty motivo element; null and empty are thus told
         // apart.
         return args(SoapValue::text(QStringLiteral("35261212345678000199580010000000011000000011")),
                     SoapValue::text(QStringLiteral("Encerrado")), SoapValue::text(QStringLiteral("135")),
                     SoapValue::dateTime(kWhen), SoapValue(), SoapValue::text(QString()));
     },
     R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" xmlns:i="http://www.w3.org/2001/XMLSchema-instance"><s:Body>
        <AtualizarSituacaoMDFeAquaviario xmlns="http://tempuri.org/">
          <chaveMDFe>35261212345678000199580010000000011000000011</chaveMDFe><statusMDFe>Encerrado</statusMDFe>
          <protocolo>135</protocolo><dataEvento>2026-12-15T10:30:00.000Z</dataEvento>
          <mensagemRetornoSefaz i:nil="true"/><motivo/>
        </AtualizarSituacaoMDFeAquaviario></s:Body></s:Envelope>)"},
    {"ApisulLogProd: monitoring request", "ApisulLogProd", "ISMP", "InsereSMP", "http://tempuri.org/ISMP/InsereSMP",
     [](const TypeCatalog &catalog) {
         // Only four members are set, and only those four appear inside smp, each qualified by the
         // data contract namespace bound to the prefix m.
         auto smp = catalog.newObject(QStringLiteral("SMPModeloIntegracao2"));
         smp->setInteger(QStringLiteral("AnoSMP"), 2026);
         smp->setString(QStringLiteral("CNPJEmbarcador"), QStringLiteral("12345678000199"));
         smp->setDateTime(QStringLiteral("DataInicioViagem"), kWhen);
         // 9000000001 is above the int32 maximum of 2147483647 and is expected to go out as given,
         // unlike the 5000000000 passed to an int parameter in refusesArgumentsThatDoNotFit.
         smp->setInteger(QStringLiteral("IdSMP"), 9000000001LL);
         return args(SoapValue::integer(77), SoapValue::object(std::move(smp)));
     },
     R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
        <InsereSMP xmlns="http://tempuri.org/" xmlns:m="http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo">
          <token>77</token><smp><m:AnoSMP>2026</m:AnoSMP><m:CNPJEmbarcador>12345678000199</m:CNPJEmbarcador>
          <m:DataInicioViagem>2026-12-15T10:30:00.000Z</m:DataInicioViagem><m:IdSMP>9000000001</m:IdSMP></smp>
        </InsereSMP></s:Body></s:Envelope>)",
     "SMPMotoristaModeloIntegracao,SMPPontoModeloIntegracao,SMPRastreadorModeloIntegracao,SMPVeiculoModeloIntegracao"},
    {"WSIntegracaoRavex: transport schedule", "WSIntegracaoRavex", "SiviraFullWebServiceSoap", "sgrAdicionarProgramacao",
     "http://sivirafull.ravex.com.br/sivirafull/Service.asmx/sgrAdicionarProgramacao",
     [](const TypeCatalog &catalog) {
         // The empty array set on destinatarios is expected as an empty destinatarios element; its
         // item class is taken as completed through this case's last field.
         auto programacao = catalog.newObject(QStringLiteral("programacao"));
         programacao->setString(QStringLiteral("nrProgramacao"), QStringLiteral("P-1"));
         // Decimals are text, so 1500.5 goes out with exactly these digits.
         programacao->setDecimal(QStringLiteral("vlPeso"), QStringLiteral("1500.5"));
         programacao->setDateTime(QStringLiteral("dtPrevIniCarreg"), kWhen);
         programacao->setArray(QStringLiteral("destinatarios"), SoapArray());
         return args(SoapValue::text(QStringLiteral("conta")), SoapValue::text(QStringLiteral("s3nh4")),
                     SoapValue::text(QStringLiteral("12345678000199")), SoapValue::integer(3),
                     SoapValue::object(std::move(programacao)));
     },
     R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
        <sgrAdicionarProgramacao xmlns="http://sivirafull.ravex.com.br/sivirafull/Service.asmx">
          <Login>conta</Login><Senha>s3nh4</Senha><CNPJUnidade>12345678000199</CNPJUnidade><IdUnidade>3</IdUnidade>
          <programacao><nrProgramacao>P-1</nrProgramacao><vlPeso>1500.5</vlPeso>
            <dtPrevIniCarreg>2026-12-15T10:30:00.000Z</dtPrevIniCarreg>
            <destinatarios/></programacao>
        </sgrAdicionarProgramacao></s:Body></s:Envelope>)",
     "DestinatarioProgramacao"},
    {"WS_PamCard: unqualified elements", "WS_PamCard", "WSTransacional", "execute", "",
     [](const TypeCatalog &catalog) {
         // Two fieldTO objects are built in a loop and set as the fields array. The expected items
         // repeat the member name fields with no wrapper and carry no namespace. This binding's
         // SOAP action is the empty string.
         auto request = catalog.newObject(QStringLiteral("requestTO"));
         request->setString(QStringLiteral("context"), QStringLiteral("FindCard"));
         SoapArray fields;
         for (const auto &[key, value] : {std::pair{"viagem.cartao.numero", "4012001037141112"},
                                          std::pair{"viagem.contratante.documento.tipo", "1"}}) {
             auto field = catalog.newObject(QStringLiteral("fieldTO"));
             field->setString(QStringLiteral("key"), QString::fromUtf8(key));
             field->setString(QStringLiteral("value"), QString::fromUtf8(value));
             fields.push_back(SoapValue::object(std::move(field)));
         }
         // Setting the array after the loop moves the finished list into the request object.
         request->setArray(QStringLiteral("fields"), std::move(fields));
         return args(SoapValue::object(std::move(request)));
     },
     R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
        <p:execute xmlns:p="http://webservice.pamcard.jee.pamcary.com.br"><arg0><context>FindCard</context>
          <fields><key>viagem.cartao.numero</key><value>4012001037141112</value></fields>
          <fields><key>viagem.contratante.documento.tipo</key><value>1</value></fields>
        </arg0></p:execute></s:Body></s:Envelope>)"},
    {"WS_CEP: rpc encoded", "WS_CEP", "IPQDCep", "ConsultaCep", "urn:U_PQD-IPQDCep#ConsultaCep",
     [](const TypeCatalog &) {
         // The empty third string is still written, as an empty pInfo element carrying its xsd
         // type, as rpc encoded parameters are.
         return args(SoapValue::text(QStringLiteral("hash")), SoapValue::text(QStringLiteral("01310100")), SoapValue::text(QString()));
     },
     R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" xmlns:x="http://www.w3.org/2001/XMLSchema"
          xmlns:i="http://www.w3.org/2001/XMLSchema-instance"><s:Body>
        <p:ConsultaCep xmlns:p="urn:U_PQD-IPQDCep" s:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">
          <pHashAut i:type="x:string">hash</pHashAut><cep i:type="x:string">01310100</cep><pInfo i:type="x:string"/>
        </p:ConsultaCep></s:Body></s:Envelope>)"},
    {"WS_MDE: rpc encoded with an integer", "WS_MDE", "IPQD", "ConsultaNotasDestinadas", "urn:U_PQD-IPQD#ConsultaNotasDestinadas",
     [](const TypeCatalog &) {
         // The integer 100 is typed x:int, while the two dates are passed and typed as plain
         // strings.
         return args(SoapValue::text(QStringLiteral("g1")), SoapValue::text(QStringLiteral("12345678000199")),
                     SoapValue::text(QStringLiteral("01/12/2026")), SoapValue::text(QStringLiteral("15/12/2026")),
                     SoapValue::integer(100), SoapValue::text(QString()));
     },
     R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" xmlns:x="http://www.w3.org/2001/XMLSchema"
          xmlns:i="http://www.w3.org/2001/XMLSchema-instance"><s:Body>
        <p:ConsultaNotasDestinadas xmlns:p="urn:U_PQD-IPQD" s:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">
          <grupo i:type="x:string">g1</grupo><cnpj i:type="x:string">12345678000199</cnpj>
          <datainicial i:type="x:string">01/12/2026</datainicial><datafinal i:type="x:string">15/12/2026</datafinal>
          <limit i:type="x:int">100</limit><customwhere i:type="x:string"/>
        </p:ConsultaNotasDestinadas></s:Body></s:Envelope>)"},
};

} // namespace


// The row carries only an index into kCases, so no column type for Case is needed.
void tst_EnvelopeWriter::tellingOperationOfEachBinding_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kCases)); ++i)
        QTest::newRow(kCases[i].name) << i;
}

void tst_EnvelopeWriter::tellingOperationOfEachBinding()
{
    QFETCH(int, index);
    // Bound by reference to the static table entry.
    const Case &c = kCases[index];
    const QString unit = QString::fromLatin1(c.unit);
    // Held by reference from the registry, not copied.
    const InterfaceDescription &interface = InvokableRegistry::instance().interface(unit, QString::fromLatin1(c.interface));
    // Some requests can hold classes whose members await the provider's WSDL, so their operations
    // are refused as shipped; they are shown as they go out once the unit is completed.
    const auto catalog = completedCatalog(unit, QString::fromLatin1(c.completed).split(QLatin1Char(','), Qt::SkipEmptyParts));
    const OperationDescription *found = interface.operation(QString::fromLatin1(c.operation));
    // On failure QVERIFY returns from the slot before found is dereferenced.
    QVERIFY(found);
    // Only the request is written here; some answers' classes still await the provider's WSDL,
    // which refuses the whole operation (refusesOperationsUsingIncompleteClasses).
    OperationDescription request = *found;
    // Clearing resultType on a copy keeps the answer's classes out of the writer's check. Only
    // request classes can cause a refusal, and the registered description stays unchanged.
    request.resultType.clear();
    const OperationDescription *operation = &request;
    QByteArray envelope;
    try {
        // The arguments are built with the same catalog the writer checks against, so completed
        // classes match. A SoapError turns into a test failure that carries the writer's message.
        envelope = EnvelopeWriter(interface, *operation, *catalog).write(c.arguments(*catalog));
    } catch (const SoapError &error) {
        QFAIL(qPrintable(error.message()));
    }
    QCOMPARE(kovar::test::canonicalXml(envelope), kovar::test::canonicalXml(c.expected));
    // Looked up by name, which the copy shares with the registered operation.
    QCOMPARE(interface.soapActionFor(operation->name), QString::fromLatin1(c.soapAction));
}

void tst_EnvelopeWriter::optionalMemberAbsentUntilAssigned()
{
    // The recipients' class is completed here, as in the schedule case of kCases, so it cannot be
    // what causes a refusal.
    const auto catalog = completedCatalog(QStringLiteral("WSIntegracaoRavex"), {QStringLiteral("DestinatarioProgramacao")});
    const InterfaceDescription &interface =
        InvokableRegistry::instance().interface(QStringLiteral("WSIntegracaoRavex"), QStringLiteral("SiviraFullWebServiceSoap"));
    auto programacao = catalog->newObject(QStringLiteral("programacao"));
    // Assigning counts as specifying, even when the value is empty.
    programacao->setString(QStringLiteral("cdTipoCarga"), QString()); // assigned an empty string
    QVERIFY(programacao->isSpecified(QStringLiteral("cdTipoCarga")));
    QVERIFY(!programacao->isSpecified(QStringLiteral("cdProduto")));   // never assigned
    // Only the request is written here: the class of the answer still awaits the provider's WSDL,
    // which would refuse the whole operation (and so would the recipients of a schedule, taken as
    // completed here).
    OperationDescription request = *interface.operation(QStringLiteral("sgrEditarProgramacao"));
    // Same request-only copy as in tellingOperationOfEachBinding.
    request.resultType.clear();
    // The arguments are login, password, an empty string, the id 1 and the schedule object, in
    // parameter order.
    const QByteArray envelope =
        EnvelopeWriter(interface, request, *catalog)
            .write(args(SoapValue::text(QStringLiteral("conta")), SoapValue::text(QStringLiteral("x")),
                        SoapValue::text(QString()), SoapValue::integer(1), SoapValue::object(std::move(programacao))));
    const QStringList lines = kovar::test::canonicalXml(envelope);
    // The never-assigned member must not appear on any line; the envelope itself serves as the
    // failure message.
    QVERIFY2(lines.filter(QStringLiteral("cdProduto")).isEmpty(), envelope.constData());
    // The leading brace matches the element name in its namespace-qualified form rather than in
    // text, and exactly one match is expected.
    const QStringList present = lines.filter(QStringLiteral("}cdTipoCarga"));
    QCOMPARE(present.size(), 1);
    const qsizetype at = lines.indexOf(present.front());
    // A following line that starts with a double quote is taken as the element's text; reaching
    // the end of the list or any other line means the element was written empty rather than left
    // out.
    QVERIFY2(at + 1 == lines.size() || !lines.at(at + 1).trimmed().startsWith(QLatin1Char('"')), "the element is empty");

    // Switching the companion off leaves the member out again.
    auto again = catalog->newObject(QStringLiteral("programacao"));
    again->setString(QStringLiteral("cdTipoCarga"), QStringLiteral("GRANEL"));
    // Clearing the flag after a value is set keeps GRANEL out of the envelope.
    again->setSpecified(QStringLiteral("cdTipoCarga"), false);
    int index = 0;
    // isWritten takes a position, so the member's index is found by scanning members() by name.
    while (again->members().at(index).name != QLatin1String("cdTipoCarga"))
        ++index;
    QVERIFY(!again->isWritten(index));
    // A required member cannot be switched off.
    QVERIFY_THROWS_EXCEPTION(SoapError, again->setSpecified(QStringLiteral("vlPeso"), false));
}

void tst_EnvelopeWriter::refusesArgumentsThatDoNotFit_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("too few") << QStringLiteral("few");
    QTest::newRow("int32 out of range") << QStringLiteral("range");
    QTest::newRow("not an enumeration value") << QStringLiteral("enum");
    QTest::newRow("operation not described yet") << QStringLiteral("undescribed");
}

void tst_EnvelopeWriter::refusesArgumentsThatDoNotFit()
{
    QFETCH(QString, problem);
    // Only the undescribed row uses WSCargas; the other three call BuscarCTePorProtocolo on WSCTe.
    const QString unit = problem == QLatin1String("undescribed") ? QStringLiteral("WSCargas") : QStringLiteral("WSCTe");
    const InterfaceDescription &interface =
        InvokableRegistry::instance().interface(unit, unit == QLatin1String("WSCargas") ? QStringLiteral("ICargas") : QStringLiteral("ICTe"));
    const auto catalog = RemotableTypeRegistry::instance().catalog(unit);
    SoapArray arguments;
    QString operation = QStringLiteral("BuscarCTePorProtocolo");
    if (problem == QLatin1String("few")) {
        // One argument for an operation that takes two.
        arguments = args(SoapValue::integer(1));
    } else if (problem == QLatin1String("range")) {
        // 5000000000 exceeds the int32 maximum of 2147483647.
        arguments = args(SoapValue::integer(5000000000LL), SoapValue::text(QStringLiteral("PDF")));
    } else if (problem == QLatin1String("enum")) {
        // The integer is in range, so only DOCX, expected to be outside the enumeration's values,
        // can cause the refusal.
        arguments = args(SoapValue::integer(1), SoapValue::text(QStringLiteral("DOCX")));
    } else {
        // The arguments stay empty; the refusal is expected because GerarEncaixeRetira is not
        // described.
        operation = QStringLiteral("GerarEncaixeRetira");
    }
    // The operation pointer is dereferenced without a check, so every name used here must exist in
    // its interface.
    QVERIFY_THROWS_EXCEPTION(SoapError, EnvelopeWriter(interface, *interface.operation(operation), *catalog).write(arguments));
}

void tst_EnvelopeWriter::refusesOperationsUsingIncompleteClasses_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("incompleteClass");
    // Empty means the incomplete class is the parameter's own type or the result type.
    QTest::addColumn<QString>("nestedIn"); // a member of the parameter that holds the incomplete class
    QTest::newRow("parameter of an incomplete class")
        << "WSCargas" << "ICargas" << "AdicionarCarga" << "CargaIntegracao2" << "";
    QTest::newRow("result of an incomplete class")
        << "WSIntegracaoRavex" << "SiviraFullWebServiceSoap" << "sgrCancelaProgramacao" << "sgrCancelaProgramacaoResult2" << "";
    // The route points of a monitoring request await the provider's WSDL: they used to go out as
    // empty <SMPPontoModeloIntegracao/> elements.
    QTest::newRow("array parameter of an incomplete class")
        << "ApisulLog" << "ISMP" << "InserePontoSMP" << "SMPPontoModeloIntegracao" << "";
    // The parameter's class is made in full, and its Motoristas array member receives one object
    // of the incomplete class.
    QTest::newRow("incomplete class in an array member of a parameter")
        << "ApisulLog" << "ISMP" << "InsereSMP" << "SMPMotoristaModeloIntegracao" << "Motoristas";
}

void tst_EnvelopeWriter::refusesOperationsUsingIncompleteClasses()
{
    QFETCH(QString, unit);
    QFETCH(QString, interface);
    QFETCH(QString, operation);
    QFETCH(QString, incompleteClass);
    QFETCH(QString, nestedIn);
    const InterfaceDescription &description = InvokableRegistry::instance().interface(unit, interface);
    const auto catalog = RemotableTypeRegistry::instance().catalog(unit);
    const OperationDescription *signature = description.operation(operation);
    // Requiring described rules out the undescribed refusal tested above as the cause here.
    QVERIFY(signature && signature->described);
    // One value per parameter, of its type where it can be made: the refusal must come from the
    // class, not from the arguments.
    SoapArray arguments;
    // One argument per parameter: a new object for complex types, 1 for the three integer types,
    // true for booleans, a fixed UTC date-time, and the text x otherwise.
    for (const ParameterDescription &parameter : signature->parameters) {
        if (catalog->isComplex(parameter.type)) {
            auto object = catalog->newObject(parameter.type);
            // Only the nested row fills a member. For the other rows the object is left as
            // newObject made it.
            if (!nestedIn.isEmpty()) {
                SoapArray items;
                items.push_back(SoapValue::object(catalog->newObject(incompleteClass)));
                object->setArray(nestedIn, std::move(items));
            }
            arguments.push_back(SoapValue::object(std::move(object)));
        }
        else if (parameter.type == xsd::Int || parameter.type == xsd::Long || parameter.type == xsd::Short)
            arguments.push_back(SoapValue::integer(1));
        else if (parameter.type == xsd::Boolean)
            arguments.push_back(SoapValue::boolean(true));
        else if (parameter.type == xsd::DateTime)
            arguments.push_back(SoapValue::dateTime(QDateTime(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC)));
        else
            arguments.push_back(SoapValue::text(QStringLiteral("x")));
    }
    try {
        EnvelopeWriter(description, *signature, *catalog).write(arguments);
        // Reached only when write returned without throwing.
        QFAIL("the envelope was written");
    } catch (const SoapError &error) {
        // The trailing space stops a longer name from matching: "class CargaIntegracao2 " is not
        // found in a message about CargaIntegracao20.
        QVERIFY2(error.message().contains(QStringLiteral("class %1 ").arg(incompleteClass)), qPrintable(error.message()));
        // The message must also mention kovar-wsdlimport.
        QVERIFY2(error.message().contains(QLatin1String("kovar-wsdlimport")), qPrintable(error.message()));
    }
}

// Creates a QCoreApplication rather than a GUI application; the moc include that follows is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_EnvelopeWriter)
#include "tst_envelopewriter.moc"
