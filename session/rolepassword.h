#pragma once

#include <QString>

namespace kovar::session {

// The database role password is a deployment setting, never part of the module: the environment
// variable KOVAR_ROLE_PASSWORD, or else the file $XDG_CONFIG_HOME/kovar/role_password
// (~/.config/kovar/role_password), which must be readable by its owner only.
class RolePassword
{
public:
    // The password, without the file's trailing line break. Throws std::runtime_error when no
    // setting is there or when the file can be read by group or others; the message names the
    // setting, never the value.
    static QString read();

    // Where the file is looked for (whether or not it exists).
    static QString filePath();
};

} // namespace kovar::session
