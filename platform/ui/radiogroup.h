#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace kovar::ui {

// A titled group of radio buttons laid out in columns, with one item index (-1: none chosen) and
// optional values that stand for the items.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged)

public:
    explicit RadioGroup(QWidget *parent = nullptr);
    RadioGroup(const QString &title, QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    QStringList items() const { return m_items; }
    // What each item stands for; without values, an item stands for its caption.
    void setValues(const QStringList &values) { m_values = values; }
    QStringList values() const { return m_values; }
    QString valueOf(int index) const;
    int indexOfValue(const QString &value) const;

    void setColumns(int columns);
    int columns() const { return m_columns; }
    // Whether Tab stops on the group (the chosen button takes the focus).
    void setTabStop(bool tabStop);

    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton *button(int index) const;

signals:
    void itemIndexChanged(int index);
    // The user chose an item (not emitted for setItemIndex).
    void itemClicked(int index);

private:
    void relayout();

    QStringList m_items;
    QStringList m_values;
    QList<QRadioButton *> m_buttons;
    QButtonGroup *m_group;
    QGridLayout *m_layout;
    int m_columns = 1;
    bool m_tabStop = true;
};

} // namespace kovar::ui
