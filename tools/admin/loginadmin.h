#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kovar::admin {

class AdminConnection;

// A login as the module needs it: the employee it works as, the companies it may work with and
// the operations its screens deny.
struct LoginRequest
{
    QString name;
    std::optional<int> employee;
    QList<int> companies;
    bool noInsert = false;
    bool noUpdate = false;
    bool noDelete = false;
    bool newPassword = false; // give an existing login a new password too
};

// Adds and removes the site's logins, each in one transaction: a member of kovar_user that does
// not inherit it (its sessions enable the role with the role password), which writes no bound
// value into the server's statement log, may connect to this database (and no other suite
// database of the server), with its companies, permission flags and employee.
class LoginAdmin
{
public:
    explicit LoginAdmin(AdminConnection &connection);

    // Refuses a name that is not a plain lower-case identifier, or one the suite reserves.
    static QString nameRefusal(const QString &name);

    // `password` is asked for only when the login is new or a new password was requested.
    // Returns the line that reports what was done.
    QString add(const LoginRequest &request, const std::function<QString()> &password);
    QString remove(const QString &name, bool keepRole);

private:
    bool roleExists(const QString &name);
    // Refuses a role that is not a login of the suite, a superuser and the user running this.
    QString removalRefusal(const QString &name);
    void keepRoleStatementsOutOfTheLog();
    void grantSuiteRole(const QString &name);
    void checkEmployee(const LoginRequest &request);
    void checkCompanies(const QList<int> &companies);
    void writeRole(const LoginRequest &request, bool exists, const QString &password);
    void writePermissions(const LoginRequest &request);

    AdminConnection &m_connection;
};

} // namespace kovar::admin
