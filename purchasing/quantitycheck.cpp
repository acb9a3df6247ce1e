/*
 * Decides whether a request quantity may be saved. A missing or non-positive value is refused only
 * when positiveRequired is set. Any value that is not finite, or whose rounded magnitude reaches
 * Limit, is refused as too large.
 */
#include "quantitycheck.h"

#include <cmath>

namespace kovar::purchasing {

QString QuantityCheck::notPositiveMessage()
{
    return QStringLiteral("A quantidade deve ser maior ZERO !");
}

QString QuantityCheck::tooLargeMessage()
{
    return QStringLiteral("A quantidade deve ser menor que 100.000.000.000 !");
}

std::optional<SaveRefusal> QuantityCheck::check(const QVariant &quantidade, bool positiveRequired)
{
    const double value = quantidade.isNull() ? 0 : quantidade.toDouble();
    // !(value > 0) also refuses NaN. Without positiveRequired a null reads as 0 and passes, and a
    // negative such as -3 is judged only by its size through fabs.
    if (positiveRequired && (quantidade.isNull() || !(value > 0)))
        return SaveRefusal{notPositiveMessage(), kovar::ui::MessageKind::Error, RequestEditorField::Quantity, false};
    // The column keeps four decimals: a value is refused when it rounds to the limit.
    if (!std::isfinite(value) || std::round(std::fabs(value) * 1e4) / 1e4 >= Limit)
        return SaveRefusal{tooLargeMessage(), kovar::ui::MessageKind::Error, RequestEditorField::Quantity, false};
    return std::nullopt;
}

} // namespace kovar::purchasing
