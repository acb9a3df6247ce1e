#pragma once

#include <functional>

namespace kovar::module {

// Runs one exported entry point. No exception may cross into the host, which cannot catch the
// module's exception types: a silent abort ends quietly, every other failure is reported like an
// unhandled exception (the error window once the session is synchronised, a standard message box
// before).
void runEntryPoint(const std::function<void()> &entryPoint);

// Called when the library is loaded: schedules the start-up on the host's event loop, since the
// host may load the module before or after it creates its QApplication. Every entry point starts
// the module up first if that has not happened yet.
void scheduleStartUp();

// LibExit: releases the singletons in their order, then, because the host unloads the library
// next, the application object with every window it still owns.
void releaseModule();

// When the library is unloaded: releases the SOAP bindings and the bank-slip lists if they are
// still there (they normally go with releaseModule()).
void releaseUnits();

} // namespace kovar::module
