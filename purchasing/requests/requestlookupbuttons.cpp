/*
 * Wires the "..." buttons beside the request editor's code edits to the global search dialog and
 * writes the picked code into the request. place creates each button, records its edit under a
 * Lookup, and maps the edit back to the button, so F3 in that edit clicks it. A button click or F3
 * reaches click, which dispatches to one handler per Lookup. Each handler builds the statement and
 * parameters from the request's fields and the editor's settings. It then calls search, which
 * opens the dialog and, after a pick, sets the field and runs the edit's exit handler as if the
 * user had left it.
 */
#include "requestlookupbuttons.h"

#include "editedrequest.h"
#include <purchasing/requestrules/materialcheck.h>
#include <purchasing/requestrules/requesteditorstate.h>
#include <purchasing/requestrules/requesteditorstatements.h>

#include <framework/search/searchdialogs.h>
#include <framework/search/tf_pesquisaglobal5.h>
#include <platform/ui/abort.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/exceptionguard.h>
#include <session/helperroutines.h>

#include <QKeyEvent>
#include <QToolButton>

namespace kovar::purchasing {

// Both request and editor are held by reference, so they must outlive this object.
RequestLookupButtons::RequestLookupButtons(EditedRequest &request, RequestEditorState &editor, QObject *parent)
    : QObject(parent)
    , m_request(request)
    , m_editor(editor)
{
}

QToolButton *RequestLookupButtons::place(Lookup lookup, QWidget *parent, const QString &name, int x, int y,
                                         kovar::ui::DbEdit *edit)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(x, y, 23, 21);
    // The edit is stored under its Lookup so handlers find it by edit(...), and the button is
    // stored under the edit so f3KeyPress finds it.
    m_edits[lookup] = edit;
    m_f3Buttons.insert(edit, b);
    // Clicks are routed through click, so the button and F3 take the same path.
    kovar::ui::guardedConnect(b, &QToolButton::clicked, this, [this, lookup] { click(lookup); });
    return b;
}

bool RequestLookupButtons::f3KeyPress(QWidget *focused, QKeyEvent *event)
{
    if (event->key() != Qt::Key_F3)
        return false;
    // Only an edit that has its own button answers F3; any other focused widget leaves the key
    // untouched.
    QToolButton *button = m_f3Buttons.value(focused);
    if (!button)
        return false;
    if (button->isEnabled())
        button->click();
    // F3 counts as taken even when the button is disabled, so it is not passed on to anything
    // else.
    return true;
}

void RequestLookupButtons::click(Lookup lookup)
{
    switch (lookup) {
    case Empresa: b_EmpresaClick(); break;
    case Almoxarifado: B_AlmoxarifadoClick(); break;
    case Material: SpeedButton6Click(); break;
    case Funcionario: b_usuarioClick(); break;
    case OrdemServico: btnOrdemServicoClick(); break;
    case Empenho: SpeedButton5Click(); break;
    case ObjetoCusto: SpeedButton4Click(); break;
    // LookupCount is the count of lookups, not one of them; it is listed so the switch names every
    // enumerator.
    case LookupCount: break;
    }
}

void RequestLookupButtons::search(kovar::ui::DbEdit *edit, const QString &column, const QStringList &sql,
                                  const QVariantMap &params, int searchColumn)
{
    // The edit takes the focus before anything else, even when no dialog is available.
    edit->setFocus(Qt::OtherFocusReason);
    if (!kovar::framework::F_PesquisaGlobal5)
        return;
    // The statement's lines are joined with newlines into one SQL text.
    const QVariant value = kovar::framework::F_PesquisaGlobal5->Open(sql.join(QLatin1Char('\n')), params, 1, searchColumn,
                                                                     3, kovar::framework::pgStyle::pgWordSearch);
    // A null value means nothing was picked, and the request is left as it was.
    if (value.isNull())
        return;
    m_request.setField(column, value);
    // Running the exit handler applies to the picked value the same checks as leaving the edit by
    // hand.
    if (edit->hasExitHandler())
        edit->exitHandler()();
}

void RequestLookupButtons::b_EmpresaClick()
{
    search(edit(Empresa), QStringLiteral("CODIGO_EMPRESA"), RequestEditorStatements::pesquisaEmpresa(), {}, 2);
}

void RequestLookupButtons::B_AlmoxarifadoClick()
{
    // Warehouses are listed for the request's company; a null company binds 0 through toLongLong.
    search(edit(Almoxarifado), QStringLiteral("CODIGO_ALMOXARIFADO"), RequestEditorStatements::pesquisaAlmoxarifado(),
           {{QStringLiteral("codigo_empresa"), m_request.fieldValue(QStringLiteral("CODIGO_EMPRESA")).toLongLong()}}, 2);
}

void RequestLookupButtons::b_usuarioClick()
{
    search(edit(Funcionario), QStringLiteral("CODIGO_FUNCIONARIO"), RequestEditorStatements::pesquisaFuncionario(), {}, 2);
}

void RequestLookupButtons::btnOrdemServicoClick()
{
    search(edit(OrdemServico), QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"),
           RequestEditorStatements::pesquisaOrdemServico(), {}, 3);
}

void RequestLookupButtons::SpeedButton6Click()
{
    // A setting of 1 limits the materials to the chosen warehouse.
    const bool porAlmoxarifado = m_editor.utilizaBaixaSolicitCompra() == 1;
    QVariantMap params;
    if (porAlmoxarifado) {
        // With the warehouse edit empty the list is empty.
        const std::optional<qint64> almoxarifado = MaterialCheck::code(edit(Almoxarifado)->text());
        params.insert(QStringLiteral("codigo_almoxarifado"), almoxarifado.value_or(-1));
    }
    // The first flag is true when the request type is stock (1).
    search(edit(Material), QStringLiteral("CODIGO_MATERIAL"),
           RequestEditorStatements::pesquisaMaterialLista(m_request.tipoValue() == 1, porAlmoxarifado), params, 2);
}

void RequestLookupButtons::SpeedButton5Click()
{
    if (edit(Material)->text().trimmed().isEmpty()) {
        // The refusal is shown first, then Abort stops the click, so no search opens without a
        // material.
        m_editor.presentRefusal(SaveRefusal{QStringLiteral("Material deve ser informado antes de selecionar o empenho!"),
                                            kovar::ui::MessageKind::Warning, RequestEditorField::Material, false});
        throw kovar::ui::Abort();
    }
    edit(Empenho)->setFocus(Qt::OtherFocusReason);
    const std::optional<qint64> material = MaterialCheck::code(edit(Material)->text());
    // If the material text holds no code, family and group are both sent as -1.
    const auto fg = material ? MaterialCheck::familiaGrupo(*material) : std::nullopt;
    // With a unified chart, accounts are searched by company, family and group. Otherwise the
    // plain list is searched with no parameters.
    if (m_editor.planoContasUnificado() == 1) {
        search(edit(Empenho), QStringLiteral("CODIGO_EMPENHO"), RequestEditorStatements::pesquisaContaContabil(),
               {{QStringLiteral("CODIGO_EMPRESA"), m_request.fieldValue(QStringLiteral("CODIGO_EMPRESA")).toLongLong()},
                {QStringLiteral("CODIGO_FAMILIA"), fg ? fg->first : -1},
                {QStringLiteral("CODIGO_GRUPO"), fg ? fg->second : -1}},
               2);
        return;
    }
    search(edit(Empenho), QStringLiteral("CODIGO_EMPENHO"), RequestEditorStatements::pesquisaEmpenho(), {}, 2);
}

void RequestLookupButtons::SpeedButton4Click()
{
    edit(ObjetoCusto)->setFocus(Qt::OtherFocusReason);
    const bool unificado = m_editor.planoContasUnificado() == 1;
    AccountClassification account;
    if (unificado) {
        // The account's rules are read again first: they decide which cost objects it allows.
        // The account routine takes the code as a whole number, or nothing when there is none.
        const QVariant code = m_request.fieldValue(QStringLiteral("CODIGO_EMPENHO"));
        // The code is truncated to a whole number, so 123.0 is sent as 123; a null code is sent as
        // nothing.
        account = m_editor.verificaContaContabil(code.isNull() ? QVariant() : QVariant(qint64(code.toDouble())));
    }
    // The list is limited to the account's cost objects only when possuiObjetoCusto is above 1.
    // For example, 2 restricts the list, while 0 or 1 leaves it open.
    const bool restrito = unificado && account.possuiObjetoCusto > 1;
    // The session user is always passed, whether the list is restricted or not.
    QVariantMap params{{QStringLiteral("username"), kovar::session::UsuarioAtual()}};
    if (restrito)
        params.insert(QStringLiteral("codigo_conta_contabil"), account.codigoContaContabil);
    search(edit(ObjetoCusto), QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"),
           RequestEditorStatements::pesquisaObjetoCusto(restrito), params, 2);
}

} // namespace kovar::purchasing
