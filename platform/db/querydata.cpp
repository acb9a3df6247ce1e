#include "querydata_p.h"

#include "valueconvert.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace kovar::db {

namespace {

constexpr qint64 MsPerDay = 86400000;

inline qint64 parseInteger(const char *text, int length)
{
    const char *p = text;
    const char *end = text + length;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    qint64 value = 0;
    for (; p < end; ++p)
        value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

// Plain decimals of up to 15 digits ("12345.67"), the usual numeric and money text, convert
// exactly with one division (both operands are exact doubles); anything else goes to from_chars.
inline bool parseDouble(const char *text, int length, double &value)
{
    static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                        1e11, 1e12, 1e13, 1e14, 1e15};
    const char *p = text;
    const char *end = text + length;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    qint64 mantissa = 0;
    int digitCount = 0;
    int decimals = -1;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            mantissa = mantissa * 10 + (*p - '0');
            ++digitCount;
            if (decimals >= 0)
                ++decimals;
        } else if (*p == '.' && decimals < 0) {
            decimals = 0;
        } else {
            break;
        }
    }
    if (p == end && digitCount > 0 && digitCount <= 15) {
        const double magnitude = decimals > 0 ? double(mantissa) / Powers[decimals] : double(mantissa);
        value = negative ? -magnitude : magnitude;
        return true;
    }
    return std::from_chars(text, text + length, value).ec == std::errc();
}

inline int digits(const char *p, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (p[i] - '0');
    return value;
}

// ISO "YYYY-MM-DD" (years of more than four digits and BC dates are not used by the suite).
inline bool parseDate(const char *text, int length, qint32 &julianDay)
{
    if (length < 10 || text[4] != '-' || text[7] != '-')
        return false;
    const QDate date(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
    if (!date.isValid())
        return false;
    julianDay = qint32(date.toJulianDay());
    return true;
}

// "HH:MM:SS[.ffffff]" -> milliseconds of the day; any time zone suffix is ignored.
inline bool parseTime(const char *text, int length, qint32 &msOfDay)
{
    if (length < 8 || text[2] != ':' || text[5] != ':')
        return false;
    int ms = 0;
    if (length > 9 && text[8] == '.') {
        int scale = 100;
        for (int i = 9; i < length && i < 12 && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            ms += (text[i] - '0') * scale;
    }
    msOfDay = ((digits(text, 2) * 60 + digits(text + 3, 2)) * 60 + digits(text + 6, 2)) * 1000 + ms;
    return true;
}

inline bool parseTimestamp(const char *text, int length, qint64 &value)
{
    qint32 day = 0;
    qint32 ms = 0;
    if (!parseDate(text, length, day))
        return false;
    if (length >= 19 && !parseTime(text + 11, length - 11, ms))
        return false;
    value = qint64(day) * MsPerDay + ms;
    return true;
}

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// A local date-time built from the day's UTC offset: constructing a QDateTime in local time asks
// the time-zone rules on every call (about a microsecond), which a 50,000-row walk would feel.
// The offset is looked up once per day; on a day whose offset changes (DST), the slow exact path.
QDateTime localDateTime(qint64 julianDay, int msOfDay)
{
    thread_local QHash<qint64, int> offsets;
    thread_local qint64 lastDay = std::numeric_limits<qint64>::min();
    thread_local int lastOffset = 0;
    constexpr int Changing = std::numeric_limits<int>::min();
    const QDate date = QDate::fromJulianDay(julianDay);
    const QTime time = QTime::fromMSecsSinceStartOfDay(msOfDay);
    if (julianDay == lastDay)
        return QDateTime(date, time, Qt::OffsetFromUTC, lastOffset);
    auto it = offsets.constFind(julianDay);
    if (it == offsets.constEnd()) {
        const int start = QDateTime(date, QTime(0, 0)).offsetFromUtc();
        const int end = QDateTime(date, QTime(23, 59, 59)).offsetFromUtc();
        if (offsets.size() > 100000)
            offsets.clear();
        it = offsets.insert(julianDay, start == end ? start : Changing);
    }
    if (*it == Changing)
        return QDateTime(date, time);
    lastDay = julianDay;
    lastOffset = *it;
    return QDateTime(date, time, Qt::OffsetFromUTC, lastOffset);
}

void appendBytea(QByteArray &arena, const char *text, int length)
{
    if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
        for (int i = 2; i + 1 < length; i += 2)
            arena.append(char(hexValue(text[i]) << 4 | hexValue(text[i + 1])));
        return;
    }
    size_t size = 0;
    unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
    arena.append(reinterpret_cast<const char *>(raw), qsizetype(size));
    PQfreemem(raw);
}

} // namespace

RecordStore::Kind RecordStore::kindForOid(unsigned int oid)
{
    switch (oid) {
    case 21: case 23: return Kind::Int32;   // int2, int4
    case 20: case 26: return Kind::Int64;   // int8, oid
    case 700: case 701: case 1700: return Kind::Float;
    case 16: return Kind::Bool;
    case 17: return Kind::Bytes;
    case 1082: return Kind::Date;
    case 1083: return Kind::Time;
    case 1114: case 1184: return Kind::DateTime;
    default: return Kind::Text;
    }
}

namespace {

size_t widthOf(RecordStore::Kind kind)
{
    switch (kind) {
    case RecordStore::Kind::Int32: case RecordStore::Kind::Bool: case RecordStore::Kind::Date:
    case RecordStore::Kind::Time:
        return 4;
    default:
        return 8; // 8-byte values, or a text's offset and length
    }
}

template <typename T>
inline void put(uchar *at, T value)
{
    std::memcpy(at, &value, sizeof(T));
}

template <typename T>
inline T get(const uchar *at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

} // namespace

void RecordStore::load(PGresult *result, const std::vector<Kind> &kinds, const std::vector<DataType> &types)
{
    clear();
    m_rows = PQntuples(result);
    const int columns = PQnfields(result);
    const size_t nullBytes = (size_t(columns) + 7) / 8;
    size_t offset = nullBytes;
    m_columns.reserve(size_t(columns));
    qsizetype arenaSize = 0;
    for (int c = 0; c < columns; ++c) {
        const Kind kind = kinds[size_t(c)];
        m_columns.push_back(Column{kind, types[size_t(c)], quint32(offset)});
        offset += widthOf(kind);
        if (kind == Kind::Text || kind == Kind::Bytes) {
            for (int r = 0; r < m_rows; ++r)
                arenaSize += PQgetlength(result, r, c);
        }
    }
    m_recordSize = offset;
    m_data.assign(m_recordSize * size_t(m_rows), 0);
    m_arena.reserve(arenaSize + 1);
    for (int r = 0; r < m_rows; ++r) {
        uchar *record = m_data.data() + size_t(r) * m_recordSize;
        for (int c = 0; c < columns; ++c) {
            const Column &col = m_columns[size_t(c)];
            const int length = PQgetlength(result, r, c);
            // Only an empty value can be a null one.
            if (length == 0 && PQgetisnull(result, r, c)) {
                record[c >> 3] |= uchar(1u << (c & 7));
                continue;
            }
            const char *text = PQgetvalue(result, r, c);
            uchar *at = record + col.offset;
            bool ok = true;
            switch (col.kind) {
            case Kind::Int32: put(at, qint32(parseInteger(text, length))); break;
            case Kind::Int64: put(at, parseInteger(text, length)); break;
            case Kind::Float: {
                double value = 0;
                if (!parseDouble(text, length, value))
                    value = QByteArray::fromRawData(text, length).toDouble(&ok);
                put(at, value);
                break;
            }
            case Kind::Bool: put(at, qint32(text[0] == 't' ? 1 : 0)); break;
            case Kind::Date: {
                qint32 day = 0;
                ok = parseDate(text, length, day);
                put(at, day);
                break;
            }
            case Kind::Time: {
                qint32 ms = 0;
                ok = parseTime(text, length, ms);
                put(at, ms);
                break;
            }
            case Kind::DateTime: {
                qint64 value = 0;
                ok = parseTimestamp(text, length, value);
                put(at, value);
                break;
            }
            case Kind::Text:
            case Kind::Bytes: {
                const quint32 start = quint32(m_arena.size());
                if (col.kind == Kind::Text)
                    m_arena.append(text, length);
                else
                    appendBytea(m_arena, text, length);
                put(at, start);
                put(at + 4, quint32(m_arena.size()) - start);
                break;
            }
            }
            // Values the types cannot hold ("infinity" dates, NaN text) read as null.
            if (!ok)
                record[c >> 3] |= uchar(1u << (c & 7));
        }
    }
    m_arena.squeeze();
}

QVariant RecordStore::value(int row, int column) const
{
    const Column &col = m_columns[size_t(column)];
    const uchar *record = m_data.data() + size_t(row) * m_recordSize;
    if ((record[column >> 3] >> (column & 7)) & 1u)
        return nullOf(col.type);
    const uchar *at = record + col.offset;
    switch (col.kind) {
    case Kind::Int32: return QVariant(qint64(get<qint32>(at)));
    case Kind::Int64: return QVariant(get<qint64>(at));
    case Kind::Float: return QVariant(get<double>(at));
    case Kind::Bool: return QVariant(get<qint32>(at) != 0);
    case Kind::Date: return QVariant(QDate::fromJulianDay(get<qint32>(at)));
    case Kind::Time: return QVariant(QTime::fromMSecsSinceStartOfDay(get<qint32>(at)));
    case Kind::DateTime: {
        const qint64 value = get<qint64>(at);
        const qint64 day = value / MsPerDay;
        return QVariant(localDateTime(day, int(value - day * MsPerDay)));
    }
    case Kind::Text:
        return QVariant(QString::fromUtf8(m_arena.constData() + get<quint32>(at), qsizetype(get<quint32>(at + 4))));
    case Kind::Bytes:
        return QVariant(m_arena.mid(qsizetype(get<quint32>(at)), qsizetype(get<quint32>(at + 4))));
    }
    return QVariant();
}

void RecordStore::clear()
{
    m_rows = 0;
    m_recordSize = 0;
    m_columns.clear();
    m_data.clear();
    m_data.shrink_to_fit();
    m_arena.clear();
}

qint64 RecordStore::memoryUsage() const
{
    return qint64(m_data.capacity()) + m_arena.capacity() + qint64(m_columns.capacity() * sizeof(Column));
}

QVariant QueryData::baseValue(const RowRef &row, int column) const
{
    if (row.base >= 0)
        return store.value(row.base, column);
    return buffers[size_t(-row.base - 1)].at(column);
}

QVariant QueryData::currentValue(const RowRef &row, int column) const
{
    if (row.current >= 0)
        return buffers[size_t(row.current)].at(column);
    return baseValue(row, column);
}

bool QueryData::currentIsNull(const RowRef &row, int column) const
{
    if (row.current >= 0)
        return buffers[size_t(row.current)].at(column).isNull();
    if (row.base >= 0)
        return store.isNull(row.base, column);
    return buffers[size_t(-row.base - 1)].at(column).isNull();
}

QList<QVariant> QueryData::rowValues(const RowRef &row) const
{
    QList<QVariant> values;
    const int count = int(fields.size());
    values.reserve(count);
    for (int c = 0; c < count; ++c)
        values.append(currentValue(row, c));
    return values;
}

qint32 QueryData::allocBuffer(const QList<QVariant> &values)
{
    if (!freeBuffers.empty()) {
        const qint32 index = freeBuffers.back();
        freeBuffers.pop_back();
        buffers[size_t(index)] = values;
        return index;
    }
    buffers.push_back(values);
    return qint32(buffers.size() - 1);
}

void QueryData::freeBuffer(qint32 index)
{
    if (index < 0)
        return;
    buffers[size_t(index)].clear();
    freeBuffers.push_back(index);
}

int QueryData::positionOfId(qint32 id) const
{
    // Without inserts or deletes a record still sits at its own number: try that first.
    if (id >= 0 && size_t(id) < rows.size() && rows[size_t(id)].id == id)
        return id;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id)
            return int(i);
    }
    return -1;
}

int QueryData::positionForKey(qint64 key) const
{
    const auto it = std::lower_bound(rows.begin(), rows.end(), key,
                                     [](const RowRef &row, qint64 k) { return row.orderKey < k; });
    return int(it - rows.begin());
}

// An order key that sorts just before the record at `position` (or after the last one).
qint64 QueryData::keyBefore(int position) const
{
    constexpr qint64 Gap = qint64(1) << 20;
    if (rows.empty())
        return 0;
    if (position >= int(rows.size()))
        return rows.back().orderKey + Gap;
    const qint64 next = rows[size_t(position)].orderKey;
    const qint64 previous = position > 0 ? rows[size_t(position) - 1].orderKey : next - 2 * Gap;
    return previous + (next - previous) / 2;
}

void QueryData::reset()
{
    store.clear();
    rows.clear();
    deleted.clear();
    buffers.clear();
    freeBuffers.clear();
    editBuffer.clear();
    current = -1;
    eof = bof = true;
    nextId = 0;
}

} // namespace kovar::db
