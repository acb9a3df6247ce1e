/*
 * Decides the delivery date an imported request stores and words every refusal about it. Without
 * the lead time, the date comes only from the file, and a line without one is refused. With the
 * lead time, the date is the request date plus the material's lead time, and a file date may only
 * repeat it.
 */
#include "deliverydaterule.h"

namespace kovar::tools {

namespace {

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

const QString WithoutLeadTime = QStringLiteral(
    "the lead time is not in use (UTILIZA_LEAD_TIME = 0), so every line gives its delivery date as dd/mm/yyyy");

} // namespace

QString DeliveryDateRule::columnRule()
{
    return QStringLiteral(
        "previsao_entrega, the delivery date: with the lead time in use (UTILIZA_LEAD_TIME = 1) it is the\n"
        "request date plus the material's lead time, as the request editor sets it; leave it empty (or give\n"
        "that same date). Without the lead time the column is required and every line gives the date.");
}

QString DeliveryDateRule::headerRefusal(bool columnPresent) const
{
    // Only a missing column while the lead time is off refuses the header.
    if (columnPresent || m_leadTimeInUse)
        return QString();
    return QStringLiteral("the column \"previsao_entrega\" is required: ") + WithoutLeadTime;
}

DeliveryDateRule::Verdict DeliveryDateRule::check(const Line &line) const
{
    Verdict verdict;
    if (!m_leadTimeInUse) {
        if (!line.fileDate.isValid()) {
            verdict.refusal = QStringLiteral("previsao_entrega is empty: ") + WithoutLeadTime;
            return verdict;
        }
        // The file date is stored at the start of that day.
        verdict.date = line.fileDate.startOfDay();
        return verdict;
    }
    if (!line.requestDate.isValid()) {
        verdict.refusal = QStringLiteral("the request has no date, so the lead time gives it no delivery date");
        return verdict;
    }
    // addDays keeps the request's time of day. A request dated the 10th with 5 days of lead time
    // gives the 15th.
    verdict.date = line.requestDate.addDays(line.leadTimeDays);
    // Only the calendar day is compared, so a file date that matches passes even though the stored
    // value carries the request's time.
    if (line.fileDate.isValid() && line.fileDate != verdict.date.date()) {
        verdict.refusal = QStringLiteral("previsao_entrega %1 differs from the delivery date that the lead time sets, %2 "
                                         "(the request date %3 plus %4 days of the material's lead time): leave it empty")
                              .arg(dayText(line.fileDate), dayText(verdict.date.date()),
                                   dayText(line.requestDate.date()))
                              .arg(line.leadTimeDays);
        // Cleared so that a refused line carries no date.
        verdict.date = QDateTime();
    }
    return verdict;
}

} // namespace kovar::tools
