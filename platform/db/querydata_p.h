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
// column in its natural binary form (4 or 8 bytes); text and bytes sit in one shared arena and
// the record holds their offset and length. A row walk reads memory in order, and the whole
// result costs about the size of its values. Nothing here changes after load().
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

    void load(PGresult *result, const std::vector<Kind> &kinds, const std::vector<DataType> &types);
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
        const uchar *at = cell(row, column);
        return decodeText(m_arena + get<quint32>(at), qsizetype(get<quint32>(at + 4)));
    }

    void clear();
    // Bytes held by the records and the arena, for the benchmark's memory estimate.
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
    const uchar *record(int row) const { return m_data + size_t(row) * m_recordSize; }
    const uchar *cell(int row, int column) const { return record(row) + m_columns[size_t(column)].offset; }

    int m_rows = 0;
    size_t m_recordSize = 0;
    std::vector<Column> m_columns;
    // Raw blocks: the records are written once, field by field, so nothing is cleared first.
    uchar *m_data = nullptr;
    char *m_arena = nullptr;
    size_t m_arenaSize = 0;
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
