#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kovar::admin {

class AdminConnection;

// What the admin command's checks need to know of a server and its database.
struct ServerFacts
{
    QString user;
    bool superuser = false;
    QString encoding;                 // of the database
    int serverVersion = 0;            // server_version_num
    QStringList availableExtensions;  // those the server can create
    bool suitePresent = false;        // the suite's schema is there
    bool versionRecorded = false;     // the contract version table is there
    std::optional<int> version;       // the version it records

    static ServerFacts read(AdminConnection &connection);
};

} // namespace kovar::admin
