/*
 * Runs the layout-5 detail screen over a query lent by the caller. The constructor builds a
 * fixed-size dialog with toolbar, menus and translations, including the two translated questions.
 * Entry methods point MainTable at the caller's query, refresh the permission flags and the
 * locked-control state, then insert or edit and show the screen modally. Grava only posts and
 * commits, so each command that saves runs ExecutaOnExit first itself. FormClose runs the exit
 * check while editing and asks before dropping cached changes.
 */
#include "tf_detailgrid5.h"

#include "detailoperations.h"
#include "titlesort.h"
#include "toolbarstrip.h"

#include <platform/db/query.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/languagedispatcher.h>
#include <platform/ui/messageservice.h>
#include <platform/ui/translationtable.h>
#include <session/tdatamodule_library.h>

#include <QPair>

namespace kovar::framework {

namespace {
const QSize ButtonSize(70, 26);
} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget *parent)
    : DetailForm(parent)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    // The fixed-size hint together with the missing size grip keeps this dialog at its designed
    // size.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(525, 347);

    buildToolBar();
    // Plain Return is this layout's menu shortcut; the layout-2 screen uses Alt+Return.
    buildMenus(QKeySequence(Qt::Key_Return));
    buildTranslations();
    FormCreate();
}

void TF_DetailGrid5::buildToolBar()
{
    using kovar::ui::Glyphs;
    ToolBarStrip *strip = Panel_ToolBar();
    strip->addDivider(QStringLiteral("Template_Separator1"), 8);
    kovar::ui::FlatButton *novo = strip->addFlatButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), Glyphs::New,
                                                       QStringLiteral("Gravar e inserir um registro"), ButtonSize);
    kovar::ui::FlatButton *grava = strip->addFlatButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                                                        Glyphs::Save, QStringLiteral("Gravar e fechar a tela"),
                                                        ButtonSize);
    strip->addDivider(QStringLiteral("Template_Separator2"), 8);
    kovar::ui::FlatButton *sair = strip->addFlatButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), Glyphs::Exit,
                                                       QStringLiteral("Fechar a janela"), ButtonSize);
    setCommandButtons(novo, grava, sair);
}

void TF_DetailGrid5::buildTranslations()
{
    using T = kovar::ui::TranslationTable;
    m_siLang = new T(this);
    m_siLang->setObjectName(QStringLiteral("siLang_F_DetailGrid5"));
    // The same captions are registered under the button name and the menu item name, so both
    // follow a language change.
    for (const QString &name : {QStringLiteral("B_Novo"), QStringLiteral("Novo1")})
        m_siLang->add(name, T::Caption, QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"));
    for (const QString &name : {QStringLiteral("B_Sair"), QStringLiteral("Sair1")})
        m_siLang->add(name, T::Caption, QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
    m_siLang->add(QStringLiteral("Adiciona1"), T::Caption, QStringLiteral("&Adiciona"), QStringLiteral("&Añade"),
                  QStringLiteral("&Adds"));
    m_siLang->add(QStringLiteral("Exclui1"), T::Caption, QStringLiteral("&Exclui"), QStringLiteral("&Borra"),
                  QStringLiteral("&Delete"));
    // The two questions are kept as strings and read back by name in ExcluiRegistro (IDS_0) and
    // FormClose (IDS_1).
    m_siLang->addString(QStringLiteral("IDS_0"), QStringLiteral("Deseja excluir registro?"),
                        QStringLiteral("Desea borrar el registro?"), QStringLiteral("Do you delete record?"));
    m_siLang->addString(QStringLiteral("IDS_1"), QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                        QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));
    if (kovar::session::DataModule_Library)
        m_siLang->attach(this, &kovar::session::DataModule_Library->siLangDispatcher_Main());
}

void TF_DetailGrid5::FormCreate()
{
    OnCommit = [](bool) {};
    OnCancel = [] {};
    // Takes whichever widget has focus while the screen is being built; this may be null.
    FirstTabField = focusWidget();
}

void TF_DetailGrid5::NovoRegistro(kovar::db::Query &MTable)
{
    MainTable = &MTable;
    readFlags();
    savedObjects().restore(OnShow);
    // A new record always starts unlocked.
    SaveObjectsNow = false;
    Novo();
    runModal();
}

void TF_DetailGrid5::AlteraRegistro(kovar::db::Query &MTable)
{
    MainTable = &MTable;
    readFlags();
    savedObjects().restore(OnShow);
    // Unlike a new record, an edit is locked whenever the session may not update.
    SaveObjectsNow = NO_Update;
    Altera();
    runModal();
}

void TF_DetailGrid5::ExcluiRegistro(kovar::db::Query &MTable, bool Pergunta, int Retorno)
{
    // Without a question the caller's Retorno decides: with the default 0 nothing is deleted,
    // because it never equals Yes.
    if (Pergunta)
        Retorno = int(kovar::ui::MessageService::confirm(m_siLang->string(QStringLiteral("IDS_0")),
                                                         kovar::ui::MessageButtons::YesNo, this));
    if (Retorno != int(kovar::ui::MessageResult::Yes))
        return;
    MainTable = &MTable;
    DetailOperations::remove(MTable, OnCommit, [this] { Cancela(); });
}

void TF_DetailGrid5::ConsultaRegistro(kovar::db::Query &MTable)
{
    MainTable = &MTable;
    // Each control's own enabled state is remembered, so a control that was already disabled stays
    // disabled after the view.
    QList<QPair<QObject *, bool>> saved;
    for (QObject *control : savingControls()) {
        saved.append({control, control->property("enabled").toBool()});
        control->setProperty("enabled", false);
    }
    exec();
    for (const auto &[control, enabled] : saved)
        control->setProperty("enabled", enabled);
}

void TF_DetailGrid5::Novo()
{
    MainTable->insert();
}

void TF_DetailGrid5::Grava()
{
    postAndCommit();
}

void TF_DetailGrid5::ExecutaOnExit()
{
    DetailOperations::runExitCheck(this, true);
}

void TF_DetailGrid5::CliqueTitulo(kovar::ui::Grid *grid, kovar::ui::GridColumn *Column)
{
    kovar::db::Query *query = TitleSort::queryOf(grid);
    if (!query || !Column)
        return;
    // Sorting goes through TitleSort's detail-screen rule; a grid without a query, or a null
    // column, does nothing.
    TitleSort::sort(*query, TitleSort::Rule::DetailScreen, Column->fieldName());
}

void TF_DetailGrid5::B_NovoClick(QObject *sender)
{
    // Runs the exit check before saving, because Grava itself skips it. A refusal that throws
    // leaves the record unsaved and no new one is inserted.
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow)
        OnShow(sender);
}

void TF_DetailGrid5::B_GravaClick()
{
    ExecutaOnExit();
    Grava();
    close();
}

bool TF_DetailGrid5::FormClose()
{
    if (!MainTable || NO_Update)
        return true;
    // The exit check runs only while the record is being edited, and it runs even when the query
    // keeps no cached updates.
    if (DetailOperations::isEditing(*MainTable))
        ExecutaOnExit();
    if (!MainTable->cachedUpdates())
        return true;
    return askToSaveChanges(m_siLang->string(QStringLiteral("IDS_1")), [this] { Grava(); });
}

} // namespace kovar::framework
