#pragma once

#include "tsavedobjects.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QKeyEvent;

namespace kovar::db {
class Query;
}
namespace kovar::ui {
class FlatButton;
class Grid;
class GridColumn;
class PopupMenu;
class TranslationTable;
} // namespace kovar::ui

namespace kovar::framework {

class KeyPreview;
class ToolBarStrip;

// The layout-5 detail screen: a modal editor for one record of a query that belongs to the
// caller. The caller hands its query over through NovoRegistro, AlteraRegistro, ExcluiRegistro
// or ConsultaRegistro; B_Grava posts the record, applies the query's cached updates and commits,
// all in one transaction (the caller's, when one is open). When the session may not update, the
// screen shows the record with its buttons, menu entries and classic grids locked.
class TF_DetailGrid5 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_DetailGrid5(QWidget *parent = nullptr);

    // Components.
    ToolBarStrip *Panel_ToolBar() const { return m_panelToolBar; }
    QWidget *clientArea() const { return m_clientArea; }
    kovar::ui::FlatButton *B_Novo() const { return m_bNovo; }
    kovar::ui::FlatButton *B_Grava() const { return m_bGrava; }
    kovar::ui::FlatButton *B_Sair() const { return m_bSair; }
    kovar::ui::PopupMenu *PopupMenu1() const { return m_popupMenu1; }
    kovar::ui::PopupMenu *PopupMenu2() const { return m_popupMenu2; }
    QAction *menuItem(const QString &name) const;
    kovar::ui::TranslationTable *siLang_F_DetailGrid5() const { return m_siLang; }

    // Fields.
    const TSavedObjects &SavedObjects() const { return m_savedObjects; }
    int SavedObjectsCount() const { return m_savedObjects.count(); }
    bool SaveObjectsNow = false;
    QPointer<kovar::db::Query> MainTable;
    QPointer<QWidget> FirstTabField;
    std::function<void(bool deleting)> OnCommit;
    std::function<void()> OnCancel;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // The form's show handler; a lock detaches it while the screen is read-only.
    NotifyHandler OnShow;

    // Entry methods.
    void NovoRegistro(kovar::db::Query &MTable);
    void AlteraRegistro(kovar::db::Query &MTable);
    // With `Pergunta` the user is asked; otherwise `Retorno` is the answer assumed (6 = yes).
    void ExcluiRegistro(kovar::db::Query &MTable, bool Pergunta, int Retorno = 0);
    void ConsultaRegistro(kovar::db::Query &MTable);

    // Building blocks.
    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();
    void CliqueTitulo(kovar::ui::Grid *grid, kovar::ui::GridColumn *Column);

    virtual void B_NovoClick(QObject *sender);
    virtual void B_GravaClick();
    virtual void B_SairClick();
    virtual bool FormKeyPress(QWidget *focused, QKeyEvent *event);

protected:
    virtual void FormCreate();
    // The template's show handler: focuses FirstTabField.
    virtual void FormShow(QObject *sender);
    virtual void FormActivate();
    // Returns false to keep the screen open.
    virtual bool FormClose();

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolBar();
    void buildMenus();
    void buildTranslations();
    void readFlags();
    void runModal();

    ToolBarStrip *m_panelToolBar = nullptr;
    QWidget *m_clientArea = nullptr;
    kovar::ui::FlatButton *m_bNovo = nullptr;
    kovar::ui::FlatButton *m_bGrava = nullptr;
    kovar::ui::FlatButton *m_bSair = nullptr;
    kovar::ui::PopupMenu *m_popupMenu1 = nullptr;
    kovar::ui::PopupMenu *m_popupMenu2 = nullptr;
    kovar::ui::TranslationTable *m_siLang = nullptr;
    KeyPreview *m_keyPreview = nullptr;
    TSavedObjects m_savedObjects;
};

} // namespace kovar::framework
