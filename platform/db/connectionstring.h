#pragma once

#include <QString>

namespace kovar::db {

// What a libpq connection string (keyword=value pairs or a postgresql:// URI) given to a program
// may hold. A password may not: a command line can be read by every user of the machine (the
// process list) and ends up in shell histories. Passwords come from libpq's own sources.
class ConnectionString
{
public:
    // True when the string names a password, in either form.
    static bool carriesPassword(const QString &conninfo);

    // The refusal of `conninfo` given as the program's `option`, or an empty text when it may be
    // used. A string libpq cannot read is not refused here: connecting reports what is wrong.
    static QString commandLineRefusal(const QString &option, const QString &conninfo);
};

} // namespace kovar::db
