#pragma once

#include <QString>

namespace kovar::admin {

// A refusal or failure of the admin command: one line for the administrator and the exit status.
// Everything the command had begun is rolled back before it reaches the user.
class AdminError
{
public:
    static constexpr int Refused = 2;

    explicit AdminError(QString message, int exitCode = Refused)
        : m_message(std::move(message)), m_exitCode(exitCode) {}

    QString message() const { return m_message; }
    int exitCode() const { return m_exitCode; }

private:
    QString m_message;
    int m_exitCode;
};

} // namespace kovar::admin
