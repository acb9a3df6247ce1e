/*
 * Implements a dataset column: reading the current record in a chosen type, formatting it for
 * display, and writing values into the edit buffer. Readers first ask browsedRecord whether the
 * dataset is browsing a stored row. If it is and the column's storage kind matches the asked type,
 * they read the record store directly; otherwise they go through value() and the general
 * converters. Every setter funnels into setValue, which refuses read-only fields, turns blank text
 * into null for non-text fields and hands the converted value to the dataset.
 */
#include "field.h"

#include "dberror.h"
#include "numbertext.h"
#include "query.h"
#include "querydata_p.h"
#include "valueconvert.h"

#include <QLocale>

namespace kovar::db {

Field::Field(Query *dataSet, int index, const QString &name, DataType type, int size)
    : m_dataSet(dataSet)
    , m_index(index)
    , m_name(name)
    , m_type(type)
    , m_size(size)
{
}

void Field::describe(int index, DataType type, int size, unsigned int typeOid, unsigned int tableOid,
                     int tableColumn)
{
    // Re-points a kept Field at a column after a re-open and clears m_modified; the name and the
    // display settings are left as they were.
    m_index = index;
    m_type = type;
    m_size = size;
    m_typeOid = typeOid;
    m_tableOid = tableOid;
    m_tableColumn = tableColumn;
    m_modified = false;
}

int Field::browsedRecord() const
{
    // Any state but Browse gives -1, so readers fall back to the dataset's current-value path,
    // which covers the edit buffer.
    return m_dataSet->m_state == DataSetState::Browse ? m_dataSet->d->storeRowOfCurrent() : -1;
}

QVariant Field::value() const
{
    const int row = browsedRecord();
    if (row >= 0)
        return m_dataSet->d->store.value(row, m_index);
    return m_dataSet->currentFieldValue(m_index);
}

QVariant Field::oldValue() const
{
    return m_dataSet->currentOldValue(m_index);
}

bool Field::isNull() const
{
    const int row = browsedRecord();
    if (row >= 0)
        return m_dataSet->d->store.isNull(row, m_index);
    return m_dataSet->currentFieldIsNull(m_index);
}

// The readers below take the stored value straight from its record when the column holds the
// asked type, and otherwise convert the field's value as usual: both give the same result.

QString Field::asString() const
{
    const RecordStore &store = m_dataSet->d->store;
    const int row = browsedRecord();
    // A null text cell reads as an empty QString; any other storage kind, or no browsed row, goes
    // through textOf.
    if (row >= 0 && store.kind(m_index) == RecordStore::Kind::Text)
        return store.isNull(row, m_index) ? QString() : store.text(row, m_index);
    return textOf(value());
}

qint64 Field::asInteger() const
{
    const RecordStore &store = m_dataSet->d->store;
    const int row = browsedRecord();
    // Null is checked first, so a null integer cell goes to integerOf(value()) rather than to the
    // stored number.
    if (row >= 0 && !store.isNull(row, m_index)) {
        const RecordStore::Kind kind = store.kind(m_index);
        if (kind == RecordStore::Kind::Int32 || kind == RecordStore::Kind::Int64)
            return store.integer(row, m_index);
    }
    return integerOf(value());
}

double Field::asFloat() const
{
    const RecordStore &store = m_dataSet->d->store;
    const int row = browsedRecord();
    if (row >= 0 && !store.isNull(row, m_index)) {
        switch (store.kind(m_index)) {
        case RecordStore::Kind::Float: return store.real(row, m_index);
        // Integer columns are widened to double here instead of passing through a variant.
        case RecordStore::Kind::Int32: case RecordStore::Kind::Int64: return double(store.integer(row, m_index));
        default: break;
        }
    }
    return floatOf(value());
}

bool Field::asBoolean() const
{
    // No fast path: the boolean is always converted from value().
    return booleanOf(value());
}

QDate Field::asDate() const
{
    const RecordStore &store = m_dataSet->d->store;
    const int row = browsedRecord();
    if (row >= 0 && store.kind(m_index) == RecordStore::Kind::Date)
        return store.isNull(row, m_index) ? QDate() : store.date(row, m_index);
    return dateOf(value());
}

QDateTime Field::asDateTime() const
{
    const RecordStore &store = m_dataSet->d->store;
    const int row = browsedRecord();
    if (row >= 0 && store.kind(m_index) == RecordStore::Kind::DateTime)
        return store.isNull(row, m_index) ? QDateTime() : store.dateTime(row, m_index);
    return dateTimeOf(value());
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    // A text value is handed out as its UTF-8 bytes; anything else uses QVariant's byte-array
    // conversion.
    return v.metaType().id() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

namespace {

bool holdsFractions(DataType type)
{
    return type == DataType::Float || type == DataType::Numeric;
}

// "#,##0.00"-style formats: digits after the point give the decimals, a comma asks for
// thousands separators; Brazilian separators, as the screens show numbers.
QString formatNumber(double value, const QString &format)
{
    // Decimals are the run of '0' or '#' right after the first point. "#,##0.00" gives 2, so
    // 1234.5 reads "1.234,50"; "0.00" has no comma, so the group separator is removed and it reads
    // "1234,50".
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0) {
        for (qsizetype i = point + 1; i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')); ++i)
            ++decimals;
    }
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QString text = brazil.toString(value, 'f', decimals);
    if (!format.contains(QLatin1Char(',')))
        text.remove(brazil.groupSeparator());
    return text;
}

} // namespace

QString Field::displayText() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    // Without a format, Float and Numeric go through NumberText::general and every other type
    // through textOf.
    if (m_displayFormat.isEmpty())
        return holdsFractions(m_type) ? NumberText::general(floatOf(v)) : textOf(v);
    switch (m_type) {
    // Integer columns also take the number format: "#,##0" on 1234567 shows "1.234.567".
    case DataType::Float: case DataType::Numeric: case DataType::Integer:
        return formatNumber(floatOf(v), m_displayFormat);
    case DataType::Date:
        return dateOf(v).toString(m_displayFormat);
    case DataType::DateTime:
        return dateTimeOf(v).toString(m_displayFormat);
    default:
        return textOf(v);
    }
}

QVariant Field::convert(const QVariant &value) const
{
    return convertValue(value, m_type);
}

void Field::setValue(const QVariant &value)
{
    if (m_readOnly)
        throw DbError(QStringLiteral("Field '%1' cannot be modified").arg(m_name));
    // An empty text is no value for a field that is not text.
    const bool blank = m_type != DataType::String && value.metaType().id() == QMetaType::QString
        && value.toString().trimmed().isEmpty();
    // For an Integer field, "   " becomes nullOf(Integer) instead of reaching convert; a String
    // field keeps the spaces.
    m_dataSet->setCurrentFieldValue(this, blank ? nullOf(m_type) : convert(value));
}

void Field::setAsString(const QString &value)
{
    setValue(value);
}

void Field::setAsInteger(qint64 value)
{
    setValue(value);
}

void Field::setAsFloat(double value)
{
    setValue(value);
}

void Field::setAsBoolean(bool value)
{
    setValue(value);
}

void Field::setAsDate(const QDate &value)
{
    // An invalid date is sent as an empty QVariant, so the field becomes null.
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

void Field::setAsDateTime(const QDateTime &value)
{
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

void Field::setAsBytes(const QByteArray &value)
{
    setValue(value);
}

void Field::clear()
{
    // Clearing is setValue with a null variant, so a read-only field refuses it too.
    setValue(QVariant());
}

} // namespace kovar::db
