#pragma once

#include <QString>

namespace kovar::db {

// The value types a field or a parameter carries. Every PostgreSQL type maps to one of them;
// types without a natural Qt counterpart (intervals, arrays, json, uuid...) are read as text.
enum class DataType {
    Unknown,   // a parameter that has never been given a value
    String,    // QString
    Integer,   // qint64
    Float,     // double
    Numeric,   // exact decimal: read as double (15 significant digits survive), bound as its decimal text
    Boolean,   // bool
    Date,      // QDate
    DateTime,  // QDateTime, local time, no time zone conversion (timestamp without time zone)
    Time,      // QTime
    Bytes      // QByteArray (bytea, sent and received as raw bytes)
};

// Type OIDs of the PostgreSQL catalogue (pg_type.dat); stable across server versions.
namespace TypeOid {
enum : unsigned int {
    Bool = 16, Bytea = 17, Char = 18, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, Oid = 26,
    Float4 = 700, Float8 = 701, Bpchar = 1042, Varchar = 1043, Date = 1082, Time = 1083,
    Timestamp = 1114, TimestampTz = 1184, Numeric = 1700
};
} // namespace TypeOid

// The field type of a column of the given PostgreSQL type OID.
DataType dataTypeForOid(unsigned int oid);

// A short English name of the type, for messages and debugging.
QString dataTypeName(DataType type);

} // namespace kovar::db
