#include "quantitycheck.h"

#include <cmath>

namespace kovar::purchasing {

namespace {

// The value as the column keeps it: rounded half away from zero to its decimals.
double atColumnScale(double value)
{
    const double factor = std::pow(10.0, QuantityCheck::Scale);
    return std::round(value * factor) / factor;
}

} // namespace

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
    if (positiveRequired && !isPositive(quantidade))
        return SaveRefusal{notPositiveMessage(), kovar::ui::MessageKind::Error, RequestEditorField::Quantity, false};
    // A value is refused when it rounds to the limit.
    if (!std::isfinite(value) || atColumnScale(std::fabs(value)) >= Limit)
        return SaveRefusal{tooLargeMessage(), kovar::ui::MessageKind::Error, RequestEditorField::Quantity, false};
    return std::nullopt;
}

bool QuantityCheck::isPositive(const QVariant &quantidade)
{
    if (quantidade.isNull())
        return false;
    // Not a number compares false, and is no quantity.
    return atColumnScale(quantidade.toDouble()) > 0;
}

} // namespace kovar::purchasing
