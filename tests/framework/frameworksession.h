#pragma once

#include <QString>
#include <QStringList>

#include <memory>

typedef struct pg_conn PGconn;

namespace kovar::session {
class TDataModule_Library;
}

namespace kovar::framework::test {

// The module's session for the template tests: a login's connection with the suite role enabled
// (with the deployment's password, before any table is touched), adopted by a fresh data module
// that is the module's DataModule_Library while this object lives.
//
// The screens under test work on kovar.fw_item (id, nome, obs, valor >= 0), a small table that the
// cluster's superuser creates once per test program and refills through resetItems().
class FrameworkSession
{
public:
    // `login` empty: the demo application user, who may do everything.
    explicit FrameworkSession(const QString &login = QString());
    ~FrameworkSession();
    FrameworkSession(const FrameworkSession &) = delete;
    FrameworkSession &operator=(const FrameworkSession &) = delete;

    PGconn *connection() const { return m_conn; }
    kovar::session::TDataModule_Library &dataModule() const { return *m_module; }
    // Switches the active language of every template built on this session (1, 2 or 3).
    void setLanguage(int language) const;

    // Fills kovar.fw_item with `count` rows: id 1..count, nome "ITEM n", valor n * 10.
    static void resetItems(int count);
    // Superuser statements on the test database, which see only what was committed.
    static void adminExec(const QString &sql);
    static QString adminScalar(const QString &sql);

private:
    void exec(const QString &sql, const QStringList &params) const;

    PGconn *m_conn = nullptr;
    std::unique_ptr<kovar::session::TDataModule_Library> m_module;
};

} // namespace kovar::framework::test
