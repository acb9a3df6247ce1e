/*
 * Unit-tests the request situation rules with Qt Test data-driven slots. The rules cover how a
 * request's approval flag, approval date, process number, order number and write-off mark map to
 * situation flags inside a lot and on its own, and which text colour each combination gets. They
 * also cover which loose requests and lots the check-box filter lets through, how a lot's counters
 * add up, and the captions of origin and type codes. Each *_data slot builds rows that its paired
 * slot reads with QFETCH and checks against one call. The int "utilizaBaixa" column is the
 * write-off switch passed to every call: the cases expect 1 to make written-off requests count as
 * written off and 0 to ignore the mark.
 */
#include <purchasing/lots/lotcounters.h>
#include <purchasing/records/requestcodes.h>
#include <purchasing/records/requestsituation.h>
#include <purchasing/records/situationcolours.h>
#include <purchasing/records/situationfilter.h>

#include <QTest>

using namespace kovar::purchasing;

// Declaring both types as metatypes lets QTest::addColumn and QFETCH carry them as test data
// columns.
Q_DECLARE_METATYPE(kovar::purchasing::Situations)
Q_DECLARE_METATYPE(kovar::purchasing::RequestSituation)

namespace {

// Only zero versus nonzero matters for the process number: the "process 0 is no process" case
// treats 0 as no process at all.
constexpr double Process = 7;
// Nonzero order number; with a process it makes a request count as bought.
constexpr double Order = 1234;

// Flag texts used by the cases: "P" awaiting, "S" approved, "N" rejected, and "" or "I"
// incomplete; approvalDate says whether an approval date is set and baixa whether the request is
// written off.
RequestSituation request(const QString &aprovado, bool approvalDate, double processo, double ordem, bool baixa)
{
    return RequestSituation(aprovado, approvalDate, processo, ordem, baixa);
}

} // namespace

class tst_RequestSituation : public QObject
{
    Q_OBJECT

private slots:
    void lotSituations_data();
    void lotSituations();
    void looseSituations_data();
    void looseSituations();
    void incompleteSpellings();
    void browserTextColour_data();
    void browserTextColour();
    void lotDetailColour_data();
    void lotDetailColour();
    void filterLooseRequest_data();
    void filterLooseRequest();
    void filterLot_data();
    void filterLot();
    void lotCounters();
    void codeCaptions_data();
    void codeCaptions();
};

// Inside a lot an approved request needs no approval date, and a process turns approved into
// InPurchasing alone while awaiting keeps both flags. A rejected request ignores its process, and
// an incomplete one counts nowhere unless it is bought.
void tst_RequestSituation::lotSituations_data()
{
    QTest::addColumn<RequestSituation>("req");
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<Situations>("expected");

    using S = Situation;
    QTest::newRow("awaiting") << request("P", false, 0, 0, false) << 1 << Situations(S::AwaitingApproval);
    QTest::newRow("awaiting with process also in purchasing")
        << request("P", false, Process, 0, false) << 1 << (S::AwaitingApproval | S::InPurchasing);
    QTest::newRow("approved without process") << request("S", true, 0, 0, false) << 1 << Situations(S::Approved);
    QTest::newRow("approved, no approval date still approved for a lot")
        << request("S", false, 0, 0, false) << 1 << Situations(S::Approved);
    QTest::newRow("approved in process is in purchasing only")
        << request("S", true, Process, 0, false) << 1 << Situations(S::InPurchasing);
    QTest::newRow("approved and bought") << request("S", true, Process, Order, false) << 1 << Situations(S::Bought);
    QTest::newRow("rejected") << request("N", true, 0, 0, false) << 1 << Situations(S::Rejected);
    QTest::newRow("rejected with process is not in purchasing")
        << request("N", true, Process, 0, false) << 1 << Situations(S::Rejected);
    QTest::newRow("incomplete counts nowhere") << request("", false, 0, 0, false) << 1 << Situations();
    QTest::newRow("incomplete with process counts nowhere") << request("", false, Process, 0, false) << 1 << Situations();
    // With switch 0 and both a process and an order, a request with no flag text still counts as
    // bought, so the bought rule runs before the incomplete rule.
    QTest::newRow("incomplete but bought") << request("", false, Process, Order, false) << 0 << Situations(S::Bought);
    // With the switch on, the write-off replaces every other flag, even Bought; with it off, the
    // same request falls back to Bought.
    QTest::newRow("switch on: written off counts only as written off")
        << request("S", true, Process, Order, true) << 1 << Situations(S::WrittenOff);
    QTest::newRow("switch off: written off counts by its state")
        << request("S", true, Process, Order, true) << 0 << Situations(S::Bought);
    QTest::newRow("switch off: awaiting written off") << request("P", false, 0, 0, true) << 0 << Situations(S::AwaitingApproval);
    // With the switch on, even an incomplete request counts, as written off, although without the
    // mark it counts nowhere.
    QTest::newRow("switch on: incomplete written off") << request("", false, 0, 0, true) << 1 << Situations(S::WrittenOff);
    QTest::newRow("process 0 is no process") << request("S", true, 0, 0, false) << 0 << Situations(S::Approved);
}

void tst_RequestSituation::lotSituations()
{
    QFETCH(RequestSituation, req);
    QFETCH(int, utilizaBaixa);
    QFETCH(Situations, expected);
    QCOMPARE(req.lotSituations(utilizaBaixa), expected);
}

// Loose requests follow different rules than lot members: Approved needs an approval date,
// awaiting with a date gives no flag, and a process without an order adds InPurchasing whatever
// the approval flag. With the switch on, WrittenOff is added next to the other flags rather than
// replacing them.
void tst_RequestSituation::looseSituations_data()
{
    QTest::addColumn<RequestSituation>("req");
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<Situations>("expected");

    using S = Situation;
    QTest::newRow("awaiting without approval date") << request("P", false, 0, 0, false) << 1 << Situations(S::AwaitingApproval);
    QTest::newRow("awaiting with approval date is no flag") << request("P", true, 0, 0, false) << 1 << Situations();
    QTest::newRow("approved needs its approval date") << request("S", false, 0, 0, false) << 1 << Situations();
    QTest::newRow("approved with date") << request("S", true, 0, 0, false) << 1 << Situations(S::Approved);
    QTest::newRow("approved written off, switch on: approved and written off")
        << request("S", true, 0, 0, true) << 1 << (S::Approved | S::WrittenOff);
    QTest::newRow("rejected") << request("N", true, 0, 0, false) << 0 << Situations(S::Rejected);
    // With the switch off, a written-off rejected request still loses its Rejected flag and has
    // none, unlike the approved case above.
    QTest::newRow("rejected written off is no longer rejected, switch off")
        << request("N", true, 0, 0, true) << 0 << Situations();
    QTest::newRow("rejected written off, switch on") << request("N", true, 0, 0, true) << 1 << Situations(S::WrittenOff);
    QTest::newRow("process without order, whatever the approval")
        << request("N", true, Process, 0, false) << 1 << (S::Rejected | S::InPurchasing);
    QTest::newRow("bought written off, switch on") << request("S", true, Process, Order, true) << 1 << (S::Bought | S::WrittenOff);
    // An incomplete loose request is listed under InPurchasing once it has a process, while the
    // same request in a lot counts nowhere.
    QTest::newRow("incomplete with process") << request("", false, Process, 0, false) << 1 << Situations(S::InPurchasing);
    QTest::newRow("incomplete alone") << request("", false, 0, 0, false) << 1 << Situations();
}

void tst_RequestSituation::looseSituations()
{
    QFETCH(RequestSituation, req);
    QFETCH(int, utilizaBaixa);
    QFETCH(Situations, expected);
    QCOMPARE(req.looseSituations(utilizaBaixa), expected);
}

// isIncomplete accepts both the empty flag and "I"; "P" is a real flag.
void tst_RequestSituation::incompleteSpellings()
{
    // The list statements show a missing approval flag as "I".
    QVERIFY(request("I", false, 0, 0, false).isIncomplete());
    QVERIFY(request("", false, 0, 0, false).isIncomplete());
    QVERIFY(!request("P", false, 0, 0, false).isIncomplete());
    // "I" with a process counts nowhere in a lot, exactly like the empty flag in
    // lotSituations_data.
    QCOMPARE(request("I", false, Process, 0, false).lotSituations(1), Situations());
}

// browserTextColour works on raw column values, not a RequestSituation. The row names number its
// rules, tried in order with the first match winning. For example, "P" with a process stops at
// rule 1 (purple) before rule 4 (blue), and a written-off incomplete request is gray (rule 6)
// because rule 7 comes later.
void tst_RequestSituation::browserTextColour_data()
{
    QTest::addColumn<QString>("aprovado");
    QTest::addColumn<double>("processo");
    QTest::addColumn<double>("ordem");
    QTest::addColumn<QString>("baixa");
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<QColor>("expected");

    // A null string means no write-off date; any date text in baixa marks the request as written
    // off.
    const QString none;
    const QString baixa = QStringLiteral("10/03/2024");
    const QColor purple(QRgb(0x800080)), green(QRgb(0x008000)), red(QRgb(0xFF0000)), blue(QRgb(0x0000FF)),
        black(QRgb(0x000000)), gray(QRgb(0x808080));

    QTest::newRow("1 awaiting purple") << "P" << 0.0 << 0.0 << none << 1 << purple;
    QTest::newRow("1 awaiting beats in purchasing") << "P" << Process << 0.0 << none << 1 << purple;
    QTest::newRow("2 approved green") << "S" << 0.0 << 0.0 << none << 1 << green;
    // An order without a process leaves an approved request green, so rule 5 (black) needs the
    // process as well as the order.
    QTest::newRow("2 approved but ordered with no process is green") << "S" << 0.0 << Order << none << 0 << green;
    QTest::newRow("3 rejected red") << "N" << Process << 0.0 << none << 1 << red;
    QTest::newRow("4 approved in process blue") << "S" << Process << 0.0 << none << 1 << blue;
    QTest::newRow("4 incomplete in process blue") << "I" << Process << 0.0 << none << 1 << blue;
    QTest::newRow("5 bought black") << "S" << Process << Order << none << 1 << black;
    QTest::newRow("6 written off gray, switch on") << "S" << 0.0 << 0.0 << baixa << 1 << gray;
    QTest::newRow("6 written off awaiting gray") << "P" << 0.0 << 0.0 << baixa << 1 << gray;
    QTest::newRow("6 written off incomplete gray before rule 7") << "I" << 0.0 << 0.0 << baixa << 1 << gray;
    QTest::newRow("switch off: written off keeps its situation") << "S" << 0.0 << 0.0 << baixa << 0 << green;
    QTest::newRow("switch off: written off bought") << "S" << Process << Order << baixa << 0 << black;
    // Without a flag, a process or a write-off the request is black, not purple.
    QTest::newRow("7 incomplete black") << "I" << 0.0 << 0.0 << none << 1 << black;
    QTest::newRow("7 incomplete, switch off, written off") << "I" << 0.0 << 0.0 << baixa << 0 << black;
    // Flag text matching no rule falls through to the purple fallback, as the empty text does on
    // the next row.
    QTest::newRow("8 otherwise purple (unknown flag)") << "X" << 0.0 << 0.0 << none << 1 << purple;
    QTest::newRow("8 empty flag text is purple") << "" << 0.0 << 0.0 << none << 1 << purple;
    // A switch value of 2 is neither on nor off: an approved request that would be green gets the
    // fallback purple.
    QTest::newRow("8 switch neither 0 nor 1: nothing is live") << "S" << 0.0 << 0.0 << none << 2 << purple;
}

void tst_RequestSituation::browserTextColour()
{
    QFETCH(QString, aprovado);
    QFETCH(double, processo);
    QFETCH(double, ordem);
    QFETCH(QString, baixa);
    QFETCH(int, utilizaBaixa);
    QFETCH(QColor, expected);
    // Comparing name() checks only the #rrggbb text, so alpha and colour spec play no part.
    QCOMPARE(SituationColours::browserTextColour(aprovado, processo, ordem, baixa, utilizaBaixa).name(),
             expected.name());
}

// lotDetailColour applies its own order on a RequestSituation. Awaiting-with-process is purple as
// the first rule, and an incomplete request is purple here where browserTextColour makes it black.
void tst_RequestSituation::lotDetailColour_data()
{
    QTest::addColumn<RequestSituation>("req");
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<QString>("expected");

    QTest::newRow("awaiting in process is purple (first rule)") << request("P", false, Process, 0, false) << 1 << "#800080";
    QTest::newRow("approved green") << request("S", true, 0, 0, false) << 1 << "#008000";
    QTest::newRow("rejected red") << request("N", true, 0, 0, false) << 1 << "#ff0000";
    QTest::newRow("in purchasing blue") << request("S", true, Process, 0, false) << 1 << "#0000ff";
    QTest::newRow("bought black") << request("S", true, Process, Order, false) << 1 << "#000000";
    QTest::newRow("written off gray") << request("S", true, Process, Order, true) << 1 << "#808080";
    QTest::newRow("incomplete purple") << request("", false, 0, 0, false) << 1 << "#800080";
}

void tst_RequestSituation::lotDetailColour()
{
    QFETCH(RequestSituation, req);
    QFETCH(int, utilizaBaixa);
    QFETCH(QString, expected);
    QCOMPARE(req.lotDetailColour(utilizaBaixa).name(), expected);
}

// SituationFilter takes the checked situation boxes plus the Incompletas box and answers whether a
// loose request is listed, given the switch.
void tst_RequestSituation::filterLooseRequest_data()
{
    QTest::addColumn<Situations>("checked");
    QTest::addColumn<bool>("incompletas");
    QTest::addColumn<RequestSituation>("req");
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<bool>("listed");

    using S = Situation;
    // The same three situations are the boxes the screen starts with checked (see components in
    // the screen tests).
    const Situations defaults = S::AwaitingApproval | S::Approved | S::InPurchasing;
    QTest::newRow("defaults list awaiting") << defaults << false << request("P", false, 0, 0, false) << 1 << true;
    QTest::newRow("defaults skip rejected") << defaults << false << request("N", true, 0, 0, false) << 1 << false;
    QTest::newRow("defaults skip bought") << defaults << false << request("S", true, Process, Order, false) << 1 << false;
    // With the switch on an approved written-off loose request keeps Approved next to WrittenOff,
    // so the Approved box alone still lists it.
    QTest::newRow("approved written off still listed, switch on")
        << Situations(S::Approved) << false << request("S", true, 0, 0, true) << 1 << true;
    // Incompletas never lets a loose request through, with or without a process.
    QTest::newRow("incompletas alone never lists a loose request")
        << Situations() << true << request("", false, 0, 0, false) << 1 << false;
    QTest::newRow("incompletas alone, loose in process") << Situations() << true << request("", false, Process, 0, false) << 1 << false;
    QTest::newRow("nothing checked lists nothing") << Situations() << false << request("P", false, 0, 0, false) << 1 << false;
    // WrittenOff in the checked set does not act as a box: the written-off approved request is not
    // listed through it.
    QTest::newRow("written-off box is no filter")
        << Situations(S::WrittenOff) << false << request("S", true, 0, 0, true) << 1 << false;
}

void tst_RequestSituation::filterLooseRequest()
{
    QFETCH(Situations, checked);
    QFETCH(bool, incompletas);
    QFETCH(RequestSituation, req);
    QFETCH(int, utilizaBaixa);
    QFETCH(bool, listed);
    QCOMPARE(SituationFilter(checked, incompletas).acceptsLooseRequest(req, utilizaBaixa), listed);
}

// acceptsLot judges a whole lot by one representative request. A default-constructed
// RequestSituation stands for a lot without requests, which only Incompletas lets through. A
// written-off representative with the switch on counts only as WrittenOff, so the Approved box
// skips it, while with the switch off it is listed as approved.
void tst_RequestSituation::filterLot_data()
{
    QTest::addColumn<Situations>("checked");
    QTest::addColumn<bool>("incompletas");
    QTest::addColumn<RequestSituation>("representative");
    QTest::addColumn<int>("utilizaBaixa");
    QTest::addColumn<bool>("listed");

    using S = Situation;
    QTest::newRow("lot without requests through incompletas") << Situations() << true << RequestSituation() << 1 << true;
    QTest::newRow("lot without requests not through the others")
        << (S::AwaitingApproval | S::Approved | S::Rejected | S::InPurchasing | S::Bought) << false
        << RequestSituation() << 1 << false;
    QTest::newRow("incompletas alone skips an awaiting lot") << Situations() << true << request("P", false, 0, 0, false) << 1 << false;
    QTest::newRow("written-off representative, switch on, approved box")
        << Situations(S::Approved) << false << request("S", true, 0, 0, true) << 1 << false;
    QTest::newRow("written-off representative, switch off, approved box")
        << Situations(S::Approved) << false << request("S", true, 0, 0, true) << 0 << true;
    QTest::newRow("written-off incomplete representative through incompletas")
        << Situations() << true << request("", false, 0, 0, true) << 1 << true;
    QTest::newRow("approved lot needs no approval date") << Situations(S::Approved) << false << request("S", false, 0, 0, false) << 1 << true;
    // An incomplete representative with a process is not InPurchasing in a lot, so the Em Compras
    // box does not list it.
    QTest::newRow("incomplete in process is not em compras") << Situations(S::InPurchasing) << false
                                                             << request("", false, Process, 0, false) << 1 << false;
}

void tst_RequestSituation::filterLot()
{
    QFETCH(Situations, checked);
    QFETCH(bool, incompletas);
    QFETCH(RequestSituation, representative);
    QFETCH(int, utilizaBaixa);
    QFETCH(bool, listed);
    QCOMPARE(SituationFilter(checked, incompletas).acceptsLot(representative, utilizaBaixa), listed);
}

// add(request, switch) counts each request once in quantidadeSolicitacao and once in every
// situation lotSituations gives it. Trace with the switch off: the bought request adds 1 to
// Bought, the plain awaiting one 1 to Awaiting, and the awaiting one with a process 1 to both
// Awaiting and InPurchasing, giving 2, 1 and 1.
void tst_RequestSituation::lotCounters()
{
    // All written off: with the switch on they count only as written off.
    const QList<RequestSituation> lot = {request("S", true, Process, Order, true), request("P", false, 0, 0, true),
                                         request("P", false, Process, 0, true)};
    LotCounters on;
    LotCounters off;
    for (const RequestSituation &r : lot) {
        on.add(r, 1);
        off.add(r, 0);
    }
    QCOMPARE(on.quantidadeSolicitacao(), 3);
    QCOMPARE(on.count(Situation::WrittenOff), 3);
    QCOMPARE(on.count(Situation::AwaitingApproval) + on.count(Situation::Bought) + on.count(Situation::InPurchasing), 0);
    QCOMPARE(off.count(Situation::WrittenOff), 0);
    QCOMPARE(off.count(Situation::AwaitingApproval), 2);
    QCOMPARE(off.count(Situation::InPurchasing), 1); // overlaps with awaiting: counters need not add up
    QCOMPARE(off.count(Situation::Bought), 1);
    // A fresh LotCounters starts every situation at zero.
    QCOMPARE(LotCounters().count(Situation::Approved), 0);
}

// origemCaption gives "Padrão" for "P" and "Console" for any other code outside a lot, "Lote" when
// inLot is true; tipoCaption knows only 1 and 2 and returns empty text for others.
void tst_RequestSituation::codeCaptions_data()
{
    QTest::addColumn<QString>("origem");
    QTest::addColumn<bool>("inLot");
    QTest::addColumn<QString>("caption");
    QTest::newRow("P standard") << "P" << false << "Padrão";
    QTest::newRow("C console") << "C" << false << "Console";
    QTest::newRow("anything else console") << "X" << false << "Console";
    QTest::newRow("lot") << "L" << true << "Lote";
}

void tst_RequestSituation::codeCaptions()
{
    QFETCH(QString, origem);
    QFETCH(bool, inLot);
    QFETCH(QString, caption);
    QCOMPARE(codes::origemCaption(origem, inLot), caption);
    QCOMPARE(codes::tipoCaption(1), QStringLiteral("Estoque"));
    QCOMPARE(codes::tipoCaption(2), QStringLiteral("Aplicação Direta"));
    QVERIFY(codes::tipoCaption(3).isEmpty());
}

// Runs the slots without creating a QApplication; these checks use no widgets.
QTEST_APPLESS_MAIN(tst_RequestSituation)
#include "tst_requestsituation.moc"
