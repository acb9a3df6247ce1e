#pragma once

#include <QPlainTextEdit>

namespace kovar::db {
class DataSource;
class Field;
} // namespace kovar::db

namespace kovar::ui {

class FieldLink;

// A multi-line edit bound to a text field, holding at most maxLength characters (0: no limit
// beyond the field's own size). Typing puts the dataset into edit state; the text is written
// into the field when the memo is left or committed.
class DbMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit DbMemo(QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    db::Field *field() const;

    void setMaxLength(int maxLength);
    int maxLength() const { return m_maxLength; }
    int effectiveMaxLength() const;

    bool isPending() const { return m_pending; }
    void commitEdit();

public slots:
    void reload();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onContentsChanged();

    FieldLink *m_link;
    int m_maxLength = 0;
    bool m_pending = false;
    bool m_reloading = false;
    bool m_startingEdit = false;
};

} // namespace kovar::ui
