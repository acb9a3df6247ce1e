#pragma once

#include <QString>

namespace kovar::admin {

class AdminConnection;

// Where a database records its contract version: one row per step that brought it there (the
// install of a version, then each change file applied), readable by every login so that the
// module can compare it with the version it was built for.
class ContractVersionTable
{
public:
    static const QString Name;

    // Creates the table when it is missing.
    static void create(AdminConnection &connection);
    static void record(AdminConnection &connection, int version, const QString &step);
    // The highest version recorded; null when none.
    static QString recorded(AdminConnection &connection);
};

} // namespace kovar::admin
