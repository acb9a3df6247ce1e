#pragma once

#include "dataawarecontrol.h"
#include "dateedit.h"

namespace kovar::ui {

// A date edit bound to a date or date-time field. The date is written when the edit is left or
// a date is picked; an emptied edit makes the field null; a date-time field gets midnight.
class DbDateEdit : public DataAwareControl<DateEdit>
{
    Q_OBJECT

public:
    explicit DbDateEdit(QWidget *parent = nullptr);

    bool isPending() const { return m_pending; }
    void commitEdit() override;

public slots:
    void reload();

private:
    void onTextEdited();

    bool m_pending = false;
    bool m_reloading = false;
};

} // namespace kovar::ui
