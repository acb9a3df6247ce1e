#pragma once

namespace kovar::framework {

// The session's denied operations, as the server's session package reports them (1 = denied,
// null = allowed).
struct PermissionFlags
{
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // Asks the server on the shared connection; the temporary query is released on every way out
    // and a failure reaches the caller.
    static PermissionFlags read();
};

} // namespace kovar::framework
