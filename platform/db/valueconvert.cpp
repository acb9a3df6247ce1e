/*
 * Converts QVariant values between the module's data types, both for display and for the text
 * bound as a server parameter. Text input is read leniently: numbers are trimmed and a lone comma
 * is taken as the decimal point, dates are tried in three formats, and booleans are read from a
 * few words. convertValue dispatches on the target type to textOf, integerOf, floatOf, booleanOf,
 * dateOf and dateTimeOf, throwing the DbError built by conversionError when a value cannot be
 * read. serverTextOf reuses the same readers to produce the bytes sent to the server, and
 * serverTypeOf picks the type OID sent beside them.
 */
#include "valueconvert.h"

#include "dberror.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace kovar::db {

namespace {

// The message is built from the value's own text and the type's name, so every reader that refuses
// a value reports it the same way.
DbError conversionError(const QVariant &value, DataType type)
{
    return DbError(QStringLiteral("'%1' is not a valid %2 value")
                       .arg(value.toString(), dataTypeName(type)));
}

// Only a text holding a comma and no point is rewritten, so "3,5" becomes "3.5" and "1,234" reads
// as 1.234, while "1,234.5" is left as it is.
QString normalisedNumber(QString text)
{
    text = text.trimmed();
    // Typed with the Brazilian decimal comma: read it as the point.
    if (text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    // Formats are tried in order on the first ten characters only, the width of the two
    // four-digit-day-and-month formats, so a date followed by a time can still match.
    for (const char *format : {"dd/MM/yyyy", "yyyy-MM-dd", "d/M/yyyy"}) {
        const QDate date = QDate::fromString(t.left(10), QLatin1String(format));
        if (date.isValid())
            return date;
    }
    // A null QDate is invalid, which every caller takes as failure.
    return QDate();
}

QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    const QDate date = parseDate(t);
    if (!date.isValid())
        return QDateTime();
    // The time is whatever follows the ten date characters. When nothing follows, the result is
    // the date at midnight.
    const QString rest = t.mid(10).trimmed();
    if (rest.isEmpty())
        return QDateTime(date, QTime(0, 0));
    // QTime::fromString needs the whole text to match a format. A time that matches none makes the
    // whole moment invalid rather than leaving the date at midnight.
    for (const char *format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        const QTime time = QTime::fromString(rest, QLatin1String(format));
        if (time.isValid())
            return QDateTime(date, time);
    }
    return QDateTime();
}

} // namespace

// Every signed and unsigned integer width maps to Integer. A type not listed, including QString
// and custom types, falls to String, and only a variant with no type gives Unknown.
DataType dataTypeOfVariant(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType: return DataType::Unknown;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
        return DataType::Integer;
    case QMetaType::Double: case QMetaType::Float: return DataType::Float;
    case QMetaType::Bool: return DataType::Boolean;
    case QMetaType::QDate: return DataType::Date;
    case QMetaType::QDateTime: return DataType::DateTime;
    case QMetaType::QTime: return DataType::Time;
    case QMetaType::QByteArray: return DataType::Bytes;
    default: return DataType::String;
    }
}

// The variant carries its type while isNull() is true, so a null keeps its column's type. Numeric
// shares double with Float, and Integer always uses qint64.
QVariant nullOf(DataType type)
{
    switch (type) {
    case DataType::Unknown: return QVariant();
    case DataType::String: return QVariant(QMetaType::fromType<QString>());
    case DataType::Integer: return QVariant(QMetaType::fromType<qint64>());
    case DataType::Float: case DataType::Numeric: return QVariant(QMetaType::fromType<double>());
    case DataType::Boolean: return QVariant(QMetaType::fromType<bool>());
    case DataType::Date: return QVariant(QMetaType::fromType<QDate>());
    case DataType::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
    case DataType::Time: return QVariant(QMetaType::fromType<QTime>());
    case DataType::Bytes: return QVariant(QMetaType::fromType<QByteArray>());
    }
    // Reached only for a value outside the enumerators, since the switch returns for each of them.
    return QVariant();
}

// Special values get fixed words first. Zero, which also compares equal for -0.0, gives "0" rather
// than "-0".
QString formatFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return QStringLiteral("0");
    // FloatingPointShortest gives the fewest digits that read back as the same double, so 0.1
    // prints as "0.1".
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Keep plain decimals readable and acceptable to an integer column ("1e+06" -> "1000000").
    if (text.contains(QLatin1Char('e')) && std::fabs(value) < 1e15 && std::fabs(value) >= 1e-6)
        text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return text;
}

QVariant convertValue(const QVariant &value, DataType type)
{
    // A null value, or a variant with no type, becomes a typed null before any reader runs, so a
    // null text never turns into 0 or false.
    if (value.isNull() || !value.isValid())
        return nullOf(type);
    switch (type) {
    case DataType::Unknown:
        // Unknown passes the value through unchanged.
        return value;
    case DataType::String:
        return textOf(value);
    case DataType::Integer:
        return integerOf(value);
    case DataType::Float:
    case DataType::Numeric:
        return floatOf(value);
    case DataType::Boolean:
        return booleanOf(value);
    // Dates, date-times and times are checked and throw here, because their readers answer with an
    // invalid value. The numeric readers throw by themselves.
    case DataType::Date: {
        const QDate date = dateOf(value);
        if (!date.isValid())
            throw conversionError(value, type);
        return date;
    }
    case DataType::DateTime: {
        const QDateTime moment = dateTimeOf(value);
        if (!moment.isValid())
            throw conversionError(value, type);
        return moment;
    }
    case DataType::Time: {
        // A date-time gives its time of day. Any other variant goes through QVariant::toTime, and
        // an invalid result throws.
        const QTime time = value.metaType().id() == QMetaType::QDateTime ? value.toDateTime().time()
                                                                         : value.toTime();
        if (!time.isValid())
            throw conversionError(value, type);
        return time;
    }
    case DataType::Bytes:
        // A text is encoded as UTF-8 bytes. Other types go through QVariant::toByteArray.
        return value.metaType().id() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    }
    return value;
}

QString textOf(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double: case QMetaType::Float:
        return formatFloat(value.toDouble());
    case QMetaType::Bool:
        // These words are accepted back by booleanOf once lowered.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // A date-time at midnight shows the same text a Date would.
        if (moment.time() == QTime(0, 0))
            return moment.date().toString(QStringLiteral("dd/MM/yyyy"));
        return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        // Bytes are decoded as UTF-8, the reverse of the Bytes branch of convertValue.
        return QString::fromUtf8(value.toByteArray());
    default:
        // Integers, strings and any other type use QVariant's own toString.
        return value.toString();
    }
}

qint64 integerOf(const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (value.metaType().id()) {
    case QMetaType::Double: case QMetaType::Float:
        // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(value.toDouble()));
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString text = normalisedNumber(value.toString());
        // A blank text reads as 0 instead of throwing.
        if (text.isEmpty())
            return 0;
        bool ok = false;
        // Integer parsing comes first, so large values keep every digit. Only when it fails is the
        // text read as a double and rounded, e.g. "12.6" gives 13 and "1e3" gives 1000.
        const qint64 number = text.toLongLong(&ok);
        if (ok)
            return number;
        const double real = text.toDouble(&ok);
        if (!ok)
            throw conversionError(value, DataType::Integer);
        return qint64(std::llround(real));
    }
    default:
        // Other types use QVariant's own conversion, which answers 0 when no conversion exists.
        return value.toLongLong();
    }
}

double floatOf(const QVariant &value)
{
    if (value.isNull())
        return 0;
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = normalisedNumber(value.toString());
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok)
            throw conversionError(value, DataType::Float);
        return number;
    }
    if (value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate)
        throw conversionError(value, DataType::Float);
    return value.toDouble();
}

bool booleanOf(const QVariant &value)
{
    if (value.isNull())
        return false;
    if (value.metaType().id() == QMetaType::QString) {
        // Only the listed words count as true after trimming and lowering. Any other text,
        // including an empty one, gives false, so this reader does not throw.
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("t") || text == QLatin1String("1")
            || text == QLatin1String("s") || text == QLatin1String("y");
    }
    return value.toBool();
}

QDate dateOf(const QVariant &value)
{
    // Any type other than date, date-time or text gives an invalid QDate, which convertValue turns
    // into an error.
    switch (value.metaType().id()) {
    case QMetaType::QDate: return value.toDate();
    case QMetaType::QDateTime: return value.toDateTime().date();
    case QMetaType::QString: return parseDate(value.toString());
    default: return QDate();
    }
}

QDateTime dateTimeOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: return value.toDateTime();
    // A bare date becomes that date at midnight.
    case QMetaType::QDate: return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QString: return parseDateTime(value.toString());
    default: return QDateTime();
    }
}

// Each typed branch renders the value in the form the server reads: ISO dates, 't' or 'f'
// booleans, and decimals with a point.
QByteArray serverTextOf(const QVariant &value, DataType type)
{
    switch (type) {
    case DataType::Integer: return QByteArray::number(integerOf(value));
    case DataType::Float: return formatFloat(floatOf(value)).toLatin1();
    case DataType::Numeric:
        // A Numeric text is sent as typed once normalised, keeping digits beyond a double's
        // precision. Other Numeric values go through a double.
        return value.metaType().id() == QMetaType::QString ? normalisedNumber(value.toString()).toLatin1()
                                                           : formatFloat(floatOf(value)).toLatin1();
    case DataType::Boolean: return booleanOf(value) ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
    case DataType::Date: return dateOf(value).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case DataType::DateTime:
        return dateTimeOf(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case DataType::Time: return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case DataType::Bytes: return value.toByteArray();
    case DataType::String:
    case DataType::Unknown:
        break;
    }
    // For String and Unknown, bytes go as they are and anything else goes as the UTF-8 of its
    // display text, so a QDate reaches the server as "dd/MM/yyyy".
    if (value.metaType().id() == QMetaType::QByteArray)
        return value.toByteArray();
    return textOf(value).toUtf8();
}

unsigned int serverTypeOf(DataType type)
{
    // Text and numbers go untyped, like literals, so that "1" or 1.0 fit an integer, numeric or
    // text column alike; dates, times and bytes are typed so that date arithmetic resolves.
    switch (type) {
    case DataType::Boolean: return TypeOid::Bool;
    case DataType::Bytes: return TypeOid::Bytea;
    case DataType::Date: return TypeOid::Date;
    case DataType::Time: return TypeOid::Time;
    case DataType::DateTime: return TypeOid::Timestamp;
    // String, Integer, Float, Numeric and Unknown all fall here.
    default: return 0;
    }
}

} // namespace kovar::db
