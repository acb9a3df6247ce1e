/*
 * Holds one statement parameter as a data type plus a QVariant value; each typed setter sets both
 * together. The readers convert the stored variant through the shared value helpers. A cleared
 * parameter holds a null of its own type, so the type survives.
 */
#include "param.h"

#include "dberror.h"
#include "valueconvert.h"

#include <QRegularExpression>

namespace kovar::db {

void Param::setValue(const QVariant &value)
{
    // An invalid variant empties the value and leaves the type as it was; a null one takes the
    // type the variant carries.
    if (!value.isValid()) {
        m_value = QVariant();
        return;
    }
    const DataType type = dataTypeOfVariant(value);
    if (value.isNull()) {
        setNull(type);
        return;
    }
    m_type = type;
    m_value = convertValue(value, type);
}

void Param::setAsString(const QString &value)
{
    m_type = DataType::String;
    m_value = value;
}

void Param::setAsInteger(qint64 value)
{
    m_type = DataType::Integer;
    m_value = value;
}

void Param::setAsFloat(double value)
{
    m_type = DataType::Float;
    m_value = value;
}

void Param::setAsNumeric(const QString &decimal)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
    QString text = decimal.trimmed();
    // A comma counts as the decimal separator only when there is no point: " -2,75 " becomes
    // "-2.75", while "1.234,5" stays as it is and fails the pattern.
    if (text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!number.match(text).hasMatch())
        throw DbError(QStringLiteral("'%1' is not a valid numeric value").arg(decimal));
    m_type = DataType::Numeric;
    // The decimal is kept as text, so no digits are lost to a double.
    m_value = text;
}

void Param::setAsBoolean(bool value)
{
    m_type = DataType::Boolean;
    m_value = value;
}

void Param::setAsDate(const QDate &value)
{
    m_type = DataType::Date;
    // An invalid date, time or timestamp is stored as a null of that type.
    m_value = value.isValid() ? QVariant(value) : nullOf(DataType::Date);
}

void Param::setAsDateTime(const QDateTime &value)
{
    m_type = DataType::DateTime;
    m_value = value.isValid() ? QVariant(value) : nullOf(DataType::DateTime);
}

void Param::setAsTime(const QTime &value)
{
    m_type = DataType::Time;
    m_value = value.isValid() ? QVariant(value) : nullOf(DataType::Time);
}

void Param::setAsBytes(const QByteArray &value)
{
    m_type = DataType::Bytes;
    m_value = value;
}

void Param::clear()
{
    m_value = nullOf(m_type);
}

void Param::setNull(DataType type)
{
    m_type = type;
    m_value = nullOf(type);
}

QString Param::asString() const
{
    return textOf(m_value);
}

qint64 Param::asInteger() const
{
    return integerOf(m_value);
}

double Param::asFloat() const
{
    return floatOf(m_value);
}

QDate Param::asDate() const
{
    return dateOf(m_value);
}

QDateTime Param::asDateTime() const
{
    return dateTimeOf(m_value);
}

} // namespace kovar::db
