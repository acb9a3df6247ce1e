#pragma once

#include <QString>

#include <optional>

typedef struct pg_conn PGconn;

namespace kovar::module {

// The module works only on a database of the contract version it was built for (the database
// records its version when it is installed or upgraded). The verdict is the message that refuses
// the session, or an empty string.
class ContractVersionCheck
{
public:
    static int builtFor();
    static QString refusal(std::optional<int> recorded, int builtFor);

    // The version the session's database records; none when it records none. Throws
    // session::SessionError when the server cannot be asked.
    static std::optional<int> recorded(PGconn *handle);
};

} // namespace kovar::module
