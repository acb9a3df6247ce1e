/*
 * Builds a readable message from the operation, fault string and code name, and keeps each part
 * for callers that compare fault codes.
 */
#include "soapfault.h"

namespace kovar::soap {

SoapFault::SoapFault(const QString &operation, const QString &codeNamespace, const QString &codeName,
                     const QString &faultString, const QString &detail)
    : SoapError(QStringLiteral("The service answered %1 with a SOAP fault: %2 (%3)").arg(operation, faultString, codeName))
    , m_codeNamespace(codeNamespace)
    , m_codeName(codeName)
    , m_faultString(faultString)
    , m_detail(detail)
{
}

} // namespace kovar::soap
