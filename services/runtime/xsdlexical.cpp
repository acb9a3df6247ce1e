#include "xsdlexical.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace kovar::soap {

std::optional<double> XsdLexical::parseDouble(const QString &text)
{
    if (text == QLatin1String("INF") || text == QLatin1String("+INF"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-INF"))
        return -std::numeric_limits<double>::infinity();
    if (text == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    static const QRegularExpression pattern(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([Ee][+-]?[0-9]+)?$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // from_chars reads the C locale's form and no leading '+'.
    const QByteArray latin = text.toLatin1();
    const char *begin = latin.constData() + (latin.startsWith('+') ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(begin, latin.constData() + latin.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Beyond the range: XML Schema rounds to an infinity or to zero.
        const bool tiny = latin.contains("e-") || latin.contains("E-");
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return latin.startsWith('-') ? -magnitude : magnitude;
    }
    if (error != std::errc() || end != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

QString XsdLexical::formatDouble(double value, bool asFloat)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buffer[64];
    const auto result = asFloat ? std::to_chars(buffer, buffer + sizeof buffer, float(value))
                                : std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<XsdLexical::DateTime> XsdLexical::parseDateTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)(?:\\.(\\d+))?(Z|[+-]\\d\\d:\\d\\d)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime whole = QDateTime::fromString(match.captured(1) + match.captured(3), Qt::ISODate);
    if (!whole.isValid())
        return std::nullopt;
    DateTime result;
    result.unzoned = match.captured(3).isEmpty();
    result.nanosecond = match.captured(2).left(9).leftJustified(9, QLatin1Char('0')).toInt();
    result.at = whole.addMSecs(result.nanosecond / 1000000);
    return result;
}

QString XsdLexical::formatDateTime(const QDateTime &at, int nanosecond, bool unzoned)
{
    // A local time is one instant: written with its offset, every peer reads that instant. Left
    // without a zone it would be an untimezoned value, which peers resolve as they please
    // (gSOAP takes it as UTC, .NET as its own local time).
    QDateTime moment = at;
    if (unzoned)
        moment = QDateTime(at.date(), at.time(), Qt::UTC); // the same reading, and ISODate then writes "Z": cut below
    else if (moment.timeSpec() == Qt::LocalTime)
        moment = moment.toOffsetFromUtc(moment.offsetFromUtc());
    const QTime time = moment.time();
    moment.setTime(QTime(time.hour(), time.minute(), time.second()));
    QString fraction = QString::number(nanosecond).rightJustified(9, QLatin1Char('0'));
    while (fraction.size() > 3 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = moment.toString(Qt::ISODate);
    if (unzoned)
        text.chop(1);
    text.insert(19, QLatin1Char('.') + fraction); // after yyyy-MM-ddTHH:mm:ss
    return text;
}

} // namespace kovar::soap
