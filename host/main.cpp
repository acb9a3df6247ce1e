// kovar-host: stands in for the suite's host application. It opens the database session, hands
// it over to the purchase-request module and opens the module's screen.

#include "hostoptions.h"
#include "hostsession.h"
#include "lastwindowwatcher.h"
#include "moduleloader.h"
#include "screencatcher.h"

#include <QApplication>
#include <QWidget>

#include <libpq-fe.h>

#include <cstdio>
#include <memory>

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "kovar-host: %s\n", text.toLocal8Bit().constData());
}

struct ConnectionCloser
{
    void operator()(PGconn *conn) const { PQfinish(conn); }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovar-host"));

    kovar::host::HostOptions options;
    QString error;
    if (!kovar::host::HostOptions::parse(QApplication::arguments(), options, error)) {
        say(error);
        return 2;
    }

    std::unique_ptr<PGconn, ConnectionCloser> conn(PQconnectdb(options.conninfo.toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        say(QStringLiteral("cannot connect to the database: %1").arg(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed()));
        return 1;
    }

    try {
        kovar::host::HostSession session(conn.get());
        session.prepare(options.company);
        session.writeHandOver(session.handOverParameters(options.language, options.company));
    } catch (const std::exception &e) {
        say(QStringLiteral("cannot prepare the database session: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }

    kovar::host::ModuleLoader module;
    if (!module.load(options.modulePath)) {
        say(module.errorString());
        return 1;
    }

    std::unique_ptr<kovar::host::ScreenCatcher> catcher;
    if (options.unattended()) {
        catcher = std::make_unique<kovar::host::ScreenCatcher>(options.screenshotFile, options.exportFile);
        app.installEventFilter(catcher.get());
    }

    module.DBSync(nullptr, conn.get(), nullptr);
    module.ex_solicitacao_compra_usuario(nullptr, options.modal ? 1 : 0);
    // A modeless screen lives on the host's event loop until the last window closes.
    if (!options.modal && kovar::host::LastWindowWatcher::anyWindowVisible()) {
        kovar::host::LastWindowWatcher watcher;
        app.setQuitOnLastWindowClosed(false);
        app.installEventFilter(&watcher);
        app.exec();
        app.removeEventFilter(&watcher);
    }
    module.LibExit();

    if (catcher) {
        app.removeEventFilter(catcher.get());
        if (!catcher->caught()) {
            say(QStringLiteral("the module showed no screen"));
            return 3;
        }
        if (!catcher->succeeded())
            return 1;
    }
    return 0;
}
