#include "querydata_p.h"

#include "blockpool.h"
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
    case TypeOid::Int2: case TypeOid::Int4: return Kind::Int32;
    case TypeOid::Int8: case TypeOid::Oid: return Kind::Int64;
    case TypeOid::Float4: case TypeOid::Float8: case TypeOid::Numeric: return Kind::Float;
    case TypeOid::Bool: return Kind::Bool;
    case TypeOid::Bytea: return Kind::Bytes;
    case TypeOid::Date: return Kind::Date;
    case TypeOid::Time: return Kind::Time;
    case TypeOid::Timestamp: case TypeOid::TimestampTz: return Kind::DateTime;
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

// A text of more than this shares no block: it gets an allocation of its own, so that a long
// value never leaves most of a block unused.
constexpr size_t SharedTextLimit = BlockPool::BlockSize / 8;

} // namespace

void RecordStore::swap(RecordStore &other) noexcept
{
    std::swap(m_rows, other.m_rows);
    std::swap(m_recordSize, other.m_recordSize);
    std::swap(m_rowsPerBlock, other.m_rowsPerBlock);
    std::swap(m_blockMagic, other.m_blockMagic);
    std::swap(m_blockShift, other.m_blockShift);
    std::swap(m_lastBlockRows, other.m_lastBlockRows);
    m_columns.swap(other.m_columns);
    m_recordBlocks.swap(other.m_recordBlocks);
    m_textBlocks.swap(other.m_textBlocks);
    m_largeTexts.swap(other.m_largeTexts);
    std::swap(m_largeBytes, other.m_largeBytes);
    std::swap(m_textFree, other.m_textFree);
    std::swap(m_textLeft, other.m_textLeft);
    m_unreadable.swap(other.m_unreadable);
}

void RecordStore::start(const std::vector<Kind> &kinds, const std::vector<DataType> &types)
{
    clear();
    const size_t columns = kinds.size();
    size_t offset = (columns + 7) / 8;
    m_columns.reserve(columns);
    for (size_t c = 0; c < columns; ++c) {
        m_columns.push_back(Column{kinds[c], types[c], quint32(offset)});
        offset += widthOf(kinds[c]);
    }
    // A statement returns at most 1,664 columns: a record (13.5 KB at most) always leaves room
    // for several in a block.
    m_recordSize = std::max<size_t>(1, offset);
    m_rowsPerBlock = BlockPool::BlockSize / m_recordSize;
    // For rows below 2^31: with l = ceil(log2(d)), floor(row * (floor(2^(31 + l) / d) + 1) / 2^(31 + l))
    // is row / d exactly, and the product fits in 64 bits.
    unsigned int l = 0;
    while ((size_t(1) << l) < m_rowsPerBlock)
        ++l;
    m_blockShift = 31 + l;
    m_blockMagic = ((quint64(1) << m_blockShift) / m_rowsPerBlock) + 1;
    m_lastBlockRows = m_rowsPerBlock;
}

uchar *RecordStore::newRecord()
{
    if (m_lastBlockRows == m_rowsPerBlock) {
        m_recordBlocks.push_back(reinterpret_cast<uchar *>(BlockPool::take()));
        m_lastBlockRows = 0;
    }
    return m_recordBlocks.back() + m_lastBlockRows++ * m_recordSize;
}

char *RecordStore::textRoom(size_t bytes)
{
    const size_t needed = sizeof(quint32) + bytes;
    if (needed > SharedTextLimit) {
        auto *large = static_cast<char *>(std::malloc(needed));
        if (!large)
            throw std::bad_alloc();
        m_largeTexts.push_back(large);
        m_largeBytes += qint64(needed);
        return large;
    }
    if (needed > m_textLeft) {
        m_textBlocks.push_back(BlockPool::take());
        m_textFree = m_textBlocks.back();
        m_textLeft = BlockPool::BlockSize;
    }
    return m_textFree;
}

void RecordStore::commitText(char *at, size_t bytes)
{
    const quint32 length = quint32(bytes);
    std::memcpy(at, &length, sizeof length);
    if (at == m_textFree) {
        m_textFree += sizeof length + bytes;
        m_textLeft -= sizeof length + bytes;
    }
}

void RecordStore::append(const PGresult *result, int row)
{
    uchar *record = newRecord();
    parseInto(record, result, row);
    ++m_rows;
}

void RecordStore::parseInto(uchar *record, const PGresult *result, int row)
{
    const int columns = int(m_columns.size());
    std::memset(record, 0, (size_t(columns) + 7) / 8);
    for (int c = 0; c < columns; ++c) {
        const Column &col = m_columns[size_t(c)];
        const int length = PQgetlength(result, row, c);
        // Only an empty value can be a null one.
        if (length == 0 && PQgetisnull(result, row, c)) {
            record[c >> 3] |= uchar(1u << (c & 7));
            continue;
        }
        const char *text = PQgetvalue(result, row, c);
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
            char *out = textRoom(size_t(length));
            size_t size = size_t(length);
            if (col.kind == Kind::Text)
                std::memcpy(out + sizeof(quint32), text, size);
            else
                size = decodeBytea(out + sizeof(quint32), text, length);
            commitText(out, size);
            put(at, static_cast<const char *>(out));
            break;
        }
        }
        // Values the types cannot hold ("infinity" dates, NaN text) read as null. A date in
        // another DateStyle is not such a value: reading it as null would write null back.
        if (!ok) {
            record[c >> 3] |= uchar(1u << (c & 7));
            if (m_unreadable.isEmpty() && isTemporal(col.kind) && !isInfinity(text, length))
                m_unreadable = QByteArray(text, length);
        }
    }
}

void RecordStore::finish()
{
    if (m_unreadable.isEmpty())
        return;
    const QByteArray unreadable = m_unreadable;
    clear();
    throw DbError(QStringLiteral("Valor de data ilegível: \"%1\" (a sessão precisa de DateStyle ISO)")
                      .arg(QString::fromUtf8(unreadable)),
                  QStringLiteral("22007"));
}

void RecordStore::load(const PGresult *result, const std::vector<Kind> &kinds, const std::vector<DataType> &types)
{
    start(kinds, types);
    const int rows = PQntuples(result);
    for (int r = 0; r < rows; ++r)
        append(result, r);
    finish();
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
    case Kind::Bytes: {
        const char *bytes = get<const char *>(at);
        return QVariant(QByteArray(bytes + sizeof(quint32),
                                   qsizetype(get<quint32>(reinterpret_cast<const uchar *>(bytes)))));
    }
    }
    return QVariant();
}

void RecordStore::clear()
{
    m_rows = 0;
    m_recordSize = 0;
    m_rowsPerBlock = 1;
    m_blockMagic = 0;
    m_blockShift = 0;
    m_lastBlockRows = 0;
    m_columns.clear();
    for (uchar *block : m_recordBlocks)
        BlockPool::give(reinterpret_cast<char *>(block));
    m_recordBlocks.clear();
    for (char *block : m_textBlocks)
        BlockPool::give(block);
    m_textBlocks.clear();
    for (char *large : m_largeTexts)
        std::free(large);
    m_largeTexts.clear();
    m_largeBytes = 0;
    m_textFree = nullptr;
    m_textLeft = 0;
    m_unreadable.clear();
}

qint64 RecordStore::memoryUsage() const
{
    return qint64((m_recordBlocks.size() + m_textBlocks.size()) * BlockPool::BlockSize) + m_largeBytes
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
