#include "datatype.h"

namespace kovar::db {

namespace {

// Type OIDs of the PostgreSQL catalogue (pg_type.dat); stable across server versions.
enum : unsigned int {
    BoolOid = 16, ByteaOid = 17, CharOid = 18, NameOid = 19, Int8Oid = 20, Int2Oid = 21,
    Int4Oid = 23, TextOid = 25, OidOid = 26, Float4Oid = 700, Float8Oid = 701,
    BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082, TimeOid = 1083,
    TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700
};

} // namespace

DataType dataTypeForOid(unsigned int oid)
{
    switch (oid) {
    case BoolOid: return DataType::Boolean;
    case ByteaOid: return DataType::Bytes;
    case Int8Oid: case Int2Oid: case Int4Oid: case OidOid: return DataType::Integer;
    case Float4Oid: case Float8Oid: return DataType::Float;
    case NumericOid: return DataType::Numeric;
    case DateOid: return DataType::Date;
    case TimeOid: return DataType::Time;
    case TimestampOid: case TimestampTzOid: return DataType::DateTime;
    case CharOid: case NameOid: case TextOid: case BpcharOid: case VarcharOid:
    default: return DataType::String;
    }
}

QString dataTypeName(DataType type)
{
    switch (type) {
    case DataType::Unknown: return QStringLiteral("unknown");
    case DataType::String: return QStringLiteral("string");
    case DataType::Integer: return QStringLiteral("integer");
    case DataType::Float: return QStringLiteral("float");
    case DataType::Numeric: return QStringLiteral("numeric");
    case DataType::Boolean: return QStringLiteral("boolean");
    case DataType::Date: return QStringLiteral("date");
    case DataType::DateTime: return QStringLiteral("date-time");
    case DataType::Time: return QStringLiteral("time");
    case DataType::Bytes: return QStringLiteral("bytes");
    }
    return QString();
}

} // namespace kovar::db
