// kovar-admin: installs the suite database on a server, adds and removes its logins, checks a
// database against the contract of the files and upgrades it to their newest version.

#include "adminconnection.h"
#include "adminerror.h"
#include "adminoptions.h"
#include "adopter.h"
#include "catalogdescription.h"
#include "contractcomparison.h"
#include "contractfiles.h"
#include "contractversiontable.h"
#include "deploymentfacts.h"
#include "deploymentrules.h"
#include "installer.h"
#include "loginadmin.h"
#include "passwordprompt.h"
#include "preflight.h"
#include "referencedatabase.h"
#include "rolepasswordadmin.h"
#include "serverfacts.h"
#include "upgrader.h"

#include <session/rolepassword.h>
#include <session/sessionerror.h>

#include <QCoreApplication>

#include <cstdio>

namespace {

using namespace kovar::admin;

// The program's exit codes. Only check returns Differences, when the database departs from the
// contract, so scripts can tell it apart from an error, whose code comes from AdminError.
constexpr int Done = 0;
constexpr int Differences = 1;

void print(FILE *stream, const QString &text)
{
    // The text is converted to the local 8-bit encoding, and each call ends with exactly one
    // newline.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

void refuseUnless(const QString &refusal)
{
    // Every Preflight function returns an empty string to mean go ahead; any other text becomes
    // the error that main prints.
    if (!refusal.isEmpty())
        throw AdminError(refusal);
}

QString rolePassword()
{
    try {
        return kovar::session::RolePassword::read();
    } catch (const kovar::session::SessionError &) {
        return QString();
    }
}

int install(const AdminOptions &options, const ContractFiles &files)
{
    AdminConnection connection(options.conninfo);
    const QString password = rolePassword();
    // All refusals happen before Installer opens its transaction.
    refuseUnless(Preflight::forInstall(ServerFacts::read(connection), files.extensions(), !password.isEmpty()));
    Installer(connection, files).install(password, options.demo, options.demoLogin);
    print(stdout, QStringLiteral("installed contract version %1 into %2%3")
                      .arg(files.newestVersion()).arg(connection.database(),
                           options.demo ? QStringLiteral(" with the demo data and logins") : QString()));
    return Done;
}

int addLogin(const AdminOptions &options)
{
    AdminConnection connection(options.conninfo);
    refuseUnless(Preflight::forLogins(ServerFacts::read(connection)));
    const QString name = options.login.name;
    // The prompt is wrapped in a lambda so LoginAdmin::add decides whether to ask at all. name is
    // a local copy that lives until the call returns.
    print(stdout, LoginAdmin(connection).add(options.login, [&name] { return PasswordPrompt::read(name); }));
    return Done;
}

int removeLogin(const AdminOptions &options)
{
    AdminConnection connection(options.conninfo);
    refuseUnless(Preflight::forLogins(ServerFacts::read(connection)));
    print(stdout, LoginAdmin(connection).remove(options.login.name, options.keepRole));
    return Done;
}

int changeRolePassword(const AdminOptions &options)
{
    AdminConnection connection(options.conninfo);
    refuseUnless(Preflight::forLogins(ServerFacts::read(connection)));
    // The prompt names the shared role kovar_user, because this password is the role's, not a
    // login's.
    print(stdout, RolePasswordAdmin(connection).change([] { return PasswordPrompt::read(QStringLiteral("the role kovar_user")); }));
    return Done;
}

int check(const AdminOptions &options, const ContractFiles &files)
{
    AdminConnection connection(options.conninfo);
    const ServerFacts facts = ServerFacts::read(connection);
    refuseUnless(Preflight::forCheck(facts, files.extensions()));
    // The expected catalog is built from the files in a reference database on the same server. The
    // deployment rules then add what a catalog comparison cannot show.
    const CatalogDescription expected = ReferenceDatabase(options.conninfo, files).describe();
    QList<ContractDifference> differences = ContractComparison::compare(expected, CatalogDescription::read(connection));
    differences += DeploymentRules::check(DeploymentFacts::read(connection));
    // Each difference goes to stdout and only the count to stderr, so the list can be piped while
    // the summary stays on the terminal.
    for (const ContractDifference &difference : differences)
        print(stdout, difference.text());
    if (!differences.isEmpty()) {
        print(stderr, QStringLiteral("%1 differences from contract version %2").arg(differences.size()).arg(files.newestVersion()));
        return Differences;
    }
    print(stdout, QStringLiteral("%1 matches contract version %2").arg(connection.database()).arg(files.newestVersion()));
    return Done;
}

int upgrade(const AdminOptions &options, const ContractFiles &files)
{
    AdminConnection connection(options.conninfo);
    const ServerFacts facts = ServerFacts::read(connection);
    refuseUnless(Preflight::forUpgrade(facts, files));
    // forUpgrade has already refused a database with no recorded version, so *facts.version is set
    // here.
    const QStringList applied = Upgrader(connection, files).upgrade(*facts.version);
    if (applied.isEmpty())
        print(stdout, QStringLiteral("%1 is at contract version %2 already").arg(connection.database()).arg(files.newestVersion()));
    else
        print(stdout, QStringLiteral("upgraded %1 from contract version %2 to %3: applied %4")
                          .arg(connection.database()).arg(*facts.version).arg(files.newestVersion())
                          .arg(applied.join(QStringLiteral(", "))));
    return Done;
}

// A database loaded before databases recorded their contract version gets the version it is at.
int adopt(const AdminOptions &options, const ContractFiles &files)
{
    AdminConnection connection(options.conninfo);
    refuseUnless(Adopter::refusal(ServerFacts::read(connection), files, options.adoptVersion));
    // The reference description is built only after Adopter::refusal has passed.
    const CatalogDescription contract = ReferenceDatabase(options.conninfo, files).describe();
    const QList<ContractDifference> differences = Adopter(connection, files).adopt(options.adoptVersion, contract);
    for (const ContractDifference &difference : differences)
        print(stdout, difference.text());
    // When there are differences, all of them are printed first, then the command fails with their
    // count.
    if (!differences.isEmpty()) {
        throw AdminError(QStringLiteral("%1 differs from contract version %2 in %3 ways (above, as upgrade from it would "
                                        "leave it); nothing was changed")
                             .arg(connection.database()).arg(options.adoptVersion).arg(differences.size()));
    }
    print(stdout, QStringLiteral("%1 records contract version %2 (adopted)%3")
                      .arg(connection.database()).arg(options.adoptVersion)
                      .arg(options.adoptVersion < files.newestVersion()
                               ? QStringLiteral("; upgrade brings it to %1").arg(files.newestVersion()) : QString()));
    return Done;
}

int version(const AdminOptions &options, const ContractFiles &files)
{
    AdminConnection connection(options.conninfo);
    const ServerFacts facts = ServerFacts::read(connection);
    // Prints the recorded version, or none, next to the files' newest version, for example
    // "database 3 files 4".
    print(stdout, QStringLiteral("database %1 files %2")
                      .arg(facts.version ? QString::number(*facts.version) : QStringLiteral("none"))
                      .arg(files.newestVersion()));
    return Done;
}

int run(const AdminOptions &options)
{
    // The files are read before the command is chosen, so add-login, remove-login and
    // role-password read them too, though they do not use them.
    const ContractFiles files = ContractFiles::read(options.folder);
    // The files that came with the program must be of its version; other files are given on
    // purpose (--files), to check or install another version.
    if (options.folder == ContractFiles::defaultFolder())
        refuseUnless(files.mismatchWith(KOVAR_CONTRACT_VERSION));
    if (options.command == QLatin1String("install"))
        return install(options, files);
    if (options.command == QLatin1String("add-login"))
        return addLogin(options);
    if (options.command == QLatin1String("remove-login"))
        return removeLogin(options);
    if (options.command == QLatin1String("check"))
        return check(options, files);
    if (options.command == QLatin1String("role-password"))
        return changeRolePassword(options);
    if (options.command == QLatin1String("upgrade"))
        return upgrade(options, files);
    if (options.command == QLatin1String("adopt"))
        return adopt(options, files);
    // Any command name not matched above runs version.
    return version(options, files);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // mid(1) drops the program's own path.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // Help is looked for only as the first argument, before parsing, and prints the usage without
    // connecting to a server.
    if (arguments.value(0) == QLatin1String("--help") || arguments.value(0) == QLatin1String("-h")) {
        std::fputs(AdminOptions::usage().toLocal8Bit().constData(), stdout);
        return Done;
    }
    try {
        return run(AdminOptions::parse(arguments));
    } catch (const AdminError &error) {
        // An AdminError from any command is printed with the program's prefix, and the process
        // exits with the error's own code.
        print(stderr, QStringLiteral("kovar-admin: %1").arg(error.message()));
        return error.exitCode();
    }
}
