/*
 * Keeps radio buttons in a QButtonGroup whose ids equal the item indexes, so checkedId() is the
 * item index. setItems rebuilds the buttons and relayout places them column by column. Values turn
 * indexes into strings, with captions as fallback.
 */
#include "radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace kovar::ui {

RadioGroup::RadioGroup(QWidget *parent)
    : RadioGroup(QString(), parent)
{
}

RadioGroup::RadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
    , m_group(new QButtonGroup(this))
    , m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(8, 4, 8, 4);
    m_layout->setVerticalSpacing(2);
    // A user click emits both signals, while setItemIndex emits only itemIndexChanged.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        emit itemIndexChanged(id);
        emit itemClicked(id);
    });
}

void RadioGroup::setItems(const QStringList &items)
{
    // Rebuilding discards the old buttons and their choice without emitting itemIndexChanged.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        button->setObjectName(QStringLiteral("item%1").arg(i));
        button->setFocusPolicy(m_tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        m_group->addButton(button, i);
        m_buttons << button;
    }
    relayout();
}

QString RadioGroup::valueOf(int index) const
{
    if (index < 0)
        return QString();
    // A value list shorter than the items leaves the later items standing for their captions:
    // items A, B, C with values x give x, B, C.
    if (index < m_values.size())
        return m_values.at(index);
    return index < m_items.size() ? m_items.at(index) : QString();
}

int RadioGroup::indexOfValue(const QString &value) const
{
    // The match is on values, so once values are set a caption alone does not match; the first
    // equal value wins.
    for (int i = 0; i < m_items.size(); ++i) {
        if (valueOf(i) == value)
            return i;
    }
    return -1;
}

void RadioGroup::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    relayout();
}

void RadioGroup::setTabStop(bool tabStop)
{
    m_tabStop = tabStop;
    for (QRadioButton *button : std::as_const(m_buttons))
        button->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void RadioGroup::relayout()
{
    // Items fill the first column top to bottom, then the next, as the suite's groups do.
    const int rows = (int(m_buttons.size()) + m_columns - 1) / m_columns;
    // Example: 5 buttons in 2 columns give 3 rows, with items 0 to 2 in column 0 and items 3 and 4
    // in column 1. rows is 0 only when there are no buttons.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_layout->addWidget(m_buttons.at(i), rows ? i % rows : 0, rows ? i / rows : 0);
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index == itemIndex())
        return;
    // Any index outside the items, -1 included, clears the choice.
    if (index < 0 || index >= m_buttons.size()) {
        // An exclusive group cannot uncheck its last button.
        m_group->setExclusive(false);
        for (QRadioButton *button : std::as_const(m_buttons))
            button->setChecked(false);
        m_group->setExclusive(true);
    } else {
        m_buttons.at(index)->setChecked(true);
    }
    emit itemIndexChanged(itemIndex());
}

QRadioButton *RadioGroup::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

} // namespace kovar::ui
