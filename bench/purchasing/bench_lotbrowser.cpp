// Re-querying the request lot browser against the bare statement over libpq.
//
// The browser's cost of one re-query (parameters set, MainTable opened, grid model reset) for one
// company and the default 30-day window is compared with running the same statement text with the
// same values straight over libpq. It also times re-queries that only change the situation check
// boxes, and prints the statement's plan.

#include <bench/benchtarget.h>
#include <bench/hostwindow.h>
#include <purchasing/tf_solicitacaocompralote.h>

#include <platform/db/database.h>
#include <platform/db/query.h>
#include <platform/db/sqlstatement.h>
#include <platform/ui/grid.h>
#include <session/rolepassword.h>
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

struct Options
{
    QString conninfo;
    int company = 1;
    int runs = 15;
};

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString next = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (arg == QLatin1String("--db")) {
            options.conninfo = next;
            ++i;
        } else if (arg == QLatin1String("--company")) {
            options.company = next.toInt();
            ++i;
        } else if (arg == QLatin1String("--runs")) {
            options.runs = std::max(3, next.toInt());
            ++i;
        }
    }
    if (options.conninfo.isEmpty())
        throw std::runtime_error("usage: bench_lotbrowser --db CONNINFO [--company N] [--runs N]");
    return options;
}

PGresult *run(PGconn *conn, const QByteArray &sql, const std::vector<QByteArray> &values)
{
    std::vector<const char *> pointers;
    for (const QByteArray &v : values)
        pointers.push_back(v.isNull() ? nullptr : v.constData());
    PGresult *res = PQexecParams(conn, sql.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                                 nullptr, 0);
    if (PQresultStatus(res) != PGRES_TUPLES_OK && PQresultStatus(res) != PGRES_COMMAND_OK) {
        const std::string message = PQresultErrorMessage(res);
        PQclear(res);
        throw std::runtime_error(message);
    }
    return res;
}

void exec(PGconn *conn, const char *sql, const QString &param = QString())
{
    std::vector<QByteArray> values;
    if (!param.isNull())
        values.push_back(param.toUtf8());
    PQclear(run(conn, sql, values));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The statement as the browser's MainTable holds it, with the values it has bound, as text.
struct BareStatement
{
    QByteArray serverText;
    std::vector<QByteArray> values;
};

BareStatement bareStatement(kovar::db::Query &mainTable)
{
    const kovar::db::SqlStatement statement = kovar::db::SqlStatement::parse(mainTable.sqlText());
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
    PGresult *res = run(conn, bare.serverText, bare.values);
    const double ms = timer.nsecsElapsed() / 1e6;
    *rows = PQntuples(res);
    PQclear(res);
    return ms;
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
    PGresult *res = run(conn, "EXPLAIN (ANALYZE, BUFFERS, COSTS OFF) " + bare.serverText, bare.values);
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        const Options options = parse(argc, argv);

        // Two sessions of the same login: the browser's (adopted by the data module, as the host
        // hands it over) and one for the bare statement.
        PGconn *browserConn = PQconnectdb(options.conninfo.toUtf8().constData());
        PGconn *bareConn = PQconnectdb(options.conninfo.toUtf8().constData());
        if (PQstatus(browserConn) != CONNECTION_OK || PQstatus(bareConn) != CONNECTION_OK)
            throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(browserConn));
        const QString password = kovar::session::RolePassword::read();
        for (PGconn *conn : {browserConn, bareConn}) {
            exec(conn, "select kovar.enable_role('KOVAR_USER', $1)", password);
            exec(conn, "select kovar.set_nls_parameters()");
            exec(conn, "select kovar.pkg_kovar_set_empresa($1::integer)", QString::number(options.company));
        }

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
        const BareStatement bare = bareStatement(mainTable);
        int bareRows = 0;
        // Warm both paths first.
        for (int i = 0; i < 2; ++i) {
            timeBare(bareConn, bare, &bareRows);
            timeRequery(screen);
        }
        std::vector<double> bareTimes, browserTimes, boxTimes;
        for (int i = 0; i < options.runs; ++i) {
            bareTimes.push_back(timeBare(bareConn, bare, &bareRows));
            browserTimes.push_back(timeRequery(screen));
        }
        const int browserRows = screen.cxGridPrincipal()->dataSetModel()->rowCount();

        // Only the situation boxes change: alternate between the defaults and every box on.
        const QList<QCheckBox *> extra = {screen.chkNaoAprovadas(), screen.chkCompradas(), screen.chkIncompletas()};
        for (int i = 0; i < options.runs; ++i) {
            for (QCheckBox *box : extra)
                box->setChecked(i % 2 == 0);
            boxTimes.push_back(timeRequery(screen));
        }

        std::printf("company %d, period %s .. %s, %d runs\n", options.company,
                    qPrintable(mainTable.paramByName("data_inicial").value().toString()),
                    qPrintable(mainTable.paramByName("data_final").value().toString()), options.runs);
        std::printf("rows: bare %d, browser %d\n", bareRows, browserRows);
        std::printf("host window shown first (the process's one-time font and style set-up): %.1f ms\n", hostSetUpMs);
        std::printf("first showing (FormShow with its first query): %.1f ms (creation %.1f ms)\n", showMs, createMs);
        std::printf("bare statement over libpq, median:     %8.2f ms\n", median(bareTimes));
        std::printf("browser re-query (params, open, model): %8.2f ms\n", median(browserTimes));
        std::printf("ratio browser / bare:                   %8.3f (target <= 1.25)\n",
                    median(browserTimes) / median(bareTimes));
        std::printf("re-query changing only the boxes:       %8.2f ms (ratio to the default re-query %.3f)\n",
                    median(boxTimes), median(boxTimes) / median(browserTimes));
        kovar::bench::printTarget("lotbrowser.requery_ratio", median(browserTimes) / median(bareTimes), "<=", 1.25,
                                  "browser re-query (params, open, model) / bare statement over libpq, medians");
        kovar::bench::printTarget("lotbrowser.first_showing_ratio", showMs / median(browserTimes), "<=", 1.3,
                                  "first showing (creation, FormShow and its queries) / browser re-query");
        printPlan(bareConn, bare);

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
