// kovar-screens: writes a picture of every screen and dialog of the module, on the demo database,
// without a display (QT_QPA_PLATFORM=offscreen). The pictures are the scenarios of
// PictureRegistry; each area of the module adds its own in tools/screens/<area>pictures.cpp.
//
//   kovar-screens --db CONNINFO [--company N] [--language 1|2|3] DIR [NAME...]
//   kovar-screens --list

#include "picturecontext.h"
#include "pictureregistry.h"
#include "watchdog.h"

#include <host/hostsession.h>
#include <module/moduleapplication.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/messageservice.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <libpq-fe.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

using kovar::screens::PictureContext;
using kovar::screens::PictureRegistry;

void say(const QString &text)
{
    std::fprintf(stderr, "kovar-screens: %s\n", text.toLocal8Bit().constData());
}

struct ConnectionCloser
{
    void operator()(PGconn *conn) const { PQfinish(conn); }
};

// A picture may take this long in all before the whole run is given up.
constexpr int PictureLimitSeconds = 90;

// Takes the pictures named in `wanted` (all when empty); returns how many failed.
int takePictures(PictureContext &context, const QStringList &wanted)
{
    int failed = 0;
    int taken = 0;
    for (const PictureRegistry::Picture &picture : PictureRegistry::pictures()) {
        if (!wanted.isEmpty() && !wanted.contains(picture.name))
            continue;
        context.begin(picture.name);
        {
            kovar::screens::Watchdog watchdog(picture.name, PictureLimitSeconds);
            try {
                picture.scenario(context);
            } catch (const std::exception &e) {
                context.fail(QString::fromUtf8(e.what()));
            }
        }
        QStringList problems;
        if (context.end(problems)) {
            ++taken;
            std::printf("%s\n", qPrintable(context.fileName()));
        } else {
            ++failed;
            say(QStringLiteral("%1 failed: %2").arg(picture.name, problems.join(QStringLiteral("; "))));
        }
    }
    say(QStringLiteral("%1 pictures written, %2 failed").arg(taken).arg(failed));
    return failed;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovar-screens"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pictures of every screen of the module on the demo database."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("libpq connection string of the demo database."),
                      QStringLiteral("conninfo")});
    parser.addOption({QStringLiteral("company"), QStringLiteral("The session's company (default 1)."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("List the pictures and stop.")});
    parser.addPositionalArgument(QStringLiteral("dir"), QStringLiteral("Where the pictures are written."));
    parser.addPositionalArgument(QStringLiteral("names"), QStringLiteral("Only these pictures."), QStringLiteral("[name...]"));
    parser.process(app);

    if (parser.isSet(QStringLiteral("list"))) {
        for (const PictureRegistry::Picture &picture : PictureRegistry::pictures())
            std::printf("%s\n", qPrintable(picture.name));
        return 0;
    }
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty() || !parser.isSet(QStringLiteral("db"))) {
        say(QStringLiteral("usage: kovar-screens --db CONNINFO DIR [NAME...]"));
        return 2;
    }
    const QString directory = positional.takeFirst();
    for (const QString &name : positional) {
        const auto pictures = PictureRegistry::pictures();
        if (std::none_of(pictures.begin(), pictures.end(), [&](const auto &p) { return p.name == name; })) {
            say(QStringLiteral("no picture is called \"%1\" (see --list)").arg(name));
            return 2;
        }
    }
    if (!QDir().mkpath(directory)) {
        say(QStringLiteral("cannot create %1").arg(directory));
        return 1;
    }

    std::unique_ptr<PGconn, ConnectionCloser> conn(PQconnectdb(parser.value(QStringLiteral("db")).toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        say(QStringLiteral("cannot connect to the database: %1").arg(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed()));
        return 1;
    }
    auto &module = kovar::module::ModuleApplication::instance();
    int failed = 0;
    try {
        // The session as the host leaves it, then the module's DBSync.
        kovar::host::HostSession session(conn.get());
        const int company = parser.value(QStringLiteral("company")).toInt();
        session.prepare(company);
        session.writeHandOver(session.handOverParameters(parser.value(QStringLiteral("language")), company));
        module.dbSync(conn.get());

        PictureContext context{QDir(directory), module.applicationWindow()};
        // An error inside a screen fails its picture, in words, instead of showing the error window
        // (which would be pictured, or wait for a click).
        kovar::ui::setUnhandledExceptionHandler([&context](const QString &message) { context.fail(message); });
        kovar::ui::MessageService::setAnswerer([&context](const kovar::ui::MessageRequest &request) {
            context.fail(QStringLiteral("message \"%1\"").arg(request.text));
            return kovar::ui::MessageService::escapeResult(request.buttons);
        });
        failed = takePictures(context, positional);
        kovar::ui::MessageService::setAnswerer({});
    } catch (const std::exception &e) {
        say(QString::fromUtf8(e.what()));
        failed = 1;
    }
    module.libExit();
    kovar::module::ModuleApplication::release();
    return failed == 0 ? 0 : 1;
}
