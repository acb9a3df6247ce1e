#pragma once

#include <QString>

#include <memory>

typedef struct pg_conn PGconn;

namespace kovar::session {
class TDataModule_Library;
}

namespace kovar::purchasing::test {

// The module's session as the host leaves it: the app login's connection with the suite role
// enabled, the workstation's time zone and a current company, adopted by a fresh data module
// that is the module's DataModule_Library while this object lives.
class AppSession
{
public:
    explicit AppSession(int company);
    ~AppSession();
    AppSession(const AppSession &) = delete;
    AppSession &operator=(const AppSession &) = delete;

    PGconn *connection() const { return m_conn; }
    kovar::session::TDataModule_Library &dataModule() const { return *m_module; }

    // Runs a statement with one bound text parameter ($1) on the session's connection.
    void exec(const QString &sql, const QString &param = QString()) const;

private:
    PGconn *m_conn = nullptr;
    std::unique_ptr<kovar::session::TDataModule_Library> m_module;
};

} // namespace kovar::purchasing::test
