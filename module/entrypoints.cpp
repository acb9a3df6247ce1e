// The module's only exported symbols: the three entry points that the host calls on its
// user-interface thread. Everything else in the library is hidden.

#include "entrypoint.h"
#include "moduleapplication.h"

#define KOVAR_EXPORT extern "C" __attribute__((visibility("default")))

typedef struct pg_conn PGconn;

using kovar::module::ModuleApplication;
using kovar::module::runEntryPoint;

namespace {

struct LoadHook
{
    LoadHook() { kovar::module::scheduleStartUp(); }
    // A host that unloads the library without LibExit must not keep registrations whose code
    // goes with the library.
    ~LoadHook() { kovar::module::releaseUnits(); }
};
const LoadHook loadHook;

} // namespace

KOVAR_EXPORT void DBSync(void * /*ignored*/, void *handle, void * /*ignored*/)
{
    runEntryPoint([handle] { ModuleApplication::instance().dbSync(static_cast<PGconn *>(handle)); });
}

KOVAR_EXPORT void ex_solicitacao_compra_usuario(void * /*ignored*/, unsigned char modal)
{
    runEntryPoint([modal] { ModuleApplication::instance().openPurchaseRequests(modal != 0); });
}

KOVAR_EXPORT void LibExit()
{
    runEntryPoint([] { kovar::module::releaseModule(); });
}
