#pragma once

#include "tsavedobjects.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QKeySequence;

namespace kovar::db {
class Query;
}
namespace kovar::ui {
class FlatButton;
class PopupMenu;
} // namespace kovar::ui

namespace kovar::framework {

class KeyPreview;
class ToolBarStrip;

// What the detail screens have in common: a modal editor for one record of a query that belongs
// to the caller, under a tool bar with new, save and exit, the same commands in a context menu,
// a second menu the descendants' grids take up, the server's permission flags, the lock of a
// read-only view and the question about unsaved changes on closing. Each detail screen builds
// its own buttons and decides how saving, deleting and consulting go.
class DetailForm : public QDialog
{
    Q_OBJECT

public:
    // Components.
    ToolBarStrip *Panel_ToolBar() const { return m_panelToolBar; }
    QWidget *clientArea() const { return m_clientArea; }
    kovar::ui::FlatButton *B_Novo() const { return m_bNovo; }
    kovar::ui::FlatButton *B_Grava() const { return m_bGrava; }
    kovar::ui::FlatButton *B_Sair() const { return m_bSair; }
    kovar::ui::PopupMenu *PopupMenu1() const { return m_popupMenu1; }
    kovar::ui::PopupMenu *PopupMenu2() const { return m_popupMenu2; }
    QAction *menuItem(const QString &name) const;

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

    // Building blocks.
    void Altera();
    void Cancela();

    virtual void B_NovoClick(QObject *sender) = 0;
    virtual void B_GravaClick() = 0;
    virtual void B_SairClick();
    virtual bool FormKeyPress(QWidget *focused, QKeyEvent *event);

protected:
    explicit DetailForm(QWidget *parent);

    // Takes the screen's command buttons, already on its tool bar, and wires them to the handlers.
    void setCommandButtons(kovar::ui::FlatButton *novo, kovar::ui::FlatButton *grava, kovar::ui::FlatButton *sair);
    // Builds both context menus once the buttons are there; `modifyShortcut` is the grids'
    // change entry's key, the one place the screens differ.
    void buildMenus(const QKeySequence &modifyShortcut);
    void readFlags();
    // Shows the screen modally; a record still in edit when it closes is cancelled.
    void runModal();
    // Posts the record and applies the cached updates with a commit; after a failure the record
    // is edited again.
    void postAndCommit();
    // The buttons and menu entries that save, which a consultation switches off.
    QList<QObject *> savingControls() const;
    // Asks `question` when the record or the cached updates hold changes: yes runs `save`, no
    // cancels them. Returns false to keep the screen open.
    bool askToSaveChanges(const QString &question, const std::function<void()> &save);
    TSavedObjects &savedObjects() { return m_savedObjects; }

    // The template's show handler: focuses FirstTabField when it can take the focus.
    virtual void FormShow(QObject *sender);
    // Locks the screen for a read-only view when SaveObjectsNow asks for it.
    virtual void FormActivate();
    // Returns false to keep the screen open.
    virtual bool FormClose() = 0;

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ToolBarStrip *m_panelToolBar = nullptr;
    QWidget *m_clientArea = nullptr;
    kovar::ui::FlatButton *m_bNovo = nullptr;
    kovar::ui::FlatButton *m_bGrava = nullptr;
    kovar::ui::FlatButton *m_bSair = nullptr;
    kovar::ui::PopupMenu *m_popupMenu1 = nullptr;
    kovar::ui::PopupMenu *m_popupMenu2 = nullptr;
    KeyPreview *m_keyPreview = nullptr;
    TSavedObjects m_savedObjects;
};

} // namespace kovar::framework
