#include "columnwidth.h"

#include "displayformat.h"

#include <QDateTime>

#include <algorithm>

namespace kovar::ui {

namespace {

using db::DataType;

// The widest values a format can be asked to show: a negative number with every digit place of a
// code or an amount, a date-time with two-digit parts everywhere.
constexpr double WidestInteger = -99999999.0;
constexpr double WidestAmount = -9999999.99;
const QDateTime WidestMoment(QDate(2026, 12, 28), QTime(23, 59, 59));

// Characters of the default text of a type that has no format.
int defaultCharacters(DataType type)
{
    switch (type) {
    case DataType::Integer:
        return 10;
    case DataType::Float:
    case DataType::Numeric:
        return 14;
    case DataType::Date:
    case DataType::DateTime:
        // A moment at midnight shows its date only; a time of day widens the column through the
        // values read.
        return 10;
    case DataType::Time:
        return 8;
    case DataType::Boolean:
        return 5;
    default:
        return 0;
    }
}

int formattedCharacters(DataType type, const QString &format)
{
    switch (type) {
    case DataType::Integer:
        return int(DisplayFormat::formatNumber(WidestInteger, format).size());
    case DataType::Float:
    case DataType::Numeric:
        return int(DisplayFormat::formatNumber(WidestAmount, format).size());
    case DataType::Date:
    case DataType::DateTime:
    case DataType::Time:
        return int(DisplayFormat::formatDateTime(WidestMoment, format).size());
    default:
        return 0;
    }
}

} // namespace

bool ColumnWidth::isText(DataType type)
{
    return type == DataType::String;
}

int ColumnWidth::characters(const Column &column)
{
    if (column.displayWidth > 0)
        return column.displayWidth;
    if (isText(column.type))
        return column.declaredLength;
    if (!column.displayFormat.isEmpty()) {
        const int formatted = formattedCharacters(column.type, column.displayFormat);
        if (formatted > 0)
            return formatted;
    }
    return defaultCharacters(column.type);
}

int ColumnWidth::bound(const QFontMetrics &cells)
{
    return MaxCharacters * cells.horizontalAdvance(QLatin1Char('0')) + Padding;
}

// Measuring a text is what costs (a grid is sized on every search): only the values with the most
// characters can be the widest, so only those are measured.
std::vector<const QString *> ColumnWidth::longestValues(const QStringList &values)
{
    std::vector<const QString *> longest;
    longest.reserve(values.size());
    for (const QString &value : values)
        longest.push_back(&value);
    const auto count = std::min<std::size_t>(longest.size(), MeasuredValues);
    std::partial_sort(longest.begin(), longest.begin() + count, longest.end(),
                      [](const QString *a, const QString *b) { return a->size() > b->size(); });
    longest.resize(count);
    return longest;
}

ColumnWidth::Verdict ColumnWidth::of(const Column &column, const QFontMetrics &cells, const QFontMetrics &titles)
{
    const int digit = cells.horizontalAdvance(QLatin1Char('0'));
    int width = std::max(characters(column), MinCharacters) * digit + Padding;
    // The declared length counts characters of an average width; a name in capitals is wider.
    for (const QString *value : longestValues(column.values))
        width = std::max(width, cells.horizontalAdvance(*value) + Padding);
    width = std::min(width, bound(cells));
    // A title always shows whole: it is short, and tells the user what the column holds.
    width = std::max(width, titles.horizontalAdvance(column.caption) + Padding);
    return Verdict{width, isText(column.type)};
}

} // namespace kovar::ui
