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

QStringList commandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The host's session names itself to the server (pg_stat_activity, the server's log), so that an
// administrator can tell it apart from the import's and others; a name given in the connection
// string (or PGAPPNAME) wins.
PGconn *openConnection(const QString &conninfo)
{
    const QByteArray expanded = conninfo.toUtf8();
    const char *keys[] = {"fallback_application_name", "dbname", nullptr};
    const char *values[] = {"kovar-host", expanded.constData(), nullptr};
    return PQconnectdbParams(keys, values, 1);
}

struct ConnectionCloser
{
    void operator()(PGconn *conn) const { PQfinish(conn); }
};

} // namespace

int main(int argc, char *argv[])
{
    // Help and usage errors are answered before the application opens its display.
    using kovar::host::HostOptions;
    HostOptions options;
    QString text;
    switch (HostOptions::parse(commandLine(argc, argv), options, text)) {
    case HostOptions::Parsed::Help:
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    case HostOptions::Parsed::Refused:
        say(text);
        return 2;
    case HostOptions::Parsed::Run:
        break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovar-host"));
    if (options.modulePath.isEmpty())
        options.modulePath = HostOptions::defaultModulePath();

    std::unique_ptr<PGconn, ConnectionCloser> conn(openConnection(options.conninfo));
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
        catcher = std::make_unique<kovar::host::ScreenCatcher>(options.screenshotFile, options.exportFile,
                                                               options.waitSeconds);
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
        catcher->noteUnfinished();
        if (!catcher->succeeded())
            return 1;
    }
    return 0;
}
