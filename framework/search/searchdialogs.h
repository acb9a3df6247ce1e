#pragma once

namespace kovar::framework {

class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;

// The shared search dialogs, one instance of each for the life of the module; null before
// start-up and after LibExit.
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;

// Start-up: creates the shared dialogs in their order and makes the list screens create the
// filter dialog for their filter command.
void createSearchDialogs();
// LibExit: clears each variable, then destroys its dialog, in creation order.
void destroySearchDialogs();

} // namespace kovar::framework
