#pragma once

#include "soapvalue.h"

#include <QString>

#include <utility>
#include <vector>

namespace kovar::soap {

// What an operation returned: its result (nothing for an operation without one) and, for rpc
// operations, the values of its var and out parameters by name.
struct SoapResponse
{
    SoapValue result;
    std::vector<std::pair<QString, SoapValue>> outParameters;

    const SoapValue *outParameter(const QString &name) const
    {
        for (const auto &[parameter, value] : outParameters) {
            if (parameter == name)
                return &value;
        }
        return nullptr;
    }
};

} // namespace kovar::soap
