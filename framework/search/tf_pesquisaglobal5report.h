#pragma once

#include "tparametrospesquisa.h"
#include "wordsearchdialog.h"

#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;

namespace kovar::db {
class UpdateSql;
}

namespace kovar::ui {
class GridColumn;
}

namespace kovar::framework {

// The search dialog with report: the word search of the shared search dialog on a grid of eleven
// fixed columns bound to the statement's fields by position, an optional filter and red colour
// for inactive records, and multiple selection of rows marked in a column "SEL". Marks stay in
// memory: the query's update object has no statements. The caller fills parametrosPesquisa
// before each Open(), which answers a list of texts.
class TF_PesquisaGlobal5Report : public WordSearchDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Puts every setting back to its value after a reset.
    void LimpaParametros();
    // Replaces the query's statement by the caller's statement as an inline view followed by
    // the two marker lines, and opens it.
    void MontaConsulta();

    // Shows the caller's statement and returns, on confirmation: with multiple selection the
    // ResultField column of every marked row (or every column of the only row); without it every
    // column of the current row. Returns none when the user cancels. Any failure before or after
    // the window resets the settings and returns what was built so far, without a message.
    std::optional<QStringList> Open();

    // Searches, after checking that a situation is chosen when the active filter is offered.
    void search() override;
    void B_LocalizaClick();

    // The three buttons of the multiple selection: mark every row, unmark every row, invert.
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    kovar::ui::Grid *cxGrid1() const { return m_cxGrid; }
    // The eleven grid columns: 0 the mark, 1 to 9 the data, 10 the hidden active column.
    kovar::ui::GridColumn *gridColumn(int index) const { return m_columnsOfGrid.value(index); }
    QToolButton *B_Localiza() const { return m_localiza; }
    QWidget *pnlAtivo() const { return m_pnlAtivo; }
    QCheckBox *chkAtivos() const { return m_chkAtivos; }
    QCheckBox *chkInativos() const { return m_chkInativos; }
    QWidget *pnlMultiplasSelecao() const { return m_pnlMultiplasSelecao; }
    QToolButton *b_SelecionarTodos() const { return m_selectAll; }
    QToolButton *b_DesmarcarTodos() const { return m_unmarkAll; }
    QToolButton *b_InverterSelecao() const { return m_invert; }
    // 1 once Open() has prepared the word search.
    int tag() const { return m_tag; }

    static QString missingSituationMessage();

protected:
    // Enter searches only in the search edit, and confirms elsewhere.
    bool enterSearches(const QWidget *focused) const override;
    QStringList statementToSearch() const override;
    QStringList lineAfterCondition() const override;
    void afterSearch() override;
    void gridDoubleClicked() override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildExtraWidgets();
    void addGridColumns();
    // Steps of Open before the window shows: panels, binding of the grid columns by position,
    // the column list and its defaults.
    void prepare();
    void bindColumns();
    void fitColumns();
    QStringList confirmedTexts();
    void FormShow();
    bool activeFilterOffered() const;
    QColor rowColor(int row) const;
    void setMarks(const std::function<int(int current)> &newMark);
    QString activeColumnName() const;

    kovar::ui::Grid *m_cxGrid = nullptr;
    QList<kovar::ui::GridColumn *> m_columnsOfGrid;
    kovar::db::UpdateSql *m_updateObject = nullptr;
    QToolButton *m_localiza = nullptr;
    QWidget *m_pnlAtivo = nullptr;
    QCheckBox *m_chkAtivos = nullptr;
    QCheckBox *m_chkInativos = nullptr;
    QWidget *m_pnlMultiplasSelecao = nullptr;
    QToolButton *m_selectAll = nullptr;
    QToolButton *m_unmarkAll = nullptr;
    QToolButton *m_invert = nullptr;
    int m_tag = 0;
    int m_activeColumn = -1;
    int m_markColumn = -1;
    bool m_showing = false;
};

} // namespace kovar::framework
