/*
 * Decides whether the session's database matches the contract version this module was compiled
 * for. recorded asks the server through libpq whether the version table exists, then reads its
 * highest version. refusal turns the recorded and built-for versions into a message, and that
 * message is empty when they match.
 */
#include "contractversioncheck.h"

#include <session/sessionerror.h>

#include <libpq-fe.h>

#include <memory>

namespace kovar::module {

namespace {

struct ResultDeleter
{
    // Lets unique_ptr free each result with PQclear, also when the status check below throws.
    void operator()(PGresult *result) const { PQclear(result); }
};

// One value of a statement that has no parameters; null when there is no row or it is null.
std::optional<QString> value(PGconn *handle, const char *sql)
{
    std::unique_ptr<PGresult, ResultDeleter> result(PQexec(handle, sql));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw session::SessionError(QStringLiteral("DBSync: cannot read the database's contract version: %1")
                                        .arg(QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed()));
    // Yields nullopt both for no row (the existence probe's where clause fails) and for a null max
    // (empty table).
    if (PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
        return std::nullopt;
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

} // namespace

int ContractVersionCheck::builtFor()
{
    return KOVAR_CONTRACT_VERSION;
}

QString ContractVersionCheck::refusal(std::optional<int> recorded, int builtFor)
{
    // Checked as missing, older, then newer; e.g. built-for 4 with recorded 3 gives the upgrade
    // message, 5 gives the newer-database message, and 4 gives the empty string.
    if (!recorded)
        return QStringLiteral("DBSync: the database records no contract version; this module needs a database "
                              "installed with ./kovar admin install (contract version %1)")
            .arg(builtFor);
    if (*recorded < builtFor)
        return QStringLiteral("DBSync: the database has contract version %1 and this module needs version %2; "
                              "the administrator upgrades it with ./kovar admin upgrade")
            .arg(*recorded).arg(builtFor);
    if (*recorded > builtFor)
        return QStringLiteral("DBSync: the database has contract version %1, newer than the version %2 this module "
                              "was built for; install the module built for the database")
            .arg(*recorded).arg(builtFor);
    return QString();
}

std::optional<int> ContractVersionCheck::recorded(PGconn *handle)
{
    // Asked in two steps: naming a missing table would fail the host's transaction.
    if (value(handle, "select 1 where to_regclass('kovar.versao_contrato') is not null") == std::nullopt)
        return std::nullopt;
    const std::optional<QString> version = value(handle, "select max(versao) from kovar.versao_contrato");
    if (!version)
        return std::nullopt;
    // Non-numeric text converts to 0 here.
    return version->toInt();
}

} // namespace kovar::module
