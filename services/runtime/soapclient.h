#pragma once

#include "endpoint.h"
#include "soapresponse.h"

#include <QString>

#include <memory>

namespace kovar::soap {

class RemotableObject;
class TypeCatalog;
struct InterfaceDescription;

// Invokes the operations of one registered interface against an endpoint that the caller
// supplies: writes the envelope from the description, posts it, and reads the answer strictly.
// A SOAP fault is thrown as SoapFault; every other failure as SoapError.
class SoapClient
{
public:
    // Throws SoapError when the unit or the interface is not registered.
    SoapClient(const QString &unit, const QString &interface, Endpoint endpoint);
    ~SoapClient();

    // A new data object of a class of the interface's unit.
    std::unique_ptr<RemotableObject> newObject(const QString &className) const;

    // The request envelope of an operation, as invoke() sends it.
    QByteArray requestEnvelope(const QString &operation, const SoapArray &arguments) const;
    // `arguments` hold one value per parameter that is not `out`, in parameter order.
    SoapResponse invoke(const QString &operation, const SoapArray &arguments);

    const InterfaceDescription &interface() const { return *m_interface; }

private:
    QString m_unit;
    std::shared_ptr<const TypeCatalog> m_catalog;
    // A copy, so that a client keeps working while its unit is unregistered.
    std::shared_ptr<const InterfaceDescription> m_interface;
    Endpoint m_endpoint;
};

} // namespace kovar::soap
