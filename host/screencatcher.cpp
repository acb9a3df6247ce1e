#include "screencatcher.h"

#include <platform/ui/csvexporter.h>

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPixmap>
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

bool isScreen(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

} // namespace

ScreenCatcher::ScreenCatcher(const QString &screenshotFile, const QString &exportFile, QObject *parent)
    : QObject(parent)
    , m_screenshotFile(screenshotFile)
    , m_exportFile(exportFile)
{
}

bool ScreenCatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!isScreen(widget))
        return false;
    if (qobject_cast<QMessageBox *>(widget)) {
        answerMessageBox(widget);
        return false;
    }
    if (m_caught)
        return false;
    m_caught = true;
    // The screen loads its data while it is being shown; let that and the first paint finish.
    QPointer<QWidget> screen(widget);
    QTimer::singleShot(50, widget, [this, screen] {
        if (screen)
            capture(screen);
    });
    return false;
}

void ScreenCatcher::answerMessageBox(QWidget *widget)
{
    auto *box = static_cast<QMessageBox *>(widget);
    note(QStringLiteral("message \"%1\": %2").arg(box->windowTitle(), box->text()));
    QPointer<QMessageBox> guard(box);
    QTimer::singleShot(0, box, [guard] {
        if (!guard)
            return;
        if (QAbstractButton *escape = guard->escapeButton())
            escape->click();
        else
            guard->reject();
    });
}

void ScreenCatcher::capture(QWidget *screen)
{
    if (!m_screenshotFile.isEmpty()) {
        if (screen->grab().save(m_screenshotFile, "PNG"))
            note(QStringLiteral("saved a picture of \"%1\" to %2").arg(screen->windowTitle(), m_screenshotFile));
        else {
            note(QStringLiteral("cannot write %1").arg(m_screenshotFile));
            m_succeeded = false;
        }
    }
    if (!m_exportFile.isEmpty() && !exportGrid(screen))
        m_succeeded = false;
    if (auto *dialog = qobject_cast<QDialog *>(screen))
        dialog->reject();
    else
        screen->close();
}

bool ScreenCatcher::exportGrid(QWidget *screen)
{
    auto *grid = screen->findChild<QTableView *>();
    if (!grid) {
        note(QStringLiteral("the screen \"%1\" has no grid to export").arg(screen->windowTitle()));
        return false;
    }
    try {
        kovar::ui::CsvExporter::write(grid, m_exportFile);
    } catch (const std::exception &e) {
        note(QStringLiteral("cannot write %1: %2").arg(m_exportFile, QString::fromUtf8(e.what())));
        return false;
    }
    note(QStringLiteral("wrote the grid of \"%1\" to %2").arg(screen->windowTitle(), m_exportFile));
    return true;
}

} // namespace kovar::host
