#pragma once

#include "dataawarecontrol.h"
#include "lineedit.h"

namespace kovar::ui {

// A single-line edit bound to a field by name. Typing puts the dataset into edit state; the text
// is written into the field when the edit is left (or when a template commits it before saving).
// Options: digits only, upper case. The field's size limits the length.
class DbEdit : public DataAwareControl<LineEdit>
{
    Q_OBJECT

public:
    explicit DbEdit(QWidget *parent = nullptr);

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

    bool m_digitsOnly = false;
    bool m_upperCase = false;
    bool m_pending = false;
    bool m_reloading = false;
};

} // namespace kovar::ui
