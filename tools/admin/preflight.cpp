/*
 * Decides, before a command changes anything, whether the server and database suit that command.
 * Each check returns an empty string to go on, or the first reason to refuse. Every for-function
 * starts with the superuser check and stops at the first failure, so the order of the checks
 * decides which single message the user sees.
 */
#include "preflight.h"

#include "contractfiles.h"

namespace kovar::admin {

QString Preflight::superuser(const ServerFacts &facts, const QString &why)
{
    if (facts.superuser)
        return QString();
    return QStringLiteral("%1 is not a superuser of the server; %2 needs one").arg(facts.user, why);
}

QString Preflight::missingExtension(const ServerFacts &facts, const QStringList &neededExtensions)
{
    // Only the first missing extension is reported, in the order of neededExtensions.
    for (const QString &name : neededExtensions) {
        if (!facts.availableExtensions.contains(name))
            return QStringLiteral("the server does not offer the extension %1: install the server's contrib package "
                                  "(on Debian postgresql-contrib) on the database server")
                .arg(name);
    }
    return QString();
}

QString Preflight::forInstall(const ServerFacts &facts, const QStringList &neededExtensions, bool rolePasswordSet)
{
    // The per-role and per-database settings that keep bound values out of the log can only be
    // given by a superuser.
    QString refusal = superuser(facts, QStringLiteral("install (it sets log_parameter_max_length)"));
    if (!refusal.isEmpty())
        return refusal;
    if (facts.encoding != QLatin1String("UTF8"))
        return QStringLiteral("the database uses the encoding %1; the suite needs a UTF8 database "
                              "(create database ... encoding 'UTF8' template template0)")
            .arg(facts.encoding);
    if (facts.serverVersion < OldestServer)
        return QStringLiteral("the server is version %1; the suite needs PostgreSQL 15 or later").arg(facts.serverVersion);
    refusal = missingExtension(facts, neededExtensions);
    if (!refusal.isEmpty())
        return refusal;
    // Either a schema kovar or a recorded version makes the database unfit for install. With a
    // recorded version, the message points to check and upgrade instead.
    if (facts.suitePresent || facts.versionRecorded) {
        return facts.version ? QStringLiteral("the database already holds the suite (contract version %1); "
                                              "use check or upgrade")
                                   .arg(*facts.version)
                             : QStringLiteral("the database already holds a schema kovar; install needs an empty database");
    }
    // The password check comes last, so a wrong database is reported before a missing password.
    if (!rolePasswordSet)
        return QStringLiteral("the role password is not set: put it in KOVAR_ROLE_PASSWORD or in "
                              "~/.config/kovar/role_password (readable by you only)");
    return QString();
}

QString Preflight::forUpgrade(const ServerFacts &facts, const ContractFiles &files)
{
    QString refusal = superuser(facts, QStringLiteral("upgrade"));
    if (!refusal.isEmpty())
        return refusal;
    // Both are tested: a version table that holds no version counts as no recorded version.
    if (!facts.versionRecorded || !facts.version)
        return QStringLiteral("the database records no contract version (it was not installed with this command); "
                              "nothing was changed");
    if (!files.knowsVersion(*facts.version))
        return QStringLiteral("the database records contract version %1, which these files do not know "
                              "(they know 1 to %2); nothing was changed")
            .arg(*facts.version).arg(files.newestVersion());
    return missingExtension(facts, files.extensions());
}

QString Preflight::forLogins(const ServerFacts &facts)
{
    const QString refusal = superuser(facts, QStringLiteral("adding or removing a login (it sets log_parameter_max_length)"));
    if (!refusal.isEmpty())
        return refusal;
    // Login commands ask only for the suite's presence, not for a recorded contract version.
    if (!facts.suitePresent)
        return QStringLiteral("the database does not hold the suite; install it first");
    return QString();
}

QString Preflight::forCheck(const ServerFacts &facts, const QStringList &neededExtensions)
{
    const QString refusal = superuser(facts, QStringLiteral("check (it builds a reference database from the files)"));
    if (!refusal.isEmpty())
        return refusal;
    // check needs no suite in the database, only the superuser and the extensions its reference
    // database loads.
    return missingExtension(facts, neededExtensions);
}

} // namespace kovar::admin
