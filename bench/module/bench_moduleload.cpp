// The module as the host runs it, from its load to the first painted lot browser, against the
// least that a first showing can cost: a new session running the browser's bare statement once
// with the same values and painting the same rows in a plain table view.
//
// Module side: dlopen of the module library, DBSync with the host's prepared session,
// ex_solicitacao_compra_usuario (modeless, so that it returns once the screen shows), and the event
// loop until the browser's grid has painted its rows. Then re-queries through the screen's Localiza
// button, each timed up to the grid's next painting.
//
// Limit side: a new connection prepared as the host prepares its session (not timed), then, timed,
// the statement of the browser's list with the values the browser binds (its first execution in
// that session), a table model reading the result as it is, a plain QTableView of the browser's
// size shown and painted with those rows.
//
// Each side is taken in a process of its own, as the module is loaded once per process: the
// program starts itself once per sample, the two sides alternating, after one warm-up pair, and
// compares the medians. Every process shows a host window before its clock starts (the one-time
// font and style set-up is the host's, bench/hostwindow.h).
//
//   bench_moduleload --db CONNINFO [--company N] [--runs N] [--module PATH]
//
// Runs on the scale database (./kovar db scale N) with the application login; the role password
// comes from the deployment settings, as for the host.

#include <bench/benchoptions.h>
#include <bench/benchsamples.h>
#include <bench/benchsession.h>
#include <bench/benchtarget.h>
#include <bench/hostwindow.h>
#include <host/hostsession.h>
#include <host/moduleloader.h>
#include <platform/db/sqlstatement.h>
#include <purchasing/lots/lotbrowserstatements.h>

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QProcess>
#include <QTableView>
#include <QTimer>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const QString BrowserName = QStringLiteral("F_SolicitacaoCompraLote");
const QString GridName = QStringLiteral("cxGridPrincipal");
const QString PlainName = QStringLiteral("plainView");
constexpr int PaintTimeoutMs = 120000;

using kovar::bench::BenchSession;
using kovar::bench::median;

QString defaultModulePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../module/libkovar_compras.so"));
}

// Notes the moment a table view named `viewName` has painted rows, once armed; answers message
// boxes as Esc would, so that nothing waits for a click.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(const QString &viewName) : m_viewName(viewName) {}

    void arm()
    {
        m_painted = false;
        m_armed = true;
    }
    bool painted() const { return m_painted; }
    QTableView *grid() const { return m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                std::fprintf(stderr, "message: %s\n", qPrintable(box->text()));
                QTimer::singleShot(0, box, [box] { box->reject(); });
            }
            return false;
        }
        if (event->type() != QEvent::Paint || !m_armed)
            return false;
        auto *view = qobject_cast<QTableView *>(watched->parent());
        if (!view || view->viewport() != watched || view->objectName() != m_viewName || !view->model()
            || view->model()->rowCount() == 0)
            return false;
        m_grid = view;
        m_armed = false;
        // The paint runs after this filter; the moment is taken once it is done.
        QTimer::singleShot(0, this, [this] { m_painted = true; });
        return false;
    }

private:
    QString m_viewName;
    bool m_armed = false;
    bool m_painted = false;
    QTableView *m_grid = nullptr;
};

// Runs the event loop until the watcher has seen the view painted; false on a timeout.
bool waitForPaint(PaintWatcher &watcher)
{
    QElapsedTimer limit;
    limit.start();
    while (!watcher.painted()) {
        if (limit.elapsed() > PaintTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The values that the browser binds on its first showing: the session's company, the last 30
// days up to the server's date in the workstation's zone, the write-off switch of the
// configuration and the situation boxes as the screen starts.
struct BrowserValues
{
    int company = 1;
    QString from;
    QString to;
    int utilizaBaixa = 0;
};

BrowserValues browserValues(PGconn *conn, int company)
{
    BrowserValues values;
    values.company = company;
    values.to = BenchSession::scalar(conn, "select cast(date_trunc('second', clock_timestamp()) as date)");
    values.from = BenchSession::scalar(conn, "select cast(date_trunc('second', clock_timestamp()) as date) - 30");
    values.utilizaBaixa =
        BenchSession::scalar(conn, "select coalesce(utiliza_baixa_solicit_compra, 0) from kovar.config_kovar").toInt();
    return values;
}

// A table model that shows the server's result as it came: the least a view of the rows needs.
class ResultModel : public QAbstractTableModel
{
public:
    explicit ResultModel(PGresult *result) : m_result(result) {}
    ~ResultModel() override { PQclear(m_result); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : PQntuples(m_result); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : PQnfields(m_result); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || PQgetisnull(m_result, index.row(), index.column()))
            return {};
        return QString::fromUtf8(PQgetvalue(m_result, index.row(), index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Horizontal ? QVariant(QString::fromUtf8(PQfname(m_result, section)))
                                             : QVariant(section + 1);
    }

private:
    PGresult *m_result;
};

struct Sample
{
    double ms = 0;
    int rows = 0;
    double requeryMs = 0; // module side only
};

void prepareSession(PGconn *conn, int company)
{
    kovar::host::HostSession session(conn);
    session.prepare(company);
}

// One limit sample: a new session (prepared before the clock), the bare statement once, the rows
// painted in a plain view.
Sample limitSample(const QString &conninfo, const BrowserValues &values)
{
    PGconn *conn = BenchSession::connect(conninfo);
    prepareSession(conn, values.company);

    const kovar::db::SqlStatement statement = kovar::db::SqlStatement::parse(
        kovar::purchasing::LotBrowserStatements::mainTable().join(QLatin1Char('\n')));
    const QByteArray text = statement.serverText().toUtf8();
    const QMap<QString, QString> byName = {
        {QStringLiteral("codigo_empresa"), QString::number(values.company)},
        {QStringLiteral("data_inicial"), values.from},
        {QStringLiteral("data_final"), values.to},
        {QStringLiteral("utiliza_baixa"), QString::number(values.utilizaBaixa)},
        {QStringLiteral("aguardando"), QStringLiteral("S")},
        {QStringLiteral("aprovada"), QStringLiteral("S")},
        {QStringLiteral("nao_aprovada"), QStringLiteral("N")},
        {QStringLiteral("em_compra"), QStringLiteral("S")},
        {QStringLiteral("comprada"), QStringLiteral("N")},
        {QStringLiteral("incompleta"), QStringLiteral("N")}};
    std::vector<QByteArray> texts;
    for (const QString &name : statement.paramNames()) {
        if (!byName.contains(name.toLower()))
            throw std::runtime_error("the list statement has an unknown parameter: " + name.toStdString());
        texts.push_back(byName.value(name.toLower()).toUtf8());
    }
    std::vector<const char *> pointers;
    for (const QByteArray &t : texts)
        pointers.push_back(t.constData());

    PaintWatcher watcher(PlainName);
    qApp->installEventFilter(&watcher);
    watcher.arm();

    QElapsedTimer clock;
    clock.start();
    PGresult *res = PQexecParams(conn, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                                 nullptr, 0);
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        const std::string message = PQresultErrorMessage(res);
        PQclear(res);
        PQfinish(conn);
        throw std::runtime_error(message);
    }
    auto model = std::make_unique<ResultModel>(res);
    QTableView view;
    view.setObjectName(PlainName);
    view.setModel(model.get());
    view.resize(1104, 469);
    view.show();
    if (!waitForPaint(watcher))
        throw std::runtime_error("the plain view painted no rows");
    Sample sample;
    sample.ms = clock.nsecsElapsed() / 1e6;
    sample.rows = model->rowCount();
    qApp->removeEventFilter(&watcher);
    view.setModel(nullptr);
    PQfinish(conn);
    return sample;
}

// One module sample: load to the first painted browser, then the median re-query up to the
// painted grid.
Sample moduleSample(const QString &conninfo, int company, int requeries, const QString &modulePath)
{
    PGconn *conn = BenchSession::connect(conninfo);
    kovar::host::HostSession session(conn);
    session.prepare(company);
    session.writeHandOver(session.handOverParameters(QStringLiteral("1"), company));

    PaintWatcher watcher(GridName);
    qApp->installEventFilter(&watcher);
    watcher.arm();

    QElapsedTimer clock;
    clock.start();
    kovar::host::ModuleLoader module;
    if (!module.load(modulePath))
        throw std::runtime_error(module.errorString().toStdString());
    module.DBSync(nullptr, conn, nullptr);
    module.ex_solicitacao_compra_usuario(nullptr, 0);
    if (!waitForPaint(watcher))
        throw std::runtime_error("the lot browser painted no rows");
    Sample sample;
    sample.ms = clock.nsecsElapsed() / 1e6;

    QTableView *grid = watcher.grid();
    QWidget *browser = grid->window();
    if (browser->objectName() != BrowserName)
        throw std::runtime_error("the painted grid is not the lot browser's");
    auto *localiza = browser->findChild<QAbstractButton *>(QStringLiteral("B_Localiza"));
    if (!localiza)
        throw std::runtime_error("the lot browser has no B_Localiza button");
    std::vector<double> times;
    for (int i = 0; i < requeries + 1; ++i) {
        watcher.arm();
        QElapsedTimer timer;
        timer.start();
        localiza->click();
        if (!waitForPaint(watcher))
            throw std::runtime_error("a re-query painted no rows");
        if (i > 0) // the first one is kept apart
            times.push_back(timer.nsecsElapsed() / 1e6);
    }
    sample.rows = grid->model()->rowCount();
    sample.requeryMs = median(times);

    browser->close();
    qApp->removeEventFilter(&watcher);
    module.LibExit();
    PQfinish(conn);
    return sample;
}

// In a child process: one sample of one side, printed as "SAMPLE <ms> <rows> <requery ms>".
int childMain(const kovar::bench::BenchOptions &options, const QString &conninfo, int company,
              const QString &modulePath)
{
    double hostSetUpMs = 0;
    const auto hostWindow = kovar::bench::showHostWindow(&hostSetUpMs);
    const QString side = options.text(QStringLiteral("--child"));
    Sample sample;
    if (side == QLatin1String("module")) {
        sample = moduleSample(conninfo, company, 3, modulePath);
    } else {
        const QStringList v = options.text(QStringLiteral("--values")).split(QLatin1Char(','));
        if (v.size() != 3)
            throw std::runtime_error("--values FROM,TO,UTILIZA_BAIXA expected");
        sample = limitSample(conninfo, BrowserValues{company, v[0], v[1], v[2].toInt()});
    }
    std::printf("SAMPLE %.3f %d %.3f %.3f\n", sample.ms, sample.rows, sample.requeryMs, hostSetUpMs);
    return 0;
}

Sample runChild(const QStringList &childArgs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), childArgs);
    if (!child.waitForFinished(PaintTimeoutMs * 2) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0)
        throw std::runtime_error("a sample process failed: " + childArgs.join(QLatin1Char(' ')).toStdString());
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 5 && parts[0] == QLatin1String("SAMPLE"))
            return Sample{parts[1].toDouble(), parts[2].toInt(), parts[3].toDouble()};
    }
    throw std::runtime_error("a sample process printed no sample");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const kovar::bench::BenchOptions options(app.arguments());
    const QString conninfo = options.text(QStringLiteral("--db"));
    const int company = options.number(QStringLiteral("--company"), 1);
    const int runs = options.number(QStringLiteral("--runs"), 7, 3);
    const QString modulePath = options.text(QStringLiteral("--module"), defaultModulePath());
    if (conninfo.isEmpty()) {
        std::fprintf(stderr, "usage: bench_moduleload --db CONNINFO [--company N] [--runs N] [--module PATH]\n");
        return 2;
    }
    try {
        if (options.has(QStringLiteral("--child")))
            return childMain(options, conninfo, company, modulePath);

        PGconn *conn = BenchSession::connect(conninfo);
        prepareSession(conn, company);
        const BrowserValues values = browserValues(conn, company);
        PQfinish(conn);

        const QStringList common = {QStringLiteral("--db"), conninfo, QStringLiteral("--company"),
                                    QString::number(company), QStringLiteral("--module"), modulePath};
        const QStringList moduleArgs = common + QStringList{QStringLiteral("--child"), QStringLiteral("module")};
        const QStringList limitArgs = common + QStringList{QStringLiteral("--child"), QStringLiteral("limit"),
                                                           QStringLiteral("--values"),
                                                           QStringLiteral("%1,%2,%3").arg(values.from, values.to)
                                                               .arg(values.utilizaBaixa)};
        // One pair to warm the server's and the system's caches, then the sides alternate, each
        // starting every other pair, so that a slow stretch of the machine falls on both.
        runChild(moduleArgs);
        runChild(limitArgs);
        std::vector<double> moduleTimes, limitTimes, requeries;
        int moduleRows = 0, limitRows = 0;
        for (int i = 0; i < runs; ++i) {
            const bool moduleFirst = i % 2 == 0;
            const Sample a = runChild(moduleFirst ? moduleArgs : limitArgs);
            const Sample b = runChild(moduleFirst ? limitArgs : moduleArgs);
            const Sample &m = moduleFirst ? a : b;
            const Sample &l = moduleFirst ? b : a;
            moduleTimes.push_back(m.ms);
            limitTimes.push_back(l.ms);
            requeries.push_back(m.requeryMs);
            moduleRows = m.rows;
            limitRows = l.rows;
        }
        if (moduleRows != limitRows)
            throw std::runtime_error("the browser and the bare statement show different rows: "
                                     + std::to_string(moduleRows) + " against " + std::to_string(limitRows));

        std::printf("company %d, period %s .. %s, %d rows, %d samples of each side\n", company,
                    qPrintable(values.from), qPrintable(values.to), moduleRows, runs);
        std::printf("module load to first painted browser (dlopen, DBSync, ex_solicitacao_compra_usuario, paint)\n");
        std::printf("  samples:");
        for (double v : moduleTimes)
            std::printf(" %.1f", v);
        std::printf("\n  median:  %8.1f ms\n", median(moduleTimes));
        std::printf("limit: new session, bare statement once, same rows painted in a plain view\n");
        std::printf("  samples:");
        for (double v : limitTimes)
            std::printf(" %.1f", v);
        std::printf("\n  median:  %8.1f ms\n", median(limitTimes));
        std::printf("re-query (Localiza to painted grid), median: %8.1f ms; first showing / re-query %.3f\n",
                    median(requeries), median(moduleTimes) / median(requeries));
        kovar::bench::printTarget("moduleload.first_showing_vs_limit", median(moduleTimes) / median(limitTimes), "<=",
                                  1.3,
                                  "module load to the first painted browser / new session running the bare statement "
                                  "once and painting its rows in a plain view, medians");
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_moduleload: %s\n", error.what());
        return 1;
    }
    return 0;
}
