/*
 * Stock locks the order and empties it when edited outside a lot; direct application unlocks it;
 * other indexes change nothing.
 */
#include "serviceorderbytype.h"

namespace kovar::purchasing {

ServiceOrderByType::Verdict ServiceOrderByType::decide(int typeIndex, bool ofLot, bool editing)
{
    switch (typeIndex) {
    case 0:
        return {false, editing && !ofLot};
    case 1:
        return {true, false};
    default:
        return {};
    }
}

} // namespace kovar::purchasing
