/*
 * Routes file dialogs, clipboard writes and URL opening through process-wide hooks. Each call uses
 * the installed hook when it is non-empty and otherwise the Qt desktop API. The hooks live in
 * function-local statics created on first use. Each setter swaps in a new hook and hands back the
 * old one, so a test can restore it afterwards.
 */
#include "desktopservices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>

namespace kovar::ui {

namespace {

DesktopServices::FileDialogHook &fileDialogHook()
{
    static DesktopServices::FileDialogHook hook;
    return hook;
}

DesktopServices::ClipboardHook &clipboardHook()
{
    static DesktopServices::ClipboardHook hook;
    return hook;
}

DesktopServices::OpenUrlHook &openUrlHook()
{
    static DesktopServices::OpenUrlHook hook;
    return hook;
}

template <typename Hook>
Hook replace(Hook &slot, Hook hook)
{
    // The old hook is moved out before the new one goes in, so the caller receives it intact;
    // passing an empty hook brings back the desktop behaviour.
    Hook previous = std::move(slot);
    slot = std::move(hook);
    return previous;
}

} // namespace

QString DesktopServices::fileName(const FileDialogRequest &request, QWidget *parent)
{
    // The hook is copied before it is called, so a hook that replaces itself while running keeps
    // running to its end.
    if (const FileDialogHook hook = fileDialogHook())
        return hook(request);
    // Without a hook, mode alone chooses between the save and open dialogs.
    if (request.mode == FileDialogRequest::Save)
        return QFileDialog::getSaveFileName(parent, request.caption, request.directory, request.filter);
    return QFileDialog::getOpenFileName(parent, request.caption, request.directory, request.filter);
}

QString DesktopServices::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                         const QString &filter)
{
    // Both public dialog calls funnel into fileName, so a hook sees a single request whose mode
    // tells open from save.
    return fileName({FileDialogRequest::Open, caption, directory, filter}, parent);
}

QString DesktopServices::getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                         const QString &filter)
{
    return fileName({FileDialogRequest::Save, caption, directory, filter}, parent);
}

void DesktopServices::setClipboardText(const QString &text)
{
    if (const ClipboardHook hook = clipboardHook()) {
        hook(text);
        return;
    }
    // The text is dropped when no clipboard object is returned.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

bool DesktopServices::openUrl(const QUrl &url)
{
    if (const OpenUrlHook hook = openUrlHook())
        return hook(url);
    // Without a hook, the result is whatever the platform reports for opening the URL.
    return QDesktopServices::openUrl(url);
}

DesktopServices::FileDialogHook DesktopServices::setFileDialogHook(FileDialogHook hook)
{
    return replace(fileDialogHook(), std::move(hook));
}

DesktopServices::ClipboardHook DesktopServices::setClipboardHook(ClipboardHook hook)
{
    return replace(clipboardHook(), std::move(hook));
}

DesktopServices::OpenUrlHook DesktopServices::setOpenUrlHook(OpenUrlHook hook)
{
    return replace(openUrlHook(), std::move(hook));
}

} // namespace kovar::ui
