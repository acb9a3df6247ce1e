#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kovar::soap {

// XML Schema's lexical forms of the values whose forms Qt does not follow to the letter.
// - double and float: a decimal mantissa with an optional exponent ("1E-05", "1.0E7", ".5",
//   "-0"), "INF", "-INF" ("+INF" too, as XML Schema 1.1 allows) and "NaN"; written in the shortest
//   form that reads back to the same value (the float's own shortest form for a float).
// - dateTime: "[-]yyyy-mm-ddThh:mm:ss[.fraction][Z|(+|-)hh:mm]", with any number of fraction
//   digits, kept to the nanosecond (further digits are cut off, never rounded); written with at
//   least three fraction digits and as many more as the nanoseconds need.
class XsdLexical
{
public:
    static std::optional<double> parseDouble(const QString &text);
    static QString formatDouble(double value, bool asFloat);

    struct DateTime
    {
        QDateTime at; // to the millisecond; a local time when the text has no zone
        int nanosecond = 0;
        bool unzoned = false;
    };
    static std::optional<DateTime> parseDateTime(const QString &text);
    // `unzoned`: written without a zone designator, as read.
    static QString formatDateTime(const QDateTime &at, int nanosecond, bool unzoned = false);
};

} // namespace kovar::soap
