// The ten bindings as the module registers them: units, interfaces, operations in interface
// order, and registration that happens once and is undone completely.

#include <services/runtime/descriptionreader.h>
#include <services/runtime/invokableregistry.h>
#include <services/runtime/remotableobject.h>
#include <services/runtime/remotabletyperegistry.h>
#include <services/runtime/soaperror.h>
#include <services/servicebindings.h>

#include <QtTest>

using namespace kovar::soap;
using kovar::services::ServiceBindings;

// Every test function runs between init and cleanup, so each one starts from a fresh registration
// of all bindings and ends with everything released, even when a test registers or releases on its
// own.
class tst_ServiceBindings : public QObject
{
    Q_OBJECT

private slots:
    void init() { ServiceBindings::registerAll(); }
    void cleanup() { ServiceBindings::releaseAll(); }
    void registersTheTenUnits();
    void interfacesAndOperations_data();
    void interfacesAndOperations();
    void operationOrderFollowsTheInterface();
    void annotationsAndFlags();
    void theTwoRiskMonitoringUnitsKeepTheirOwnTypes();
    void registeringTwiceDoesNothingAndReleaseEmpties();
    void everyClassResolves();
    void descriptionWithoutANameIsRefused_data();
    void descriptionWithoutANameIsRefused();
};

void tst_ServiceBindings::registersTheTenUnits()
{
    // Both registries must report the same units as the bindings list. A unit missing from either
    // one, or added only to one of them, fails here before the per-interface checks run.
    QCOMPARE(InvokableRegistry::instance().units(), ServiceBindings::units());
    QCOMPARE(RemotableTypeRegistry::instance().units(), ServiceBindings::units());
    // The data table of interfacesAndOperations lists twelve interfaces over these ten units,
    // because one unit carries three interfaces (SOAP, HTTP GET, HTTP POST).
    QCOMPARE(ServiceBindings::units().size(), 10);
}

// Each row gives the expected operation count, invocation style, XML namespace and encoding of one
// interface. The two ISMP rows share an interface name but belong to different units.
void tst_ServiceBindings::interfacesAndOperations_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<int>("operations");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("xmlNamespace");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("ICargas") << "WSCargas" << "ICargas" << 101 << int(InvocationStyle::Document) << "http://tempuri.org/" << "utf-8";
    QTest::newRow("INFe") << "WSNFe" << "INFe" << 34 << int(InvocationStyle::Document) << "http://tempuri.org/" << "utf-8";
    QTest::newRow("ICTe") << "WSCTe" << "ICTe" << 42 << int(InvocationStyle::Document) << "http://tempuri.org/" << "utf-8";
    QTest::newRow("IMDFe") << "WSMDFe" << "IMDFe" << 11 << int(InvocationStyle::Document) << "http://tempuri.org/" << "utf-8";
    QTest::newRow("ISMP production") << "ApisulLogProd" << "ISMP" << 12 << int(InvocationStyle::Document) << "http://tempuri.org/" << "utf-8";
    QTest::newRow("ISMP second") << "ApisulLog" << "ISMP" << 12 << int(InvocationStyle::Document) << "http://tempuri.org/" << "utf-8";
    const QString ravex = QStringLiteral("http://sivirafull.ravex.com.br/sivirafull/Service.asmx");
    QTest::newRow("Sivira SOAP") << "WSIntegracaoRavex" << "SiviraFullWebServiceSoap" << 27 << int(InvocationStyle::Document) << ravex << "utf-8";
    QTest::newRow("Sivira GET") << "WSIntegracaoRavex" << "SiviraFullWebServiceHttpGet" << 11 << int(InvocationStyle::None) << ravex << "utf-8";
    QTest::newRow("Sivira POST") << "WSIntegracaoRavex" << "SiviraFullWebServiceHttpPost" << 11 << int(InvocationStyle::None) << ravex << "utf-8";
    // This interface declares no encoding, so its row expects an empty string rather than utf-8.
    QTest::newRow("WSTransacional") << "WS_PamCard" << "WSTransacional" << 1 << int(InvocationStyle::Document)
                                    << "http://webservice.pamcard.jee.pamcary.com.br" << "";
    // Only these two RPC-style interfaces use a urn namespace. Their SOAPActions are built with
    // '#' instead of '/' (see annotationsAndFlags).
    QTest::newRow("IPQDCep") << "WS_CEP" << "IPQDCep" << 9 << int(InvocationStyle::Rpc) << "urn:U_PQD-IPQDCep" << "utf-8";
    QTest::newRow("IPQD") << "WS_MDE" << "IPQD" << 9 << int(InvocationStyle::Rpc) << "urn:U_PQD-IPQD" << "utf-8";
}

void tst_ServiceBindings::interfacesAndOperations()
{
    QFETCH(QString, unit);
    QFETCH(QString, interface);
    QFETCH(int, operations);
    QFETCH(int, style);
    QFETCH(QString, xmlNamespace);
    QFETCH(QString, encoding);
    // Lookup is by unit and interface together, because an interface name such as ISMP can appear
    // in more than one unit.
    const InterfaceDescription &description = InvokableRegistry::instance().interface(unit, interface);
    QCOMPARE(description.operations.size(), operations);
    QCOMPARE(int(description.style), style);
    QCOMPARE(description.xmlNamespace, xmlNamespace);
    QCOMPARE(description.encoding, encoding);
    // The HTTP GET and POST interfaces have style None and are not called through SOAP, so they
    // carry no SOAPAction at all.
    if (style == int(InvocationStyle::None))
        QCOMPARE(description.soapAction, QString());
}

void tst_ServiceBindings::operationOrderFollowsTheInterface()
{
    // Order is checked at three positions. In alphabetical order AtualizarPrevisaoEntrega would
    // come before GerarEncaixeRetira, so a sorted list fails the front and back checks. Index 28,
    // the 29th operation, catches order lost in the middle.
    const InterfaceDescription &cargas = InvokableRegistry::instance().interface(QStringLiteral("WSCargas"), QStringLiteral("ICargas"));
    QCOMPARE(cargas.operations.front().name, QStringLiteral("GerarEncaixeRetira"));
    QCOMPARE(cargas.operations.at(28).name, QStringLiteral("AdicionarCarga"));
    QCOMPARE(cargas.operations.back().name, QStringLiteral("AtualizarPrevisaoEntrega"));
    const InterfaceDescription &get = InvokableRegistry::instance().interface(QStringLiteral("WSIntegracaoRavex"),
                                                                               QStringLiteral("SiviraFullWebServiceHttpGet"));
    QCOMPARE(get.operations.front().name, QStringLiteral("sgrCancelaProgramacao"));
    // The HTTP interfaces take every parameter as text and answer with the element classes.
    const OperationDescription *reservas = get.operation(QStringLiteral("sgrRetornaReservasCliente"));
    QCOMPARE(reservas->parameters.at(3).type, QStringLiteral("string"));
    QCOMPARE(reservas->resultType, QStringLiteral("sgrRetornaReservasClienteResult"));
    const InterfaceDescription &soap = InvokableRegistry::instance().interface(QStringLiteral("WSIntegracaoRavex"),
                                                                                QStringLiteral("SiviraFullWebServiceSoap"));
    QCOMPARE(soap.operation(QStringLiteral("sgrRetornaReservasCliente"))->parameters.at(3).type, QStringLiteral("int"));
    // An empty resultType marks an operation that returns nothing. The everyClassResolves test
    // accepts that case explicitly.
    QCOMPARE(soap.operation(QStringLiteral("GravarLog"))->resultType, QString());
}

void tst_ServiceBindings::annotationsAndFlags()
{
    const InterfaceDescription &cargas = InvokableRegistry::instance().interface(QStringLiteral("WSCargas"), QStringLiteral("ICargas"));
    const OperationDescription *adicionar = cargas.operation(QStringLiteral("AdicionarCarga"));
    QCOMPARE(adicionar->returnName, QStringLiteral("AdicionarCargaResult"));
    // The result element of these operations may be absent or nil, while their first parameter is
    // only nillable.
    QCOMPARE(adicionar->resultFlags, ElementFlags(Optional | Nillable));
    QCOMPARE(adicionar->parameters.front().flags, ElementFlags(Nillable));
    QCOMPARE(cargas.soapActionFor(adicionar->name), QStringLiteral("http://tempuri.org/ICargas/AdicionarCarga"));
    const OperationDescription *agrupar = cargas.operation(QStringLiteral("AgruparCargas"));
    // An int array parameter takes its namespace from the serialization arrays schema, and each
    // item is written as an <int> element.
    QCOMPARE(agrupar->parameters.front().xmlNamespace, QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays"));
    QCOMPARE(agrupar->parameters.front().arrayItemName, QStringLiteral("int"));

    const InterfaceDescription &cte = InvokableRegistry::instance().interface(QStringLiteral("WSCTe"), QStringLiteral("ICTe"));
    // Enumeration and stream parameters carry no flags, unlike the nillable class parameters
    // above.
    QCOMPARE(cte.operation(QStringLiteral("BuscarCTes"))->parameters.at(1).flags, ElementFlags()); // enumeration
    const InterfaceDescription &nfe = InvokableRegistry::instance().interface(QStringLiteral("WSNFe"), QStringLiteral("INFe"));
    const ParameterDescription &stream = nfe.operation(QStringLiteral("EnviarArquivoXMLNFe"))->parameters.front();
    QCOMPARE(stream.flags, ElementFlags());
    QCOMPARE(stream.xmlNamespace, QStringLiteral("http://schemas.microsoft.com/Message"));

    const InterfaceDescription &pamcard = InvokableRegistry::instance().interface(QStringLiteral("WS_PamCard"), QStringLiteral("WSTransacional"));
    const OperationDescription *execute = pamcard.operation(QStringLiteral("execute"));
    QCOMPARE(execute->returnName, QStringLiteral("return"));
    // This interface's elements are unqualified, and its interface-level soapAction is empty.
    QCOMPARE(execute->resultFlags, ElementFlags(Optional | Unqualified));
    QCOMPARE(execute->parameters.front().flags, ElementFlags(Unqualified));
    QCOMPARE(pamcard.soapAction, QString());

    const InterfaceDescription &cep = InvokableRegistry::instance().interface(QStringLiteral("WS_CEP"), QStringLiteral("IPQDCep"));
    const OperationDescription *records = cep.operation(QStringLiteral("AS_GetRecords"));
    // Parameter 4 is in-out and parameter 6 is out-only. The RPC round trip in tst_soapclient
    // reads such values back through outParameter.
    QCOMPARE(records->parameters.at(4).direction, ParameterDirection::Var);
    QCOMPARE(records->parameters.at(6).direction, ParameterDirection::Out);
    // RPC style uses '#' between namespace and operation: "urn:U_PQD-IPQDCep" + "#" +
    // "ConsultaCep".
    QCOMPARE(cep.soapActionFor(QStringLiteral("ConsultaCep")), QStringLiteral("urn:U_PQD-IPQDCep#ConsultaCep"));

    const InterfaceDescription &ravex = InvokableRegistry::instance().interface(QStringLiteral("WSIntegracaoRavex"),
                                                                                 QStringLiteral("SiviraFullWebServiceSoap"));
    // This interface's descriptions give no result element names, so returnName stays empty.
    QCOMPARE(ravex.operation(QStringLiteral("Autenticar"))->returnName, QString()); // no result names
}

void tst_ServiceBindings::theTwoRiskMonitoringUnitsKeepTheirOwnTypes()
{
    // Each unit has its own type catalog. The two ISMP units must not share one, even though their
    // interfaces have the same name.
    const auto production = RemotableTypeRegistry::instance().catalog(QStringLiteral("ApisulLogProd"));
    const auto second = RemotableTypeRegistry::instance().catalog(QStringLiteral("ApisulLog"));
    QVERIFY(production != second);
    // The same class name resolves to a distinct description in each catalog, so changing one
    // unit's class cannot leak into the other.
    QVERIFY(production->find(QStringLiteral("RetornoInsereSMP2")) != second->find(QStringLiteral("RetornoInsereSMP2")));
    // The result classes derive from RetornoMensagemModelo2, which derives from RetornoModelo2.
    auto retorno = production->newObject(QStringLiteral("RetornoInsereSMP2"));
    QStringList names;
    for (const MemberDescription &member : retorno->members())
        names << member.name;
    // The list is compared in order, so the member order assembled through the two-level base
    // chain is part of what is checked, not only the set of names.
    QCOMPARE(names, QStringList({"MensagensErro", "TransacaoOk", "MensagensAviso", "MensagensSucesso", "AnoSMP", "IdSMP", "NumeroSMP"}));
    // RetornoOfboolean2 is declared by all four transport units, each its own class.
    QVERIFY(RemotableTypeRegistry::instance().catalog(QStringLiteral("WSCargas"))->find(QStringLiteral("RetornoOfboolean2"))
            != RemotableTypeRegistry::instance().catalog(QStringLiteral("WSNFe"))->find(QStringLiteral("RetornoOfboolean2")));
    // An element class names its type class as base. Here RetornoInsereSMP derives from
    // RetornoInsereSMP2.
    QCOMPARE(production->get(QStringLiteral("RetornoInsereSMP")).base, QStringLiteral("RetornoInsereSMP2"));
}

void tst_ServiceBindings::registeringTwiceDoesNothingAndReleaseEmpties()
{
    // Counted before the second registration, so any duplicate type added by registerAll would
    // show up as a difference.
    const int types = RemotableTypeRegistry::instance().typeCount();
    ServiceBindings::registerAll();
    QCOMPARE(RemotableTypeRegistry::instance().typeCount(), types);
    // Twelve interfaces: one for each of nine units, plus three for the unit with SOAP, GET and
    // POST bindings.
    QCOMPARE(InvokableRegistry::instance().interfaces().size(), 12);
    QVERIFY(qApp->findChild<QObject *>(QStringLiteral("InvokableRegistry")));

    // A data object outlives the release of its unit.
    auto retorno = RemotableTypeRegistry::instance().catalog(QStringLiteral("WS_CEP"))->newObject(QStringLiteral("CepStruct"));
    ServiceBindings::releaseAll();
    // After release neither registry instance exists any more, so the checks ask through
    // existing() rather than instance().
    QVERIFY(!InvokableRegistry::existing());
    QVERIFY(!RemotableTypeRegistry::existing());
    QVERIFY(!qApp->findChild<QObject *>(QStringLiteral("InvokableRegistry")));
    // Setting and reading a member still works on the object whose unit has been released.
    retorno->setString(QStringLiteral("cep"), QStringLiteral("01310100"));
    QCOMPARE(retorno->value(QStringLiteral("cep")).toText(), QStringLiteral("01310100"));
}

void tst_ServiceBindings::everyClassResolves()
{
    // Every description file reads and every name it uses resolves (the registration checks it);
    // the element classes derive from their type classes.
    for (const QString &unit : ServiceBindings::units()) {
        const auto catalog = RemotableTypeRegistry::instance().catalog(unit);
        for (const auto &type : catalog->types()) {
            // Element-kind types must have a base that resolves in the same catalog and shares the
            // element's XML name.
            if (type->kind == TypeKind::Element)
                QVERIFY2(catalog->find(type->base) && catalog->get(type->base).xmlName == type->xmlName, qPrintable(type->name));
        }
        // The description file is read again independently of the registration, so every name it
        // uses is checked against the catalog that registration built.
        const BindingDescription binding = DescriptionReader::readFile(ServiceBindings::resourcePath(unit));
        for (const InterfaceDescription &interface : binding.interfaces) {
            for (const OperationDescription &operation : interface.operations) {
                for (const ParameterDescription &parameter : operation.parameters)
                    QVERIFY2(xsd::isBuiltIn(parameter.type) || catalog->find(parameter.type), qPrintable(operation.name + parameter.name));
                // An empty result type is allowed and means the operation has no result.
                QVERIFY2(operation.resultType.isEmpty() || xsd::isBuiltIn(operation.resultType) || catalog->find(operation.resultType),
                         qPrintable(operation.name));
            }
        }
    }
}

void tst_ServiceBindings::descriptionWithoutANameIsRefused_data()
{
    QTest::addColumn<QByteArray>("declaration");
    QTest::addColumn<QString>("reason");
    // The blank-name row below shows that a name of only spaces is refused the same way as an
    // empty one.
    QTest::newRow("class with an empty name") << QByteArray(R"(<complexType name="" namespace="urn:x" complete="false"/>)")
                                              << QStringLiteral("<complexType> has an empty name");
    QTest::newRow("class with a blank name") << QByteArray(R"(<complexType name="  " namespace="urn:x"/>)")
                                             << QStringLiteral("<complexType> has an empty name");
    QTest::newRow("member with an empty type")
        << QByteArray(R"(<complexType name="Retorno" namespace="urn:x"><member name="Id" type=""/></complexType>)")
        << QStringLiteral("<member> has an empty type");
    QTest::newRow("array with an empty item type") << QByteArray(R"(<array name="ArrayOfx" itemType=""/>)")
                                                   << QStringLiteral("<array> has an empty itemType");
}

void tst_ServiceBindings::descriptionWithoutANameIsRefused()
{
    QFETCH(QByteArray, declaration);
    QFETCH(QString, reason);
    const QByteArray description = "<binding unit=\"Demo\">\n" + declaration + "\n</binding>";
    try {
        // The second argument only names the source. The assertions expect it at the start of the
        // error message.
        DescriptionReader::read(description, QStringLiteral("demo.xml"));
        // Reached only if read returns normally; any refusal must come as a SoapError.
        QFAIL("the description was read");
    } catch (const SoapError &error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        QVERIFY2(error.message().startsWith(QLatin1String("demo.xml, line 2")), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(tst_ServiceBindings)
#include "tst_servicebindings.moc"
