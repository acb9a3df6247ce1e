/*
 * Filters application events to find the module's first top-level screen, wait for its readiness
 * announcement, then take its picture or export it and close it. Show events send each new window
 * through windowShown. It answers message boxes, adopts the first other window as the screen and
 * closes later ones through the shared WindowCloser. The announcement calls capture, or the
 * watchdog started on adoption calls giveUp; whichever comes first clears m_waiting, so the other
 * does nothing. m_failed gathers every problem, and succeeded() reads it after the event loop
 * ends.
 */
#include "screencatcher.h"

#include <platform/ui/csvexporter.h>
#include <platform/ui/screenreadiness.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <exception>

namespace kovar::host {

namespace {

void note(const QString &text)
{
    std::fprintf(stderr, "kovar-host: %s\n", text.toLocal8Bit().constData());
}

// Only top-level plain windows and dialogs count, so tool tips, popup menus and other window types
// never become the screen.
bool isScreen(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

// What a window says, for the log of an unattended run: its labels and text boxes.
QString shownTexts(const QWidget *window)
{
    QStringList texts;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    // Text boxes are included even when empty, unlike labels.
    for (const QPlainTextEdit *edit : window->findChildren<QPlainTextEdit *>())
        texts << edit->toPlainText();
    return texts.join(QLatin1Char(' '));
}

} // namespace

ScreenCatcher::ScreenCatcher(const QString &screenshotFile, const QString &exportFile, int waitSeconds,
                             QObject *parent)
    : QObject(parent)
    , m_screenshotFile(screenshotFile)
    , m_exportFile(exportFile)
{
    m_watchdog.setSingleShot(true);
    // The timer starts only when the first screen is adopted, so the waiting time counts from that
    // screen's Show.
    m_watchdog.setInterval(waitSeconds * 1000);
    connect(&m_watchdog, &QTimer::timeout, this, &ScreenCatcher::giveUp);
}

bool ScreenCatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (isScreen(widget))
            windowShown(widget);
        // Every event is passed on unchanged; the filter only watches.
        return false;
    }
    // Announcements count only from the adopted screen, and only until capture or giveUp has run.
    if (m_waiting && watched == m_screen && kovar::ui::ScreenReadiness::isAnnouncement(watched, event))
        capture(kovar::ui::ScreenReadiness::announcedRows(watched));
    return false;
}

void ScreenCatcher::windowShown(QWidget *window)
{
    // Message boxes are answered even before any screen is adopted, and they never become the
    // screen.
    if (qobject_cast<QMessageBox *>(window)) {
        answerMessageBox(window);
        return;
    }
    // A second Show of the adopted screen is ignored.
    if (window == m_screen)
        return;
    if (!m_caught) {
        m_caught = true;
        m_waiting = true;
        m_screen = window;
        m_screenTitle = window->windowTitle();
        m_watchdog.start();
        return;
    }
    closeOtherWindow(window);
}

void ScreenCatcher::answerMessageBox(QWidget *widget)
{
    auto *box = static_cast<QMessageBox *>(widget);
    note(QStringLiteral("message \"%1\": %2").arg(box->windowTitle(), box->text()));
    QPointer<QMessageBox> guard(box);
    // The box is answered on the next pass of the event loop, after it has finished showing. Using
    // the box as context drops the call if the box is destroyed first.
    QTimer::singleShot(0, box, [guard] {
        if (!guard)
            return;
        if (QAbstractButton *escape = guard->escapeButton())
            escape->click();
        else
            guard->reject();
    });
}

// A window nobody can answer in an unattended run, such as the error window: what it says goes
// to the log, and the run fails.
void ScreenCatcher::closeOtherWindow(QWidget *window)
{
    note(QStringLiteral("window \"%1\": %2").arg(window->windowTitle(), shownTexts(window).simplified()));
    m_failed = true;
    m_closer.close(window);
}

void ScreenCatcher::capture(int rows)
{
    m_waiting = false;
    m_captured = true;
    m_watchdog.stop();
    if (!m_screenshotFile.isEmpty()) {
        if (m_screen->grab().save(m_screenshotFile, "PNG")) {
            note(QStringLiteral("saved a picture of \"%1\" to %2").arg(m_screenTitle, m_screenshotFile));
        } else {
            note(QStringLiteral("cannot write %1").arg(m_screenshotFile));
            m_failed = true;
        }
    }
    // Both outputs are attempted even when the picture fails, and the screen is closed in every
    // case.
    if (!m_exportFile.isEmpty() && !exportGrid(rows))
        m_failed = true;
    m_closer.close(m_screen);
}

void ScreenCatcher::giveUp()
{
    // After capture has run, a late timeout finds m_waiting cleared and does nothing.
    if (!m_waiting)
        return;
    m_waiting = false;
    note(QStringLiteral("the screen \"%1\" did not say within %2 s that its data was loaded")
             .arg(m_screenTitle).arg(m_watchdog.interval() / 1000));
    m_failed = true;
    m_closer.close(m_screen);
}

void ScreenCatcher::noteUnfinished()
{
    if (m_waiting)
        note(QStringLiteral("the screen \"%1\" closed before it said that its data was loaded").arg(m_screenTitle));
}

bool ScreenCatcher::exportGrid(int rows)
{
    // The first table view found among the screen's descendants is the one exported.
    auto *grid = m_screen->findChild<QTableView *>();
    if (!grid) {
        note(QStringLiteral("the screen \"%1\" has no grid to export").arg(m_screenTitle));
        return false;
    }
    try {
        kovar::ui::CsvExporter::write(grid, m_exportFile);
    } catch (const std::exception &e) {
        note(QStringLiteral("cannot write %1: %2").arg(m_exportFile, QString::fromUtf8(e.what())));
        return false;
    }
    // The check uses the model's row count, not what the file received. Twelve announced rows with
    // an empty model fail; zero announced and zero in the model pass.
    const int exported = grid->model() ? grid->model()->rowCount() : 0;
    if (exported == 0 && rows > 0) {
        note(QStringLiteral("the grid of \"%1\" wrote no rows to %2, while the screen has %3")
                 .arg(m_screenTitle, m_exportFile).arg(rows));
        return false;
    }
    note(QStringLiteral("wrote the grid of \"%1\" (%2 rows) to %3").arg(m_screenTitle).arg(exported).arg(m_exportFile));
    return true;
}

} // namespace kovar::host
