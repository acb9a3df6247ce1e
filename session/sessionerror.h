#pragma once

#include <QString>

#include <stdexcept>

namespace kovar::session {

// A failure raised by the session's own routines (not by the server), with the text the user reads.
class SessionError : public std::runtime_error
{
public:
    explicit SessionError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromStdString(what()); }
};

} // namespace kovar::session
