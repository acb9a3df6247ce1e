#pragma once

#include "dataawarecontrol.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace kovar::ui {

class DataSetModel;

// A drop-down list over a second dataset (the list source): it shows the list field and stands
// for the key field of the chosen row. The list dataset's current row follows the chosen key.
// Bound to a field of its own data source, it shows that field's key and writes the chosen one.
class DbLookupCombo : public DataAwareControl<QComboBox>
{
    Q_OBJECT

public:
    explicit DbLookupCombo(QWidget *parent = nullptr);
    ~DbLookupCombo() override;

    void setListSource(db::DataSource *source);
    db::DataSource *listSource() const;
    void setKeyField(const QString &fieldName);
    QString keyField() const { return m_keyField; }
    void setListField(const QString &fieldName);
    QString listField() const { return m_listField; }

    // The key of the chosen row (invalid when none is chosen).
    QVariant keyValue() const;
    // Chooses the row with this key and moves the list dataset to it; none when no row has it.
    void setKeyValue(const QVariant &key);

signals:
    void keyValueChanged(const QVariant &key);
    // The user chose a row from the list (after the key, the list position and the bound field
    // have followed).
    void closeUp();

public slots:
    void reload();

private:
    void applyColumns();
    void onActivated(int index);
    int rowOfKey(const QVariant &key) const;
    void moveList(int row);

    DataSetModel *m_listModel;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
    bool m_reloading = false;
};

} // namespace kovar::ui
