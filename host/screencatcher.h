#pragma once

#include "windowcloser.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

namespace kovar::host {

// Watches the windows that the module shows, for runs without a person at the screen: the first
// screen is pictured and/or its main grid exported once the screen says it has loaded and painted
// its data, then it is closed. Message boxes meanwhile are echoed to stderr and answered as Esc
// would answer them, and any other window (the error window) is echoed, closed and fails the run,
// so an unattended run never waits for a click. A screen that says nothing within the waiting
// time is closed and fails the run: it never hangs.
class ScreenCatcher : public QObject
{
    Q_OBJECT

public:
    ScreenCatcher(const QString &screenshotFile, const QString &exportFile, int waitSeconds,
                  QObject *parent = nullptr);

    // The module showed a screen.
    bool caught() const { return m_caught; }
    // The screen said it was loaded, and its picture and export were written as asked.
    bool succeeded() const { return m_captured && !m_failed; }
    // Why the run failed, for a screen that closed before it said it was loaded.
    void noteUnfinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void windowShown(QWidget *window);
    void capture(int rows);
    void giveUp();
    void answerMessageBox(QWidget *box);
    void closeOtherWindow(QWidget *window);
    bool exportGrid(int rows);

    QString m_screenshotFile;
    QString m_exportFile;
    QPointer<QWidget> m_screen;
    QString m_screenTitle;
    QTimer m_watchdog;
    WindowCloser m_closer;
    bool m_caught = false;
    bool m_waiting = false; // for the first screen to say it is loaded
    bool m_captured = false;
    bool m_failed = false;
};

} // namespace kovar::host
