#pragma once

#include <purchasing/records/requestsituation.h>

#include <QList>
#include <QString>

typedef struct pg_conn PGconn;

namespace kovar::purchasing::test {

// One request of the fixture with the columns that decide its situation.
struct FixtureRequest
{
    int numero = 0;               // numero_solicitacao (year FixtureYear)
    int lote = 0;                 // id_solicitacao_lote, 0 for a loose request
    QString origem;               // "P", "C" or "L"
    QString aprovado;             // empty: null
    bool approvalDate = false;
    int processo = -1;            // -1: null
    int ordem = 0;
    bool baixa = false;

    RequestSituation situation() const
    {
        return RequestSituation(aprovado, approvalDate, processo < 0 ? 0 : processo, ordem, baixa);
    }
};

// A small, self-contained set of companies, an employee, materials, loose requests and lots, far
// from the demo data in time so that a period selects only the fixture. Every combination of the
// approval flag (null included), approval date, process (null, 0, given), order (0, positive) and
// write-off date appears as a loose request and as the only request of a lot; one lot holds them
// all and one lot has no request.
class LotFixture
{
public:
    static constexpr int Company = 91;          // the fixture's company, visible to the app login
    static constexpr int OtherCompany = 92;     // also visible
    static constexpr int HiddenCompany = 93;    // not visible to the app login
    static constexpr int FixtureYear = 2001;
    static constexpr int BigLot = 8099001;
    static constexpr int EmptyLot = 8099002;
    static constexpr int Employee = 910001;
    static constexpr int Warehouse = 9101;
    static constexpr int MaterialA = 910001;
    static constexpr int MaterialB = 910002;

    // Writes the fixture through a superuser connection; the app login reads it.
    static void create(PGconn *admin, const QString &appUser);

    static const QList<FixtureRequest> &requests();
    // The lot ids of the one-request lots and of the big lot and the empty lot.
    static QList<int> lots();
    // The requests of a lot in their numbering order (the first is the representative).
    static QList<FixtureRequest> requestsOf(int lote);
    static QList<FixtureRequest> looseRequests();
};

} // namespace kovar::purchasing::test
