#include "tf_detailgrid2.h"

#include "detailoperations.h"
#include "enterkeyrule.h"
#include "keypreview.h"
#include "permissionflags.h"
#include "toolbarstrip.h"

#include <platform/db/query.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/languagedispatcher.h>
#include <platform/ui/messageservice.h>
#include <platform/ui/popupmenu.h>
#include <platform/ui/translationtable.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>

#include <QAction>
#include <QCloseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovar::framework {

namespace {
const QSize ButtonSize(76, 26);
} // namespace

TF_DetailGrid2::TF_DetailGrid2(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_DetailGrid2"));
    setWindowTitle(QStringLiteral("F_DetailGrid2"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    QFont formFont = font();
    formFont.setPixelSize(11);
    setFont(formFont);
    resize(535, 245);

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

void TF_DetailGrid2::buildToolBar()
{
    // Captions only, side by side without dividers.
    ToolBarStrip *strip = m_panelToolBar;
    const auto addButton = [strip](const QString &name, const QString &caption, const QString &hint) {
        auto *button = new kovar::ui::FlatButton(caption, QIcon(), hint);
        button->setObjectName(name);
        button->setFixedSize(ButtonSize);
        strip->addButton(button);
        return button;
    };
    m_bNovo = addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                        QStringLiteral("Grava e insere um novo registro"));
    m_bGrava = addButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Grava e fecha a tela"));
    m_bSair = addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    using kovar::ui::guardedConnect;
    guardedConnect(m_bNovo, &QToolButton::clicked, this, [this] { B_NovoClick(m_bNovo); });
    guardedConnect(m_bGrava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    guardedConnect(m_bSair, &QToolButton::clicked, this, [this] { B_SairClick(); });
}

void TF_DetailGrid2::buildMenus()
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
    m_popupMenu2->addItem(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                          QKeySequence(Qt::ALT | Qt::Key_Return));
    m_popupMenu2->addItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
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
    if (kovar::session::DataModule_Library)
        m_siLang->attach(this, &kovar::session::DataModule_Library->siLangDispatcher_Main());
}

QAction *TF_DetailGrid2::menuItem(const QString &name) const
{
    if (QAction *item = m_popupMenu1->item(name))
        return item;
    return m_popupMenu2->item(name);
}

void TF_DetailGrid2::FormCreate()
{
    OnCommit = [](bool) {};
    OnCancel = [] {};
    m_savedObjects.restore(OnShow); // nothing is locked yet: only resets the count
}

void TF_DetailGrid2::readFlags()
{
    const PermissionFlags flags = PermissionFlags::read();
    NO_Insert = flags.NO_Insert;
    NO_Update = flags.NO_Update;
    NO_Delete = flags.NO_Delete;
}

void TF_DetailGrid2::runModal()
{
    exec();
    if (MainTable && DetailOperations::isEditing(*MainTable))
        MainTable->cancel();
}

void TF_DetailGrid2::NovoRegistro(kovar::db::Query &MTable)
{
    readFlags();
    m_savedObjects.restore(OnShow);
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
    m_savedObjects.restoreShowHandler(OnShow);
    SaveObjectsNow = NO_Update;
    Altera();
    runModal();
}

void TF_DetailGrid2::ExcluiRegistro(kovar::db::Query &MTable)
{
    if (kovar::ui::MessageService::confirm(QStringLiteral("Deseja excluir registro?"),
                                           kovar::ui::MessageButtons::YesNo, this)
        != kovar::ui::MessageResult::Yes)
        return;
    MainTable = &MTable;
    DetailOperations::remove(MTable, OnCommit, [this] { Cancela(); });
}

void TF_DetailGrid2::ConsultaRegistro(kovar::db::Query &MTable)
{
    MainTable = &MTable;
    const QList<QObject *> saving{m_bGrava, m_bNovo, menuItem(QStringLiteral("Grava1")),
                                  menuItem(QStringLiteral("Novo1"))};
    for (QObject *control : saving)
        control->setProperty("enabled", false);
    exec();
    for (QObject *control : saving)
        control->setProperty("enabled", true);
}

void TF_DetailGrid2::Novo()
{
    MainTable->insert();
}

void TF_DetailGrid2::Altera()
{
    if (!DetailOperations::isEditing(*MainTable))
        MainTable->edit();
}

void TF_DetailGrid2::Grava()
{
    // Every save runs the focused edit's exit check first; a refusal stops it before anything
    // is posted.
    ExecutaOnExit();
    DetailOperations::commitPendingEdits(this);
    DetailOperations::save(*MainTable, OnCommit, [this] { Altera(); });
}

void TF_DetailGrid2::Cancela()
{
    if (MainTable)
        DetailOperations::cancelAll(*MainTable);
}

void TF_DetailGrid2::ExecutaOnExit()
{
    DetailOperations::runExitCheck(this, false);
}

void TF_DetailGrid2::B_NovoClick(QObject *sender)
{
    Grava();
    Novo();
    if (OnShow)
        OnShow(sender);
}

void TF_DetailGrid2::B_GravaClick()
{
    Grava();
    close();
}

void TF_DetailGrid2::B_SairClick()
{
    close();
}

bool TF_DetailGrid2::FormKeyPress(QWidget *focused, QKeyEvent *event)
{
    return EnterKeyRule::apply(EnterKeyRule::DetailScreen, this, focused, event);
}

void TF_DetailGrid2::FormShow(QObject *)
{
    // A field that cannot take the focus (or none set) leaves the screen without a focused field.
    if (FirstTabField && FirstTabField->isVisible() && FirstTabField->isEnabled()
        && FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid2::FormActivate()
{
    if (!SaveObjectsNow)
        return;
    raise();
    activateWindow();
    m_savedObjects.lock(this, OnShow, {QStringLiteral("B_Sair"), QStringLiteral("Sair1")});
    SaveObjectsNow = false;
}

bool TF_DetailGrid2::FormClose()
{
    if (!MainTable || NO_Update || !MainTable->cachedUpdates())
        return true;
    DetailOperations::commitPendingEdits(this);
    if (!MainTable->updatesPending() && !kovar::session::DataSetAlterado(MainTable))
        return true;
    switch (kovar::ui::MessageService::confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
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

void TF_DetailGrid2::showEvent(QShowEvent *event)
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

void TF_DetailGrid2::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        kovar::ui::guard([this] { FormActivate(); });
}

void TF_DetailGrid2::closeEvent(QCloseEvent *event)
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
