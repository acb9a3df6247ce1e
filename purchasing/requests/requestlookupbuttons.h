#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <array>

class QKeyEvent;
class QToolButton;
class QWidget;

namespace kovar::ui {
class DbEdit;
}

namespace kovar::purchasing {

class EditedRequest;
class RequestEditorState;

// The request editor's search buttons: the "..." beside each code edit opens the word search on
// the codes that edit takes (narrowed by what the request already holds), puts the chosen code in
// the request and runs the edit's exit check as leaving the edit would. F3 in the edit clicks it.
class RequestLookupButtons : public QObject
{
    Q_OBJECT

public:
    enum Lookup { Empresa, Almoxarifado, Material, Funcionario, OrdemServico, Empenho, ObjetoCusto, LookupCount };

    // `editor` gives the configuration, the account routine and where a refusal shows.
    RequestLookupButtons(EditedRequest &request, RequestEditorState &editor, QObject *parent);

    // Places the button `name` for `lookup` at (x, y) on `parent`; `edit` is the edit it fills.
    QToolButton *place(Lookup lookup, QWidget *parent, const QString &name, int x, int y, kovar::ui::DbEdit *edit);

    // F3 in an edit with a search button clicks the button, when enabled. Returns whether the key
    // was taken.
    bool f3KeyPress(QWidget *focused, QKeyEvent *event);

    void b_EmpresaClick();
    void B_AlmoxarifadoClick();
    void b_usuarioClick();
    void btnOrdemServicoClick();
    void SpeedButton6Click();
    void SpeedButton5Click();
    void SpeedButton4Click();

private:
    void click(Lookup lookup);
    void search(kovar::ui::DbEdit *edit, const QString &column, const QStringList &sql, const QVariantMap &params,
                int searchColumn);
    kovar::ui::DbEdit *edit(Lookup lookup) const { return m_edits[lookup]; }

    EditedRequest &m_request;
    RequestEditorState &m_editor;
    std::array<kovar::ui::DbEdit *, LookupCount> m_edits{};
    QHash<QWidget *, QToolButton *> m_f3Buttons;
};

} // namespace kovar::purchasing
