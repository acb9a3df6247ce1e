#include "soapfault.h"

namespace kovar::soap {

SoapFault::SoapFault(const QString &faultCode, const QString &faultString, const QString &detail)
    : SoapError(QStringLiteral("The service answered with a SOAP fault: %1 (%2)").arg(faultString, faultCode))
    , m_faultCode(faultCode)
    , m_faultString(faultString)
    , m_detail(detail)
{
}

} // namespace kovar::soap
