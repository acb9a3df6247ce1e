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

namespace {

// What an answer of a SOAP 1.1 service may be labelled: text/xml, or any XML type (some servers
// say application/xml; a SOAP 1.2 answer, application/soap+xml, is refused by the reader with a
// message of its own). A server that labels none is read as XML.
bool isXmlContentType(const QByteArray &contentType)
{
    const QByteArray type = contentType.split(';').front().trimmed().toLower();
    return type.isEmpty() || type == "text/xml" || type == "application/xml" || type.endsWith("+xml");
}

} // namespace

SoapResponse SoapClient::invoke(const QString &operation, const SoapArray &arguments)
{
    const OperationDescription &description = operationOf(*m_interface, operation);
    if (m_interface->style == InvocationStyle::None)
        throw SoapError(QStringLiteral("%1 is an HTTP GET or POST interface, not a SOAP one; invoke the SOAP interface of the service")
                            .arg(m_interface->name));
    const QByteArray request = EnvelopeWriter(*m_interface, description, *m_catalog).write(arguments);
    // One bound for the whole call: the answer is read within what the transport left of it.
    const QDeadlineTimer deadline = HttpTransport::callDeadline(m_endpoint);
    HttpTransport transport(m_endpoint);
    HttpTransport::Reply reply;
    try {
        reply = transport.post(request, QStringLiteral("text/xml; charset=utf-8"), m_interface->soapActionFor(operation), deadline);
    } catch (const SoapError &error) {
        throw SoapError(QStringLiteral("%1.%2 failed: %3").arg(m_interface->name, operation, error.message()));
    }
    EnvelopeReader reader(*m_interface, description, *m_catalog);
    if (reply.status >= 200 && reply.status < 300) {
        if (!isXmlContentType(reply.contentType))
            throw SoapError(QStringLiteral("%1 answered %2.%3 with content of type \"%4\", not XML")
                                .arg(transport.displayAddress(), m_interface->name, operation,
                                     QString::fromLatin1(reply.contentType.left(80))));
        return reader.read(reply.body, m_endpoint.maxResponseBytes, deadline);
    }
    // An HTTP error may carry a SOAP fault, which says more than the status.
    try {
        reader.read(reply.body, m_endpoint.maxResponseBytes, deadline);
    } catch (const SoapFault &) {
        throw;
    } catch (const SoapError &) {
    }
    throw SoapError(QStringLiteral("%1 answered %2.%3 with HTTP status %4")
                        .arg(transport.displayAddress(), m_interface->name, operation)
                        .arg(reply.status));
}

} // namespace kovar::soap
