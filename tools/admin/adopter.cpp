/*
 * Adopting runs in one transaction. adopt() first creates the version table and records the named
 * version. describeUpgradedFrom() then applies the newer change files inside a savepoint, reads
 * the catalog and rolls back to the savepoint, which leaves only the record. On any difference
 * from the contract, adopt() returns without commit, and the transaction's destructor undoes the
 * record as well. refusal() works only on facts gathered beforehand and stops at the first test
 * that fails.
 */
#include "adopter.h"

#include "adminconnection.h"
#include "adminerror.h"
#include "contractfiles.h"
#include "contractversiontable.h"
#include "installer.h"

namespace kovar::admin {

namespace {

const QString AdoptStep = QStringLiteral("adopt");

} // namespace

Adopter::Adopter(AdminConnection &connection, const ContractFiles &files)
    : m_connection(connection), m_files(files)
{
}

// The tests run in a fixed order and the first failure is the answer: a non-superuser is refused
// even when the database lacks the suite.
QString Adopter::refusal(const ServerFacts &facts, const ContractFiles &files, int version)
{
    if (!facts.superuser)
        return QStringLiteral("%1 is not a superuser of the server; adopt needs one (it tries the change files "
                              "and sets log_parameter_max_length)").arg(facts.user);
    if (!facts.suitePresent)
        return QStringLiteral("the database does not hold the suite; nothing to adopt (install loads it)");
    if (facts.versionRecorded)
        return facts.version ? QStringLiteral("the database records contract version %1 already; use check or upgrade; "
                                              "nothing was changed").arg(*facts.version)
                             : QStringLiteral("the database has a contract version table without a version; "
                                              "nothing was changed");
    if (!files.knowsVersion(version))
        return QStringLiteral("these files do not know contract version %1 (they know 1 to %2); nothing was changed")
            .arg(version).arg(files.newestVersion());
    for (const QString &name : files.extensions()) {
        if (!facts.availableExtensions.contains(name))
            return QStringLiteral("the server does not offer the extension %1: install the server's contrib package "
                                  "(on Debian postgresql-contrib) on the database server").arg(name);
    }
    return QString();
}

void Adopter::recordVersion(int version)
{
    ContractVersionTable::create(m_connection);
    ContractVersionTable::record(m_connection, version, AdoptStep);
}

CatalogDescription Adopter::describeUpgradedFrom(int version)
{
    // The savepoint is taken after recordVersion, so rolling back to it undoes only the trial and
    // keeps the version record.
    m_connection.exec(QStringLiteral("savepoint adopt_trial"));
    for (const ChangeFile &change : m_files.changesAfter(version)) {
        try {
            m_connection.execScript(m_files.text(change.path), change.path);
        } catch (const AdminError &error) {
            throw AdminError(QStringLiteral("the database is not at contract version %1: %2 does not apply to it (%3); "
                                            "nothing was changed").arg(version).arg(change.path, error.message()));
        }
        // Each applied file's number is recorded as upgrade would record it, so the described
        // contract version becomes the newest rather than `version`.
        ContractVersionTable::record(m_connection, change.number, change.path);
    }
    Installer::applyDatabaseSettings(m_connection);
    const CatalogDescription upgraded = CatalogDescription::read(m_connection);
    m_connection.exec(QStringLiteral("rollback to savepoint adopt_trial"));
    return upgraded;
}

QList<ContractDifference> Adopter::adopt(int version, const CatalogDescription &contract)
{
    AdminTransaction transaction(m_connection);
    // A second adopt of the same database at the same time waits on the table made here, then fails.
    recordVersion(version);
    // When there are differences, commit never runs and the transaction's destructor rolls back
    // the version record too.
    const QList<ContractDifference> differences = ContractComparison::compare(contract, describeUpgradedFrom(version));
    if (!differences.isEmpty())
        return differences;
    // Applied again because rolling back to the savepoint also undid the settings the trial had
    // applied.
    Installer::applyDatabaseSettings(m_connection);
    transaction.commit();
    return differences;
}

} // namespace kovar::admin
