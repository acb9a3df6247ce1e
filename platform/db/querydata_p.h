#pragma once

#include <platform/db/datatype.h>
#include <platform/db/query.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QVariant>

#include <cstring>
#include <vector>

typedef struct pg_result PGresult;

namespace kovar::db {

// The rows of a result as read, one fixed-width record per row: a null bitmap, then each
// column in its natural binary form (4 or 8 bytes); a text or bytes value sits in a text block,
// prefixed by its length, and the record holds its address. Records and texts live in blocks of
// the shared BlockPool, filled in order as the rows arrive (the row count is not known before
// the last one), so a row walk reads memory in order, the whole result costs about the size of
// its values, and an opening reuses the blocks that an earlier one gave back instead of
// touching fresh memory. Nothing here changes after finish().
//
// The typed readers below are inline so that a field read in a walk over the rows costs a few
// loads; each one expects a cell that is not null and of a kind that holds its type.
class RecordStore
{
public:
    enum class Kind : quint8 { Int32, Int64, Float, Bool, Date, DateTime, Time, Text, Bytes };

    RecordStore() = default;
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;
    ~RecordStore() { clear(); }
    void swap(RecordStore &other) noexcept;

    // Loading: start() with the columns, append() every row in order, finish() once after the
    // last. finish() throws DbError (22007) when a date or time could not be read, which leaves
    // the store empty.
    void start(const std::vector<Kind> &kinds, const std::vector<DataType> &types);
    void append(const PGresult *result, int row);
    void finish();
    // The three steps over every row of a whole result.
    void load(const PGresult *result, const std::vector<Kind> &kinds, const std::vector<DataType> &types);

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    Kind kind(int column) const { return m_columns[size_t(column)].kind; }
    bool isNull(int row, int column) const
    {
        return (record(row)[column >> 3] >> (column & 7)) & 1u;
    }
    QVariant value(int row, int column) const;

    qint64 integer(int row, int column) const
    {
        const Column &col = m_columns[size_t(column)];
        const uchar *at = record(row) + col.offset;
        return col.kind == Kind::Int64 ? get<qint64>(at) : qint64(get<qint32>(at));
    }
    double real(int row, int column) const { return get<double>(cell(row, column)); }
    QDate date(int row, int column) const { return QDate::fromJulianDay(get<qint32>(cell(row, column))); }
    QDateTime dateTime(int row, int column) const { return localDateTime(get<qint64>(cell(row, column))); }
    QString text(int row, int column) const
    {
        const char *at = get<const char *>(cell(row, column));
        return decodeText(at + sizeof(quint32), qsizetype(get<quint32>(reinterpret_cast<const uchar *>(at))));
    }

    void clear();
    // Bytes held by the records and the texts, for the benchmark's memory estimate.
    qint64 memoryUsage() const;

    static Kind kindForOid(unsigned int oid);
    // The text of a UTF-8 value; the same QString as QString::fromUtf8, made in one pass.
    static QString decodeText(const char *text, qsizetype length);
    // Milliseconds since the start of the Julian day 0 as a local date-time.
    static QDateTime localDateTime(qint64 value);

private:
    struct Column
    {
        Kind kind;
        DataType type;
        quint32 offset;
    };

    template <typename T>
    static T get(const uchar *at)
    {
        T value;
        std::memcpy(&value, at, sizeof(T));
        return value;
    }
    // The block of a row is row / m_rowsPerBlock, computed as a multiplication by the divisor's
    // reciprocal (exact for every int row), as a walk reads it for every field.
    const uchar *record(int row) const
    {
        const size_t block = size_t((quint64(quint32(row)) * m_blockMagic) >> m_blockShift);
        return m_recordBlocks[block] + (size_t(row) - block * m_rowsPerBlock) * m_recordSize;
    }
    const uchar *cell(int row, int column) const { return record(row) + m_columns[size_t(column)].offset; }
    uchar *newRecord();
    // Room for a length prefix and `bytes` more; commitText() then keeps what was written.
    char *textRoom(size_t bytes);
    void commitText(char *at, size_t bytes);
    void parseInto(uchar *record, const PGresult *result, int row);

    int m_rows = 0;
    size_t m_recordSize = 0;
    size_t m_rowsPerBlock = 1;
    quint64 m_blockMagic = 0;
    unsigned int m_blockShift = 0;
    size_t m_lastBlockRows = 0;     // records written into the last block
    std::vector<Column> m_columns;
    std::vector<uchar *> m_recordBlocks;
    std::vector<char *> m_textBlocks;
    std::vector<char *> m_largeTexts; // values too big to share a block, one allocation each
    qint64 m_largeBytes = 0;
    char *m_textFree = nullptr;     // the free end of the last text block
    size_t m_textLeft = 0;
    QByteArray m_unreadable;        // the first date or time that is neither ISO nor infinity
};

// One record of the dataset. `base` is the record as read (a store row when >= 0, else overlay
// buffer -base-1); `current` is the overlay buffer holding its posted values, -1 when unchanged.
struct RowRef
{
    qint64 orderKey;
    qint32 id;
    qint32 base;
    qint32 current = -1;
    UpdateStatus status = UpdateStatus::Unmodified;
    qint64 logSeq = 0;
};

class QueryData
{
public:
    RecordStore store;
    std::vector<RowRef> rows;        // visible records, sorted by orderKey
    std::vector<RowRef> deleted;     // deleted records kept by the change log
    std::vector<QList<QVariant>> buffers;
    std::vector<qint32> freeBuffers;
    QList<QVariant> editBuffer;      // values of the record in edit or insert
    QList<Field *> fields;
    std::vector<DataType> types;
    int current = -1;                // index into rows; -1 when empty
    bool eof = true;
    bool bof = true;
    qint32 nextId = 0;
    qint64 nextLogSeq = 1;

    QVariant baseValue(const RowRef &row, int column) const
    {
        return row.base >= 0 ? store.value(row.base, column) : buffers[size_t(-row.base - 1)].at(column);
    }
    QVariant currentValue(const RowRef &row, int column) const
    {
        return row.current >= 0 ? buffers[size_t(row.current)].at(column) : baseValue(row, column);
    }
    bool currentIsNull(const RowRef &row, int column) const
    {
        if (row.current >= 0)
            return buffers[size_t(row.current)].at(column).isNull();
        if (row.base >= 0)
            return store.isNull(row.base, column);
        return buffers[size_t(-row.base - 1)].at(column).isNull();
    }
    // The store record that holds the current record's values as read and unchanged, or a
    // negative number (no current record, or one changed or inserted here). Browse state only:
    // while editing, the edit buffer holds the values.
    int storeRowOfCurrent() const
    {
        if (current < 0)
            return -1;
        const RowRef &row = rows[size_t(current)];
        return row.current < 0 ? row.base : -1;
    }
    QList<QVariant> rowValues(const RowRef &row) const;
    qint32 allocBuffer(const QList<QVariant> &values);
    void freeBuffer(qint32 index);
    int positionOfId(qint32 id) const;
    int positionForKey(qint64 key) const;
    qint64 keyBefore(int position) const;
    void reset();
};

} // namespace kovar::db
