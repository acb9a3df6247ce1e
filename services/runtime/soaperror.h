#pragma once

#include <QString>

#include <stdexcept>

namespace kovar::soap {

// A failure of the SOAP runtime: a description it cannot use, a value that does not fit its
// type, a response it refuses, a transport failure. The message never carries credentials.
class SoapError : public std::runtime_error
{
public:
    explicit SoapError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace kovar::soap
