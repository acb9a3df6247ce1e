#pragma once

#include <QDialog>
#include <QPointer>

class QKeyEvent;

namespace kovar::db {
class DataSource;
class Query;
class UpdateSql;
} // namespace kovar::db
namespace kovar::ui {
class FlatButton;
class Grid;
class GridColumn;
class PopupMenu;
class TranslationTable;
} // namespace kovar::ui

namespace kovar::framework {

class CriterionFilterDialog;
class KeyPreview;
class ToolBarStrip;

// The list screen: a tool bar of standard commands (new, change, delete, locate, filter, print,
// exit) repeated in a context menu with shortcuts, one main query whose rows the screen's grid
// lists, permission flags from the server that switch commands off, a filter criterion kept
// across uses of the filter dialog, a printed listing of the grid and re-sorting by a column.
// A descendant supplies MainTable's statement and update statements, the grid on DS_MainTable,
// the new, change and delete handlers, its own locate (calling this one first) and, for
// printing, one of Grid, cxGridTV, cxGridBandTV.
class TF_EntryGrid5 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_EntryGrid5(QWidget *parent = nullptr);
    ~TF_EntryGrid5() override;

    // Components.
    QWidget *Template_Panel1() const { return m_templatePanel1; }
    ToolBarStrip *Panel_ToolBar() const { return m_panelToolBar; }
    QWidget *clientArea() const { return m_clientArea; }
    kovar::ui::FlatButton *B_Novo() const { return m_bNovo; }
    kovar::ui::FlatButton *B_Altera() const { return m_bAltera; }
    kovar::ui::FlatButton *B_Exclui() const { return m_bExclui; }
    kovar::ui::FlatButton *B_Localiza() const { return m_bLocaliza; }
    kovar::ui::FlatButton *B_Filtro() const { return m_bFiltro; }
    kovar::ui::FlatButton *B_Print() const { return m_bPrint; }
    kovar::ui::FlatButton *B_Sair() const { return m_bSair; }
    kovar::ui::PopupMenu *PopupMenu1() const { return m_popupMenu1; }
    QAction *menuItem(const QString &name) const;
    kovar::db::Query *MainTable() const { return m_mainTable; }
    kovar::db::DataSource *DS_MainTable() const { return m_dsMainTable; }
    kovar::db::UpdateSql *UPD_MainTable() const { return m_updMainTable; }
    kovar::db::Query *Q_Criterio_Filtro2() const { return m_qCriterioFiltro2; }
    kovar::db::UpdateSql *Upd_Criterio() const { return m_updCriterio; }
    kovar::ui::TranslationTable *siLang_F_EntryGrid5() const { return m_siLang; }

    // Fields.
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    CriterionFilterDialog *F_FiltroGlobal2 = nullptr;
    QPointer<kovar::ui::Grid> Grid;
    QPointer<kovar::ui::Grid> cxGridTV;
    QPointer<kovar::ui::Grid> cxGridBandTV;

    // Operations for descendants.
    void Ativa_Desativa_Botoes();
    void CliqueTitulo(kovar::ui::Grid *grid, kovar::ui::GridColumn *column);
    void CliqueTituloCxGrid(kovar::ui::Grid *view, kovar::ui::GridColumn *column, Qt::SortOrder order);

    // The form's key preview (off in the template): with it on, Enter moves through the fields.
    void setKeyPreview(bool on);
    bool keyPreview() const;

    // Command handlers; descendants supply new, change and delete.
    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();
    virtual bool FormKeyPress(QWidget *focused, QKeyEvent *event);

    // Copies every row of `source` into `target` by field position; the target is emptied first.
    static void copyCriterion(kovar::db::Query &source, kovar::db::Query &target);

protected:
    virtual void FormShow();
    virtual void FormClose();
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildToolBar();
    void buildMenu();
    void buildData();
    void buildTranslations();
    void enableIfVisible(kovar::ui::FlatButton *button, bool enabled);

    QWidget *m_templatePanel1 = nullptr;
    ToolBarStrip *m_panelToolBar = nullptr;
    QWidget *m_clientArea = nullptr;
    kovar::ui::FlatButton *m_bNovo = nullptr;
    kovar::ui::FlatButton *m_bAltera = nullptr;
    kovar::ui::FlatButton *m_bExclui = nullptr;
    kovar::ui::FlatButton *m_bLocaliza = nullptr;
    kovar::ui::FlatButton *m_bFiltro = nullptr;
    kovar::ui::FlatButton *m_bPrint = nullptr;
    kovar::ui::FlatButton *m_bSair = nullptr;
    kovar::ui::PopupMenu *m_popupMenu1 = nullptr;
    kovar::db::Query *m_mainTable = nullptr;
    kovar::db::DataSource *m_dsMainTable = nullptr;
    kovar::db::UpdateSql *m_updMainTable = nullptr;
    kovar::db::Query *m_qCriterioFiltro2 = nullptr;
    kovar::db::UpdateSql *m_updCriterio = nullptr;
    kovar::ui::TranslationTable *m_siLang = nullptr;
    KeyPreview *m_keyPreview = nullptr;
    bool m_closing = false;
};

} // namespace kovar::framework
