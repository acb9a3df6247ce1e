#pragma once

#include "loginadmin.h"

#include <QString>
#include <QStringList>

namespace kovar::admin {

// What the admin command was asked to do, from its command line (without the program name).
struct AdminOptions
{
    QString command;        // install, add-login, remove-login, check, upgrade, adopt, version, role-password
    QString conninfo;       // libpq connection string; empty: libpq's defaults (PGHOST, PGDATABASE...)
    QString folder;         // the database files (db/ of the source tree by default)
    bool demo = false;
    QString demoLogin = QStringLiteral("joao");
    LoginRequest login;
    bool keepRole = false;
    int adoptVersion = 0;   // adopt --as N

    // Throws AdminError (exit 2) on bad usage.
    static AdminOptions parse(const QStringList &arguments);
    static QString usage();
};

} // namespace kovar::admin
