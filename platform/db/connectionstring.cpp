/*
 * Checks a libpq connection string for a password by letting libpq itself parse it, and turns a
 * found password into the refusal text for a command-line option.
 */
#include "connectionstring.h"

#include <libpq-fe.h>

namespace kovar::db {

bool ConnectionString::carriesPassword(const QString &conninfo)
{
    PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), nullptr);
    // An unreadable string counts as carrying no password.
    if (!options)
        return false;
    bool found = false;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        // A password keyword with an empty value does not count.
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val)
            found = true;
    }
    PQconninfoFree(options);
    return found;
}

QString ConnectionString::commandLineRefusal(const QString &option, const QString &conninfo)
{
    if (!carriesPassword(conninfo))
        return QString();
    return QStringLiteral("%1 must not carry a password: a command line can be read by every user of the machine. "
                          "Put it in ~/.pgpass or PGPASSWORD")
        .arg(option);
}

} // namespace kovar::db
