#pragma once

#include "closingreportstore.h"

#include <QString>
#include <QVariant>

namespace kovar::db {
class Query;
}

namespace kovar::purchasing {

class LotClosingScreen;

// Closing and reopening a request lot (the lot screen's "Fechar"/"Reabrir" command).
//
// Closing stamps the lot with the user and the server moment and stores its closing report; both
// are written in the one transaction of the lot's save, so a lot is never closed without its
// report: when the report statement, the report file or storing it fails, the transaction rolls
// back, the lot shows open again and the failure goes on to the error window. Reopening, allowed
// only while every request awaits approval (in the list the screen shows and, inside the
// reopening's transaction, as stored), clears the stamp and the stored report the same way.
class LotClosingAction
{
public:
    enum class Outcome { NoRequests, Refused, Declined, Closed, Reopened };

    explicit LotClosingAction(LotClosingScreen &screen, ClosingReportStore store = ClosingReportStore());

    Outcome run();

    // The lot counts as closed when it has a closing user or a closing moment.
    static bool isClosed(const kovar::db::Query &lot);

    static QString semItensMessage();
    static QString reabrirRecusadoMessage();
    static QString reabrirPergunta();
    static QString fecharPergunta();

private:
    struct Stamp
    {
        QVariant usuario;
        QVariant data;
        QVariant situacao;
    };

    Outcome close();
    Outcome reopen();
    bool confirmed(const QString &question) const;
    void saveEdits();
    Stamp stamp() const;
    void setStamp(const Stamp &stamp);
    // Writes `next` on the lot and saves it with `store` in the same transaction; on failure the
    // lot gets back the stamp it had.
    void saveStamp(const Stamp &next, const std::function<void(int lot)> &store);
    // Inside the reopening's transaction: raises when a stored request of the lot no longer
    // awaits approval.
    void requireAwaitingApprovalAsStored(int lot) const;

    LotClosingScreen &m_screen;
    ClosingReportStore m_store;
};

} // namespace kovar::purchasing
