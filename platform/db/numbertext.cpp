#include "numbertext.h"

namespace kovar::db {

QString NumberText::general(double value)
{
    QString text = QString::number(value, 'g', 15);
    // Plain decimals stay readable: no exponent for the quantities and prices of the suite.
    if (text.contains(QLatin1Char('e')))
        text = QString::number(value, 'f', 6);
    return text.replace(QLatin1Char('.'), decimalSeparator());
}

} // namespace kovar::db
