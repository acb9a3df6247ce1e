#pragma once

#include <QChar>
#include <QString>

namespace kovar::db {

// Numbers as the session shows them to its user. The suite works in Brazilian Portuguese: a
// decimal comma and a point between thousands. Every shown number without a display format (in
// grids, controls, reports and exported grids) takes its text from here, so that no screen or
// report prints the program's own "13.5" beside a "9,00".
class NumberText
{
public:
    static QChar decimalSeparator() { return QLatin1Char(','); }
    static QChar thousandSeparator() { return QLatin1Char('.'); }

    // The default text of a number, as a user would type it: up to 15 significant digits, the
    // session's decimal separator, no grouping ("13,5", "1250", "-0,25").
    static QString general(double value);
};

} // namespace kovar::db
