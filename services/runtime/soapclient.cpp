#include "soapclient.h"

#include "envelopereader.h"
#include "envelopewriter.h"
#include "httptransport.h"
#include "invokableregistry.h"
#include "remotabletyperegistry.h"
#include "remotableobject.h"
#include "soaperror.h"
#include "soapfault.h"

namespace kovar::soap {

SoapClient::SoapClient(const QString &unit, const QString &interface, Endpoint endpoint)
    : m_unit(unit)
    , m_endpoint(std::move(endpoint))
{
    InvokableRegistry *interfaces = InvokableRegistry::existing();
    RemotableTypeRegistry *types = RemotableTypeRegistry::existing();
    if (!interfaces || !types)
        throw SoapError(QStringLiteral("No SOAP binding is registered (is the module loaded?)"));
    m_interface = std::make_shared<const InterfaceDescription>(interfaces->interface(unit, interface));
    m_catalog = types->catalog(unit);
}

SoapClient::~SoapClient() = default;

std::unique_ptr<RemotableObject> SoapClient::newObject(const QString &className) const
{
    return m_catalog->newObject(className);
}

namespace {

const OperationDescription &operationOf(const InterfaceDescription &interface, const QString &name)
{
    const OperationDescription *operation = interface.operation(name);
    if (!operation)
        throw SoapError(QStringLiteral("%1 has no operation %2").arg(interface.name, name));
    return *operation;
}

} // namespace

QByteArray SoapClient::requestEnvelope(const QString &operation, const SoapArray &arguments) const
{
    return EnvelopeWriter(*m_interface, operationOf(*m_interface, operation), *m_catalog).write(arguments);
}

SoapResponse SoapClient::invoke(const QString &operation, const SoapArray &arguments)
{
    const OperationDescription &description = operationOf(*m_interface, operation);
    if (m_interface->style == InvocationStyle::None)
        throw SoapError(QStringLiteral("%1 is an HTTP GET or POST interface, not a SOAP one; invoke the SOAP interface of the service")
                            .arg(m_interface->name));
    const QByteArray request = EnvelopeWriter(*m_interface, description, *m_catalog).write(arguments);
    HttpTransport transport(m_endpoint);
    const HttpTransport::Reply reply = transport.post(request, QStringLiteral("text/xml; charset=utf-8"),
                                                      m_interface->soapActionFor(operation));
    EnvelopeReader reader(*m_interface, description, *m_catalog);
    if (reply.status >= 200 && reply.status < 300)
        return reader.read(reply.body, m_endpoint.maxResponseBytes);
    // An HTTP error may carry a SOAP fault, which says more than the status.
    try {
        reader.read(reply.body, m_endpoint.maxResponseBytes);
    } catch (const SoapFault &) {
        throw;
    } catch (const SoapError &) {
    }
    throw SoapError(QStringLiteral("%1 answered %2.%3 with HTTP status %4")
                        .arg(transport.displayAddress(), m_interface->name, operation)
                        .arg(reply.status));
}

} // namespace kovar::soap
