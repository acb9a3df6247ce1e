#pragma once

#include "tf_single_form5.h"

class QFrame;
class QPrintDialog;

namespace kovar::ui {
class GridColumn;
class Grid;
} // namespace kovar::ui

namespace kovar::framework {

// The read-only consultation screen: the single screen's frame with the locate, details, print
// and chart buttons; a descendant places its grid and queries and binds the buttons it uses.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT

public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);

    QFrame *ToolButton1() const { return m_toolButton1; }
    kovar::ui::FlatButton *B_Localiza() const { return m_bLocaliza; }
    kovar::ui::FlatButton *b_detalhe() const { return m_bDetalhe; }
    kovar::ui::FlatButton *b_imprime() const { return m_bImprime; }
    kovar::ui::FlatButton *b_grafico() const { return m_bGrafico; }
    QPrintDialog *PrintDialog1();

    // Takes the focus away from the focused control, so that a data-aware control writes its
    // pending text and runs its exit check before a search. When the check refuses, the control
    // keeps the focus and the silent Abort stops the search of a descendant that called this first.
    virtual void B_LocalizaClick();

    // Sorts the classic grid `grid` ascending by `column`'s field through the statement's marker
    // lines, and reopens its query. Bind it to the grid's title click.
    void CliqueTitulo(kovar::ui::Grid *grid, kovar::ui::GridColumn *Column);

private:
    QFrame *m_toolButton1 = nullptr;
    kovar::ui::FlatButton *m_bLocaliza = nullptr;
    kovar::ui::FlatButton *m_bDetalhe = nullptr;
    kovar::ui::FlatButton *m_bImprime = nullptr;
    kovar::ui::FlatButton *m_bGrafico = nullptr;
    QPrintDialog *m_printDialog1 = nullptr;
};

} // namespace kovar::framework
