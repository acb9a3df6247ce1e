/*
 * Opens the module library with dlopen and resolves its three entry points by name. A failure sets
 * errorString() and returns false.
 */
#include "moduleloader.h"

#include <dlfcn.h>

namespace kovar::host {

ModuleLoader::~ModuleLoader()
{
    // Only a handle that dlopen returned is closed.
    if (m_library)
        dlclose(m_library);
}

bool ModuleLoader::load(const QString &path)
{
    // RTLD_LOCAL: the module's symbols never mix with the host's or another module's.
    m_library = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        m_error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    // If an entry point is missing, the library stays open, and the destructor closes it.
    DBSync = reinterpret_cast<DBSyncFunction>(dlsym(m_library, "DBSync"));
    ex_solicitacao_compra_usuario = reinterpret_cast<OpenFunction>(dlsym(m_library, "ex_solicitacao_compra_usuario"));
    LibExit = reinterpret_cast<LibExitFunction>(dlsym(m_library, "LibExit"));
    if (!DBSync || !ex_solicitacao_compra_usuario || !LibExit) {
        m_error = QStringLiteral("%1 does not export DBSync, ex_solicitacao_compra_usuario and LibExit").arg(path);
        return false;
    }
    return true;
}

} // namespace kovar::host
