#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace kovar::ui {

struct FileDialogRequest
{
    enum Mode { Open, Save };
    Mode mode = Open;
    QString caption;
    QString directory;
    QString filter;
};

// The module's way to the desktop: file dialogs, the clipboard and opening a document. Each goes
// through a replaceable hook, so tests can answer dialogs and see what would have been opened or
// copied without a desktop session.
class DesktopServices
{
public:
    using FileDialogHook = std::function<QString(const FileDialogRequest &)>;
    using ClipboardHook = std::function<void(const QString &)>;
    using OpenUrlHook = std::function<bool(const QUrl &)>;

    // An empty result means the user cancelled.
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory = QString(),
                                   const QString &filter = QString());
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory = QString(),
                                   const QString &filter = QString());
    static void setClipboardText(const QString &text);
    static bool openUrl(const QUrl &url);

    // Each setter returns the hook that was installed before; an empty hook restores the desktop.
    static FileDialogHook setFileDialogHook(FileDialogHook hook);
    static ClipboardHook setClipboardHook(ClipboardHook hook);
    static OpenUrlHook setOpenUrlHook(OpenUrlHook hook);

private:
    static QString fileName(const FileDialogRequest &request, QWidget *parent);
};

} // namespace kovar::ui
