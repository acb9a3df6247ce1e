#pragma once

#include <QWidget>

class QHBoxLayout;
class QKeyEvent;
class QToolButton;

namespace kovar::db {
class DataSource;
class Query;
class UpdateSql;
} // namespace kovar::db
namespace kovar::ui {
class Grid;
class PopupMenu;
} // namespace kovar::ui

namespace kovar::purchasing {

class EditedRequest;

// The request editor's attachments page ("Anexos"): the files kept with the request, listed in a
// grid whose description and "send to supplier" cells are edited in place, with buttons and the
// grid menu's keys to add a file, delete one and open a copy. Every change of a row is written at
// once, apart from the request's own save.
class RequestAttachmentsPage : public QWidget
{
    Q_OBJECT

public:
    // `menu` is the editor's grid menu, which the page's grid takes up with its keys.
    RequestAttachmentsPage(EditedRequest &request, kovar::ui::PopupMenu *menu, QWidget *parent = nullptr);
    ~RequestAttachmentsPage() override;

    kovar::db::Query *Q_Anexos() const { return m_qAnexos; }

    // Reads the request's attachments again.
    void reopenAnexos();
    // Writes the row being edited, if any (when the editor closes).
    void postPendingEdit();
    // The grid menu's keys while the grid has the focus; returns whether the key was taken.
    bool anexosKeyPress(QWidget *focused, QKeyEvent *event);

    void B_AdicionaAnexoClick();
    void B_ExcluiAnexoClick();
    void B_VisualizaAnexoClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildQuery();
    void buildGrid(QHBoxLayout *layout);
    void buildButtons(QHBoxLayout *layout);
    void claimAnexosKeys();
    void connectHandlers();
    void postAnexos();

    EditedRequest &m_request;
    kovar::ui::PopupMenu *m_menu = nullptr;
    kovar::db::Query *m_qAnexos = nullptr;
    kovar::db::DataSource *m_dsAnexos = nullptr;
    kovar::db::UpdateSql *m_updAnexos = nullptr;
    kovar::ui::Grid *m_gridAnexos = nullptr;
    QToolButton *m_bAdicionaAnexo = nullptr, *m_bExcluiAnexo = nullptr, *m_bVisualizaAnexo = nullptr;
};

} // namespace kovar::purchasing
