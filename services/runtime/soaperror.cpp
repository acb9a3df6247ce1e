/*
 * Builds the runtime's error from a Qt message, stored as UTF-8 text.
 */
#include "soaperror.h"

namespace kovar::soap {

SoapError::SoapError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace kovar::soap
