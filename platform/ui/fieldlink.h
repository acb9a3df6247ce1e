#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include <platform/db/datasource.h>

namespace kovar::db {
class Field;
} // namespace kovar::db

namespace kovar::ui {

// The tie of one data-aware control to one field of a data source, by field name. It tells the
// control when to show the field again (the record moved, the field or the dataset changed) and
// finds the field at the moment it is needed, so a re-opened dataset is followed.
class FieldLink : public QObject
{
    Q_OBJECT

public:
    explicit FieldLink(QObject *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const { return m_source; }
    void setFieldName(const QString &name);
    QString fieldName() const { return m_fieldName; }

    db::Query *dataSet() const;
    // The field in the open dataset, or nullptr.
    db::Field *field() const;
    bool active() const;
    // The dataset is being edited or inserted.
    bool editing() const;
    // The field can take a value now (dataset open, field not read-only).
    bool canModify() const;
    // Puts the dataset into edit state, as the first keystroke in a control does; false when the
    // dataset cannot be edited. Throws what the dataset throws.
    bool edit();

signals:
    // Show the field's value again.
    void reload();
    // The dataset's state changed (open/closed, browse/edit/insert).
    void stateChanged();

private:
    void connectSource();

    QPointer<db::DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QString m_fieldName;
};

} // namespace kovar::ui
