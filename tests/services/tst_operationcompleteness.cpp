// Over the shipped descriptions: an operation whose parameters or result can hold a class whose
// members are not described yet is refused before anything is sent, and every other operation
// reads back the fullest answer its description allows, so none is refused after sending.

#include <services/runtime/envelopereader.h>
#include <services/runtime/envelopewriter.h>
#include <services/runtime/invokableregistry.h>
#include <services/runtime/remotableobject.h>
#include <services/runtime/remotabletyperegistry.h>
#include <services/runtime/soaperror.h>
#include <services/runtime/typecatalog.h>
#include <services/servicebindings.h>

#include <QtTest>

using namespace kovar::soap;
using kovar::services::ServiceBindings;

namespace {

struct Operation
{
    QString unit;
    const InterfaceDescription *interface;
    const OperationDescription *operation;
};

QList<Operation> shippedOperations()
{
    QList<Operation> operations;
    for (const QString &qualified : InvokableRegistry::instance().interfaces()) {
        const QString unit = qualified.section(QLatin1Char('.'), 0, 0);
        const InterfaceDescription &interface = InvokableRegistry::instance().interface(unit, qualified.section(QLatin1Char('.'), 1));
        if (interface.style == InvocationStyle::None)
            continue; // HTTP GET and POST: never invoked through SOAP
        for (const OperationDescription &operation : interface.operations)
            operations.append({unit, &interface, &operation});
    }
    return operations;
}

bool isRefusedBeforeSending(const Operation &o, const TypeCatalog &catalog)
{
    try {
        EnvelopeWriter::checkComplete(*o.interface, *o.operation, catalog);
        return false;
    } catch (const SoapError &) {
        return true;
    }
}

// The fullest value a type allows: every member set, every array with one item of its class and
// one of each class derived from it (an answer may send those with xsi:type), and a member of a
// class with derived ones holding the most derived. A class already being filled further up is
// left out where the member may be absent, so a tree that refers to itself stays finite.
class FullValue
{
public:
    explicit FullValue(const TypeCatalog &catalog)
        : m_catalog(catalog)
    {
    }

    SoapValue of(const QString &type)
    {
        if (m_catalog.isArray(type)) {
            const TypeDescription &array = m_catalog.get(type);
            return SoapValue::array(items(array.itemType));
        }
        if (m_catalog.isEnumeration(type))
            return SoapValue::text(m_catalog.get(type).values.value(0));
        if (m_catalog.isComplex(type))
            return object(mostDerived(type));
        return scalar(type);
    }

private:
    SoapArray items(const QString &type)
    {
        SoapArray result;
        if (m_open.contains(type))
            return result;
        result.push_back(of(type));
        if (m_catalog.isComplex(type)) {
            for (const QString &derived : derivedClasses(type))
                result.push_back(object(derived));
        }
        return result;
    }

    QStringList derivedClasses(const QString &type) const
    {
        QStringList result;
        for (const auto &candidate : m_catalog.types()) {
            if (candidate->kind == TypeKind::Complex && candidate->name != type && m_catalog.derivesFrom(candidate->name, type))
                result.append(candidate->name);
        }
        return result;
    }

    QString mostDerived(const QString &type) const
    {
        QString deepest = type;
        int depth = 0;
        for (const QString &derived : derivedClasses(type)) {
            int d = 0;
            for (QString c = derived; c != type; c = m_catalog.get(c).base)
                ++d;
            if (d > depth && !m_open.contains(derived)) {
                depth = d;
                deepest = derived;
            }
        }
        return deepest;
    }

    SoapValue object(const QString &type)
    {
        m_open.insert(type);
        auto object = m_catalog.newObject(type);
        for (const MemberDescription &member : m_catalog.members(type)) {
            if (member.repeated)
                object->set(member.name, SoapValue::array(items(member.type)));
            else if (!(m_catalog.isComplex(member.type) && m_open.contains(member.type) && (member.optional || member.nillable)))
                object->set(member.name, of(member.type));
        }
        m_open.remove(type);
        return SoapValue::object(std::move(object));
    }

    static SoapValue scalar(const QString &type)
    {
        if (type == xsd::Int || type == xsd::Long || type == xsd::Short)
            return SoapValue::integer(7);
        if (type == xsd::Boolean)
            return SoapValue::boolean(true);
        if (type == xsd::Decimal)
            return SoapValue::decimal(QStringLiteral("12.50"));
        if (type == xsd::Double || type == xsd::Float)
            return SoapValue::floatingPoint(0.5);
        if (type == xsd::DateTime)
            return SoapValue::dateTime(QDateTime(QDate(2026, 12, 15), QTime(10, 30), Qt::UTC));
        if (type == xsd::Base64Binary)
            return SoapValue::bytes("kovar");
        return SoapValue::text(QStringLiteral("texto"));
    }

    const TypeCatalog &m_catalog;
    QSet<QString> m_open;
};

// The answer of `operation` carrying `result`, written as a service would: the writer's envelope
// of a "request" named after the response element, whose one parameter is the result element.
QByteArray answerOf(const InterfaceDescription &interface, const OperationDescription &operation, const TypeCatalog &catalog,
                    SoapValue result)
{
    OperationDescription response;
    response.name = operation.name + QStringLiteral("Response");
    ParameterDescription element;
    element.name = operation.returnName.isEmpty() ? operation.name + QStringLiteral("Result") : operation.returnName;
    element.type = operation.resultType;
    element.flags = operation.resultFlags | Nillable;
    response.parameters.append(element);
    SoapArray values;
    values.push_back(std::move(result));
    return EnvelopeWriter(interface, response, catalog).write(values);
}

} // namespace

class tst_OperationCompleteness : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ServiceBindings::registerAll(); }
    void cleanupTestCase() { ServiceBindings::releaseAll(); }
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void noOperationIsRefusedAfterSending();
};

void tst_OperationCompleteness::refusedBeforeSending_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("incompleteClass"); // empty: sent
    // The two that change state at the provider: their answer holds RetornoSolicitacaoCancelamento,
    // whose members await the provider's WSDL. Sent, the provider would cancel and the caller be
    // told the call failed.
    QTest::newRow("a load's cancellation: refused before sending")
        << "WSCargas" << "SolicitarCancelamentoDaCarga" << "RetornoSolicitacaoCancelamento";
    QTest::newRow("an order's cancellation: refused before sending")
        << "WSNFe" << "SolicitarCancelamentoDoPedido" << "RetornoSolicitacaoCancelamento";
    QTest::newRow("a schedule whose recipients await the WSDL: refused before sending")
        << "WSIntegracaoRavex" << "sgrAdicionarProgramacao" << "DestinatarioProgramacao";
    QTest::newRow("a transport document held by the answer awaits the WSDL: refused before sending")
        << "WSCTe" << "BuscarCTePorProtocolo" << "CTe3";
    QTest::newRow("a title's payment, all described: sent") << "WSCTe" << "QuitarTituloCTe" << "";
    QTest::newRow("a load's insurance, all described: sent") << "WSCargas" << "AverbarCarga" << "";
    QTest::newRow("an rpc query: sent") << "WS_CEP" << "ConsultaCep" << "";
}

void tst_OperationCompleteness::refusedBeforeSending()
{
    QFETCH(QString, unit);
    QFETCH(QString, operation);
    QFETCH(QString, incompleteClass);
    const auto catalog = RemotableTypeRegistry::instance().catalog(unit);
    for (const Operation &o : shippedOperations()) {
        if (o.unit != unit || o.operation->name != operation)
            continue;
        try {
            EnvelopeWriter::checkComplete(*o.interface, *o.operation, *catalog);
            QVERIFY2(incompleteClass.isEmpty(), "the operation would be sent");
        } catch (const SoapError &error) {
            QVERIFY2(!incompleteClass.isEmpty(), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("class %1 ").arg(incompleteClass)), qPrintable(error.message()));
        }
        return;
    }
    QFAIL("no such operation");
}

void tst_OperationCompleteness::noOperationIsRefusedAfterSending()
{
    // Every operation that may be sent reads back the fullest answer its description allows; the
    // list of those refused before sending is printed for the reader of the log.
    int sent = 0;
    QStringList refused;
    for (const Operation &o : shippedOperations()) {
        const auto catalog = RemotableTypeRegistry::instance().catalog(o.unit);
        const QString name = o.interface->name + QLatin1Char('.') + o.operation->name;
        if (!o.operation->described || isRefusedBeforeSending(o, *catalog)) {
            refused.append(o.unit + QLatin1Char(' ') + name);
            continue;
        }
        ++sent;
        if (o.operation->resultType.isEmpty())
            continue;
        try {
            const QByteArray answer = answerOf(*o.interface, *o.operation, *catalog, FullValue(*catalog).of(o.operation->resultType));
            EnvelopeReader(*o.interface, *o.operation, *catalog).read(answer);
        } catch (const SoapError &error) {
            QFAIL(qPrintable(name + QStringLiteral(": ") + error.message()));
        }
    }
    qInfo().noquote() << sent << "operations may be sent;" << refused.size() << "are refused before sending:\n  "
                      << refused.join(QStringLiteral("\n  "));
    QVERIFY(sent > 0);
}

QTEST_GUILESS_MAIN(tst_OperationCompleteness)
#include "tst_operationcompleteness.moc"
