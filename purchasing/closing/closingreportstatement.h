#pragma once

#include <QStringList>

namespace kovar::purchasing {

// The statement of the lot's closing report: one row per request of the lot (parameter
// :id_solicitacao_lote, an integer), ordered by material, in two steps: the request's data with
// its company, warehouse and requester, then the stock and consumption figures of its material.
// A request whose material has no active stock record in the request's warehouse is left out.
// The average cost and the last purchase price are numbers of 6 digits with 2 decimals: a value
// that does not fit makes the statement fail rather than print a wrong figure.
class ClosingReportStatement
{
public:
    static QStringList sql();
};

} // namespace kovar::purchasing
