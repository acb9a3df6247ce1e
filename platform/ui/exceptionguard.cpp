#include "exceptionguard.h"

#include "abort.h"
#include "messageservice.h"

#include <platform/db/dberror.h>

#include <exception>

namespace kovar::ui {

namespace {

UnhandledExceptionHandler &installedHandler()
{
    static UnhandledExceptionHandler handler;
    return handler;
}

// A database error reports every part of the server's message (detail, hint, SQLSTATE, the
// statement): the error window's translation looks for them, and they are what a user copies.
QString messageOf(const std::exception &e)
{
    return kovar::db::DbError::reportText(e);
}

void showFallback(const QString &message)
{
    try {
        MessageService::show(MessageKind::Error, message, MessageButtons::Ok);
    } catch (...) {
        // The message box is the last resort; an exception must not reach the event loop.
    }
}

} // namespace

void setUnhandledExceptionHandler(UnhandledExceptionHandler handler)
{
    installedHandler() = std::move(handler);
}

bool hasUnhandledExceptionHandler()
{
    return static_cast<bool>(installedHandler());
}

void reportUnhandledException(const QString &message)
{
    // Copy: the handler may replace itself while it runs.
    const UnhandledExceptionHandler handler = installedHandler();
    if (!handler) {
        showFallback(message);
        return;
    }
    try {
        handler(message);
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        // The error window could not report (for example, its translation query lost the
        // session): show both texts so neither failure disappears.
        showFallback(message + QStringLiteral("\n\n") + messageOf(e));
    } catch (...) {
        showFallback(message);
    }
}

bool guard(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const Abort &) {
        return false;
    } catch (const std::exception &e) {
        reportUnhandledException(messageOf(e));
    } catch (...) {
        reportUnhandledException(QStringLiteral("Unknown exception"));
    }
    return false;
}

} // namespace kovar::ui
