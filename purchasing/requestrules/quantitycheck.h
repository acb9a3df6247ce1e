#pragma once

#include <purchasing/records/saverefusal.h>

#include <QVariant>

#include <optional>

namespace kovar::purchasing {

// The quantity of a request before it is posted: more than zero, and no larger than the
// request's quantity column holds (numeric(15,4): less than 10^11). Both are judged as the column
// will hold the value, rounded to its four decimals. The save rules of a lot's requests check the
// first; a loose request is saved without them, and neither kind may reach the server with a
// quantity it refuses with its own error text.
class QuantityCheck
{
public:
    // One hundred thousand million: the first quantity the column cannot hold.
    static constexpr double Limit = 1e11;
    // The decimals the column keeps.
    static constexpr int Scale = 4;

    static QString notPositiveMessage();
    static QString tooLargeMessage();

    // The refusal (focus on the quantity field), or nothing. `positiveRequired` is false where
    // the save rules check the sign themselves, so that their order of checks stays.
    static std::optional<SaveRefusal> check(const QVariant &quantidade, bool positiveRequired);

    // Whether the quantity is more than zero once rounded to the column's decimals, as stored:
    // 0.00004 is stored as 0 and refused by the table.
    static bool isPositive(const QVariant &quantidade);
};

} // namespace kovar::purchasing
