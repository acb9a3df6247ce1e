#pragma once

#include <platform/db/datatype.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kovar::db {

class Query;

// One column of a dataset, seen through the dataset's current record. Fields belong to their
// query; a re-open keeps the Field object (and its display settings) of every column whose name
// comes back.
class Field
{
public:
    Field(Query *dataSet, int index, const QString &name, DataType type, int size);

    Query *dataSet() const { return m_dataSet; }
    int index() const { return m_index; }
    QString fieldName() const { return m_name; }
    DataType dataType() const { return m_type; }
    // Declared length of text columns (varchar(n), char(n)); 0 when unlimited or not text.
    int size() const { return m_size; }
    // PostgreSQL type OID and, for a plain table column, the table OID and column number.
    unsigned int typeOid() const { return m_typeOid; }
    unsigned int tableOid() const { return m_tableOid; }
    int tableColumn() const { return m_tableColumn; }

    // Value in the current record (the edit buffer while editing or inserting).
    QVariant value() const;
    // Value as it was read from the server (null for a record inserted here).
    QVariant oldValue() const;
    bool isNull() const;

    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // The value formatted with the display format ("dd/MM/yyyy", "#,##0.00", ...), for controls;
    // without one, a number with the session's decimal separator (NumberText).
    QString displayText() const;

    // Setters require the dataset in edit or insert state (DbError otherwise); the value is
    // converted to the field's type. A read-only field refuses with DbError.
    void setValue(const QVariant &value);
    void setAsString(const QString &value);
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    void setAsBoolean(bool value);
    void setAsDate(const QDate &value);
    void setAsDateTime(const QDateTime &value);
    void setAsBytes(const QByteArray &value);
    void clear();

    // Set by a value change during the current edit or insert; cleared by post and cancel.
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int width) { m_displayWidth = width; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A required field must not be null when the record is posted.
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }

    // Converts a variant to this field's type (invalid/null stays null); throws DbError when the
    // text cannot be read as the type.
    QVariant convert(const QVariant &value) const;

private:
    friend class Query;
    // The dataset's store record of the current values when browsing a record as read, so that
    // the readers skip the general path; negative otherwise.
    int browsedRecord() const;
    void describe(int index, DataType type, int size, unsigned int typeOid, unsigned int tableOid,
                  int tableColumn);

    Query *m_dataSet;
    int m_index;
    QString m_name;
    DataType m_type;
    int m_size;
    unsigned int m_typeOid = 0;
    unsigned int m_tableOid = 0;
    int m_tableColumn = 0;
    bool m_modified = false;
    QString m_displayLabel;
    QString m_displayFormat;
    int m_displayWidth = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
};

} // namespace kovar::db
