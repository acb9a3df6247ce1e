#pragma once

#include "soaperror.h"

namespace kovar::soap {

// A SOAP fault returned by the service. Its code is a qualified name, kept as the namespace its
// prefix stands for and the local name, so that callers compare it whatever prefix the service
// chose ("s:Client", "SOAP-ENV:Client" and "soap:Client" are the same code).
class SoapFault : public SoapError
{
public:
    // `operation` names the call ("ICargas.AdicionarCarga") in the message.
    SoapFault(const QString &operation, const QString &codeNamespace, const QString &codeName, const QString &faultString,
              const QString &detail = QString());
    QString faultCodeNamespace() const { return m_codeNamespace; }
    QString faultCodeName() const { return m_codeName; }
    QString faultString() const { return m_faultString; }
    // The detail's text, without its markup, cut at a length a message can show.
    QString detail() const { return m_detail; }

private:
    QString m_codeNamespace;
    QString m_codeName;
    QString m_faultString;
    QString m_detail;
};

} // namespace kovar::soap
