/*
 * Converts dates and date-times to and from the fixed day/month/year text, with an empty or null
 * result when the input is invalid.
 */
#include "dateformat.h"

namespace kovar::session {

QString DateFormat::shortDate()
{
    return QStringLiteral("dd/MM/yyyy");
}

QString DateFormat::shortDateTime()
{
    return QStringLiteral("dd/MM/yyyy HH:mm:ss");
}

QString DateFormat::toText(const QDate &date)
{
    return date.isValid() ? date.toString(shortDate()) : QString();
}

QString DateFormat::toText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    // A date-time at midnight is a plain date for the user.
    if (dateTime.time() == QTime(0, 0))
        return toText(dateTime.date());
    return dateTime.toString(shortDateTime());
}

QDate DateFormat::toDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), shortDate());
}

QDateTime DateFormat::toDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDateTime value = QDateTime::fromString(trimmed, shortDateTime());
    if (value.isValid())
        return value;
    // This fallback accepts a date without a time.
    const QDate date = toDate(trimmed);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

} // namespace kovar::session
