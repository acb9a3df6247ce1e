#pragma once

#include <QString>

namespace kovar::admin {

// A login's new password, never from the command line: typed twice without echo on a terminal,
// or else the first line of standard input (for scripts, which pipe it from where they keep it).
class PasswordPrompt
{
public:
    // Throws AdminError when the two typings differ; an empty result means none was given.
    static QString read(const QString &login);
};

} // namespace kovar::admin
