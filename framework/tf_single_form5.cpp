/*
 * Builds a resizable dialog screen whose tool bar carries an exit button. An Esc menu entry exits
 * by clicking that button, and a key preview hands every key to the Enter rule through the virtual
 * FormKeyPress. Construction ends in FormCreate. Each non-spontaneous show runs the FormShow hook
 * under kovar::ui::guard, after the base class has handled the event.
 */
#include "tf_single_form5.h"

#include "enterkeyrule.h"
#include "keypreview.h"
#include "toolbarstrip.h"

#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/popupmenu.h>

#include <QAction>
#include <QCoreApplication>
#include <QShowEvent>

namespace kovar::framework {

TF_Single_Form5::TF_Single_Form5(QWidget *parent)
    : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    // No maximize hint is given, so the title bar offers minimize and close only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);

    m_bSair = Panel_ToolBar()->addFlatButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                             kovar::ui::Glyphs::Exit, QStringLiteral("Fechar a tela"),
                                             QSize(65, 26));
    kovar::ui::guardedConnect(m_bSair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    m_popupMenu3 = new kovar::ui::PopupMenu(this);
    m_popupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    // Esc is the shortcut, and Sair1Click goes through the button, so an override of B_SairClick
    // also covers Esc.
    m_sair1 = m_popupMenu3->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    kovar::ui::guardedConnect(m_sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    m_popupMenu3->attachTo(this);

    m_keyPreview = new KeyPreview(this, [this](QWidget *focused, QKeyEvent *event) {
        return FormKeyPress(focused, event);
    });
    // Because this virtual call is made from the constructor, it reaches this class's FormCreate,
    // never a descendant's override.
    FormCreate();
}

void TF_Single_Form5::FormCreate()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    m_bSair->performClick();
}

bool TF_Single_Form5::FormKeyPress(QWidget *focused, QKeyEvent *event)
{
    return EnterKeyRule::apply(EnterKeyRule::SingleForm, this, focused, event);
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    TF_Global_Form5::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, so
    // FormShow runs only for shows the application asks for.
    if (event->spontaneous())
        return;
    kovar::ui::guard([this] { FormShow(); });
}

} // namespace kovar::framework
