/*
 * Formats numbers and dates with Delphi-style display format strings and reads typed numbers back.
 * A number format is split into positive, negative and zero sections, and the chosen section is
 * parsed into prefix, suffix and digit counts. The magnitude is then rendered with that pattern,
 * and the minus sign is added outside it. Date formats are rewritten token by token into Qt's
 * format syntax. formatValue picks one of these paths by the variant's type.
 */
#include "displayformat.h"

#include <QStringList>

#include <cmath>

namespace kovar::ui {

namespace {

// Splits at ';' outside quotes.
QStringList sections(const QString &format)
{
    // Quote characters stay in the parts for parsePattern to read; for example, "0.00;'a;b'" gives
    // "0.00" and "'a;b'".
    QStringList parts;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part is always appended, so an empty format gives one empty part and "0;" gives "0"
    // and an empty negative section.
    parts << current;
    return parts;
}

struct NumberPattern
{
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasDigits = false;
};

// Literals before the first placeholder go to the prefix and those after it go to the suffix; the
// quote marks themselves are dropped.
NumberPattern parsePattern(const QString &section)
{
    NumberPattern pattern;
    bool seenDigit = false;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : section) {
        QString *literal = seenDigit ? &pattern.suffix : &pattern.prefix;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                *literal += c;
            continue;
        }
        switch (c.unicode()) {
        case '\'':
        case '"':
            quote = c;
            break;
        case '0':
        case '#':
            // For example, "#'x'0" first puts x in the suffix after '#', then moves it to the
            // prefix when '0' follows.
            if (!pattern.suffix.isEmpty()) {
                // A literal between placeholders stays in front of the digits that follow it.
                pattern.prefix += pattern.suffix;
                pattern.suffix.clear();
            }
            seenDigit = true;
            if (afterPoint) {
                // Each '0' after the point raises minDecimals to the current count, so ".0#" gives
                // 1 to 2 decimals and ".#0" gives exactly 2.
                ++pattern.maxDecimals;
                if (c == QLatin1Char('0'))
                    pattern.minDecimals = pattern.maxDecimals;
            } else if (c == QLatin1Char('0')) {
                ++pattern.minIntegerDigits;
            }
            break;
        case ',':
            // A ',' anywhere in the section turns grouping on; its position does not matter.
            pattern.thousands = true;
            break;
        case '.':
            afterPoint = true;
            break;
        default:
            *literal += c;
        }
    }
    pattern.hasDigits = seenDigit;
    return pattern;
}

QString groupThousands(const QString &digits, QChar separator)
{
    QString grouped;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes in wherever a multiple of three digits remains; for "1234567", that is
        // before indexes 1 and 4, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            grouped += separator;
        grouped += digits.at(i);
    }
    return grouped;
}

QString applyPattern(double magnitude, const NumberPattern &pattern, bool *roundsToZero)
{
    // QString::number rounds to maxDecimals with '.' as the point, whatever the session uses. The
    // rounded text also decides whether the value counts as zero.
    QString fixed = QString::number(magnitude, 'f', pattern.maxDecimals);
    *roundsToZero = fixed.toDouble() == 0.0;
    // A section of text only ("'nada'") shows that text instead of the number.
    if (!pattern.hasDigits)
        return pattern.prefix;
    QString integer = fixed;
    QString fraction;
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        integer = fixed.left(point);
        fraction = fixed.mid(point + 1);
    }
    // Optional decimals are trimmed from the right down to the minimum; 2.5 with "0.0#" renders
    // "2.50" and trims to "2.5".
    while (fraction.size() > pattern.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (integer == QLatin1String("0") && pattern.minIntegerDigits == 0)
        integer.clear();
    while (integer.size() < pattern.minIntegerDigits)
        integer.prepend(QLatin1Char('0'));
    if (pattern.thousands)
        integer = groupThousands(integer, DisplayFormat::thousandSeparator());
    QString text = integer;
    if (!fraction.isEmpty())
        text += DisplayFormat::decimalSeparator() + fraction;
    if (text.isEmpty())
        text = QStringLiteral("0");
    return pattern.prefix + text + pattern.suffix;
}

// Delphi date tokens to Qt's, matched without regard to case.
QString qtDateFormat(const QString &format)
{
    QString out;
    bool lastWasHour = false;
    const int n = int(format.size());
    // run counts how many characters in a row are the same letter regardless of case; for example,
    // "DDmm" gives a run of 2 for d.
    for (int i = 0; i < n;) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        int run = 1;
        while (i + run < n && format.at(i + run).toLower() == lower)
            ++run;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the format as literal text.
            const QString literal = format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            // Qt writes a single quote inside a literal as two.
            out += QLatin1Char('\'') + QString(literal).replace(QLatin1String("'"), QLatin1String("''"))
                + QLatin1Char('\'');
            i = end < 0 ? n : int(end) + 1;
            continue;
        }
        switch (lower.unicode()) {
        case 'd': out += QString(qMin(run, 4), QLatin1Char('d')); break;
        // One or two y's give a two-digit year, and three or more give four digits.
        case 'y': out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); break;
        case 'h': out += QString(qMin(run, 2), QLatin1Char('h')); break;
        case 'n': out += QString(qMin(run, 2), QLatin1Char('m')); break;
        case 's': out += QString(qMin(run, 2), QLatin1Char('s')); break;
        case 'z': out += QStringLiteral("zzz"); break;
        case 'm':
            // In "hh:mm", the m's become minutes because only letters update lastWasHour, so the
            // ':' between them does not reset it.
            out += lastWasHour ? QString(qMin(run, 2), QLatin1Char('m')) : QString(qMin(run, 4), QLatin1Char('M'));
            break;
        default:
            if (c.isLetter())
                out += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
            else
                out += QString(run, c);
        }
        if (c.isLetter())
            lastWasHour = lower == QLatin1Char('h');
        i += run;
    }
    return out;
}

} // namespace

QString DisplayFormat::formatNumber(double value, const QString &format)
{
    if (format.isEmpty())
        return generalNumber(value);
    const QStringList parts = sections(format);
    QString section = parts.at(0);
    bool negativeSection = false;
    // An empty negative section falls back to the first one; "0.00;;'none'" formats -3 with the
    // first section and a minus sign.
    if (value < 0 && parts.size() > 1 && !parts.at(1).isEmpty()) {
        section = parts.at(1);
        negativeSection = true;
    } else if (value == 0 && parts.size() > 2 && !parts.at(2).isEmpty()) {
        section = parts.at(2);
    }
    bool roundsToZero = false;
    const QString text = applyPattern(std::fabs(value), parsePattern(section), &roundsToZero);
    // No minus is added when the value rounds to zero; for example, -0.004 with "0.00" shows zero
    // with two decimals.
    if (value < 0 && !negativeSection && !roundsToZero)
        return QLatin1Char('-') + text;
    return text;
}

QString DisplayFormat::formatDateTime(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return QString();
    return value.toString(qtDateFormat(format));
}

QString DisplayFormat::generalNumber(double value)
{
    return db::NumberText::general(value);
}

bool DisplayFormat::parseNumber(const QString &text, double *value)
{
    QString normalized = text.trimmed();
    if (normalized.isEmpty())
        return false;
    // With a comma present it is the decimal separator and points group thousands.
    if (normalized.contains(QLatin1Char(','))) {
        // "1.234,5" becomes "1234.5" and "12,5" becomes "12.5". Text without a comma is read
        // unchanged, so "1.234" stays 1.234.
        normalized.remove(QLatin1Char('.'));
        normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double parsed = normalized.toDouble(&ok);
    if (ok && value)
        *value = parsed;
    return ok;
}

QString DisplayFormat::formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        // The default date format is in Delphi tokens and is converted like a user format, giving
        // day/month/four-digit year.
        return formatDateTime(value.toDate().startOfDay(), format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!format.isEmpty())
            return formatDateTime(dt, format);
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble(), format);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        // An integer without a format uses QVariant's own text, with no grouping.
        return format.isEmpty() ? value.toString() : formatNumber(value.toDouble(), format);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    default:
        return value.toString();
    }
}

} // namespace kovar::ui
