#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kovar::session {

// The module's one date format: whenever the module turns a date into text or text into a date it
// writes day, month and four-digit year separated by slashes, whatever the desktop's regional
// settings say. Time and number formats stay the regional ones.
class DateFormat
{
public:
    // "dd/mm/yyyy" written in Qt's format letters.
    static QString shortDate();
    // The short date followed by the time of day, as date-time values are shown.
    static QString shortDateTime();

    static QString toText(const QDate &date);
    static QString toText(const QDateTime &dateTime);
    // A null QDate / QDateTime when the text is not a valid date in the module's format.
    static QDate toDate(const QString &text);
    static QDateTime toDateTime(const QString &text);
};

} // namespace kovar::session
