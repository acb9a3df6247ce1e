#include "detailform.h"

#include "detailoperations.h"
#include "enterkeyrule.h"
#include "keypreview.h"
#include "permissionflags.h"
#include "toolbarstrip.h"

#include <platform/db/query.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/messageservice.h>
#include <platform/ui/popupmenu.h>
#include <session/helperroutines.h>

#include <QAction>
#include <QCloseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovar::framework {

DetailForm::DetailForm(QWidget *parent)
    : QDialog(parent)
{
    // Tool bar on top and client area below, with no margins or spacing; only the client area
    // takes extra height.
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

    // Each key the form previews goes to `FormKeyPress` together with the focused widget;
    // descendants may override it.
    m_keyPreview = new KeyPreview(this, [this](QWidget *focused, QKeyEvent *event) {
        return FormKeyPress(focused, event);
    });
    // Held as a member rather than called directly, so a lock can detach and later restore it.
    OnShow = [this](QObject *sender) { FormShow(sender); };
}

void DetailForm::setCommandButtons(kovar::ui::FlatButton *novo, kovar::ui::FlatButton *grava,
                                   kovar::ui::FlatButton *sair)
{
    m_bNovo = novo;
    m_bGrava = grava;
    m_bSair = sair;
    using kovar::ui::guardedConnect;
    // Each handler reads the member pointer, so `setCommandButtons` must run before any click.
    guardedConnect(m_bNovo, &QToolButton::clicked, this, [this] { B_NovoClick(m_bNovo); });
    guardedConnect(m_bGrava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    guardedConnect(m_bSair, &QToolButton::clicked, this, [this] { B_SairClick(); });
}

// Must follow `setCommandButtons`: the first menu's entries are bound to those buttons.
void DetailForm::buildMenus(const QKeySequence &modifyShortcut)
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
    m_popupMenu2->addItem(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), modifyShortcut);
    m_popupMenu2->addItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
}

QAction *DetailForm::menuItem(const QString &name) const
{
    // The first menu is searched first, so a name found in both menus resolves to its entry.
    if (QAction *item = m_popupMenu1->item(name))
        return item;
    return m_popupMenu2->item(name);
}

void DetailForm::readFlags()
{
    const PermissionFlags flags = PermissionFlags::read();
    NO_Insert = flags.NO_Insert;
    NO_Update = flags.NO_Update;
    NO_Delete = flags.NO_Delete;
}

void DetailForm::runModal()
{
    exec();
    // `MainTable` may already be null; a record still in Edit or Insert after the dialog closes is
    // cancelled.
    if (MainTable && DetailOperations::isEditing(*MainTable))
        MainTable->cancel();
}

void DetailForm::postAndCommit()
{
    DetailOperations::commitPendingEdits(this);
    // Pending text is flushed into fields before posting; if saving fails, `Altera` puts the
    // record back in edit and the error is rethrown.
    DetailOperations::save(*MainTable, OnCommit, [this] { Altera(); });
}

QList<QObject *> DetailForm::savingControls() const
{
    // Needs `buildMenus` first, since `menuItem` reads both menus.
    return {m_bGrava, m_bNovo, menuItem(QStringLiteral("Grava1")), menuItem(QStringLiteral("Novo1"))};
}

bool DetailForm::askToSaveChanges(const QString &question, const std::function<void()> &save)
{
    DetailOperations::commitPendingEdits(this);
    // Nothing changed in the record or the cache, so the screen closes without asking.
    if (!MainTable->updatesPending() && !kovar::session::DataSetAlterado(MainTable))
        return true;
    switch (kovar::ui::MessageService::confirm(question, kovar::ui::MessageButtons::YesNoCancel, this)) {
    case kovar::ui::MessageResult::Yes:
        save();
        return true;
    case kovar::ui::MessageResult::No:
        Cancela();
        return true;
    default:
        // Cancel, or any other answer, keeps the screen open and the changes as they are.
        return false;
    }
}

void DetailForm::Altera()
{
    // `edit` is only called when the record is not already in Edit or Insert.
    if (!DetailOperations::isEditing(*MainTable))
        MainTable->edit();
}

void DetailForm::Cancela()
{
    if (MainTable)
        DetailOperations::cancelAll(*MainTable);
}

void DetailForm::B_SairClick()
{
    close();
}

bool DetailForm::FormKeyPress(QWidget *focused, QKeyEvent *event)
{
    return EnterKeyRule::apply(EnterKeyRule::DetailScreen, this, focused, event);
}

void DetailForm::FormShow(QObject *)
{
    // A field that cannot take the focus (or none set) leaves the screen without a focused field.
    if (FirstTabField && FirstTabField->isVisible() && FirstTabField->isEnabled()
        && FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void DetailForm::FormActivate()
{
    // Runs once per request: the flag is cleared after the lock, so later activations do nothing.
    if (!SaveObjectsNow)
        return;
    raise();
    activateWindow();
    // The lock leaves the exit button and exit entry usable and is given `OnShow` to detach.
    m_savedObjects.lock(this, OnShow, {QStringLiteral("B_Sair"), QStringLiteral("Sair1")});
    SaveObjectsNow = false;
}

void DetailForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system do not rerun the show handler or the lock.
    if (event->spontaneous())
        return;
    kovar::ui::guard([this] {
        if (OnShow)
            OnShow(this);
    });
    kovar::ui::guard([this] { FormActivate(); });
}

void DetailForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Activation can arrive without a show, so `FormActivate` is tried here too.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        kovar::ui::guard([this] { FormActivate(); });
}

void DetailForm::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    // `mayClose` becomes true only when `FormClose` returns true; otherwise the close event is
    // ignored.
    kovar::ui::guard([&] { mayClose = FormClose(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace kovar::framework
