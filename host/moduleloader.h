#pragma once

#include <QString>

namespace kovar::host {

// The module library, loaded with dlopen, and its three entry points. The library is unloaded
// when the loader goes away.
class ModuleLoader
{
public:
    using DBSyncFunction = void (*)(void *, void *, void *);
    using OpenFunction = void (*)(void *, unsigned char);
    using LibExitFunction = void (*)();

    ModuleLoader() = default;
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader &) = delete;
    ModuleLoader &operator=(const ModuleLoader &) = delete;

    // Loads the library and finds its entry points; false with errorString() on failure.
    bool load(const QString &path);
    QString errorString() const { return m_error; }

    DBSyncFunction DBSync = nullptr;
    OpenFunction ex_solicitacao_compra_usuario = nullptr;
    LibExitFunction LibExit = nullptr;

private:
    void *m_library = nullptr;
    QString m_error;
};

} // namespace kovar::host
