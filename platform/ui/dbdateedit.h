#pragma once

#include "dateedit.h"

namespace kovar::db {
class DataSource;
class Field;
} // namespace kovar::db

namespace kovar::ui {

class FieldLink;

// A date edit bound to a date or date-time field. The date is written when the edit is left or
// a date is picked; an emptied edit makes the field null; a date-time field gets midnight.
class DbDateEdit : public DateEdit
{
    Q_OBJECT

public:
    explicit DbDateEdit(QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    db::Field *field() const;

    bool isPending() const { return m_pending; }
    void commitEdit() override;

public slots:
    void reload();

private:
    void onTextEdited();

    FieldLink *m_link;
    bool m_pending = false;
    bool m_reloading = false;
    bool m_startingEdit = false;
};

} // namespace kovar::ui
