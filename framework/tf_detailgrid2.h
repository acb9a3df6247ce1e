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
class PopupMenu;
class TranslationTable;
} // namespace kovar::ui

namespace kovar::framework {

class KeyPreview;
class ToolBarStrip;

// The layout-2 detail screen: a resizable modal editor for one record of the caller's query,
// saved through the query's cached updates inside one transaction (the caller's, when one is
// open). It differs from the layout-5 screen in that every save runs the exit check of the
// focused edit itself, a read-only view stays locked until the next new record, the delete
// question is not translated and a consultation enables the save and new commands afterwards.
class TF_DetailGrid2 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_DetailGrid2(QWidget *parent = nullptr);

    // Components.
    ToolBarStrip *Panel_ToolBar() const { return m_panelToolBar; }
    QWidget *clientArea() const { return m_clientArea; }
    kovar::ui::FlatButton *B_Novo() const { return m_bNovo; }
    kovar::ui::FlatButton *B_Grava() const { return m_bGrava; }
    kovar::ui::FlatButton *B_Sair() const { return m_bSair; }
    kovar::ui::PopupMenu *PopupMenu1() const { return m_popupMenu1; }
    kovar::ui::PopupMenu *PopupMenu2() const { return m_popupMenu2; }
    QAction *menuItem(const QString &name) const;
    kovar::ui::TranslationTable *siLang_F_DetailGrid2() const { return m_siLang; }

    // Fields.
    const TSavedObjects &SavedObjects() const { return m_savedObjects; }
    int SavedObjectsCount() const { return m_savedObjects.count(); }
    bool SaveObjectsNow = false;
    QPointer<kovar::db::Query> MainTable;
    QPointer<QWidget> FirstTabField;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    std::function<void(bool deleting)> OnCommit;
    std::function<void()> OnCancel;

    // The form's show handler; a lock detaches it while the screen is read-only.
    NotifyHandler OnShow;

    // Entry methods.
    void NovoRegistro(kovar::db::Query &MTable);
    void AlteraRegistro(kovar::db::Query &MTable);
    void ExcluiRegistro(kovar::db::Query &MTable);
    void ConsultaRegistro(kovar::db::Query &MTable);

    // Building blocks.
    virtual void Novo();
    void Altera();
    virtual void Grava();
    void Cancela();
    void ExecutaOnExit();

    virtual void B_NovoClick(QObject *sender);
    virtual void B_GravaClick();
    virtual void B_SairClick();
    virtual bool FormKeyPress(QWidget *focused, QKeyEvent *event);

protected:
    virtual void FormCreate();
    // The template's show handler: focuses FirstTabField when it can take the focus.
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
