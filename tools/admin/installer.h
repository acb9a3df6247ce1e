#pragma once

#include <QString>

namespace kovar::admin {

class AdminConnection;
class ContractFiles;

// Loads the suite database into an empty database in one transaction that stops at the first
// error: the base files, the role password's hash (computed by the server from a bound value),
// the contract version, the database's settings, and with `demo` the demo data and logins.
class Installer
{
public:
    Installer(AdminConnection &connection, const ContractFiles &files);

    void install(const QString &rolePassword, bool demo, const QString &demoLogin);

    // The cost of the role password's hash (bcrypt: each step doubles the work of a guess).
    static constexpr int RolePasswordHashCost = 10;

    // The settings every database of the suite carries, for every session in it: no bound value
    // in the statement log, not even of a failed statement (a login's role call binds the role
    // password), and no JIT (the module's statements are short; compiling them costs several times
    // their own work). CONNECT is the suite's logins' only (members of kovar_user).
    static void applyDatabaseSettings(AdminConnection &connection);

private:
    void loadFiles(const QStringList &paths);

    AdminConnection &m_connection;
    const ContractFiles &m_files;
};

} // namespace kovar::admin
