#pragma once

#include "lineedit.h"

namespace kovar::db {
class DataSource;
class Field;
} // namespace kovar::db

namespace kovar::ui {

class FieldLink;

// A single-line edit bound to a field by name. Typing puts the dataset into edit state; the text
// is written into the field when the edit is left (or when a template commits it before saving).
// Options: digits only, upper case. The field's size limits the length.
class DbEdit : public LineEdit
{
    Q_OBJECT

public:
    explicit DbEdit(QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    db::Field *field() const;

    void setDigitsOnly(bool digitsOnly);
    bool digitsOnly() const { return m_digitsOnly; }
    void setUpperCase(bool upperCase);
    bool upperCase() const { return m_upperCase; }

    // True while typed text has not been written into the field.
    bool isPending() const { return m_pending; }
    void commitEdit() override;

public slots:
    // Shows the field's value again, discarding what was typed.
    void reload();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void onTextEdited(const QString &text);

    FieldLink *m_link;
    bool m_digitsOnly = false;
    bool m_upperCase = false;
    bool m_pending = false;
    bool m_reloading = false;
    bool m_startingEdit = false;
};

} // namespace kovar::ui
