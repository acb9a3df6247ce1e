/*
 * Maps PostgreSQL type OIDs to the layer's field types and gives those types short names for
 * messages.
 */
#include "datatype.h"

namespace kovar::db {

DataType dataTypeForOid(unsigned int oid)
{
    // Only the OIDs listed below map to something other than String. The text types fall through
    // to default explicitly, and any unlisted OID also gives String: 1700 gives Numeric, an
    // unknown OID gives String.
    switch (oid) {
    case TypeOid::Bool: return DataType::Boolean;
    case TypeOid::Bytea: return DataType::Bytes;
    // Int2, Int4, Int8 and Oid all become Integer, whatever their width.
    case TypeOid::Int8: case TypeOid::Int2: case TypeOid::Int4: case TypeOid::Oid: return DataType::Integer;
    case TypeOid::Float4: case TypeOid::Float8: return DataType::Float;
    case TypeOid::Numeric: return DataType::Numeric;
    case TypeOid::Date: return DataType::Date;
    case TypeOid::Time: return DataType::Time;
    case TypeOid::Timestamp: case TypeOid::TimestampTz: return DataType::DateTime;
    case TypeOid::Char: case TypeOid::Name: case TypeOid::Text: case TypeOid::Bpchar: case TypeOid::Varchar:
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
    // Reached only for a value outside the named enumerators, which gets an empty name.
    return QString();
}

} // namespace kovar::db
