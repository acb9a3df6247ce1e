#pragma once

namespace kovar::json {

// How a mapped value is written in the bank-slip service's JSON document.
enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

} // namespace kovar::json
