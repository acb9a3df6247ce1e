#include "searchdialogs.h"

#include "tf_filtroglobal2.h"
#include "tf_pesquisaglobal2.h"
#include "tf_pesquisaglobal5.h"

namespace kovar::framework {

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

void createSearchDialogs()
{
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    TF_FiltroGlobal2::registerFactory();
}

namespace {
template <typename T>
void release(T *&instance)
{
    T *object = instance;
    instance = nullptr;
    delete object;
}
} // namespace

void destroySearchDialogs()
{
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
}

} // namespace kovar::framework
