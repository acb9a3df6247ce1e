/*
 * Builds the frame that layout-5 screens share: a margin-free vertical layout with the tool-bar
 * strip on top and, under it, a client area with its own margin-free vertical layout for the
 * screen's controls.
 */
#include "tf_global_form5.h"

#include "toolbarstrip.h"

#include <QVBoxLayout>

namespace kovar::framework {

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    QFont formFont = font();
    // A pixel size keeps the form's text the same size whatever the screen's resolution.
    formFont.setPixelSize(11);
    setFont(formFont);
    resize(398, 210);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_panelToolBar = new ToolBarStrip(this);
    m_panelToolBar->addPanel(QStringLiteral("Panel_Separator_1"), 1);
    layout->addWidget(m_panelToolBar);

    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    m_clientLayout = new QVBoxLayout(m_clientArea);
    m_clientLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the client area all the height the tool-bar strip does not take.
    layout->addWidget(m_clientArea, 1);
}

QWidget *TF_Global_Form5::ToolBar1() const
{
    return m_panelToolBar->toolBar();
}

} // namespace kovar::framework
