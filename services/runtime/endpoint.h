#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace kovar::soap {

// Where and how a binding is invoked; supplied by the caller for each client, never stored in a
// binding. The password goes only into the request's Authorization header: it never appears in
// an error message, and the runtime writes no log.
struct Endpoint
{
    QUrl address;
    QString userName;
    QString password;
    // The longest a silent server is waited for; a whole call (sending, receiving and reading the
    // answer) ends within twice it.
    std::chrono::milliseconds timeout{30000};
    // A response body larger than this is refused before it is parsed.
    qint64 maxResponseBytes = 8 * 1024 * 1024;
};

} // namespace kovar::soap
