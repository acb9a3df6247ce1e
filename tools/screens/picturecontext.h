#pragma once

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include <QWidget>

namespace kovar::screens {

// What a picture scenario works with: it opens its screen and hands it (or the code that shows
// it modally) to picture() or pictureModal(). The context waits until the screen's data is loaded
// and painted, saves DIR/<name>.png, and closes the screen. A modal screen that does not go away
// is closed by a watchdog, and the picture counts as failed, so no screen can hang the run.
class PictureContext : public QObject
{
    Q_OBJECT

public:
    // Whether the screen is ready for its picture (data loaded, rows shown...).
    using Ready = std::function<bool(QWidget *screen)>;
    // What a user would have done on the shown screen before the picture (fill a row, pick a tab).
    using Arrange = std::function<void(QWidget *screen)>;

    PictureContext(const QDir &directory, QWidget *applicationWindow);
    ~PictureContext() override;

    // The module's application window: the parent of its top-level screens.
    QWidget *applicationWindow() const { return m_applicationWindow; }

    // A modeless screen: shows it, waits until `ready` (the screen is then loaded and painted),
    // saves the picture and closes the screen. The caller keeps the screen.
    void picture(QWidget *screen, const Ready &ready = {}, const Arrange &arrange = {});
    // A modal screen: runs `open`, which shows it with exec(); the first window shown meanwhile is
    // arranged, pictured once `ready` and then dismissed (rejected, or closed), which ends `open`.
    void pictureModal(const std::function<void()> &open, const Ready &ready = {}, const Arrange &arrange = {});

    // Runs the event loop until `condition` holds or `milliseconds` pass; false on time-out.
    static bool waitUntil(const std::function<bool()> &condition, int milliseconds);

    // Marks the current picture as failed.
    void fail(const QString &problem);

    // The runner's side: one picture at a time.
    void begin(const QString &name);
    // Whether the picture was written and nothing failed; `problems` says what went wrong.
    bool end(QStringList &problems);
    QString fileName() const;

    // How long a screen may take to load before its picture is given up, and how long a modal
    // screen may stay open after that.
    static constexpr int ReadyTimeoutMs = 15000;
    static constexpr int ModalTimeoutMs = 20000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void capture(QWidget *screen, const Ready &ready, const Arrange &arrange);
    void dismiss(QWidget *screen);
    void dismissModalWindows();
    static void settle();

    QDir m_directory;
    QPointer<QWidget> m_applicationWindow;
    QString m_name;
    QStringList m_problems;
    bool m_saved = false;
    // While pictureModal waits for its window to show.
    bool m_awaitingModal = false;
    Ready m_modalReady;
    Arrange m_modalArrange;
};

} // namespace kovar::screens
