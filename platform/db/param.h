#pragma once

#include <platform/db/datatype.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kovar::db {

// One named parameter of a statement with its typed value. A parameter without a value (or
// cleared) is sent as SQL NULL. The value is always bound; it never becomes part of SQL text.
class Param
{
public:
    Param() = default;
    explicit Param(const QString &name) : m_name(name) {}

    QString name() const { return m_name; }
    DataType dataType() const { return m_type; }

    bool isNull() const { return m_value.isNull(); }
    QVariant value() const { return m_value; }
    // Takes the type from the variant (QString, integers, double, bool, QDate, QDateTime, QTime,
    // QByteArray); a null or invalid variant makes the parameter null and keeps its type.
    void setValue(const QVariant &value);

    void setAsString(const QString &value);
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    // An exact decimal ("1234.56"); throws DbError when the text is not a decimal number.
    void setAsNumeric(const QString &decimal);
    void setAsBoolean(bool value);
    void setAsDate(const QDate &value);
    void setAsDateTime(const QDateTime &value);
    void setAsTime(const QTime &value);
    void setAsBytes(const QByteArray &value);
    // Null, keeping the data type.
    void clear();
    // Null of the given type (a typed null helps the server where it cannot infer a type).
    void setNull(DataType type);

    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    QDate asDate() const;
    QDateTime asDateTime() const;

private:
    QString m_name;
    DataType m_type = DataType::Unknown;
    QVariant m_value;
};

} // namespace kovar::db
