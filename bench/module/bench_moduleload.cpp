// The module as the host runs it, from its load to the first painted lot browser: dlopen of the
// module library, DBSync with the host's prepared session, ex_solicitacao_compra_usuario
// (modeless, so that it returns once the screen shows), and the event loop until the browser's
// grid has painted its rows. Then re-queries through the screen's Localiza button, each timed up
// to the grid's next painting, as the reference for the first showing.
//
//   bench_moduleload --db CONNINFO [--company N] [--runs N] [--module PATH]
//
// Runs on the scale database (./kovar db scale N) with the application login; the role password
// comes from the deployment settings, as for the host.

#include <bench/benchtarget.h>
#include <bench/hostwindow.h>
#include <host/hostsession.h>
#include <host/moduleloader.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

const QString BrowserName = QStringLiteral("F_SolicitacaoCompraLote");
const QString GridName = QStringLiteral("cxGridPrincipal");
constexpr int PaintTimeoutMs = 120000;

QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

QString defaultModulePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../module/libkovar_compras.so"));
}

// Notes the moment the browser's grid has painted rows, once armed; answers message boxes as
// Esc would, so that nothing waits for a click.
class PaintWatcher : public QObject
{
public:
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
        if (!view || view->viewport() != watched || view->objectName() != GridName
            || view->window()->objectName() != BrowserName || !view->model() || view->model()->rowCount() == 0)
            return false;
        m_grid = view;
        m_armed = false;
        // The paint runs after this filter; the moment is taken once it is done.
        QTimer::singleShot(0, this, [this] { m_painted = true; });
        return false;
    }

private:
    bool m_armed = false;
    bool m_painted = false;
    QTableView *m_grid = nullptr;
};

// Runs the event loop until the watcher has seen the grid painted; false on a timeout.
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString conninfo = option(args, QStringLiteral("--db"), QString());
    const int company = option(args, QStringLiteral("--company"), QStringLiteral("1")).toInt();
    const int runs = std::max(3, option(args, QStringLiteral("--runs"), QStringLiteral("9")).toInt());
    const QString modulePath = option(args, QStringLiteral("--module"), defaultModulePath());
    if (conninfo.isEmpty()) {
        std::fprintf(stderr, "usage: bench_moduleload --db CONNINFO [--company N] [--runs N] [--module PATH]\n");
        return 2;
    }

    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(conn));
        return 1;
    }
    try {
        kovar::host::HostSession session(conn);
        session.prepare(company);
        session.writeHandOver(session.handOverParameters(QStringLiteral("1"), company));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "cannot prepare the session: %s\n", error.what());
        return 1;
    }

    // The user opens the screen from the host's window, which is on the screen by then.
    double hostSetUpMs = 0;
    const auto hostWindow = kovar::bench::showHostWindow(&hostSetUpMs);

    PaintWatcher watcher;
    app.installEventFilter(&watcher);
    watcher.arm();

    QElapsedTimer clock;
    clock.start();
    kovar::host::ModuleLoader module;
    if (!module.load(modulePath)) {
        std::fprintf(stderr, "%s\n", qPrintable(module.errorString()));
        return 1;
    }
    const double loaded = clock.nsecsElapsed() / 1e6;
    module.DBSync(nullptr, conn, nullptr);
    const double synced = clock.nsecsElapsed() / 1e6;
    module.ex_solicitacao_compra_usuario(nullptr, 0);
    const double returned = clock.nsecsElapsed() / 1e6;
    if (!waitForPaint(watcher)) {
        std::fprintf(stderr, "the lot browser painted no rows within %d s\n", PaintTimeoutMs / 1000);
        return 1;
    }
    const double painted = clock.nsecsElapsed() / 1e6;

    QTableView *grid = watcher.grid();
    QWidget *browser = grid->window();
    auto *localiza = browser->findChild<QAbstractButton *>(QStringLiteral("B_Localiza"));
    if (!localiza) {
        std::fprintf(stderr, "the lot browser has no B_Localiza button\n");
        return 1;
    }
    std::vector<double> requeries;
    for (int i = 0; i < runs + 1; ++i) {
        watcher.arm();
        QElapsedTimer timer;
        timer.start();
        localiza->click();
        if (!waitForPaint(watcher)) {
            std::fprintf(stderr, "a re-query painted no rows within %d s\n", PaintTimeoutMs / 1000);
            return 1;
        }
        if (i > 0) // the first one warms nothing the others need, but is kept apart all the same
            requeries.push_back(timer.nsecsElapsed() / 1e6);
    }
    const int rows = grid->model()->rowCount();
    const double requery = median(requeries);
    const double firstShowing = painted - synced;

    std::printf("company %d, %d rows in the browser, %d re-queries\n", company, rows, runs);
    std::printf("host window shown first (one-time font and style set-up, not counted): %.1f ms\n", hostSetUpMs);
    std::printf("dlopen of the module:                         %8.1f ms\n", loaded);
    std::printf("DBSync:                                       %8.1f ms\n", synced - loaded);
    std::printf("ex_solicitacao_compra_usuario (until return): %8.1f ms\n", returned - synced);
    std::printf("then until the grid has painted its rows:     %8.1f ms\n", painted - returned);
    std::printf("module load to first painted browser:         %8.1f ms\n", painted);
    std::printf("re-query (Localiza to painted grid), median:  %8.1f ms\n", requery);
    kovar::bench::printTarget("moduleload.first_showing_ratio", firstShowing / requery, "<=", 1.3,
                              "ex_solicitacao_compra_usuario to the first painted browser / re-query to painted grid");

    browser->close();
    app.removeEventFilter(&watcher);
    module.LibExit();
    PQfinish(conn);
    return 0;
}
