/*
 * Parses the command-line arguments into ImportOptions and throws UsageError at the first fault.
 * Each argument is matched as an option, which may take the following argument as its value, and
 * any other argument is taken as the file. Lot header options are noted while walking, so that
 * combining them with --lot can be refused once the walk ends. After the walk the file and the
 * database connection must be present. usage assembles the help text, including the delivery-date
 * rule from DeliveryDateRule.
 */
#include "importoptions.h"

#include "deliverydaterule.h"

#include <platform/db/connectionstring.h>
#include <tools/optionwalk.h>

#include <QRegularExpression>

namespace kovar::tools {

namespace {

qint64 codeOption(const QString &option, const QString &value)
{
    // One to nine digits: "0" is accepted, while an empty value or a sign is refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(value).hasMatch())
        throw UsageError(QStringLiteral("%1 takes a code (digits only), not \"%2\"").arg(option, value));
    return value.toLongLong();
}

// The options a new lot's header is made of; none of them goes with --lot.
const QStringList LotHeaderOptions = {
    QStringLiteral("--company"), QStringLiteral("--warehouse"), QStringLiteral("--requester"),
    QStringLiteral("--type"), QStringLiteral("--description"), QStringLiteral("--date"),
    QStringLiteral("--service-order"),
};

} // namespace

QString ImportOptions::usage()
{
    return QStringLiteral(
        "usage: kovar-import FILE.csv [--db CONNINFO] [--dry-run]\n"
        "                    (--lot N | --description TEXT [--company N] [--warehouse N] [--requester N]\n"
        "                     [--type 1|2] [--date dd/mm/yyyy] [--service-order N])\n"
        "\n"
        "Enters one request per line of FILE.csv (UTF-8, header row; columns material, quantidade,\n"
        "previsao_entrega, observacao, marca, conta, objeto_custo) into an open lot (--lot) or into a\n"
        "new lot made from the other options, through the save rules of the request editor. Nothing\n"
        "is stored unless every line passes. Exit status: 0 stored (or checked, with --dry-run),\n"
        "1 lines refused, 2 usage, file or connection error.\n"
        "\n")
        + DeliveryDateRule::columnRule()
        + QStringLiteral("\n\nCONNINFO carries no password: libpq reads it from ~/.pgpass or PGPASSWORD.\n");
}

ImportOptions ImportOptions::parse(const QStringList &arguments)
{
    ImportOptions options;
    QStringList headerOptionsGiven;
    OptionWalk<UsageError> walk(arguments, 0);
    while (walk.advance()) {
        const QString argument = walk.argument();
        const auto next = [&walk] { return walk.value(); };
        // Noted before the match, so a repeated option such as two --company flags is listed twice
        // in the refusal.
        if (LotHeaderOptions.contains(argument))
            headerOptionsGiven << argument;

        if (argument == QLatin1String("--dry-run")) {
            options.dryRun = true;
        } else if (argument == QLatin1String("--db")) {
            options.conninfo = next();
            // The connection string is checked by ConnectionString::commandLineRefusal, and any
            // non-empty refusal stops the parse.
            const QString refusal = kovar::db::ConnectionString::commandLineRefusal(argument, options.conninfo);
            if (!refusal.isEmpty())
                throw UsageError(refusal);
        } else if (argument == QLatin1String("--lot")) {
            options.lot = codeOption(argument, next());
        } else if (argument == QLatin1String("--company")) {
            options.company = codeOption(argument, next());
        } else if (argument == QLatin1String("--warehouse")) {
            options.warehouse = codeOption(argument, next());
        } else if (argument == QLatin1String("--requester")) {
            options.requester = codeOption(argument, next());
        } else if (argument == QLatin1String("--service-order")) {
            options.serviceOrder = codeOption(argument, next());
        } else if (argument == QLatin1String("--type")) {
            const QString type = next();
            if (type != QLatin1String("1") && type != QLatin1String("2"))
                throw UsageError(QStringLiteral("--type is 1 (stock) or 2 (direct application), not \"%1\"").arg(type));
            // Only "1" or "2" reach this point.
            options.type = type.toInt();
        } else if (argument == QLatin1String("--description")) {
            options.description = next();
        } else if (argument == QLatin1String("--date")) {
            const QString text = next();
            options.date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (!options.date.isValid())
                throw UsageError(QStringLiteral("--date takes a date as dd/mm/yyyy, not \"%1\"").arg(text));
        } else if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-")) {
            throw UsageError(QStringLiteral("unknown option %1").arg(argument));
        } else if (options.file.isEmpty()) {
            options.file = argument;
        } else {
            throw UsageError(QStringLiteral("one file at a time: \"%1\" and \"%2\"").arg(options.file, argument));
        }
    }
    if (options.file.isEmpty())
        throw UsageError(QStringLiteral("no file given"));
    // options.lot is tested as a number, so "--lot 0" counts as no lot and does not conflict with
    // the header options.
    if (options.lot && !headerOptionsGiven.isEmpty())
        throw UsageError(QStringLiteral("--lot adds to an existing lot, whose header stays as it is: leave out %1")
                             .arg(headerOptionsGiven.join(QStringLiteral(", "))));
    // Checked last, after the file and the lot conflict, so those faults are reported first.
    if (options.conninfo.isEmpty())
        throw UsageError(QStringLiteral("no database: give --db CONNINFO (./kovar import gives the demo database)"));
    return options;
}

} // namespace kovar::tools
