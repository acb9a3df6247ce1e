/*
 * Runs the layout-2 detail screen over a query lent by the caller. The constructor builds the
 * window, toolbar, menus and translations, then calls FormCreate. Each entry method points
 * MainTable at the caller's query, reads the permission flags, prepares the locked-control state,
 * puts the record into insert or edit, and shows the screen modally. Every save goes through
 * Grava, which runs the focused edit's exit check before postAndCommit. Closing asks about unsaved
 * cached changes.
 */
#include "tf_detailgrid2.h"

#include "detailoperations.h"
#include "toolbarstrip.h"

#include <platform/db/query.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/languagedispatcher.h>
#include <platform/ui/messageservice.h>
#include <platform/ui/translationtable.h>
#include <session/tdatamodule_library.h>

namespace kovar::framework {

namespace {
const QSize ButtonSize(76, 26);
} // namespace

TF_DetailGrid2::TF_DetailGrid2(QWidget *parent)
    : DetailForm(parent)
{
    setObjectName(QStringLiteral("F_DetailGrid2"));
    setWindowTitle(QStringLiteral("F_DetailGrid2"));
    // No maximize hint; the size grip below is what lets the user resize the dialog.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    QFont formFont = font();
    formFont.setPixelSize(11);
    setFont(formFont);
    resize(535, 245);

    buildToolBar();
    // Alt+Return is handed to the shared menu builder as this layout's shortcut; the layout-5
    // screen passes plain Return.
    buildMenus(QKeySequence(Qt::ALT | Qt::Key_Return));
    buildTranslations();
    FormCreate();
}

void TF_DetailGrid2::buildToolBar()
{
    // Captions only, side by side without dividers.
    ToolBarStrip *strip = Panel_ToolBar();
    const auto addButton = [strip](const QString &name, const QString &caption, const QString &hint) {
        auto *button = new kovar::ui::FlatButton(caption, QIcon(), hint);
        button->setObjectName(name);
        button->setFixedSize(ButtonSize);
        strip->addButton(button);
        return button;
    };
    kovar::ui::FlatButton *novo = addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                            QStringLiteral("Grava e insere um novo registro"));
    kovar::ui::FlatButton *grava = addButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                                             QStringLiteral("Grava e fecha a tela"));
    kovar::ui::FlatButton *sair = addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                            QStringLiteral("Fechar a tela"));
    setCommandButtons(novo, grava, sair);
}

void TF_DetailGrid2::buildTranslations()
{
    // Only the menu entries change language; buttons, hints and the two questions stay Portuguese.
    using T = kovar::ui::TranslationTable;
    m_siLang = new T(this);
    m_siLang->setObjectName(QStringLiteral("siLang_F_DetailGrid2"));
    m_siLang->add(QStringLiteral("Novo1"), T::Caption, QStringLiteral("&Novo"), QStringLiteral("&Nuevo"),
                  QStringLiteral("&New"));
    m_siLang->add(QStringLiteral("Sair1"), T::Caption, QStringLiteral("&Sair"), QStringLiteral("&Salir"),
                  QStringLiteral("E&xit"));
    m_siLang->add(QStringLiteral("Adiciona1"), T::Caption, QStringLiteral("&Adiciona"), QStringLiteral("&Añade"),
                  QStringLiteral("&Adds"));
    m_siLang->add(QStringLiteral("Exclui1"), T::Caption, QStringLiteral("&Exclui"), QStringLiteral("&Borra"),
                  QStringLiteral("&Delete"));
    // Without the library data module the table is built but not attached to the main language
    // dispatcher.
    if (kovar::session::DataModule_Library)
        m_siLang->attach(this, &kovar::session::DataModule_Library->siLangDispatcher_Main());
}

void TF_DetailGrid2::FormCreate()
{
    // Empty handlers give DetailOperations::remove and other callers a callable OnCommit and
    // OnCancel until a descendant replaces them.
    OnCommit = [](bool) {};
    OnCancel = [] {};
    savedObjects().restore(OnShow); // nothing is locked yet: only resets the count
}

void TF_DetailGrid2::NovoRegistro(kovar::db::Query &MTable)
{
    readFlags();
    savedObjects().restore(OnShow);
    MainTable = &MTable;
    // A new record is never shown locked, whatever the update flag says.
    SaveObjectsNow = false;
    Novo();
    runModal();
}

void TF_DetailGrid2::AlteraRegistro(kovar::db::Query &MTable)
{
    MainTable = &MTable;
    readFlags();
    // Controls locked earlier stay locked until the next new record; only the show handler returns.
    savedObjects().restoreShowHandler(OnShow);
    // NO_Update was just refreshed by readFlags, so an edit opens locked exactly when the session
    // may not update.
    SaveObjectsNow = NO_Update;
    Altera();
    runModal();
}

void TF_DetailGrid2::ExcluiRegistro(kovar::db::Query &MTable)
{
    // Any answer other than Yes returns before MainTable is touched.
    if (kovar::ui::MessageService::confirm(QStringLiteral("Deseja excluir registro?"),
                                           kovar::ui::MessageButtons::YesNo, this)
        != kovar::ui::MessageResult::Yes)
        return;
    MainTable = &MTable;
    // The record is removed through the shared operation, with OnCommit as the commit handler and
    // Cancela as the screen's cancel action.
    DetailOperations::remove(MTable, OnCommit, [this] { Cancela(); });
}

void TF_DetailGrid2::ConsultaRegistro(kovar::db::Query &MTable)
{
    MainTable = &MTable;
    // The list is taken once so that the same controls are re-enabled after exec returns. They all
    // come back enabled, whatever state they had before.
    const QList<QObject *> saving = savingControls();
    for (QObject *control : saving)
        control->setProperty("enabled", false);
    exec();
    for (QObject *control : saving)
        control->setProperty("enabled", true);
}

void TF_DetailGrid2::Novo()
{
    // MainTable must already point at the caller's query; every entry method sets it before
    // calling this.
    MainTable->insert();
}

void TF_DetailGrid2::Grava()
{
    // Every save runs the focused edit's exit check first; a refusal stops it before anything
    // is posted.
    ExecutaOnExit();
    postAndCommit();
}

void TF_DetailGrid2::ExecutaOnExit()
{
    DetailOperations::runExitCheck(this, false);
}

void TF_DetailGrid2::B_NovoClick(QObject *sender)
{
    // If Grava throws, for example on a refused exit check, neither Novo nor OnShow runs and the
    // current record stays in place.
    Grava();
    Novo();
    if (OnShow)
        OnShow(sender);
}

void TF_DetailGrid2::B_GravaClick()
{
    Grava();
    // Reached only when Grava returned normally.
    close();
}

bool TF_DetailGrid2::FormClose()
{
    // No question when there is no table, when updates are not allowed, or when the query keeps no
    // cached updates.
    if (!MainTable || NO_Update || !MainTable->cachedUpdates())
        return true;
    return askToSaveChanges(QStringLiteral("Dados alterados. Deseja gravar o registro?"), [this] { Grava(); });
}

} // namespace kovar::framework
