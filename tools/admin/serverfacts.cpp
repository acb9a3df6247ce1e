/*
 * Reads, on one connection, what the admin checks need to know: the current user and whether it is
 * a superuser, the database encoding, the server version, whether the suite's schema and version
 * table exist, which extensions the server offers, and the version that table records.
 */
#include "serverfacts.h"

#include "adminconnection.h"
#include "contractversiontable.h"

namespace kovar::admin {

ServerFacts ServerFacts::read(AdminConnection &connection)
{
    ServerFacts facts;
    // A single row comes from pg_roles for current_user joined with pg_database for the current
    // database. Booleans are cast to text and compared with "true". With no row, value(0) is an
    // empty list, so every field keeps its default (serverVersion 0, flags false).
    const QStringList row = connection.rows(QStringLiteral(
        "select current_user, r.rolsuper::text, pg_encoding_to_char(d.encoding),"
        "       current_setting('server_version_num'),"
        "       (to_regnamespace('kovar') is not null)::text,"
        "       (to_regclass($1) is not null)::text"
        "  from pg_roles r, pg_database d"
        " where r.rolname = current_user and d.datname = current_database()"),
        {ContractVersionTable::Name}).value(0);
    facts.user = row.value(0);
    facts.superuser = row.value(1) == QLatin1String("true");
    facts.encoding = row.value(2);
    // server_version_num is numeric text, e.g. "150004" for 15.4, which becomes 150004.
    facts.serverVersion = row.value(3).toInt();
    facts.suitePresent = row.value(4) == QLatin1String("true");
    facts.versionRecorded = row.value(5) == QLatin1String("true");
    for (const QStringList &extension : connection.rows(QStringLiteral("select name from pg_available_extensions")))
        facts.availableExtensions << extension.value(0);
    // The version is read only when to_regclass found the table, so databases without it never run
    // that query. A null result leaves `version` empty rather than 0.
    if (facts.versionRecorded) {
        const QString version = ContractVersionTable::recorded(connection);
        if (!version.isNull())
            facts.version = version.toInt();
    }
    return facts;
}

} // namespace kovar::admin
