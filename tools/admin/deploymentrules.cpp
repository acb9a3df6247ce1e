/*
 * Judges the deployment facts against the suite's rules and reports each breach as a Deployment
 * difference. Each has an empty object and a detail, most of them naming the statement that would
 * correct the breach. check runs the database rules first. If kovar_user is missing it stops with
 * a single line, since every other rule concerns that role. Otherwise it checks the role and its
 * direct members, then each login with its settings, appending everything to one list in that
 * order.
 */
#include "deploymentrules.h"

namespace kovar::admin {

namespace {

void rule(QList<ContractDifference> &differences, const QString &detail)
{
    differences.append({ContractDifference::Deployment, QString(), detail});
}

bool mayHoldOnTheDatabase(const DatabaseGrant &grant)
{
    // Only CONNECT and TEMPORARY, held by a login of the suite and without grant option, pass;
    // CREATE held by a login, or CONNECT with grant option, is reported.
    return grant.toSuiteLogin && !grant.grantable
        && (grant.privilege == QLatin1String("CONNECT") || grant.privilege == QLatin1String("TEMPORARY"));
}

} // namespace

const QMap<QString, QString> &DeploymentRules::loginSettings()
{
    // The settings each login must carry, both at 0; in checkLoginSettings they take precedence
    // over the database's own.
    static const QMap<QString, QString> settings = {
        {QStringLiteral("log_parameter_max_length"), QStringLiteral("0")},
        {QStringLiteral("log_parameter_max_length_on_error"), QStringLiteral("0")},
    };
    return settings;
}

void DeploymentRules::checkSuiteRole(const DeploymentFacts &facts, QList<ContractDifference> &differences)
{
    if (facts.suiteRoleCanLogIn)
        rule(differences, QStringLiteral("the role kovar_user can log in; it must not (alter role kovar_user nologin)"));
    for (const QString &attribute : facts.suiteRoleAttributes)
        rule(differences, QStringLiteral("the role kovar_user has %1, which every session that enables it would have "
                                         "(alter role kovar_user no%2)").arg(attribute, attribute.toLower()));
    for (const QString &role : facts.suiteRoleMemberships)
        rule(differences, QStringLiteral("the role kovar_user is a member of %1: every session that enables it gets "
                                         "%1's rights (revoke %1 from kovar_user)").arg(role));
    for (const SuiteRoleMember &member : facts.members) {
        if (member.adminOption)
            rule(differences, QStringLiteral("%1 holds kovar_user with ADMIN OPTION: it can give the role to any role "
                                             "(revoke admin option for kovar_user from %1)").arg(member.name));
        // A member that cannot log in is a group others can be given, which would pass kovar_user
        // on to them.
        if (!member.canLogIn)
            rule(differences, QStringLiteral("the role %1 is a member of kovar_user but no login: whoever is given %1 "
                                             "reaches the suite's rights (revoke kovar_user from %1)").arg(member.name));
    }
    if (!facts.rolePasswordStored)
        rule(differences, QStringLiteral("kovar.role_senha holds no role password: no login can enable kovar_user"));
}

void DeploymentRules::checkLoginSettings(const LoginFacts &login, const DeploymentFacts &facts,
                                         QList<ContractDifference> &differences)
{
    for (auto setting = login.settings.cbegin(); setting != login.settings.cend(); ++setting) {
        const QString &name = setting.key();
        // Only the settings the login actually has are judged; one is allowed if it is a required
        // login setting or this database also sets it. A login's settings include those it takes
        // from this database, so an inherited one equals the database's value and passes. A
        // login-level work_mem = 64MB is reported where the database sets 32MB or sets nothing.
        const bool known = loginSettings().contains(name) || facts.databaseSettings.contains(name);
        if (!known) {
            rule(differences, QStringLiteral("login %1 has %2 = %3 in this database, a setting the contract does not "
                                             "give it").arg(login.name, name, setting.value()));
            continue;
        }
        // A required login setting wins over a database setting of the same name.
        const QString wanted = loginSettings().contains(name) ? loginSettings().value(name)
                                                              : facts.databaseSettings.value(name);
        if (setting.value() != wanted)
            rule(differences, QStringLiteral("login %1 has %2 = %3 in this database; the contract has %4")
                                  .arg(login.name, name, setting.value(), wanted));
    }
}

void DeploymentRules::checkLogin(const LoginFacts &login, const DeploymentFacts &facts,
                                 QList<ContractDifference> &differences)
{
    // inherits is false for a superuser, whose rights are reported through its attributes instead.
    if (login.inherits)
        rule(differences, QStringLiteral("login %1 inherits kovar_user's privileges without the role password "
                                         "(./kovar admin add-login %1 ... adopts it)").arg(login.name));
    if (!login.bindsOutOfLog)
        rule(differences, QStringLiteral("login %1 lacks log_parameter_max_length = 0: its role call would log the "
                                         "role password").arg(login.name));
    for (const QString &attribute : login.attributes)
        rule(differences, QStringLiteral("login %1 has %2, which a login of the suite must not have (alter role %1 no%3)")
                              .arg(login.name, attribute, attribute.toLower()));
    for (const QString &role : login.strongRoles)
        rule(differences, QStringLiteral("login %1 is a member of %2, which carries rights beyond the suite's "
                                         "(revoke %2 from %1)").arg(login.name, role));
    checkLoginSettings(login, facts, differences);
}

void DeploymentRules::checkDatabase(const DeploymentFacts &facts, QList<ContractDifference> &differences)
{
    if (facts.databaseOwnedBySuite)
        rule(differences, QStringLiteral("this database belongs to %1, a role of the suite, which may change anything "
                                         "in it (alter database ... owner to the installing superuser)")
                              .arg(facts.databaseOwner));
    for (const DatabaseGrant &grant : facts.databaseGrants) {
        if (mayHoldOnTheDatabase(grant))
            continue;
        rule(differences, QStringLiteral("%1 holds %2%3 on this database; only the suite's logins hold privileges "
                                         "on it, CONNECT and TEMPORARY without grant option")
                              .arg(grant.grantee, grant.privilege,
                                   grant.grantable ? QStringLiteral(" with grant option") : QString()));
    }
}

QList<ContractDifference> DeploymentRules::check(const DeploymentFacts &facts)
{
    QList<ContractDifference> differences;
    // The database rules come first because they apply whether or not kovar_user exists.
    checkDatabase(facts, differences);
    if (!facts.suiteRoleExists) {
        rule(differences, QStringLiteral("the role kovar_user does not exist"));
        return differences;
    }
    checkSuiteRole(facts, differences);
    for (const LoginFacts &login : facts.logins)
        checkLogin(login, facts, differences);
    return differences;
}

} // namespace kovar::admin
