#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kovar::tools {

// Where an imported request's delivery date (PREVISAO_ENTREGA) comes from, as in the request
// editor. With the lead time in use (UTILIZA_LEAD_TIME = 1) the editor sets it to the request
// date plus the material's lead time and lets nobody type it: a line may leave it empty or give
// that same day, and any other day is refused. Without it the user types it, so every line must
// give it, and a file without the column cannot be imported.
class DeliveryDateRule
{
public:
    struct Line
    {
        QDateTime requestDate; // the request's DATA (the lot's date)
        int leadTimeDays = 0;  // the material's lead time; read only with the lead time in use
        QDate fileDate;        // previsao_entrega of the line; null when empty or absent
    };
    struct Verdict
    {
        QDateTime date;  // what the request stores, when the line passes
        QString refusal; // why the line is refused; empty when it passes
    };

    explicit DeliveryDateRule(bool leadTimeInUse)
        : m_leadTimeInUse(leadTimeInUse)
    {
    }

    bool leadTimeInUse() const { return m_leadTimeInUse; }

    // The refusal of a file whose header has (or lacks) the column; empty when it may be read.
    QString headerRefusal(bool columnPresent) const;
    Verdict check(const Line &line) const;

    // What the help and the refusals say about the column, in one place.
    static QString columnRule();

private:
    bool m_leadTimeInUse = false;
};

} // namespace kovar::tools
