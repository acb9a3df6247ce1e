/*
 * The detail screen of one purchase request lot: a header bound to the lot row (MainTable), and
 * below it a read-only grid of the lot's purchase requests read by Q_SolicitacaoCompra with cached
 * updates. FormShow binds the header to the lot query, re-checks the requester, opens the requests
 * for the lot's key, takes a single request editor from LotBrowserCompanions and applies the
 * closing verdict, which enables or disables header controls and request commands. Adding,
 * changing and deleting a request go through that editor, after the lot is saved if it is being
 * edited; the requests are read again afterwards. Before a request is posted, the stored lot
 * header is compared with the row and the save rules run; a refusal is shown by the editor and
 * aborts the post. Store, requester and service order look-ups write the lot row on leaving an
 * edit or after a search, and F3 and the grid's menu keys are routed to the same handlers.
 */
#include "tf_solicitacaocompralotedetalhe.h"

#include <purchasing/closing/lotclosingaction.h>
#include <purchasing/closing/lotclosingstate.h>
#include <purchasing/closing/lotdetailclosingseam.h>
#include "lotdetailstatements.h"
#include "lotheaderlookup.h"
#include "storedlotheader.h"
#include <purchasing/records/requestcodes.h>
#include <purchasing/requestrules/requesteditorstate.h>
#include <purchasing/requestrules/requestlotvalues.h>
#include <purchasing/records/requestsituation.h>
#include <purchasing/records/situationcolours.h>

#include <framework/detailoperations.h>
#include <framework/gridkind.h>
#include <framework/gridmenukeys.h>
#include <framework/search/searchdialogs.h>
#include <framework/search/tf_pesquisaglobal5.h>
#include <framework/toolbarstrip.h>
#include <platform/db/datasource.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <platform/ui/abort.h>
#include <platform/ui/dbcheckbox.h>
#include <platform/ui/dbdateedit.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/dbmemo.h>
#include <platform/ui/dbradiogroup.h>
#include <platform/ui/dbtext.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/glyphs.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/gridstyle.h>
#include <platform/ui/messageservice.h>
#include <platform/ui/popupmenu.h>
#include <session/helperroutines.h>

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace kovar::purchasing {

namespace {

// The connection alias the request query opens on.
const QString Alias = QStringLiteral("Data_Base");
// Every request grid column is named with this prefix followed by its upper-case field name;
// column() rebuilds the same name to find one, so "CODIGO_EMPENHO" gives
// "cxGridSolicitacaoDBTableView1CODIGO_EMPENHO".
const QString ViewPrefix = QStringLiteral("cxGridSolicitacaoDBTableView1");
// The height the screen takes on every showing, replacing the height the constructor gives it.
constexpr int FormHeight = 660;
constexpr int DescricaoLength = 100; // kovar_mat.solicitacao_lote.descricao

// One column of the request grid: its field name in Latin-1, its caption in UTF-8, its width in
// pixels and whether it is shown.
struct ColumnSpec
{
    const char *field;
    const char *caption;
    int width;
    bool visible;
};

// Columns appear in this order. The four hidden ones are bound to the fields that
// cxGridSolicitacaoDBTableView1CustomDrawCell reads to colour a row.
const ColumnSpec Columns[] = {
    {"ID_SOLICITACAO_COMPRA", "Chave", 70, true},
    {"ANO_SOLICITACAO", "Ano", 45, true},
    {"NUMERO_SOLICITACAO", "N° Solicitação", 90, true},
    {"CODIGO_MATERIAL", "Código", 65, true},
    {"MATERIAL", "Material", 300, true},
    {"QUANTIDADE", "Qtde", 60, true},
    {"CODIGO_UNIDADE_MEDIDA", "Und", 45, true},
    {"CODIGO_OBJETO_CUSTO_ORCAMENTO", "Obj. de Custo", 85, true},
    {"CODIGO_EMPENHO", "Empenho", 95, true},
    {"DATA_APROVACAO", "Data Aprovação", 125, true},
    {"AUTORIZANTE", "Usuário Aprovação", 125, true},
    {"APROVADO", "APROVADO", 60, false},
    {"ORDEM_COMPRA", "ORDEM_COMPRA", 60, false},
    {"NUMERO_PROCESSO", "NUMERO_PROCESSO", 60, false},
    {"DATA_BAIXA", "DATA_BAIXA", 60, false},
};

// True while the query holds a pending insert or edit, as DetailOperations judges it; used for
// both the lot and the request query.
bool editing(const kovar::db::Query &query)
{
    return kovar::framework::DetailOperations::isEditing(query);
}

// Turns the lot query's state into the record mode the closing verdict takes; any state other than
// Insert and Edit counts as Browse.
LotRecordMode recordMode(const kovar::db::Query &lot)
{
    switch (lot.state()) {
    case kovar::db::DataSetState::Insert:
        return LotRecordMode::Insert;
    case kovar::db::DataSetState::Edit:
        return LotRecordMode::Edit;
    default:
        return LotRecordMode::Browse;
    }
}

// Code values are shown in bold navy.
void showAsCode(QWidget *widget)
{
    QFont bold = widget->font();
    bold.setBold(true);
    widget->setFont(bold);
    // Both Text and WindowText are set, so the colour holds whether the widget paints as an input
    // (DbEdit) or as a label (DbText).
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, kovar::ui::FlatButton::captionColor());
    palette.setColor(QPalette::WindowText, kovar::ui::FlatButton::captionColor());
    widget->setPalette(palette);
}

// Labels are placed at absolute positions inside the header panel, which has no layout, so
// adjustSize sizes each one to its caption.
QLabel *addLabel(const QString &name, const QString &caption, QWidget *parent, int x, int y)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// A static text in a sunken box, as the screen shows read-only values.
kovar::ui::DbText *addText(const QString &name, kovar::db::DataSource *source, const QString &field,
                           QWidget *parent, const QRect &geometry)
{
    auto *text = new kovar::ui::DbText(parent);
    text->setObjectName(name);
    text->setDataSource(source);
    text->setDataField(field);
    text->setGeometry(geometry);
    text->setFrameShape(QFrame::StyledPanel);
    text->setFrameShadow(QFrame::Sunken);
    text->setIndent(3);
    return text;
}

} // namespace

// The warning btnExcluiSolicitacaoClick shows when there is no request row to delete; static, so
// it can be read without a screen.
QString TF_SolicitacaoCompraLoteDetalhe::semSolicitacoesMessage()
{
    return QStringLiteral("ATENÇÃO! Não existem solicitações para excluir.");
}

// buildQueries must run before buildHeader and buildRequestArea, since the header's editors bind
// to m_dsMainTable and the grid binds to m_dsSolicitacaoCompra; both data sources are created
// there.
TF_SolicitacaoCompraLoteDetalhe::TF_SolicitacaoCompraLoteDetalhe(QWidget *parent)
    : TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_SolicitacaoCompraLoteDetalhe"));
    setWindowTitle(QStringLiteral("Detalhe Solicitação de Compra "));

    // The divider sets the close/reopen button apart from the toolbar buttons the base screen
    // already has.
    Panel_ToolBar()->addDivider(QStringLiteral("ToolButton1"), 8);
    // The button starts with the close caption; applyClosingState replaces it with the verdict's
    // caption on each showing and after each close or reopen.
    m_btnFecharReabrir = Panel_ToolBar()->addFlatButton(QStringLiteral("btnFecharReabrir"),
                                                         LotClosingState::closeCaption(), kovar::ui::Glyphs::Close,
                                                         QStringLiteral("Fechar/Reabrir Solicitação"), QSize(70, 27));
    kovar::ui::guardedConnect(m_btnFecharReabrir, &QToolButton::clicked, this, [this] { btnFecharReabrirClick(); });

    buildQueries();
    buildHeader();
    buildRequestArea();
    resize(1029, 631);
}

TF_SolicitacaoCompraLoteDetalhe::~TF_SolicitacaoCompraLoteDetalhe() = default;

void TF_SolicitacaoCompraLoteDetalhe::buildQueries()
{
    using kovar::db::UpdateKind;
    // This data source has no data set until FormShow attaches the lot query (MainTable), so the
    // header controls show nothing before the first showing.
    m_dsMainTable = new kovar::db::DataSource(this);
    m_dsMainTable->setObjectName(QStringLiteral("dsMainTable"));

    // The three statements write a request's insert, change and delete when the request query's
    // cached updates are applied.
    m_updSolicitacaoCompra = new kovar::db::UpdateSql(this);
    m_updSolicitacaoCompra->setObjectName(QStringLiteral("UPD_SolicitacaoCompra"));
    m_updSolicitacaoCompra->setSql(UpdateKind::Insert, LotDetailStatements::solicitacaoCompraInsert());
    m_updSolicitacaoCompra->setSql(UpdateKind::Modify, LotDetailStatements::solicitacaoCompraModify());
    m_updSolicitacaoCompra->setSql(UpdateKind::Delete, LotDetailStatements::solicitacaoCompraDelete());

    m_qSolicitacaoCompra = new kovar::db::Query(Alias, this);
    m_qSolicitacaoCompra->setObjectName(QStringLiteral("Q_SolicitacaoCompra"));
    m_qSolicitacaoCompra->setSql(LotDetailStatements::solicitacaoCompra());
    // With cached updates a posted request is held in the query and written through
    // m_updSolicitacaoCompra's statements only when the updates are applied.
    m_qSolicitacaoCompra->setCachedUpdates(true);
    m_qSolicitacaoCompra->setUpdateObject(m_updSolicitacaoCompra);
    // After opening, the date edit is locked or freed; after an insert, the new request takes its
    // defaults from the lot; before a post, the save checks run and can abort it.
    m_qSolicitacaoCompra->events().afterOpen = [this](kovar::db::Query &) { Q_SolicitacaoCompraAfterOpen(); };
    m_qSolicitacaoCompra->events().afterInsert = [this](kovar::db::Query &) { Q_SolicitacaoCompraAfterInsert(); };
    m_qSolicitacaoCompra->events().beforePost = [this](kovar::db::Query &) { Q_SolicitacaoCompraBeforePost(); };

    m_dsSolicitacaoCompra = new kovar::db::DataSource(m_qSolicitacaoCompra, this);
    m_dsSolicitacaoCompra->setObjectName(QStringLiteral("DS_SolicitacaoCompra"));
}

// An icon-only search button, 23 by 23 pixels, that the caller places with move() beside its code
// edit.
kovar::ui::FlatButton *TF_SolicitacaoCompraLoteDetalhe::addSearchButton(const QString &name, const QString &hint,
                                                                        QWidget *parent)
{
    auto *button = new kovar::ui::FlatButton(QString(), kovar::ui::Glyphs::icon(kovar::ui::Glyphs::Search), hint,
                                             parent);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(23, 23);
    return button;
}

// A code edit bound to the lot row that accepts digits only and shows its value bold in the
// caption colour; the caller sets its geometry.
kovar::ui::DbEdit *TF_SolicitacaoCompraLoteDetalhe::addCodeEdit(const QString &name, const QString &field,
                                                                QWidget *parent)
{
    auto *edit = new kovar::ui::DbEdit(parent);
    edit->setObjectName(name);
    edit->setDataSource(m_dsMainTable);
    edit->setDataField(field);
    edit->setDigitsOnly(true);
    showAsCode(edit);
    return edit;
}

// The header is a fixed-height panel at the top of the client area, with every control placed at
// absolute coordinates; the request area below takes the remaining height.
void TF_SolicitacaoCompraLoteDetalhe::buildHeader()
{
    m_pnlCabecalho = new QFrame(clientArea());
    m_pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    m_pnlCabecalho->setFixedHeight(329);
    m_pnlCabecalho->setFrameShape(QFrame::StyledPanel);
    clientArea()->layout()->addWidget(m_pnlCabecalho);
    QWidget *panel = m_pnlCabecalho;

    addLabel(QStringLiteral("lblLote"), QStringLiteral("Lote"), panel, 10, 8);
    m_txtLote = addText(QStringLiteral("txtLote"), m_dsMainTable, QStringLiteral("ID_SOLICITACAO_LOTE"), panel,
                        QRect(10, 24, 90, 22));
    showAsCode(m_txtLote);
    addLabel(QStringLiteral("lblEmpresa"), QStringLiteral("Empresa"), panel, 108, 8);
    m_txtEmpresa = addText(QStringLiteral("txtEmpresa"), m_dsMainTable, QStringLiteral("DESCRICAO_EMPRESA"), panel,
                           QRect(108, 24, 420, 22));
    addLabel(QStringLiteral("lblData"), QStringLiteral("Data"), panel, 536, 8);
    m_edtData = new kovar::ui::DbDateEdit(panel);
    m_edtData->setObjectName(QStringLiteral("edtData"));
    m_edtData->setDataSource(m_dsMainTable);
    m_edtData->setDataField(QStringLiteral("DATA_SOLICITACAO"));
    m_edtData->setGeometry(536, 24, 112, 22);

    addLabel(QStringLiteral("lblDescricao"), QStringLiteral("Descrição"), panel, 10, 54);
    m_edtDescricao = new kovar::ui::DbEdit(panel);
    m_edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    m_edtDescricao->setDataSource(m_dsMainTable);
    m_edtDescricao->setDataField(QStringLiteral("DESCRICAO"));
    m_edtDescricao->setUpperCase(true);
    // The browser's statement gives the description no length (a union with the loose requests'
    // empty one), so the edit takes the length of the lot's column itself.
    m_edtDescricao->setMaxLength(DescricaoLength);
    m_edtDescricao->setGeometry(10, 70, 638, 22);

    // The values are the type codes as text, so TIPO holds codes::TipoEstoque or
    // codes::TipoAplicacaoDireta according to the chosen item.
    m_rdgTipoSolicitacao = new kovar::ui::DbRadioGroup(QStringLiteral("Tipo Solicitação"), panel);
    m_rdgTipoSolicitacao->setObjectName(QStringLiteral("rdgTipoSolicitacao"));
    m_rdgTipoSolicitacao->setItems({QStringLiteral("Estoque"), QStringLiteral("Aplicação Direta")});
    m_rdgTipoSolicitacao->setValues({QString::number(codes::TipoEstoque), QString::number(codes::TipoAplicacaoDireta)});
    m_rdgTipoSolicitacao->setColumns(2);
    m_rdgTipoSolicitacao->setDataSource(m_dsMainTable);
    m_rdgTipoSolicitacao->setDataField(QStringLiteral("TIPO"));
    m_rdgTipoSolicitacao->setGeometry(10, 100, 320, 46);

    // Places a caption at x = 10 and returns the y of the control row beneath it, 16 pixels lower:
    // 154 gives 170, 200 gives 216, 246 gives 262.
    const auto lookupRow = [this, panel](int y, const QString &labelName, const QString &caption) {
        addLabel(labelName, caption, panel, 10, y);
        return y + 16;
    };
    int y = lookupRow(154, QStringLiteral("lblAlmoxarifado"), QStringLiteral("Almoxarifado"));
    m_dbedtAlmoxarifado = addCodeEdit(QStringLiteral("dbedtAlmoxarifado"), QStringLiteral("CODIGO_ALMOXARIFADO"), panel);
    m_dbedtAlmoxarifado->setGeometry(10, y, 80, 22);
    m_btnPesqAlmoxarifado = addSearchButton(QStringLiteral("btnPesqAlmoxarifado"),
                                            QStringLiteral("Pesquisar Almoxarifado"), panel);
    m_btnPesqAlmoxarifado->move(93, y);
    m_lblDescAlmoxarifado = addText(QStringLiteral("lblDescAlmoxarifado"), m_dsMainTable,
                                    QStringLiteral("DESCRICAO_ALMOXARIFADO"), panel, QRect(120, y, 528, 22));

    y = lookupRow(200, QStringLiteral("lblSolicitante"), QStringLiteral("Solicitante"));
    m_dbedtSolicitante = addCodeEdit(QStringLiteral("dbedtSolicitante"), QStringLiteral("CODIGO_FUNCIONARIO"), panel);
    m_dbedtSolicitante->setGeometry(10, y, 80, 22);
    m_btnPesquisaSolicitante = addSearchButton(QStringLiteral("btnPesquisaSolicitante"),
                                               QStringLiteral("Pesquisar Solicitante"), panel);
    m_btnPesquisaSolicitante->move(93, y);
    m_cxdblblNomeSolicitante = addText(QStringLiteral("cxdblblNome_solicitante"), m_dsMainTable,
                                       QStringLiteral("NOME_FUNCIONARIO"), panel, QRect(120, y, 528, 22));

    y = lookupRow(246, QStringLiteral("lblOrdemServico"), QStringLiteral("Ordem Serviço"));
    m_dbedtOrdemSErvico = addCodeEdit(QStringLiteral("dbedtOrdemSErvico"), QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"),
                                      panel);
    m_dbedtOrdemSErvico->setGeometry(10, y, 80, 22);
    m_btnPesquisaOrdemServico = addSearchButton(QStringLiteral("btnPesquisaOrdemServico"),
                                                QStringLiteral("Pesquisar Ordem Serviço"), panel);
    m_btnPesquisaOrdemServico->move(93, y);

    // PRIORIDADE holds codes::PrioridadeCompra as text when checked and codes::SemPrioridade as
    // text when not.
    m_dbchkPrioridadeCompra = new kovar::ui::DbCheckBox(QStringLiteral("Prioridade Compra"), panel);
    m_dbchkPrioridadeCompra->setObjectName(QStringLiteral("dbchkPrioridadeCompra"));
    m_dbchkPrioridadeCompra->setDataSource(m_dsMainTable);
    m_dbchkPrioridadeCompra->setDataField(QStringLiteral("PRIORIDADE"));
    m_dbchkPrioridadeCompra->setValueChecked(QString::number(codes::PrioridadeCompra));
    m_dbchkPrioridadeCompra->setValueUnchecked(QString::number(codes::SemPrioridade));
    m_dbchkPrioridadeCompra->setGeometry(10, 296, 200, 22);

    addLabel(QStringLiteral("lblUsoInterno"), QStringLiteral("Uso Interno"), panel, 664, 8);
    m_dbmmUsoInterno = new kovar::ui::DbMemo(panel);
    m_dbmmUsoInterno->setObjectName(QStringLiteral("dbmmUsoInterno"));
    m_dbmmUsoInterno->setDataSource(m_dsMainTable);
    m_dbmmUsoInterno->setDataField(QStringLiteral("uso_interno"));
    m_dbmmUsoInterno->setGeometry(664, 24, 355, 170);

    // Built after the header panel exists, since the situation box is its child.
    buildSituationBox();

    // Look-ups: the exit checks, the search buttons and F3 (see FormKeyPress).
    const auto exitCheck = [](kovar::ui::DbEdit *edit, std::function<void()> check) {
        edit->setExitHandler([check = std::move(check)] {
            check();
            return true;
        });
    };
    exitCheck(m_dbedtAlmoxarifado, [this] { dbedtAlmoxarifadoExit(); });
    exitCheck(m_dbedtSolicitante, [this] { dbedtSolicitanteExit(); });
    exitCheck(m_dbedtOrdemSErvico, [this] { dbedtOrdemSErvicoExit(); });
    using kovar::ui::guardedConnect;
    guardedConnect(m_btnPesqAlmoxarifado, &QToolButton::clicked, this, [this] { btnPesqAlmoxarifadoClick(); });
    guardedConnect(m_btnPesquisaSolicitante, &QToolButton::clicked, this, [this] { btnPesquisaSolicitanteClick(); });
    guardedConnect(m_btnPesquisaOrdemServico, &QToolButton::clicked, this, [this] { btnPesquisaOrdemServicoClick(); });

    // The tab chain runs from the date down to the internal-use memo; FirstTabField is the
    // description, not the date that precedes it in the chain.
    setTabOrder(m_edtData, m_edtDescricao);
    setTabOrder(m_edtDescricao, m_rdgTipoSolicitacao);
    setTabOrder(m_rdgTipoSolicitacao, m_dbedtAlmoxarifado);
    setTabOrder(m_dbedtAlmoxarifado, m_dbedtSolicitante);
    setTabOrder(m_dbedtSolicitante, m_dbedtOrdemSErvico);
    setTabOrder(m_dbedtOrdemSErvico, m_dbchkPrioridadeCompra);
    setTabOrder(m_dbchkPrioridadeCompra, m_dbmmUsoInterno);
    FirstTabField = m_edtDescricao;
}

// Three read-only texts show the lot's closing situation, closing user and closing date; the last
// two are the values closingVerdict reads.
void TF_SolicitacaoCompraLoteDetalhe::buildSituationBox()
{
    m_gbSituacao = new QGroupBox(QStringLiteral("Situação"), m_pnlCabecalho);
    m_gbSituacao->setObjectName(QStringLiteral("gbSituacao"));
    m_gbSituacao->setGeometry(664, 204, 355, 114);
    auto *situacao = addText(QStringLiteral("txtSituacaoFechamento"), m_dsMainTable,
                             QStringLiteral("situacao_fechamento"), m_gbSituacao, QRect(12, 24, 160, 22));
    showAsCode(situacao);
    addLabel(QStringLiteral("lblUsuarioFechamento"), QStringLiteral("Usuário: "), m_gbSituacao, 12, 56);
    addText(QStringLiteral("txtUsuarioFechamento"), m_dsMainTable, QStringLiteral("usuario_fechamento"), m_gbSituacao,
            QRect(70, 52, 272, 22));
    addLabel(QStringLiteral("lblDataFechamento"), QStringLiteral("Data: "), m_gbSituacao, 12, 84);
    addText(QStringLiteral("txtDataFechamento"), m_dsMainTable, QStringLiteral("data_fechamento"), m_gbSituacao,
            QRect(70, 80, 272, 22));
}

// The grid and a column of side buttons share a row that stretches, and the legend sits beneath
// them; stretch factor 1 gives this area whatever height the fixed header leaves.
void TF_SolicitacaoCompraLoteDetalhe::buildRequestArea()
{
    auto *area = new QWidget(clientArea());
    area->setObjectName(QStringLiteral("pnlSolicitacoes"));
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    clientArea()->layout()->addWidget(area);
    // The cast relies on clientArea() having a vertical box layout.
    static_cast<QVBoxLayout *>(clientArea()->layout())->setStretchFactor(area, 1);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    areaLayout->addLayout(row, 1);

    m_cxGridSolicitacao = new kovar::ui::Grid(area);
    m_cxGridSolicitacao->setObjectName(QStringLiteral("cxGridSolicitacao"));
    row->addWidget(m_cxGridSolicitacao, 1);
    buildGrid();

    auto *buttons = new QWidget(area);
    buttons->setObjectName(QStringLiteral("pnlBotoesSolicitacao"));
    buttons->setFixedWidth(36);
    auto *buttonsLayout = new QVBoxLayout(buttons);
    buttonsLayout->setContentsMargins(2, 4, 2, 4);
    buttonsLayout->setSpacing(4);
    // Builds a 32 by 32 icon button in the 36-pixel column; the stretch added after the three
    // buttons keeps them at the top.
    const auto sideButton = [buttons, buttonsLayout](const QString &name, kovar::ui::Glyphs::Glyph glyph,
                                                     const QString &hint) {
        auto *button = new kovar::ui::FlatButton(QString(), kovar::ui::Glyphs::icon(glyph), hint, buttons);
        button->setObjectName(name);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(32, 32);
        buttonsLayout->addWidget(button);
        return button;
    };
    m_btnAdicionarSolicitacao = sideButton(QStringLiteral("btnAdicionarSolicitacao"), kovar::ui::Glyphs::Add,
                                           QStringLiteral("Adiciona"));
    m_btnModificaSolicitacao = sideButton(QStringLiteral("btnModificaSolicitacao"), kovar::ui::Glyphs::Edit,
                                          QStringLiteral("Modifica"));
    m_btnExcluiSolicitacao = sideButton(QStringLiteral("btnExcluiSolicitacao"), kovar::ui::Glyphs::Delete,
                                        QStringLiteral("Exclui"));
    buttonsLayout->addStretch(1);
    row->addWidget(buttons);

    buildLegend(area);

    // The grid's own menu runs the same handlers as the side buttons.
    using kovar::ui::guardedConnect;
    guardedConnect(m_btnAdicionarSolicitacao, &QToolButton::clicked, this, [this] { btnAdicionarSolicitacaoClick(); });
    guardedConnect(m_btnModificaSolicitacao, &QToolButton::clicked, this, [this] { btnModificaSolicitacaoClick(); });
    guardedConnect(m_btnExcluiSolicitacao, &QToolButton::clicked, this, [this] { btnExcluiSolicitacaoClick(); });
    guardedConnect(menuItem(QStringLiteral("Adiciona1")), &QAction::triggered, this,
                   [this] { btnAdicionarSolicitacaoClick(); });
    guardedConnect(menuItem(QStringLiteral("Modifica1")), &QAction::triggered, this,
                   [this] { btnModificaSolicitacaoClick(); });
    guardedConnect(menuItem(QStringLiteral("Exclui1")), &QAction::triggered, this,
                   [this] { btnExcluiSolicitacaoClick(); });
    // A double click is the menu's change entry, which stays on to look at a closed lot's requests.
    guardedConnect(m_cxGridSolicitacao, &QAbstractItemView::doubleClicked, this, [this] {
        // Only an enabled change entry opens a request, so a disabled grid ignores double clicks;
        // applyClosingState turns the entry back on for a closed lot when an editor exists.
        if (menuItem(QStringLiteral("Modifica1"))->isEnabled())
            btnModificaSolicitacaoClick();
    });
    // Every request command starts off; FormShow's applyClosingState turns on the ones the lot
    // allows.
    enableRequestCommands(false, false, false);
}

void TF_SolicitacaoCompraLoteDetalhe::buildGrid()
{
    kovar::ui::Grid *grid = m_cxGridSolicitacao;
    kovar::framework::GridKind::mark(grid, kovar::framework::GridKind::TableView);
    grid->setGridStyle(kovar::ui::GridStyle::standard());
    // The grid never edits: requests change only through the single request editor.
    grid->setReadOnly(true);
    for (const ColumnSpec &spec : Columns) {
        const QString field = QString::fromLatin1(spec.field);
        kovar::ui::GridColumn *column = grid->addColumn(ViewPrefix + field, QString::fromUtf8(spec.caption), field,
                                                        spec.width);
        column->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        column->setVisible(spec.visible);
    }
    grid->setDataSource(m_dsSolicitacaoCompra);
    // The keys of the grid's menu (Insert, Enter, Ctrl+Delete) belong to the grid while it has the
    // focus: see eventFilter and FormKeyPress. Its right click shows the menu.
    grid->setContextMenu(PopupMenu2());
    grid->installEventFilter(this);
    // The row's text colour comes from its situation; the column index is ignored, so a whole row
    // has one colour.
    grid->setTextColorFunction([this](int row, int) { return cxGridSolicitacaoDBTableView1CustomDrawCell(row); });
}

// A row of bold labels, each in the colour of one situation, under the request grid.
void TF_SolicitacaoCompraLoteDetalhe::buildLegend(QWidget *parent)
{
    auto *legend = new QFrame(parent);
    legend->setObjectName(QStringLiteral("pnlLegenda"));
    legend->setFixedHeight(28);
    auto *layout = new QHBoxLayout(legend);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(24);
    const auto entry = [legend, layout](const QString &name, const QString &caption, const QColor &colour) {
        auto *label = new QLabel(caption, legend);
        label->setObjectName(name);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        layout->addWidget(label);
        return label;
    };
    entry(QStringLiteral("lblAguardandoAprovacao"), QStringLiteral("Aguardando Aprovação"), SituationColours::purple());
    entry(QStringLiteral("lblAprovado"), QStringLiteral("Aprovadas"), SituationColours::green());
    entry(QStringLiteral("lblNaoAprovada"), QStringLiteral("Reprovadas"), SituationColours::red());
    entry(QStringLiteral("lblEmCompras"), QStringLiteral("Em Compra"), SituationColours::blue());
    entry(QStringLiteral("lblCompradas"), QStringLiteral("Compradas"), SituationColours::black());
    // Kept so FormShow can hide this entry when write-off is not used.
    m_lblBaixadas = entry(QStringLiteral("lblBaixadas"), QStringLiteral("Baixadas"), SituationColours::gray());
    layout->addStretch(1);
    // The cast relies on the request area having the vertical box layout buildRequestArea gave it.
    static_cast<QVBoxLayout *>(parent->layout())->addWidget(legend);
}

// The lot row is the base screen's MainTable.
kovar::db::Query *TF_SolicitacaoCompraLoteDetalhe::lot() const
{
    return MainTable;
}

// The name is upper-cased before the prefix is added, so "codigo_empenho" and "CODIGO_EMPENHO"
// find the same column.
kovar::ui::GridColumn *TF_SolicitacaoCompraLoteDetalhe::column(const QString &fieldName) const
{
    return m_cxGridSolicitacao->columnByName(ViewPrefix + fieldName.toUpper());
}

// --- the lot browser's side

void TF_SolicitacaoCompraLoteDetalhe::setUtilizaBaixa(int value)
{
    // Set from the lot browser; FormShow reads it to show or hide the write-off legend, and every
    // row colour is computed with it. Only the value 1 shows the legend.
    m_utilizaBaixa = value;
}

// The new-lot flow of the base screen shows this screen; FormShow creates the request editor
// during it, and the guard releases that editor when the flow returns or throws.
void TF_SolicitacaoCompraLoteDetalhe::NovoRegistro(kovar::db::Query &MTable)
{
    // The editor of a showing never outlives it, however the window was left.
    const auto release = qScopeGuard([this] { m_editor.reset(); });
    TF_DetailGrid5::NovoRegistro(MTable);
}

void TF_SolicitacaoCompraLoteDetalhe::AlteraRegistro(kovar::db::Query &MTable)
{
    const auto release = qScopeGuard([this] { m_editor.reset(); });
    TF_DetailGrid5::AlteraRegistro(MTable);
}

void TF_SolicitacaoCompraLoteDetalhe::ExcluiRegistro(kovar::db::Query &MTable, bool Pergunta)
{
    TF_DetailGrid5::ExcluiRegistro(MTable, Pergunta);
}

// --- showing and closing

void TF_SolicitacaoCompraLoteDetalhe::FormShow(QObject *sender)
{
    // The base showing runs first, so MainTable is in place before the header source is bound to
    // it.
    TF_DetailGrid5::FormShow(sender);
    kovar::db::Query &lot = *MainTable;
    m_dsMainTable->setDataSet(&lot);

    // The requester check runs only when the lot has a requester code, and it refreshes
    // NOME_FUNCIONARIO from the look-up.
    if (!lot.fieldValue(QStringLiteral("CODIGO_FUNCIONARIO")).isNull()) {
        // An unknown requester was refused with its message; the rest of the showing still runs.
        try {
            dbedtSolicitanteExit();
        } catch (const kovar::ui::Abort &) {
        }
    }

    // The configuration value "plano_contas_unificado" equal to 1 captions the CODIGO_EMPENHO
    // column "Conta Contábil"; any other value keeps "Empenho".
    const bool unificado = kovar::session::ValorConfig(QStringLiteral("plano_contas_unificado")).toInt() == 1;
    column(QStringLiteral("CODIGO_EMPENHO"))
        ->setCaption(unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    m_lblBaixadas->setVisible(m_utilizaBaixa == 1);

    // The requests are opened before the closing state is applied, since
    // Q_SolicitacaoCompraAfterOpen locks the date edit when the lot has requests.
    openRequests();

    // The previous showing's editor is dropped; when no factory is registered m_editor stays null
    // and applyClosingState keeps every request command off.
    m_editor.reset();
    if (const auto &factory = LotBrowserCompanions::requestEditorFactory())
        m_editor = factory();

    // The closing state needs the editor, so it comes after the factory; viewer mode comes last
    // and overrides what the closing state enabled.
    applyClosingState();
    resize(width(), FormHeight);
    if (viewer())
        applyViewerMode();
}

// The editor is released only when the base screen agrees to close; a refused close keeps it, so
// the screen goes on working.
bool TF_SolicitacaoCompraLoteDetalhe::FormClose()
{
    if (!TF_DetailGrid5::FormClose())
        return false;
    m_editor.reset();
    return true;
}

// Viewer mode turns off new, save and close/reopen, every header control and the look-up exit
// checks, so leaving an edit runs no look-up; only the change command stays on when an editor
// exists, to look at a request.
void TF_SolicitacaoCompraLoteDetalhe::applyViewerMode()
{
    B_Novo()->setEnabled(false);
    B_Grava()->setEnabled(false);
    menuItem(QStringLiteral("Novo1"))->setEnabled(false);
    menuItem(QStringLiteral("Grava1"))->setEnabled(false);
    m_btnFecharReabrir->setEnabled(false);
    // A viewer changes nothing: the header is shown as for a closed lot, so the question about
    // unsaved changes never comes up; a request can still be looked at.
    for (QWidget *control : QList<QWidget *>{m_edtData, m_edtDescricao, m_rdgTipoSolicitacao, m_dbedtAlmoxarifado,
                                             m_btnPesqAlmoxarifado, m_dbedtSolicitante, m_btnPesquisaSolicitante,
                                             m_dbedtOrdemSErvico, m_btnPesquisaOrdemServico, m_dbchkPrioridadeCompra,
                                             m_dbmmUsoInterno})
        control->setEnabled(false);
    for (kovar::ui::DbEdit *edit : {m_dbedtAlmoxarifado, m_dbedtSolicitante, m_dbedtOrdemSErvico})
        edit->setExitHandler({});
    enableRequestCommands(false, m_editor != nullptr, false);
    // A pending edit of the lot is cancelled, so the viewer leaves nothing to save.
    if (editing(*MainTable))
        MainTable->cancel();
}

// The close/reopen action works through the seam, which gets this screen, the request query, the
// grid and a callback that re-applies the closing state after the action.
void TF_SolicitacaoCompraLoteDetalhe::btnFecharReabrirClick()
{
    LotDetailClosingSeam seam(*this, *m_qSolicitacaoCompra, m_cxGridSolicitacao, [this] { applyClosingState(); });
    LotClosingAction(seam).run();
}

// The verdict is computed from the lot's closing user, closing date and record mode; it decides
// which controls are enabled, the button's caption and whether requests are only looked at.
LotClosingVerdict TF_SolicitacaoCompraLoteDetalhe::closingVerdict() const
{
    const kovar::db::Query &lot = *MainTable;
    return LotClosingState::decide(lot.fieldValue(QStringLiteral("usuario_fechamento")),
                                   lot.fieldValue(QStringLiteral("data_fechamento")), recordMode(lot));
}

// A lot whose requests are view-only opens them for viewing; otherwise they open in the screen's
// own operation mode.
tModoOperacao TF_SolicitacaoCompraLoteDetalhe::requestMode() const
{
    return closingVerdict().requestsViewOnly ? tModoOperacao::tmVisualizacao : m_modoOperacao;
}

// The header controls share one switch, while the date and the request type each have their own.
// Request commands need both the verdict and an editor. For view-only requests the change menu
// entry is turned back on after enableRequestCommands, so double click and Enter can open a
// request for viewing while the side change button stays off.
void TF_SolicitacaoCompraLoteDetalhe::applyClosingState()
{
    const LotClosingVerdict verdict = closingVerdict();
    m_btnFecharReabrir->setText(verdict.caption);
    for (QWidget *control : QList<QWidget *>{m_edtDescricao, m_dbedtAlmoxarifado, m_btnPesqAlmoxarifado,
                                             m_dbedtSolicitante, m_btnPesquisaSolicitante, m_dbedtOrdemSErvico,
                                             m_btnPesquisaOrdemServico, m_dbchkPrioridadeCompra, m_dbmmUsoInterno})
        control->setEnabled(verdict.headerEnabled);
    m_edtData->setEnabled(verdict.dateEnabled);
    m_rdgTipoSolicitacao->setEnabled(verdict.typeEnabled);
    const bool requests = verdict.requestButtonsEnabled && m_editor != nullptr;
    enableRequestCommands(requests, requests, requests);
    if (verdict.requestsViewOnly && m_editor)
        menuItem(QStringLiteral("Modifica1"))->setEnabled(true);
}

// The side buttons and the menu entries are kept in step; the keys and the double click check the
// menu entries.
void TF_SolicitacaoCompraLoteDetalhe::enableRequestCommands(bool add, bool modify, bool remove)
{
    m_btnAdicionarSolicitacao->setEnabled(add);
    m_btnModificaSolicitacao->setEnabled(modify);
    m_btnExcluiSolicitacao->setEnabled(remove);
    menuItem(QStringLiteral("Adiciona1"))->setEnabled(add);
    menuItem(QStringLiteral("Modifica1"))->setEnabled(modify);
    menuItem(QStringLiteral("Exclui1"))->setEnabled(remove);
}

// In a viewer the command does nothing, whatever way it arrives.
void TF_SolicitacaoCompraLoteDetalhe::B_NovoClick(QObject *sender)
{
    if (viewer())
        return;
    TF_DetailGrid5::B_NovoClick(sender);
}

void TF_SolicitacaoCompraLoteDetalhe::B_GravaClick()
{
    if (viewer())
        return;
    TF_DetailGrid5::B_GravaClick();
}

// --- the requests

void TF_SolicitacaoCompraLoteDetalhe::openRequests()
{
    // The query is closed before its parameter changes. A lot with no key yet binds a null of
    // integer type, so the parameter keeps a type.
    m_qSolicitacaoCompra->close();
    const QVariant id = MainTable->fieldValue(QStringLiteral("ID_SOLICITACAO_LOTE"));
    kovar::db::Param &param = m_qSolicitacaoCompra->paramByName(QStringLiteral("ID_SOLICITACAO_LOTE"));
    if (id.isNull())
        param.setNull(kovar::db::DataType::Integer);
    else
        param.setValue(id);
    m_qSolicitacaoCompra->open();
}

void TF_SolicitacaoCompraLoteDetalhe::Q_SolicitacaoCompraAfterOpen()
{
    // The lot date can change only while the lot has no request.
    const bool hasRequests = !m_qSolicitacaoCompra->isEmpty();
    m_edtData->setReadOnly(hasRequests);
    QPalette palette = m_edtData->palette();
    // A locked date edit takes the button background colour; an editable one is white.
    palette.setColor(QPalette::Base, hasRequests ? palette.color(QPalette::Button) : QColor(Qt::white));
    m_edtData->setPalette(palette);
}

// Keeps the grid on the same request across a re-read: the year and number of the current row are
// saved, the query is closed and opened with controls disabled, and the guard locates that row
// again and re-enables controls, even when opening throws. An empty or closed query has no row to
// find, so no locate is run.
void TF_SolicitacaoCompraLoteDetalhe::reopenRequestsKeepingRow()
{
    kovar::db::Query &q = *m_qSolicitacaoCompra;
    const QString key = QStringLiteral("ANO_SOLICITACAO;NUMERO_SOLICITACAO");
    const bool hadRow = q.active() && !q.isEmpty();
    const QVariantList row = hadRow ? QVariantList{q.fieldValue(QStringLiteral("ANO_SOLICITACAO")),
                                                   q.fieldValue(QStringLiteral("NUMERO_SOLICITACAO"))}
                                    : QVariantList();
    q.disableControls();
    const auto restore = qScopeGuard([&] {
        if (hadRow && q.active())
            q.locate(key, row);
        q.enableControls();
    });
    q.close();
    q.open();
}

void TF_SolicitacaoCompraLoteDetalhe::saveLotBeforeRequest()
{
    // A new lot is stored before its first request; a changed header is saved with the checks a
    // save runs, so the requests copy what is stored.
    if (!editing(*MainTable))
        return;
    // The exit checks run before Grava, so the look-ups of the edit being left are applied to what
    // is stored; Altera is called after the save, as setLotField and readLotAgain call it before
    // changing the lot row.
    ExecutaOnExit();
    Grava();
    Altera();
}

void TF_SolicitacaoCompraLoteDetalhe::Q_SolicitacaoCompraAfterInsert()
{
    // A new request takes its defaults from the values of the lot row as it stands now.
    m_saveRules.applyDefaults(*m_qSolicitacaoCompra, RequestLotValues::fromRow(*lot()));
}

void TF_SolicitacaoCompraLoteDetalhe::Q_SolicitacaoCompraBeforePost()
{
    // The rules read the editor that shows the request; the request query is posted only from it.
    if (!m_editor)
        throw std::runtime_error("Q_SolicitacaoCompra: no request editor shows the request being saved");
    RequestEditorState &editor = m_editor->editorState();
    // The stored header is compared first; the save rules run only when the lot is unchanged since
    // it was read. Either refusal is shown by the editor, and the Abort stops the post.
    std::optional<SaveRefusal> refusal = lotChangedSinceRead();
    if (!refusal)
        refusal = m_saveRules.check(*m_qSolicitacaoCompra, RequestLotValues::fromRow(*lot()), editor);
    if (!refusal)
        return;
    editor.presentRefusal(*refusal);
    throw kovar::ui::Abort();
}

// Reads the stored header by the lot's key; when it is found and the row holds it, there is
// nothing to refuse. Otherwise a record-changed warning is returned, and only when a stored header
// was found is the lot read again first.
std::optional<SaveRefusal> TF_SolicitacaoCompraLoteDetalhe::lotChangedSinceRead()
{
    const std::optional<StoredLotHeader> stored =
        StoredLotHeader::read(lot()->fieldValue(QStringLiteral("ID_SOLICITACAO_LOTE")));
    if (stored && stored->heldBy(*lot()))
        return std::nullopt;
    // Another user's change, as the store would report it, but before anything is stored and
    // without losing what was typed: the lot is read again and the request takes its header, so
    // that the next save checks and stores the request against the lot as it now stands.
    if (stored) {
        readLotAgain(*stored);
        kovar::db::Query &request = *m_qSolicitacaoCompra;
        // The request takes the re-read header, and the store and requester names are copied to
        // its display fields so the editor shows the lot as it now stands.
        m_saveRules.takeLotHeader(request, RequestLotValues::fromRow(*lot()));
        request.setFieldValue(QStringLiteral("NOME_ALMOXARIFADO"), lot()->fieldValue(QStringLiteral("DESCRICAO_ALMOXARIFADO")));
        request.setFieldValue(QStringLiteral("NOME_FUNCIONARIO"), lot()->fieldValue(QStringLiteral("NOME_FUNCIONARIO")));
    }
    return SaveRefusal{kovar::db::DbError::RecordChangedMessage, kovar::ui::MessageKind::Warning,
                       RequestEditorField::None, false};
}

void TF_SolicitacaoCompraLoteDetalhe::readLotAgain(const StoredLotHeader &stored)
{
    kovar::db::Query &lot = *MainTable;
    // Nothing is saved here: the stored values become the row's values as read, so that the
    // lot's own save later compares with them. The lot browser's save rules do not run for it.
    kovar::db::DataSetEvent rules = std::exchange(lot.events().beforePost, kovar::db::DataSetEvent());
    // The lot's beforePost handler is taken off and the guard puts it back even if posting throws.
    const auto restore = qScopeGuard([&] { lot.events().beforePost = std::move(rules); });
    Altera();
    for (auto it = stored.values().cbegin(); it != stored.values().cend(); ++it) {
        // Values for fields the row lacks are skipped; a null value clears its field, and any
        // other value is written to it.
        if (kovar::db::Field *field = lot.findField(it.key()); field && it.value().isNull())
            field->clear();
        else if (field)
            field->setValue(it.value());
    }
    lot.post();
    lot.commitUpdates();
    // Altera is called again after the commit so the lot stays under editing, and the closing
    // state is re-applied since the closing user and date may have changed.
    Altera();
    applyClosingState();
}

// Answers through the out parameter with the save rules' verdict on the material code.
void TF_SolicitacaoCompraLoteDetalhe::Material_Bloqueado(double codigo_material, bool &vResultado) const
{
    vResultado = m_saveRules.materialBloqueado(codigo_material);
}

void TF_SolicitacaoCompraLoteDetalhe::btnAdicionarSolicitacaoClick()
{
    // With no editor the command does nothing.
    if (!m_editor)
        return;
    saveLotBeforeRequest();
    // The lot is saved first so the new request copies what is stored; pending request changes are
    // then cancelled, and the guard reads the requests again after the editor returns or throws.
    kovar::framework::DetailOperations::cancelAll(*m_qSolicitacaoCompra);
    // What is stored is shown again whatever the editor did.
    const auto reread = qScopeGuard([this] { openRequests(); });
    m_editor->setOrigem(codes::OrigemLote);
    m_editor->NovoRegistro(*m_qSolicitacaoCompra);
}

void TF_SolicitacaoCompraLoteDetalhe::btnModificaSolicitacaoClick()
{
    if (!m_editor)
        return;
    // The mode is taken before the lot is saved.
    const tModoOperacao mode = requestMode();
    // Looking at a request of a closed lot changes nothing: the lot is not saved for it.
    if (mode == tModoOperacao::tmInsertUpdate)
        saveLotBeforeRequest();
    // Pending request changes are cancelled and the requests re-read before the editor opens,
    // keeping the current row; the guard re-reads them again once the editor is done.
    kovar::framework::DetailOperations::cancelAll(*m_qSolicitacaoCompra);
    reopenRequestsKeepingRow();
    const auto reread = qScopeGuard([this] { reopenRequestsKeepingRow(); });
    // An editor keeps view mode for the rest of its life, so a closed lot's request is looked at
    // in an editor of its own: once the lot is reopened, the screen's editor still edits.
    std::unique_ptr<SingleRequestEditor> viewingEditor;
    SingleRequestEditor *editor = m_editor.get();
    if (mode != m_modoOperacao) {
        if (const auto &factory = LotBrowserCompanions::requestEditorFactory())
            viewingEditor = factory();
        // Without a viewing editor the click ends with nothing opened; the guard still re-reads
        // the requests. viewingEditor is destroyed before the guard runs, being declared after it.
        if (!viewingEditor)
            return;
        editor = viewingEditor.get();
    }
    editor->setOrigem(codes::OrigemLote);
    editor->setModoOperacao(mode);
    editor->AlteraRegistro(*m_qSolicitacaoCompra);
}

void TF_SolicitacaoCompraLoteDetalhe::btnExcluiSolicitacaoClick()
{
    if (!m_editor)
        return;
    // The lot is saved before the check, so a new lot without requests is still stored; then an
    // empty or closed request query is refused with a warning and an Abort.
    saveLotBeforeRequest();
    if (!m_qSolicitacaoCompra->active() || m_qSolicitacaoCompra->isEmpty()) {
        kovar::ui::MessageService::warning(semSolicitacoesMessage(), this);
        throw kovar::ui::Abort();
    }
    // The editor deletes the request on the current row, and the guard reads the requests again,
    // whatever the editor did.
    const auto reread = qScopeGuard([this] { openRequests(); });
    m_editor->ExcluiRegistro(*m_qSolicitacaoCompra);
}

QColor TF_SolicitacaoCompraLoteDetalhe::cxGridSolicitacaoDBTableView1CustomDrawCell(int row) const
{
    // While a request is being inserted or edited, rows are drawn in the default colour.
    if (editing(*m_qSolicitacaoCompra))
        return QColor();
    const kovar::ui::DataSetModel *model = m_cxGridSolicitacao->dataSetModel();
    const auto value = [model, row](const char *field) { return model->value(row, QLatin1String(field)); };
    // The situation takes APROVADO trimmed, whether DATA_APROVACAO and DATA_BAIXA are set, and
    // NUMERO_PROCESSO and ORDEM_COMPRA as numbers, a null reading as 0; its colour also depends on
    // the write-off switch.
    const RequestSituation situation(value("APROVADO").toString().trimmed(), !value("DATA_APROVACAO").isNull(),
                                     value("NUMERO_PROCESSO").toDouble(), value("ORDEM_COMPRA").toDouble(),
                                     !value("DATA_BAIXA").isNull());
    return situation.lotDetailColour(m_utilizaBaixa);
}

// --- the header's look-ups

QVariant TF_SolicitacaoCompraLoteDetalhe::lotCompany() const
{
    return MainTable->fieldValue(QStringLiteral("CODIGO_EMPRESA"));
}

void TF_SolicitacaoCompraLoteDetalhe::setLotField(const QString &name, const QVariant &value)
{
    kovar::db::Query &lot = *MainTable;
    const QVariant current = lot.fieldValue(name);
    // Writing what the field already holds would count as a change of the record.
    if (current.isNull() == value.isNull() && current == value)
        return;
    Altera();
    lot.setFieldValue(name, value);
}

// Keep leaves the row alone, Clear empties the field and Write sets it. Refuse writes the
// verdict's value, warns, puts the focus back on the edit when it can take it and throws Abort,
// which stops the caller.
void TF_SolicitacaoCompraLoteDetalhe::applyLookup(const LookupVerdict &verdict, const QString &descriptionField,
                                                  QWidget *edit)
{
    switch (verdict.action) {
    case LookupVerdict::Action::Keep:
        return;
    case LookupVerdict::Action::Clear:
        setLotField(descriptionField, QVariant());
        return;
    case LookupVerdict::Action::Write:
        setLotField(descriptionField, verdict.value);
        return;
    case LookupVerdict::Action::Refuse:
        setLotField(descriptionField, verdict.value);
        kovar::ui::MessageService::warning(verdict.message, this);
        if (edit->isVisible() && edit->isEnabled())
            edit->setFocus(Qt::OtherFocusReason);
        throw kovar::ui::Abort();
    }
}

void TF_SolicitacaoCompraLoteDetalhe::dbedtAlmoxarifadoExit()
{
    applyLookup(LotHeaderLookup::almoxarifado(MainTable->fieldValue(QStringLiteral("CODIGO_ALMOXARIFADO")), lotCompany()),
                QStringLiteral("DESCRICAO_ALMOXARIFADO"), m_dbedtAlmoxarifado);
}

void TF_SolicitacaoCompraLoteDetalhe::dbedtSolicitanteExit()
{
    applyLookup(LotHeaderLookup::funcionario(MainTable->fieldValue(QStringLiteral("CODIGO_FUNCIONARIO"))),
                QStringLiteral("NOME_FUNCIONARIO"), m_dbedtSolicitante);
}

void TF_SolicitacaoCompraLoteDetalhe::dbedtOrdemSErvicoExit()
{
    const QString field = QStringLiteral("SEQUENCIAL_ORDEM_SERVICO");
    // The code is replaced by the one found, hence emptied when none was.
    applyLookup(LotHeaderLookup::ordemServico(MainTable->fieldValue(field), lotCompany()), field, m_dbedtOrdemSErvico);
}

// Callers treat a null result as nothing chosen and leave the lot row as it is.
QVariant TF_SolicitacaoCompraLoteDetalhe::search(const QString &sql, const QVariantMap &params)
{
    using kovar::framework::TF_PesquisaGlobal5;
    // The module's shared dialog; a screen used on its own gets one for the search.
    std::unique_ptr<TF_PesquisaGlobal5> own;
    TF_PesquisaGlobal5 *dialog = kovar::framework::F_PesquisaGlobal5;
    if (!dialog) {
        own = std::make_unique<TF_PesquisaGlobal5>(this);
        dialog = own.get();
    }
    return dialog->Open(sql, params, 1, 2, 1, kovar::framework::pgStyle::pgWordSearch);
}

// A null result leaves the field as it is; any other goes through setLotField, so an unchanged
// code does not put the lot into editing.
void TF_SolicitacaoCompraLoteDetalhe::writeSearchResult(const QString &field, const QVariant &value)
{
    if (value.isNull())
        return;
    setLotField(field, value);
}

void TF_SolicitacaoCompraLoteDetalhe::btnPesqAlmoxarifadoClick()
{
    const QVariant result = search(LotDetailStatements::pesquisaAlmoxarifado(),
                                   {{QStringLiteral("codigo_empresa"), lotCompany()}});
    if (result.isNull())
        return;
    // The chosen code is written and then checked as if the edit had been left, so the description
    // follows it; a refused code throws Abort out of the click.
    writeSearchResult(QStringLiteral("CODIGO_ALMOXARIFADO"), result);
    dbedtAlmoxarifadoExit();
}

void TF_SolicitacaoCompraLoteDetalhe::btnPesquisaSolicitanteClick()
{
    const QVariant result = search(LotDetailStatements::pesquisaSolicitante(), {});
    if (result.isNull())
        return;
    writeSearchResult(QStringLiteral("CODIGO_FUNCIONARIO"), result);
    // As with the store: the code is written and the requester check fills or refuses the name.
    dbedtSolicitanteExit();
}

void TF_SolicitacaoCompraLoteDetalhe::btnPesquisaOrdemServicoClick()
{
    const QVariant result = search(LotDetailStatements::pesquisaOrdemServico(),
                                   {{QStringLiteral("codigo_empresa"), lotCompany()}});
    if (result.isNull())
        return;
    writeSearchResult(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), result);
    // The search result becomes the code, and the check then replaces it with the one found.
    dbedtOrdemSErvicoExit();
}

// --- keys

bool TF_SolicitacaoCompraLoteDetalhe::eventFilter(QObject *watched, QEvent *event)
{
    // While the grid has the focus its menu answers Insert before the window's "Novo" does.
    if (watched == m_cxGridSolicitacao && kovar::framework::GridMenuKeys::claim(event))
        return true;
    // Every other event is handled as by the base screen.
    return TF_DetailGrid5::eventFilter(watched, event);
}

bool TF_SolicitacaoCompraLoteDetalhe::FormKeyPress(QWidget *focused, QKeyEvent *event)
{
    // F3 without modifiers on a look-up edit clicks its search button when it is enabled, and the
    // key is used up even when it is not.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        const QList<QPair<QWidget *, kovar::ui::FlatButton *>> lookups = {
            {m_dbedtAlmoxarifado, m_btnPesqAlmoxarifado},
            {m_dbedtSolicitante, m_btnPesquisaSolicitante},
            {m_dbedtOrdemSErvico, m_btnPesquisaOrdemServico}};
        for (const auto &[edit, button] : lookups) {
            if (focused == edit) {
                if (button->isEnabled())
                    button->click();
                return true;
            }
        }
    }
    using kovar::framework::GridMenuKeys;
    const GridMenuKeys::Key key = GridMenuKeys::of(event);
    // A menu key pressed anywhere inside the request grid triggers the matching menu entry when it
    // is enabled and is used up either way; other keys go to the base screen.
    if (kovar::framework::GridKind::gridAround(focused) == m_cxGridSolicitacao && key != GridMenuKeys::None) {
        // Add maps to "Adiciona1", Delete to "Exclui1", and any other menu key to "Modifica1".
        const QString item = key == GridMenuKeys::Add      ? QStringLiteral("Adiciona1")
                             : key == GridMenuKeys::Delete ? QStringLiteral("Exclui1")
                                                           : QStringLiteral("Modifica1");
        QAction *action = menuItem(item);
        if (action->isEnabled())
            action->trigger();
        return true;
    }
    return TF_DetailGrid5::FormKeyPress(focused, event);
}

} // namespace kovar::purchasing
