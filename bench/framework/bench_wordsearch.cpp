// The "Contendo" word search of the shared search dialog on the material name, as the request
// editor's material search runs it (the dialog's statement path: condition between the markers,
// query reopened, grid reloaded), against the bare execution of the same wrapped statement over
// libpq with the same bound value, and the server's plan for it (it must use the trigram index on
// upper(nome), not a sequential scan).
//
//   bench_wordsearch [--db CONNINFO] [--runs N] [--word WORD]...
//
// Runs on the scale database (./kovar db scale N). A login that is not a superuser enables the
// suite's role first, with the role password of the deployment settings.

#include <bench/benchoptions.h>
#include <bench/benchsession.h>
#include <bench/benchtarget.h>
#include <framework/search/pgstyle.h>
#include <framework/search/tf_pesquisaglobal5.h>
#include <framework/search/wordsearch.h>
#include <platform/db/database.h>
#include <platform/db/query.h>
#include <platform/ui/exceptionguard.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

const char DefaultDb[] = "host=/var/lib/kovar/cluster/run dbname=kovar_scale user=kovar_dba";
constexpr double TargetRatio = 1.3;

// The request editor's material search: code and name, ordered by name.
const QString MaterialSearch = QStringLiteral(
    "select m.codigo_material as \"Código\", m.nome as \"Descrição\" from kovar_mat.material m order by m.nome");

using kovar::bench::BenchSession;

// Logins other than a superuser reach the suite's tables only through its role.
void enableRole(PGconn *conn)
{
    if (BenchSession::scalar(conn, "select current_setting('is_superuser')") != QLatin1String("on"))
        BenchSession::enableRole(conn);
}

double median(std::vector<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? double(samples[n / 2]) : (samples[n / 2 - 1] + samples[n / 2]) / 2.0;
}

// The bare execution: the same text with the value bound as $1, every value looked at once.
qint64 bareRun(PGconn *conn, const QByteArray &text, const QByteArray &value, int &rows)
{
    QElapsedTimer timer;
    timer.start();
    const char *values[] = {value.constData()};
    PGresult *res =
        BenchSession::checked(PQexecParams(conn, text.constData(), 1, nullptr, values, nullptr, nullptr, 0));
    rows = PQntuples(res);
    qint64 checksum = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < PQnfields(res); ++c)
            checksum += PQgetlength(res, r, c);
    }
    PQclear(res);
    const qint64 elapsed = timer.nsecsElapsed();
    return checksum >= 0 ? elapsed : elapsed + 1;
}

QStringList explain(PGconn *conn, const QByteArray &text, const QByteArray &value)
{
    PGresult *res = BenchSession::run(conn, "EXPLAIN " + text, {value});
    QStringList plan;
    for (int r = 0; r < PQntuples(res); ++r)
        plan << QString::fromUtf8(PQgetvalue(res, r, 0));
    PQclear(res);
    return plan;
}

struct Outcome
{
    bool withinTarget = true;
    bool usesIndex = true;
};

// One word: the dialog's search and the bare statement, interleaved run by run.
void measureWord(kovar::framework::TF_PesquisaGlobal5 &dialog, PGconn *conn, const QString &word, int runs,
                 Outcome &outcome)
{
    using kovar::framework::WordSearch;
    dialog.ComboBox1()->setCurrentText(QStringLiteral("Descrição"));
    dialog.ComboBox2()->setCurrentText(QStringLiteral("Contendo"));
    dialog.Word_Search()->setText(word);

    auto dialogRun = [&] {
        QElapsedTimer timer;
        timer.start();
        // Two or more rows end the action with the silent abort, as the key's action would.
        kovar::ui::guard([&] { dialog.B_LocalizaClick(); });
        return timer.nsecsElapsed();
    };
    dialogRun(); // warms the server's caches and gives the statement text
    const int dialogRows = dialog.Query().recordCount();
    QString text = dialog.Query().sqlText();
    text.replace(QLatin1Char(':') + WordSearch::parameterName(), QStringLiteral("$1"));
    const QByteArray bareText = text.toUtf8();
    const QByteArray value = WordSearch::Predicado(QStringLiteral("Contendo"), word, WordSearch::CaseMode::Upper)
                                 .value.toUtf8();
    int bareRows = 0;
    bareRun(conn, bareText, value, bareRows);

    std::vector<qint64> dialogTimes;
    std::vector<qint64> bareTimes;
    for (int i = 0; i < runs; ++i) {
        dialogTimes.push_back(dialogRun());
        bareTimes.push_back(bareRun(conn, bareText, value, bareRows));
    }
    const double dialogMs = median(dialogTimes) / 1e6;
    const double bareMs = median(bareTimes) / 1e6;
    const double ratio = dialogMs / bareMs;
    // The fastest runs show the cost without the noise of a shared machine.
    const double dialogMin = *std::min_element(dialogTimes.begin(), dialogTimes.end()) / 1e6;
    const double bareMin = *std::min_element(bareTimes.begin(), bareTimes.end()) / 1e6;
    const QStringList plan = explain(conn, bareText, value);
    const bool usesIndex = plan.join(QLatin1Char('\n')).contains(QLatin1String("material_nome_trgm"))
        && !plan.join(QLatin1Char('\n')).contains(QLatin1String("Seq Scan on material"));

    std::printf("\nword \"%s\": %d rows (bare %d)\n", qPrintable(word), dialogRows, bareRows);
    std::printf("  dialog search   %9.3f ms median, %9.3f ms fastest (%d runs)\n", dialogMs, dialogMin, runs);
    std::printf("  bare libpq      %9.3f ms median, %9.3f ms fastest\n", bareMs, bareMin);
    std::printf("  ratio fastest   %9.3f\n", dialogMin / bareMin);
    std::printf("  ratio median    %9.3f (target <= %.1f: %s)\n", ratio, TargetRatio,
                ratio <= TargetRatio ? "met" : "NOT met");
    std::printf("  trigram index   %s\n", usesIndex ? "used" : "NOT used");
    std::printf("  statement:\n");
    for (const QString &line : dialog.Query().sql())
        std::printf("    %s\n", qPrintable(line));
    std::printf("  plan:\n");
    for (const QString &line : plan)
        std::printf("    %s\n", qPrintable(line));
    const QByteArray name = "wordsearch." + word.simplified().replace(QLatin1Char(' '), QLatin1Char('_')).toUtf8();
    kovar::bench::printTarget(name.constData(), ratio, "<=", TargetRatio,
                              "dialog word search / bare wrapped statement over libpq, medians");
    kovar::bench::printTarget((name + ".trigram_index").constData(), usesIndex ? 1 : 0, ">=", 1,
                              "1 when the plan reads the materials through the trigram index");
    outcome.withinTarget = outcome.withinTarget && ratio <= TargetRatio;
    outcome.usesIndex = outcome.usesIndex && usesIndex;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const kovar::bench::BenchOptions options(app.arguments());
    const QString conninfo = options.text(QStringLiteral("--db"), QString::fromLatin1(DefaultDb));
    const int runs = options.number(QStringLiteral("--runs"), 41, 1);
    QStringList words = options.texts(QStringLiteral("--word"));
    if (words.isEmpty())
        words = {QStringLiteral("pino inox"), QStringLiteral("bomba botina 10"), QStringLiteral("ref 14595"),
                 QStringLiteral("valvula")};

    PGconn *conn = nullptr;
    Outcome outcome;
    int status = 0;
    try {
        conn = BenchSession::connect(conninfo);
        enableRole(conn);
        std::printf("materials: %s\n", qPrintable(BenchSession::scalar(conn, "select count(*) from kovar_mat.material")));

        kovar::db::Database database(QStringLiteral("Data_Base"));
        database.adoptHandle(conn);
        kovar::framework::TF_PesquisaGlobal5 dialog;
        QElapsedTimer openTimer;
        qint64 openNs = 0;
        QTimer::singleShot(0, &dialog, [&] {
            openNs = openTimer.nsecsElapsed();
            std::printf("opening the whole list: %.1f ms, %d rows\n", openNs / 1e6, dialog.Query().recordCount());
            try {
                for (const QString &word : std::as_const(words))
                    measureWord(dialog, conn, word, runs, outcome);
            } catch (const std::exception &error) {
                std::fprintf(stderr, "%s\n", error.what());
                status = 2;
            }
            if (dialog.isVisible())
                dialog.reject();
        });
        openTimer.start();
        dialog.Open(MaterialSearch, 1, 2, 3, kovar::framework::pgStyle::pgWordSearch);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 2;
    }
    PQfinish(conn);
    if (status)
        return status;
    std::printf("\nsummary: ratio target %s, trigram index %s\n", outcome.withinTarget ? "met" : "NOT met",
                outcome.usesIndex ? "used" : "NOT used");
    return outcome.withinTarget && outcome.usesIndex ? 0 : 1;
}
