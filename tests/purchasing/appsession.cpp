/*
 * Prepares a module session on a test connection. It enables the suite role with the password
 * taken from the environment, then sets NLS parameters, the company and the workstation's time
 * zone. Finally it hands the connection to a new TDataModule_Library published as the global
 * DataModule_Library. exec() throws with the server's message when a statement fails.
 */
#include "appsession.h"

#include <platform/db/database.h>
#include <session/tdatamodule_library.h>
#include <tests/support/testdatabase.h>

#include <QTimeZone>

#include <libpq-fe.h>

#include <stdexcept>

namespace kovar::purchasing::test {

AppSession::AppSession(int company)
{
    m_conn = kovar::test::TestDatabase::instance().connect();
    const QString password = qEnvironmentVariable("KOVAR_ROLE_PASSWORD");
    if (password.isEmpty())
        throw std::runtime_error("KOVAR_ROLE_PASSWORD is not set: run the tests with ./kovar test");
    exec(QStringLiteral("select kovar.enable_role('KOVAR_USER', $1)"), password);
    exec(QStringLiteral("select kovar.set_nls_parameters()"));
    exec(QStringLiteral("select kovar.pkg_kovar_set_empresa($1::integer)"), QString::number(company));
    exec(QStringLiteral("select set_config('TimeZone', $1, false)"),
         QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    m_module = std::make_unique<kovar::session::TDataModule_Library>();
    kovar::session::DataModule_Library = m_module.get();
    m_module->Database1().adoptHandle(m_conn);
}

// The handle is detached and the global cleared before the module is destroyed, and the connection
// is closed last.
AppSession::~AppSession()
{
    m_module->Database1().detachHandle();
    kovar::session::DataModule_Library = nullptr;
    m_module.reset();
    PQfinish(m_conn);
}

void AppSession::exec(const QString &sql, const QString &param) const
{
    const QByteArray value = param.toUtf8();
    const char *values[] = {value.constData()};
    // A null param sends no parameters at all, while an empty but non-null QString sends one empty
    // text value. value must stay alive until this call returns.
    PGresult *res = PQexecParams(m_conn, sql.toUtf8().constData(), param.isNull() ? 0 : 1, nullptr,
                                 param.isNull() ? nullptr : values, nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(res);
    const std::string message = PQresultErrorMessage(res);
    PQclear(res);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(message + " in: " + sql.toStdString());
}

} // namespace kovar::purchasing::test
