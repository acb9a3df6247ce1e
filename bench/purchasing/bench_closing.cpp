// Closing a lot of 200 requests against producing its report bare.
//
// The closing is timed from the click to the committed report: the question answered, the lot
// saved with its stamp through the lot browser's save rules, the report statement run, the PDF
// written, read back and stored in the lot, the commit. The reference is the same report statement
// run straight over libpq plus writing the same PDF from rows already read. After each closing the
// lot is reopened (not timed). The lot is made for the run (one warehouse's stocked materials,
// repeated up to the number of requests) and removed at the end.

#include <purchasing/closing/closingreportstatement.h>
#include <purchasing/closing/closingreportstore.h>
#include <purchasing/closing/lotclosingaction.h>
#include <purchasing/closing/lotdetailclosingseam.h>
#include <purchasing/closing/relatoriofechamento.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>

#include <bench/benchoptions.h>
#include <bench/benchsamples.h>
#include <bench/benchsession.h>
#include <framework/tf_detailgrid5.h>
#include <platform/db/database.h>
#include <platform/db/query.h>
#include <platform/db/sqlstatement.h>
#include <platform/ui/dateedit.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/messageservice.h>
#include <session/tdatamodule_library.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using kovar::bench::BenchSession;
using kovar::bench::median;

// A lot of the company dated today with `count` requests awaiting approval, on materials with an
// active stock record in the company's first stocked warehouse.
int createLot(PGconn *conn, int company, int count)
{
    const QByteArray c = QByteArray::number(company);
    const QString warehouse = BenchSession::scalar(
        conn, "select min(e.codigo_almoxarifado) from kovar_mat.estoque e"
              " join kovar_mat.almoxarifado a using (codigo_almoxarifado)"
              " where e.ativo = 1 and a.codigo_empresa = $1::integer",
        {c});
    if (warehouse.isEmpty())
        throw std::runtime_error("the company has no stocked warehouse");
    const QString employee = BenchSession::scalar(conn, "select min(codigo_funcionario) from kovar_rh.funcionario");
    const int lot = BenchSession::scalar(conn, "select nextval('kovar_mat.sq_solicitacao_lote')").toInt();
    const QByteArray l = QByteArray::number(lot);
    const QByteArray w = warehouse.toUtf8();
    const QByteArray f = employee.toUtf8();
    BenchSession::exec(conn,
            "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao,"
            " descricao, origem, tipo, codigo_almoxarifado, codigo_funcionario, prioridade, uso_interno)"
            " values ($1::integer, $2::integer, date_trunc('day', localtimestamp(0)), 'LOTE DE MEDIDA DO FECHAMENTO',"
            " 'L', 1, $3::integer, $4::integer, 0, 'MEDIDA')",
            {l, c, w, f});
    BenchSession::exec(conn,
            "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, id_solicitacao_lote,"
            " codigo_empresa, data, codigo_material, quantidade, codigo_unidade_medida, tipo, origem, prioridade,"
            " codigo_funcionario, codigo_almoxarifado, aprovado, observacao)"
            " select extract(year from localtimestamp)::integer, nextval('kovar_mat.sq_solicitacao_compra'),"
            "        $1::integer, $2::integer, localtimestamp(0), m.codigo_material, 1 + n % 7,"
            "        m.codigo_unidade_medida, 1, 'L', 0, $4::integer, $3::integer, 'P', 'ITEM ' || n"
            "   from generate_series(0, $5::integer - 1) n"
            "   join lateral (select e.codigo_material, mt.codigo_unidade_medida"
            "                   from kovar_mat.estoque e join kovar_mat.material mt using (codigo_material)"
            "                  where e.codigo_almoxarifado = $3::integer and e.ativo = 1"
            "                  order by e.codigo_material"
            "                 offset n % (select count(*) from kovar_mat.estoque"
            "                              where codigo_almoxarifado = $3::integer and ativo = 1) limit 1) m on true",
            {l, c, w, f, QByteArray::number(count)});
    return lot;
}

void dropLot(PGconn *conn, int lot)
{
    const QByteArray l = QByteArray::number(lot);
    BenchSession::exec(conn, "delete from kovar_mat.solicitacao_compra where id_solicitacao_lote = $1::integer", {l});
    BenchSession::exec(conn, "delete from kovar_mat.solicitacao_lote where id_solicitacao_lote = $1::integer", {l});
}

// The lot detail screen as closing uses it: the lot browser's lot row under the detail template.
struct LotScreen
{
    kovar::purchasing::TF_SolicitacaoCompraLote browser;
    kovar::framework::TF_DetailGrid5 detail;
    kovar::db::Query requests{QStringLiteral("Data_Base")};
    std::unique_ptr<kovar::purchasing::LotDetailClosingSeam> seam;

    explicit LotScreen(int lot)
    {
        browser.show();
        browser.B_Localiza()->click();
        kovar::db::Query &row = *browser.MainTable();
        if (!row.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), lot))
            throw std::runtime_error("the lot is not in the browser's list");
        row.edit();
        detail.MainTable = &row;
        requests.setSql(QStringLiteral("SELECT * FROM kovar_mat.v_solicitacao_compra_usuario"
                                       " WHERE id_solicitacao_lote = :id_solicitacao_lote"));
        requests.paramByName(QStringLiteral("id_solicitacao_lote")).setAsInteger(lot);
        requests.open();
        seam = std::make_unique<kovar::purchasing::LotDetailClosingSeam>(detail, requests, nullptr, [] {});
    }

    kovar::purchasing::LotClosingAction::Outcome click() { return kovar::purchasing::LotClosingAction(*seam).run(); }
};

double timeClosing(LotScreen &screen)
{
    QElapsedTimer timer;
    timer.start();
    if (screen.click() != kovar::purchasing::LotClosingAction::Outcome::Closed)
        throw std::runtime_error("the lot did not close");
    const double ms = timer.nsecsElapsed() / 1e6;
    if (screen.click() != kovar::purchasing::LotClosingAction::Outcome::Reopened)
        throw std::runtime_error("the lot did not reopen");
    return ms;
}

// The report statement straight over libpq, then the same PDF from rows already read.
double timeBare(PGconn *conn, int lot, const QString &fileName, int *rows)
{
    static const kovar::db::SqlStatement statement =
        kovar::db::SqlStatement::parse(kovar::purchasing::ClosingReportStatement::sql().join(QLatin1Char('\n')));
    kovar::db::Query report(QStringLiteral("Data_Base"));
    report.setSql(kovar::purchasing::ClosingReportStatement::sql());
    report.paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setAsInteger(lot);
    report.open(); // read before the clock starts: only its rows are wanted for the painting
    kovar::purchasing::RelatorioFechamento painter;
    painter.setDataSet(&report);

    QElapsedTimer timer;
    timer.start();
    PGresult *res = BenchSession::run(conn, statement.serverText().toUtf8(), {QByteArray::number(lot)});
    *rows = PQntuples(res);
    PQclear(res);
    painter.writePdf(fileName);
    return timer.nsecsElapsed() / 1e6;
}

// How long the disk takes to make a file of the report's size durable, as the closing does with
// the report it leaves in the temporary folder (its commit waits likewise for the server's log to
// reach the disk). These waits are part of every closing and of no bare run; they follow what
// else the machine is writing, which is why they are printed beside the figure.
double durableWriteMs(const QString &fileName, qint64 size)
{
    const QByteArray content(int(size), 'x');
    QElapsedTimer timer;
    timer.start();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw std::runtime_error("cannot write " + fileName.toStdString());
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PGconn *screenConn = nullptr;
    PGconn *bareConn = nullptr;
    int lot = 0;
    try {
        const kovar::bench::BenchOptions options(app.arguments());
        const QString conninfo =
            options.required("--db", "usage: bench_closing --db CONNINFO [--company N] [--requests N] [--runs N]");
        const int company = options.number("--company", 1);
        const int requests = options.number("--requests", 200, 1);
        const int runs = options.number("--runs", 21, 3);
        screenConn = BenchSession::connectAsUser(conninfo, company);
        bareConn = BenchSession::connectAsUser(conninfo, company);
        lot = createLot(bareConn, company, requests);

        kovar::session::TDataModule_Library module;
        kovar::session::DataModule_Library = &module;
        module.Database1().adoptHandle(screenConn);
        kovar::ui::MessageService::setAnswerer([](const kovar::ui::MessageRequest &) {
            return kovar::ui::MessageResult::Yes;
        });
        QTemporaryDir temp;
        qputenv("TMPDIR", temp.path().toUtf8());
        const QString bareFile = QDir(temp.path()).filePath(QStringLiteral("bare.pdf"));

        LotScreen screen(lot);
        int rows = 0;
        // Warm both paths first, twice: the first closing of a process also loads the report's
        // fonts and the server's plans of the closing statements.
        for (int i = 0; i < 2; ++i) {
            timeClosing(screen);
            timeBare(bareConn, lot, bareFile, &rows);
        }
        // The sides alternate which goes first, so that neither always follows the other's writes.
        std::vector<double> closing, bare;
        for (int i = 0; i < runs; ++i) {
            if (i % 2 == 0) {
                closing.push_back(timeClosing(screen));
                bare.push_back(timeBare(bareConn, lot, bareFile, &rows));
            } else {
                bare.push_back(timeBare(bareConn, lot, bareFile, &rows));
                closing.push_back(timeClosing(screen));
            }
        }
        std::vector<double> flushes;
        const qint64 reportSize = QFileInfo(bareFile).size();
        for (int i = 0; i < 5; ++i)
            flushes.push_back(durableWriteMs(QDir(temp.path()).filePath(QStringLiteral("probe.pdf")), reportSize));
        // Each closing is set against the bare run beside it, and the figure is the median of those
        // ratios: a machine whose speed drifts over the run (a virtual machine's does), or a
        // background write such as the server's vacuum of the reports' old versions, then moves a
        // pair together or spoils a few pairs, where medians taken side by side moved apart.
        std::vector<double> ratios;
        for (size_t i = 0; i < closing.size(); ++i)
            ratios.push_back(closing[i] / bare[i]);
        const double ratio = median(ratios);
        std::printf("lot %d, %d requests, %d in the report, %d runs\n", lot, requests, rows, runs);
        std::printf("closing samples:");
        for (double v : closing)
            std::printf(" %.1f", v);
        std::printf("\nbare samples:   ");
        for (double v : bare)
            std::printf(" %.1f", v);
        std::printf("\n");
        std::printf("\nratios:         ");
        for (double v : ratios)
            std::printf(" %.3f", v);
        std::printf("\n");
        std::printf("closing, click to committed report, median: %8.1f ms\n", median(closing));
        std::printf("bare statement + same PDF, median:         %8.1f ms\n", median(bare));
        std::printf("a durable write of a report-sized file (%lld bytes), median of 5: %.1f ms (min %.1f, max %.1f)\n",
                    static_cast<long long>(reportSize), median(flushes), *std::min_element(flushes.begin(), flushes.end()),
                    *std::max_element(flushes.begin(), flushes.end()));
        std::printf("medians side by side: %.3f\n", median(closing) / median(bare));
        std::printf("TARGET closing_lot_200 %.3f <= 1.5 closing / bare run beside it, median of the pairs\n", ratio);

        kovar::ui::MessageService::setAnswerer({});
        module.Database1().detachHandle();
        kovar::session::DataModule_Library = nullptr;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_closing: %s\n", error.what());
        try {
            if (lot && bareConn)
                dropLot(bareConn, lot);
        } catch (const std::exception &) {
            // The run already failed; the lot is left for a look.
        }
        PQfinish(screenConn);
        PQfinish(bareConn);
        return 1;
    }
    dropLot(bareConn, lot);
    PQfinish(screenConn);
    PQfinish(bareConn);
    return 0;
}
