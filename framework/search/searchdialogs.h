#pragma once

class QWidget;

namespace kovar::framework {

class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;

// The shared search dialogs, one instance of each for the life of the module; null before
// start-up and after LibExit.
extern TF_PesquisaGlobal *F_PesquisaGlobal;
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
// Created with the others but not released by LibExit: it stays with its owner.
extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;

// Start-up: creates the shared dialogs in their order (F_PesquisaGlobal, F_PesquisaGlobal2,
// F_PesquisaGlobal5, F_PesquisaGlobal5Report) and makes the list screens create the filter
// dialog for their filter command. `owner` (the module's application window) owns the dialog
// with report and destroys it with itself; without an owner, destroySearchDialogWithReport()
// releases it.
void createSearchDialogs(QWidget *owner = nullptr);
// LibExit: clears each variable, then destroys its dialog, in creation order; the dialog with
// report is left alone.
void destroySearchDialogs();
// For the owner of the dialog with report when it goes away without being a widget.
void destroySearchDialogWithReport();

} // namespace kovar::framework
