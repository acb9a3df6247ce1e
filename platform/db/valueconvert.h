#pragma once

#include <platform/db/datatype.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace kovar::db {

// The conversions that fields and parameters share. Text forms follow the module's
// conventions: dates "dd/MM/yyyy" (a date-time at midnight shows its date only), numbers with a
// '.' decimal point and the shortest text that reads back as the same double.

// The data type a variant carries (String for anything unknown, Unknown for an invalid one).
DataType dataTypeOfVariant(const QVariant &value);

// A typed null of the given data type.
QVariant nullOf(DataType type);

// Converts `value` to `type`; a null or invalid value gives a null of that type. Throws DbError
// when a text cannot be read as the type.
QVariant convertValue(const QVariant &value, DataType type);

QString textOf(const QVariant &value);
qint64 integerOf(const QVariant &value);
double floatOf(const QVariant &value);
bool booleanOf(const QVariant &value);
QDate dateOf(const QVariant &value);
QDateTime dateTimeOf(const QVariant &value);

QString formatFloat(double value);

// The text the server receives for a bound value, and the parameter type OID to send with it
// (0 lets the server infer it from the context, as it does for a literal).
QByteArray serverTextOf(const QVariant &value, DataType type);
unsigned int serverTypeOf(DataType type);

} // namespace kovar::db
