// The request lot browser on the scale databases.
//
// 1. The list statement, which counts only the lots its situation boxes let through, against the
//    list that counts every lot of the period first (as it was): both bare over libpq, with the
//    browser's first values, alternating, in one session; their rows must be the same.
// 2. The browser's re-query (parameters set, MainTable opened, grid model reset) for one company
//    and the default 30-day window against the same statement with the same values over libpq.
//    It also times re-queries that only change the situation check boxes, and prints the plan.
// 3. How a re-query grows: re-query time and rows shown for windows of 30, 90 and 365 days on the
//    scale database and on a larger one (--growth-db, or KOVAR_BENCH_GROWTH_DB as ./kovar bench
//    sets it), and the time per row shown on the larger one against the usual one. The two
//    databases take turns run by run, so that a machine that speeds up or slows down during the
//    table (a virtual machine does, by a third over minutes) weighs on both sides alike.
//
//   bench_lotbrowser --db CONNINFO [--growth-db CONNINFO] [--company N] [--runs N]

#include <bench/benchoptions.h>
#include <bench/benchsamples.h>
#include <bench/benchsession.h>
#include <bench/benchtarget.h>
#include <bench/hostwindow.h>
#include <purchasing/lots/lotbrowserstatements.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>

#include <platform/db/database.h>
#include <platform/db/query.h>
#include <platform/db/sqlstatement.h>
#include <platform/ui/dateedit.h>
#include <platform/ui/grid.h>
#include <session/tdatamodule_library.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using kovar::bench::BenchSession;
using kovar::bench::median;

// A statement of the browser with the values that its MainTable has bound, as text.
struct BareStatement
{
    QByteArray serverText;
    std::vector<QByteArray> values;
};

BareStatement bareStatement(const QStringList &sql, kovar::db::Query &mainTable)
{
    const kovar::db::SqlStatement statement = kovar::db::SqlStatement::parse(sql.join(QLatin1Char('\n')));
    BareStatement bare;
    bare.serverText = statement.serverText().toUtf8();
    for (const QString &name : statement.paramNames()) {
        const kovar::db::Param *param = mainTable.params().findParam(name);
        if (!param || param->isNull()) {
            bare.values.push_back(QByteArray());
            continue;
        }
        const QVariant value = param->value();
        bare.values.push_back(value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate).toUtf8()
                                                                  : value.toString().toUtf8());
    }
    return bare;
}

double timeBare(PGconn *conn, const BareStatement &bare, int *rows)
{
    QElapsedTimer timer;
    timer.start();
    PGresult *res = BenchSession::run(conn, bare.serverText, bare.values);
    const double ms = timer.nsecsElapsed() / 1e6;
    *rows = PQntuples(res);
    PQclear(res);
    return ms;
}

// The rows of a statement as sorted lines of text: the two lists must hold the same rows. (Rows of
// the same number, a lot and a loose request, may come in either order from either statement.)
QStringList rowsOf(PGconn *conn, const BareStatement &bare)
{
    PGresult *res = BenchSession::run(conn, bare.serverText, bare.values);
    QStringList rows;
    for (int r = 0; r < PQntuples(res); ++r) {
        QStringList values;
        for (int c = 0; c < PQnfields(res); ++c)
            values << (PQgetisnull(res, r, c) ? QStringLiteral("<null>") : QString::fromUtf8(PQgetvalue(res, r, c)));
        rows << values.join(QLatin1Char('|'));
    }
    PQclear(res);
    rows.sort();
    return rows;
}

double timeRequery(kovar::purchasing::TF_SolicitacaoCompraLote &screen)
{
    QElapsedTimer timer;
    timer.start();
    screen.B_LocalizaClick();
    return timer.nsecsElapsed() / 1e6;
}

void printPlan(PGconn *conn, const BareStatement &bare)
{
    PGresult *res = BenchSession::run(conn, "EXPLAIN (ANALYZE, BUFFERS, COSTS OFF) " + bare.serverText, bare.values);
    bool seqScanRequests = false;
    std::printf("\nplan:\n");
    for (int i = 0; i < PQntuples(res); ++i) {
        const QString line = QString::fromUtf8(PQgetvalue(res, i, 0));
        std::printf("  %s\n", line.toUtf8().constData());
        if (line.contains(QLatin1String("Seq Scan on solicitacao_compra"))
            || line.contains(QLatin1String("Seq Scan on solicitacao_lote")))
            seqScanRequests = true;
    }
    PQclear(res);
    std::printf("\nrequests and lots read through indexes: %s\n", seqScanRequests ? "NO (sequential scan)" : "yes");
}

// One cell of the growth table: the browser's re-query for a window of `days` up to `today`.
struct GrowthCell
{
    double ms = 0;
    int rows = 0;
    double perRowUs() const { return rows ? ms * 1000 / rows : 0; }
};

// The growth table's cells of one window: the browser re-queried on the usual and on the larger
// database in turns, the order swapped every run, after one warming re-query on each.
struct GrowthRow
{
    int days = 0;
    GrowthCell usual, larger;
};

template<typename UseConnection>
GrowthRow growthRow(kovar::purchasing::TF_SolicitacaoCompraLote &screen, const UseConnection &useConnection,
                    PGconn *usualConn, PGconn *largerConn, const QDate &today, int days, int runs)
{
    GrowthRow row;
    row.days = days;
    std::vector<double> usualTimes, largerTimes;
    const auto requery = [&](PGconn *conn, GrowthCell &cell, std::vector<double> *times) {
        useConnection(conn);
        screen.edtDataFinal()->setDate(today);
        screen.edtDataInicial()->setDate(today.addDays(-days));
        const double ms = timeRequery(screen);
        if (times)
            times->push_back(ms);
        cell.rows = screen.cxGridPrincipal()->dataSetModel()->rowCount();
    };
    requery(usualConn, row.usual, nullptr); // warms the window's pages
    requery(largerConn, row.larger, nullptr);
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            requery(usualConn, row.usual, &usualTimes);
            requery(largerConn, row.larger, &largerTimes);
        } else {
            requery(largerConn, row.larger, &largerTimes);
            requery(usualConn, row.usual, &usualTimes);
        }
    }
    row.usual.ms = median(usualTimes);
    row.larger.ms = median(largerTimes);
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        const kovar::bench::BenchOptions options(app.arguments());
        const QString conninfo = options.required(
            "--db", "usage: bench_lotbrowser --db CONNINFO [--growth-db CONNINFO] [--company N] [--runs N]");
        const QString growthConninfo = options.text("--growth-db", qEnvironmentVariable("KOVAR_BENCH_GROWTH_DB"));
        const int company = options.number("--company", 1);
        const int runs = options.number("--runs", 15, 3);

        // Two sessions of the same login: the browser's (adopted by the data module, as the host
        // hands it over) and one for the bare statements.
        PGconn *browserConn = BenchSession::connectAsUser(conninfo, company);
        PGconn *bareConn = BenchSession::connectAsUser(conninfo, company);

        kovar::session::TDataModule_Library module;
        kovar::session::DataModule_Library = &module;
        module.Database1().adoptHandle(browserConn);

        double hostSetUpMs = 0;
        const auto hostWindow = kovar::bench::showHostWindow(&hostSetUpMs);

        QElapsedTimer showTimer;
        showTimer.start();
        kovar::purchasing::TF_SolicitacaoCompraLote screen;
        const double createMs = showTimer.nsecsElapsed() / 1e6;
        screen.show(); // FormShow: company, default period, first query
        const double showMs = showTimer.nsecsElapsed() / 1e6;

        kovar::db::Query &mainTable = *screen.MainTable();
        const BareStatement bare = bareStatement(kovar::purchasing::LotBrowserStatements::mainTable(), mainTable);
        const BareStatement perLot =
            bareStatement(kovar::purchasing::LotBrowserStatements::mainTableCountedPerLot(), mainTable);
        const QDate today = mainTable.paramByName("data_final").value().toDate();
        std::printf("company %d, period %s .. %s, %d runs\n", company,
                    qPrintable(mainTable.paramByName("data_inicial").value().toString()),
                    qPrintable(today.toString(Qt::ISODate)), runs);

        // 1. The list against the list counted per lot, bare, alternating.
        const bool sameRows = rowsOf(bareConn, bare) == rowsOf(bareConn, perLot);
        int listRows = 0, perLotRows = 0;
        for (int i = 0; i < 2; ++i) {
            timeBare(bareConn, perLot, &perLotRows);
            timeBare(bareConn, bare, &listRows);
        }
        std::vector<double> listTimes, perLotTimes;
        for (int i = 0; i < runs; ++i) {
            if (i % 2 == 0) {
                perLotTimes.push_back(timeBare(bareConn, perLot, &perLotRows));
                listTimes.push_back(timeBare(bareConn, bare, &listRows));
            } else {
                listTimes.push_back(timeBare(bareConn, bare, &listRows));
                perLotTimes.push_back(timeBare(bareConn, perLot, &perLotRows));
            }
        }
        std::printf("\nlot counters, bare statements over libpq, medians:\n");
        std::printf("  every lot counted, then filtered:   %8.2f ms (%d rows)\n", median(perLotTimes), perLotRows);
        std::printf("  only the shown lots counted (list): %8.2f ms (%d rows)\n", median(listTimes), listRows);
        std::printf("  the same rows: %s\n", sameRows ? "yes" : "NO");
        if (!sameRows)
            throw std::runtime_error("the list shows other rows than the list counted per lot");
        kovar::bench::printTarget("lotbrowser.counters_ratio", median(listTimes) / median(perLotTimes), "<=", 0.5,
                                  "list statement counting the shown lots / counting every lot of the period first, "
                                  "bare, same values, medians");

        // 2. The browser's re-query against the bare statement.
        int bareRows = 0;
        for (int i = 0; i < 2; ++i) {
            timeBare(bareConn, bare, &bareRows);
            timeRequery(screen);
        }
        std::vector<double> bareTimes, browserTimes, boxTimes;
        for (int i = 0; i < runs; ++i) {
            bareTimes.push_back(timeBare(bareConn, bare, &bareRows));
            browserTimes.push_back(timeRequery(screen));
        }
        const int browserRows = screen.cxGridPrincipal()->dataSetModel()->rowCount();

        // Only the situation boxes change: alternate between the defaults and every box on.
        const QList<QCheckBox *> extra = {screen.chkNaoAprovadas(), screen.chkCompradas(), screen.chkIncompletas()};
        for (int i = 0; i < runs; ++i) {
            for (QCheckBox *box : extra)
                box->setChecked(i % 2 == 0);
            boxTimes.push_back(timeRequery(screen));
        }
        for (QCheckBox *box : extra)
            box->setChecked(false);

        std::printf("\nrows: bare %d, browser %d\n", bareRows, browserRows);
        std::printf("host window shown first (the process's one-time font and style set-up): %.1f ms\n", hostSetUpMs);
        std::printf("first showing (FormShow with its first query): %.1f ms (creation %.1f ms); "
                    "first showing / re-query %.3f (bench_moduleload sets the first showing against its limit)\n",
                    showMs, createMs, showMs / median(browserTimes));
        std::printf("bare statement over libpq, median:     %8.2f ms\n", median(bareTimes));
        std::printf("browser re-query (params, open, model): %8.2f ms\n", median(browserTimes));
        std::printf("re-query changing only the boxes:       %8.2f ms (ratio to the default re-query %.3f)\n",
                    median(boxTimes), median(boxTimes) / median(browserTimes));
        kovar::bench::printTarget("lotbrowser.requery_ratio", median(browserTimes) / median(bareTimes), "<=", 1.25,
                                  "browser re-query (params, open, model) / bare statement over libpq, medians");
        printPlan(bareConn, bare);

        // 3. Growth: the same browser re-queried on the usual and on the larger database. The data
        // module's connection is switched between them; each window is measured on one database
        // after a warming re-query, then on the other.
        if (growthConninfo.isEmpty()) {
            std::printf("\nno larger database given (--growth-db): no growth table\n");
        } else {
            PGconn *growthConn = BenchSession::connectAsUser(growthConninfo, company);
            const int growthRuns = std::max(3, runs / 3);
            // Handing the data module another connection closes the screen's queries; showing the
            // screen again opens them on the new one (its company list too), as a new showing does.
            PGconn *current = browserConn;
            const auto useConnection = [&](PGconn *conn) {
                if (conn == current)
                    return;
                module.Database1().detachHandle();
                module.Database1().adoptHandle(conn);
                current = conn;
                screen.hide();
                screen.show();
            };
            std::vector<GrowthRow> table;
            for (int days : {30, 90, 365})
                table.push_back(growthRow(screen, useConnection, browserConn, growthConn, today, days, growthRuns));
            useConnection(browserConn);
            std::printf("\nhow a re-query grows (browser re-query, median of %d after a warming one, the databases "
                        "in turns):\n", growthRuns);
            std::printf("  window | scale db: ms      rows   us/row | larger db: ms      rows   us/row | per row larger/scale\n");
            for (const GrowthRow &row : table)
                std::printf("  %4d d | %12.1f %9d %8.2f | %13.1f %9d %8.2f | %8.3f\n", row.days, row.usual.ms,
                            row.usual.rows, row.usual.perRowUs(), row.larger.ms, row.larger.rows,
                            row.larger.perRowUs(), row.larger.perRowUs() / row.usual.perRowUs());
            for (const GrowthRow &row : table) {
                const QByteArray name = "lotbrowser.growth_per_row_" + QByteArray::number(row.days) + "d";
                kovar::bench::printTarget(name.constData(), row.larger.perRowUs() / row.usual.perRowUs(), "<=", 1.2,
                                          "re-query time per row shown, larger database / scale database, same window");
            }
            PQfinish(growthConn);
        }

        module.Database1().detachHandle();
        kovar::session::DataModule_Library = nullptr;
        PQfinish(browserConn);
        PQfinish(bareConn);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_lotbrowser: %s\n", error.what());
        return 1;
    }
    return 0;
}
