/*
 * Opens the module's shared session for a program without a screen. The constructor makes its own
 * module the global DataModule_Library, sets the database's connection and company, and opens it.
 * It then asks the server to use the workstation's time zone. The destructor clears the global
 * again, so the pointer never outlives the module.
 */
#include "importsession.h"

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/param.h>
#include <platform/db/query.h>
#include <session/tdatamodule_library.h>

#include <QTimeZone>

namespace kovar::tools {

ImportSession::ImportSession(const QString &conninfo, const QVariant &company)
    : m_module(std::make_unique<kovar::session::TDataModule_Library>())
{
    kovar::session::DataModule_Library = m_module.get();
    kovar::db::Database &database = m_module->Database1();
    QStringList params = kovar::session::TDataModule_Library::defaultParams();
    // Any default company entry is dropped, so the one appended below is the only one; a null
    // company falls back to 1.
    params.removeIf([](const QString &p) { return p.startsWith(QLatin1String("DEFAULT COMPANY=")); });
    params << QStringLiteral("SERVER NAME=%1").arg(conninfo)
           << QStringLiteral("DEFAULT COMPANY=%1").arg(company.isNull() ? QStringLiteral("1") : company.toString());
    database.setParams(params);
    try {
        database.open();
    } catch (...) {
        // A failed open must not leave the global pointing at a module that is destroyed along
        // with this half-built object.
        kovar::session::DataModule_Library = nullptr;
        throw;
    }
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone.isEmpty())
        return;
    try {
        kovar::db::Query q(database.aliasName());
        q.setSql(QStringLiteral("select set_config('TimeZone', :zone, false)"));
        q.paramByName(QStringLiteral("zone")).setAsString(QString::fromUtf8(zone));
        q.open();
    } catch (const kovar::db::DbError &) {
        // a zone the server does not know leaves its own in force
    }
}

ImportSession::~ImportSession()
{
    kovar::session::DataModule_Library = nullptr;
}

} // namespace kovar::tools
