/*
 * A dataset over one SQL statement: the text is parsed for named parameters, and opening reads the
 * rows into a separate OpeningRows that take() swaps in. A row cursor browses the rows, and an
 * edit buffer holds changes until post. Each RowRef has a base that is either a store row
 * (non-negative, as set in take) or buffer k (written -k-1), plus an optional current buffer with
 * edited values. A post either goes straight through the update object or, with cached updates, is
 * logged by sequence number for applyUpdates to write in a transaction or savepoint. While
 * controls are disabled, signals to views are held back and enableControls replays them.
 */
#include "query.h"

#include "database.h"
#include "dberror.h"
#include "field.h"
#include "openingrows.h"
#include "querydata_p.h"
#include "sqlstatement.h"
#include "transactionguard.h"
#include "updatesql.h"
#include "valueconvert.h"

#include <libpq-fe.h>

#include <algorithm>

namespace kovar::db {

namespace {

// Kinds handed to notifyRow, which emits the matching signal; any value other than the first two
// emits rowChanged.
enum RowNotice { RowInserted, RowRemoved, RowChanged };

// Declared length of char(n)/varchar(n) columns from the type modifier.
int sizeOf(unsigned int oid, int modifier)
{
    // Example: a modifier of 24 gives a size of 20; a modifier of 4 or less, or any other type,
    // gives 0.
    if ((oid == 1042 || oid == 1043) && modifier > 4)
        return modifier - 4;
    return 0;
}

} // namespace

Query::Query(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<QueryData>())
{
}

Query::Query(const QString &databaseName, QObject *parent)
    : Query(parent)
{
    m_databaseName = databaseName;
}

// The fields are deleted here with the dataset. The dataset leaves its database's registry only if
// the alias still resolves.
Query::~Query()
{
    if (Database *database = Database::findByAlias(m_databaseName))
        database->unregisterDataSet(this);
    qDeleteAll(d->fields);
}

void Query::setDatabaseName(const QString &alias)
{
    // Aliases are compared without regard to case, so setting the same alias in another case keeps
    // the dataset open.
    if (alias.compare(m_databaseName, Qt::CaseInsensitive) != 0)
        close();
    m_databaseName = alias;
}

Database &Query::database() const
{
    return Database::byAlias(m_databaseName);
}

// Returns the list itself so callers can edit it in place; such edits are noticed only when
// syncSql runs next, from params(), paramByName, open or execSql.
QStringList &Query::sql()
{
    return m_sql;
}

void Query::setSql(const QStringList &lines)
{
    m_sql = lines;
    sqlChanged();
}

void Query::setSql(const QString &text)
{
    // Lines are split on '\n' only, so any '\r' stays at the end of its line.
    setSql(text.split(QLatin1Char('\n')));
}

void Query::sqlChanged()
{
    close();
    syncSql();
}

// Notices edits made through sql(): a new text closes the dataset and re-parses the parameters,
// keeping the values of parameters whose names remain.
void Query::syncSql()
{
    // Nothing to do when this text was already parsed. The exception is an emptied text with
    // parameters left over: it is parsed once more so that those parameters are dropped.
    if (m_sql == m_parsedSql && (!m_sql.isEmpty() || m_params.isEmpty()))
        return;
    if (m_state != DataSetState::Inactive)
        close();
    const SqlStatement parsed = SqlStatement::parse(sqlText());
    // Parameters of the new text start null. Those whose names survive, matched without regard to
    // case, take their earlier values and types.
    Params params(parsed.paramNames());
    params.assignValues(m_params);
    m_params = params;
    m_parsedSql = m_sql;
}

Params &Query::params()
{
    // Syncing first means values set right after an edit of sql() land on the new parameter list.
    syncSql();
    return m_params;
}

Param &Query::paramByName(const QString &name)
{
    return params().paramByName(name);
}

// ------------------------------------------------------------------ open and close

void Query::open()
{
    // Syncing before the active check lets an edited sql() close the dataset here, so it reopens
    // with the new text.
    syncSql();
    if (active())
        return;
    fireEvent(m_events.beforeOpen);
    Database &db = database();
    const QString text = sqlText();
    const SqlStatement parsed = SqlStatement::parse(text);
    // The rows are read into a store of their own while they arrive; the dataset takes them
    // only once every row has come, so a failure half-way leaves it as it was.
    OpeningRows opening;
    // The server gets the parsed text with the bound parameters. A statement that runs but returns
    // no column description is refused as well, after beforeOpen has fired but before any row or
    // field of the dataset has changed.
    if (!db.executeRows(parsed.serverText(), &m_params, text, opening) || !opening.described())
        throw DbError(QStringLiteral("The statement returns no rows to open"), QString(), text);
    take(opening);
}

// The rows of a statement sent together with others (QueryBatch): the whole result is there.
void Query::load(ResultPtr result)
{
    // Only a result with rows is accepted. The describe-and-receive path is then replayed over
    // every row, the same path open takes while rows stream in.
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw DbError(QStringLiteral("The statement returns no rows to open"), QString(), sqlText());
    OpeningRows opening;
    opening.describe(result.get());
    const int rows = PQntuples(result.get());
    for (int r = 0; r < rows; ++r)
        opening.receive(result.get(), r);
    take(opening);
}

void Query::take(OpeningRows &opening)
{
    Database &db = database();
    // The store is finished before anything of the dataset changes; only then is the old state
    // reset.
    opening.store().finish();
    d->reset();
    d->types = opening.types();
    QList<Field *> previous = d->fields;
    d->fields.clear();
    const std::vector<OpeningRows::Column> &columns = opening.columns();
    for (int c = 0; c < int(columns.size()); ++c) {
        const OpeningRows::Column &column = columns[size_t(c)];
        const DataType type = d->types[size_t(c)];
        Field *field = nullptr;
        // A Field whose name matches a column exactly (case counts here, unlike findField) is
        // reused, so a Field pointer held elsewhere stays the same object across a reopen. It is
        // taken off the list, so a repeated column name gets a new Field.
        for (qsizetype i = 0; i < previous.size(); ++i) {
            if (previous.at(i)->fieldName() == column.name) {
                field = previous.takeAt(i);
                break;
            }
        }
        if (!field)
            field = new Field(this, c, column.name, type, 0);
        // Both reused and new fields get the column's index, type, origin and a size from sizeOf,
        // which is 0 unless a declared length is found.
        field->describe(c, type, sizeOf(column.typeOid, column.modifier), column.typeOid, column.tableOid,
                        column.tableColumn);
        d->fields.append(field);
    }
    // Fields of columns that are no longer in the result are deleted here.
    qDeleteAll(previous);
    d->store.swap(opening.store());
    const int rows = d->store.rowCount();
    d->rows.resize(size_t(rows));
    for (int r = 0; r < rows; ++r)
        d->rows[size_t(r)] = RowRef{qint64(r) << 20, r, r};
    d->nextId = rows;
    d->current = rows > 0 ? 0 : -1;
    // The cursor sits on the first row with bof set; eof is set only when the result is empty.
    d->bof = true;
    d->eof = rows == 0;
    db.registerDataSet(this);
    setState(DataSetState::Browse);
    // While controls are disabled, the signals are not lost: enableControls later sends a full
    // refresh.
    if (!controlsDisabled()) {
        emit opened();
        emit dataSetChanged();
        emit scrolled();
    } else {
        m_pendingRefresh = true;
    }
    fireEvent(m_events.afterOpen);
    if (rows > 0)
        fireEvent(m_events.afterScroll);
}

void Query::close()
{
    // Closing a closed dataset fires no events.
    if (m_state == DataSetState::Inactive)
        return;
    fireEvent(m_events.beforeClose);
    // An edit in progress is dropped without being posted, and the modified flags are cleared so
    // none carries into the next open.
    for (Field *field : std::as_const(d->fields))
        field->setModified(false);
    d->reset();
    // Only a database still found under the alias is told.
    if (Database *db = Database::findByAlias(m_databaseName))
        db->unregisterDataSet(this);
    setState(DataSetState::Inactive);
    if (!controlsDisabled()) {
        emit closed();
        emit dataSetChanged();
    } else {
        m_pendingRefresh = true;
    }
    fireEvent(m_events.afterClose);
}

bool Query::active() const
{
    return m_state != DataSetState::Inactive;
}

void Query::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

int Query::execSql()
{
    // Syncing first makes the bound parameters match the current text; the dataset's rows and
    // state are untouched.
    syncSql();
    const QString text = sqlText();
    const SqlStatement parsed = SqlStatement::parse(text);
    const ResultPtr result = database().executeServerText(parsed.serverText(), &m_params, text);
    // PQcmdTuples gives the affected-row count as text, and gives an empty string for commands
    // that report none, which toInt turns into 0.
    return QByteArray(PQcmdTuples(result.get())).toInt();
}

void Query::refresh()
{
    // Bookmark and record number are read before closing. The bookmark is tried first; if it is
    // not found, the old record number is clamped to the new count, so record 8 of a result that
    // now has 5 rows becomes record 5. A dataset that was closed has record number 0 and stays on
    // its first row.
    const Bookmark mark = bookmark();
    const int position = recNo();
    close();
    open();
    if (!gotoBookmark(mark) && position > 0)
        setRecNo(qMin(position, recordCount()));
}

// ------------------------------------------------------------------ fields

int Query::fieldCount() const
{
    return int(d->fields.size());
}

const QList<Field *> &Query::fields() const
{
    return d->fields;
}

Field *Query::field(int index) const
{
    if (index < 0 || index >= d->fields.size())
        throw DbError(QStringLiteral("Field index %1 out of range").arg(index));
    return d->fields.at(index);
}

Field *Query::findField(const QString &name) const
{
    // Names match without regard to case, and the first match wins.
    for (Field *field : std::as_const(d->fields)) {
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

Field *Query::fieldByName(const QString &name) const
{
    if (Field *field = findField(name))
        return field;
    throw DbError(QStringLiteral("Field '%1' not found").arg(name));
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (Field *field : std::as_const(d->fields))
        names.append(field->fieldName());
    return names;
}

QVariant Query::fieldValue(const QString &name) const
{
    return fieldByName(name)->value();
}

void Query::setFieldValue(const QString &name, const QVariant &value)
{
    fieldByName(name)->setValue(value);
}

// ------------------------------------------------------------------ navigation

void Query::checkActive() const
{
    if (m_state == DataSetState::Inactive)
        throw DbError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Leaving a record that is being edited posts it when it was changed, otherwise cancels it.
void Query::checkBrowse() const
{
    // Runs before every move. A record being edited is posted if a field changed and cancelled
    // otherwise, and a failed post throws before the move happens. The method stays const for its
    // callers, hence the cast.
    checkActive();
    auto *self = const_cast<Query *>(this);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (self->modified())
            self->post();
        else
            self->cancel();
    }
}

void Query::notifyScrolled()
{
    // Here the change is only noted, and enableControls later sends one full refresh in place of
    // each separate signal.
    if (controlsDisabled()) {
        m_pendingRefresh = true;
        return;
    }
    emit scrolled();
}

void Query::notifyRow(int row, int kind)
{
    if (controlsDisabled()) {
        m_pendingRefresh = true;
        return;
    }
    switch (kind) {
    case RowInserted: emit rowInserted(row); break;
    case RowRemoved: emit rowRemoved(row); break;
    default: emit rowChanged(row); break;
    }
}

void Query::first()
{
    checkBrowse();
    fireEvent(m_events.beforeScroll);
    // On an empty dataset the cursor is -1 with both bof and eof set.
    d->current = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    notifyScrolled();
    fireEvent(m_events.afterScroll);
}

void Query::last()
{
    checkBrowse();
    fireEvent(m_events.beforeScroll);
    // An empty dataset likewise gives -1, with both flags set.
    d->current = int(d->rows.size()) - 1;
    d->eof = true;
    d->bof = d->rows.empty();
    notifyScrolled();
    fireEvent(m_events.afterScroll);
}

void Query::next()
{
    moveBy(1);
}

void Query::prior()
{
    moveBy(-1);
}

int Query::moveBy(int distance)
{
    checkBrowse();
    const int count = int(d->rows.size());
    // An empty dataset sets both flags and returns before any scroll event fires.
    if (count == 0) {
        d->bof = d->eof = true;
        return 0;
    }
    fireEvent(m_events.beforeScroll);
    // The target is clamped into the rows, and eof or bof says the move fell short. Example: with
    // 5 rows and the cursor at 3, a distance of 4 gives target 4, moved 1 and eof set. From 0, a
    // distance of -2 gives moved 0 and bof set. A distance of 0 clears both flags.
    const int target = std::clamp(d->current + distance, 0, count - 1);
    const int moved = target - d->current;
    d->eof = distance > 0 && moved < distance;
    d->bof = distance < 0 && moved > distance;
    // The scroll signal goes out only when the cursor moved, but the scroll events fire either
    // way.
    if (moved != 0) {
        d->current = target;
        notifyScrolled();
    }
    fireEvent(m_events.afterScroll);
    return moved;
}

bool Query::eof() const
{
    // A closed dataset reports both bof and eof.
    return m_state == DataSetState::Inactive || d->eof;
}

bool Query::bof() const
{
    return m_state == DataSetState::Inactive || d->bof;
}

int Query::recNo() const
{
    // Record numbers start at 1. A closed dataset gives 0, and so does an open empty one, since
    // its cursor is -1.
    return m_state == DataSetState::Inactive ? 0 : d->current + 1;
}

void Query::setRecNo(int recNo)
{
    checkBrowse();
    // An out-of-range number is ignored without an error, but only after checkBrowse, so a pending
    // edit has already been posted or cancelled.
    if (recNo < 1 || recNo > int(d->rows.size()))
        return;
    fireEvent(m_events.beforeScroll);
    d->current = recNo - 1;
    d->bof = d->eof = false;
    notifyScrolled();
    fireEvent(m_events.afterScroll);
}

int Query::recordCount() const
{
    return m_state == DataSetState::Inactive ? 0 : int(d->rows.size());
}

bool Query::isEmpty() const
{
    return recordCount() == 0;
}

Bookmark Query::bookmark() const
{
    // -1 means there is no record.
    if (d->current < 0 || m_state == DataSetState::Inactive)
        return -1;
    // A bookmark is the row's id, not its position, so it still finds the row after inserts or
    // deletes around it.
    return d->rows[size_t(d->current)].id;
}

bool Query::bookmarkValid(Bookmark bookmark) const
{
    // positionOfId takes a 32-bit id, hence the narrowing.
    return bookmark >= 0 && d->positionOfId(qint32(bookmark)) >= 0;
}

bool Query::gotoBookmark(Bookmark bookmark)
{
    checkBrowse();
    const int position = bookmark < 0 ? -1 : d->positionOfId(qint32(bookmark));
    if (position < 0)
        return false;
    fireEvent(m_events.beforeScroll);
    d->current = position;
    d->bof = d->eof = false;
    notifyScrolled();
    fireEvent(m_events.afterScroll);
    return true;
}

bool Query::locate(const QString &fieldNames, const QVariant &values, LocateOptions options)
{
    checkBrowse();
    // Field names are separated by ';' and trimmed. With one name, the value is used as it stands;
    // with several, it must be a list with one entry per field, as in locate("CODE;CITY",
    // QVariantList{10, "Recife"}).
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QList<Field *> keys;
    for (const QString &name : names)
        keys.append(fieldByName(name.trimmed()));
    QVariantList wanted = names.size() == 1 ? QVariantList{values} : values.toList();
    if (wanted.size() != keys.size())
        throw DbError(QStringLiteral("Locate needs one value per field"));
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        // Keys of non-string fields that are searched exactly are converted once, by their field,
        // so the comparison below is between values of the same type.
        if (!wanted[k].isNull() && !options.testFlag(LocateOption::PartialKey) && keys[k]->dataType() != DataType::String)
            wanted[k] = keys[k]->convert(wanted[k]);
    }
    for (int row = 0; row < int(d->rows.size()); ++row) {
        bool match = true;
        for (qsizetype k = 0; k < keys.size() && match; ++k) {
            const QVariant have = d->currentValue(d->rows[size_t(row)], keys[k]->index());
            // A null key matches only a null value, and a null value never matches a non-null key.
            if (wanted[k].isNull() || have.isNull()) {
                match = wanted[k].isNull() && have.isNull();
            } else if (keys[k]->dataType() == DataType::String || options.testFlag(LocateOption::PartialKey)) {
                const QString text = textOf(have);
                const QString key = textOf(wanted[k]);
                match = options.testFlag(LocateOption::PartialKey) ? text.startsWith(key, cs)
                                                                   : text.compare(key, cs) == 0;
            } else {
                match = QVariant::compare(have, wanted[k]) == QPartialOrdering::Equivalent;
            }
        }
        if (match) {
            // The first matching row in dataset order wins, and moving there goes through
            // setRecNo, so the scroll events fire.
            setRecNo(row + 1);
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------------ random access

QVariant Query::valueAt(int row, int column) const
{
    // While the row under the cursor is being edited, its readers get the edit buffer, so values
    // not yet posted show at once.
    if (row == d->current && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return d->editBuffer.at(column);
    return d->currentValue(d->rows[size_t(row)], column);
}

bool Query::isNullAt(int row, int column) const
{
    if (row == d->current && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return d->editBuffer.at(column).isNull();
    return d->currentIsNull(d->rows[size_t(row)], column);
}

int Query::currentRow() const
{
    return m_state == DataSetState::Inactive ? -1 : d->current;
}

UpdateStatus Query::updateStatusAt(int row) const
{
    return d->rows[size_t(row)].status;
}

qint64 Query::storageBytes() const
{
    // Each buffered value counts only sizeof(QVariant); any text or bytes a variant holds
    // elsewhere are not added.
    qint64 bytes = d->store.memoryUsage() + qint64(d->rows.capacity() * sizeof(RowRef));
    for (const QList<QVariant> &buffer : d->buffers)
        bytes += buffer.size() * qint64(sizeof(QVariant));
    return bytes;
}

// ------------------------------------------------------------------ editing

void Query::setState(DataSetState state)
{
    // No signal goes out when the state is unchanged. While controls are disabled the signal is
    // simply dropped; enableControls sends the current state again only if some other change
    // marked a refresh as pending.
    if (m_state == state)
        return;
    m_state = state;
    if (!controlsDisabled())
        emit stateChanged(state);
}

void Query::fireEvent(const DataSetEvent &event)
{
    // Unset events are skipped; an event that throws passes the exception on to whoever called the
    // operation.
    if (event)
        event(*this);
}

bool Query::canModify() const
{
    // Editing is allowed either with cached updates, which need an update object only at
    // applyUpdates, or with an update object that writes each post at once.
    return m_cachedUpdates || m_updateObject != nullptr;
}

bool Query::modified() const
{
    // Outside edit or insert nothing counts as modified, whatever the fields' own flags say.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return false;
    return std::any_of(d->fields.begin(), d->fields.end(), [](const Field *f) { return f->isModified(); });
}

void Query::edit()
{
    checkActive();
    // A call while already editing does nothing, and on an empty dataset edit inserts the first
    // record instead.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (d->rows.empty()) {
        insert();
        return;
    }
    if (!canModify())
        throw DbError(QStringLiteral("Cannot modify a read-only dataset"));
    fireEvent(m_events.beforeEdit);
    // The edit buffer starts as a copy of the current row's values; the row itself changes only at
    // post.
    d->editBuffer = d->rowValues(d->rows[size_t(d->current)]);
    setState(DataSetState::Edit);
    if (!controlsDisabled())
        emit fieldChanged(nullptr);
    fireEvent(m_events.afterEdit);
}

void Query::insert()
{
    beginInsert(false);
}

void Query::append()
{
    beginInsert(true);
}

void Query::beginInsert(bool atEnd)
{
    checkBrowse();
    if (!canModify())
        throw DbError(QStringLiteral("Cannot modify a read-only dataset"));
    fireEvent(m_events.beforeInsert);
    // insert() places the record at the current row, pushing that row down one. append() and an
    // empty dataset place it after the last row. Example: with 4 rows and the cursor on 1, insert
    // puts the new row at 1 and the old row 1 moves to 2.
    const int position = atEnd || d->current < 0 ? int(d->rows.size()) : d->current;
    // The new row gets a fresh id and an order key from keyBefore for its position. It has
    // Inserted status and no log sequence until it is posted with cached updates.
    RowRef row{d->keyBefore(position), d->nextId++, 0};
    row.status = UpdateStatus::Inserted;
    QList<QVariant> values;
    values.reserve(d->fields.size());
    for (DataType type : d->types)
        values.append(nullOf(type));
    // The new values live in a buffer of their own, and base = -index - 1 records that: buffer 0
    // gives base -1, buffer 2 gives -3, and -base - 1 recovers the index.
    row.base = -d->allocBuffer(values) - 1;
    const int previousCurrent = d->current;
    d->rows.insert(d->rows.begin() + position, row);
    d->current = position;
    d->editBuffer = values;
    d->bof = d->eof = false;
    setState(DataSetState::Insert);
    notifyRow(position, RowInserted);
    // If onNewRecord throws, everything above is undone, views are told the row went away, and the
    // exception goes on to the caller.
    try {
        fireEvent(m_events.onNewRecord);
    } catch (...) {
        d->freeBuffer(-row.base - 1);
        d->rows.erase(d->rows.begin() + position);
        d->current = previousCurrent;
        d->editBuffer.clear();
        setState(DataSetState::Browse);
        notifyRow(position, RowRemoved);
        throw;
    }
    // The values given by onNewRecord are defaults, not the user's changes.
    for (Field *field : std::as_const(d->fields))
        field->setModified(false);
    notifyScrolled();
    fireEvent(m_events.afterInsert);
    fireEvent(m_events.afterScroll);
}

void Query::post()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fireEvent(m_events.beforePost);
    // A required field that is still null stops the post before anything is written, leaving the
    // dataset in its edit state.
    for (Field *field : std::as_const(d->fields)) {
        if (field->isRequired() && d->editBuffer.at(field->index()).isNull())
            throw DbError(QStringLiteral("Field '%1' must have a value").arg(field->displayLabel()));
    }
    RowRef &row = d->rows[size_t(d->current)];
    if (!m_cachedUpdates) {
        // Without cached updates the update object writes the record at once.
        const UpdateKind kind = m_state == DataSetState::Insert ? UpdateKind::Insert : UpdateKind::Modify;
        // The row as it was before the edit is kept for old-value lookups. For each column name,
        // the lambda gives the update object either the old value (a typed null for a new row) or
        // the edited one, and an invalid value for a name that is no field.
        const RowRef snapshot = row;
        const QList<QVariant> values = d->editBuffer;
        m_updateObject->apply(kind, database(), [this, &snapshot, &values](const QString &name, bool old) {
            const Field *field = findField(name);
            if (!field)
                return QVariant();
            if (old)
                return snapshot.status == UpdateStatus::Inserted ? nullOf(field->dataType()) : d->baseValue(snapshot, field->index());
            return values.at(field->index());
        });
        // The row takes the new values only after apply returns: an inserted row's own buffer is
        // overwritten, while a row still pointing into the store gets a new buffer. If apply
        // throws, the row and the edit state stay as they were.
        if (row.base < 0)
            d->buffers[size_t(-row.base - 1)] = values;
        else
            row.base = -d->allocBuffer(values) - 1;
        // The server already has these values, so the row counts as neither new nor pending.
        row.status = UpdateStatus::Unmodified;
    } else {
        // An inserted row keeps its values in its own buffer. It is logged only on its first post,
        // so later posts keep its place in the apply order.
        if (row.status == UpdateStatus::Inserted) {
            d->buffers[size_t(-row.base - 1)] = d->editBuffer;
            if (row.logSeq == 0)
                row.logSeq = d->nextLogSeq++;
        } else {
            // Other rows leave base untouched as their old values and hold the edit in a separate
            // current buffer, which later posts reuse.
            if (row.current >= 0)
                d->buffers[size_t(row.current)] = d->editBuffer;
            else
                row.current = d->allocBuffer(d->editBuffer);
            // Only the first change to an unmodified row logs it; a row already modified keeps its
            // earlier sequence.
            if (row.status == UpdateStatus::Unmodified) {
                row.status = UpdateStatus::Modified;
                row.logSeq = d->nextLogSeq++;
            }
        }
    }
    finishEdit();
    fireEvent(m_events.afterPost);
}

// Back to browse after a post or cancel; the row's values are what the grid shows now.
void Query::finishEdit()
{
    d->editBuffer.clear();
    for (Field *field : std::as_const(d->fields))
        field->setModified(false);
    setState(DataSetState::Browse);
    // rowChanged is sent after the state is back to Browse, so a view that reads the row gets the
    // stored values rather than the cleared edit buffer.
    if (d->current >= 0)
        notifyRow(d->current, RowChanged);
    if (!controlsDisabled())
        emit fieldChanged(nullptr);
}

void Query::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fireEvent(m_events.beforeCancel);
    if (m_state == DataSetState::Insert) {
        const int position = d->current;
        const RowRef row = d->rows[size_t(position)];
        // A record posted earlier and now being re-edited in insert state keeps its row.
        if (row.logSeq == 0) {
            d->freeBuffer(-row.base - 1);
            d->rows.erase(d->rows.begin() + position);
            // The cursor stays at the same position or moves to the new last row. A row appended
            // at 3 of 4 leaves the cursor on 2, and removing the only row gives -1 with eof set.
            d->current = qMin(position, int(d->rows.size()) - 1);
            d->editBuffer.clear();
            for (Field *field : std::as_const(d->fields))
                field->setModified(false);
            d->eof = d->rows.empty();
            setState(DataSetState::Browse);
            notifyRow(position, RowRemoved);
            notifyScrolled();
            fireEvent(m_events.afterCancel);
            return;
        }
    }
    // In edit state, or for an insert already logged, cancelling only drops the edit buffer; the
    // row keeps its last posted values.
    finishEdit();
    fireEvent(m_events.afterCancel);
}

void Query::deleteRecord()
{
    checkActive();
    // An insert that was never posted is removed as a cancel, firing cancel's events rather than
    // the delete ones.
    if (m_state == DataSetState::Insert && d->rows[size_t(d->current)].logSeq == 0) {
        cancel();
        return;
    }
    if (d->rows.empty())
        throw DbError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!canModify())
        throw DbError(QStringLiteral("Cannot modify a read-only dataset"));
    fireEvent(m_events.beforeDelete);
    const int position = d->current;
    RowRef row = d->rows[size_t(position)];
    if (!m_cachedUpdates) {
        // Without cached updates the delete goes to the server first, keyed by the row's base
        // values. Its buffers are freed only after apply returns.
        m_updateObject->apply(UpdateKind::Delete, database(), [this, &row](const QString &name, bool) {
            const Field *field = findField(name);
            return field ? d->baseValue(row, field->index()) : QVariant();
        });
        d->freeBuffer(row.current);
        if (row.base < 0)
            d->freeBuffer(-row.base - 1);
    } else if (row.status == UpdateStatus::Inserted) {
        // Inserted and deleted before being applied: the server never hears of it.
        d->freeBuffer(-row.base - 1);
    } else {
        // A row modified earlier keeps its log sequence, so its delete takes the place of its
        // pending update in the apply order. The row moves to the deleted list with its buffers,
        // so cancelUpdates can bring it back.
        if (row.status == UpdateStatus::Unmodified)
            row.logSeq = d->nextLogSeq++;
        row.status = UpdateStatus::Deleted;
        d->deleted.push_back(row);
    }
    d->rows.erase(d->rows.begin() + position);
    d->editBuffer.clear();
    for (Field *field : std::as_const(d->fields))
        field->setModified(false);
    // The cursor moves to the row that followed, or to the new last row when the deleted row was
    // last, and in that case eof is set. Deleting index 4 of 5 rows leaves the cursor on 3 with
    // eof set.
    d->current = qMin(position, int(d->rows.size()) - 1);
    d->eof = d->rows.empty() || position >= int(d->rows.size());
    setState(DataSetState::Browse);
    notifyRow(position, RowRemoved);
    notifyScrolled();
    fireEvent(m_events.afterDelete);
    fireEvent(m_events.afterScroll);
}

// ------------------------------------------------------------------ cached updates

void Query::setCachedUpdates(bool cached)
{
    if (cached == m_cachedUpdates)
        return;
    // Turning cached updates off while the dataset is open drops the changes not yet applied.
    if (!cached && active())
        cancelUpdates();
    m_cachedUpdates = cached;
}

bool Query::updatesPending() const
{
    if (!d->deleted.empty())
        return true;
    // A posted insert or change counts as pending only once it has a log sequence; an insert not
    // yet posted has none.
    return std::any_of(d->rows.begin(), d->rows.end(),
                       [](const RowRef &row) { return row.status != UpdateStatus::Unmodified && row.logSeq != 0; });
}

UpdateStatus Query::updateStatus() const
{
    if (d->current < 0 || m_state == DataSetState::Inactive)
        return UpdateStatus::Unmodified;
    return d->rows[size_t(d->current)].status;
}

void Query::applyUpdates()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
    // Live rows with a log sequence and every deleted row are sent, sorted by sequence so the
    // server sees them in the order they were first made: a delete logged as 2 goes before an
    // insert logged as 5.
    std::vector<const RowRef *> changes;
    for (const RowRef &row : d->rows) {
        if (row.status != UpdateStatus::Unmodified && row.logSeq != 0)
            changes.push_back(&row);
    }
    for (const RowRef &row : d->deleted)
        changes.push_back(&row);
    if (changes.empty())
        return;
    // The check comes after the changes are collected, so a dataset with nothing pending returns
    // without needing an update object.
    if (!m_updateObject)
        throw DbError(QStringLiteral("Cached updates of '%1' have no update object").arg(objectName()));
    std::sort(changes.begin(), changes.end(), [](const RowRef *a, const RowRef *b) { return a->logSeq < b->logSeq; });

    Database &db = database();
    // All or nothing: a transaction of our own, or a savepoint inside the caller's.
    const bool joined = db.inTransaction();
    std::unique_ptr<TransactionGuard> guard;
    if (joined)
        db.setSavepoint("kovar_apply");
    else
        guard = std::make_unique<TransactionGuard>(db);
    try {
        for (const RowRef *row : changes)
            writeChange(*row);
    } catch (...) {
        // The savepoint is rolled back only while the connection is up and its transaction still
        // open; either way the error goes on to the caller.
        if (joined && db.connected() && db.inTransaction())
            db.rollbackToSavepoint("kovar_apply");
        throw;
    }
    // Nothing here clears the pending marks; commitUpdates does that, so after a failure the same
    // changes can be applied again.
    if (joined)
        db.releaseSavepoint("kovar_apply");
    else
        guard->commit();
}

void Query::writeChange(const RowRef &row)
{
    // The status picks the statement kind. Old values are the base values, or a typed null for an
    // insert; new ones are the row's current values.
    UpdateKind kind = UpdateKind::Modify;
    if (row.status == UpdateStatus::Inserted)
        kind = UpdateKind::Insert;
    else if (row.status == UpdateStatus::Deleted)
        kind = UpdateKind::Delete;
    m_updateObject->apply(kind, database(), [this, &row](const QString &name, bool old) {
        const Field *field = findField(name);
        if (!field)
            return QVariant();
        if (old)
            return row.status == UpdateStatus::Inserted ? nullOf(field->dataType()) : d->baseValue(row, field->index());
        return d->currentValue(row, field->index());
    });
}

void Query::commitUpdates()
{
    if (!active())
        return;
    // Deleted rows are finished with: their buffers are freed and the rows are forgotten.
    for (const RowRef &row : d->deleted) {
        d->freeBuffer(row.current);
        if (row.base < 0)
            d->freeBuffer(-row.base - 1);
    }
    d->deleted.clear();
    for (RowRef &row : d->rows) {
        if (row.logSeq == 0)
            continue;
        // A modified row's current buffer becomes its base, and an older base buffer is freed.
        // Example: base 7 (store row 7) with current 2 becomes base -3 with current -1, so the old
        // values now equal the applied ones.
        if (row.current >= 0) {
            if (row.base < 0)
                d->freeBuffer(-row.base - 1);
            row.base = -row.current - 1;
            row.current = -1;
        }
        row.status = UpdateStatus::Unmodified;
        row.logSeq = 0;
    }
}

void Query::cancelUpdates()
{
    if (!active())
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        cancel();
    // Logged inserts are dropped, edits are discarded and deleted rows come back unmodified;
    // sorting by order key returns the restored rows to their places.
    std::vector<RowRef> kept;
    kept.reserve(d->rows.size() + d->deleted.size());
    for (RowRef &row : d->rows) {
        // Only inserts with a log sequence are dropped. A row inserted and posted without cached
        // updates already became Unmodified and is kept.
        if (row.status == UpdateStatus::Inserted && row.logSeq != 0) {
            d->freeBuffer(-row.base - 1);
            continue;
        }
        d->freeBuffer(row.current);
        row.current = -1;
        row.status = UpdateStatus::Unmodified;
        row.logSeq = 0;
        kept.push_back(row);
    }
    for (RowRef row : d->deleted) {
        d->freeBuffer(row.current);
        row.current = -1;
        row.status = UpdateStatus::Unmodified;
        row.logSeq = 0;
        kept.push_back(row);
    }
    d->deleted.clear();
    std::sort(kept.begin(), kept.end(), [](const RowRef &a, const RowRef &b) { return a.orderKey < b.orderKey; });
    // The bookmark is read from the old row list before it is replaced; if that row was a dropped
    // insert, the cursor goes to the first row.
    const Bookmark mark = bookmark();
    d->rows = std::move(kept);
    const int position = mark < 0 ? -1 : d->positionOfId(qint32(mark));
    d->current = d->rows.empty() ? -1 : qMax(0, position);
    d->bof = d->current <= 0;
    d->eof = d->rows.empty();
    if (!controlsDisabled()) {
        emit dataSetChanged();
        emit scrolled();
    } else {
        m_pendingRefresh = true;
    }
}

void Query::revertRecord()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        cancel();
    if (d->current < 0)
        return;
    RowRef &row = d->rows[size_t(d->current)];
    // A logged insert is removed outright. Any other row loses its current buffer and log sequence
    // and shows its base values again.
    if (row.status == UpdateStatus::Inserted && row.logSeq != 0) {
        const int position = d->current;
        d->freeBuffer(-row.base - 1);
        d->rows.erase(d->rows.begin() + position);
        d->current = qMin(position, int(d->rows.size()) - 1);
        d->eof = d->rows.empty();
        notifyRow(position, RowRemoved);
        notifyScrolled();
        return;
    }
    d->freeBuffer(row.current);
    row.current = -1;
    row.status = UpdateStatus::Unmodified;
    row.logSeq = 0;
    notifyRow(d->current, RowChanged);
}

// ------------------------------------------------------------------ controls

void Query::disableControls()
{
    // Calls nest: each disableControls needs a matching enableControls.
    ++m_disableCount;
}

void Query::enableControls()
{
    if (m_disableCount == 0)
        return;
    // Signals go out only when the last disable is undone and something happened meanwhile, so two
    // disables followed by one enable stay silent. An enable while the count is already zero is
    // ignored.
    if (--m_disableCount > 0 || !m_pendingRefresh)
        return;
    m_pendingRefresh = false;
    emit stateChanged(m_state);
    emit dataSetChanged();
    emit scrolled();
}

// ------------------------------------------------------------------ for Field

QVariant Query::currentFieldValue(int column) const
{
    // With no current row, a field reads as a null of its column's type, or as an invalid value
    // when the column is unknown.
    if (m_state == DataSetState::Inactive || d->current < 0)
        return d->types.empty() || column >= int(d->types.size()) ? QVariant() : nullOf(d->types[size_t(column)]);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return d->editBuffer.at(column);
    return d->currentValue(d->rows[size_t(d->current)], column);
}

QVariant Query::currentOldValue(int column) const
{
    // With no current row the old value is an invalid variant, not a typed null.
    if (m_state == DataSetState::Inactive || d->current < 0)
        return QVariant();
    const RowRef &row = d->rows[size_t(d->current)];
    // A new row has no old values, so its old value is a null of the column's type.
    if (row.status == UpdateStatus::Inserted)
        return nullOf(d->types[size_t(column)]);
    return d->baseValue(row, column);
}

bool Query::currentFieldIsNull(int column) const
{
    if (m_state == DataSetState::Inactive || d->current < 0)
        return true;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return d->editBuffer.at(column).isNull();
    return d->currentIsNull(d->rows[size_t(d->current)], column);
}

void Query::setCurrentFieldValue(Field *field, const QVariant &value)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DbError(QStringLiteral("Dataset not in edit or insert mode"));
    // The value is stored here just as it arrives. Marking the field modified makes a later move
    // post the record rather than cancel it.
    d->editBuffer[field->index()] = value;
    field->setModified(true);
    if (!controlsDisabled()) {
        emit fieldChanged(field);
        emit rowChanged(d->current);
    }
}

} // namespace kovar::db
