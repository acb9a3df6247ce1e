/*
 * Holds the module's shared search dialogs in global pointers, creating them at start-up and
 * releasing them at exit. The dialog with report follows its owner instead, and a destroyed hook
 * keeps its pointer from dangling.
 */
#include "searchdialogs.h"

#include "tf_filtroglobal2.h"
#include "tf_pesquisaglobal.h"
#include "tf_pesquisaglobal2.h"
#include "tf_pesquisaglobal5.h"
#include "tf_pesquisaglobal5report.h"

namespace kovar::framework {

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;
TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

namespace {

template <typename T>
void release(T *&instance)
{
    // The variable is cleared before the delete, so code that runs while the dialog is being
    // destroyed finds null rather than a half-destroyed object.
    T *object = instance;
    instance = nullptr;
    delete object;
}

} // namespace

void createSearchDialogs(QWidget *owner)
{
    F_PesquisaGlobal = new TF_PesquisaGlobal;
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    // With a null owner the dialog has no parent, and only destroySearchDialogWithReport() deletes
    // it.
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report(owner);
    // The dialog with report may die with its owner; the variable must not outlive it.
    QObject::connect(F_PesquisaGlobal5Report, &QObject::destroyed, [] { F_PesquisaGlobal5Report = nullptr; });
    TF_FiltroGlobal2::registerFactory();
}

void destroySearchDialogs()
{
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
}

void destroySearchDialogWithReport()
{
    // Because release clears the variable first, the destroyed hook only writes null to a variable
    // that is already null.
    release(F_PesquisaGlobal5Report);
}

} // namespace kovar::framework
