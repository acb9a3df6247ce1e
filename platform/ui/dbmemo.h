#pragma once

#include "dataawarecontrol.h"

#include <QPlainTextEdit>

namespace kovar::ui {

// A multi-line edit bound to a text field, holding at most maxLength characters (0: no limit
// beyond the field's own size). Typing puts the dataset into edit state; the text is written
// into the field when the memo is left or committed.
class DbMemo : public DataAwareControl<QPlainTextEdit>
{
    Q_OBJECT

public:
    explicit DbMemo(QWidget *parent = nullptr);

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

    int m_maxLength = 0;
    bool m_pending = false;
    bool m_reloading = false;
};

} // namespace kovar::ui
