#pragma once

#include <platform/db/database.h>
#include <platform/db/datasetevents.h>
#include <platform/db/datatype.h>
#include <platform/db/field.h>
#include <platform/db/params.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace kovar::db {

class Database;
class UpdateSql;
class QueryData;
class OpeningRows;
struct RowRef;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// State of a record in the change log of cached updates.
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// A stable handle on a record of an open dataset; valid until the dataset closes.
using Bookmark = qint64;

// The dataset: a statement with named parameters, its rows and a cursor over them, editing
// states with events, and cached updates written through an update object.
//
// Statement text: sql() is the list of lines that screens edit in place. A change of the text
// is noticed by open() and execSql() (an open query is closed and reopened with the new text)
// and by params() / paramByName() (re-parsed, same-named values kept). setSql() and
// sqlChanged() close the query at once, as a change of the text does.
//
// Rows are stored as compact fixed-width binary records; edits live in a per-record overlay, so
// an open dataset holds about the size of its values, never one object per cell.
class Query : public QObject
{
    Q_OBJECT

public:
    explicit Query(QObject *parent = nullptr);
    Query(const QString &databaseName, QObject *parent = nullptr);
    ~Query() override;

    // --- connection and statement
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &alias);
    // The connection named by databaseName(), resolved without regard to case; throws DbError.
    Database &database() const;

    QStringList &sql();
    const QStringList &sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    void setSql(const QString &text);
    // Tells the query that sql() was edited: closes it and re-parses the parameters now.
    void sqlChanged();
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    Params &params();
    Param &paramByName(const QString &name);

    // --- opening and running
    void open();
    void close();
    bool active() const;
    void setActive(bool active);
    // Runs the statement without opening a dataset; returns the rows it touched.
    int execSql();
    // Close and open again, keeping the current record when its bookmark is still there.
    void refresh();

    // --- fields
    int fieldCount() const;
    const QList<Field *> &fields() const;
    Field *field(int index) const;
    // Throws DbError "Field 'NAME' not found" for an unknown name (case-insensitive match).
    Field *fieldByName(const QString &name) const;
    Field *findField(const QString &name) const;
    QStringList fieldNames() const;
    // Convenience: fieldByName(name)->value() / setValue().
    QVariant fieldValue(const QString &name) const;
    void setFieldValue(const QString &name, const QVariant &value);

    // --- navigation (RecNo is 1-based; 0 on an empty dataset)
    void first();
    void last();
    void next();
    void prior();
    // Moves by `distance` records; returns how far it actually moved.
    int moveBy(int distance);
    bool eof() const;
    bool bof() const;
    int recNo() const;
    void setRecNo(int recNo);
    int recordCount() const;
    bool isEmpty() const;
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    bool gotoBookmark(Bookmark bookmark);
    // Finds the first record whose fields (names separated by ';') equal the values (one value,
    // or a QVariantList with one per field) and makes it current. Returns false and keeps the
    // position when none matches.
    bool locate(const QString &fieldNames, const QVariant &values, LocateOptions options = {});

    // --- random access for grids and models (row 0-based, in dataset order; no cursor move)
    QVariant valueAt(int row, int column) const;
    bool isNullAt(int row, int column) const;
    // The row shown as current (recNo() - 1), -1 when there is none.
    int currentRow() const;
    UpdateStatus updateStatusAt(int row) const;

    // --- editing
    DataSetState state() const { return m_state; }
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    bool canModify() const;
    // True while the current record has been changed since edit()/insert().
    bool modified() const;

    // --- events
    DataSetEvents &events() { return m_events; }

    // --- cached updates
    bool cachedUpdates() const { return m_cachedUpdates; }
    // Switching cached updates off discards pending changes (as cancelUpdates()).
    void setCachedUpdates(bool cached);
    UpdateSql *updateObject() const { return m_updateObject; }
    void setUpdateObject(UpdateSql *updateObject) { m_updateObject = updateObject; }
    bool updatesPending() const;
    UpdateStatus updateStatus() const;
    // Writes every pending change through the update object, in order. The changes are applied
    // together or not at all: outside a transaction they run in one of their own; inside one they
    // are guarded by a savepoint. A write that touches no row throws DbError
    // RecordChangedMessage. The change log stays until commitUpdates() or cancelUpdates().
    void applyUpdates();
    // Forgets the change log: the current values become the values as read.
    void commitUpdates();
    // Restores every record as it was read (inserted ones vanish, deleted ones return).
    void cancelUpdates();
    // Restores the current record only.
    void revertRecord();

    // --- controls
    void disableControls();
    // Re-enables notifications; when the count reaches zero, controls are told to reload.
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Bytes held by the stored records (column arrays, row index, edit overlay): a diagnostic.
    qint64 storageBytes() const;

signals:
    void opened();
    void closed();
    void stateChanged(kovar::db::DataSetState state);
    // The current record moved (or the dataset was reloaded).
    void scrolled();
    // A field of the current record changed while editing (nullptr: the whole record).
    void fieldChanged(kovar::db::Field *field);
    // Rows of the dataset changed shape or content, for table models.
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    // Everything may have changed (reopened, cancelUpdates, enableControls...).
    void dataSetChanged();

private:
    friend class Field;
    friend class QueryBatch;

    void syncSql();
    // Takes the rows of the statement's result: fields, records, Browse state, open events.
    void load(ResultPtr result);
    void take(OpeningRows &opening);
    void setState(DataSetState state);
    void checkActive() const;
    void checkBrowse() const;
    void fireEvent(const DataSetEvent &event);
    void notifyScrolled();
    void notifyRow(int row, int kind);
    void beginInsert(bool atEnd);
    void finishEdit();
    void writeChange(const RowRef &row);

    // For Field: the current record's values (the edit buffer while editing).
    QVariant currentFieldValue(int column) const;
    QVariant currentOldValue(int column) const;
    bool currentFieldIsNull(int column) const;
    void setCurrentFieldValue(Field *field, const QVariant &value);

    QString m_databaseName;
    QStringList m_sql;
    QStringList m_parsedSql;
    Params m_params;
    DataSetState m_state = DataSetState::Inactive;
    DataSetEvents m_events;
    bool m_cachedUpdates = false;
    UpdateSql *m_updateObject = nullptr;
    int m_disableCount = 0;
    bool m_pendingRefresh = false;
    std::unique_ptr<QueryData> d;
};

} // namespace kovar::db

Q_DECLARE_OPERATORS_FOR_FLAGS(kovar::db::LocateOptions)
