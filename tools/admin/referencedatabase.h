#pragma once

#include "catalogdescription.h"

#include <QString>

namespace kovar::admin {

class ContractFiles;

// The contract as the files define it: a scratch database on the same server, installed from the
// files (without demo data) the way install does, described, and dropped again. The server itself
// reads the files, so every table, routine or grant a file adds is part of the contract without a
// list kept by hand, and defaults and view texts come out in the same server's words on both sides.
class ReferenceDatabase
{
public:
    ReferenceDatabase(const QString &conninfo, const ContractFiles &files);

    // Throws AdminError; the scratch database is gone afterwards in every case.
    CatalogDescription describe();

private:
    QString m_conninfo;
    const ContractFiles &m_files;
};

} // namespace kovar::admin
