/*
 * Turns the admin command's arguments into an AdminOptions, throwing AdminError with the default
 * exit status 2 on any misuse. The first argument must be one of Commands. Each later argument is
 * either the login name or an option; an option is stored only after takes() allows it for that
 * command, and code() and codes() parse its numeric values. Checks that need the whole line run
 * only after the walk, so option order does not matter to them.
 */
#include "adminoptions.h"

#include "adminerror.h"
#include "contractfiles.h"

#include <tools/optionwalk.h>

#include <QRegularExpression>

namespace kovar::admin {

namespace {

// Matched exactly and case-sensitively: "Install" is an unknown command.
const QStringList Commands = {QStringLiteral("install"), QStringLiteral("add-login"), QStringLiteral("remove-login"),
                              QStringLiteral("check"), QStringLiteral("upgrade"), QStringLiteral("version"),
                              QStringLiteral("adopt"), QStringLiteral("role-password")};

// Accepts one to nine ASCII digits and nothing else, so a sign, a space, a decimal point or an
// empty value is refused. toInt cannot overflow, since 999999999 is below the int limit. Leading
// zeros pass: "007" gives 7.
int code(const QString &option, const QString &value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(value).hasMatch())
        throw AdminError(QStringLiteral("%1 takes a code (digits only), not \"%2\"").arg(option, value));
    return value.toInt();
}

// Each comma-separated part is trimmed and kept once, in first-seen order: "3, 1,3" gives [3, 1].
// An empty part, as in "1,,2" or after a trailing comma, fails code() and refuses the whole value.
QList<int> codes(const QString &option, const QString &value)
{
    QList<int> list;
    for (const QString &part : value.split(QLatin1Char(','))) {
        const int company = code(option, part.trimmed());
        if (!list.contains(company))
            list << company;
    }
    return list;
}

// Which options each command takes.
bool takes(const QString &command, const QString &option)
{
    // --db and --files suit every command, while check, upgrade, version and role-password accept
    // nothing else. An unknown or misspelt option also gets false, so parse() reports it as not
    // taken by the command.
    static const QStringList common = {QStringLiteral("--db"), QStringLiteral("--files")};
    if (common.contains(option))
        return true;
    if (command == QLatin1String("install"))
        return option == QLatin1String("--demo") || option == QLatin1String("--demo-login");
    if (command == QLatin1String("add-login"))
        return QStringList{QStringLiteral("--employee"), QStringLiteral("--companies"), QStringLiteral("--no-insert"),
                           QStringLiteral("--no-update"), QStringLiteral("--no-delete"), QStringLiteral("--password")}
            .contains(option);
    if (command == QLatin1String("remove-login"))
        return option == QLatin1String("--keep-role");
    if (command == QLatin1String("adopt"))
        return option == QLatin1String("--as");
    return false;
}

} // namespace

QString AdminOptions::usage()
{
    return QStringLiteral(
        "usage: kovar-admin COMMAND [--db CONNINFO] [--files DIR] [options]\n"
        "\n"
        "  install [--demo [--demo-login NAME]]   load the suite database into an empty UTF8 database\n"
        "  add-login NAME --companies 1,2 [--employee N] [--no-insert] [--no-update] [--no-delete] [--password]\n"
        "                                         create or adopt a login; a new one (or --password) reads\n"
        "                                         its password from standard input or asks for it\n"
        "  remove-login NAME [--keep-role]        take a login out of the suite (and drop its role)\n"
        "  check                                  print every difference from the contract; exit 1 if any\n"
        "  upgrade                                apply the change files the database lacks\n"
        "  version                                print the database's and the files' contract versions\n"
        "  adopt --as N                           record version N in a database loaded before databases\n"
        "                                         recorded one, when it is exactly version N\n"
        "  role-password                          give the role kovar_user a new password, read from standard\n"
        "                                         input or asked for\n"
        "\n"
        "CONNINFO is a libpq connection string without a password (libpq reads it from ~/.pgpass,\n"
        "PGPASSFILE or PGPASSWORD). The role password comes from KOVAR_ROLE_PASSWORD or\n"
        "~/.config/kovar/role_password. DIR holds the database files (default: %1).\n"
        "Exit status: 0 done, 1 check found differences, 2 refused (nothing changed).\n")
        .arg(ContractFiles::defaultFolder());
}

AdminOptions AdminOptions::parse(const QStringList &arguments)
{
    AdminOptions options;
    // Set before the walk so that a later --files can replace it.
    options.folder = ContractFiles::defaultFolder();
    if (arguments.isEmpty())
        throw AdminError(QStringLiteral("no command given (install, add-login, remove-login, check, upgrade, adopt, version, role-password)"));
    options.command = arguments.first();
    if (!Commands.contains(options.command))
        throw AdminError(QStringLiteral("unknown command \"%1\" (install, add-login, remove-login, check, upgrade, adopt, version, role-password)")
                             .arg(options.command));
    bool demoLoginGiven = false;
    bool companiesGiven = false;
    const bool takesName = options.command == QLatin1String("add-login") || options.command == QLatin1String("remove-login");
    // Starts past the command, at index 1; only the branches whose option carries a value call
    // next().
    kovar::tools::OptionWalk<AdminError> walk(arguments, 1);
    while (walk.advance()) {
        const QString argument = walk.argument();
        const auto next = [&walk] { return walk.value(); };
        // Any word not starting with "--", even "-x", is taken as the login name. It is accepted
        // once, and only for add-login and remove-login; a second such word, or one given to
        // another command, is refused.
        if (!argument.startsWith(QLatin1String("--"))) {
            if (!takesName || !options.login.name.isEmpty())
                throw AdminError(QStringLiteral("unexpected argument \"%1\"").arg(argument));
            options.login.name = argument;
            continue;
        }
        // Checked first, so the branches below need no per-command test of their own.
        if (!takes(options.command, argument))
            throw AdminError(QStringLiteral("%1 does not take %2").arg(options.command, argument));
        if (argument == QLatin1String("--db"))
            options.conninfo = next();
        else if (argument == QLatin1String("--files"))
            options.folder = next();
        else if (argument == QLatin1String("--demo"))
            options.demo = true;
        else if (argument == QLatin1String("--demo-login")) {
            // Lower-cased: "Guest" is stored as "guest".
            options.demoLogin = next().toLower();
            demoLoginGiven = true;
        } else if (argument == QLatin1String("--employee"))
            options.login.employee = code(argument, next());
        else if (argument == QLatin1String("--companies")) {
            // A repeated --companies replaces the earlier list instead of adding to it.
            options.login.companies = codes(argument, next());
            companiesGiven = true;
        } else if (argument == QLatin1String("--no-insert"))
            options.login.noInsert = true;
        else if (argument == QLatin1String("--no-update"))
            options.login.noUpdate = true;
        else if (argument == QLatin1String("--no-delete"))
            options.login.noDelete = true;
        else if (argument == QLatin1String("--password"))
            options.login.newPassword = true;
        else if (argument == QLatin1String("--keep-role"))
            options.keepRole = true;
        else if (argument == QLatin1String("--as"))
            options.adoptVersion = code(argument, next());
    }
    // These checks run after the walk, so "--demo-login guest --demo" passes and the name may
    // stand before or after the options.
    if (takesName && options.login.name.isEmpty())
        throw AdminError(QStringLiteral("%1 needs the login's name").arg(options.command));
    if (options.command == QLatin1String("add-login") && !companiesGiven)
        throw AdminError(QStringLiteral("add-login needs --companies (the companies the login may work with)"));
    // Without --as, adoptVersion keeps its default 0 and faces the same test as a number that was
    // given.
    if (options.command == QLatin1String("adopt") && options.adoptVersion < ContractFiles::FirstVersion)
        throw AdminError(QStringLiteral("adopt needs --as N, the contract version the database is at"));
    if (demoLoginGiven && !options.demo)
        throw AdminError(QStringLiteral("--demo-login goes with --demo"));
    return options;
}

} // namespace kovar::admin
