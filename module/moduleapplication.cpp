#include "moduleapplication.h"

#include "clockcheck.h"
#include "contractversioncheck.h"
#include "lotbrowserfactory.h"

#include <accounting/inconsistencyscreenlauncher.h>
#include <framework/search/searchdialogs.h>
#include <json/bankslipvocabulary.h>
#include <platform/db/database.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/languagedispatcher.h>
#include <platform/ui/messageservice.h>
#include <session/helperroutines.h>
#include <session/sessionerror.h>
#include <session/tdatamodule_library.h>
#include <session/tf_erro.h>
#include <services/servicebindings.h>

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <libpq-fe.h>

#include <memory>

namespace kovar::module {

namespace {

ModuleApplication *s_instance = nullptr;

const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

int languageFrom(const QString &value)
{
    bool ok = false;
    const int language = value.toInt(&ok);
    return ok ? language : int(ui::LanguageDispatcher::Portuguese);
}

} // namespace

ModuleApplication &ModuleApplication::instance()
{
    if (!s_instance)
        s_instance = new ModuleApplication;
    return *s_instance;
}

ModuleApplication *ModuleApplication::existing()
{
    return s_instance;
}

ModuleApplication::ModuleApplication()
{
    setObjectName(QStringLiteral("ModuleApplication"));
}

ModuleApplication::~ModuleApplication()
{
    // Whatever LibExit left (the search dialog with report), then the window with every screen
    // still open.
    for (Singleton &singleton : m_singletons)
        releaseEntry(singleton);
    delete m_applicationWindow;
}

void ModuleApplication::release()
{
    delete s_instance;
    s_instance = nullptr;
}

namespace {

template <typename T>
void releaseVariable(T *&variable)
{
    T *object = variable;
    variable = nullptr;
    delete object;
}

} // namespace

QList<ModuleApplication::Singleton> ModuleApplication::singletonTable()
{
    // Creation order. The units' own initialisation comes first: the SOAP bindings are registered
    // and the bank-slip mapping lists built; LibExit leaves them, and they go when the library is
    // released, after the singletons. Then the shared search dialogs: F_PesquisaGlobal,
    // F_PesquisaGlobal2 and F_PesquisaGlobal5 (released by LibExit) and F_PesquisaGlobal5Report
    // (which stays with the application window and goes with it); the framework keeps their own
    // order.
    return {
        {QStringLiteral("SoapBindings"),
         [](ModuleApplication &) { services::ServiceBindings::registerAll(); },
         [] { services::ServiceBindings::releaseAll(); }, false},
        {QStringLiteral("BankSlipVocabulary"),
         [](ModuleApplication &) { json::BankSlipVocabulary::build(); },
         [] { json::BankSlipVocabulary::release(); }, false},
        {QStringLiteral("SearchDialogs"),
         [](ModuleApplication &app) { framework::createSearchDialogs(app.applicationWindow()); },
         [] { framework::destroySearchDialogs(); }, true},
        {QStringLiteral("F_Erro"),
         [](ModuleApplication &app) {
             session::F_Erro = new session::TF_Erro(app.applicationWindow());
             // Errors of a posting to accounting open the accounting inconsistency screen.
             accounting::InconsistencyScreenLauncher::install(app.applicationWindow());
         },
         [] {
             accounting::InconsistencyScreenLauncher::uninstall();
             releaseVariable(session::F_Erro);
         },
         true},
        {QStringLiteral("DataModule_Library"),
         [](ModuleApplication &app) { session::DataModule_Library = new session::TDataModule_Library(&app); },
         [] { releaseVariable(session::DataModule_Library); }, true},
    };
}

void ModuleApplication::releaseEntry(Singleton &singleton)
{
    if (!singleton.live)
        return;
    singleton.live = false;
    singleton.release();
}

void ModuleApplication::startUp()
{
    if (m_started)
        return;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw session::SessionError(QStringLiteral("The purchase-request module needs the host's QApplication"));
    m_singletons = singletonTable();
    for (Singleton &singleton : m_singletons) {
        singleton.create(*this);
        singleton.live = true;
    }
    // Message boxes speak the language that the hand-over chooses.
    ui::MessageService::setLanguageDispatcher(&session::DataModule_Library->siLangDispatcher_Main());
    m_started = true;
}

QWidget *ModuleApplication::applicationWindow()
{
    if (!m_applicationWindow) {
        m_applicationWindow = new QWidget(nullptr, Qt::Window);
        m_applicationWindow->setObjectName(QStringLiteral("ModuleApplicationWindow"));
        m_applicationWindow->setWindowTitle(QStringLiteral("Kovar - Compras"));
    }
    return m_applicationWindow;
}

QStringList ModuleApplication::liveSingletons() const
{
    QStringList names;
    for (const Singleton &singleton : m_singletons) {
        if (singleton.live)
            names.append(singleton.name);
    }
    return names;
}

void ModuleApplication::installErrorWindow()
{
    ui::setUnhandledExceptionHandler([](const QString &message) {
        if (!session::F_Erro)
            throw session::SessionError(message); // falls back to the standard message box
        session::F_Erro->Translate(nullptr, message);
    });
}

void ModuleApplication::requireUtf8Session(PGconn *handle)
{
    // The data layer reads and writes every text as UTF-8; a session in another client encoding
    // would have its texts garbled both ways, so it is refused before anything is read.
    const QString encoding = QString::fromLatin1(pg_encoding_to_char(PQclientEncoding(handle)));
    if (encoding != QLatin1String("UTF8"))
        throw session::SessionError(
            QStringLiteral("DBSync: the host's database session uses the client encoding %1; the purchase-request "
                           "module works only on UTF8 sessions (set client_encoding to UTF8 before calling it)")
                .arg(encoding));
}

void ModuleApplication::dbSync(PGconn *handle)
{
    startUp();
    applicationWindow();
    installErrorWindow();
    if (!handle || PQstatus(handle) != CONNECTION_OK)
        throw session::SessionError(QStringLiteral("DBSync: the host's database connection is not open"));
    requireUtf8Session(handle);
    // A database of another contract version would fail somewhere in the screens; say why here.
    const QString refusal = ContractVersionCheck::refusal(ContractVersionCheck::recorded(handle),
                                                          ContractVersionCheck::builtFor());
    if (!refusal.isEmpty())
        throw session::SessionError(refusal);

    db::Database &database = session::DataModule_Library->Database1();
    database.closeDataSets();
    database.close();
    database.adoptHandle(handle);
    const QString handOver = session::ParametrosSessaoBDE();
    // The parameter list is replaced while no handle is attached, as the data-access layer of the
    // suite requires; the host's connection stays open all the while.
    database.detachHandle();
    database.setParams(handOver.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    database.adoptHandle(handle);

    session::DataModule_Library->siLangDispatcher_Main().setActiveLanguage(
        languageFrom(database.paramValue(QStringLiteral("LANGUAGE"))));
}

void ModuleApplication::openPurchaseRequests(bool modal)
{
    startUp();
    std::unique_ptr<QDialog> screen(createLotBrowser(applicationWindow()));
    const QDateTime server = session::DataHoraServidor();
    const QDateTime local = ClockCheck::localNow();

    if (!modal) {
        // No clock check without a modal screen; the screen stays with the application window
        // and closing it only hides it.
        if (screen) {
            screen->setAttribute(Qt::WA_DeleteOnClose, false);
            screen.release()->show();
        }
        return;
    }
    if (ClockCheck::clocksDiffer(server, local)) {
        ui::MessageService::warning(kClockWarning);
        return; // the screen instance goes with `screen`
    }
    if (screen)
        screen->exec();
}

void ModuleApplication::libExit()
{
    // The error window and the message boxes must not reach objects that are going away.
    ui::setUnhandledExceptionHandler({});
    ui::MessageService::setLanguageDispatcher(nullptr);
    for (Singleton &singleton : m_singletons) {
        if (singleton.releasedByLibExit)
            releaseEntry(singleton);
    }
    m_started = false;
}

} // namespace kovar::module
