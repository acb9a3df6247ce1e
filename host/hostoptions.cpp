/*
 * Turns the host's command line into HostOptions, refusing bad or conflicting values with a reason
 * instead of exiting. When --db is absent, the connection string comes from defaultConninfo, which
 * points at a private cluster socket only when the host runs from its build tree.
 * defaultModulePath likewise prefers an installed module, then a library built beside the
 * executable, then a bare library name.
 */
#include "hostoptions.h"

#include <platform/db/connectionstring.h>
#include <tools/installlayout.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace kovar::host {

QString HostOptions::defaultConninfo()
{
    // An installed host knows no private cluster: without --db it takes libpq's defaults
    // (PGHOST, PGDATABASE, PGUSER, PGSERVICE...), as a site's desktop entry starts it.
    if (!kovar::tools::InstallLayout::runsFromBuildTree())
        return QString();
    // Root keeps its data under a system directory and other users under their XDG data home;
    // KOVAR_DATA_DIR overrides both.
    QString home;
    if (::geteuid() == 0) {
        home = qEnvironmentVariable("KOVAR_DATA_DIR", QStringLiteral("/var/lib/kovar"));
    } else {
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
        // Example: a non-root user with HOME=/home/u and neither variable set gets
        // /home/u/.local/share/kovar.
        home = qEnvironmentVariable("KOVAR_DATA_DIR", dataHome + QStringLiteral("/kovar"));
    }
    const QString user = qEnvironmentVariable("KOVAR_DB_USER", QStringLiteral("joao"));
    // For libpq, a host value that begins with a slash is the directory of a Unix-domain socket,
    // here the cluster's run directory under the data home.
    return QStringLiteral("host=%1/cluster/run dbname=kovar_demo user=%2").arg(home, user);
}

QString HostOptions::defaultModulePath()
{
    // An installed host loads the module installed with it, and only that one.
    const QString installed = kovar::tools::InstallLayout::installedModulePath();
    if (!installed.isEmpty())
        return installed;
    const QDir exeDir(QCoreApplication::applicationDirPath());
    // Tried in order: a module directory next to the executable's directory, then the executable's
    // own directory. The first that exists is returned with symbolic links and ".." resolved.
    for (const QString &candidate : {exeDir.filePath(QStringLiteral("../module/libkovar_compras.so")),
                                     exeDir.filePath(QStringLiteral("libkovar_compras.so"))}) {
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QStringLiteral("libkovar_compras.so"); // let the dynamic loader search for it
}

HostOptions::Parsed HostOptions::parse(const QStringList &arguments, HostOptions &options, QString &text)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kovar host: opens the purchase-request module on a suite database"));
    parser.addHelpOption();
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("libpq connection string"), QStringLiteral("CONNINFO"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("the session's company (default 1)"), QStringLiteral("N"));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English"), QStringLiteral("N"));
    const QCommandLineOption modal(QStringLiteral("modal"), QStringLiteral("open the screen modally (default)"));
    const QCommandLineOption modeless(QStringLiteral("modeless"), QStringLiteral("open the screen without waiting"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("save a picture of the first screen, then close it"), QStringLiteral("FILE"));
    const QCommandLineOption exportCsv(QStringLiteral("export"), QStringLiteral("write the first screen's main grid as CSV, then close it"), QStringLiteral("FILE"));
    const QCommandLineOption module(QStringLiteral("module"), QStringLiteral("the module library to load"), QStringLiteral("PATH"));
    const QCommandLineOption wait(QStringLiteral("wait"),
                                  QStringLiteral("with --screenshot or --export: seconds to wait for the first screen's data (default 300)"),
                                  QStringLiteral("SECONDS"));
    parser.addOptions({db, company, language, modal, modeless, screenshot, exportCsv, module, wait});

    // parse() is used rather than process(), so an error or a help request returns a result
    // instead of printing and exiting.
    if (!parser.parse(arguments)) {
        text = parser.errorText();
        return Parsed::Refused;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // Without an application object the parser cannot name the program itself.
        text = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("kovar-host"));
        return Parsed::Help;
    }
    if (parser.isSet(modal) && parser.isSet(modeless)) {
        text = QStringLiteral("--modal and --modeless exclude each other");
        return Parsed::Refused;
    }
    // An installed host without --db gets an empty string here, which is then checked like a given
    // one.
    options.conninfo = parser.isSet(db) ? parser.value(db) : defaultConninfo();
    text = kovar::db::ConnectionString::commandLineRefusal(QStringLiteral("--db"), options.conninfo);
    // Any non-empty text from the check is the refusal, returned as it stands.
    if (!text.isEmpty())
        return Parsed::Refused;
    if (parser.isSet(company)) {
        bool ok = false;
        // toInt accepts any integer, negative ones included; "abc" or an empty value leaves ok
        // false.
        options.company = parser.value(company).toInt(&ok);
        if (!ok) {
            text = QStringLiteral("--company needs a company code");
            return Parsed::Refused;
        }
    }
    if (parser.isSet(language))
        options.language = parser.value(language);
    // The screen is modal unless --modeless is given; giving both was refused above.
    options.modal = !parser.isSet(modeless);
    // value() of an option that was not given is empty, which is what unattended() tests.
    options.screenshotFile = parser.value(screenshot);
    options.exportFile = parser.value(exportCsv);
    // No default is filled in here, since defaultModulePath needs applicationDirPath and parse
    // runs without an application object.
    options.modulePath = parser.value(module);
    if (parser.isSet(wait)) {
        bool ok = false;
        options.waitSeconds = parser.value(wait).toInt(&ok);
        // "0", "-5" and "ten" are all refused; on refusal waitSeconds may already hold the bad
        // number.
        if (!ok || options.waitSeconds <= 0) {
            text = QStringLiteral("--wait needs a number of seconds above 0");
            return Parsed::Refused;
        }
    }
    return Parsed::Run;
}

} // namespace kovar::host
