#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kovar::admin {

class AdminConnection;

// A login of the suite: a role that can log in and is a member of kovar_user, directly or
// through other roles. Roles belong to the whole server, so what is read of it holds in every
// database but its settings, which are those its sessions get in this database.
struct LoginFacts
{
    QString name;
    bool inherits = false;      // has kovar_user's privileges without enabling it (pg_has_role USAGE)
    bool bindsOutOfLog = false; // log_parameter_max_length = 0 set for the login itself
    QStringList attributes;     // of SUPERUSER, CREATEROLE, CREATEDB, REPLICATION, BYPASSRLS
    QStringList strongRoles;    // roles it belongs to, besides kovar_user, that carry rights beyond the suite's
    QMap<QString, QString> settings; // the settings its sessions in this database start with
};

// A role granted kovar_user directly.
struct SuiteRoleMember
{
    QString name;
    bool canLogIn = false;
    bool adminOption = false;
};

// A privilege on this database held by a role other than its owner and everyone.
struct DatabaseGrant
{
    QString grantee;
    QString privilege;
    bool grantable = false;
    bool toSuiteLogin = false;
};

// The facts of a deployment that a database-to-database comparison cannot see: roles belong to
// the whole server, and which roles may connect to the database and how its logins are set is
// each site's. Read with one statement per kind.
struct DeploymentFacts
{
    bool suiteRoleExists = false;
    bool suiteRoleCanLogIn = false;
    bool rolePasswordStored = false;
    QStringList suiteRoleAttributes;  // as LoginFacts::attributes
    QStringList suiteRoleMemberships; // roles kovar_user itself is a member of
    QList<SuiteRoleMember> members;
    QList<LoginFacts> logins;
    QMap<QString, QString> databaseSettings; // set for every session of this database
    QList<DatabaseGrant> databaseGrants;
    QString databaseOwner;
    bool databaseOwnedBySuite = false; // by kovar_user or one of its logins

    static DeploymentFacts read(AdminConnection &connection);
};

} // namespace kovar::admin
