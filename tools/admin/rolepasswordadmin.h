#pragma once

#include <QString>

#include <functional>

namespace kovar::admin {

class AdminConnection;

// Gives the suite's role a new password: the server keeps only its bcrypt hash, computed by the
// server from the password as a bound value (never in a statement's text). Sessions that enabled
// the role with the old password keep it until they end; workstations need the new one in their
// role password file before they connect again.
class RolePasswordAdmin
{
public:
    explicit RolePasswordAdmin(AdminConnection &connection);

    // `password` is asked for once the database is known to be a suite database. Returns the line
    // that reports what was done.
    QString change(const std::function<QString()> &password);

private:
    AdminConnection &m_connection;
};

} // namespace kovar::admin
