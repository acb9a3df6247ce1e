/*
 * Namespace URIs of the SOAP 1.1 and 1.2 envelopes and encodings and of XML Schema, as inline
 * constants, so that every translation unit shares one object for each.
 */
#pragma once

#include <QString>

namespace kovar::soap::ns {

inline const QString Envelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString Envelope12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
inline const QString Encoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString Encoding12 = QStringLiteral("http://www.w3.org/2003/05/soap-encoding");
inline const QString Schema = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString SchemaInstance = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

} // namespace kovar::soap::ns
