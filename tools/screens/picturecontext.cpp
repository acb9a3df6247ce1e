/*
 * Runs one picture at a time for the runner: begin() resets the per-picture state and deletes any
 * earlier file, a scenario calls picture() or pictureModal(), and end() reports success only when
 * a PNG was saved and no problem was recorded. Both paths meet in capture(). It applies the
 * arrangement, runs the event loop until the screen is visible and ready, lets queued work settle,
 * grabs and saves the widget, and then dismisses it. For a modal screen, the application-wide
 * event filter catches the first real window shown while m_awaitingModal is set. It then queues
 * capture() inside that window's own modal loop.
 */
#include "picturecontext.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace kovar::screens {

namespace {

// Top-level windows that are screens of their own: not menus, tool tips or combo pop-ups.
bool isScreen(const QWidget *widget)
{
    // Popups, tool tips and combo lists have other window types, so only plain windows and dialogs
    // pass; message boxes are also Dialog windows and are excluded in eventFilter.
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

} // namespace

PictureContext::PictureContext(const QDir &directory, QWidget *applicationWindow)
    : m_directory(directory)
    , m_applicationWindow(applicationWindow)
{
    // Installed on the whole application so that Show events of every widget reach eventFilter,
    // which is how pictureModal finds a window opened inside exec().
    qApp->installEventFilter(this);
}

PictureContext::~PictureContext()
{
    qApp->removeEventFilter(this);
}

void PictureContext::begin(const QString &name)
{
    m_name = name;
    m_problems.clear();
    m_saved = false;
    m_awaitingModal = false;
    // A PNG left over from an earlier run can never pass as this picture's output.
    QFile::remove(fileName());
}

bool PictureContext::end(QStringList &problems)
{
    // A scenario that neither failed nor saved still fails here, so end() never reports success
    // without a written file.
    if (!m_saved && m_problems.isEmpty())
        m_problems.append(QStringLiteral("the scenario took no picture"));
    problems = m_problems;
    return m_saved && m_problems.isEmpty();
}

QString PictureContext::fileName() const
{
    return m_directory.filePath(m_name + QStringLiteral(".png"));
}

void PictureContext::fail(const QString &problem)
{
    m_problems.append(problem);
}

bool PictureContext::waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before any waiting, so a condition that already holds returns at
    // once; each 20 ms nested loop lets timers, paints and deferred loads run between checks.
    while (!condition()) {
        if (clock.elapsed() >= milliseconds)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void PictureContext::settle()
{
    // Lets what the showing queued run (deferred loads, layout, the first paint) before grabbing.
    QElapsedTimer clock;
    clock.start();
    // The condition only watches the clock, so this always waits about 150 ms and the 1000 ms
    // limit is not reached.
    waitUntil([&clock] { return clock.elapsed() >= 150; }, 1000);
}

void PictureContext::picture(QWidget *screen, const Ready &ready, const Arrange &arrange)
{
    if (!screen) {
        fail(QStringLiteral("no screen to picture"));
        return;
    }
    screen->show();
    capture(screen, ready, arrange);
}

void PictureContext::pictureModal(const std::function<void()> &open, const Ready &ready, const Arrange &arrange)
{
    m_awaitingModal = true;
    m_modalReady = ready;
    m_modalArrange = arrange;
    // A modal window still open long after its picture is closed by force.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("a modal window was still open after %1 s").arg(ModalTimeoutMs / 1000));
        dismissModalWindows();
    });
    // The timeout can only fire from inside the modal loop that open() is running, after
    // ReadyTimeoutMs + ModalTimeoutMs, which is 35 s with the constants shown.
    watchdog.start(ReadyTimeoutMs + ModalTimeoutMs);
    open();
    watchdog.stop();
    // The flag is still set only when the event filter never saw a qualifying window shown, so
    // open() returned with nothing to picture.
    if (m_awaitingModal) {
        m_awaitingModal = false;
        fail(QStringLiteral("no window was shown"));
    }
}

bool PictureContext::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_awaitingModal || event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Message boxes are never taken as the modal screen, so the filter keeps waiting for the real
    // window.
    if (!isScreen(widget) || qobject_cast<QMessageBox *>(widget))
        return false;
    // Cleared at once so that only the first qualifying window is pictured, and not any window it
    // opens.
    m_awaitingModal = false;
    QPointer<QWidget> screen(widget);
    const Ready ready = m_modalReady;
    const Arrange arrange = m_modalArrange;
    // Inside the window's own modal loop, once it is on screen.
    QTimer::singleShot(0, widget, [this, screen, ready, arrange] {
        if (screen)
            capture(screen, ready, arrange);
    });
    return false;
}

void PictureContext::capture(QWidget *screen, const Ready &ready, const Arrange &arrange)
{
    QPointer<QWidget> guard(screen);
    if (arrange)
        arrange(screen);
    // Waiting also ends when the screen is destroyed, so a vanished screen is reported as such
    // rather than as a time-out.
    const bool loaded = waitUntil([&] { return !guard || (guard->isVisible() && (!ready || ready(guard))); },
                                  ReadyTimeoutMs);
    if (!guard) {
        fail(QStringLiteral("the screen went away before its picture"));
        return;
    }
    // A time-out is recorded, but the picture is still taken, so the PNG shows the state that was
    // reached while end() still reports failure.
    if (!loaded)
        fail(QStringLiteral("the screen was not ready after %1 s").arg(ReadyTimeoutMs / 1000));
    settle();
    if (guard) {
        if (guard->grab().save(fileName(), "PNG"))
            m_saved = true;
        else
            fail(QStringLiteral("cannot write %1").arg(fileName()));
        dismiss(guard);
    }
}

void PictureContext::dismiss(QWidget *screen)
{
    // reject() ends a dialog's exec() loop, which lets pictureModal's open() return; close()
    // covers other windows and any dialog still visible.
    if (auto *dialog = qobject_cast<QDialog *>(screen))
        dialog->reject();
    if (screen->isVisible())
        screen->close();
}

void PictureContext::dismissModalWindows()
{
    // Nested modal windows close from the innermost out.
    for (int i = 0; i < 20; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        dismiss(modal);
    }
}

} // namespace kovar::screens
