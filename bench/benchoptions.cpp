/*
 * Collects `--name value` pairs from the argument list and answers lookups over them; repeated
 * options keep every value in order, and single-value lookups take the last.
 */
#include "benchoptions.h"

#include <algorithm>
#include <stdexcept>

namespace kovar::bench {

BenchOptions::BenchOptions(const QStringList &arguments)
{
    // Starts at 1 to skip the program path; the bound drops a trailing option that has no value,
    // and ++i below skips the consumed value.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(QLatin1String("--"))) {
            m_given.append({arguments.at(i), arguments.at(i + 1)});
            ++i;
        }
    }
}

bool BenchOptions::has(const QString &name) const
{
    return std::any_of(m_given.cbegin(), m_given.cend(), [&](const auto &given) { return given.first == name; });
}

QString BenchOptions::text(const QString &name, const QString &fallback) const
{
    const QStringList values = texts(name);
    return values.isEmpty() ? fallback : values.last();
}

QStringList BenchOptions::texts(const QString &name) const
{
    QStringList values;
    for (const auto &[option, value] : m_given) {
        if (option == name)
            values << value;
    }
    return values;
}

int BenchOptions::number(const QString &name, int fallback, int minimum) const
{
    // has() picks between value and fallback, so a given but non-numeric value counts as 0; e.g.
    // --runs abc with minimum 1 yields 1.
    return std::max(minimum, has(name) ? text(name).toInt() : fallback);
}

QString BenchOptions::required(const QString &name, const char *usage) const
{
    const QString value = text(name);
    if (value.isEmpty())
        throw std::runtime_error(usage);
    return value;
}

} // namespace kovar::bench
