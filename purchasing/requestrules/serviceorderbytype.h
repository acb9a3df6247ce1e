#pragma once

#include <optional>

namespace kovar::purchasing {

// What the request editor does with a request's service order when its type is shown or
// switched. A service order is what a direct application is bought for, so a stock request
// edited on its own carries none and cannot take one. A request of a lot carries the lot's
// header instead, the service order included, whatever its type: the lot's own order (which the
// lot screen takes for any type) is what the lot's requests are stored with, what a lot save
// copies onto them and what the store of a new request compares with the lot.
class ServiceOrderByType
{
public:
    struct Verdict
    {
        // Whether the order can be typed; nothing: left as it is (no type chosen yet).
        std::optional<bool> editable;
        // Whether the request's order is emptied.
        bool clearOrder = false;
    };

    // `typeIndex`: the type item shown (0 stock, 1 direct application, -1 none); `ofLot`: the
    // request belongs to a lot, which decides its header; `editing`: the request is being
    // inserted or changed (a request only looked at is never changed).
    static Verdict decide(int typeIndex, bool ofLot, bool editing);
};

} // namespace kovar::purchasing
