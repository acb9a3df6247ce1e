/*
 * Builds the test session for the template screens. A process-wide superuser connection is opened
 * on first use, creates kovar.fw_item once and serves the static helpers. Each FrameworkSession
 * opens its own login connection, enables the suite role on it and hands it to a fresh data module
 * published as DataModule_Library. The destructor undoes those steps in reverse. A second session
 * built while one lives replaces that pointer, and either destructor then clears it.
 */
#include "frameworksession.h"

#include <platform/db/database.h>
#include <platform/ui/languagedispatcher.h>
#include <session/tdatamodule_library.h>
#include <tests/support/testdatabase.h>

#include <libpq-fe.h>

#include <stdexcept>
#include <vector>

namespace kovar::framework::test {

namespace {

struct AdminConnection
{
    PGconn *conn = nullptr;
    AdminConnection()
    {
        conn = PQconnectdb(kovar::test::TestDatabase::instance().adminConninfo().toUtf8().constData());
        if (PQstatus(conn) != CONNECTION_OK) {
            // The message is copied before PQfinish because the text PQerrorMessage returns
            // belongs to the connection being freed.
            const std::string message = PQerrorMessage(conn);
            PQfinish(conn);
            throw std::runtime_error("cannot connect as the superuser: " + message);
        }
    }
    ~AdminConnection() { PQfinish(conn); }
};

// The connection is a function-local static, made on the first call and closed at program exit.
// The created flag limits the table creation and grant to the first call that gets through them;
// if that exec throws, the flag stays false and the next call tries again.
AdminConnection &admin()
{
    static AdminConnection connection;
    static bool created = false;
    if (!created) {
        kovar::test::exec(connection.conn, QStringLiteral(
            "create table if not exists kovar.fw_item ("
            " id integer primary key,"
            " nome varchar(30) not null,"
            " obs text,"
            " valor numeric(12,2) check (valor >= 0));"
            "grant select, insert, update, delete on kovar.fw_item to kovar_user"));
        created = true;
    }
    return connection;
}

} // namespace

FrameworkSession::FrameworkSession(const QString &login)
{
    admin(); // the table exists before any screen opens on it
    m_conn = kovar::test::TestDatabase::instance().connect(login);
    const QString password = qEnvironmentVariable("KOVAR_ROLE_PASSWORD");
    if (password.isEmpty()) {
        PQfinish(m_conn);
        throw std::runtime_error("KOVAR_ROLE_PASSWORD is not set: run the tests with ./kovar test");
    }
    // The password reaches the server as the $1 parameter of exec rather than being spliced into
    // the SQL text.
    exec(QStringLiteral("select kovar.enable_role('KOVAR_USER', $1)"), {password});
    m_module = std::make_unique<kovar::session::TDataModule_Library>();
    kovar::session::DataModule_Library = m_module.get();
    m_module->Database1().adoptHandle(m_conn);
}

FrameworkSession::~FrameworkSession()
{
    // Reverse of the constructor: the handle leaves the module first, the global pointer is
    // cleared before the module is destroyed, and this object closes the connection last.
    m_module->Database1().detachHandle();
    kovar::session::DataModule_Library = nullptr;
    m_module.reset();
    PQfinish(m_conn);
}

void FrameworkSession::setLanguage(int language) const
{
    m_module->siLangDispatcher_Main().setActiveLanguage(language);
}

void FrameworkSession::exec(const QString &sql, const QStringList &params) const
{
    // All parameters are converted to UTF-8 before any pointer is taken, so each pointer refers to
    // a byte array that stays alive until PQexecParams returns. The null type, length and format
    // arrays send every parameter as text and let the server infer its type.
    std::vector<QByteArray> values;
    std::vector<const char *> pointers;
    for (const QString &param : params)
        values.push_back(param.toUtf8());
    for (const QByteArray &value : values)
        pointers.push_back(value.constData());
    PGresult *res = PQexecParams(m_conn, sql.toUtf8().constData(), int(pointers.size()), nullptr,
                                 pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(res);
    // The error text is copied before PQclear frees the result. Both row-returning and plain
    // command statuses count as success.
    const std::string message = PQresultErrorMessage(res);
    PQclear(res);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(message);
}

// Example: count 3 leaves ids 1, 2, 3 named ITEM 1 to ITEM 3, with valor 10, 20, 30 and obs null.
// Count 0 leaves the table empty, since the series then yields no rows.
void FrameworkSession::resetItems(int count)
{
    kovar::test::exec(admin().conn, QStringLiteral(
        "delete from kovar.fw_item;"
        "insert into kovar.fw_item (id, nome, valor)"
        " select n, 'ITEM ' || n, n * 10 from generate_series(1, %1) n").arg(count));
}

void FrameworkSession::adminExec(const QString &sql)
{
    kovar::test::exec(admin().conn, sql);
}

QString FrameworkSession::adminScalar(const QString &sql)
{
    return kovar::test::scalar(admin().conn, sql);
}

} // namespace kovar::framework::test
