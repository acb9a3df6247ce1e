#pragma once

#include "dataawarecontrol.h"
#include "radiogroup.h"

namespace kovar::ui {

// A radio group bound to a field: the item whose value equals the field's is chosen (none when
// no value matches); choosing an item writes its value at once, before itemClicked is emitted.
class DbRadioGroup : public DataAwareControl<RadioGroup>
{
    Q_OBJECT

public:
    explicit DbRadioGroup(QWidget *parent = nullptr);
    DbRadioGroup(const QString &title, QWidget *parent = nullptr);

public slots:
    void reload();

private:
    void write(int index);

    bool m_reloading = false;
};

} // namespace kovar::ui
