#pragma once

#include <QString>

typedef struct pg_conn PGconn;

namespace kovar::purchasing::test {

// Approval rules, materials and lots of company 1 for the request save rules, apart from the demo
// data: cost objects and groups whose rules exist, agree, differ by level or by value, or are
// missing; one material for each way a material can be refused; lots empty or holding a stored
// stock or direct-application request.
class SaveRulesFixture
{
public:
    static constexpr int Company = 1;
    static constexpr int Warehouse = 1;          // its cost object is WarehouseCostObject
    static constexpr int WarehouseCostObject = 106;
    static constexpr int OtherWarehouse = 2;
    static constexpr int Employee = 1;           // the app login's employee, own cost object 102
    static constexpr int EmployeeCostObject = 102;
    static constexpr int Family = 91;

    // Cost objects (the app login may charge all of them).
    static constexpr int CostLevelsA = 9001;     // by levels: maria, pedro
    static constexpr int CostLevelsB = 9002;     // the same levels
    static constexpr int CostLevelsOther = 9003; // other levels
    static constexpr int CostByValue = 9004;     // by value only
    static constexpr int CostWithoutRules = 9009;

    // Materials of family 91 (group in the comment), all released, buyable, with a default unit
    // "UN" and a stock record in Warehouse, unless said otherwise.
    static constexpr int MatLevelsA = 910101;        // group 1: levels maria, pedro; no confirmation
    static constexpr int MatLevelsB = 910102;        // group 2: the same levels
    static constexpr int MatLevelsOther = 910103;    // group 3: other levels
    static constexpr int MatByValue = 910104;        // group 4: by value only
    static constexpr int MatWithoutRules = 910105;   // group 5: no rules; needs confirmation
    static constexpr int MatGroupInactive = 910106;  // group 6: inactive
    static constexpr int MatDirect = 910107;         // group 1, a direct-application material
    static constexpr int MatProduct = 910108;        // group 1, a product without stock record
    static constexpr int MatBlocked = 910109;        // group 1, blocked by its history
    static constexpr int MatNoUnit = 910110;         // group 1, no default unit
    static constexpr int MatNotReleased = 910111;    // group 1, no release date
    static constexpr int MatNotBuyable = 910112;     // group 1, identification forbids buying
    static constexpr int MatOtherWarehouse = 910113; // group 1, stock record only in OtherWarehouse
    static constexpr int MatConfirmaNull = 910114;   // group 1, identification without a flag
    static constexpr int MatNotPermitted = 910115;   // group 8: the app login may not request it
    static constexpr int MatGroupNull = 910116;      // group 7: active flag null

    static constexpr int GroupStockAccount = 1302;       // the groups' own stock account
    static constexpr int GroupTableStockAccount = 1303;  // the group account table's (company 1)

    // Lots of company 1, dated LotDate.
    static constexpr int LotEmpty = 9910001;
    static constexpr int LotStock = 9910002;     // one stored stock request of group 1
    static constexpr int LotDirect = 9910003;    // one stored direct-application request, CostLevelsA
    static constexpr int LotToEmpty = 9910004;   // one stored direct-application request, CostLevelsOther
    static constexpr int LotOrdered = 9910005;   // stored group 3 (inserted first, higher number), group 1
    static constexpr int StoredYear = 2001;
    static QString lotDate() { return QStringLiteral("2026-03-10"); }

    static void create(PGconn *admin, const QString &appUser);

    // The approval-authority cases, on top of create(): rule sets by value that agree or differ in
    // a ceiling or an approver, one rule set holding another, levels 3 and 4, and rules of another
    // company (2) beside or instead of company 1's; each with a lot whose first stored request
    // carries the reference rules.
    // Cost objects (direct application):
    static constexpr int CostValueMaria = 9011;       // by value: 1000 maria
    static constexpr int CostValueMariaB = 9012;      // the same value rows
    static constexpr int CostValueCeiling = 9013;     // by value: 2000 maria
    static constexpr int CostValueJoana = 9014;       // by value: 1000 joana
    static constexpr int CostValueWide = 9015;        // by value: 1000 maria and 5000 maria, pedro
    static constexpr int CostLevel3 = 9016;           // levels maria, pedro, ana
    static constexpr int CostLevel4 = 9017;           // levels maria, pedro, -, bruno
    static constexpr int CostOtherCompanyToo = 9018;  // levels maria, pedro; company 2 also carlos
    static constexpr int CostOtherCompanyOnly = 9019; // levels maria, pedro of company 2 only
    static constexpr int CostTwoLevelSets = 9020;     // levels maria, pedro and carlos
    // Materials of family 91 whose groups (in the comment) carry the stock counterparts.
    static constexpr int MatValueMaria = 910121;        // group 11: by value 1000 maria
    static constexpr int MatValueMariaB = 910122;       // group 12: the same
    static constexpr int MatValueCeiling = 910123;      // group 13: by value 2000 maria
    static constexpr int MatLevel3 = 910124;            // group 14: levels maria, pedro, ana
    static constexpr int MatOtherCompanyToo = 910125;   // group 15: levels maria, pedro; company 2 carlos
    static constexpr int MatOtherCompanyOnly = 910126;  // group 16: company 2's rules only
    static constexpr int MatValueWide = 910127;         // group 17: 1000 maria and 5000 maria, pedro
    static constexpr int MatValueJoana = 910128;        // group 18: by value 1000 joana
    static constexpr int MatLevel4 = 910129;            // group 19: levels maria, pedro, -, bruno
    // Lots whose one stored request is the reference.
    static constexpr int LotStockValue = 9910011;       // stock, MatValueMaria
    static constexpr int LotStockValueWide = 9910012;   // stock, MatValueWide
    static constexpr int LotDirectValue = 9910013;      // direct application, CostValueMaria
    static constexpr int LotDirectValueWide = 9910014;  // direct application, CostValueWide
    static constexpr int LotDirectTwoSets = 9910015;    // direct application, CostTwoLevelSets
    static constexpr int LotDirectOtherCompany = 9910016; // direct application, CostOtherCompanyToo
    static constexpr int LotStockOtherCompany = 9910017;  // stock, MatOtherCompanyToo
    static void createAuthorityCases(PGconn *admin);
};

} // namespace kovar::purchasing::test
