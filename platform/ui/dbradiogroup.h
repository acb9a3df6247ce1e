#pragma once

#include "radiogroup.h"

namespace kovar::db {
class DataSource;
class Field;
} // namespace kovar::db

namespace kovar::ui {

class FieldLink;

// A radio group bound to a field: the item whose value equals the field's is chosen (none when
// no value matches); choosing an item writes its value at once, before itemClicked is emitted.
class DbRadioGroup : public RadioGroup
{
    Q_OBJECT

public:
    explicit DbRadioGroup(QWidget *parent = nullptr);
    DbRadioGroup(const QString &title, QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    db::Field *field() const;

public slots:
    void reload();

private:
    void write(int index);

    FieldLink *m_link;
    bool m_reloading = false;
};

} // namespace kovar::ui
