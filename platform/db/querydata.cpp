#include "querydata_p.h"

#include "dberror.h"
#include "valueconvert.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <new>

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
            if (++digitCount > 15)
                break; // too many digits for one exact division
            mantissa = mantissa * 10 + (*p - '0');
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

inline bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// ISO "YYYY-MM-DD" (years of more than four digits and BC dates are not used by the suite).
// The Julian day comes from the usual integer formula for the proleptic Gregorian calendar,
// the same day QDate gives, without a calendar object per value.
inline bool parseDate(const char *text, int length, qint32 &julianDay)
{
    static constexpr int DaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (length < 10 || text[4] != '-' || text[7] != '-')
        return false;
    const int year = digits(text, 4);
    const int month = digits(text + 5, 2);
    const int day = digits(text + 8, 2);
    if (month < 1 || month > 12 || day < 1
        || day > DaysInMonth[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0))
        return false;
    const int a = (14 - month) / 12;
    const qint64 y = qint64(year) + 4800 - a;
    const int m = month + 12 * a - 3;
    julianDay = qint32(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045);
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

// A date-time of a fixed UTC offset (seconds), from its local Julian day and time of day. With
// no offset it is a UTC date-time, which Qt keeps without an allocation.
inline QDateTime fixedOffsetDateTime(qint64 julianDay, int msOfDay, int offset)
{
    constexpr qint64 UnixEpochJulianDay = 2440588;
    const qint64 wall = (julianDay - UnixEpochJulianDay) * MsPerDay + msOfDay;
    if (offset == 0)
        return QDateTime::fromMSecsSinceEpoch(wall, Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(wall - qint64(offset) * 1000, Qt::OffsetFromUTC, offset);
}

// A local date-time built from the day's UTC offset: constructing a QDateTime in local time asks
// the time-zone rules on every call (about a microsecond), which a 50,000-row walk would feel.
// The offset is looked up once per day and kept in a small direct-mapped table (a row's
// date-time columns usually fall on a handful of days); on a day whose offset changes (DST), the
// slow exact path.
QDateTime localDateTimeOf(qint64 julianDay, int msOfDay)
{
    constexpr int Changing = std::numeric_limits<int>::min();
    constexpr int Slots = 256;
    struct Offsets
    {
        qint64 dayPlusOne[Slots]; // 0: empty slot
        int offset[Slots];
    };
    thread_local Offsets cache{}; // trivial: no construction guard on each access
    Offsets &c = cache;
    const int slot = int(quint64(julianDay) % Slots);
    if (c.dayPlusOne[slot] != julianDay + 1) {
        const QDate date = QDate::fromJulianDay(julianDay);
        const int start = QDateTime(date, QTime(0, 0)).offsetFromUtc();
        const int end = QDateTime(date, QTime(23, 59, 59)).offsetFromUtc();
        c.dayPlusOne[slot] = julianDay + 1;
        c.offset[slot] = start == end ? start : Changing;
    }
    if (c.offset[slot] == Changing)
        return QDateTime(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(msOfDay));
    return fixedOffsetDateTime(julianDay, msOfDay, c.offset[slot]);
}

// Decodes a bytea value into `out` (room for `length` bytes: the decoded form is never longer);
// returns the decoded size.
size_t decodeBytea(char *out, const char *text, int length)
{
    if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
        size_t size = 0;
        for (int i = 2; i + 1 < length; i += 2)
            out[size++] = char(hexValue(text[i]) << 4 | hexValue(text[i + 1]));
        return size;
    }
    size_t size = 0;
    unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
    std::memcpy(out, raw, size);
    PQfreemem(raw);
    return size;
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

} // namespace

namespace {

// A growing block for the text arena: doubled when full, trimmed once at the end.
struct Arena
{
    char *data = nullptr;
    size_t size = 0;
    size_t capacity = 0;

    char *reserve(size_t more)
    {
        if (size + more > capacity || !data) {
            capacity = std::max({capacity * 2, size + more, size_t(64)});
            data = static_cast<char *>(std::realloc(data, capacity));
            if (!data)
                throw std::bad_alloc();
        }
        return data + size;
    }
};

bool isTemporal(RecordStore::Kind kind)
{
    using Kind = RecordStore::Kind;
    return kind == Kind::Date || kind == Kind::Time || kind == Kind::DateTime;
}

bool isInfinity(const char *text, int length)
{
    const QByteArrayView value(text, length);
    return value == "infinity" || value == "-infinity";
}

} // namespace

void RecordStore::load(PGresult *result, const std::vector<Kind> &kinds, const std::vector<DataType> &types)
{
    clear();
    const int rows = PQntuples(result);
    const int columns = PQnfields(result);
    const size_t nullBytes = (size_t(columns) + 7) / 8;
    size_t offset = nullBytes;
    m_columns.reserve(size_t(columns));
    bool hasText = false;
    for (int c = 0; c < columns; ++c) {
        const Kind kind = kinds[size_t(c)];
        m_columns.push_back(Column{kind, types[size_t(c)], quint32(offset)});
        offset += widthOf(kind);
        hasText = hasText || kind == Kind::Text || kind == Kind::Bytes;
    }
    m_recordSize = offset;
    auto *data = static_cast<uchar *>(std::malloc(std::max<size_t>(1, m_recordSize * size_t(rows))));
    if (!data)
        throw std::bad_alloc();
    m_data = data;
    // The arena starts at the text size of the first rows, scaled to the whole result.
    Arena arena;
    QByteArray unreadable; // the first date or time that is neither ISO nor infinity
    if (hasText && rows > 0) {
        const int sample = std::min(rows, 64);
        size_t sampled = 0;
        for (int r = 0; r < sample; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (m_columns[size_t(c)].kind == Kind::Text || m_columns[size_t(c)].kind == Kind::Bytes)
                    sampled += size_t(PQgetlength(result, r, c));
            }
        }
        arena.reserve(sampled * size_t(rows) / size_t(sample) + sampled + 64);
    }
    for (int r = 0; r < rows; ++r) {
        uchar *record = data + size_t(r) * m_recordSize;
        std::memset(record, 0, nullBytes);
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
                char *out = arena.reserve(size_t(length));
                size_t size = size_t(length);
                if (col.kind == Kind::Text)
                    std::memcpy(out, text, size);
                else
                    size = decodeBytea(out, text, length);
                put(at, quint32(arena.size));
                put(at + 4, quint32(size));
                arena.size += size;
                break;
            }
            }
            // Values the types cannot hold ("infinity" dates, NaN text) read as null. A date in
            // another DateStyle is not such a value: reading it as null would write null back.
            if (!ok) {
                record[c >> 3] |= uchar(1u << (c & 7));
                if (unreadable.isEmpty() && isTemporal(col.kind) && !isInfinity(text, length))
                    unreadable = QByteArray(text, length);
            }
        }
    }
    if (arena.data && arena.capacity > arena.size + arena.size / 8) {
        if (char *trimmed = static_cast<char *>(std::realloc(arena.data, std::max<size_t>(1, arena.size))))
            arena.data = trimmed;
        arena.capacity = std::max<size_t>(1, arena.size);
    }
    m_arena = arena.data;
    m_arenaSize = arena.capacity;
    m_rows = rows;
    if (!unreadable.isEmpty()) {
        clear();
        throw DbError(QStringLiteral("Valor de data ilegível: \"%1\" (a sessão precisa de DateStyle ISO)")
                          .arg(QString::fromUtf8(unreadable)),
                      QStringLiteral("22007"));
    }
}

// Well-formed one- to three-byte sequences, which is what the suite's text is made of (ASCII
// with accented letters), are decoded here in one pass into a string of the right size; anything
// else (four-byte sequences, invalid or overlong bytes, surrogates) goes to Qt's own decoder, so
// that its replacement rules apply.
QString RecordStore::decodeText(const char *text, qsizetype length)
{
    // Qt drops a leading byte order mark: leave such text to it.
    if (length == 0 || (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0))
        return QString::fromUtf8(text, length);
    QString out(length, Qt::Uninitialized);
    char16_t *const start = reinterpret_cast<char16_t *>(out.data());
    char16_t *dst = start;
    const auto *p = reinterpret_cast<const uchar *>(text);
    const uchar *const end = p + length;
    while (p < end) {
        // Runs of ASCII go eight bytes at a time.
        while (end - p >= 8) {
            quint64 chunk;
            std::memcpy(&chunk, p, sizeof chunk);
            if (chunk & 0x8080808080808080ull)
                break;
            for (int i = 0; i < 8; ++i)
                dst[i] = p[i];
            dst += 8;
            p += 8;
        }
        if (p == end)
            break;
        const uchar b = *p;
        if (b < 0x80) {
            *dst++ = b;
            ++p;
        } else if (b >= 0xC2 && b < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            *dst++ = char16_t((b & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if ((b & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const char16_t c = char16_t((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
                return QString::fromUtf8(text, length);
            *dst++ = c;
            p += 3;
        } else {
            return QString::fromUtf8(text, length);
        }
    }
    out.resize(dst - start);
    return out;
}

QDateTime RecordStore::localDateTime(qint64 value)
{
    const qint64 day = value / MsPerDay;
    return localDateTimeOf(day, int(value - day * MsPerDay));
}

QVariant RecordStore::value(int row, int column) const
{
    const Column &col = m_columns[size_t(column)];
    if (isNull(row, column))
        return nullOf(col.type);
    const uchar *at = record(row) + col.offset;
    switch (col.kind) {
    case Kind::Int32: return QVariant(qint64(get<qint32>(at)));
    case Kind::Int64: return QVariant(get<qint64>(at));
    case Kind::Float: return QVariant(get<double>(at));
    case Kind::Bool: return QVariant(get<qint32>(at) != 0);
    case Kind::Date: return QVariant(QDate::fromJulianDay(get<qint32>(at)));
    case Kind::Time: return QVariant(QTime::fromMSecsSinceStartOfDay(get<qint32>(at)));
    case Kind::DateTime: return QVariant(localDateTime(get<qint64>(at)));
    case Kind::Text: return QVariant(text(row, column));
    case Kind::Bytes:
        return QVariant(QByteArray(m_arena + get<quint32>(at), qsizetype(get<quint32>(at + 4))));
    }
    return QVariant();
}

void RecordStore::clear()
{
    m_rows = 0;
    m_recordSize = 0;
    m_columns.clear();
    m_columns.shrink_to_fit();
    std::free(m_data);
    m_data = nullptr;
    std::free(m_arena);
    m_arena = nullptr;
    m_arenaSize = 0;
}

qint64 RecordStore::memoryUsage() const
{
    return qint64(m_recordSize * size_t(m_rows)) + qint64(m_arenaSize)
        + qint64(m_columns.capacity() * sizeof(Column));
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
