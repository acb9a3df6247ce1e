// Pictures of the shared search dialogs, each variant on the demo materials.

#include "picturecontext.h"
#include "pictureregistry.h"

#include <framework/search/searchdialogs.h>
#include <framework/search/tf_pesquisaglobal.h>
#include <framework/search/tf_pesquisaglobal2.h>
#include <framework/search/tf_pesquisaglobal5.h>
#include <framework/search/tf_pesquisaglobal5report.h>
#include <platform/db/query.h>

namespace kovar::screens {

namespace {

using framework::pgStyle;

// The base query shared by the variants: variant 1 appends its own where clause and ordering, and
// the others pass it to Open() unchanged with column numbers and a style.
const QString Materials = QStringLiteral(
    "select m.codigo_material as codigo, m.nome, m.codigo_unidade_medida as unidade, m.data_visto\n"
    "  from kovar_mat.material m");

// Returns the dialog unchanged and records a failure when the shared instance is null, so the
// scenario only has to return; the name is used only in that message.
template <typename Dialog>
Dialog *shared(PictureContext &context, Dialog *dialog, const char *name)
{
    if (!dialog)
        context.fail(QStringLiteral("the search dialog %1 does not exist").arg(QLatin1String(name)));
    return dialog;
}

const PictureRegistry::Entry variant1(QStringLiteral("search_dialog_1"), [](PictureContext &context) {
    auto *dialog = shared(context, framework::F_PesquisaGlobal, "F_PesquisaGlobal");
    if (!dialog)
        return;
    // This variant takes its SQL through Query() rather than through Open(), so the :WordSearch
    // filter and the ordering are written out here.
    dialog->Query().setSql(Materials + QStringLiteral("\n where upper(m.nome) like :WordSearch order by m.nome"));
    dialog->setResultField(1);
    dialog->setWordSearch(true);
    // pictureModal pictures the first window shown while Open() runs and then dismisses it.
    context.pictureModal([dialog] { dialog->Open(); });
});

const PictureRegistry::Entry variant2(QStringLiteral("search_dialog_2"), [](PictureContext &context) {
    if (auto *dialog = shared(context, framework::F_PesquisaGlobal2, "F_PesquisaGlobal2"))
        context.pictureModal([dialog] { dialog->Open(Materials, 1, 2, 3, pgStyle::pgWordSearch); });
});

const PictureRegistry::Entry variant5(QStringLiteral("search_dialog_5"), [](PictureContext &context) {
    if (auto *dialog = shared(context, framework::F_PesquisaGlobal5, "F_PesquisaGlobal5"))
        context.pictureModal([dialog] { dialog->Open(Materials, 1, 2, 3, pgStyle::pgWordSearch, QStringLiteral("nome")); });
});

// The same dialog and query as search_dialog_5, differing only in pgSingle instead of
// pgWordSearch.
const PictureRegistry::Entry variant5Single(QStringLiteral("search_dialog_5_single"), [](PictureContext &context) {
    if (auto *dialog = shared(context, framework::F_PesquisaGlobal5, "F_PesquisaGlobal5"))
        context.pictureModal([dialog] { dialog->Open(Materials, 1, 2, 3, pgStyle::pgSingle, QStringLiteral("nome")); });
});

const PictureRegistry::Entry withReport(QStringLiteral("search_dialog_report"), [](PictureContext &context) {
    auto *dialog = shared(context, framework::F_PesquisaGlobal5Report, "F_PesquisaGlobal5Report");
    if (!dialog)
        return;
    framework::TParametrosPesquisa settings;
    // Adds a constant sel column, and an ativo column that is 1 only when situacao is 'A';
    // nomeCampoAtivo below names that column in upper case.
    settings.Sql = QStringLiteral(
        "select 0 as sel, m.codigo_material as codigo, m.nome, m.codigo_unidade_medida as unidade,\n"
        "       case m.situacao when 'A' then 1 else 0 end as ativo\n"
        "  from kovar_mat.material m");
    settings.nomeCampoAtivo = QStringLiteral("ATIVO");
    settings.utilizaMultiplasSelecao = true;
    // The settings are assigned to the shared dialog object, so they stay on it after this
    // picture.
    dialog->parametrosPesquisa = settings;
    context.pictureModal([dialog] { dialog->Open(); });
});

// Up to three columns share the grid's width.
const PictureRegistry::Entry withReportFewColumns(QStringLiteral("search_dialog_report_few_columns"), [](PictureContext &context) {
    auto *dialog = shared(context, framework::F_PesquisaGlobal5Report, "F_PesquisaGlobal5Report");
    if (!dialog)
        return;
    framework::TParametrosPesquisa settings;
    // Only two columns; no active field or multiple selection is set, so the defaults of
    // TParametrosPesquisa apply.
    settings.Sql = QStringLiteral("select m.codigo_material as codigo, m.nome from kovar_mat.material m");
    dialog->parametrosPesquisa = settings;
    context.pictureModal([dialog] { dialog->Open(); });
});

} // namespace

} // namespace kovar::screens
