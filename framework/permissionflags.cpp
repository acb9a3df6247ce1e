/*
 * Reads the three session denials in one server round trip. coalesce turns a null answer into 0,
 * so a missing answer leaves the operation allowed.
 */
#include "permissionflags.h"

#include <platform/db/field.h>
#include <platform/db/query.h>

namespace kovar::framework {

PermissionFlags PermissionFlags::read()
{
    kovar::db::Query query(QStringLiteral("Data_Base"));
    query.setSql(QStringList{
        QStringLiteral("SELECT coalesce(kovar.pkg_kovar_get_no_insert(),0) NO_INSERT, "
                       "coalesce(kovar.pkg_kovar_get_no_update(),0) NO_UPDATE, "
                       "coalesce(kovar.pkg_kovar_get_no_delete(),0) NO_DELETE"),
    });
    query.open();
    PermissionFlags flags;
    // Only an exact 1 denies; any other value, 2 or -1 included, leaves the operation allowed.
    flags.NO_Insert = query.fieldByName(QStringLiteral("NO_INSERT"))->asInteger() == 1;
    flags.NO_Update = query.fieldByName(QStringLiteral("NO_UPDATE"))->asInteger() == 1;
    flags.NO_Delete = query.fieldByName(QStringLiteral("NO_DELETE"))->asInteger() == 1;
    return flags;
}

} // namespace kovar::framework
