#include "tf_consult_form5.h"

#include "titlesort.h"
#include "toolbarstrip.h"

#include <platform/ui/abort.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <QMenu> // grid.h holds a QPointer<QMenu> on a forward declaration
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>

#include <QPrintDialog>

namespace kovar::framework {

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair()->setHint(QStringLiteral("Fechar a janela"));

    ToolBarStrip *strip = Panel_ToolBar();
    const QSize size(65, 26);
    m_toolButton1 = strip->addDivider(QStringLiteral("ToolButton1"), 8);
    m_bLocaliza = strip->addFlatButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                       kovar::ui::Glyphs::Find, QStringLiteral("Localiza um registro"), size);
    m_bDetalhe = strip->addFlatButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                                      kovar::ui::Glyphs::View,
                                      QStringLiteral("Exibir detalhes do item selecionado"), size);
    m_bImprime = strip->addFlatButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                                      kovar::ui::Glyphs::Print, QStringLiteral("Imprimir os dados da consulta"),
                                      size);
    m_bGrafico = strip->addFlatButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                                      kovar::ui::Glyphs::View, QStringLiteral("Exibir o gráfico da consulta"),
                                      size);
    m_bGrafico->setVisible(false);
    kovar::ui::guardedConnect(m_bLocaliza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
}

QPrintDialog *TF_Consult_Form5::PrintDialog1()
{
    // Created on first use: building a print dialog asks the print system for its printers.
    if (!m_printDialog1) {
        m_printDialog1 = new QPrintDialog(this);
        m_printDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return m_printDialog1;
}

void TF_Consult_Form5::B_LocalizaClick()
{
    QWidget *focused = focusWidget();
    if (!focused)
        return;
    focused->clearFocus();
    // An exit check that refused took the focus back after its own message: the descendant's
    // search, which runs after this, must not go on with the refused value.
    if (focused->hasFocus())
        throw kovar::ui::Abort();
}

void TF_Consult_Form5::CliqueTitulo(kovar::ui::Grid *grid, kovar::ui::GridColumn *Column)
{
    kovar::db::Query *query = TitleSort::queryOf(grid);
    if (!query || !Column)
        return;
    TitleSort::sort(*query, TitleSort::Rule::DetailScreen, Column->fieldName());
}

} // namespace kovar::framework
