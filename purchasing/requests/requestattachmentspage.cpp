#include "requestattachmentspage.h"

#include "attachmentstore.h"
#include "editedrequest.h"
#include <purchasing/requestrules/requesteditorstatements.h>

#include <framework/detailoperations.h>
#include <framework/gridkind.h>
#include <framework/gridmenukeys.h>
#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <platform/ui/desktopservices.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/messageservice.h>
#include <platform/ui/popupmenu.h>

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace kovar::purchasing {

namespace {

QToolButton *sideButton(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(90, 26);
    return b;
}

} // namespace

RequestAttachmentsPage::RequestAttachmentsPage(EditedRequest &request, kovar::ui::PopupMenu *menu, QWidget *parent)
    : QWidget(parent)
    , m_request(request)
    , m_menu(menu)
{
    setObjectName(QStringLiteral("Anexos"));
    buildQuery();
    auto *layout = new QHBoxLayout(this);
    buildGrid(layout);
    buildButtons(layout);
    m_menu->item(QStringLiteral("Modifica1"))->setVisible(false);
    m_menu->addItem(QStringLiteral("Visualiza1"), QStringLiteral("Visualiza Anexo"));
    m_gridAnexos->setContextMenu(m_menu);
    claimAnexosKeys();
    connectHandlers();
}

// Connection lifetimes (house style, rule 17): the attachments query and the application outlive
// this part of the page (QWidget deletes the children afterwards, and the focus moves while it
// does); neither may reach the page's slots by then.
RequestAttachmentsPage::~RequestAttachmentsPage()
{
    m_qAnexos->disconnect(this);
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void RequestAttachmentsPage::buildQuery()
{
    m_updAnexos = new kovar::db::UpdateSql(this);
    m_updAnexos->setObjectName(QStringLiteral("UPD_Anexos"));
    m_updAnexos->setSql(kovar::db::UpdateKind::Insert, RequestEditorStatements::anexosInsert());
    m_updAnexos->setSql(kovar::db::UpdateKind::Modify, RequestEditorStatements::anexosModify());
    m_updAnexos->setSql(kovar::db::UpdateKind::Delete, RequestEditorStatements::anexosDelete());
    m_qAnexos = new kovar::db::Query(QStringLiteral("Data_Base"), this);
    m_qAnexos->setObjectName(QStringLiteral("Q_Anexos"));
    m_qAnexos->setSql(RequestEditorStatements::anexos());
    m_qAnexos->setCachedUpdates(true);
    m_qAnexos->setUpdateObject(m_updAnexos);
    m_dsAnexos = new kovar::db::DataSource(m_qAnexos, this);
    m_dsAnexos->setObjectName(QStringLiteral("DS_Anexos"));
    // Every change of an attachment row is written at once, apart from the request's own save.
    m_qAnexos->events().afterPost = [this](kovar::db::Query &) { postAnexos(); };
    m_qAnexos->events().afterDelete = [this](kovar::db::Query &) { postAnexos(); };
    connect(m_qAnexos, &kovar::db::Query::fieldChanged, this,
            [this](kovar::db::Field *field) { kovar::ui::guard([&] { postDescription(field); }); });
}

void RequestAttachmentsPage::buildGrid(QHBoxLayout *layout)
{
    auto *cxGrid5 = new QWidget(this);
    cxGrid5->setObjectName(QStringLiteral("cxGrid5"));
    auto *gridLayout = new QVBoxLayout(cxGrid5);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridAnexos = new kovar::ui::Grid(cxGrid5);
    m_gridAnexos->setObjectName(QStringLiteral("cxGrid5DBTableView1"));
    m_gridAnexos->setDataSource(m_dsAnexos);
    kovar::ui::GridColumn *descricao =
        m_gridAnexos->addColumn(QStringLiteral("cxGrid5DBTableView1OBSERVACAO"), QStringLiteral("Descrição"),
                                QStringLiteral("OBSERVACAO"), 220);
    descricao->setReadOnly(false);
    m_gridAnexos->addColumn(QStringLiteral("cxGrid5DBTableView1NOME_ARQUIVO"), QStringLiteral("Nome Arquivo"),
                            QStringLiteral("NOME_ARQUIVO"), 190);
    kovar::ui::GridColumn *enviar =
        m_gridAnexos->addColumn(QStringLiteral("cxGrid5DBTableView1ENVIAR_FORNECEDOR"), QStringLiteral("Envia p/ Fornecedor"),
                                QStringLiteral("ENVIAR_FORNECEDOR"), 120);
    enviar->setCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    enviar->setReadOnly(false);
    m_gridAnexos->addColumn(QStringLiteral("cxGrid5DBTableView1USUARIO"), QStringLiteral("Usuário"),
                            QStringLiteral("USUARIO"), 60);
    m_gridAnexos->addColumn(QStringLiteral("cxGrid5DBTableView1DATA"), QStringLiteral("Data"), QStringLiteral("DATA"), 75);
    gridLayout->addWidget(m_gridAnexos);
    layout->addWidget(cxGrid5, 1);
}

void RequestAttachmentsPage::buildButtons(QHBoxLayout *layout)
{
    auto *buttons = new QVBoxLayout;
    m_bAdicionaAnexo = sideButton(this, QStringLiteral("B_AdicionaAnexo"), QStringLiteral("Adiciona"), QStringLiteral("Adiciona Anexo"));
    m_bExcluiAnexo = sideButton(this, QStringLiteral("B_ExcluiAnexo"), QStringLiteral("Exclui"), QStringLiteral("Exclui Anexo"));
    m_bVisualizaAnexo = sideButton(this, QStringLiteral("B_VisualizaAnexo"), QStringLiteral("Visualiza"),
                                   QStringLiteral("Visualizar Anexo"));
    buttons->addWidget(m_bAdicionaAnexo);
    buttons->addWidget(m_bExcluiAnexo);
    buttons->addWidget(m_bVisualizaAnexo);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void RequestAttachmentsPage::claimAnexosKeys()
{
    // The menu's keys belong to the grid while it has the focus (see eventFilter).
    m_gridAnexos->installEventFilter(this);
    // So does Ins while a description is typed in a cell, which has its own editor widget.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now != m_gridAnexos && kovar::framework::GridKind::gridAround(now) == m_gridAnexos)
            now->installEventFilter(this);
    });
}

void RequestAttachmentsPage::connectHandlers()
{
    using kovar::ui::guardedConnect;
    guardedConnect(m_bAdicionaAnexo, &QToolButton::clicked, this, [this] { B_AdicionaAnexoClick(); });
    guardedConnect(m_bExcluiAnexo, &QToolButton::clicked, this, [this] { B_ExcluiAnexoClick(); });
    guardedConnect(m_bVisualizaAnexo, &QToolButton::clicked, this, [this] { B_VisualizaAnexoClick(); });
    guardedConnect(m_menu->item(QStringLiteral("Adiciona1")), &QAction::triggered, this, [this] { B_AdicionaAnexoClick(); });
    guardedConnect(m_menu->item(QStringLiteral("Exclui1")), &QAction::triggered, this, [this] { B_ExcluiAnexoClick(); });
    guardedConnect(m_menu->item(QStringLiteral("Visualiza1")), &QAction::triggered, this, [this] { B_VisualizaAnexoClick(); });
}

bool RequestAttachmentsPage::eventFilter(QObject *watched, QEvent *event)
{
    using kovar::framework::GridMenuKeys;
    // Ins is also the window's "Novo", which would save the request and start another: while the
    // attachments grid has the focus the key is the grid's.
    if (watched == m_gridAnexos && GridMenuKeys::claim(event))
        return true;
    // In a cell being edited, Enter and Ctrl+Del keep their meaning for the text; Ins does nothing.
    if (event->type() == QEvent::ShortcutOverride && watched != m_gridAnexos && watched->isWidgetType()
        && GridMenuKeys::of(static_cast<QKeyEvent *>(event)) == GridMenuKeys::Add
        && kovar::framework::GridKind::gridAround(static_cast<QWidget *>(watched)) == m_gridAnexos) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool RequestAttachmentsPage::anexosKeyPress(QWidget *focused, QKeyEvent *event)
{
    using kovar::framework::GridMenuKeys;
    // Ins adds and Ctrl+Del deletes (asking first). Enter is not the menu's here: the attachment
    // is opened by its button or the menu only, and Enter moves to the next cell as the window's
    // Enter rule moves it in a grid.
    const GridMenuKeys::Key key = GridMenuKeys::of(event);
    if (focused != m_gridAnexos || (key != GridMenuKeys::Add && key != GridMenuKeys::Delete))
        return false;
    QAction *action = m_menu->item(key == GridMenuKeys::Add ? QStringLiteral("Adiciona1") : QStringLiteral("Exclui1"));
    if (action && action->isEnabled())
        action->trigger();
    return true;
}

void RequestAttachmentsPage::reopenAnexos()
{
    // A description typed for the attachments read before is theirs: it is kept, not dropped.
    postPendingEdit();
    m_qAnexos->close();
    const auto bind = [this](const QString &name) {
        const QVariant v = m_request.fieldValue(name);
        kovar::db::Param &p = m_qAnexos->paramByName(name);
        if (v.isNull())
            p.setNull(kovar::db::DataType::Integer);
        else
            p.setAsInteger(v.toLongLong());
    };
    bind(QStringLiteral("ano_solicitacao"));
    bind(QStringLiteral("numero_solicitacao"));
    m_qAnexos->open();
}

void RequestAttachmentsPage::postPendingEdit()
{
    // The buttons never take the focus, so a description still being typed in its cell has not
    // been written yet: it is written (and with it posted, see postDescription) first.
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused != m_gridAnexos && kovar::framework::GridKind::gridAround(focused) == m_gridAnexos)
        emit m_gridAnexos->itemDelegate()->commitData(focused);
    if (m_qAnexos->active() && kovar::framework::DetailOperations::isEditing(*m_qAnexos) && m_qAnexos->modified())
        m_qAnexos->post();
}

void RequestAttachmentsPage::postDescription(kovar::db::Field *field)
{
    // A description reaches the attachment as soon as its cell is left (Enter, Tab, another cell
    // or row, another control), as the send-to-supplier box does at its click: the user who moves
    // on counts it as given, whatever happens to the request afterwards.
    if (!field || field->fieldName().compare(QLatin1String("OBSERVACAO"), Qt::CaseInsensitive) != 0
        || !kovar::framework::DetailOperations::isEditing(*m_qAnexos))
        return;
    m_qAnexos->post();
}

void RequestAttachmentsPage::postAnexos()
{
    m_qAnexos->applyUpdates();
    m_qAnexos->commitUpdates();
}

void RequestAttachmentsPage::B_AdicionaAnexoClick()
{
    postPendingEdit();
    // An attachment always refers to a stored request.
    m_request.saveIfEditing();
    // The list is read again after the upload, or after the user gave up picking a file. A
    // failed upload stored nothing, so the list stays as it is and the failure goes on, alone,
    // to the error window: reading again here would report a lost connection a second time,
    // after the window had already opened a new session.
    struct Reopen
    {
        RequestAttachmentsPage *page;
        int failuresBefore = std::uncaught_exceptions();
        ~Reopen()
        {
            if (std::uncaught_exceptions() > failuresBefore)
                return;
            kovar::ui::guard([this] {
                page->reopenAnexos();
                if (!page->m_qAnexos->isEmpty())
                    page->m_qAnexos->edit();
            });
        }
    } reopen{this};
    const QString file = kovar::ui::DesktopServices::getOpenFileName(window(), QStringLiteral("Anexo"));
    if (file.trimmed().isEmpty())
        return;
    const AttachmentStore::Outcome outcome = AttachmentStore::add(m_request.fieldValue(QStringLiteral("ANO_SOLICITACAO")),
                                                                  m_request.fieldValue(QStringLiteral("NUMERO_SOLICITACAO")),
                                                                  file);
    if (!outcome.ok)
        kovar::ui::MessageService::warning(outcome.message, window());
}

void RequestAttachmentsPage::B_ExcluiAnexoClick()
{
    if (!m_qAnexos->active() || m_qAnexos->isEmpty()
        || m_qAnexos->fieldValue(QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS")).isNull())
        return;
    if (kovar::ui::MessageService::confirm(QStringLiteral("Deseja excluir o arquivo?"), kovar::ui::MessageButtons::YesNo,
                                           window())
        != kovar::ui::MessageResult::Yes)
        return;
    if (kovar::framework::DetailOperations::isEditing(*m_qAnexos))
        m_qAnexos->cancel();
    m_qAnexos->deleteRecord();
}

void RequestAttachmentsPage::B_VisualizaAnexoClick()
{
    if (!m_qAnexos->active() || m_qAnexos->isEmpty())
        return;
    const AttachmentStore::Outcome outcome = AttachmentStore::writeTemporaryCopy(
        m_qAnexos->fieldValue(QStringLiteral("NOME_ARQUIVO")).toString(),
        m_qAnexos->fieldByName(QStringLiteral("ANEXO"))->asBytes());
    if (!outcome.ok) {
        kovar::ui::MessageService::warning(outcome.message, window());
        return;
    }
    if (!kovar::ui::DesktopServices::openUrl(QUrl::fromLocalFile(outcome.path)))
        kovar::ui::MessageService::warning(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(outcome.path), window());
}

} // namespace kovar::purchasing
