#pragma once

#include <QLabel>

namespace kovar::db {
class DataSource;
class Field;
} // namespace kovar::db

namespace kovar::ui {

class FieldLink;

// A static text showing a field's value with its display format.
class DbText : public QLabel
{
    Q_OBJECT

public:
    explicit DbText(QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    db::Field *field() const;

public slots:
    void reload();

private:
    FieldLink *m_link;
};

} // namespace kovar::ui
