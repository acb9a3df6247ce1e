#pragma once

#include <purchasing/records/saverefusal.h>

#include <QString>
#include <QVariant>

#include <optional>

namespace kovar::db {
class Query;
}

namespace kovar::purchasing {

// The rules of a request lot's header that hold wherever a lot is created: the defaults of a new
// lot and the check before it is saved. The lot browser runs them on its list query; the bulk
// import runs them on its own lot row.
class LotRules
{
public:
    // Fills a new lot row: the user's employee as requester, a number from the lot sequence, the
    // company (`company`; the session's when null or 0) with its description, the workstation's
    // moment as the lot date and creation moment, the creating user, lot origin, stock type, no
    // priority.
    static void applyDefaults(kovar::db::Query &lot, QVariant company);

    // The refusal of a lot that cannot be saved as it stands (no description), if any.
    static std::optional<SaveRefusal> checkBeforePost(const kovar::db::Query &lot);

    static QString descricaoObrigatoriaMessage();
};

} // namespace kovar::purchasing
