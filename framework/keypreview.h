#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace kovar::framework {

// Lets a form see every key pressed in it before the focused control does, as the templates'
// Enter rule needs. The handler gets the focused control and the key event and returns true to
// swallow the key. Shortcuts of the form's menus are matched before and never reach it.
class KeyPreview : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<bool(QWidget *focused, QKeyEvent *event)>;

    KeyPreview(QWidget *form, Handler handler);
    ~KeyPreview() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_form;
    Handler m_handler;
    bool m_enabled = true;
};

} // namespace kovar::framework
