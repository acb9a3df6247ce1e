#pragma once

#include <QCheckBox>

namespace kovar::db {
class DataSource;
class Field;
} // namespace kovar::db

namespace kovar::ui {

class FieldLink;

// A check box bound to a field that stores one text when checked and another when unchecked
// ("1" and "0" by default). It shows checked exactly when the field holds the checked text; a
// click writes the new text at once.
class DbCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    DbCheckBox(const QString &text, QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    db::Field *field() const;

    void setValueChecked(const QString &value) { m_valueChecked = value; reload(); }
    QString valueChecked() const { return m_valueChecked; }
    void setValueUnchecked(const QString &value) { m_valueUnchecked = value; reload(); }
    QString valueUnchecked() const { return m_valueUnchecked; }

public slots:
    void reload();

private:
    void write(bool checked);

    FieldLink *m_link;
    QString m_valueChecked = QStringLiteral("1");
    QString m_valueUnchecked = QStringLiteral("0");
    bool m_reloading = false;
};

} // namespace kovar::ui
