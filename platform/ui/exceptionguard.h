#pragma once

#include <QObject>
#include <QString>

#include <concepts>
#include <functional>
#include <utility>

namespace kovar::ui {

// Receives the raw message of an exception that escaped a slot or event handler.
using UnhandledExceptionHandler = std::function<void(const QString &message)>;

// The error window installs itself here once the session is synchronised. Until then (or after
// it is removed with an empty handler) unhandled exceptions show a standard critical message box.
void setUnhandledExceptionHandler(UnhandledExceptionHandler handler);
bool hasUnhandledExceptionHandler();

// Hands one message to the installed handler, or to the fallback message box. A handler that
// itself fails falls back to the message box as well, so nothing ever escapes.
void reportUnhandledException(const QString &message);

// Runs `action`. Abort is swallowed silently; any other exception goes to the unhandled-exception
// handler. No exception leaves this function. Returns true when `action` completed normally.
bool guard(const std::function<void()> &action);

// Wraps a callable so that every call runs through guard(); use it for slots, signal lambdas and
// handlers that Qt calls from its event loop, where an exception must never escape.
template <typename Func>
auto guarded(Func func)
{
    // The constraint keeps the wrapper's arity visible to QObject::connect, which drops trailing
    // signal arguments until the callable accepts them.
    return [func = std::move(func)](auto &&...args) mutable
        requires std::invocable<Func &, decltype(args)...>
    {
        guard([&] { func(std::forward<decltype(args)>(args)...); });
    };
}

// QObject::connect whose slot always runs through guard().
template <typename Sender, typename Signal, typename Func>
QMetaObject::Connection guardedConnect(const Sender *sender, Signal signal, const QObject *context,
                                       Func func, Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(sender, signal, context, guarded(std::move(func)), type);
}

} // namespace kovar::ui
