#pragma once

#include <QObject>

namespace kovar::host {

// Ends the host's event loop once no window of the process is visible any more. Qt's own rule
// (quit when the last window closes) ignores windows that have a parent window, and every
// screen of the module has one: its hidden application window.
class LastWindowWatcher : public QObject
{
    Q_OBJECT

public:
    explicit LastWindowWatcher(QObject *parent = nullptr);

    static bool anyWindowVisible();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_checkPending = false;
};

} // namespace kovar::host
