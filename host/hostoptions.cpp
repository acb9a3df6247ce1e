#include "hostoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <libpq-fe.h>

#include <unistd.h>

namespace kovar::host {

namespace {

// True when a libpq connection string or URI names a password.
bool carriesPassword(const QString &conninfo)
{
    PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), nullptr);
    if (!options)
        return false; // libpq reports the unreadable string when the host connects
    bool found = false;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val)
            found = true;
    }
    PQconninfoFree(options);
    return found;
}

} // namespace

QString HostOptions::defaultConninfo()
{
    QString home;
    if (::geteuid() == 0) {
        home = qEnvironmentVariable("KOVAR_DATA_DIR", QStringLiteral("/var/lib/kovar"));
    } else {
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
        home = qEnvironmentVariable("KOVAR_DATA_DIR", dataHome + QStringLiteral("/kovar"));
    }
    const QString user = qEnvironmentVariable("KOVAR_DB_USER", QStringLiteral("joao"));
    return QStringLiteral("host=%1/cluster/run dbname=kovar_demo user=%2").arg(home, user);
}

QString HostOptions::defaultModulePath()
{
    const QDir exeDir(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {exeDir.filePath(QStringLiteral("../module/libkovar_compras.so")),
                                     exeDir.filePath(QStringLiteral("libkovar_compras.so"))}) {
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QStringLiteral("libkovar_compras.so"); // let the dynamic loader search for it
}

bool HostOptions::parse(const QStringList &arguments, HostOptions &options, QString &error)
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
    parser.addOptions({db, company, language, modal, modeless, screenshot, exportCsv, module});

    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        error = parser.helpText();
        return false;
    }
    if (parser.isSet(modal) && parser.isSet(modeless)) {
        error = QStringLiteral("--modal and --modeless exclude each other");
        return false;
    }
    options.conninfo = parser.isSet(db) ? parser.value(db) : defaultConninfo();
    if (carriesPassword(options.conninfo)) {
        error = QStringLiteral("--db must not carry a password: a command line can be read by every user of the "
                               "machine. Put it in ~/.pgpass or PGPASSWORD");
        return false;
    }
    if (parser.isSet(company)) {
        bool ok = false;
        options.company = parser.value(company).toInt(&ok);
        if (!ok) {
            error = QStringLiteral("--company needs a company code");
            return false;
        }
    }
    if (parser.isSet(language))
        options.language = parser.value(language);
    options.modal = !parser.isSet(modeless);
    options.screenshotFile = parser.value(screenshot);
    options.exportFile = parser.value(exportCsv);
    options.modulePath = parser.isSet(module) ? parser.value(module) : defaultModulePath();
    return true;
}

} // namespace kovar::host
