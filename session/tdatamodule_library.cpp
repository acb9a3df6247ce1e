#include "tdatamodule_library.h"

#include "helperroutines.h"
#include "localizer.h"

#include <platform/ui/packtexts.h>
#include "rolepassword.h"

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/query.h>
#include <platform/ui/languagedispatcher.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

namespace kovar::session {

TDataModule_Library *DataModule_Library = nullptr;

namespace {

// The folder of the process's executable (the host's), not of this library.
QString hostExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace

QString TDataModule_Library::databaseAlias()
{
    return QStringLiteral("Data_Base");
}

QString TDataModule_Library::translationFileName()
{
    return QStringLiteral("traducaodevexpress.ini");
}

QStringList TDataModule_Library::defaultParams()
{
    // In force only until the host's hand-over replaces the whole list. Server, user and password
    // are not built in; they come from the hand-over (the password never does: see RolePassword
    // for the role and libpq's own sources for the login).
    return {
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

TDataModule_Library::TDataModule_Library(QObject *owner)
    : QObject(owner)
    , m_database1(std::make_unique<db::Database>(databaseAlias()))
    , m_dispatcher(std::make_unique<ui::LanguageDispatcher>())
    , m_localizer(std::make_unique<Localizer>())
{
    setObjectName(QStringLiteral("DataModule_Library"));
    m_database1->setObjectName(QStringLiteral("Database1"));
    m_database1->setParams(defaultParams());
    m_database1->setAfterConnect([this](db::Database &sender) { Database1AfterConnect(sender); });
    m_dispatcher->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    if (m_packTextsInstalled)
        ui::PackTexts::setSource({});
    // An adopted connection belongs to the host: forget it, never close it. Only a connection
    // that Database1 opened itself is closed.
    if (m_database1->handle() && !m_database1->ownsHandle())
        m_database1->detachHandle();
    m_database1->close();
}

db::Database &TDataModule_Library::Database1() const
{
    return *m_database1;
}

ui::LanguageDispatcher &TDataModule_Library::siLangDispatcher_Main() const
{
    return *m_dispatcher;
}

Localizer &TDataModule_Library::cxLocalizer() const
{
    return *m_localizer;
}

void TDataModule_Library::DataModuleCreate(const QString &folder)
{
    const QString dir = folder.isEmpty() ? hostExecutableFolder() : folder;
    const QString path = QDir(dir).filePath(translationFileName());
    if (!QFileInfo::exists(path))
        return; // the pack keeps its built-in texts
    if (!m_localizer->loadFromFile(path))
        return;
    m_localizer->setLanguageIndex(1);
    m_localizer->setActive(true);
    // The grid and editor widgets take their own texts from here from now on.
    Localizer *localizer = m_localizer.get();
    ui::PackTexts::setSource([localizer](const QString &key, const QString &builtIn) {
        return localizer->text(key, builtIn);
    });
    m_packTextsInstalled = true;
}

void TDataModule_Library::Database1AfterConnect(db::Database &sender)
{
    db::Query q(sender.aliasName());
    // The role call binds the role password: a failed call (a wrong password in the file) must
    // not write it into the server's log, whatever the server's own setting is.
    q.setSql(QStringLiteral("set log_parameter_max_length_on_error = 0"));
    q.execSql();

    q.setSql(QStringLiteral("select kovar.enable_role('KOVAR_USER', :password)"));
    q.paramByName(QStringLiteral("password")).setAsString(RolePassword::read());
    q.execSql();

    q.setSql(QStringLiteral("select kovar.set_nls_parameters()"));
    q.execSql();

    bool ok = false;
    double company = sender.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    if (!ok)
        company = 1;
    q.setSql(QStringLiteral("select kovar.pkg_kovar_set_empresa(:empresa)"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q.execSql();

    // The server clock in the workstation's zone, as the host sets it for its own session: a
    // session opened again after a lost connection must not change what "today" is.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone.isEmpty())
        return;
    q.setSql(QStringLiteral("select set_config('TimeZone', :zone, false)"));
    q.paramByName(QStringLiteral("zone")).setAsString(QString::fromUtf8(zone));
    try {
        q.execSql();
    } catch (const db::DbError &) {
        // A zone the server does not know leaves the server's own zone in force.
    }
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query q(databaseAlias());
    q.setSql(QStringLiteral("select kovar.pkg_kovar_set_empresa(:empresa)"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSql();
}

} // namespace kovar::session
