/*
 * Produces the contract's catalog description by building a throwaway database on the same server,
 * installing the contract files into it through Installer, reading it with
 * CatalogDescription::read and dropping it again. The drop runs on a separate server connection,
 * both when reading succeeds and when anything inside the try throws.
 */
#include "referencedatabase.h"

#include "adminconnection.h"
#include "installer.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace kovar::admin {

ReferenceDatabase::ReferenceDatabase(const QString &conninfo, const ContractFiles &files)
    : m_conninfo(conninfo), m_files(files)
{
}

CatalogDescription ReferenceDatabase::describe()
{
    AdminConnection server(m_conninfo);
    // The process id plus a random number keeps two runs on one server apart: pid 4120 and draw 73
    // give kovar_contract_4120_73, and the modulo keeps the suffix to at most five digits.
    const QString name = QStringLiteral("kovar_contract_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate() % 100000);
    const QString quoted = server.quoteIdentifier(name);
    // Copying template0 keeps anything added to template1 out of the reference database.
    server.exec(QStringLiteral("create database %1 template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'").arg(quoted));
    try {
        CatalogDescription description;
        {
            // The inner block closes this session before the drop below runs.
            AdminConnection reference(m_conninfo, name);
            // The scratch database's role password is a throwaway value; its hash is no part of
            // the description.
            const QString throwaway = QString::number(QRandomGenerator::global()->generate64(), 36);
            Installer(reference, m_files).install(throwaway, false, QStringLiteral("joao"));
            description = CatalogDescription::read(reference);
        }
        server.exec(QStringLiteral("drop database %1 with (force)").arg(quoted));
        return description;
    } catch (...) {
        // `if exists` lets the cleanup succeed when the database is already gone, since the error
        // being rethrown may come from the drop above.
        server.exec(QStringLiteral("drop database if exists %1 with (force)").arg(quoted));
        throw;
    }
}

} // namespace kovar::admin
