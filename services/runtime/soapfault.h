#pragma once

#include "soaperror.h"

namespace kovar::soap {

// A SOAP fault returned by the service.
class SoapFault : public SoapError
{
public:
    SoapFault(const QString &faultCode, const QString &faultString, const QString &detail = QString());
    QString faultCode() const { return m_faultCode; }
    QString faultString() const { return m_faultString; }
    QString detail() const { return m_detail; }

private:
    QString m_faultCode;
    QString m_faultString;
    QString m_detail;
};

} // namespace kovar::soap
