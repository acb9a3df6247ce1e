#pragma once

#include <platform/db/numbertext.h>

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kovar::ui {

// Turns field values into the texts that grids, footers and controls show, with the suite's
// display formats. Numbers: sections "positive;negative;zero", '0' and '#' digit placeholders,
// ',' for thousand separators, '.' for the decimal point, anything else (or quoted) literal, as
// in " ,0.00;- ,0.00" or "Total:,0". Dates: d, dd, m, mm, yy, yyyy, h, hh, n/nn (minutes; m after
// h also means minutes), s, ss, in any case. Shown numbers use the session's separators.
class DisplayFormat
{
public:
    static QString formatNumber(double value, const QString &format);
    static QString formatDateTime(const QDateTime &value, const QString &format);
    // A value as shown: with `format` when one is given, else the default text of its type
    // (dates "dd/mm/yyyy", a date-time at midnight as its date only, numbers in general form).
    static QString formatValue(const QVariant &value, const QString &format = QString());
    // The default text of a number, as typed by a user: decimal comma, no grouping.
    static QString generalNumber(double value);
    // Reads a number typed with either separator ("1.234,5", "1234.5", "12,5"); false when the
    // text is not a number.
    static bool parseNumber(const QString &text, double *value);

    static QChar decimalSeparator() { return db::NumberText::decimalSeparator(); }
    static QChar thousandSeparator() { return db::NumberText::thousandSeparator(); }
};

} // namespace kovar::ui
