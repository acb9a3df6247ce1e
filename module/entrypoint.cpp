#include "entrypoint.h"

#include "moduleapplication.h"

#include <json/bankslipvocabulary.h>
#include <platform/db/dberror.h>
#include <platform/ui/abort.h>
#include <services/servicebindings.h>
#include <platform/ui/exceptionguard.h>

#include <QApplication>
#include <QTimer>

namespace kovar::module {

void runEntryPoint(const std::function<void()> &entryPoint)
{
    try {
        entryPoint();
    } catch (const ui::Abort &) {
    } catch (const std::exception &error) {
        ui::reportUnhandledException(db::DbError::reportText(error));
    } catch (...) {
        ui::reportUnhandledException(QStringLiteral("Unknown failure in the purchase-request module"));
    }
}

void scheduleStartUp()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return; // the first entry point starts the module up
    ModuleApplication &app = ModuleApplication::instance();
    // Deferred to the event loop: at load time the other parts of the library may not have run
    // their own initialisation yet. The application object is the timer's context, so releasing
    // it first cancels the start-up.
    QTimer::singleShot(0, &app, [] { runEntryPoint([] { ModuleApplication::instance().startUp(); }); });
}

void releaseModule()
{
    if (ModuleApplication *app = ModuleApplication::existing())
        app->libExit();
    ModuleApplication::release();
}

void releaseUnits()
{
    services::ServiceBindings::releaseAll();
    json::BankSlipVocabulary::release();
}

} // namespace kovar::module
