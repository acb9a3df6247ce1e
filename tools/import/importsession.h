#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace kovar::session {
class TDataModule_Library;
}

namespace kovar::tools {

// The module's shared session for a program without a screen, opened as the host opens it: the
// login's connection (libpq connection string; passwords from libpq's own sources) with the suite
// role enabled, the company, and the workstation's time zone, so dates read as the editor reads
// them. It is the module's DataModule_Library while it lives.
class ImportSession
{
public:
    ImportSession(const QString &conninfo, const QVariant &company);
    ~ImportSession();
    ImportSession(const ImportSession &) = delete;
    ImportSession &operator=(const ImportSession &) = delete;

private:
    std::unique_ptr<kovar::session::TDataModule_Library> m_module;
};

} // namespace kovar::tools
