#include "tf_detailgrid5.h"

#include "detailoperations.h"
#include "enterkeyrule.h"
#include "keypreview.h"
#include "permissionflags.h"
#include "titlesort.h"
#include "toolbarstrip.h"

#include <platform/db/query.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/messageservice.h>
#include <platform/ui/popupmenu.h>
#include <platform/ui/translationtable.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>
#include <platform/ui/languagedispatcher.h>

#include <QAction>
#include <QCloseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovar::framework {

namespace {
const QSize ButtonSize(70, 26);
} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(525, 347);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_panelToolBar = new ToolBarStrip(this);
    layout->addWidget(m_panelToolBar);
    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    auto *clientLayout = new QVBoxLayout(m_clientArea);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_clientArea, 1);

    buildToolBar();
    buildMenus();
    buildTranslations();
    m_keyPreview = new KeyPreview(this, [this](QWidget *focused, QKeyEvent *event) {
        return FormKeyPress(focused, event);
    });
    OnShow = [this](QObject *sender) { FormShow(sender); };
    FormCreate();
}

void TF_DetailGrid5::buildToolBar()
{
    using kovar::ui::Glyphs;
    ToolBarStrip *strip = m_panelToolBar;
    strip->addDivider(QStringLiteral("Template_Separator1"), 8);
    m_bNovo = strip->addFlatButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), Glyphs::New,
                                   QStringLiteral("Gravar e inserir um registro"), ButtonSize);
    m_bGrava = strip->addFlatButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), Glyphs::Save,
                                    QStringLiteral("Gravar e fechar a tela"), ButtonSize);
    strip->addDivider(QStringLiteral("Template_Separator2"), 8);
    m_bSair = strip->addFlatButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), Glyphs::Exit,
                                   QStringLiteral("Fechar a janela"), ButtonSize);
    using kovar::ui::guardedConnect;
    guardedConnect(m_bNovo, &QToolButton::clicked, this, [this] { B_NovoClick(m_bNovo); });
    guardedConnect(m_bGrava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    guardedConnect(m_bSair, &QToolButton::clicked, this, [this] { B_SairClick(); });
}

void TF_DetailGrid5::buildMenus()
{
    m_popupMenu1 = new kovar::ui::PopupMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_popupMenu1->addItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert), m_bNovo);
    m_popupMenu1->addItem(QStringLiteral("Grava1"), QStringLiteral("&Grava"), QKeySequence(Qt::CTRL | Qt::Key_S),
                          m_bGrava);
    m_popupMenu1->addNamedSeparator(QStringLiteral("N1"));
    m_popupMenu1->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape), m_bSair);
    m_popupMenu1->attachTo(this);

    // Offered to the descendants' grids, which attach it and bind its items.
    m_popupMenu2 = new kovar::ui::PopupMenu(this);
    m_popupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    m_popupMenu2->addItem(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert));
    m_popupMenu2->addItem(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), QKeySequence(Qt::Key_Return));
    m_popupMenu2->addItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
}

void TF_DetailGrid5::buildTranslations()
{
    using T = kovar::ui::TranslationTable;
    m_siLang = new T(this);
    m_siLang->setObjectName(QStringLiteral("siLang_F_DetailGrid5"));
    for (const QString &name : {QStringLiteral("B_Novo"), QStringLiteral("Novo1")})
        m_siLang->add(name, T::Caption, QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"));
    for (const QString &name : {QStringLiteral("B_Sair"), QStringLiteral("Sair1")})
        m_siLang->add(name, T::Caption, QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
    m_siLang->add(QStringLiteral("Adiciona1"), T::Caption, QStringLiteral("&Adiciona"), QStringLiteral("&Añade"),
                  QStringLiteral("&Adds"));
    m_siLang->add(QStringLiteral("Exclui1"), T::Caption, QStringLiteral("&Exclui"), QStringLiteral("&Borra"),
                  QStringLiteral("&Delete"));
    m_siLang->addString(QStringLiteral("IDS_0"), QStringLiteral("Deseja excluir registro?"),
                        QStringLiteral("Desea borrar el registro?"), QStringLiteral("Do you delete record?"));
    m_siLang->addString(QStringLiteral("IDS_1"), QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                        QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));
    if (kovar::session::DataModule_Library)
        m_siLang->attach(this, &kovar::session::DataModule_Library->siLangDispatcher_Main());
}

QAction *TF_DetailGrid5::menuItem(const QString &name) const
{
    if (QAction *item = m_popupMenu1->item(name))
        return item;
    return m_popupMenu2->item(name);
}

void TF_DetailGrid5::FormCreate()
{
    OnCommit = [](bool) {};
    OnCancel = [] {};
    FirstTabField = focusWidget();
}

void TF_DetailGrid5::readFlags()
{
    const PermissionFlags flags = PermissionFlags::read();
    NO_Insert = flags.NO_Insert;
    NO_Update = flags.NO_Update;
    NO_Delete = flags.NO_Delete;
}

void TF_DetailGrid5::runModal()
{
    exec();
    if (MainTable && DetailOperations::isEditing(*MainTable))
        MainTable->cancel();
}

void TF_DetailGrid5::NovoRegistro(kovar::db::Query &MTable)
{
    MainTable = &MTable;
    readFlags();
    m_savedObjects.restore(OnShow);
    SaveObjectsNow = false;
    Novo();
    runModal();
}

void TF_DetailGrid5::AlteraRegistro(kovar::db::Query &MTable)
{
    MainTable = &MTable;
    readFlags();
    m_savedObjects.restore(OnShow);
    SaveObjectsNow = NO_Update;
    Altera();
    runModal();
}

void TF_DetailGrid5::ExcluiRegistro(kovar::db::Query &MTable, bool Pergunta, int Retorno)
{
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
    QList<QPair<QObject *, bool>> saved;
    for (QObject *control : QList<QObject *>{m_bGrava, m_bNovo, menuItem(QStringLiteral("Grava1")),
                                             menuItem(QStringLiteral("Novo1"))}) {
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

void TF_DetailGrid5::Altera()
{
    if (!DetailOperations::isEditing(*MainTable))
        MainTable->edit();
}

void TF_DetailGrid5::Grava()
{
    DetailOperations::commitPendingEdits(this);
    DetailOperations::save(*MainTable, OnCommit, [this] { Altera(); });
}

void TF_DetailGrid5::Cancela()
{
    if (MainTable)
        DetailOperations::cancelAll(*MainTable);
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
    TitleSort::sort(*query, TitleSort::Rule::DetailScreen, Column->fieldName());
}

void TF_DetailGrid5::B_NovoClick(QObject *sender)
{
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

void TF_DetailGrid5::B_SairClick()
{
    close();
}

bool TF_DetailGrid5::FormKeyPress(QWidget *focused, QKeyEvent *event)
{
    return EnterKeyRule::apply(EnterKeyRule::DetailScreen, this, focused, event);
}

void TF_DetailGrid5::FormShow(QObject *)
{
    if (FirstTabField && FirstTabField->isVisible() && FirstTabField->isEnabled()
        && FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid5::FormActivate()
{
    if (!SaveObjectsNow)
        return;
    raise();
    activateWindow();
    m_savedObjects.lock(this, OnShow, {QStringLiteral("B_Sair"), QStringLiteral("Sair1")});
    SaveObjectsNow = false;
}

bool TF_DetailGrid5::FormClose()
{
    if (!MainTable || NO_Update)
        return true;
    if (DetailOperations::isEditing(*MainTable))
        ExecutaOnExit();
    if (!MainTable->cachedUpdates())
        return true;
    DetailOperations::commitPendingEdits(this);
    if (!MainTable->updatesPending() && !kovar::session::DataSetAlterado(MainTable))
        return true;
    switch (kovar::ui::MessageService::confirm(m_siLang->string(QStringLiteral("IDS_1")),
                                               kovar::ui::MessageButtons::YesNoCancel, this)) {
    case kovar::ui::MessageResult::Yes:
        Grava();
        return true;
    case kovar::ui::MessageResult::No:
        Cancela();
        return true;
    default:
        return false;
    }
}

void TF_DetailGrid5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    kovar::ui::guard([this] {
        if (OnShow)
            OnShow(this);
    });
    kovar::ui::guard([this] { FormActivate(); });
}

void TF_DetailGrid5::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        kovar::ui::guard([this] { FormActivate(); });
}

void TF_DetailGrid5::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    kovar::ui::guard([&] { mayClose = FormClose(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace kovar::framework
