#pragma once

#include <platform/db/datatype.h>
#include <platform/db/query.h>

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <vector>

typedef struct pg_result PGresult;

namespace kovar::db {

// The rows of a result as read, one fixed-width record per row: a null bitmap, then each
// column in its natural binary form (4 or 8 bytes); text and bytes sit in one shared arena and
// the record holds their offset and length. A row walk reads memory in order, and the whole
// result costs about the size of its values. Nothing here changes after load().
class RecordStore
{
public:
    enum class Kind : quint8 { Int32, Int64, Float, Bool, Date, DateTime, Time, Text, Bytes };

    void load(PGresult *result, const std::vector<Kind> &kinds, const std::vector<DataType> &types);
    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    bool isNull(int row, int column) const
    {
        const uchar *record = m_data.data() + size_t(row) * m_recordSize;
        return (record[column >> 3] >> (column & 7)) & 1u;
    }
    QVariant value(int row, int column) const;
    void clear();
    // Bytes held by the records and the arena, for the benchmark's memory estimate.
    qint64 memoryUsage() const;

    static Kind kindForOid(unsigned int oid);

private:
    struct Column
    {
        Kind kind;
        DataType type;
        quint32 offset;
    };

    int m_rows = 0;
    size_t m_recordSize = 0;
    std::vector<Column> m_columns;
    std::vector<uchar> m_data;
    QByteArray m_arena;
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

    QVariant baseValue(const RowRef &row, int column) const;
    QVariant currentValue(const RowRef &row, int column) const;
    bool currentIsNull(const RowRef &row, int column) const;
    QList<QVariant> rowValues(const RowRef &row) const;
    qint32 allocBuffer(const QList<QVariant> &values);
    void freeBuffer(qint32 index);
    int positionOfId(qint32 id) const;
    int positionForKey(qint64 key) const;
    qint64 keyBefore(int position) const;
    void reset();
};

} // namespace kovar::db
