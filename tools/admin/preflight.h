#pragma once

#include "serverfacts.h"

#include <QString>
#include <QStringList>

namespace kovar::admin {

class ContractFiles;

// The checks each command makes before it changes anything. Each returns the one line that
// refuses the command, or an empty string when it may go on.
class Preflight
{
public:
    static constexpr int OldestServer = 150000;

    static QString forInstall(const ServerFacts &facts, const QStringList &neededExtensions, bool rolePasswordSet);
    static QString forUpgrade(const ServerFacts &facts, const ContractFiles &files);
    // add-login, remove-login: a database of the suite, and a superuser to give the per-role setting.
    static QString forLogins(const ServerFacts &facts);
    // check builds a reference database from the files on the same server.
    static QString forCheck(const ServerFacts &facts, const QStringList &neededExtensions);

private:
    static QString superuser(const ServerFacts &facts, const QString &why);
    static QString missingExtension(const ServerFacts &facts, const QStringList &neededExtensions);
};

} // namespace kovar::admin
