#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace kovar::host {

// Watches the windows that the module shows, for runs without a person at the screen: the first
// screen is pictured and/or its main grid exported once it is shown and its data loaded, then it
// is closed. Message boxes meanwhile are echoed to stderr and answered as Esc would answer them,
// so an unattended run never waits for a click.
class ScreenCatcher : public QObject
{
    Q_OBJECT

public:
    ScreenCatcher(const QString &screenshotFile, const QString &exportFile, QObject *parent = nullptr);

    bool caught() const { return m_caught; }
    // False when a picture or an export could not be written.
    bool succeeded() const { return m_succeeded; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void capture(QWidget *screen);
    void answerMessageBox(QWidget *box);
    bool exportGrid(QWidget *screen);

    QString m_screenshotFile;
    QString m_exportFile;
    bool m_caught = false;
    bool m_succeeded = true;
};

} // namespace kovar::host
